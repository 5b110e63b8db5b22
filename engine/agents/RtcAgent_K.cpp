/*
 * Runs one cut-scene from Start to End and keeps the game's state balanced around it. Start binds
 * the player if needed, suspends the game or the camera, raises the characters' detail and
 * activates the running category; End undoes all but the binding, which lasts until Shut. The end
 * normally arrives as a message heard by RtcEnd, but Reset and Shut also go through End when the
 * player is active. The class flags choose what is suspended, so they must not change between
 * Start and End.
 */
#include "engine/agents/RtcAgent_K.h"

#include "engine/agents/LodMove_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/SceneGames_K.h"

ABC_CategoryList RtcAgent_K::categories;

BaseObject_K* RtcAgent_K::NewObject() { return NewObjectOf<RtcAgent_K>(); }

RtcAgent_K::RtcAgent_K() { classFlags |= RAF_OWN_PLAYER; }

void RtcAgent_K::InitClass() {
  AnimatedMsgAgent_K::InitClass();
  RtcAgent_K temp;
  temp.DeclareBehavior(Behavior_K(&RtcAgent_K::RtcEnd));
}

void RtcAgent_K::Init() {
  Agent_K::Init();
  // Every behaviour also belongs to category 0, which Init activates: the
  // end of a cut-scene is heard only while one plays.
  DeactivateCategory(kRunningCategory);
  if (!(classFlags & RAF_OWN_PLAYER) || !gCore->ClassMgr) return;
  player_ = gCore->ClassMgr->NewObject(Name_K("RtcPlayer_K"), Name_K("RtcPlayer"));
}

// The agent holds the player and the resource only by handle, so the mark is passed on to both. A
// false from the base stops it here.
bool RtcAgent_K::MarkHandles() {
  if (!Agent_K::MarkHandles()) return false;
  if (RtcPlayer_K* p = player_.GetPtr()) p->MarkHandles();
  if (Rtc_K* r = rtc_.GetPtr()) r->MarkHandles();
  return true;
}

void RtcAgent_K::UnRegisterFromGame(Game_KHdl&) {
  game_ = Game_KHdl();
  FlushAllMessages(true);
}

void RtcAgent_K::SetPlayersFullDetail(bool on) {
  SceneGames_K* games = SceneGames_K::Get();
  if (!games || game_.IsNull()) return;
  // Players without a mover, a node or per-instance data are passed over; the others are still
  // treated.
  for (long i = 0; i < games->GetPlayerCount(game_); ++i) {
    LodMove_K* mover = LodMove_KHdl(games->GetPlayerMover(game_, i)).GetPtr();
    Node_K* node = mover ? mover->GetNode(0).GetPtr() : nullptr;
    ObjectDatas_K* datas = node ? node->GetObjectDatas() : nullptr;
    if (!datas) continue;
    // Only the one bit changes: flags 0x1 become 0x10001 and then 0x1 again. The bit is cleared
    // whatever it was before the start, so a character that had it already loses it at the end.
    datas->SetFlags(on ? datas->GetFlags() | kFullDetail : datas->GetFlags() & ~kFullDetail);
  }
}

void RtcAgent_K::Start(long viewport) {
  // Kept for End, which must release the camera of this same viewport and names it in its message.
  viewport_ = viewport;
  SceneGames_K* games = game_.IsNull() ? nullptr : SceneGames_K::Get();
  RtcPlayer_K* p = player_.GetPtr();
  // The player is bound to the viewport the cut-scene starts in.
  if (!(classFlags & RAF_SET_UP) && p)
    p->InitRtc(games ? games->GetWorld(game_) : World_KHdl(), rtc_, RtcAgent_KHdl(GetHandle()), Node_KHdl(), viewport);
  if (games) {
    // The two are exclusive: with RAF_SUSPEND_GAME set the camera is not suspended separately, and
    // RAF_NO_CAMERA is not looked at.
    if (classFlags & RAF_SUSPEND_GAME)
      games->SuspendGame(game_, true);
    else if (!(classFlags & RAF_NO_CAMERA))
      games->SuspendVpCamera(game_, viewport, true);
  }
  if (p) p->Start(game_);
  classFlags |= RAF_SET_UP;
  SetPlayersFullDetail(true);
  // From here RtcEnd can hear the player's end message.
  ActivateCategory(kRunningCategory);
}

void RtcAgent_K::End() {
  if (RtcPlayer_K* p = player_.GetPtr()) {
    p->EndPlayRtc();
    p->AfterInit();
    p->DeactivateRtc();
  }
  SceneGames_K* games = game_.IsNull() ? nullptr : SceneGames_K::Get();
  if (games) {
    // Must test the same flags in the same order as Start, so that exactly what was suspended is
    // released.
    if (classFlags & RAF_SUSPEND_GAME)
      games->SuspendGame(game_, false);
    else if (!(classFlags & RAF_NO_CAMERA))
      games->SuspendVpCamera(game_, viewport_, false);
  }
  SetPlayersFullDetail(false);
  // Switched off before the message below is sent: RtcEnd waits for the same message number and
  // would call End again if it heard it.
  DeactivateCategory(kRunningCategory);
  // Sent last, so that recipients find the game or camera already released. The viewport travels
  // as the message's float parameter.
  if (games) games->SendMessage(game_, kEndRecipients, GetHandle(), MSG_RTC_ENDED, static_cast<float>(viewport_));
}

void RtcAgent_K::Shut() {
  // Shut while playing: ended first, so that the camera or the game is given
  // back and no player runs on over removed nodes.
  if (IsPlaying()) End();
  // With the flag cleared, the next Start calls InitRtc again.
  classFlags &= ~static_cast<uint32_t>(RAF_SET_UP);
  if (RtcPlayer_K* p = player_.GetPtr()) p->ShutRtc();
  DeactivateCategory(kRunningCategory);
}

void RtcAgent_K::Reset() {
  Agent_K::Reset();
  RtcPlayer_K* p = player_.GetPtr();
  // A reset during playback ends the cut-scene properly.
  if (p && p->IsActive()) {
    End();
    return;
  }
  if (p) p->Reset();
  DeactivateCategory(kRunningCategory);
}

void RtcAgent_K::Suspend() {
  RtcPlayer_K* p = player_.GetPtr();
  if (!p) return;
  // Accumulated, not assigned: a second Suspend finds the player already inactive and would
  // otherwise forget that it was playing.
  suspendedPlaying_ = suspendedPlaying_ || p->IsActive();
  p->Deactivate();
}

void RtcAgent_K::Restore() {
  RtcPlayer_K* p = player_.GetPtr();
  // Only a cut-scene that was playing goes on: an idle player stays idle.
  if (p && suspendedPlaying_) p->Activate();
  // Cleared even when nothing was restarted, so that a later Restore without a Suspend does not
  // activate an idle player.
  suspendedPlaying_ = false;
}

long RtcAgent_K::RtcEnd(behavior_state_type code, ABC_Behavior* rec) {
  // The behaviour sits in the running category. Its wait step turns true on MSG_RTC_ENDED, and the
  // do step then calls End, which switches that category off.
  return BehaviorFrame(Behavior_K(&RtcAgent_K::RtcEnd), code, rec, {{static_cast<int32_t>(kRunningCategory), true}},
                       nullptr, 0, [&](long c) -> long {
                         switch (c) {
                           case BS_CAN_START: return 2;
                           case BS_IS_FINISHED: return 2;
                           case BS_STEP_WAIT: return Message(MSG_RTC_ENDED) ? 1 : 0;
                           case BS_STEP_DO: End(); return kBehaviorUnhandled;
                           default: return kBehaviorUnhandled;
                         }
                       });
}

float RtcAgent_K::GetCurTime() const {
  const RtcPlayer_K* p = player_.GetPtr();
  return p ? p->GetCurTime() : 0.0f;
}

void RtcAgent_K::SetSpeed(float speed) {
  if (RtcPlayer_K* p = player_.GetPtr()) p->SetSpeed(speed);
}

long RtcAgent_K::GetNbNode() const {
  const RtcPlayer_K* p = player_.GetPtr();
  return p ? p->GetNbNode() : 0;
}

Node_KHdl RtcAgent_K::GetNode(long i) const {
  const RtcPlayer_K* p = player_.GetPtr();
  return p ? p->GetNode(i) : Node_KHdl();
}

Animation_KHdl RtcAgent_K::GetAnimation(long i) const {
  const Rtc_K* r = rtc_.GetPtr();
  return r ? r->GetAnimation(i) : Animation_KHdl();
}

Sound_KHdl RtcAgent_K::GetSound(long i) const {
  const Rtc_K* r = rtc_.GetPtr();
  return r ? r->GetSound(i) : Sound_KHdl();
}

// Suspend deactivates the player, so a suspended cut-scene reads as not playing, and Shut would
// not call End for it.
bool RtcAgent_K::IsPlaying() const {
  const RtcPlayer_K* p = player_.GetPtr();
  return p && p->IsActive();
}
