/*
 * Plays a cut-scene on behalf of its script agent. After the base player's update, each frame
 * reports walkers that have arrived, looks for a skip, moves the jaws with the speech level, sets
 * the camera's field of view and watches for a stalled timeline. Start prepares what those steps
 * read: one lip record per player, paired by index, and the input context for the skip button. The
 * agent is reached through a handle, and without it the frame stops after the base update.
 */
#include "game/core/RtcScripted_G.h"

#include <cmath>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/scene/Camera_K.h"
#include "game/core/HudLink_G.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/core/RtcScriptServices_G.h"
#include "game/core/ScriptManager_G.h"

namespace {

ScriptManager_G* CoreSm() { return dynamic_cast<ScriptManager_G*>(gCore->ScriptMgr); }

// The rotation by angle about a unit axis, from the half angle.
Quat AxisAngle(const Vec3f& axis, float angle) {
  Vec3f sc;
  O_SinCos(sc, angle * 0.5f);
  return {axis.x * sc.x, axis.y * sc.x, axis.z * sc.x, sc.y};
}

}  // namespace

BaseObject_K* RtcScripted_G::NewObject() { return NewObjectOf<RtcScripted_G>(); }

RtcScripted_G::~RtcScripted_G() { ReleaseContext(); }

RtcScriptAgent_G* RtcScripted_G::GetScriptAgent() const {
  return dynamic_cast<RtcScriptAgent_G*>(ResolveHandle_K(agent_));
}

void RtcScripted_G::Init() {
  RtcPlayer_K::Init();
  walkers_.Empty();
  skipSent_ = false;
  context_ = -1;
}

// Leaves the input context alone, so one taken by Start is still held after a reset.
void RtcScripted_G::Reset() {
  RtcPlayer_K::Reset();
  walkers_.Empty();
  skipSent_ = false;
}

// Setting -1 makes a second call harmless, so the destructor can call it whether or not a context
// is held.
void RtcScripted_G::ReleaseContext() {
  if (context_ >= 0 && gCore->InputMgr) gCore->InputMgr->ReleaseActionContext(context_);
  context_ = -1;
}

void RtcScripted_G::Start(const Game_KHdl& game) {
  RtcPlayer_K::Start(game);
  played_ = 0.0f;
  lips_.Empty();
  for (long i = 0; i < GetNbPlayer(); ++i) {
    // A record is added even when the player is null; leaving it out would shift the later records
    // onto the wrong players.
    LipSynchData data;
    if (const PlayAnim_K* p = GetPlayer(i)) GetLipParam(p->GetNode(), data);
    lips_.Add(data);
  }
  // The skip button is read through a context of the game's template on the
  // first player's pad; it lives as long as the player.
  ScriptManager_G* sm = CoreSm();
  // A context already held is kept, so starting again does not take a second one.
  if (context_ < 0 && sm && gCore->InputMgr) {
    const long slot = sm->GetCTFGameMgr().GetInputDef().GetTemplateSlot();
    if (slot >= 0 && gCore->InputMgr->GetContextTemplate(slot)) {
      context_ = gCore->InputMgr->SetActionContext(slot, 0);
      if (context_ >= 0) gCore->InputMgr->UseActionContext(context_, -1, 0);
    }
  }
}

void RtcScripted_G::GetLipParam(const Node_KHdl&, LipSynchData& data) {
  data.offset = 0.0f;
  data.gain = kLipGain;
  data.jawBone = -1;
  // Looking the name up registers it: a skeleton without the bone then has
  // no bone of that id.
  if (gCore->AnimationMgr) data.jawBone = static_cast<int32_t>(gCore->AnimationMgr->GetNodeByName(Name_K("JawDown")));
}

// A walker sent twice is listed twice; its arrival ends both walks.
void RtcScripted_G::RemoveGotoPlayer(const BaseObject_KHdl& mover) {
  // Runs backwards so that a removal does not shift entries still to be visited.
  for (long i = walkers_.GetSize() - 1; i >= 0; --i)
    if (walkers_[i] == mover) walkers_.Remove(i);
}

// Built on the reference pose, not on the last result, so the angles do not add up from frame to
// frame.
Quat RtcScripted_G::LipPose(float jawAngle, float wobble, const Quat& reference) {
  return AxisAngle(VEC3F_DOWN, jawAngle) * AxisAngle(VEC3F_FRONT, wobble) * reference;
}

// Spherical blend of two unit rotations; a blend outside 0 to 1 returns the nearer end. Halfway
// between rotations with dot 0, both weights are sin 45° / sin 90°, about 0.707.
Quat RtcScripted_G::LipBlend(const Quat& from, const Quat& to, float blend) {
  if (blend <= 0.0f) return from;
  if (blend >= 1.0f) return to;
  Quat b = to;
  float dot = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
  // A quaternion and its negative are the same rotation; flipping one makes the blend take the
  // shorter way.
  if (dot < 0.0f) {
    b = {-to.x, -to.y, -to.z, -to.w};
    dot = -dot;
  }
  float wa, wb;
  // At dot 1 the angle is 0 and the division by its sine would fail, so plain linear weights are
  // used and the result is normalized below.
  if (dot >= 1.0f) {
    wa = 1.0f - blend;
    wb = blend;
  } else {
    const float angle = O_ACos(dot);
    const float inv = 1.0f / O_Sin(angle);
    wa = O_Sin((1.0f - blend) * angle) * inv;
    wb = O_Sin(blend * angle) * inv;
  }
  Quat q{from.x * wa + b.x * wb, from.y * wa + b.y * wb, from.z * wa + b.z * wb, from.w * wa + b.w * wb};
  if (dot >= 1.0f) q.Normalize();
  return q;
}

void RtcScripted_G::DoLip(PlayAnim_K* player, LipSynchData& data, float dt) {
  if (!player || data.jawBone < 0) return;
  float level = gCore->SoundMgr ? gCore->SoundMgr->GetLipSyncFromStream(player->GetNode()) : -1.0f;
  // Without a sound manager or a level the jaw eases back to its offset.
  if (level < 0.0f) level = 0.0f;
  // The root stays between 0 and 1, so the pulse scales the opening without passing level times
  // gain. At clock 0 it is about 0.707.
  const float target =
      data.offset + level * data.gain * Sqrt(0.5f + 0.5f * O_Sin(20.0f * data.clock));
  // The gap halves every kJawHalfLife whatever the frame rate: 0.2 becomes 0.1, then 0.05. A tiny
  // remainder is closed in one step.
  if (std::fabs(target - data.jawAngle) < 0.000001f)
    data.jawAngle = target;
  else
    data.jawAngle += (target - data.jawAngle) * (1.0f - std::exp2(-dt / kJawHalfLife));
  const float wobble = 0.25f * data.gain * level * O_Sin(6.0f * data.clock);
  Skel_K* skel = player->GetSkel().GetPtr();
  BoneNode_K* bone = skel ? skel->GetBoneNode(data.jawBone) : nullptr;
  if (bone) {
    const BoneNode_K* org = skel->GetOrgBoneNode(data.jawBone);
    const Quat reference = org ? org->GetRotation() : bone->GetRotation();
    bone->SetRotation(LipBlend(bone->GetRotation(), LipPose(data.jawAngle, wobble, reference), data.blend));
    skel->Update(bone, true);
  }
  data.clock += dt;
}

// Sends at most one skip per call, from the button or else from the automatic skip. The agent must
// not be null; Update checks that first.
void RtcScripted_G::CheckSkip(RtcScriptAgent_G* agent) {
  if (context_ < 0) return;
  skipSent_ = false;
  // Neither way of skipping works until the timeline has passed kSkipAfter and the agent still has
  // a skip message ahead.
  if (!agent->HasSkipMessageFromNow() || GetCurTime() <= kSkipAfter || !gCore->ScriptMgr) return;
  ScriptManager_G* sm = CoreSm();
  const long action = sm ? sm->GetCTFGameMgr().GetInputDef().GetAction(kSkipActionRow) : -1;
  if (action >= 0 && gCore->InputMgr && gCore->InputMgr->GetInputAction(context_, action).justPressed) {
    gCore->ScriptMgr->Send(RtcScriptAgent_G::MSG_SKIP, agent);
    skipSent_ = true;
  }
  const HudLink_G* hud = sm ? sm->GetHud() : nullptr;
  if (!skipSent_ && hud && hud->dialogOpening && (gCore->ProgramFlags & kAutoSkipFlag)) {
    gCore->ScriptMgr->Send(RtcScriptAgent_G::MSG_SKIP, agent);
    skipSent_ = true;
  }
}

void RtcScripted_G::Update(float dt) {
  RtcPlayer_K::Update(dt);
  RtcScriptAgent_G* agent = GetScriptAgent();
  if (!agent || !IsActive()) return;
  // Fetched anew each frame, so newly installed services answer from the next update.
  const RtcScriptServices_G& s = RtcScriptServices_G::Get();
  // Repeated every frame until the agent takes the walker off the list.
  for (long i = 0; i < walkers_.GetSize(); ++i)
    if (s.IsWalkerWaiting(walkers_[i]) && gCore->ScriptMgr)
      gCore->ScriptMgr->Send(RtcScriptAgent_G::MSG_GOTO_ARRIVED, agent, static_cast<float>(i));
  CheckSkip(agent);
  for (long i = 0; i < lips_.GetSize(); ++i) DoLip(GetPlayer(i), lips_[i], dt);
  // A negative index means there is no camera to set.
  if (GetCameraIndex() >= 0)
    if (const Node_K* node = GetNode(GetCameraIndex()).GetPtr())
      if (auto* camera = dynamic_cast<Camera_K*>(node->GetObject())) camera->SetFovEdition(kRtcFov);
  // A timeline held still (or a script that never ends) would keep the
  // console and the players held for good.
  played_ += dt;
  // played_ sums the frame times given to Update, not the timeline's position, so it keeps growing
  // while the timeline stands still. Past the limit the agent is asked on every frame.
  if (played_ > GetDuration() + RtcScriptAgent_G::kStallMargin) agent->CheckStall();
}
