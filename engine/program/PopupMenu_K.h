#pragma once
// The development overlay menu: a tree of pages of items drawn at the top
// left of the screen while a pad holds the menu button, browsed with the
// directional buttons. Each item switches a debug flag, a renderer setting or
// a camera. The console drives it; nothing happens unless the popup flag of
// the program flags is set. The game adds its own pages with the same
// building operations the constructor uses.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Memory_K.h"

class PopupItem_K;
using PopupProc_K = void (*)(PopupItem_K* item);

class PopupItem_K {
 public:
  static constexpr int32_t kPageId = -1;
  static constexpr int32_t kSeparatorId = -2;
  static constexpr int kTextSize = 32;

  virtual ~PopupItem_K() = default;
  bool IsPage() const { return id == kPageId; }
  bool IsSeparator() const { return id == kSeparatorId; }

  PopupProc_K action = nullptr;     // run when the item is chosen
  PopupProc_K stateProc = nullptr;  // refreshes state before each drawing
  int32_t id = 0;
  char text[kTextSize] = {};
  int32_t child = -1;  // the page it opens
  int32_t state = -1;  // -1 no mark, 0 off, 1 on
  uint32_t value = 0;  // the parameter; for a page item, 1 while its page is open
  uint32_t* word = nullptr;
};

struct PopupPage_K {
  DynArray_K<PopupItem_K, 32> items;
  uint32_t word = 0;
  int32_t parent = -1;
  int32_t cursor = 0;
};

// Items switching this word are not wanted in this build and are left out.
extern uint32_t TrashbinFlag;

class PopupMenu_K : public MemObject_K {
 public:
  static constexpr int kPads = 8;

  // Builds the engine's pages.
  PopupMenu_K();
  virtual ~PopupMenu_K() = default;

  virtual void Update(float dt);
  // Draws the root page and the pages open from it at (x, y).
  virtual void Show(float x, float y);
  virtual void DrawPage(float x, float y, int page);
  virtual void AddSeparator();
  virtual void AddItem(int32_t id, const char* text, PopupProc_K action, PopupProc_K stateProc, uint32_t value,
                       uint32_t* word);
  // Appends an item opening a new page and makes that page the one built.
  virtual void PushSubItem(const char* text, int& page, int& item);
  virtual void PushSubItem(const char* text);
  // Goes back to the parent page; a page left empty is removed with its item.
  virtual void PopSubItem();
  // Removes an item; one that opens a page removes that page and those below.
  virtual void RemoveItem(int page, int index);
  virtual PopupItem_K* FindItem(int32_t id);

  int GetNbPages() const { return static_cast<int>(pages_.GetSize()); }
  PopupPage_K& GetPage(int i) { return pages_[i]; }
  int GetBuiltPage() const { return built_; }
  int GetShownPage() const { return shown_; }
  bool IsVisible() const { return visible_ != 0; }

  // The previous state of each direction of each pad.
  static uint8_t bOldUp[kPads];
  static uint8_t bOldDown[kPads];
  static uint8_t bOldRight[kPads];
  static uint8_t bOldLeft[kPads];

 private:
  PopupItem_K* NewItem();
  void RemovePage(int page);
  void MoveCursor(PopupPage_K& page, int step);
  void Choose();
  void Back();

  DynArray_K<PopupPage_K, 32> pages_;
  int built_ = 0;
  int shown_ = 0;
  uint8_t visible_ = 0;
};

// Item functions.
void ItemProc_Flag(PopupItem_K* item);
void ItemState_Flag(PopupItem_K* item);
void ItemProc_LightingType(PopupItem_K* item);
void ItemState_LightingType(PopupItem_K* item);
void ItemProc_RendererEffects(PopupItem_K* item);
void ItemState_RendererEffects(PopupItem_K* item);
void ItemProc_SetCameraUser(PopupItem_K* item);
void ItemState_SetCameraUser(PopupItem_K* item);
void ItemState_None(PopupItem_K* item);
