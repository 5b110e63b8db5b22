#pragma once
// One command of a creature's program of AI commands (go to a node, wait,
// follow a spline, patrol round the spawn point...), a plain record copied by
// value into the mover's program. Its type picks the executor in
// CommandFuncs, which fills the frame's pad command as a player's pad would;
// what the other fields mean depends on the type.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"

class CreaturesMove_G;
struct PCommand_K;

enum PComType_K : int32_t {
  PCOM_NONE = -1,
  PCOM_GOTOABSPOS = 0,
  PCOM_GOTORELDIR,
  PCOM_GOTONODE,
  PCOM_WAITFOR,
  PCOM_SAY,
  PCOM_RESTART,
  PCOM_AVOIDNODE,
  PCOM_FOLLOWSPLINE,
  PCOM_FS_CONST,
  PCOM_GOROUND,
  PCOM_GOLINE,
  PCOM_GOSQUARE,
  PCOM_DONTMOVE,
  PCOM_DONOTHING,
  PCOM_STAYATTACK,
  PCOM_CHASE,
  PCOM_CHASEONSPLINE,
  PCOM_HIDE,
  PCOM_THIEF,
  PCOM_RACERAFT,
  PCOM_WANDERINGSPLINE,
  PCOM_THROWINGGUARD,
  PCOM_RESPAWNONSPLINE,
  PCOM_TAPETTE,
  PCOM_TYPE_COUNT
};

struct PCom_K {
  static constexpr int kNameSize = 32;

  // The index into CommandFuncs; an enemy's empty command slot holds -1.
  int32_t type = PCOM_NONE;
  // The node or spline the command refers to, zero-terminated.
  char name[kNameSize] = {};
  // Target point or direction; node, spline and pattern commands rewrite it
  // every frame with their steering target.
  Vec3f pos{0, 0, 0};
  float speed = 0.0f;
  float radius = 0.0f;
  float size = 0.0f;
  // A node already resolved for the command, used before `name` while live.
  Node_KHdl node;

  // Copies the name cut to 31 characters; false when it had to be cut.
  bool SetName(const char* text);
};

// An executor: 0 when the command ran this frame; nonzero only after it
// changed the program's index, which makes the program run again at once.
using PComFunc_K = int (*)(CreaturesMove_G* mover, float dt, PCommand_K& cmd, PCom_K& com);

// The executors, by command type.
extern const PComFunc_K CommandFuncs[PCOM_TYPE_COUNT];

// While set, the enemies' patterns stand still (the console's
// "FreezeTheCons" and the debug menu's cheat item toggle it; the script
// manager keeps it with the game's other debug switches).
extern uint8_t FLAG_FreezeTheCons;
