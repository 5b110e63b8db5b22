#pragma once
// What the level flow in the core asks of the head-up display objects above
// it: the screen fader, the cinema strips and the sepia filter, and the few
// fields of the shared display that the logic agents set. The display's
// classes implement it; the core reaches the shared display through the
// script manager's handle and this interface.
#include "engine/agents/ABC_Agent.h"
#include "engine/program/Game_K.h"

class HudLink_G {
 public:
  // Fade states.
  enum : unsigned long {
    FADE_NONE = 0,
    FADE_FROM_BLACK = 1,
    FADE_TO_BLACK = 2,
    FADE_BLACK = 3,
    FADE_FROM_WHITE = 5,
    FADE_TO_WHITE = 6,
    FADE_WHITE = 7
  };
  // Strip states.
  enum : unsigned long { STRIP_NONE = 0, STRIP_IN = 1, STRIP_OUT = 2, STRIP_SHOWN = 3 };
  // The pre-delay of a blocked fader, and of a screen held until the next
  // fade starts.
  static constexpr float kHeldPreDelay = 1.0e12f;

  virtual ~HudLink_G() = default;

  // A fade of the given duration (0: at once); when it ends the agent, when
  // it resolves, gets the message with the parameter.
  virtual void StartFadeToBlack(float duration, Agent_KHdl agent, int msg, unsigned long param, bool restart,
                                bool white, bool betweenStrips) = 0;
  virtual void StartFadeFromBlack(float duration, Agent_KHdl agent, int msg, unsigned long param, bool restart,
                                  bool white, bool betweenStrips) = 0;
  // With true the pending message is delivered; every fade stops.
  virtual void DisableFade(bool deliver) = 0;
  virtual void SetBlackScreen() = 0;
  virtual void SetBlockFader(bool block) = 0;
  virtual bool IsFaderBlocked() const = 0;
  virtual void StopSepiaFilter(float value, float target) = 0;
  virtual void HideInGameWindows(bool hide) = 0;
  virtual unsigned long GetFadeState() const = 0;
  virtual float GetSepiaLevel() const = 0;
  virtual unsigned long GetStripState() const = 0;
  virtual float GetFadePreDelay() const = 0;
  virtual void SetFadePreDelay(float seconds) = 0;
  // The cinema strips grow in to the height (a fraction of the viewport's)
  // or shrink from it; at the end the agent, when given, gets the message.
  virtual void StartStripOn(float, float, Agent_K*, int, unsigned long) {}
  virtual void StartStripOff(float, float, Agent_K*, int, unsigned long) {}

  // Shows the display on viewport n (6: the whole screen).
  virtual void ActivateDatas(long) {}
  // The shared display's own; the others do nothing.
  virtual void InitInGame3D(const Game_KHdl&) {}
  virtual void GameActivated() {}
  // A player's own display: the player it belongs to, its number in the
  // game and the game; its sight page stores whether it is to be drawn.
  virtual void SetPlayer(const Agent_KHdl&, long, const Game_KHdl&) {}
  virtual void RefreshSightPage() {}

  // The loading screen is up (cleared when a menu starts).
  bool loadingScreen = false;
  // A press-start or tutorial dialog is about to open (a cut-scene that
  // allows it is skipped for it).
  bool dialogOpening = false;
  // The logic agent of the running level.
  Agent_KHdl logicAgent;
};

// The loading screen, as the level flow ends it.
class LoadingLink_G {
 public:
  virtual ~LoadingLink_G() = default;
  virtual void EndDrawLoadingBitmap() = 0;
};
