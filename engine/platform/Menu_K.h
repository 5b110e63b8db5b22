#pragma once
// The engine's own simple menus: a vertical list of items read from a text
// description, with a selection and a scrolling window of lines. The two
// creatable kinds (Menu2D_K, Menu3D_K) hold the items, read the description,
// lay out and draw.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/Name_K.h"
#include "engine/scene/Node_K.h"

// The part of an item every kind shares.
struct MenuItem {
  enum Flags : uint8_t {
    kSelectable = 1,
    kHidden = 2,
    kGrey = 4,
    kAlignLeft = 8,
    kAlignRight = 0x10,
    kCentred = 0x18,
    kPlaced = 0x38,
  };
  static constexpr unsigned long kTextSize = 128;
  char text[kTextSize] = "ITEM_NAME";
  Name_K keyword{"ITEM_KEYWORD"};
  Name_K next{"ITEM_NEXT"};
  Name_K previous{"ITEM_PREC"};
  uint8_t flags = 0;
};

class Menu_K : public ManipulatorDraw_K {
 public:
  // Bits of the type word; the low four bits hold the scroll kind.
  enum Type : uint8_t { kScrollFixe = 1, kScrollAnim = 2, kScrollMask = 0xF, kMenuLoop = 0x10 };

  Menu_K() { SetViewportIndex(-1); }
  ~Menu_K() override;
  void Init() override;

  virtual void ActivateMenu(unsigned char viewport);
  virtual void DeactivateMenu();
  virtual void UpdateItems(bool, bool) {}
  virtual bool LoadMenuDesc(const char*, long) { return false; }
  virtual void SetExtraFontID(unsigned char font) { extraFont_ = font; }
  // The window starts at the top; the selection is the first item from
  // first on that can be selected (the item count when none can).
  virtual void InitMenu(long first);
  void Update(float) override {}
  void Draw(const Viewport_K*) override {}
  using ManipulatorDraw_K::Draw;

  // Moves the window so that it holds the selection, then lays it out.
  void UpdateDisplayInfo(bool a, bool b);

  long GetNbItems() const { return items_.GetSize(); }
  const MenuItem& GetMenuItem(long i) const { return *items_[i]; }
  long GetCurrent() const { return current_; }
  void SetCurrent(long i) { current_ = static_cast<int16_t>(i); }
  long GetFirstSelectable() const { return firstSelectable_; }
  long GetFirstShown() const { return firstShown_; }
  long GetShownLines() const { return shownLines_; }
  long GetVisibleLines() const { return visibleLines_; }
  uint8_t GetType() const { return type_; }
  uint8_t GetExtraFont() const { return extraFont_; }
  void SetAgent(const BaseObject_KHdl& agent) { agent_ = agent; }
  const BaseObject_KHdl& GetWorld() const { return world_; }
  const Node_KHdl& GetObjectNode() const { return objectNode_; }

 protected:
  DynArray_K<MenuItem*, 32, 0, 0, 4> items_;
  int16_t visibleLines_ = 0;
  uint16_t shownLines_ = 0;
  BaseObject_KHdl world_;
  BaseObject_KHdl agent_;
  int16_t current_ = 0;
  int16_t firstSelectable_ = 0;
  int16_t firstShown_ = 0;
  uint8_t type_ = 0;
  uint8_t extraFont_ = 255;
  Node_KHdl objectNode_;
};
