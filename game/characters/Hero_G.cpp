/*
 * Creates the hero and, after the player's own registration, hands the bones to be turned to its
 * bone manipulator. With no manipulator of the expected class, none are added.
 */
#include "game/characters/Hero_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/Skel_K.h"
#include "game/creatures/CreaturesBoneManip.h"

ABC_CategoryList Hero_G::categories;

namespace {
constexpr long kPelvisTilt = 94, kHead = 82;
constexpr const char* kTailNode = "TONCUL";
}  // namespace

BaseObject_K* Hero_G::NewObject() { return NewObjectOf<Hero_G>(); }

void Hero_G::InitClass() { Player_G::InitClass(); }

void Hero_G::RegisterWithGame(Game_KHdl& game) {
  Player_G::RegisterWithGame(game);
  auto* manip = dynamic_cast<CreaturesBoneManip*>(BoneManip.GetPtr());
  if (!manip) return;
  manip->AddBone(kPelvisTilt);
  manip->AddBone(kHead);
  // The tail bone is looked up by name; a skeleton without it gets just the two fixed bones.
  if (const Skel_K* skel = manip->Skeleton())
    if (const BoneNode_K* tail = skel->FindNodeByName(Name_K(kTailNode))) manip->AddBone(skel->GetNodeIndex(tail));
}
