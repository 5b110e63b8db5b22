#include "game/core/GameProgram_G.h"

#include <cstring>

#include "engine/platform/ScriptInputManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "game/camera/CameraMove_G.h"
#include "game/hud/PermanentDraw.h"
#include "game/objects/ObjectsForCreatures_G.h"
#include "game/physics/PhysicsForCreatures_G.h"

namespace {
// The build flags, patchable in the executable: a letter other than '_' after
// each of P, D, B and L switches an option on. Only the 50 Hz letter is read.
volatile const char kPatchFlags[] = "PATCH_FLAGS_P_D_B_L";
}  // namespace

void GetFlagsFromGame() {
  uint32_t flags = 0;
  // "P_" then the letter: P for a PAL (50 Hz) build.
  if (kPatchFlags[13] == 'P') flags |= 0x80;
  // Every file comes from the disc and no local copies are made.
  gData.PlatformFlags = flags | 0x800 | 0x1000;
}

void RegisterGameClasses() { RegisterCameraClasses_G(); }

void GameProgramInit() {
  if (!gData.ScriptInputMgr) gData.ScriptInputMgr = K_NEW("ScriptInputManager_K") ScriptInputManager_K();
  if (gData.MainRdr) gData.MainRdr->permanentDraw = PermanentDraw::Draw;
  // The creatures reach the physics and the objects above them through
  // these, before any creature exists.
  PhysicsForCreatures_G::Install();
  ObjectsForCreatures_G::Install();
}

void RegisterGameCommands() {}

void GameProgramClose() {
  ObjectsForCreatures_G::Uninstall();
  PhysicsForCreatures_G::Uninstall();
}

GameLayer_K GameLayer_G() {
  GameLayer_K layer;
  layer.GetFlagsFromGame = GetFlagsFromGame;
  layer.RegisterGameClasses = RegisterGameClasses;
  layer.GameProgramInit = GameProgramInit;
  layer.RegisterGameCommands = RegisterGameCommands;
  layer.GameProgramClose = GameProgramClose;
  return layer;
}
