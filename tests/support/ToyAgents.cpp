/*
 * Runs toy behaviours through BehaviorFrame with a handler that logs the codes it is asked and
 * answers them from a test's script. AgentScope puts a new script manager in gData and registers
 * the toy classes, after which NewToy can create them. Toys enter themselves in a shared live set,
 * which lets the scope's end release what surviving ones hold. The fake stream reader simply
 * records calls and sends messages on request.
 */
#include "tests/support/ToyAgents.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "tests/support/LiveObjects.h"

ABC_CategoryList ToyAgent_K::categories;
ABC_CategoryList PausedToy_K::categories;
long FakeStreamFile_K::live = 0;

BaseObject_K* ToyAgent_K::NewObject() { return NewObjectOf<ToyAgent_K>(); }
BaseObject_K* PausedToy_K::NewObject() { return NewObjectOf<PausedToy_K>(); }

ToyAgent_K::ToyAgent_K() { LiveObjects<ToyAgent_K>().insert(this); }
ToyAgent_K::~ToyAgent_K() { LiveObjects<ToyAgent_K>().erase(this); }

void ToyAgent_K::ReleaseLive() {
  for (ToyAgent_K* t : LiveObjects<ToyAgent_K>()) {
    // Swapping with an empty vector gives the buffer back, whereas clear() may keep its capacity.
    std::vector<std::string>().swap(t->log);
    std::vector<long>().swap(t->counts);
    // Assigning fresh scripts also destroys the actions and whatever they captured.
    t->a = t->b = t->c = ToyScript{};
    t->countAction = nullptr;
  }
  // Emptied so that a later scope does not walk toys of this one.
  LiveObjects<ToyAgent_K>().clear();
}

void ToyAgent_K::InitClass() {
  Agent_K::InitClass();
  // DeclareBehavior is called on an instance, so a short-lived toy is made for it; its constructor
  // and destructor put it in the live set and take it out again.
  ToyAgent_K temp;
  temp.DeclareBehavior(RefA());
  temp.DeclareBehavior(RefB());
  temp.DeclareBehavior(RefC());
  temp.DeclareBehavior(RefCount());
}

long ToyAgent_K::passes() const {
  long n = 0;
  // Counts how often A's step 0 was asked whether it may run. It is read from the log, so clearing
  // the log restarts the count.
  for (const std::string& e : log)
    if (e == "A:wait") ++n;
  return n;
}

long ToyAgent_K::Run(const char* tag, ToyScript& s, BehaviorRef self, behavior_state_type code, ABC_Behavior* rec,
                     std::initializer_list<BehaviorCategory_K> cats) {
  // These behaviours keep no locals, hence the null pointer and zero size. The handler returns
  // kBehaviorUnhandled for codes it only logs.
  return BehaviorFrame(self, code, rec, cats, nullptr, 0, [&](long c) -> long {
    const std::string t(tag);
    switch (c) {
      case BS_CREATED: log.push_back(t + ":created"); return kBehaviorUnhandled;
      case BS_CAN_START: log.push_back(t + ":can"); return s.canStart;
      case BS_START: log.push_back(t + ":start"); return kBehaviorUnhandled;
      // This query leaves no log entry, so a test's expected log must not list it.
      case BS_IS_FINISHED: return s.finished ? 1 : 0;
      case BS_END: log.push_back(t + ":end"); return kBehaviorUnhandled;
      case BS_IDLE: log.push_back(t + ":idle"); return kBehaviorUnhandled;
      // With waitMsg 0 the step is ready at once and Message is not called; otherwise Message
      // decides.
      case BS_STEP_WAIT: log.push_back(t + ":wait"); return s.waitMsg == 0 || Message(s.waitMsg);
      case BS_STEP_DO:
        log.push_back(t + ":do");
        // The entry is logged before the action runs, so entries the action causes come after it.
        if (s.action) s.action();
        return kBehaviorUnhandled;
      default: return kBehaviorUnhandled;
    }
  });
}

long ToyAgent_K::A(behavior_state_type code, ABC_Behavior* rec) { return Run("A", a, RefA(), code, rec, {{1, true}}); }
long ToyAgent_K::B(behavior_state_type code, ABC_Behavior* rec) {
  return Run("B", b, RefB(), code, rec, {{1, false}, {2, true}});
}
long ToyAgent_K::C(behavior_state_type code, ABC_Behavior* rec) { return Run("C", c, RefC(), code, rec, {{3, true}}); }

long ToyAgent_K::Count(behavior_state_type code, ABC_Behavior* rec) {
  struct {
    long n;
  } locals{0};
  // The struct starts at 0 on each call; its address and size let the frame carry n from one call
  // to the next. Successive steps of one run thus push 1, 2, 3.
  return BehaviorFrame(RefCount(), code, rec, {{5, true}}, &locals, sizeof locals, [&](long c) -> long {
    if (c == BS_CAN_START) return 1;
    if (c == BS_IS_FINISHED) return 0;
    if (c == BS_STEP_WAIT) return 1;
    if (c == BS_STEP_DO) {
      counts.push_back(++locals.n);
      if (countAction) countAction();
    }
    return kBehaviorUnhandled;
  });
}

BaseObject_K* FakeStreamFile_K::NewObject() { return NewObjectOf<FakeStreamFile_K>(); }

void FakeStreamFile_K::Start(const char* discPath, const BaseObject_KHdl& a) {
  path = discPath;
  agent = a;
  // Starts add up over the object's life, while the path, agent and error reflect the latest one.
  ++starts;
  error = 0;
}

void FakeStreamFile_K::Tell(int msg) { Send(msg, agent.GetPtr()); }

AgentScope::AgentScope() : old_(gData.ScriptMgr) {
  sm_ = new ABC_ScriptManager();
  gData.ScriptMgr = sm_;
  sm_->Init();
  ToyAgent_K::InitClass();
  // ToyAgent_K comes first because PausedToy_K names it as its parent.
  gData.ClassMgr->RegisterClass("ToyAgent_K", "Agent_K", ToyAgent_K::NewObject);
  gData.ClassMgr->RegisterClass("PausedToy_K", "ToyAgent_K", PausedToy_K::NewObject);
}

AgentScope::~AgentScope() {
  // The agents go first, while their manager can take their records back.
  gData.ClassMgr->ForbidCheckHandles(false);
  gData.ClassMgr->CheckHandles();
  ToyAgent_K::ReleaseLive();
  delete sm_;
  gData.ScriptMgr = old_;
}

ToyAgent_K* AgentScope::NewToy(const char* cls) {
  // Gives null when the new agent is not a ToyAgent_K.
  return dynamic_cast<ToyAgent_K*>(sm_->NewAgent(cls).GetPtr());
}

void AgentScope::RegisterFakeStreamFile() {
  gData.ClassMgr->RegisterClass("StreamFile_K", "Manipulator_K", FakeStreamFile_K::NewObject);
}
