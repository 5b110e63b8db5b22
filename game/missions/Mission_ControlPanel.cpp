/*
 * Works out the hero's sideways speed between two standing positions from their nodes' world
 * positions.
 */
#include "game/missions/Mission_ControlPanel.h"

void Mission_ControlPanel::GetStrafSpeed(unsigned char target, float time, Vec3f* speed) const {
  // The result is zeroed before the checks below, so each later early return leaves a zero speed.
  if (!speed) return;
  *speed = Vec3f(0, 0, 0);
  // Written as a negated test so that a NaN time is refused too. A valid move from x = 1 to x = 4
  // in 1.5 seconds gives x speed 2.
  if (target >= positionCount || currentPosition >= positionCount || !(time > 0.0f)) return;
  Node_K* from = positions[currentPosition].GetPtr();
  Node_K* to = positions[target].GetPtr();
  if (!from || !to || !from->GetWorldMatrixPtr() || !to->GetWorldMatrixPtr()) return;
  const Vec3f d = to->GetWorldTranslation() - from->GetWorldTranslation();
  *speed = Vec3f(d.x / time, 0, d.z / time);
}
