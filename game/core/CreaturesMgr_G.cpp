/*
 * Update lets both of its jobs run only when the game has a logic agent and no cut-scene plays; it
 * then counts down to a ranking pass and runs the movers. A pass reads the first player and the
 * creatures through WorldServices_G, fills and sorts table_, and hands the result back through
 * SetDistances. When a pass is due, it comes before the movers of that frame.
 */
#include "game/core/CreaturesMgr_G.h"

#include <algorithm>
#include <cmath>

#include "engine/agents/CameraAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/program/Game_K.h"
#include "engine/scene/CameraEngine_K.h"
#include "engine/scene/Camera_K.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/WorldServices_G.h"

namespace {
// A game is ranked once it has its logic agent, and not while a cut-scene
// plays.
bool HasLogicAgent(const Game_K* game) {
  auto* sm = dynamic_cast<ScriptManager_G*>(gCore->ScriptMgr);
  return game && sm && sm->GetLogicAgent(Game_KHdl(game->GetHandle()));
}
bool CutScenePlays() { return RtcScriptAgent_G::IsPlayingRtc(); }
}  // namespace

BaseObject_K* CreaturesMgr_G::NewObject() { return NewObjectOf<CreaturesMgr_G>(); }

void CreaturesMgr_G::Init() {
  ObjectGame_K::Init();
  SetGroup(static_cast<ActivableGroup_K>(10));
  timer_ = 0.0f;
}

void CreaturesMgr_G::Reset() { timer_ = 0.0f; }

void CreaturesMgr_G::Update(float dt) {
  Game_K* game = game_.GetPtr();
  if (!HasLogicAgent(game) || CutScenePlays()) return;
  // The timer stands still while the test above fails. After a pass it restarts at the full period
  // and the overshoot is dropped: with frames of 0.03 s, 0.1 falls to 0.07, 0.04, 0.01 and -0.02,
  // so the next pass comes on the fourth frame.
  timer_ -= dt;
  if (timer_ < 0.0f) {
    timer_ = kRankingPeriod;
    SortCreatureDist(dt);
  }
  const WorldServices_G& world = WorldServices_G::Get();
  const long n = world.GetCreatureCount();
  for (long i = 0; i < n; ++i)
    if (CreaturesMove_G* mover = world.GetCreature(i).mover) world.PermanentUpdate(*mover, dt);
}

Camera_K* CreaturesMgr_G::PlayerCamera(Game_K* game, long playerId) {
  CameraAgent_K* agent = game ? game->GetCamera(playerId).GetPtr() : nullptr;
  if (!agent || agent->GetViewport() < 0) return nullptr;
  auto* engine = dynamic_cast<CameraEngine_K*>(Manipulator_KHdl(agent->GetCameraManipulator(-1)).GetPtr());
  return engine ? engine->GetCamera() : nullptr;
}

void CreaturesMgr_G::SortCreatureDist(float) {
  const WorldServices_G& world = WorldServices_G::Get();
  Node_K* playerNode = nullptr;
  long playerId = 0;
  Game_K* game = nullptr;
  if (!world.GetFirstPlayer(playerNode, playerId, game) || !playerNode) return;
  const Vec3f from = playerNode->GetWorldTranslation();
  Camera_K* camera = PlayerCamera(game, playerId);
  // Each early return in this pass skips SetDistances, so no new ranking is handed over.
  if (!camera) return;
  const FrustrumPlane_K& frustum = camera->GetFrustrum();
  const Mat4x4& view = camera->GetInverseViewMatrix(gCore->MatrixBuffer ? gCore->MatrixBuffer->GetCurrentEntry() : 0);

  const long n = world.GetCreatureCount();
  if (n <= 0 || !table_.SetSize(n, false)) return;
  // There is room for every creature, but skipped ones leave no gap: only the first count entries
  // are filled, sorted and handed over.
  CreatureDist_G* table = &table_[0];
  long count = 0;
  for (long i = 0; i < n; ++i) {
    const RankedCreature_G c = world.GetCreature(i);
    if (c.isPlayer || !c.mover || !c.node || (c.node->GetFlag() & Node_K::NF_HIDDEN) || c.inactive) continue;
    const Vec3f pos = c.node->GetWorldTranslation();
    float key = std::sqrt((pos - from).GetNorm2());
    unsigned long crossed = 0;
    // The test uses a sphere of radius 1 in view space. A creature 3 away but off screen gets 28
    // and ranks behind one in view at 20.
    if (!SphereVsFrustrum(frustum, Sphere_K(view.TransformPoint(pos), 1.0f), crossed)) key += kOffScreenPenalty;
    table[count++] = CreatureDist_G{key, c.mover};
  }
  SortCreatureDistTab(count, table);
  world.SetDistances(table, count);
}

void CreaturesMgr_G::SortCreatureDistTab(long n, CreatureDist_G* table) {
  if (n > 1) std::sort(table, table + n, [](const CreatureDist_G& a, const CreatureDist_G& b) { return a.key < b.key; });
}
