#pragma once
// A drawing manipulator holding the interface items of a text description
// file (texts with button glyphs, icons, colours, alignment, fonts) that the
// head-up display and the menus derive from and draw; it registers in a
// viewport's draw list while active. The description is outside input: a bad
// file leaves the items it could read, never more than the fields hold.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/Name_K.h"
#include "engine/render/MaterialAnim_K.h"

class Txt_K;

// The blank-separated words of a description text, read in turn.
class DescWords_K {
 public:
  DescWords_K(const char* text, unsigned long size) : p_(text), end_(text + size) {}
  // The next word into out (cut to size - 1 bytes); false at the end. An
  // item's keyword ends at a "{" too, which stays to be read.
  bool Next(char* out, unsigned long size, bool keyword = false);
  // The text between the next "{" and the following "}", found character by
  // character and trimmed; false when the text ends first.
  bool Braced(char* out, unsigned long size);
  // A name: the text between double quotes when the next word opens with
  // one, else the word.
  bool Quoted(char* out, unsigned long size);
  // The next word as an integer (0 when it reads as none).
  long Integer();
  float Number();
  bool AtEnd();
  // Skips the words up to and with word.
  void SkipPast(const char* word);
  // A "{" words "}" block, its "{" found character by character: the words
  // joined into text (see AppendDescWord), or each word's name appended to
  // names while fewer than max are held.
  void TextBlock(char* text, unsigned long size, const char* const* glyphs, const unsigned char* codes);
  void NameBlock(Name_K* names, uint8_t& count, int max);

  // The text resource of a data-base path, or null when none is loaded.
  static const Txt_K* Find(const char* path);

 private:
  void SkipBlanks();
  // Past the next "{"; false when the text ends first.
  bool SeekBrace();
  const char* p_;
  const char* end_;
};

// Appends word to text (at most size - 1 bytes), after a space unless text is
// empty; a word found in glyphs (a list ending with a null) becomes the one
// character 128 + its index in codes.
void AppendDescWord(char* text, unsigned long size, const char* word, const char* const* glyphs,
                    const unsigned char* codes);

// One interface item.
struct ItemData {
  enum Flags : uint8_t {
    kHidden = 1,
    kGrey = 2,
    kAlignLeft = 4,
    kAlignRight = 8,
    kAlignTop = 0x10,
    kAlignBottom = 0x20,
    kCentred = 0x40,
  };
  static constexpr int kMaxParams = 4;
  static constexpr unsigned long kTextSize = 128;

  MaterialAnim_KHdl icon;
  Name_K keyword{"NO_DATAS"};
  char text[kTextSize] = "NO_DATAS";
  Name_K params[kMaxParams] = {Name_K(""), Name_K(""), Name_K(""), Name_K("")};
  int32_t values[kMaxParams] = {0, 0, 0, 0};
  uint8_t nbParams = 0;
  uint8_t flags = 0;
  float pos[2] = {0, 0};
  uint8_t centerX = 255, centerY = 0;
  uint8_t font = 0;
  float startColor[3] = {1.0f, 1.0f, 1.0f};
  float endColor[3] = {0.5f, 0.5f, 0.5f};
  float scale = 1.0f;
};

class InGameDatas_K : public ManipulatorDraw_K {
 public:
  static BaseObject_K* NewObject();
  ~InGameDatas_K() override;

  virtual void RecalcPositions() {}
  // Reads the items of the text resource at path; false when there is none.
  virtual bool LoadDataDesc(const char* path);
  void Update(float) override {}
  void Draw(const Viewport_K*) override {}
  using ManipulatorDraw_K::Draw;

  void SetViewport(long viewport);
  void ActivateDatas(long viewport);
  void DeactivateDatas();

  long GetNbItems() const { return items_.GetSize(); }
  ItemData& GetItem(long i) { return items_[i]; }
  const ItemData& GetItem(long i) const { return items_[i]; }

 protected:
  DynArray_K<ItemData, 8, 1, 1, 4> items_;

 private:
  void LoadItem(DescWords_K& words);
};
