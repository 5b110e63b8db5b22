#pragma once
// Owner and scheduler of every agent: creates agents by class name, keeps them
// in lists by state and pause group, runs the woken ones once per update,
// ages the timed messages and keeps the reserves of messages, behaviour and
// category records. Its hooks tell the game's script manager, which takes its
// place in gData, about games, worlds and streaming; here they do nothing.
#include <cstdint>

#include "engine/agents/ABC_Agent.h"
#include "engine/agents/AgentSeams_K.h"
#include "engine/core/BnkLinkArray_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/HashTableBase_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"
#include "engine/core/StaticArray_K.h"

class Node_KHdl;
// The parameters of a note-track message.
class Param_K;

class ABC_ScriptManager : public MemObject_K {
 public:
  ABC_ScriptManager();
  virtual ~ABC_ScriptManager();
  virtual bool Init();
  virtual void Shut();
  virtual bool MarkHandles();
  virtual void Draw(DrawInfo_K&) {}
  // Fills the message, animation and sound name tables from the engine's
  // three enum headers; a header that cannot be read is skipped.
  virtual void ReadEnumFromFiles();
  virtual void NoteTrackInterpMessage(StaticArray_K<Param_K, 16, 1, 1>&, Message_K&) {}
  virtual long NoteTrackGlobalFlag(Message_K&) { return 0; }
  virtual unsigned long MateriaInterpColFlag(const char*) { return 0; }
  virtual unsigned long MateriaInterpRdrFlag(const char*) { return 0; }
  virtual unsigned long MateriaInterpObjFlag(const char*) { return 0; }
  virtual unsigned long MateriaRemoveColFlag(const char*) { return 0; }
  virtual unsigned long MateriaRemoveRdrFlag(const char*) { return 0; }
  virtual unsigned long MateriaRemoveObjFlag(const char*) { return 0; }
  virtual unsigned long long InterGraphFlag(const char*) { return 0; }
  virtual unsigned long long InterGraphFlag(unsigned long long) { return 0; }
  virtual void GameSet(const Game_KHdl&) {}
  virtual void GameAgentSet(const Game_KHdl&) {}
  virtual void RemoveGame(const Game_KHdl&) {}
  virtual void GameRemoved() {}
  virtual void GameReseted(const Game_KHdl&) {}
  virtual void ActivateGame(const Game_KHdl&) {}
  virtual void ViewportDone(const Game_KHdl&) {}
  virtual void WorldAdded(const World_KHdl&) {}
  virtual void UpdateIndependentResources(const World_KHdl&) {}
  virtual void InterpKeyframeMsg(const RegMessage_K&) {}
  virtual void StreamRestored(const Node_KHdl&) {}
  virtual void StreamRemoving(const Game_KHdl&, const Node_KHdl&) {}
  virtual void StreamDone(const Game_KHdl&, const Node_KHdl&) {}
  virtual void StreamDone(const Game_KHdl&, long) {}
  virtual void Update(float dt);
  virtual bool Minimize();

  // Enters every enumerator of the enum header at path (data-base form) into
  // table, numbered 0, 1, 2 ... in the order of first appearance; an
  // enumerator already there keeps its number. Values after "=" are not read.
  static void ReadEnumFromFile(const char* path, HashTableBase_K<Name_KHash_K>& table);
  HashTableBase_K<Name_KHash_K>& GetMessageNames() { return messageNames_; }

  // Agents. NewAgent answers the null handle for a class that is not an
  // agent class and for a creation that fails.
  ABC_AgentHdl NewAgent(const Name_K& className, const char* objectName = nullptr);
  ABC_AgentHdl NewAgent(const char* className) { return NewAgent(Name_K(className), nullptr); }
  void RemoveAgent(const ABC_AgentHdl& agent);
  void SetAgentState(ABC_Agent* agent, long state);
  ABC_AgentHdl SetStreamAgent(const Name_K& className);
  ABC_AgentHdl& GetStreamAgent() { return streamAgent; }

  // Messages.
  void Send(int id, ABC_Agent* agent, float param = kNoMsgParam);
  void SendTimed(int id, ABC_Agent* agent, float delay, float param = kNoMsgParam);
  void FlushTimedMessagesTo(ABC_Agent* agent, int id);
  void CheckTimedMessages(float dt);
  const ABC_Message* GetTimedMessages() const { return timed_; }

  // Reserves.
  void MinimizeReserve();
  ABC_Message* GetNewMessage() { return messages_.Get(); }
  void ReleaseMessage(ABC_Message* m) { messages_.Release(m); }
  void ReleaseMessages(ABC_Message* list);
  ABC_Behavior* GetNewBehavior() { return behaviors_.Get(); }
  void ReleaseBehaviors(ABC_Behavior* list);
  ABC_BehaviorHolder* GetNewBehaviorHolder() { return behaviorHolders_.Get(); }
  ABC_CategoryHolder* GetNewCategoryHolder() { return categoryHolders_.Get(); }
  void ReleaseCategoryHolders(ABC_CategoryHolder* list);
  ABC_CategoryData* GetNewCategory() { return categoryData_.Get(); }
  void ReleaseCategories(ABC_CategoryData* list);

  const BnkLinkArray_K<ABC_Message>& MessageReserve() const { return messages_; }
  const BnkLinkArray_K<ABC_Behavior>& BehaviorReserve() const { return behaviors_; }
  const BnkLinkArray_K<ABC_CategoryData>& CategoryReserve() const { return categoryData_; }
  // The class-wide holders in use are those of the agent classes set up.
  const BnkLinkArray_K<ABC_CategoryHolder>& CategoryHolderReserve() const { return categoryHolders_; }
  const BnkLinkArray_K<ABC_BehaviorHolder>& BehaviorHolderReserve() const { return behaviorHolders_; }

  // The head of the list of a state in a group (0 the pause group, 1 the others).
  ABC_Agent* GetFirstAgent(int group, long state) const { return lists_[group][state].head; }

  // Set by ProgramPause, cleared at the end of a pause.
  bool paused = false;
  float scriptTime = 0.0f;
  float lastDt = 0.0f;
  uint32_t frameCount = 0;
  ABC_AgentHdl streamAgent;

 private:
  struct AgentList {
    ABC_Agent* head = nullptr;
    ABC_Agent* tail = nullptr;
  };
  static int GroupOf(const ABC_Agent* agent) { return (agent->classFlags & AGF_RUNS_WHILE_PAUSED) ? 0 : 1; }
  void Link(ABC_Agent* agent, int group, long state);
  void Unlink(ABC_Agent* agent);
  // Friends of the agent's destruction: unlinks it and drops its timed messages.
  void Forget(ABC_Agent* agent);
  void RunGroup(int group);
  friend class ABC_Agent;

  ABC_Message* timed_ = nullptr;
  HashTableBase_K<Name_KHash_K> messageNames_;
  AgentList lists_[2][4];
  BnkLinkArray_K<ABC_Message> messages_;
  BnkLinkArray_K<ABC_Behavior> behaviors_;
  BnkLinkArray_K<ABC_BehaviorHolder> behaviorHolders_;
  BnkLinkArray_K<ABC_CategoryHolder> categoryHolders_;
  BnkLinkArray_K<ABC_CategoryData> categoryData_;
  // Tells the agents of this manager from those of one gone before.
  uint32_t generation_;
  uint32_t walk_ = 0;
};

// A row of the engine's agent classes, which the script manager registers
// when it starts: its class's declaration of behaviours runs first.
struct AgentClassRow_K {
  const char* name;
  const char* parent;
  ClassFactory_K factory;     // null: a class not built yet
  void (*initClass)();        // null with it
  ABC_CategoryList* categories;
};

// The engine's agent classes, in the order the script manager registers them.
const AgentClassRow_K* GetEngineAgentClassRows(long& count);

// Registration of the engine's agent classes, in their table's order, and
// the release of their category lists.
void InitEngineScriptClasses();
void ShutEngineScriptClasses();
