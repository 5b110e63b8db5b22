/*
 * Fills and copies the looks a menu style holds for each button state, and ties bitmap slots to
 * material animations. The setters write the same value into all the slots of one style. A bitmap
 * first gets a name; SetMaterial then finds that animation in the global SystemDatas, keeps its
 * material and starts it, and UpdateAnim moves it on. Both look the animation up by name, so no
 * animation pointer is held between calls.
 */
#include "game/menus/MenuStyles_G.h"

#include <cstring>

#include "engine/program/Globals.h"
#include "engine/render/MaterialAnim_K.h"
#include "engine/render/SystemDatas_K.h"

namespace {

// The order follows MENU_STYLE_SLOT, since a word's index is its slot: "PUSHED" stands at 2, which
// is STYLE_PUSHED.
constexpr const char* kStyleSlotWords[kNbStyleSlots] = {"BYDEFAULT",      "SELECTED",     "PUSHED",
                                                         "PUSHEDSELECTED", "NOTAVAILABLE", "NOTOWNED"};

// Null when the name is null or SystemDatas does not exist, so callers test the result before
// touching the animation.
MaterialAnim_K* MenuMaterialAnimOf(const Name_K& name) {
  if (name.IsNull() || !gData.SystemDatas) return nullptr;
  return gData.SystemDatas->GetMaterialByName(name).GetPtr();
}

}  // namespace

const char* StyleSlotWord(long slot) { return slot >= 0 && slot < kNbStyleSlots ? kStyleSlotWords[slot] : nullptr; }

long StyleSlotOfName(const Name_K& word) {
  for (long i = 0; i < kNbStyleSlots; ++i)
    if (Name_K(kStyleSlotWords[i]) == word) return i;
  return -1;
}

void FontStyle::SetDimensions(float ax, float ay, float aw, float ah) {
  x = ax;
  y = ay;
  width = aw;
  height = ah;
}

void FontStyle::GetDimensions(float& ax, float& ay, float& aw, float& ah) const {
  ax = x;
  ay = y;
  aw = width;
  ah = height;
}

MenuBitmap& MenuBitmap::operator=(const MenuBitmap& other) {
  if (this == &other) return *this;
  materialName = other.materialName;
  // The name is taken even when the material is not, so the two can differ until SetMaterial or
  // UpdateAnim fetches the material of the new name.
  if (other.material.GetPtr()) material = other.material;
  x = other.x;
  y = other.y;
  width = other.width;
  height = other.height;
  return *this;
}

void MenuBitmap::SetDimensions(float ax, float ay, float aw, float ah) {
  x = ax;
  y = ay;
  width = aw;
  height = ah;
}

void MenuBitmap::GetDimensions(float& ax, float& ay, float& aw, float& ah) const {
  ax = x;
  ay = y;
  aw = width;
  ah = height;
}

void MenuBitmap::SetMaterial() {
  MaterialAnim_K* anim = MenuMaterialAnimOf(materialName);
  if (!anim) return;
  material = anim->GetMaterial();
  anim->Reset();
  anim->DoStart();
}

void MenuBitmap::UpdateAnim(float dt) {
  MaterialAnim_K* anim = MenuMaterialAnimOf(materialName);
  if (!anim) return;
  material = anim->GetMaterial();
  anim->Update(dt);
}

CyclicAnimation& CyclicAnimation::operator=(const CyclicAnimation& other) {
  first = other.first;
  second = other.second;
  // Set rather than copied: a copy of a default-constructed entry, whose own flag is false, still
  // comes out defined.
  defined = true;
  return *this;
}

// Leaves forceMin as it is; the two flags are independent and can both be set.
void styleText::SetAllForceMAJ(bool b) {
  for (FontStyle& s : slots) s.forceMaj = b;
}

void styleText::SetAllForceMIN(bool b) {
  for (FontStyle& s : slots) s.forceMin = b;
}

void styleText::SetAllDimensions(float x, float y, float w, float h) {
  for (FontStyle& s : slots) s.SetDimensions(x, y, w, h);
}

void styleBitmap::SetMaterials() {
  for (MenuBitmap& b : slots)
    if (!b.materialName.IsNull() && !b.material.GetPtr()) b.SetMaterial();
}

// Writes only names and rectangles; a slot that has no material yet gets one at the next
// SetMaterials.
void styleBitmap::SetAll(const Name_K& material, float x, float y, float w, float h) {
  name = material;
  for (MenuBitmap& b : slots) b.materialName = material;
  SetAllDimensions(x, y, w, h);
}

void styleBitmap::SetAllDimensions(float x, float y, float w, float h) {
  for (MenuBitmap& b : slots) b.SetDimensions(x, y, w, h);
}

void SurroundingBitmapsStyle::SetAllPositionTheSame(const char* word) {
  // A null word is handled like an unknown one and leaves 0, both sides.
  int32_t position = 0;
  if (word && !std::strcmp(word, "RIGHT"))
    position = 1;
  else if (word && !std::strcmp(word, "LEFT"))
    position = 2;
  for (SurroundingBitmap& s : slots) s.position = position;
}

void SurroundingBitmapsStyle::SetAllDistanceTheSame(float d) {
  for (SurroundingBitmap& s : slots) s.distance = d;
}

void SurroundingBitmapsStyle::SetAllWidthTheSame(float w) {
  for (SurroundingBitmap& s : slots) s.width = w;
}

void SurroundingBitmapsStyle::SetAllHeightTheSame(float h) {
  for (SurroundingBitmap& s : slots) s.height = h;
}

void SurroundingBitmapsStyle::SetAllColorTheSame(const Color& c) {
  for (SurroundingBitmap& s : slots) s.color = c;
}
