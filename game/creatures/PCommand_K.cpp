#include "game/creatures/PCommand_K.h"

void PCommand_K::Derive(const PCommand_K& previous, float dt) {
  for (int i = 0; i < SLOT_COUNT; ++i) {
    Button& n = buttons[i];
    const Button& p = previous.buttons[i];
    // A lock outlives the source's while the button stays down, so a press
    // made during the lock is never reported once the lock ends.
    n.locked = (n.locked || p.locked) ? 1 : 0;
    if (!n.held) n.locked = 0;
    n.timeSincePress = p.timeSincePress + dt;
    n.timeSinceRelease = p.timeSinceRelease + dt;
    if (p.held && !n.held) {
      n.released = 1;
      n.timeSinceRelease = 0.0f;
    }
    if (!n.locked && !p.held && n.held) n.pressed = 1;
    n.heldTime = n.held ? p.heldTime + dt : 0.0f;
    if (n.pressed) n.timeSincePress = 0.0f;
  }
}
