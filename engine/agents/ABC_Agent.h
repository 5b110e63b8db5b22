#pragma once
// The base of every script agent: a piece of logic that sleeps until a message
// or an activation wakes it, then runs its behaviours once in the script
// manager's update. A behaviour is one member operation of the agent's class,
// asked with a request code what to do; behaviours are grouped in categories
// declared per class. Messages are integers with a sender and a float value.
#include <cstdint>
#include <initializer_list>

#include "engine/core/BaseObject_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Handle_K.h"

class ABC_Agent;
class ABC_Behavior;

// The parameter of a message whose sender has nothing to pass.
inline constexpr float kNoMsgParam = -1612.0f;

// The object of a handle, or null (no class manager, null or stale handle).
BaseObject_K* ResolveHandle_K(const BaseObject_KHdl& h);

// A handle that resolves to a live agent of class T, null for anything else.
template <class T>
class AgentHdl_K : public BaseObject_KHdl {
 public:
  AgentHdl_K() = default;
  AgentHdl_K(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  T* GetPtr() const { return dynamic_cast<T*>(ResolveHandle_K(*this)); }
  bool IsValid() const { return GetPtr() != nullptr; }
};

class Agent_K;
class StreamAgent_K;
using ABC_AgentHdl = AgentHdl_K<ABC_Agent>;
using Agent_KHdl = AgentHdl_K<Agent_K>;
using StreamAgent_KHdl = AgentHdl_K<StreamAgent_K>;

// Request codes of a behaviour operation. 0 to 6 are questions and orders
// from any code, 7 and 8 come from declaration and creation, 9 to 15 from the
// execution of the behaviour; a step n is waited on with 14 + 2n and run with
// 15 + 2n.
enum behavior_state_type : long {
  BS_ACTIVATE = 0,
  BS_DEACTIVATE = 1,
  BS_RESTART = 2,
  BS_IS_ACTIVE = 3,
  BS_IS_STARTED = 4,
  BS_CREATED = 5,
  BS_GET_STEP = 6,
  BS_INIT_LOCALS = 7,
  BS_DECLARE = 8,
  BS_CAN_START = 9,
  BS_START = 10,
  BS_IS_FINISHED = 11,
  BS_END = 12,
  BS_IDLE = 13,
  BS_STEP_WAIT = 14,
  BS_STEP_DO = 15,
};

// What a behaviour operation answers to a code it does not handle.
inline constexpr long kBehaviorUnhandled = 2;
// The answer of BS_GET_STEP without a record.
inline constexpr long kNoStep = -9999;

// A reference to a behaviour operation; calls reach the most derived override.
using BehaviorRef = long (ABC_Agent::*)(behavior_state_type, ABC_Behavior*);
template <class T>
BehaviorRef Behavior_K(long (T::*op)(behavior_state_type, ABC_Behavior*)) {
  return static_cast<BehaviorRef>(op);
}

// Bits of the class flags word that the runtime itself reads or sets.
enum : uint32_t {
  AGF_RUNS_WHILE_PAUSED = 0x100000,
  AGF_IS_AGENT_K = 0x200000,
};

// One message. While a timed message waits, sender holds its recipient and
// time the delay still to run.
struct ABC_Message {
  BaseObject_KHdl sender;
  int32_t id = 0;
  ABC_Message* next = nullptr;
  float time = -1.0f;
  float param = kNoMsgParam;
};

// One category a behaviour record belongs to.
struct ABC_CategoryData {
  ABC_CategoryData* next = nullptr;
  int32_t id = 0;
  uint8_t isPublic = 0;

  bool HasCategory(long category) const;
  bool HasPublicCategory(long category) const;
};

struct ABC_BehaviorHolder {
  ABC_BehaviorHolder* next = nullptr;
  BehaviorRef behavior = nullptr;
};

// The behaviours one class declared for one category.
struct ABC_CategoryHolder {
  int32_t id = -1;
  ABC_BehaviorHolder* publicList = nullptr;
  ABC_BehaviorHolder* privateList = nullptr;
  ABC_CategoryHolder* next = nullptr;
};

// The category holders of one agent class. Their records live in the script
// manager's reserve, so every list is forgotten when that manager goes.
class ABC_CategoryList {
 public:
  ABC_CategoryList();
  ABC_CategoryHolder* head = nullptr;
  static void ForgetAll();

 private:
  ABC_CategoryList* nextList_;
  static ABC_CategoryList* first_;
};

// One behaviour of one agent, with its progress and saved local variables.
class ABC_Behavior {
 public:
  enum : uint16_t { STARTED = 1, RAN = 2, ACTIVE = 4 };

  ABC_Behavior() = default;
  ABC_Behavior(const ABC_Behavior&) = delete;
  ABC_Behavior& operator=(const ABC_Behavior&) = delete;
  ~ABC_Behavior();

  void Reset();
  void SetLocalDataSize(long size);
  void LoadLocalVariables(void* buffer) const;
  void StoreLocalVariables(const void* buffer);
  void AddPublicCategory(long category, const char* name = nullptr);
  void AddPrivateCategory(long category, const char* name = nullptr);
  void Execute(ABC_Agent* agent);

  bool IsActive() const { return flags & ACTIVE; }
  bool IsStarted() const { return flags & STARTED; }

  ABC_Behavior* next = nullptr;
  ABC_CategoryData* categories = nullptr;
  BehaviorRef behavior = nullptr;
  uint8_t* localData = nullptr;
  long localSize = 0;
  uint16_t flags = 0;
  int16_t step = 0;

 private:
  void AddCategory(long category, bool isPublic);
  long Call(ABC_Agent* agent, long code);
};

// Category ids kept by a reset.
using CategoryIds_K = DynArray_K<int32_t, 4, 0, 0, 4>;

// A category a behaviour belongs to, as its operation declares it.
struct BehaviorCategory_K {
  int32_t id;
  bool isPublic;
};

// Declares the per-class category list of an agent class and the four
// operations that reach it, its parent's lists coming after its own.
#define ABC_AGENT_CLASS(Parent)                                                    \
 public:                                                                           \
  static ABC_CategoryList categories;                                              \
  ABC_CategoryHolder* GetCategories() override { return categories.head; }         \
  void SetCategories(ABC_CategoryHolder* holders) override { categories.head = holders; } \
  void ActivateCategory(long category) override {                                  \
    _ActivateCategory(category, categories.head);                                  \
    Parent::ActivateCategory(category);                                            \
  }                                                                                \
  long GetCategory(const char* name) override {                                    \
    const long found = _GetCategory(name, categories.head);                        \
    return found != -1 ? found : Parent::GetCategory(name);                        \
  }

class ABC_Agent : public BaseObject_K {
  friend class ABC_ScriptManager;

 public:
  // Values of state.
  enum abc_agentState : int32_t { NOT_RUNNING = 0, ASLEEP = 1, ACTIVE = 2, WOKEN = 3 };

  ABC_Agent();
  ~ABC_Agent() override;

  // The class's holders; ABC_Agent has none.
  virtual ABC_CategoryHolder* GetCategories() { return nullptr; }
  virtual void SetCategories(ABC_CategoryHolder*) {}
  virtual void ActivateCategory(long) {}
  virtual long GetCategory(const char*) { return -1; }
  virtual void Suspend() {}
  virtual void Restore() {}

  // Behaviours.
  void DeclareBehavior(BehaviorRef b);
  void AddBehaviorToCategory(BehaviorRef b, long category, bool isPublic, const char* name);
  ABC_Behavior* GetBehavior(BehaviorRef b) const;
  void _ActivateBehavior(BehaviorRef b, long category);
  void _DeactivateBehavior(BehaviorRef b);
  void _RestartBehavior(BehaviorRef b);
  void _ActivateCategory(long category, ABC_CategoryHolder* holders);
  void DeactivateCategory(long category);
  void DeactivateAllBehaviors();
  void ResetAllBehaviorsExceptCategories(const CategoryIds_K& kept);
  long _GetCategory(const char* name, ABC_CategoryHolder* holders);

  // One pass of the agent; the script manager's update calls it.
  void Execution();

  void Activate();
  void Deactivate();
  void SetState(long state);
  long GetState() const { return state_; }

  // Messages.
  void Receive(int id, const BaseObject_KHdl& sender, float param);
  void Receive(ABC_Message* m);
  bool Message(int id);
  bool FlushMessage(int id);
  bool FlushEveryMessage(int id, ABC_Agent* sender = nullptr);
  bool FlushAllMessages(bool alsoTimed);
  void ReleaseMessageList();
  void SwapMessageList();
  // The latch of the last message matched by Message.
  const BaseObject_KHdl& GetMsgSender() const { return msgSender_; }
  float GetMsgParam() const { return msgParam_; }
  int GetMsgId() const { return msgId_; }
  const ABC_Message* GetCurrentMessages() const { return curHead_; }
  const ABC_Message* GetIncomingMessages() const { return inHead_; }

  // Reserves, through the script manager.
  ABC_Message* GetNewMessage();
  ABC_Behavior* GetNewBehavior();
  void ReleaseBehaviors();
  ABC_CategoryHolder* GetNewCategoryHolder();
  void ReleaseCategoryHolders(ABC_CategoryHolder* holders);
  ABC_BehaviorHolder* GetNewBehaviorHolder();

  uint32_t GetClassFlags() const { return classFlags; }
  ABC_Behavior* GetBehaviors() const { return behaviors_; }

  // The record being executed (null outside a pass) and the local block of
  // the behaviour operation that runs.
  static ABC_Behavior* currentBehavior;
  static void* behaviorLocalData;
  static long behaviorLocalVariablesSize;

  uint32_t classFlags = 0;

 protected:
  // The frame every behaviour operation follows: codes 0 to 4 and 6 answered
  // from the records, then for the others the local block published, the
  // categories added (7, 8), the block loaded, the step folded into 14 and 15,
  // the body run and the block stored back. The body gets the code and
  // answers kBehaviorUnhandled for what it does not handle.
  template <class Body>
  long BehaviorFrame(BehaviorRef self, behavior_state_type code, ABC_Behavior* rec,
                     std::initializer_list<BehaviorCategory_K> cats, void* locals, long localSize, Body&& body) {
    long answer = 0;
    if (AnswerQuery(self, code, rec, answer)) return answer;
    // The block is published while the frame runs; when it returns the outer
    // frame's block (none outside every frame) is the published one again.
    struct Published {
      void* const data = behaviorLocalData;
      const long size = behaviorLocalVariablesSize;
      ~Published() {
        behaviorLocalData = data;
        behaviorLocalVariablesSize = size;
      }
    } published;
    behaviorLocalVariablesSize = localSize;
    behaviorLocalData = locals;
    if (!rec) return kBehaviorUnhandled;
    if (code == BS_INIT_LOCALS || code == BS_DECLARE) {
      rec->AddPublicCategory(0);
      for (const BehaviorCategory_K& c : cats) {
        if (c.isPublic)
          rec->AddPublicCategory(c.id);
        else
          rec->AddPrivateCategory(c.id);
      }
      if (code == BS_INIT_LOCALS) rec->SetLocalDataSize(localSize);
      return 1;
    }
    if (code == BS_IS_FINISHED && rec->step == -1) return 1;
    rec->LoadLocalVariables(locals);
    long c = code;
    if (c == BS_STEP_WAIT || c == BS_STEP_DO) c += 2L * rec->step;
    const long result = body(c);
    rec->StoreLocalVariables(locals);
    return result;
  }
  // Codes 0 to 4 and 6; true when the code was one of them.
  bool AnswerQuery(BehaviorRef self, long code, ABC_Behavior* rec, long& answer);

 private:
  void ReleaseList(ABC_Message*& head, ABC_Message*& tail);

  int32_t state_ = NOT_RUNNING;
  ABC_Agent* nextAgent_ = nullptr;
  ABC_Agent* prevAgent_ = nullptr;
  uint8_t restartPass_ = 0;
  ABC_Behavior* behaviors_ = nullptr;
  ABC_Message* curHead_ = nullptr;
  ABC_Message* curTail_ = nullptr;
  ABC_Message* inHead_ = nullptr;
  ABC_Message* inTail_ = nullptr;
  BaseObject_KHdl msgSender_;
  float msgParam_ = kNoMsgParam;
  int32_t msgId_ = 0;
  // Bookkeeping of the script manager: the list group the agent is linked
  // in (-1 none), the manager whose reserves and lists it uses, and the walk
  // in which it last ran.
  int8_t listGroup_ = -1;
  uint32_t owner_ = 0;
  uint32_t lastWalk_ = 0;
};
