/*
 * Creates agents by class name, files them in lists by pause group and state, and runs the active
 * ones at most once per update. Update ages the timed messages first, then walks the group that
 * runs while paused, then the other one, and trims the reserves last. Agents change lists through
 * SetAgentState, which needs state_ to still name the list the agent is in. Messages, behaviour
 * and category records come from reserves owned here, so class-wide lists must let go of them
 * before the reserves are freed. The rest fills name tables from enum headers and registers the
 * engine's agent classes.
 */
#include "engine/agents/ABC_ScriptManager.h"

#include <cstring>

#include "engine/animation/AnimationManager_K.h"
#include "engine/agents/Agent_K.h"
#include "engine/agents/AnimatedAgent_K.h"
#include "engine/agents/AnimatedMsgAgent_K.h"
// Breakable, dynamic and skin agents.
#include "engine/agents/Breakable_K.h"
#include "engine/agents/LodDynAgent_K.h"
#include "engine/agents/SkinAgent_K.h"
#include "engine/agents/CameraAgent_K.h"
#include "engine/agents/LodAgent_K.h"
#include "engine/agents/MovingAgent_K.h"
#include "engine/agents/ParticlesAgent_K.h"
#include "engine/agents/RtcAgent_K.h"
#include "engine/agents/StreamAgent_K.h"
#include "engine/agents/Throwable_K.h"
#include "engine/agents/VolumeAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/File_K.h"
#include "engine/platform/SoundManager_K.h"

namespace {
// Counts the managers built so far. It is raised before use, so the first manager gets 1 and an
// owner_ of 0 can mean an agent no manager has taken yet.
uint32_t gGenerations = 0;
constexpr Name_K kAgentRoot("ABC_Agent");

// "OpenBF" through the current stream agent of the record's script manager,
// made of the asked class (or the default one) when it is not of that class.
class ScriptStreamAgents_K final : public StreamAgents_K {
 public:
  // The return value tells whether a stream agent was there to ask; whether the file itself opened
  // is reported apart, in opened. A caller has to look at both.
  bool OpenBigFile(const char* path, const Name_K& agentClass, bool& opened, BaseObject_KHdl& reader) override {
    ABC_ScriptManager* sm = gCore->ScriptMgr;
    if (!sm || !gCore->ClassMgr) return false;
    auto* agent = dynamic_cast<StreamAgent_K*>(sm->GetStreamAgent().GetPtr());
    // The class must match exactly: a current agent of a class derived from agentClass is replaced
    // as well.
    if (!agent || !(gCore->ClassMgr->GetClassName(agent->GetHandle()) == agentClass))
      agent = dynamic_cast<StreamAgent_K*>(sm->SetStreamAgent(agentClass).GetPtr());
    // A failed creation has already overwritten the manager's stream agent with a null handle, so
    // the default class is tried before giving up.
    if (!agent) agent = dynamic_cast<StreamAgent_K*>(sm->SetStreamAgent(Name_K("StreamAgent_K")).GetPtr());
    if (!agent) return false;
    opened = agent->OpenBigFile(path);
    reader = agent->GetStreamFile();
    return true;
  }
  bool HasStreamAgent() override { return gCore->ScriptMgr && gCore->ScriptMgr->GetStreamAgent().GetPtr(); }
};

ScriptStreamAgents_K streamAgents;

}  // namespace

// The two stage hooks capture nothing and look up gCore->ScriptMgr at each call, so they act on
// whichever manager is current then and do nothing when there is none.
ABC_ScriptManager::ABC_ScriptManager() : generation_(++gGenerations) {
  // 128 slots: the table doubles the power of two it is sized for.
  messageNames_.Resize(64);
  StreamAgents_K::Install(&streamAgents);
  HandleManager_K::SetStage(HandleManager_K::kMarkScript, [] {
    if (gCore->ScriptMgr) gCore->ScriptMgr->MarkHandles();
  });
  HandleManager_K::SetStage(HandleManager_K::kShrinkScript, [] {
    if (gCore->ScriptMgr) gCore->ScriptMgr->Minimize();
  });
}

ABC_ScriptManager::~ABC_ScriptManager() {
  while (timed_) {
    ABC_Message* m = timed_;
    timed_ = m->next;
    messages_.Release(m);
  }
  // Every class's holders live in the reserves that go now.
  ABC_CategoryList::ForgetAll();
  messages_.FreeAll();
  behaviors_.FreeAll();
  behaviorHolders_.FreeAll();
  categoryHolders_.FreeAll();
  categoryData_.FreeAll();
}

bool ABC_ScriptManager::Init() {
  InitEngineScriptClasses();
  return true;
}

void ABC_ScriptManager::Shut() { ShutEngineScriptClasses(); }

bool ABC_ScriptManager::MarkHandles() {
  if (ABC_Agent* agent = streamAgent.GetPtr()) agent->MarkHandles();
  return true;
}

bool ABC_ScriptManager::Minimize() {
  MinimizeReserve();
  return true;
}

// Agents.

ABC_AgentHdl ABC_ScriptManager::NewAgent(const Name_K& className, const char* objectName) {
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return ABC_AgentHdl();
  // IsObjectInherit is asked about the ancestors, so the root class itself is let through by the
  // name comparison.
  if (className != kAgentRoot && !cm->IsObjectInherit(className, kAgentRoot)) {
    ConsoleSink_K::PrintErrorString(0, "NewAgent: class %d is not an agent class", static_cast<int>(className.id));
    return ABC_AgentHdl();
  }
  const BaseObject_KHdl h = objectName ? cm->NewObject(className, Name_K(objectName)) : cm->NewObject(className);
  BaseObject_K* obj = cm->GetPtr(h);
  if (!obj) return ABC_AgentHdl();
  ABC_Agent* agent = dynamic_cast<ABC_Agent*>(obj);
  if (!agent) {
    // Registered under an agent class but built as something else.
    ConsoleSink_K::PrintErrorString(0, "NewAgent: class %d does not build an agent", static_cast<int>(className.id));
    cm->DeleteHandle(h);
    return ABC_AgentHdl();
  }
  agent->SetName(className, false);
  // Set before linking, since SetAgentState ignores an agent whose owner_ is another manager's
  // generation.
  agent->owner_ = generation_;
  // An agent that is already in a list is left there; linking it twice would overwrite its
  // neighbour pointers and break the chain.
  if (agent->listGroup_ < 0) Link(agent, GroupOf(agent), agent->state_);
  return ABC_AgentHdl(h);
}

void ABC_ScriptManager::RemoveAgent(const ABC_AgentHdl& h) {
  if (ABC_Agent* agent = h.GetPtr()) Forget(agent);
}

void ABC_ScriptManager::Forget(ABC_Agent* agent) {
  // By handle word, which still names the agent while it is being destroyed.
  ABC_Message* prev = nullptr;
  // next is read before the release because the record belongs to the reserve afterwards. prev
  // moves on only past messages that stay, so it is the node to patch at the next removal, or null
  // when timed_ itself must move.
  for (ABC_Message* m = timed_; m;) {
    ABC_Message* next = m->next;
    if (m->sender == agent->GetHandle()) {
      (prev ? prev->next : timed_) = next;
      messages_.Release(m);
    } else {
      prev = m;
    }
    m = next;
  }
  Unlink(agent);
}

// Appends at the tail, so agents of one list run in the order they entered it. A state outside 0
// to 3 is filed under ASLEEP; Unlink makes the same substitution, and the two must agree or the
// wrong list's head and tail would be patched.
void ABC_ScriptManager::Link(ABC_Agent* agent, int group, long state) {
  if (state < 0 || state > 3) state = ABC_Agent::ASLEEP;
  AgentList& list = lists_[group][state];
  agent->nextAgent_ = nullptr;
  agent->prevAgent_ = list.tail;
  if (list.tail)
    list.tail->nextAgent_ = agent;
  else
    list.head = agent;
  list.tail = agent;
  agent->listGroup_ = static_cast<int8_t>(group);
  if (agent->owner_ == 0) agent->owner_ = generation_;
}

// Finds the list from listGroup_ and state_, so it has to run before state_ is given its new
// value. An agent that is in no list is left untouched, which makes a second call harmless.
void ABC_ScriptManager::Unlink(ABC_Agent* agent) {
  if (agent->listGroup_ < 0) return;
  const long state = agent->state_ >= 0 && agent->state_ <= 3 ? agent->state_ : ABC_Agent::ASLEEP;
  AgentList& list = lists_[agent->listGroup_][state];
  (agent->prevAgent_ ? agent->prevAgent_->nextAgent_ : list.head) = agent->nextAgent_;
  (agent->nextAgent_ ? agent->nextAgent_->prevAgent_ : list.tail) = agent->prevAgent_;
  agent->nextAgent_ = agent->prevAgent_ = nullptr;
  agent->listGroup_ = -1;
}

// Moves the agent to the tail of the list for state, even if it was in that list already, and
// links it if it was in none. It does not write state_ itself: the caller must do so after this
// call, because Unlink still reads the old value.
void ABC_ScriptManager::SetAgentState(ABC_Agent* agent, long state) {
  if (!agent) return;
  // An agent of a manager gone before is not linked into this one's lists.
  if (agent->owner_ != 0 && agent->owner_ != generation_) return;
  // The group is kept from the linking, so a later change of the class flag
  // cannot leave the agent in a list it is not looked for in.
  const int group = agent->listGroup_ >= 0 ? agent->listGroup_ : GroupOf(agent);
  Unlink(agent);
  Link(agent, group, state);
}

ABC_AgentHdl ABC_ScriptManager::SetStreamAgent(const Name_K& className) {
  streamAgent = NewAgent(className, nullptr);
  return streamAgent;
}

// First turns the woken agents active, then walks the active list. The first loop ends only
// because SetState takes the head out of the woken list each time.
void ABC_ScriptManager::RunGroup(int group) {
  AgentList& woken = lists_[group][ABC_Agent::WOKEN];
  while (ABC_Agent* a = woken.head) a->SetState(ABC_Agent::ACTIVE);
  // An agent runs at most once in a walk: one that sets itself active again
  // stays in the active list for the next update. When the agent taken as
  // next left the active list meanwhile, the walk goes on from the head.
  const uint32_t walk = ++walk_;
  AgentList& active = lists_[group][ABC_Agent::ACTIVE];
  ABC_Agent* a = active.head;
  while (a) {
    // Lets the walk restart from the head without running anyone twice. With A, B, C active, if A
    // puts B to sleep, the walk returns to the head, passes over A by its mark and goes on to C.
    if (a->lastWalk_ == walk) {
      a = a->nextAgent_;
      continue;
    }
    // Taken before Execution, which may move this agent to another list and so change its
    // nextAgent_.
    ABC_Agent* next = a->nextAgent_;
    a->lastWalk_ = walk;
    a->Execution();
    if (next && (next->listGroup_ != group || next->state_ != ABC_Agent::ACTIVE)) next = active.head;
    a = next;
  }
}

// Timed messages go first so that an agent woken by one can run in this same update. Handle checks
// are forbidden while the groups run and allowed again at the end, so an early return added in
// between would leave them forbidden.
void ABC_ScriptManager::Update(float dt) {
  ++frameCount;
  CheckTimedMessages(dt);
  if (gCore->ClassMgr) gCore->ClassMgr->ForbidCheckHandles(true);
  RunGroup(0);
  // Read after group 0 has run, so a pause set or cleared by one of its agents already decides
  // whether group 1 runs in this update.
  if (!paused) {
    if (dt != 0.0f) {
      if (gCore->AnimationMgr) gCore->AnimationMgr->SwapMsgArray();
    }
    // An unpaused update of 0 is a step too: the last step becomes 0.
    scriptTime += dt;
    lastDt = dt;
    RunGroup(1);
  }
  MinimizeReserve();
  if (gCore->ClassMgr) gCore->ClassMgr->ForbidCheckHandles(false);
}

// Enum headers.

namespace {

// The headers are named from the game's folder, one below the disc's root,
// where the tools ran. Paths leave the disc by no "..": the name is read
// from the disc's root with that step taken.
void ReadEnumHeader(const char* name, HashTableBase_K<Name_KHash_K>& table) {
  constexpr char kUp[] = "..\\";
  // sizeof counts the terminator, so three characters are compared and skipped:
  // "..\Engine\Includes\X.h" is read as "Engine\Includes\X.h". Only one leading step is removed.
  const bool up = !std::strncmp(name, kUp, sizeof kUp - 1);
  ABC_ScriptManager::ReadEnumFromFile(up ? name + sizeof kUp - 1 : name, table);
}

}  // namespace

void ABC_ScriptManager::ReadEnumFromFiles() {
  ReadEnumHeader("..\\Engine\\Includes\\ABC_Message_Engine.h", messageNames_);
  if (gCore->AnimationMgr) ReadEnumHeader("..\\Engine\\Includes\\Anim_Symbol_Engine.h", gCore->AnimationMgr->GetNameTable());
  if (gCore->SoundMgr) ReadEnumHeader("..\\Engine\\Includes\\Sound_Symbol_Engine.h", gCore->SoundMgr->GetNameTable());
}

namespace {

bool Has(const char* word, const char* mark) { return std::strstr(word, mark) != nullptr; }

// Skips what is left of the line of the word just read, its end included (the
// word may have ended on it already).
void SkipRestOfLine(File_K& file) {
  const unsigned char* d = file.GetData();
  const long size = file.GetSize();
  long at = file.GetCurPos();
  if (!d || at <= 0 || at > size) return;
  // The character before the position shows what ended the word. On '\n' the line is already over;
  // on '\r' only a following '\n' is left to step over. Scanning on in either case would swallow
  // the next line.
  const unsigned char last = d[at - 1];
  if (last == '\n') return;
  if (last == '\r') {
    if (at < size && d[at] == '\n') file.SetCurPos(static_cast<unsigned long>(at + 1));
    return;
  }
  while (at < size && d[at] != '\n') ++at;
  file.SetCurPos(static_cast<unsigned long>(at < size ? at + 1 : size));
}

}  // namespace

// Works on words: it passes everything up to the one holding "{", then enters names until one
// holds "}". A file that cannot be opened, or that ends early, leaves the table with what was
// entered so far.
void ABC_ScriptManager::ReadEnumFromFile(const char* path, HashTableBase_K<Name_KHash_K>& table) {
  File_K file;
  if (!gCore->ClassMgr || !gCore->ClassMgr->GetFile(path, file)) return;
  char word[File_K::kTokenCapacity];
  do {
    if (!file.ReadString(word, sizeof word)) return;
  } while (!Has(word, "{"));
  while (file.ReadString(word, sizeof word)) {
    const char* current = word;
    if (Has(word, "/*")) {
      const char* close = nullptr;
      while (!close) {
        if (!file.ReadString(word, sizeof word)) return;
        close = std::strstr(word, "*/");
      }
      current = close + 2;
      if (!*current) continue;
    } else if (Has(word, "//")) {
      SkipRestOfLine(file);
      continue;
    }
    if (Has(current, "}")) return;
    if (Has(current, "=")) continue;
    char name[File_K::kTokenCapacity];
    std::size_t n = std::strlen(current);
    std::memcpy(name, current, n + 1);
    while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t' || name[n - 1] == ',')) name[--n] = 0;
    // A comma standing apart leaves nothing to enter.
    if (n == 0) continue;
    Name_KHash_K entry;
    entry.key = Name_K(name);
    // The number is the count of entries before the insertion, so a name met again uses up none:
    // A, B, A, C gives 0, 1 and 2. A table that already holds 5 entries continues at 5.
    entry.value = static_cast<int32_t>(table.GetNbEntries());
    if (!table.Find(entry.key)) table.Insert(entry);
  }
}

// Messages.

void ABC_ScriptManager::Send(int id, ABC_Agent* agent, float param) {
  if (agent) agent->Receive(id, BaseObject_KHdl(), param);
}

// Nothing is delivered here, even for a delay of 0: the message waits for the next
// CheckTimedMessages. New messages go in at the head, so of two that fall due in the same check
// the one sent last is delivered first.
void ABC_ScriptManager::SendTimed(int id, ABC_Agent* agent, float delay, float param) {
  if (!agent) return;
  ABC_Message* m = messages_.Get();
  if (!m) return;
  m->id = id;
  m->sender = agent->GetHandle();
  m->time = delay;
  m->param = param;
  m->next = timed_;
  timed_ = m;
}

// An id of 0 stands for every id, so messages numbered 0 cannot be flushed on their own.
void ABC_ScriptManager::FlushTimedMessagesTo(ABC_Agent* agent, int id) {
  if (!agent) return;
  ABC_Message* prev = nullptr;
  for (ABC_Message* m = timed_; m;) {
    ABC_Message* next = m->next;
    if (m->sender == agent->GetHandle() && (id == 0 || m->id == id)) {
      (prev ? prev->next : timed_) = next;
      messages_.Release(m);
    } else {
      prev = m;
    }
    m = next;
  }
}

void ABC_ScriptManager::CheckTimedMessages(float dt) {
  ABC_Message* prev = nullptr;
  for (ABC_Message* m = timed_; m;) {
    ABC_Message* next = m->next;
    ABC_Agent* to = ABC_AgentHdl(m->sender).GetPtr();
    if (!to) {
      // Its recipient is gone: nobody is left to deliver it to.
      (prev ? prev->next : timed_) = next;
      messages_.Release(m);
      m = next;
      continue;
    }
    if (paused && !(to->classFlags & AGF_RUNS_WHILE_PAUSED)) {
      prev = m;
      m = next;
      continue;
    }
    m->time -= dt;
    if (m->time <= 0.0f) {
      (prev ? prev->next : timed_) = next;
      // While waiting, this field held the recipient. It is cleared so the agent does not see
      // itself as the sender, and next is cleared because the record now passes from timed_ to the
      // agent.
      m->sender.SetNull();
      m->next = nullptr;
      to->Receive(m);
    } else {
      prev = m;
    }
    m = next;
  }
}

// Reserves.

void ABC_ScriptManager::MinimizeReserve() {
  messages_.Minimize();
  behaviors_.Minimize();
  behaviorHolders_.Minimize();
  categoryHolders_.Minimize();
  categoryData_.Minimize();
}

void ABC_ScriptManager::ReleaseMessages(ABC_Message* list) {
  while (list) {
    ABC_Message* next = list->next;
    messages_.Release(list);
    list = next;
  }
}

void ABC_ScriptManager::ReleaseCategories(ABC_CategoryData* list) {
  while (list) {
    ABC_CategoryData* next = list->next;
    categoryData_.Release(list);
    list = next;
  }
}

// The category records come from another reserve, so they are handed back on their own first;
// clearing the pointer keeps the released record from still referring to them.
void ABC_ScriptManager::ReleaseBehaviors(ABC_Behavior* list) {
  while (list) {
    ABC_Behavior* next = list->next;
    ReleaseCategories(list->categories);
    list->categories = nullptr;
    behaviors_.Release(list);
    list = next;
  }
}

// Each holder owns two chains of behaviour holders, public and private, and both are given back
// before the holder that leads to them.
void ABC_ScriptManager::ReleaseCategoryHolders(ABC_CategoryHolder* list) {
  while (list) {
    ABC_CategoryHolder* next = list->next;
    for (ABC_BehaviorHolder* lists : {list->publicList, list->privateList}) {
      while (lists) {
        ABC_BehaviorHolder* n = lists->next;
        behaviorHolders_.Release(lists);
        lists = n;
      }
    }
    categoryHolders_.Release(list);
    list = next;
  }
}

// The engine's agent classes.

namespace {
// Both registration and release run over this table: a class without a row is neither registered
// by InitEngineScriptClasses nor has its category list emptied by ShutEngineScriptClasses.
const AgentClassRow_K kAgentRows[] = {
    {"CameraAgent_K", "Agent_K", CameraAgent_K::NewObject, CameraAgent_K::InitClass, &CameraAgent_K::categories},
    {"Agent_K", "ABC_Agent", Agent_K::NewObject, Agent_K::InitClass, &Agent_K::categories},
    {"StreamAgent_K", "ABC_Agent", StreamAgent_K::NewObject, StreamAgent_K::InitClass, &StreamAgent_K::categories},
    {"AnimatedMsgAgent_K", "Agent_K", AnimatedMsgAgent_K::NewObject, AnimatedMsgAgent_K::InitClass,
     &AnimatedMsgAgent_K::categories},
    {"AnimatedAgent_K", "AnimatedMsgAgent_K", AnimatedAgent_K::NewObject, AnimatedAgent_K::InitClass,
     &AnimatedAgent_K::categories},
    {"LodDynAgent_K", "AnimatedAgent_K", LodDynAgent_K::NewObject, LodDynAgent_K::InitClass,
     &LodDynAgent_K::categories},
    {"SkinAgent_K", "AnimatedAgent_K", SkinAgent_K::NewObject, SkinAgent_K::InitClass, &SkinAgent_K::categories},
    {"MovingAgent_K", "AnimatedAgent_K", MovingAgent_K::NewObject, MovingAgent_K::InitClass,
     &MovingAgent_K::categories},
    {"Throwable_K", "MovingAgent_K", Throwable_K::NewObject, Throwable_K::InitClass, &Throwable_K::categories},
    {"LodAgent_K", "Throwable_K", LodAgent_K::NewObject, LodAgent_K::InitClass, &LodAgent_K::categories},
    {"Breakable_K", "Throwable_K", Breakable_K::NewObject, Breakable_K::InitClass, &Breakable_K::categories},
    {"RtcAgent_K", "AnimatedMsgAgent_K", RtcAgent_K::NewObject, RtcAgent_K::InitClass, &RtcAgent_K::categories},
    {"VolumeAgent_K", "Agent_K", VolumeAgent_K::NewObject, VolumeAgent_K::InitClass, &VolumeAgent_K::categories},
    {"SubLevelVolumeAgent_K", "VolumeAgent_K", SubLevelVolumeAgent_K::NewObject, SubLevelVolumeAgent_K::InitClass,
     &SubLevelVolumeAgent_K::categories},
    {"ParticlesAgent_K", "Agent_K", ParticlesAgent_K::NewObject, ParticlesAgent_K::InitClass,
     &ParticlesAgent_K::categories},
};

}  // namespace

const AgentClassRow_K* GetEngineAgentClassRows(long& count) {
  count = static_cast<long>(sizeof kAgentRows / sizeof kAgentRows[0]);
  return kAgentRows;
}

void InitEngineScriptClasses() {
  long count = 0;
  const AgentClassRow_K* rows = GetEngineAgentClassRows(count);
  for (long i = 0; i < count; ++i) {
    if (rows[i].initClass) rows[i].initClass();
    if (gCore->ClassMgr) gCore->ClassMgr->RegisterClass(rows[i].name, rows[i].parent, rows[i].factory);
  }
}

// Has to run while gCore->ScriptMgr is still the manager whose reserves hold the records. The
// heads are cleared in either case, so a later start begins with empty lists.
void ShutEngineScriptClasses() {
  long count = 0;
  const AgentClassRow_K* rows = GetEngineAgentClassRows(count);
  for (long i = 0; i < count; ++i) {
    ABC_CategoryList* list = rows[i].categories;
    if (!list) continue;
    if (gCore->ScriptMgr) gCore->ScriptMgr->ReleaseCategoryHolders(list->head);
    list->head = nullptr;
  }
}
