#pragma once
// What a creature is told to do in one frame, in the shape of a game pad:
// which action buttons are held, which went down or up this frame and for how
// long, and where the sticks point. A player's input and the AI commands fill
// the same record, so the state functions read one form whoever steers the
// creature. Copied by value; the mover keeps last frame's copy to derive the
// edges and timers of the new one.
#include <cstdint>

#include "engine/core/Math3D_K.h"

struct PCommand_K {
  // The slots, each named after the player's input action that fills it.
  enum Slot : int {
    FIGHT = 0,
    JUMP,
    CONTEXT,
    DASH,
    HUD,
    SEARCH,
    CONTEXT_AGRIP,
    CONTEXT_USE,
    CONTEXT_UNUSE,
    MINIGAME_0,
    MINIGAME_1,
    MINIGAME_2,
    MINIGAME_3,
    MINIGAME_4,
    MINIGAME_5,
    MINIGAME_6,
    MINIGAME_7,
    SLOT_COUNT
  };

  struct Button {
    // Seconds held; 0 while released.
    float heldTime = 0.0f;
    // Seconds since the last press, 0 in the frame of a press.
    float timeSincePress = 0.0f;
    // Seconds since the last release, 0 in the frame of a release.
    float timeSinceRelease = 0.0f;
    // Down this frame: the only field a source sets.
    uint8_t held = 0;
    // Went down this frame, and not locked.
    uint8_t pressed = 0;
    // Went up this frame.
    uint8_t released = 0;
    // A press is not reported; once set it stays set while the button is held.
    uint8_t locked = 0;
  };

  // Derives every slot's edges and timers from the previous frame's record:
  // called once a frame after the source filled this one and before any
  // state reads it.
  void Derive(const PCommand_K& previous, float dt);

  Button buttons[SLOT_COUNT];
  // The movement stick as the source gives it (pad space for a player).
  Vec3f stick{0, 0, 0};
  Vec3f cameraStick{0, 0, 0};
  // The wanted movement in world space, horizontal; states steer with it.
  Vec3f moveDir{0, 0, 0};
  // Cleared by every source, read by no creature.
  uint8_t spare = 0;
};
