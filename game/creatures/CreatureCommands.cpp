// The creature's program of AI commands: the record array, its cursor, the
// dispatch of one frame and the builders that fill it.
#include <cstdio>
#include <cstring>

#include "engine/core/ConsoleSink_K.h"
#include "engine/core/Name_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/World_K.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"

bool PCom_K::SetName(const char* text) {
  const char* t = text ? text : "";
  const std::size_t n = strnlen(t, kNameSize);
  const std::size_t kept = n < kNameSize ? n : kNameSize - 1;
  std::memcpy(name, t, kept);
  name[kept] = 0;
  return n < kNameSize;
}

namespace {

const char* const kTypeNames[PCOM_TYPE_COUNT] = {
    "GotoAbsPos", "GotoRelDir",  "GotoNode",      "WaitFor",         "Say",          "Restart",
    "AvoidNode",  "FollowSpline", "FollowSplineConstraint", "GoRound", "GoLine",     "GoSquare",
    "DontMove",   "DoNothing",   "StayAttack",    "Chase",           "ChaseOnSpline", "Hide",
    "Thief",      "RaceRaft",    "WanderingSpline", "ThrowingGuard", "RespawnOnSpline", "Tapette",
};

// The start-up script sets this console variable to have each computer
// character's program traced once a second.
constexpr const char* kTraceVar = "TRACEAI";
// And this one to have their changes of state traced as they come.
constexpr const char* kStateTraceVar = "TRACEAISTATES";

}  // namespace

int CreaturesMove_G::GetMachineCommand(float dt, PCommand_K& command) {
  const int ran = RunProgram(dt, command);
  TraceProgram(dt);
  return ran;
}

void CreaturesMove_G::TraceProgram(float dt) {
  if (currentState != tracedState) {
    if (!GetIsPlayerFlag() && IsValidState(currentState) && gData.Cons && gData.Cons->IsVar(kStateTraceVar)) {
      const Node_K* n = NodePtr();
      auto* creature = dynamic_cast<Creatures_G*>(agentPtr);
      const char* kind = creature ? (creature->IsEnemy() ? "enemy" : "friend") : "creature";
      const bool running = commandIndex >= 0 && commandIndex < commandStack.GetSize();
      const int32_t type = running ? commandStack[commandIndex].type : PCOM_NONE;
      const bool was = tracedState != INVALIDSTATE && tracedState != INIT && IsValidState(tracedState);
      gData.Cons->MessageBold("AI %s, node %s: command %d %s, state %s%s%s", kind, n ? n->GetDebugName() : "-",
                              static_cast<int>(type), running ? kTypeNames[type] : "(done)",
                              was ? g_StateInfos[tracedState].name : "", was ? " -> " : "",
                              g_StateInfos[currentState].name);
    }
    tracedState = currentState;
  }
  // The console is asked once a second, not every frame.
  commandTraceTimer -= dt;
  if (commandTraceTimer > 0.0f) return;
  commandTraceTimer += 1.0f;
  if (commandTraceTimer <= 0.0f) commandTraceTimer = 1.0f;
  if (!gData.Cons || !gData.Cons->IsVar(kTraceVar) || commandStack.GetSize() == 0 || GetIsPlayerFlag()) return;
  const Node_K* n = NodePtr();
  const bool running = commandIndex >= 0 && commandIndex < commandStack.GetSize();
  const int32_t type = running ? commandStack[commandIndex].type : PCOM_NONE;
  auto* creature = dynamic_cast<Creatures_G*>(agentPtr);
  const char* kind = creature ? (creature->IsEnemy() ? "enemy" : "friend") : "creature";
  // A wanderer also tells which walkway of the network it follows.
  char walkway[40] = "";
  if (type == PCOM_WANDERINGSPLINE)
    std::snprintf(walkway, sizeof walkway, ", wandering spline %d", static_cast<int>(wanderingSplineIndex));
  // A creature that moves without the decor is never probed: its height
  // reads 0 and means nothing.
  char ground[32] = "no ground test";
  if (!(eventFlags & MoverHigh(0x2)))
    std::snprintf(ground, sizeof ground, "%.2f above ground", static_cast<double>(heightAboveGround));
  gData.Cons->MessageBold("AI %s, node %s: command %d %s (%d of %d), state %s, %s%s", kind,
                             n ? n->GetDebugName() : "-", static_cast<int>(type),
                             running ? kTypeNames[type] : "(done)", static_cast<int>(commandIndex),
                             static_cast<int>(commandStack.GetSize()),
                             IsValidState(currentState) ? g_StateInfos[currentState].name : "?", ground, walkway);
}

int CreaturesMove_G::RunProgram(float dt, PCommand_K& command) {
  // A program whose commands keep handing over without one of them staying
  // current (a lone "restart", or skipped commands and a restart) would spin
  // for ever: each command may hand over once in a frame, and one more hand
  // over than that means it never settles.
  const int32_t bound = commandStack.GetSize() + 1;
  for (int32_t handovers = 0; commandIndex >= 0 && commandIndex < commandStack.GetSize(); ++handovers) {
    if (handovers > bound) {
      if (!commandLoopReported) {
        commandLoopReported = 1;
        const Node_K* n = NodePtr();
        ConsoleSink_K::PrintErrorString(0, "AI commands of node %s: the program hands over without end; it stops "
                                           "for this frame",
                                        n ? n->GetDebugName() : "(no node)");
      }
      return 0;
    }
    if (commandLastIndex != commandIndex) {
      commandFirstFrame = 1;
      commandLastIndex = commandIndex;
      commandTime = 0.0f;
    } else {
      commandFirstFrame = 0;
    }
    PCom_K& com = commandStack[commandIndex];
    if (CommandFuncs[com.type](this, dt, command, com) == 0) {
      commandTime += dt;
      return 1;
    }
  }
  return 0;
}

void CreaturesMove_G::ReStartCommandStack() {
  commandIndex = 0;
  commandLastIndex = -1;
}

void CreaturesMove_G::ResetCommandStack() {
  // Emptied, its storage kept for the next program.
  commandStack.Empty();
  ReStartCommandStack();
}

bool CreaturesMove_G::PCom_AddCommand(bool reset, const PCom_K& com) {
  if (com.type < 0 || com.type >= PCOM_TYPE_COUNT) {
    const Node_K* n = NodePtr();
    ConsoleSink_K::PrintErrorString(0, "AI commands of node %s: no command of type %d; it is not added",
                                    n ? n->GetDebugName() : "(no node)", static_cast<int>(com.type));
    return false;
  }
  if (reset) ResetCommandStack();
  // The program was empty or done: the new command becomes current and
  // starts with its first frame.
  if (commandIndex == commandStack.GetSize()) commandLastIndex = -1;
  commandStack.Add(com);
  return true;
}

bool CreaturesMove_G::AddNamed(bool reset, int32_t type, const char* name, float speed, float radius, float size) {
  PCom_K com;
  com.type = type;
  // A longer name is cut and reported: the command is still added, and
  // naming nothing it is skipped or steers nothing as any unknown name does.
  if (!com.SetName(name)) {
    const Node_K* n = NodePtr();
    ConsoleSink_K::PrintErrorString(0, "AI commands of node %s: the name %.40s... is longer than %d characters; cut to %s",
                                    n ? n->GetDebugName() : "(no node)", name, PCom_K::kNameSize - 1, com.name);
  }
  com.speed = speed;
  com.radius = radius;
  com.size = size;
  return PCom_AddCommand(reset, com);
}

bool CreaturesMove_G::PCom_GOTOABSPOS(bool reset, const Vec3f& pos, float speed, float radius) {
  PCom_K com;
  com.type = PCOM_GOTOABSPOS;
  com.pos = pos;
  com.speed = speed;
  com.radius = radius;
  return PCom_AddCommand(reset, com);
}

bool CreaturesMove_G::PCom_GOTONODE(bool reset, const char* name, float speed, float radius) {
  return AddNamed(reset, PCOM_GOTONODE, name, speed, radius, 0.0f);
}

bool CreaturesMove_G::PCom_WAITFOR(bool reset, float seconds) {
  PCom_K com;
  com.type = PCOM_WAITFOR;
  com.speed = seconds;
  return PCom_AddCommand(reset, com);
}

bool CreaturesMove_G::PCom_RESTART(bool reset) {
  PCom_K com;
  com.type = PCOM_RESTART;
  return PCom_AddCommand(reset, com);
}

bool CreaturesMove_G::PCom_AVOIDNODE(bool reset, const char* name, float speed, float distance, float cohesion) {
  return AddNamed(reset, PCOM_AVOIDNODE, name, speed, distance, cohesion);
}

bool CreaturesMove_G::PCom_FOLLOWSPLINE(bool reset, const char* name, float speed, float wander) {
  return AddNamed(reset, PCOM_FOLLOWSPLINE, name, speed, wander, 0.0f);
}

bool CreaturesMove_G::PCom_FS_CONST(bool reset, const char* name, float speed, float wander) {
  return AddNamed(reset, PCOM_FS_CONST, name, speed, wander, 0.0f);
}

bool CreaturesMove_G::PCom_RaceRaft(bool reset) {
  PCom_K com;
  com.type = PCOM_RACERAFT;
  return PCom_AddCommand(reset, com);
}

Node_KHdl CreaturesMove_G::FindWorldNode(const char* name) const {
  World_K* world = NodeWorld();
  if (!world || !name || !name[0]) return Node_KHdl();
  return world->GetNodeByName(Name_K(name));
}
