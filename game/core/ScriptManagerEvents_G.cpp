// The script manager's answers to the life of each game: the per-game
// physics world, effect light and managers when a game is made, the
// level-wide services woken when it is shown, the special-vision marks of
// its nodes, and the small per-frame services (effect lights, the
// platforms' clock).
#include <strings.h>

#include <cmath>

#include "engine/agents/Agent_K.h"
#include "engine/agents/ObjectsGame_K.h"
#include "engine/animation/KeyframerMessage_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/Omni_K.h"
#include "engine/scene/World_K.h"
#include "engine/scene/WorldManager_K.h"
#include "game/core/ExtScript_G.h"
#include "game/core/LevelHooks_G.h"
#include "game/core/HudLink_G.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/HandleGet_G.h"

namespace {

using handle_get_g::Get;

// Reacts to the stages a game passes through and keeps the objects that belong to it. GameSet
// makes the effect light and the physics world, GameAgentSet declares that physics world and the
// per-game managers to the game, and ActivateGame wakes services and reads the scene. Streamed
// pieces go through the same scene walk when they arrive. RemoveGame lets go of the light, the
// logic agents and the cut-scenes. Optional behaviour is reached through the level hooks, tested
// before use, and objects are held by handles resolved at each use, so an absent one is skipped.
const char* const kGameManagers[ScriptManager_G::kNbGameManagers] = {
    "Game_SoundMgr", "ProGroundMgr_G", "GameParticleMgr_G", "ItemMgr_G", "CreaturesMgr_G", "EnemyGenerator_G"};

// The node flag that the renderer's special vision shows.
constexpr uint32_t kVisionFlag = 0x20000000;
// The omni's lit bit.
constexpr uint32_t kOmniLit = 0x100000;
// The renderer's display bit that keyframe message 186 switches.
constexpr uint32_t kKeyframeDisplayBit = 0x1000;

World_K* WorldOf(const Game_KHdl& game) {
  const Game_K* g = game.GetPtr();
  return g ? g->GetWorldPtr() : nullptr;
}

Node_K* RootOf(const Game_KHdl& game) {
  World_K* w = WorldOf(game);
  return w ? w->GetRoot().GetPtr() : nullptr;
}

void AddToWorld(World_K* world, BaseObject_K* service) {
  if (world && dynamic_cast<ManipulatorSceneDraw_K*>(service)) world->AddManipulatorSceneDraw(service->GetHandle());
}

void Refresh(Node_K* node) {
  node->Changed();
  node->Update();
}

// The intensity factor of an effect light at a fraction t of its duration.
float CurveFactor(int32_t curve, float t) {
  // Maps 0 to 1 onto the first quarter of a sine, so both ends stay fixed while the middle is
  // lifted. At t = 0.5 curve 0 gives 0.5, curve 1 about 0.71 and curve 2, which applies it twice,
  // about 0.90.
  auto s = [](float x) { return O_Sin(0.5f * static_cast<float>(M_PI) * x); };
  switch (curve) {
    case 0:
      return 1.0f - t;
    case 1:
      return s(1.0f - t);
    case 2:
      return s(s(1.0f - t));
    case 3: {
      // Two short dark gaps make the light flicker before it follows curve 2: with a duration of 2
      // it is dark from 0.1 to 0.2 and from 0.4 to 0.5.
      const bool off = (t >= 0.05f && t < 0.1f) || (t >= 0.2f && t < 0.25f);
      return off ? 0.0f : s(s(1.0f - t));
    }
    default:
      return 1.0f;
  }
}

}  // namespace

const char* ScriptManager_G::GameManagerClass(int which) {
  return which >= 0 && which < kNbGameManagers ? kGameManagers[which] : nullptr;
}

// Must run before GameAgentSet, which declares the physics world made here. The services listed
// below join the world of this game; if the game has no world, AddToWorld passes them over.
void ScriptManager_G::GameSet(const Game_KHdl& game) {
  CreateOmniForFX(game);
  if (gData.ClassMgr) physicWorld_ = gData.ClassMgr->NewObject(Name_K("PhysicWorld_G"), Name_K("PhysicWorld_G"));
  World_K* world = WorldOf(game);
  for (int which : {kTextDraw, kActionHelper, kFootPrints, kRopes, kInGameFX, kSmell, kLiquidFlow})
    AddToWorld(world, ResolveHandle_K(singletons_[which]));
}

void ScriptManager_G::GameAgentSet(const Game_KHdl& game) {
  Game_K* g = game.GetPtr();
  if (!g) return;
  if (auto* physics = Get<ObjectGame_K>(physicWorld_)) g->DeclareObjectGame(ObjectGame_KHdl(physics->GetHandle()));
  for (int i = 0; i < kNbGameManagers; ++i) {
    // The slot number links the class name to the stored handle, so the order of kGameManagers has
    // to match the constants, such as kEnemyGenerator, that later index gameManagers_. Without a
    // class manager the slot is reset, so no manager of an earlier game stays in it.
    gameManagers_[i] = gData.ClassMgr ? gData.ClassMgr->NewObject(kGameManagers[i]) : BaseObject_KHdl();
    if (auto* mgr = Get<ObjectGame_K>(gameManagers_[i])) g->DeclareObjectGame(ObjectGame_KHdl(mgr->GetHandle()));
  }
}

// Reads the scene before the level-wide services get their shared data, and applies the saved
// progress after that. currentLevel_ must already be set, as PlayLevel does while the line that
// shows the game is still to be queued, because SetLevelObjectsFromSave reads the progress through
// it.
void ScriptManager_G::ActivateGame(const Game_KHdl& game) {
  // The shared display lies over the whole screen.
  if (HudLink_G* hud = GetHud()) hud->ActivateDatas(6);
  for (int which : {kMissionManager, kInGameFX})
    if (auto* m = dynamic_cast<Manipulator_K*>(ResolveHandle_K(singletons_[which]))) m->Activate();
  GetAIDummies(game);
  Node_K* root = RootOf(game);
  if (const LevelHooks_G& hooks = GetLevelHooks_G(); hooks.parseEnemies && root)
    if (BaseObject_K* gen = ResolveHandle_K(gameManagers_[kEnemyGenerator])) hooks.parseEnemies(gen, root);
  if (root) ParseHierarchy(root->GetNodeHdl(), false);
  // The condition service runs from now on; every level-wide service reads
  // the game's world.
  if (auto* m = dynamic_cast<Manipulator_K*>(ResolveHandle_K(singletons_[kConditions]))) m->Activate();
  if (const LevelHooks_G& hooks = GetLevelHooks_G(); hooks.serviceSharedDataInit)
    for (int which : kLevelServices)
      if (BaseObject_K* service = ResolveHandle_K(singletons_[which])) hooks.serviceSharedDataInit(service, game);
  if (const LevelHooks_G& hooks = GetLevelHooks_G(); hooks.wonMissionConditions) hooks.wonMissionConditions();
  SetLevelObjectsFromSave();
  if (const LevelHooks_G& hooks = GetLevelHooks_G(); hooks.gameShownAgain) hooks.gameShownAgain(game.GetPtr());
}

void ScriptManager_G::SetLevelObjectsFromSave() {
  auto* level = dynamic_cast<LevelData_G*>(ResolveHandle_K(currentLevel_));
  LevelAdvancement_G* progress = level ? level->GetAdvancement() : nullptr;
  if (!progress) return;
  if (const LevelHooks_G& hooks = GetLevelHooks_G(); hooks.objectsFromSave)
    hooks.objectsFromSave(progress->marksA, progress->marksB);
}

void ScriptManager_G::GameReseted(const Game_KHdl&) {
  if (const LevelHooks_G& hooks = GetLevelHooks_G(); hooks.resetObjects) hooks.resetObjects();
}

void ScriptManager_G::RemoveGame(const Game_KHdl& game) {
  DeleteOmniForFX();
  if (const LevelHooks_G& hooks = GetLevelHooks_G(); hooks.serviceMinimize)
    for (int which : kLevelServices)
      if (BaseObject_K* service = ResolveHandle_K(singletons_[which])) hooks.serviceMinimize(service);
  RemoveLogicAgent(game);
  RemoveAIDummies(game);
  // A cut-scene still playing in a game that goes (a level played from it)
  // is taken out of the game, so it gives back the console it holds: the
  // lines that load the next level wait on it.
  if (Game_K* g = game.GetPtr())
    for (long i = 0; i < g->GetRtcNb(); ++i)
      if (g->GetRtcAgent(i).IsValid()) g->UnRegisterFromGame(g->GetRtcAgent(i));
}

void ScriptManager_G::StreamDone(const Game_KHdl& game, const Node_KHdl& root) {
  GetAIDummies(game);
  Node_K* node = root.GetPtr();
  // The generator gets the first child of the streamed root, so a root without children brings no
  // enemies. ParseHierarchy takes the root itself and steps down on its own.
  if (const LevelHooks_G& hooks = GetLevelHooks_G(); hooks.parseEnemies && node && node->GetHeadSon())
    if (BaseObject_K* gen = ResolveHandle_K(gameManagers_[kEnemyGenerator])) hooks.parseEnemies(gen, node->GetHeadSon());
  ParseHierarchy(root, false);
}

void ScriptManager_G::StreamRemoving(const Game_KHdl&, const Node_KHdl& root) {
  if (const LevelHooks_G& hooks = GetLevelHooks_G(); hooks.enemiesStreamRemoving && root.GetPtr())
    if (BaseObject_K* gen = ResolveHandle_K(gameManagers_[kEnemyGenerator])) hooks.enemiesStreamRemoving(gen, root.GetPtr());
  // With removing set the walk still reads the command lines but changes no flag.
  ParseHierarchy(root, true);
}

void ScriptManager_G::UpdateIndependentResources(const World_KHdl& world) {
  GameManager_K* gm = gData.GameMgr;
  const long id = gm ? gm->GetGameIdByWorld(world) : -1;
  if (Game_K* g = id >= 0 ? gm->GetGame(id) : nullptr) g->SendMessage(2, 97, -1.0f);
}

void ScriptManager_G::InterpKeyframeMsg(const RegMessage_K& msg) {
  const LevelHooks_G& hooks = GetLevelHooks_G();
  switch (msg.message.id) {
    // The game is reached through the node's world and that world's game id, and a missing link
    // ends the case. At least one player is required because the camera at index 0 is asked for.
    case 176: {
      GameManager_K* gm = gData.GameMgr;
      World_K* world = msg.node && gData.WorldMgr ? gData.WorldMgr->GetWorld(msg.node->GetWorldId()) : nullptr;
      const long id = gm && world ? gm->GetGameIdByWorld(World_KHdl(world->GetHandle())) : -1;
      Game_K* g = id >= 0 ? gm->GetGame(id) : nullptr;
      if (!g || g->GetPlayerCount() < 1 || !hooks.cameraCommand) return;
      if (ABC_Agent* camera = g->GetCamera(0).GetPtr()) hooks.cameraCommand(camera, 19);
      return;
    }
    case 178:
    case 179:
      if (hooks.fade) hooks.fade(msg.message.id == 179, 0.5f);
      return;
    case 186:
      if (Renderer_K* rdr = gData.MainRdr) {
        if (msg.message.param == 1)
          rdr->EnableEffectFlag(kKeyframeDisplayBit);
        else
          rdr->DisableEffectFlag(kKeyframeDisplayBit);
      }
      return;
    default:
      return;
  }
}

void ScriptManager_G::CreateOmniForFX(const Game_KHdl& game) {
  // A light node that still resolves is kept, so a second call makes no duplicate. DeleteOmniForFX
  // clears the handle, which lets the next game build its own light.
  if (Get<Node_K>(effectOmniNode_) || !gData.ClassMgr) return;
  effectOmni_ = gData.ClassMgr->NewObject("Omni_K");
  effectOmniNode_ = gData.ClassMgr->NewObject("Node_K");
  auto* omni = Get<Omni_K>(effectOmni_);
  auto* node = Get<Node_K>(effectOmniNode_);
  if (!omni || !node) return;
  omni->color = Vec3f(1, 1, 1);
  omni->Changed();
  omni->DisableFlags(kOmniLit);
  omni->start = 2.0f;
  omni->SetEnd(5.0f);
  node->SetTranslation(Vec3f(0, 0, 0));
  if (Node_K* root = RootOf(game)) root->AddSon(node->GetNodeHdl(), false, true);
  node->SetObject(omni);
  node->Changed();
  node->Changed();
  node->Update();
}

void ScriptManager_G::DeleteOmniForFX() {
  effectOmniNode_ = BaseObject_KHdl();
  // The nodes go first, because fxOmnis_ holds the handles needed to reach them; emptying the list
  // beforehand would leave them in the scene.
  for (long i = 0; i < fxOmnis_.GetSize(); ++i)
    if (Node_K* node = fxOmnis_[i].node.GetPtr()) node->Remove(true, false);
  fxOmnis_.Empty();
}

void ScriptManager_G::UpdateOmnis(float dt) {
  for (long i = 0; i < fxOmnis_.GetSize(); ++i) {
    FXOmni& fx = fxOmnis_[i];
    if (!fx.active) continue;
    // A duration of exactly zero marks a light without an end: it stays active, its colour
    // untouched, and only counts its time. Leaving early also keeps the fraction below from
    // dividing by zero.
    if (fx.duration == 0.0f) {
      fx.elapsed += dt;
      continue;
    }
    auto* omni = Get<Omni_K>(fx.omni);
    Node_K* node = fx.node.GetPtr();
    // Strictly greater, so a light at exactly its full duration gets a pass with t = 1, where
    // curves 0 to 3 reach zero. The expired entry stays in the list and is skipped while active is
    // 0.
    if (fx.elapsed > fx.duration) {
      if (omni) omni->DisableFlags(kOmniLit);
      fx.active = 0;
    } else if (omni) {
      const float k = CurveFactor(fx.curve, fx.elapsed / fx.duration);
      // Scales the stored base colour and not omni->color, which already holds the last frame's
      // factor; scaling that would make the fade compound.
      omni->color = Vec3f(fx.color[0] * k, fx.color[1] * k, fx.color[2] * k);
      omni->Changed();
    }
    if (node) Refresh(node);
    fx.elapsed += dt;
  }
}

void ScriptManager_G::UpdatePlatForms(float dt) {
  const float* duration = GetLevelHooks_G().platformDuration;
  // The test on the duration also protects the loop below: subtracting zero or less would never
  // bring the clock down.
  if (paused || !duration || !(*duration > 0.0f)) return;
  // With a duration of 2 and the clock at 1.5, a step of 5 gives 6.5, and the loop takes it to
  // 4.5, 2.5 and 0.5.
  platformClock_ += dt;
  // Subtracted as often as needed: a long frame must not leave the clock
  // beyond the duration.
  while (platformClock_ > *duration) platformClock_ -= *duration;
}

void ScriptManager_G::GetAIDummies(const Game_KHdl&) {
  fxOmnis_.Minimize();
  for (auto& list : aiDummies_) list.Minimize();
}

void ScriptManager_G::RemoveAIDummies(const Game_KHdl& game) { GetAIDummies(game); }

void ScriptManager_G::ParseHierarchy(const Node_KHdl& root, bool removing) {
  Node_K* top = root.GetPtr();
  if (!top || !top->GetHeadSon()) return;
  // Pending branches; a deep or wide tree only makes the stack grow.
  DynArray_K<Node_K*, 64> stack;
  stack.Add(top->GetHeadSon());
  char w[5][kExtWordSize];
  while (stack.GetSize() > 0) {
    Node_K* node = stack[stack.GetSize() - 1];
    stack.Remove(stack.GetSize() - 1);
    // Runs along the siblings while the stack keeps each first child for later, so a branch is
    // visited after the rest of the current row. If the root has children A and B, and A has child
    // C, the order is A, B, C. The root's own commands are not read.
    for (; node; node = node->GetNext()) {
      if (node->GetHeadSon()) stack.Add(node->GetHeadSon());
      UserDefine_K* ud = node->GetUserDefine();
      if (!ud) continue;
      unsigned long length = 0;
      for (const char* line = ud->GetFirstCommand(length); line; line = ud->GetNextCommand(length)) {
        EXT_InterpLine(line, w[0], w[1], w[2], w[3], w[4]);
        if (!removing && !strcasecmp(w[0], "VISION")) node->EnableFlag(kVisionFlag);
      }
    }
  }
}

// The name is tried first as the class name of a friend and only then as a node name in the world
// of the first friend's game found, so a friend with a node wins over a scene node of the same
// name.
Node_KHdl ScriptManager_G::RetrieveNode(const Name_K& name) const {
  const LevelHooks_G& hooks = GetLevelHooks_G();
  if (!hooks.friendCount || !hooks.friendAt) return Node_KHdl();
  Game_K* firstGame = nullptr;
  for (long i = 0, n = hooks.friendCount(); i < n; ++i) {
    auto* f = dynamic_cast<Agent_K*>(hooks.friendAt(i));
    if (!f) continue;
    if (gData.ClassMgr && gData.ClassMgr->GetClassName(f->GetHandle()) == name && f->GetNode().GetPtr())
      return f->GetNode();
    if (!firstGame) firstGame = f->GetGame().GetPtr();
  }
  World_K* world = firstGame ? firstGame->GetWorldPtr() : nullptr;
  return world ? world->GetNodeByName(name) : Node_KHdl();
}
