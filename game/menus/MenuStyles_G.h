#pragma once
// The named looks of the menu buttons. A button keeps no look of its own: it
// holds the indices of styles kept by its menu manager, one style per aspect
// (text, box, bitmap, bitmap tint, images beside the text, pulsing text),
// and every style holds one look per button state, so a button changes look
// by picking another slot of the same styles. A style whose name id is 0 is
// an empty record.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "engine/core/Name_K.h"
#include "engine/render/Material_K.h"

// The button states a style has a look for, in slot order.
enum MENU_STYLE_SLOT : int {
  STYLE_BYDEFAULT = 0,
  STYLE_SELECTED = 1,
  STYLE_PUSHED = 2,
  STYLE_PUSHEDSELECTED = 3,
  STYLE_NOTAVAILABLE = 4,
  STYLE_NOTOWNED = 5,
};
inline constexpr int kNbStyleSlots = 6;

// The script word of a slot ("BYDEFAULT" .. "NOTOWNED"), null outside them.
const char* StyleSlotWord(long slot);
// The slot a script word names (as a name id, so without regard to case);
// -1 for none.
long StyleSlotOfName(const Name_K& word);

// The look of a text in one state.
struct FontStyle {
  bool forceMin = false;  // kept and copied with the look; nothing draws by it
  bool forceMaj = false;  // a text with two forms shows its upper-case one
  float size = 1.0f;
  Color color{0.0f, 0.0f, 0.0f, 1.0f};
  bool shadow = false;
  Color shadowColor{0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t font = 0;  // 0 the big font, 1 the small one
  // The text's rectangle inside the button, in fractions of the button.
  float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;

  void SetDimensions(float ax, float ay, float aw, float ah);
  void GetDimensions(float& ax, float& ay, float& aw, float& ah) const;
};

// A framed box in one state: a box kind of the HUD's drawing (0 none) and
// its colour.
struct BoxStyle {
  int32_t kind = 0;
  Color color{0.0f, 0.0f, 0.0f, 1.0f};
};

// An image in one state: the material animation it shows, by name, and the
// material that animation drives once bound.
struct MenuBitmap {
  Name_K materialName;
  Material_KHdl material;
  float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;

  MenuBitmap() = default;
  MenuBitmap(const MenuBitmap& other) { *this = other; }
  // Takes the name and the rectangle; the material only when the source's
  // still resolves, so a stale handle never replaces a live one.
  MenuBitmap& operator=(const MenuBitmap& other);

  void SetDimensions(float ax, float ay, float aw, float ah);
  void GetDimensions(float& ax, float& ay, float& aw, float& ah) const;
  // Binds the material of the named animation and plays the animation from
  // its start; an unknown name changes nothing.
  void SetMaterial();
  // Advances the named animation by dt seconds, looking it up again (a
  // library may have gone since the last frame).
  void UpdateAnim(float dt);
};

// The tint of a bitmap in one state; the neutral colour shows it as it is.
struct MenuBitmapColor {
  Color color{0.5f, 0.5f, 0.5f, 1.0f};
};

// An image drawn beside a button's text in one state.
struct SurroundingBitmap {
  int32_t position = 0;  // 0 both sides, 1 right only, 2 left only
  float width = 0.0f;  // kept; the drawing uses the height for both
  float height = 0.0f;  // in fractions of the dialog
  float distance = 0.05f;  // from the text, in fractions of the dialog's width
  Name_K materialName;
  Material_KHdl material;
  Color color{0.0f, 0.0f, 0.0f, 0.0f};
};

// A text pulsing between two looks in one state.
struct CyclicAnimation {
  FontStyle first;
  FontStyle second;
  bool defined = false;

  CyclicAnimation() = default;
  CyclicAnimation(const FontStyle& a, const FontStyle& b) : first(a), second(b), defined(true) {}
  CyclicAnimation(const CyclicAnimation& other) { *this = other; }
  // An entry that is assigned is defined.
  CyclicAnimation& operator=(const CyclicAnimation& other);
};

// The named text style.
struct styleText {
  Name_K name;
  FontStyle slots[kNbStyleSlots];
  bool scroll = false;  // a text too long scrolls instead of shrinking

  void SetAllForceMAJ(bool b);
  void SetAllForceMIN(bool b);
  void SetAllDimensions(float x, float y, float w, float h);
};

// The named box style.
struct styleBox {
  Name_K name;
  BoxStyle slots[kNbStyleSlots];
  float cornerScale = 1.0f;
};

// A named style of six looks of one kind. Assigning one keeps the
// destination's name when the source has none.
template <class T>
struct MenuStyle {
  Name_K name;
  T slots[kNbStyleSlots];

  MenuStyle() = default;
  MenuStyle(const MenuStyle& other) { *this = other; }
  MenuStyle& operator=(const MenuStyle& other) {
    if (this == &other) return *this;
    if (!other.name.IsNull()) name = other.name;
    for (int i = 0; i < kNbStyleSlots; ++i) slots[i] = other.slots[i];
    return *this;
  }
};

// The named bitmap style.
struct styleBitmap : MenuStyle<MenuBitmap> {
  // Binds every named slot whose material does not resolve yet; a slot
  // already bound keeps its animation running.
  void SetMaterials();
  // Names the style and its six images alike, all in one rectangle.
  void SetAll(const Name_K& material, float x, float y, float w, float h);
  void SetAllDimensions(float x, float y, float w, float h);
};

// The named bitmap tint style.
struct styleBitmapColor {
  Name_K name;
  MenuBitmapColor slots[kNbStyleSlots];
};

// The named style of the images beside a text.
struct SurroundingBitmapsStyle {
  SurroundingBitmap slots[kNbStyleSlots];
  Name_K name;

  // "BOTH", "RIGHT" or "LEFT", with their case; any other word sets both
  // sides.
  void SetAllPositionTheSame(const char* word);
  void SetAllDistanceTheSame(float d);
  void SetAllWidthTheSame(float w);
  void SetAllHeightTheSame(float h);
  void SetAllColorTheSame(const Color& c);
};

// The named pulsing-text style.
struct CyclicAnimationStyle {
  Name_K name;
  CyclicAnimation slots[kNbStyleSlots];
};
