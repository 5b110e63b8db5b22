#pragma once
// A described menu drawn as a list of texts in a rectangle of its viewport,
// optionally over a bitmap: the items' texts are formats whose parameters an
// agent fills in. Menu3D_K is its twin, differing in a few words of the
// description, its font choice and its layout start.
#include "engine/platform/Menu_K.h"
#include "engine/render/MaterialAnim_K.h"

struct Menu2DItem : MenuItem {
  static constexpr int kMaxParams = 8;
  Name_K params[kMaxParams] = {};
  uint8_t centerX = 255, centerY = 0;
  uint8_t nbParams = 0;
  uint8_t lineUp = 0;
  float pos[2] = {0, 0};
};

class Menu2D_K : public Menu_K {
 public:
  static BaseObject_K* NewObject();
  Menu2D_K();
  ~Menu2D_K() override;

  bool LoadMenuDesc(const char* path, long) override;
  long AddItem(const Menu2DItem& item);
  void InitMenu(long first) override;
  void InitMenuDisplay();
  // The item's text with its parameters' values; at most 127 characters.
  void MakeString(unsigned long index, char* out);
  void UpdateItems(bool, bool) override;
  void Update(float) override;
  void ActivateMenu(unsigned char viewport) override;
  void DeactivateMenu() override;
  void Draw(const Viewport_K* viewport) override;
  using Menu_K::Draw;

  const Menu2DItem& GetItem(long i) const { return menuItems_[i]; }
  // The rectangle of the items: left, top, right, bottom, in pixels.
  const float* GetRect() const { return rect_; }
  float GetTextScale() const { return textScale_; }
  float GetPulse() const { return pulse_; }
  uint8_t GetFont() const { return font_; }
  uint8_t GetStartLine() const { return startLine_; }
  // The colours drawn: 0 normal, 1 normal end, 2 select, 3 select end, 4
  // grey, 5 grey end; and the back colour.
  const float* GetColour(int i) const { return shown_[i]; }
  const float* GetBackColour() const { return shownBack_; }
  // The height of a text line of the menu's font.
  float LineHeight() const;

 protected:
  // True for the twin, whose description and layout differ.
  bool threeD_ = false;
  // The text scale before the rectangle is computed.
  float baseTextScale_ = 1.05f;

 private:
  void LoadItem(class DescWords_K& words);
  // The rectangle becomes the screen box of the object node's surface, seen
  // through the world's camera for that node, in the viewport x, y, w, h.
  void FitSurface(float x, float y, float w, float h);
  void RepointItems();

  uint8_t startLine_ = 0;
  float rect_[4] = {0, 0, 0, 0};
  float textScale_ = 1.05f;
  DynArray_K<Menu2DItem, 32, 1, 1, 4> menuItems_;
  MaterialAnim_KHdl bitmap_;
  Node_KHdl bitmapObject_;
  float pulse_ = 0.7f;
  uint8_t font_ = 0;
  // The colours as the description gives them, and as drawn (halved once by
  // InitMenu, however often it runs).
  float colours_[6][3] = {{1.0f, 0.5f, 0.5f}, {0.5f, 0.25f, 0.25f}, {1.0f, 1.0f, 1.0f},
                          {1.0f, 0.5f, 0.5f}, {0.5f, 0.25f, 0.25f}, {0.25f, 0.125f, 0.125f}};
  float back_[4] = {1.0f, 0.0f, 0.0f, 0.5f};
  float shown_[6][3] = {};
  float shownBack_[4] = {};
};

// Expands fmt with the integer values (one for each conversion) into out,
// within size - 1 characters: "%d", "%i", "%u", "%x", "%X" with their flags,
// width and precision, and "%%"; any other conversion, or one without a
// value left, is copied as it stands.
void FormatMenuText(char* out, unsigned long size, const char* fmt, const long* values, long nbValues);
