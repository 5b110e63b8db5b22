// The player's movement extras, run each frame whatever the state: blinking
// after a hit, freeing the hero when it is wedged in a fall, the platforms
// and bumpers, catching ropes, beams and jump points in flight, keeping two
// players apart on one rope; the binding to a rope, the missions' placement
// on the nearest one, the speed-up effect and the hero's dialogue lines.
#include <cmath>
#include <cstdio>

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/agents/MovingAgent_K.h"
#include "engine/core/Random_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Globals.h"
#include "game/core/DialogGroup_G.h"
#include "game/creatures/BumperStates.h"
#include "game/creatures/CreatureLevelServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureRope_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/JumpStates.h"
#include "game/creatures/StateHelpers.h"
#include "game/creatures/StateTests.h"

namespace {

// How far from the predicted jump, and from a falling creature, a rope is
// caught; how much above the creature (in heights) its catch point may lie;
// above which a falling creature catches the rope with its hands; and how
// much higher than its height a creature stands on a beam's margin.
constexpr float kJumpReach = 0.38f;
constexpr float kFallReach = 0.15f;
constexpr float kPointJumpReach = 0.23f;
constexpr float kHighestCatch = 0.1f;
constexpr float kHandsCatch = 0.25f;
constexpr float kBeamMargin = 1.1f;
constexpr long kPredicted = 10;
constexpr float kPredictionStep = 0.051f;
constexpr float kNearestReach = 10.0f;
// Walking divides by the length: a shorter rope cannot be walked.
constexpr float kShortestRope = 1e-6f;

// Unsticking: the fall speed (in heights a second) below which a creature
// should be moving, the squared move (in heights squared) that counts, and
// when the shield animation and the unstick jump come.
constexpr float kStuckFallSpeed = -0.5f;
constexpr float kStuckMove2 = 0.05f;
constexpr float kShieldTime = 0.2f, kUnstickTime = 0.5f;
constexpr long kShieldAnim = 18, kShieldLayer = 1;
constexpr uint64_t kOnFloor = MoverHigh(0x800);
constexpr uint32_t kFootprintBits = 0x30000000, kFootprintStart = 0x20000000;

// Blinking: a hidden phase lasts at most this long.
constexpr float kLongestHidden = 0.1f;

// Two players on one rope keep this share of the main player's height apart.
constexpr float kRopeSpacing = 0.9f;
constexpr float kRopeSmoothing = 3.0f;

// The players a game holds, and how high above its ball a player is put.
constexpr long kMaxPlayers = 4;
constexpr float kBallRideHeight = 1.0f;

// Dialogue: the lines of the ghost chef, and the bone a line is said from
// (a skeleton with no more bones says nothing).
constexpr long kGhostChefLines[] = {4461, 4463, 4491, 4515, 4520, 4526};
constexpr long kDialogBone = 83;

bool IsGhostChefLine(long id) {
  for (long line : kGhostChefLines)
    if (line == id) return true;
  return false;
}

// Asked afresh: these run from Init and Reset too, before the agent is
// known as a player, when the mover's cached answer must not be taken yet.
bool IsPlayerNow(CreaturesMove_G* m) {
  m->UpdateFastPtrs();
  return m->agentPtr && CreatureGameServices_G::Get().IsPlayer(*m->agentPtr);
}

bool IsWallClimbOrFly(MOVE_STATES s) {
  return (s >= WALLCLIMBWAIT && s <= WALLCLIMBLAND) || s == FLY || s == FLYLAND;
}

// The group's current line, -1 with none.
long CurrentLine(const DialogGroup_G& group) {
  const long n = group.textIds.GetSize();
  return n > 0 ? group.textIds[group.ttIndex % n] : -1;
}

// A line number too long for the name gives none (an empty name).
void StreamName(char (&out)[16], long id) {
  if (std::snprintf(out, sizeof out, "TT %ld", id) >= static_cast<int>(sizeof out)) out[0] = '\0';
}

// Moves the abscissa toward its target, taking it once within 1e-6.
float SmoothAbscissa(float a, float target, float dt) {
  if (std::fabs(target - a) < 0.000001f) return target;
  return a + (target - a) * (1.0f - std::pow(kRopeSmoothing, -dt / 0.033f));
}

}  // namespace

void CreaturesMove_G::Update_Rat(float dt, PCommand_K& command) {
  UpdateFlashing(dt);
  UpdateMeshVisibility();

  if ((static_cast<uint32_t>(groundFlags) & kFootprintBits) == kFootprintStart)
    footprintTime = 0.0f;
  else if (footprintTime >= 0.0f)
    footprintTime += dt;

  UpdateUnstick(dt);
  PST_TOOLS_ManagePlatForm(this);

  const uint32_t flags = GetStateFlags(currentState);
  Creatures_G* creature = StateCreature(this);
  if (creature && creature->HasBumper() && !(flags & STATEFLAG_BUSY) && currentState != BUMPERSLINK &&
      currentState != BUMPERSEJECT && currentState != BUMPERSJUMP && currentState != BUMPERSCANCEL) {
    currentBumper = PST_Tools_IsBumperOK(this, command);
    if (currentBumper) ForceCurrentState(BUMPERSLINK);
  }

  if (ropeGrabDelay > 0.0f) ropeGrabDelay -= dt;
  if (pointJumpGrabDelay > 0.0f) pointJumpGrabDelay -= dt;

  CatchInFlight(command);
  KeepPlayersApartOnRope(dt);
}

void CreaturesMove_G::UpdateUnstick(float dt) {
  const Vec3f p = GetPos(0);
  const float h = StatePersoHeight(this);
  const uint32_t flags = GetStateFlags(currentState);
  const Vec3f d = p - unstickPos;
  const bool free = totalSpeed.y >= kStuckFallSpeed * h || (flags & (STATEFLAG_ONROPE | STATEFLAG_ONPOLE)) ||
                    IsWallClimbOrFly(currentState);
  if (free || d.GetNorm2() > kStuckMove2 * h * h) {
    unstickPos = p;
    stuckTime = 0.0f;
    StopAnimBlindageIfNeeded();
    return;
  }
  stuckTime += dt;
  if (HasFlag(kOnFloor) || (flags & STATEFLAG_NOUNSTICK)) return;
  if (stuckTime > kShieldTime) StartAnimBlindageIfNeeded();
  if (stuckTime > kUnstickTime) {
    ForceCurrentState(DEGAGJUMP);
    stuckTime = 0.0f;
    unstickPos = p;
  }
}

void CreaturesMove_G::CatchInFlight(PCommand_K& command) {
  const uint32_t flags = GetStateFlags(currentState);
  if (!StateHasRope(this) || !command.buttons[PCommand_K::CONTEXT_USE].held || (flags & STATEFLAG_BUSY)) return;
  const CreatureObjectServices_G& objects = CreatureObjectServices_G::Get();
  Vec3f facing;
  GetPersoHDir(facing);
  const Vec3f pos = GetPos(0);
  const float height = StatePersoHeight(this);

  CreatureRope_G* rope = nullptr;
  Vec3f at = pos;
  bool fromJump = false;
  if (((flags & STATEFLAG_JUMP) && jumpDescending) || currentState == IMPACTWATER) {
    Vec3f ahead[kPredicted];
    PST_TOOLS_GetNextJumpPositions(this, kPredicted, ahead, 0.0f, kPredictionStep);
    if (!currentRope && ropeGrabDelay <= 0.0f) {
      rope = objects.GetNearestRopeFromArrayPos(kPredicted, ahead, &facing, kJumpReach, EQUILIBRE, &at, true);
      if (!rope) {
        at = pos;
        rope = objects.GetNearestRopeFromPos(pos, &facing, kJumpReach, EQUILIBRE, nullptr, false);
      }
      if (rope && at.y > pos.y + kHighestCatch * height) rope = nullptr;
    }
    fromJump = true;
    if (!rope) {
      if (currentPointJump || pointJumpGrabDelay > 0.0f) return;
      ObjPointJump_G* point = objects.GetNearestPointJumpFromArrayPos(kPredicted, pos, ahead, kPointJumpReach, nullptr);
      if (!point) return;
      currentPointJump = point;
      // The forced change lets go of the jump point: bound again after it.
      ForceCurrentState(LANDPOINTJUMPJUMP);
      currentPointJump = point;
      return;
    }
  } else if (totalSpeed.y < 0.0f) {
    rope = objects.GetNearestRopeFromPos(pos, &facing, kFallReach, EQUILIBRE, nullptr, false);
  }
  if (!rope) return;
  ColRopeInfo_G nearest;
  // Bound only where the rope answers, so that no rope is held outside a
  // rope state.
  if (!rope->GetNearestRopeInfos(at, nearest, false, nullptr, 0.0f)) return;
  SetCurrentRope(rope);
  if (!currentRope) return;
  ropeAbscissa = nearest.abscissa;
  MOVE_STATES state;
  if (rope->canFall) {
    ropeHangOffset = height;
    state = fromJump ? LANDROPEJUMP : (nearest.point.y > pos.y + kHandsCatch * height ? AGGRIPROPE : LANDROPE);
  } else {
    ropeHangOffset = kBeamMargin * height;
    state = fromJump ? LANDBEAMRUNJUMP : LANDBEAMRUN;
  }
  // The forced change lets go of the rope: bound again after it.
  ForceCurrentState(state);
  SetCurrentRope(rope);
}

void CreaturesMove_G::KeepPlayersApartOnRope(float dt) {
  if (GetPlayerId() != 1 || !currentRope) return;
  auto* mainAgent = dynamic_cast<MovingAgent_K*>(CreatureGameServices_G::Get().GetPlayerAgent(0));
  auto* main = mainAgent ? dynamic_cast<CreaturesMove_G*>(mainAgent->GetObjectMove().GetPtr()) : nullptr;
  if (!main || main == this || main->currentRope != currentRope) return;
  const float length = currentRope->length;
  // The spacing is a share of the rope's length.
  if (!(length >= kShortestRope)) return;
  const float gap = kRopeSpacing * StatePersoHeight(main);
  const float e = gap / length;
  float& a1 = ropeAbscissa;
  float& a0 = main->ropeAbscissa;
  if (!(std::fabs(a1 - a0) * length < gap) || !((GetPos(0) - main->GetPos(0)).GetNorm() < gap)) return;
  const float mid = (a1 + a0) * 0.5f;
  float t1, t0;
  if (e >= 1.0f) {
    // A rope shorter than the spacing: the players take its two ends (the
    // clamps below would push one of them off it).
    t1 = a1 < a0 ? 0.0f : 1.0f;
    t0 = 1.0f - t1;
  } else if (a1 < a0) {
    t1 = mid - e * 0.5f;
    t0 = mid + e * 0.5f;
    if (t1 < 0.0f) {
      t1 = 0.0f;
      t0 = e;
    } else if (t0 > 1.0f) {
      t0 = 1.0f;
      t1 = 1.0f - e;
    }
  } else {
    t1 = mid + e * 0.5f;
    t0 = mid - e * 0.5f;
    if (t1 > 1.0f) {
      t1 = 1.0f;
      t0 = 1.0f - e;
    } else if (t0 < 0.0f) {
      t0 = 0.0f;
      t1 = e;
    }
  }
  a0 = SmoothAbscissa(a0, t0, dt);
  a1 = SmoothAbscissa(a1, t1, dt);
}

void CreaturesMove_G::SetCurrentRope(CreatureRope_G* rope) {
  // The rope service reports such a rope when it reads it.
  currentRope = rope && rope->length >= kShortestRope ? rope : nullptr;
}

long CreaturesMove_G::ForcePlayerOnNearestRope() {
  CreatureRope_G* rope =
      CreatureObjectServices_G::Get().GetNearestRopeFromPos(GetPos(0), nullptr, kNearestReach, EQUILIBRE, nullptr, true);
  ColRopeInfo_G nearest;
  if (!rope || !rope->GetNearestRopeInfos(GetPos(0), nearest, false, nullptr, 0.0f)) return 1;
  SetCurrentRope(rope);
  if (!currentRope) return 1;
  ropeAbscissa = nearest.abscissa;
  ropeHangOffset = 0.0f;
  ropeLeanAngle = 0.0f;
  lastRunState = INVALIDSTATE;
  SetCurrentState(rope->canFall ? WAITROPE : WAITBEAMRUN);
  return 1;
}

Agent_K* CreaturesMove_G::ForcePlayerOnNearestBall() {
  const CreatureObjectServices_G& objects = CreatureObjectServices_G::Get();
  const CreatureGameServices_G& game = CreatureGameServices_G::Get();
  const Vec3f pos = GetPos(0);
  Agent_K* best = nullptr;
  BaseObject_KHdl bestMover;
  float bestDist = 0.0f;
  for (long i = 0, n = objects.GetBallWalkCount(); i < n; ++i) {
    auto* ball = dynamic_cast<MovingAgent_K*>(objects.GetBallWalk(i));
    const Node_K* node = ball ? ball->GetNode().GetPtr() : nullptr;
    const BaseObject_KHdl mover(ball ? ball->GetObjectMove() : ObjectMove_KHdl());
    if (!node || !ResolveHandle_K(mover)) continue;
    bool ridden = false;
    for (long p = 0; p < kMaxPlayers && !ridden; ++p) {
      auto* player = dynamic_cast<MovingAgent_K*>(game.GetPlayerAgent(p));
      const auto* m = player ? dynamic_cast<const CreaturesMove_G*>(player->GetObjectMove().GetPtr()) : nullptr;
      ridden = m && m->ballMover == mover;
    }
    if (ridden) continue;
    const float d = (node->GetWorldTranslation() - pos).GetNorm2();
    if (!best || d < bestDist) {
      best = ball;
      bestMover = mover;
      bestDist = d;
    }
  }
  if (!best) return nullptr;
  ballMover = bestMover;
  SetPos(best->GetNode().GetPtr()->GetWorldTranslation() + VEC3F_UP * kBallRideHeight, 0);
  lastRunState = INVALIDSTATE;
  SetCurrentState(BALLWALKING);
  return best;
}

// ------------------------------------------------------------- effects

void CreaturesMove_G::StopSpeeded() {
  if (!IsPlayerNow(this)) return;
  isSpeeded = 0;
  speededTime = -1.0f;
  if (Node_K* node = NodePtr()) CreatureGameServices_G::Get().StopParticle("FX_Boost", *node);
}

void CreaturesMove_G::StartFlashing(float t) {
  if (!StateIsPlayer(this)) return;
  isFlashing = 1;
  flashPhaseTime = 0.0f;
  flashTimeLeft = t;
}

void CreaturesMove_G::StopFlashing() {
  isFlashing = 0;
  flashTimeLeft = -1.0f;
  if (IsPlayerNow(this)) ShowSkelObjects(true);
}

void CreaturesMove_G::ShowSkelObjects(bool show) {
  Skel_K* skel = GetSkel();
  if (!skel) return;
  auto& objects = skel->GetSubObjects();
  for (long i = 0; i < objects.GetSize(); ++i) {
    ObjectDatas_K* d = objects[i].GetPtr();
    if (!d) continue;
    if (show)
      skel->UnhideObjectNamed(d->GetName(), false);
    else
      skel->HideObjectNamed(d->GetName(), false);
  }
}

void CreaturesMove_G::UpdateFlashing(float dt) {
  if (!isFlashing || !StateIsPlayer(this)) return;
  flashTimeLeft -= dt;
  if (flashTimeLeft <= 0.0f) {
    isFlashing = 0;
    flashTimeLeft = -1.0f;
    ShowSkelObjects(true);
    return;
  }
  // The blinking speeds up as the time runs out.
  bool hidden = O_Cos(100.0f / (0.2f + flashTimeLeft)) <= 0.0f;
  if (hidden)
    flashPhaseTime += dt;
  else
    flashPhaseTime = 0.0f;
  if (flashPhaseTime > kLongestHidden) {
    flashPhaseTime = 0.0f;
    hidden = false;
  }
  flashVisible = hidden ? 0 : 1;
}

void CreaturesMove_G::UpdateMeshVisibility() {
  if (isFlashing) ShowSkelObjects(flashVisible != 0);
}

void CreaturesMove_G::StartAnimBlindageIfNeeded() {
  if (blindageAnimOn) return;
  if (auto* a = dynamic_cast<AnimatedAgent_K*>(agentPtr)) a->SetAnim(kShieldAnim, kShieldLayer);
  blindageAnimOn = 1;
}

void CreaturesMove_G::StopAnimBlindageIfNeeded() {
  if (!blindageAnimOn) return;
  if (auto* a = dynamic_cast<AnimatedAgent_K*>(agentPtr)) a->ClearAnim(kShieldLayer, true);
  blindageAnimOn = 0;
}

// ------------------------------------------------------------- dialogue

void CreaturesMove_G::WantGroupDialog(const Name_K& event) {
  Creatures_G* creature = StateCreature(this);
  if (!creature || !creature->HasTiko()) return;
  const auto* pending = dynamic_cast<const DialogGroup_G*>(ResolveHandle_K(pendingDialogGroup));
  if (pending && pending->flag) return;
  const CreatureLevelServices_G& level = CreatureLevelServices_G::Get();
  if (level.GetNbPlayer() > 1) return;
  for (long i = 0, n = level.GetDialogGroupCount(); i < n; ++i) {
    DialogGroup_G* group = level.GetDialogGroup(i);
    if (!group || !(group->nameId == event)) continue;
    if (group->timer > 0.0f) return;
    if (Random() > group->Chance()) return;
    if (!group->flag && group->Delay() < dialogCooldown) return;
    pendingDialogGroup = BaseObject_KHdl(group->GetHandle());
    dialogDelay = group->Delay();
  }
}

void CreaturesMove_G::PlayDialog() {
  if (!StateIsPlayer(this) || currentState == IMPACT) return;
  const CreatureLevelServices_G& level = CreatureLevelServices_G::Get();
  if (level.GetDialogGate() < 0.95f || dialogCooldown > 0.0f) return;
  auto* group = dynamic_cast<DialogGroup_G*>(ResolveHandle_K(pendingDialogGroup));
  if (!group) return;
  const long id = group->GetTT();
  // A line of the ghost chef waits, pending, while the ghost chef is away.
  if (id < 0 || (IsGhostChefLine(id) && !level.IsGhostChefAvailable())) return;
  Skel_K* skel = GetSkel();
  if (!skel || GetSkelBoneCount() <= kDialogBone || !skel->GetBoneNode(kDialogBone)) {
    // Such a skeleton never says a line: a group kept pending would block
    // every later request.
    pendingDialogGroup = BaseObject_KHdl();
    return;
  }
  char name[16];
  StreamName(name, id);
  if (SoundManager_K* sound = gData.SoundMgr)
    sound->PlayStreamSound(name, 0, node_, skel->GetBoneNode(kDialogBone), ABC_AgentHdl(), 0);
  dialogCooldown = group->Cooldown();
  group->timer = group->RepeatTime();
  currentDialogGroup = pendingDialogGroup;
  pendingDialogGroup = BaseObject_KHdl();
}

void CreaturesMove_G::StopLastDialog() {
  const auto* group = dynamic_cast<const DialogGroup_G*>(ResolveHandle_K(currentDialogGroup));
  if (!group) return;
  const long id = CurrentLine(*group);
  if (id < 0) return;
  char name[16];
  StreamName(name, id);
  if (SoundManager_K* sound = gData.SoundMgr) sound->StopStreamSound(name);
}
