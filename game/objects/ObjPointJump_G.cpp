/*
 * Reads a jump point's position from its node; the jump and landing notices do nothing.
 */
#include "game/objects/ObjPointJump_G.h"

void ObjPointJump_G::GetPos(Vec3f* out) {
  Node_K* n = node.GetPtr();
  // Without a usable node the caller's value stays in out, and no failure is reported.
  if (out && n && n->GetWorldMatrixPtr()) *out = n->GetWorldTranslation();
}
void ObjPointJump_G::PlayerJustJump(Player_G*) {}
void ObjPointJump_G::PlayerJustLanded(Player_G*) {}
