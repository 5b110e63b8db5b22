#pragma once
// The base of the game's head-up display objects: it runs the screen fades to
// and from black or white, the cinema strips and the sepia filter of its
// viewport, and tells an agent by message when a fade or a strip animation
// ends. Every construction makes the display look its fonts up again. It
// draws the sepia tint and the fade over its viewport (the shared display
// the cinema strips too); the pages are still to come.
#include <cstdint>

#include "engine/core/Manipulator_K.h"
#include "game/core/HudLink_G.h"

class BaseInGameDatas_G : public ManipulatorDraw_K, public HudLink_G {
 public:
  BaseInGameDatas_G();

  void Init() override;
  void Update(float dt) override;
  using ManipulatorDraw_K::Draw;
  // The sepia tint, then the fade; nothing while a movie plays.
  void Draw(const Viewport_K* viewport) override;
  // Shows the display on viewport n, moving it from another one.
  void ActivateDatas(long viewport) override;
  virtual void DrawSepiaFilter(const Viewport_K* viewport);
  // The two cinema strips, drawn by the shared display alone.
  void DrawStrip(const Viewport_K* viewport);

  void StartFadeToBlack(float duration, Agent_KHdl agent, int msg, unsigned long param, bool restart, bool white,
                        bool betweenStrips) override;
  void StartFadeFromBlack(float duration, Agent_KHdl agent, int msg, unsigned long param, bool restart, bool white,
                          bool betweenStrips) override;
  void DisableFade(bool deliver) override;
  void SetBlackScreen() override;
  void SetWhiteScreen();
  void SetBlockFader(bool block) override;
  bool IsFaderBlocked() const override { return fadeBlocked_; }
  virtual void StartSepiaFilter(float value, float target);
  void StopSepiaFilter(float value, float target) override;
  void HideInGameWindows(bool hide) override;
  // The strips grow in to the height (a fraction of the viewport's height)
  // or shrink from it; when the animation ends the agent, when given, gets
  // the message with the parameter.
  void StartStripOn(float duration, float height, Agent_K* agent, int msg, unsigned long param) override;
  void StartStripOff(float duration, float height, Agent_K* agent, int msg, unsigned long param) override;

  unsigned long GetFadeState() const override { return fadeState_; }
  float GetSepiaLevel() const override { return sepia_; }
  unsigned long GetStripState() const override { return stripState_; }
  float GetFadePreDelay() const override { return fadePreDelay_; }
  void SetFadePreDelay(float seconds) override { fadePreDelay_ = seconds; }
  // 0 clear to 1 fully covered.
  float GetFadeLevel() const { return fadeLevel_; }
  float GetStripHeight() const { return stripHeight_; }
  // While set, a running fade other than a fade to black is held at full
  // cover as long as sub-level streaming is active.
  void SetStreamBlack(bool on) { streamBlack_ = on; }
  bool IsStreamBlack() const { return streamBlack_; }
  // Whether sub-level streaming is active: a piece of a shown game's world
  // is on its way in.
  static bool IsStreamActive();

  // The fonts of the display, looked up again after loading (0xFF: not yet).
  static uint8_t BigFontID;
  static uint8_t SmallFontID;
  // The player interface windows are shown.
  static bool InterfaceWindowDraw;

 private:
  void BeginFade(uint32_t state, float duration, bool fromStart, float startLevel, float doneTime, bool betweenStrips);
  void BeginStrips(uint32_t state, float duration, float height, Agent_K* agent, int msg, unsigned long param);
  void ClearFade();
  void ClearStrips();
  // Sends the pending message at once when its agent resolves and it names
  // a message.
  void DeliverPending();
  void ClearPending();
  void ApplyFadeVolume();
  void UpdateFade(float dt);
  void UpdateStrips(float dt);
  void HoldWhileStreaming();
  // The viewport's rectangle in pixels.
  static void Rect(const Viewport_K* viewport, float& x, float& y, float& w, float& h);

  bool streamBlack_ = false;
  uint32_t fadeState_ = FADE_NONE;
  float fadePreDelay_ = 0.0f;
  float fadeTimer_ = 0.0f;
  float fadeDuration_ = 0.0f;
  float fadeLevel_ = 0.0f;
  bool fadeSkip_ = false;
  bool fadeBlocked_ = false;
  bool fadeBetweenStrips_ = false;
  Agent_KHdl pendingAgent_;
  int32_t pendingMsg_ = 0;
  uint32_t pendingParam_ = 0;

  float sepia_ = 0.0f;
  float sepiaTarget_ = 0.0f;

  uint32_t stripState_ = STRIP_NONE;
  float stripHeight_ = 0.0f;
  float stripTarget_ = 0.0f;
  float stripTimer_ = 0.0f;
  float stripDuration_ = 0.0f;
  bool stripSkip_ = false;
  // Kept as a handle: an agent gone before the strips end is told nothing.
  Agent_KHdl stripAgent_;
  int32_t stripMsg_ = 0;
  uint32_t stripParam_ = 0;
};
