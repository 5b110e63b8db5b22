/*
 * Gives the jump point's place from its node; the jump and landing notices do nothing.
 */
#include "game/objects/services/ObjPointJump_G.h"

bool ObjPointJump_G::GetPos(Vec3f* out) {
  Node_K* n = node.GetPtr();
  if (!n || !n->GetWorldMatrixPtr()) return false;
  if (out) *out = n->GetWorldTranslation();
  return true;
}
void ObjPointJump_G::PlayerJustJump(Player_G*) {}
void ObjPointJump_G::PlayerJustLanded(Player_G*) {}
