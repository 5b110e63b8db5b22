/*
 * Draws what lies over one viewport's picture: a black or white fade, a sepia tint and two
 * horizontal strips. Starting a fade or the strips records a state, a duration and a message for
 * an agent; Update then moves all three effects on, and Draw lays the tint down first and the
 * fade's cover over it. Draw does not call DrawStrip, which needs a call of its own. stripHeight_
 * ties the effects together, since the tint, and a fade that asks for it, stay between the strips.
 * The fade's level also drives the music's fade volume.
 */
#include "game/hud/BaseInGameDatas_G.h"

#include "engine/platform/Movie_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/Viewport_K.h"
#include "engine/scene/World_K.h"
#include "game/core/DevCommands_G.h"
#include "game/core/LevelFlowServices_G.h"
#include "game/core/LogicAgent_G.h"
#include "game/core/ScriptManager_G.h"

uint8_t BaseInGameDatas_G::BigFontID = 0xFF;
uint8_t BaseInGameDatas_G::SmallFontID = 0xFF;
bool BaseInGameDatas_G::InterfaceWindowDraw = true;

namespace {
float AsParam(uint32_t param) { return static_cast<float>(param); }

// The fade and the tint lie just behind the screen's front; the strips just
// behind them.
constexpr float kOverlayDepth = 0.05f;
constexpr float kStripDepth = 0.051f;
// A fade's cover is drawn a little ahead of its level.
constexpr float kCoverGain = 1.2f;
// The alpha given here is not used: DrawSepiaFilter puts the filter's current strength in its
// place.
const Color kSepiaTint(0.245f, 0.242f, 0.007f, 1.0f);

// A rectangle of one colour, untextured.
void Quad(float x0, float y0, float x1, float y1, const Color& c, float depth) {
  Renderer_K* rdr = gData.MainRdr;
  if (!rdr) return;
  rdr->SetBlankMaterial();
  rdr->DrawQuad(Vec2f(x0, y0), Vec2f(x1, y1), c, depth);
}

}  // namespace

// Looks through the active games that have a world and answers at the first piece still loading;
// without a game manager nothing streams.
bool BaseInGameDatas_G::IsStreamActive() {
  const GameManager_K* gm = gData.GameMgr;
  for (long id = 0; gm && id < gm->GetGameCount(); ++id) {
    Game_K* game = gm->GetGame(id);
    World_K* world = game && game->IsActive() ? game->GetWorldPtr() : nullptr;
    if (!world) continue;
    DynArray_K<SubWorldData_K, 8>& pieces = world->GetSubWorlds();
    for (long i = 0; i < pieces.GetSize(); ++i)
      if (pieces[i].state & SubWorldData_K::STATE_LOADING) return true;
  }
  return false;
}

BaseInGameDatas_G::BaseInGameDatas_G() {
  BigFontID = 0xFF;
  SmallFontID = 0xFF;
}

void BaseInGameDatas_G::Init() {
  ManipulatorDraw_K::Init();
  ClearFade();
  fadeSkip_ = true;
  fadeBlocked_ = false;
  sepia_ = sepiaTarget_ = 0.0f;
  ClearStrips();
  stripSkip_ = true;
}

// Leaves fadeBlocked_ as it is, so a block outlives the clearing of a fade. A waiting message is
// dropped unsent, so a caller that wants it delivered calls DeliverPending first.
void BaseInGameDatas_G::ClearFade() {
  fadeState_ = FADE_NONE;
  fadePreDelay_ = fadeTimer_ = fadeDuration_ = fadeLevel_ = 0.0f;
  fadeSkip_ = false;
  fadeBetweenStrips_ = false;
  ClearPending();
}

void BaseInGameDatas_G::ClearStrips() {
  stripState_ = STRIP_NONE;
  stripHeight_ = stripTarget_ = stripTimer_ = stripDuration_ = 0.0f;
  stripAgent_.SetNull();
  stripMsg_ = 0;
  stripParam_ = 0;
}

void BaseInGameDatas_G::ClearPending() {
  pendingAgent_.SetNull();
  pendingMsg_ = 0;
  pendingParam_ = 0;
}

void BaseInGameDatas_G::DeliverPending() {
  if (Agent_K* agent = pendingAgent_.GetPtr())
    if (pendingMsg_ != 0) Send(pendingMsg_, agent, AsParam(pendingParam_));
}

// Only a full-screen display moves the music's fade volume, and not while a
// cut-scene plays: split-screen viewports leave it alone.
void BaseInGameDatas_G::ApplyFadeVolume() {
  Renderer_K* rdr = gData.MainRdr;
  const Viewport_K* vp = rdr ? rdr->GetViewport(GetViewportIndex()) : nullptr;
  if (!vp || LevelFlowServices_G::Get().IsPlayingRtc()) return;
  long x = 0, y = 0, w = 0, h = 0;
  vp->GetPosAndSize(x, y, w, h);
  // A viewport of 640 by 480 passes; its halves, 640 by 240 or 320 by 480, do not.
  if (w <= 600 || h <= 400) return;
  if (auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr)) sm->GetCTFGameMgr().SetFadeVolume(1.0f - fadeLevel_);
}

// A fade starts from its beginning (its start level shown for one frame) or,
// with a cover already partly there, goes on from where that cover stands.
void BaseInGameDatas_G::BeginFade(uint32_t state, float duration, bool fromStart, float startLevel, float doneTime,
                                  bool betweenStrips) {
  if (!fadeBlocked_) fadePreDelay_ = 0.0f;
  fadeState_ = state;
  fadeBetweenStrips_ = betweenStrips;
  fadeDuration_ = duration;
  fadeSkip_ = fromStart;
  if (fromStart) {
    fadeTimer_ = 0.0f;
    fadeLevel_ = startLevel;
    ApplyFadeVolume();
  } else {
    fadeTimer_ = doneTime;
  }
}

// A fade that finds a partial cover goes on from it: a level of 0.5 and a duration of 2 put the
// timer at 1, and the message is due 1 second later. A level of 0, or restart, begins at timer 0,
// and then a duration of 0 gives full cover at once.
void BaseInGameDatas_G::StartFadeToBlack(float duration, Agent_KHdl agent, int msg, unsigned long param,
                                         bool restart, bool white, bool betweenStrips) {
  BeginFade(white ? FADE_TO_WHITE : FADE_TO_BLACK, duration, fadeLevel_ == 0.0f || restart,
            duration == 0.0f ? 1.0f : 0.0f, fadeLevel_ == 1.0f ? duration : fadeLevel_ * duration, betweenStrips);
  pendingAgent_ = agent;
  pendingMsg_ = msg;
  pendingParam_ = static_cast<uint32_t>(param);
  // The message is due when the fade reaches its end, whatever the fader
  // does meanwhile.
  if (Agent_K* to = pendingAgent_.GetPtr()) {
    SendTimed(pendingMsg_, to, fadeDuration_ - fadeTimer_, AsParam(pendingParam_));
    // Emptied because the message is already on its way: UpdateFade would otherwise send it a
    // second time at the fade's end.
    pendingAgent_.SetNull();
  }
}

// The timer is derived from the cover already gone: a level of 0.25 and a duration of 2 put it at
// 1.5, leaving 0.5. The new message waits here until UpdateFade reaches the end, where a fade to
// black has its message timed in advance.
void BaseInGameDatas_G::StartFadeFromBlack(float duration, Agent_KHdl agent, int msg, unsigned long param,
                                           bool restart, bool white, bool betweenStrips) {
  BeginFade(white ? FADE_FROM_WHITE : FADE_FROM_BLACK, duration, fadeLevel_ == 1.0f || restart, 1.0f,
            fadeLevel_ == 0.0f ? duration : (1.0f - fadeLevel_) * duration, betweenStrips);
  // A different notification still waiting is not lost: it comes when this
  // fade ends.
  const uint32_t p = static_cast<uint32_t>(param);
  // A request identical to the waiting one takes its place without a send, so that the agent is
  // told once.
  if (Agent_K* earlier = pendingAgent_.GetPtr())
    if (pendingAgent_ != agent || pendingMsg_ != msg || pendingParam_ != p)
      SendTimed(pendingMsg_, earlier, fadeDuration_ - fadeTimer_, AsParam(pendingParam_));
  pendingAgent_ = agent;
  pendingMsg_ = msg;
  pendingParam_ = p;
}

void BaseInGameDatas_G::SetBlackScreen() {
  if (fadeState_ == FADE_TO_BLACK) DeliverPending();
  ClearFade();
  fadeState_ = FADE_BLACK;
  fadeLevel_ = 1.0f;
  // Set directly and not through ApplyFadeVolume, so the fade volume drops to 0 whatever the
  // viewport's size and even during a cut-scene.
  if (auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr)) sm->GetCTFGameMgr().SetFadeVolume(0.0f);
}

void BaseInGameDatas_G::SetWhiteScreen() {
  if (fadeState_ == FADE_TO_WHITE) DeliverPending();
  ClearFade();
  fadeState_ = FADE_WHITE;
  fadeLevel_ = 1.0f;
}

// The message has to go out before ClearFade, which forgets it; without deliver it is lost.
void BaseInGameDatas_G::DisableFade(bool deliver) {
  if (deliver) DeliverPending();
  ClearFade();
  if (auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr)) sm->GetCTFGameMgr().SetFadeVolume(1.0f);
}

// Blocking stops UpdateFade altogether, so a fade started meanwhile stays at its first level until
// the block is lifted, which also zeroes the pre-delay.
void BaseInGameDatas_G::SetBlockFader(bool block) {
  fadeBlocked_ = block;
  fadePreDelay_ = block ? kHeldPreDelay : 0.0f;
}

void BaseInGameDatas_G::StartSepiaFilter(float value, float target) {
  sepia_ = value;
  sepiaTarget_ = target;
}

void BaseInGameDatas_G::StopSepiaFilter(float value, float target) {
  sepia_ = value;
  sepiaTarget_ = target;
}

void BaseInGameDatas_G::HideInGameWindows(bool hide) { InterfaceWindowDraw = !hide; }

// stripHeight_ is not touched, and stripSkip_ makes UpdateStrips let one call pass, so the height
// begins to move at the second.
void BaseInGameDatas_G::BeginStrips(uint32_t state, float duration, float height, Agent_K* agent, int msg,
                                    unsigned long param) {
  stripState_ = state;
  stripTimer_ = 0.0f;
  stripTarget_ = height;
  stripDuration_ = duration;
  stripAgent_ = agent ? Agent_KHdl(agent->GetHandle()) : Agent_KHdl();
  stripMsg_ = msg;
  stripParam_ = static_cast<uint32_t>(param);
  stripSkip_ = true;
}

void BaseInGameDatas_G::StartStripOn(float duration, float height, Agent_K* agent, int msg, unsigned long param) {
  if (stripState_ == STRIP_IN || stripState_ == STRIP_SHOWN) return;
  // The player interface stays hidden while the strips are on.
  if (auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr))
    if (LogicAgent_G* logic = sm->GetGameLogicAgent()) logic->HideIngameDatas(true);
  BeginStrips(STRIP_IN, duration, height, agent, msg, param);
  if (duration <= 0.0f) {
    stripState_ = STRIP_SHOWN;
    stripHeight_ = stripTarget_;
  }
}

// height is the one the strips leave from, not the one they reach, which is 0. If it differs from
// their present height they jump at the first update that moves them.
void BaseInGameDatas_G::StartStripOff(float duration, float height, Agent_K* agent, int msg, unsigned long param) {
  BeginStrips(STRIP_OUT, duration, height, agent, msg, param);
  if (duration == 0.0f) {
    stripHeight_ = 0.0f;
    stripState_ = STRIP_NONE;
  }
}

void BaseInGameDatas_G::Update(float dt) {
  UpdateFade(dt);
  // The strength moves by dt and is clamped so that it cannot swing around the target: from 0
  // towards 0.05, a dt of 0.1 stops at 0.05.
  if (sepia_ < sepiaTarget_) {
    sepia_ += dt;
    if (sepia_ > sepiaTarget_) sepia_ = sepiaTarget_;
  } else if (sepia_ > sepiaTarget_) {
    sepia_ -= dt;
    if (sepia_ < sepiaTarget_) sepia_ = sepiaTarget_;
  }
  UpdateStrips(dt);
}

void BaseInGameDatas_G::UpdateFade(float dt) {
  if (fadeState_ == FADE_NONE || fadeBlocked_) return;
  // A fade started from its beginning shows its first level for one frame.
  if (fadeSkip_) {
    fadeSkip_ = false;
    HoldWhileStreaming();
    return;
  }
  if (fadePreDelay_ > 0.0f)
    fadePreDelay_ -= dt;
  else
    fadeTimer_ += dt;
  if (fadeTimer_ > fadeDuration_) {
    fadeTimer_ = fadeDuration_;
    if (fadeState_ != FADE_BLACK && fadeState_ != FADE_WHITE) {
      if (Agent_K* to = pendingAgent_.GetPtr()) Send(pendingMsg_, to, AsParam(pendingParam_));
      pendingAgent_.SetNull();
    }
    switch (fadeState_) {
      case FADE_FROM_BLACK:
      case FADE_FROM_WHITE:
        fadeState_ = FADE_NONE;
        fadeLevel_ = 0.0f;
        break;
      case FADE_TO_WHITE:
        fadeState_ = FADE_WHITE;
        fadeLevel_ = 1.0f;
        break;
      case FADE_TO_BLACK:
        fadeState_ = FADE_BLACK;
        fadeLevel_ = 1.0f;
        break;
      default: break;
    }
  } else {
    // A fade-in holds full cover for its first tenth; a fade-out reaches it a
    // tenth before its end.
    const float lead = 0.1f * fadeDuration_;
    // With a duration of 2 the lead is 0.2 and the span 1.8: a fade-in at 1.1 stands at 1 - 0.9 /
    // 1.8 = 0.5, and so does a fade-out at 0.9. The comparisons below also keep a duration of 0
    // from dividing by zero.
    const float span = 0.9f * fadeDuration_;
    if (fadeState_ == FADE_FROM_BLACK || fadeState_ == FADE_FROM_WHITE)
      fadeLevel_ = fadeTimer_ <= lead ? 1.0f : 1.0f - (fadeTimer_ - lead) / span;
    else if (fadeState_ == FADE_TO_BLACK || fadeState_ == FADE_TO_WHITE)
      fadeLevel_ = fadeTimer_ >= span ? 1.0f : fadeTimer_ / span;
  }
  ApplyFadeVolume();
  HoldWhileStreaming();
}

// The screen stays covered while a piece of the level streams in: the fade
// starts again from full cover every frame until the streaming ends.
void BaseInGameDatas_G::HoldWhileStreaming() {
  // A fade to black may run on, since it ends in full cover anyway. The streaming test comes last
  // because it walks the pieces of the active worlds.
  if (!streamBlack_ || fadeState_ == FADE_NONE || fadeState_ == FADE_TO_BLACK || !IsStreamActive()) return;
  fadeLevel_ = 1.0f;
  fadeTimer_ = 0.0f;
}

void BaseInGameDatas_G::ActivateDatas(long viewport) {
  if (GetViewportIndex() != viewport) VpUnRegister();
  SetViewportIndex(viewport);
  VpRegister();
  Activate();
}

void BaseInGameDatas_G::Rect(const Viewport_K* viewport, float& x, float& y, float& w, float& h) {
  long px = 0, py = 0, pw = 0, ph = 0;
  if (viewport) viewport->GetPosAndSize(px, py, pw, ph);
  x = static_cast<float>(px);
  y = static_cast<float>(py);
  w = static_cast<float>(pw);
  h = static_cast<float>(ph);
}

void BaseInGameDatas_G::Draw(const Viewport_K* viewport) {
  if (!IsActive() || !viewport) return;
  if (gData.MovieMgr && gData.MovieMgr->IsPlaying()) return;
  DrawSepiaFilter(viewport);
  if (fadeState_ == FADE_NONE || b_NoFadeAndStrip) return;
  float x, y, w, h;
  Rect(viewport, x, y, w, h);
  // The comparison relies on the white states being numbered after all the black ones.
  const bool white = fadeState_ >= FADE_FROM_WHITE || (GLB_DebugWhiteFade && !LevelFlowServices_G::Get().IsPlayingRtc());
  // A level of 0.5 gives a cover of 0.6, and from about 0.83 on the cover is full.
  const float cover = kCoverGain * fadeLevel_ < 1.0f ? kCoverGain * fadeLevel_ : 1.0f;
  const float c = white ? 1.0f : 0.0f;
  // stripHeight_ is a fraction of the viewport's height: 0.1 of 480 takes 48 off both the top and
  // the bottom.
  const float inset = fadeBetweenStrips_ ? h * stripHeight_ : 0.0f;
  Quad(x, y + inset, x + w, y + h - inset, Color(c, c, c, cover), kOverlayDepth);
}

void BaseInGameDatas_G::DrawSepiaFilter(const Viewport_K* viewport) {
  if (sepia_ <= 0.0f) return;
  float x, y, w, h;
  Rect(viewport, x, y, w, h);
  const float inset = h * stripHeight_;
  Quad(x, y + inset, x + w, y + h - inset, Color(kSepiaTint.r, kSepiaTint.g, kSepiaTint.b, sepia_), kOverlayDepth);
}

void BaseInGameDatas_G::DrawStrip(const Viewport_K* viewport) {
  if (stripHeight_ <= 0.0f || b_NoFadeAndStrip || !viewport) return;
  float x, y, w, h;
  Rect(viewport, x, y, w, h);
  const float s = h * stripHeight_;
  const Color black(0.0f, 0.0f, 0.0f, 1.0f);
  Quad(x, y, x + w, y + s, black, kStripDepth);
  Quad(x, y + h - s, x + w, y + h, black, kStripDepth);
}

void BaseInGameDatas_G::UpdateStrips(float dt) {
  if (stripState_ != STRIP_IN && stripState_ != STRIP_OUT) return;
  if (stripSkip_) {
    stripSkip_ = false;
    return;
  }
  stripTimer_ += dt;
  // A duration of 0 counts as finished, which avoids the division. With a target of 0.2, a quarter
  // of the time gives 0.05 on the way in and 0.15 on the way out.
  const float t = stripDuration_ > 0.0f ? stripTimer_ / stripDuration_ : 1.0f;
  stripHeight_ = stripState_ == STRIP_IN ? stripTarget_ * t : stripTarget_ - stripTarget_ * t;
  if (stripTimer_ > stripDuration_) {
    if (stripState_ == STRIP_IN) {
      stripState_ = STRIP_SHOWN;
      stripHeight_ = stripTarget_;
    } else {
      stripState_ = STRIP_NONE;
      stripHeight_ = 0.0f;
    }
    if (Agent_K* to = stripAgent_.GetPtr()) Send(stripMsg_, to, AsParam(stripParam_));
  }
}
