/*
 * Reports no switch hit for any action, and SwitchAction has no effect.
 */
#include "game/objects/IT_Switch.h"

bool IT_Switch::CollisionWithPlayer(unsigned long, const Vec3f&) { return false; }
void IT_Switch::SwitchAction() {}
