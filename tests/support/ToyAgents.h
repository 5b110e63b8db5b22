#pragma once
// Test support for the agent runtime: a fresh script manager in gData for the
// life of a scope (over the class manager in place), toy agent classes whose
// behaviours log what they are asked and run scripted actions, and a stand-in
// reader of packed files registered as "StreamFile_K".
#include <functional>
#include <string>
#include <vector>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/agents/Agent_K.h"
#include "engine/agents/StreamAgent_K.h"

// Message ids the toys wait for.
enum : int { kPing = 7, kPong = 8 };

// One toy behaviour's script: its start condition, whether it has finished,
// the message its step 0 waits for (0: none, it always runs) and its action.
struct ToyScript {
  long canStart = 1;
  bool finished = false;
  int waitMsg = 0;
  std::function<void()> action;
};

// An Agent_K with behaviours A (public in 1), B (private in 1, public in 2),
// C (public in 3) and Count (public in 5, one local counter).
class ToyAgent_K : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  ToyAgent_K();
  ~ToyAgent_K() override;
  // Active agents are kept to the end of their scope, whose heap then goes
  // without their destructors running: what the toys still alive hold outside
  // that heap is given back here.
  static void ReleaseLive();

  long A(behavior_state_type code, ABC_Behavior* rec);
  long B(behavior_state_type code, ABC_Behavior* rec);
  long C(behavior_state_type code, ABC_Behavior* rec);
  long Count(behavior_state_type code, ABC_Behavior* rec);

  static BehaviorRef RefA() { return Behavior_K(&ToyAgent_K::A); }
  static BehaviorRef RefB() { return Behavior_K(&ToyAgent_K::B); }
  static BehaviorRef RefC() { return Behavior_K(&ToyAgent_K::C); }
  static BehaviorRef RefCount() { return Behavior_K(&ToyAgent_K::Count); }

  // The log, one entry per code handled: "A:start", "B:do", ...
  std::vector<std::string> log;
  ToyScript a, b, c;
  std::vector<long> counts;
  // Run in Count's step, after its counter has grown and before it is saved.
  std::function<void()> countAction;
  long passes() const;

 private:
  long Run(const char* tag, ToyScript& s, BehaviorRef self, behavior_state_type code, ABC_Behavior* rec,
           std::initializer_list<BehaviorCategory_K> cats);
};

// The same toy in the pause group.
class PausedToy_K : public ToyAgent_K {
  ABC_AGENT_CLASS(ToyAgent_K)

 public:
  static BaseObject_K* NewObject();
  PausedToy_K() { classFlags |= AGF_RUNS_WHILE_PAUSED; }
};

// A reader that records what it is asked and sends what the test tells it.
class FakeStreamFile_K : public BaseObject_K, public StreamReader_K {
 public:
  static BaseObject_K* NewObject();
  FakeStreamFile_K() { ++live; }
  ~FakeStreamFile_K() override { --live; }
  void Start(const char* discPath, const BaseObject_KHdl& agent) override;
  void Resume() override { ++resumes; error = 0; }
  void Abort() override { aborted = true; }
  long GetError() const override { return error; }
  const char* GetPath() const override { return path.c_str(); }
  // Sends a message to the agent it was started for.
  void Tell(int msg);

  std::string path;
  StreamAgent_KHdl agent;
  long starts = 0, resumes = 0, error = 0;
  bool aborted = false;
  static long live;
};

// A script manager of its own in gData, initialised, with the toy classes
// registered in the class manager in place.
class AgentScope {
 public:
  AgentScope();
  ~AgentScope();
  AgentScope(const AgentScope&) = delete;
  AgentScope& operator=(const AgentScope&) = delete;

  ABC_ScriptManager& sm() { return *sm_; }
  ToyAgent_K* NewToy(const char* cls = "ToyAgent_K");
  // Registers the stand-in reader under "StreamFile_K".
  static void RegisterFakeStreamFile();

 private:
  ABC_ScriptManager* sm_;
  ABC_ScriptManager* old_;
};
