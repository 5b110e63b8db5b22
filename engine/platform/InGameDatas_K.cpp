/*
 * Turns a description text into a list of interface items and puts that list in and out of a
 * viewport's drawing. LoadDataDesc finds the text resource and walks it once, front to back,
 * through one DescWords_K; LoadItem shares that reader, so a helper must leave it just past what
 * it consumed. Loading adds to the items already held and leaves the object without a viewport, so
 * SetViewport or ActivateDatas has to follow. Both set the viewport index first and then call
 * RecalcPositions, the hook where a derived class places its items.
 */
#include "engine/platform/InGameDatas_K.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Txt_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/platform/ViewportIndex_K.h"

namespace {

using viewport_index_k::kNoViewport;

// A zero byte counts as a blank, so one embedded in the text separates words instead of ending the
// reading.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

// Cuts to size - 1 bytes and terminates: HELLO into 4 bytes gives HEL. With size 0 nothing is
// written, as not even the terminator fits.
void CopyCut(char* out, unsigned long size, const char* from, unsigned long n) {
  if (!size) return;
  if (n > size - 1) n = size - 1;
  std::memcpy(out, from, n);
  out[n] = 0;
}

// The interface items' button words, in the order of their glyphs.
const char* const kItemGlyphs[] = {"ITEM_CROSS", "ITEM_CIRCLE", "ITEM_SQUARE", "ITEM_TRIANGLE",
                                   "ITEM_UPDOWN", "ITEM_LEFTRIGHT", "ITEM_DIRPAD", "ITEM_L1",
                                   "ITEM_R1", "ITEM_L2", "ITEM_R2", nullptr};
// Runs parallel to kItemGlyphs without its closing null: a word added there needs its code at the
// same place here.
const unsigned char kItemCodes[] = {128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138};

// Consumes three words; 255 becomes 1.0, and values outside 0 to 255 are not clamped.
void ReadColor(DescWords_K& w, float* rgb) {
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<float>(w.Integer()) / 255.0f;
}

}  // namespace

// ------------------------------------------------------------------- words

void DescWords_K::SkipBlanks() {
  while (p_ < end_ && IsBlank(*p_)) ++p_;
}

bool DescWords_K::AtEnd() {
  SkipBlanks();
  return p_ >= end_;
}

// A word too long for out is cut but consumed whole, so the next call starts at the following
// word. In keyword mode NAME{ gives NAME and leaves the brace to be read; the p_ > s test lets a
// word that opens with a brace take it, otherwise the reader would never advance.
bool DescWords_K::Next(char* out, unsigned long size, bool keyword) {
  SkipBlanks();
  if (p_ >= end_) {
    CopyCut(out, size, "", 0);
    return false;
  }
  const char* s = p_;
  while (p_ < end_ && !IsBlank(*p_) && !(keyword && *p_ == '{' && p_ > s)) ++p_;
  CopyCut(out, size, s, static_cast<unsigned long>(p_ - s));
  return true;
}

bool DescWords_K::SeekBrace() {
  while (p_ < end_ && *p_ != '{') ++p_;
  if (p_ >= end_) return false;
  ++p_;
  return true;
}

// Blanks inside are kept: { BIG FONT } gives BIG FONT. With no closing brace the rest of the text
// is taken and the result is still true; with no opening one the reader is left at the end.
bool DescWords_K::Braced(char* out, unsigned long size) {
  CopyCut(out, size, "", 0);
  if (!SeekBrace()) return false;
  const char* s = p_;
  while (p_ < end_ && *p_ != '}') ++p_;
  const char* e = p_;
  if (p_ < end_) ++p_;
  while (s < e && IsBlank(*s)) ++s;
  while (e > s && IsBlank(e[-1])) --e;
  CopyCut(out, size, s, static_cast<unsigned long>(e - s));
  return true;
}

// An empty pair of quotes still returns true, and an unclosed quote runs to the end of the text.
bool DescWords_K::Quoted(char* out, unsigned long size) {
  SkipBlanks();
  if (p_ < end_ && *p_ == '"') {
    const char* s = ++p_;
    while (p_ < end_ && *p_ != '"') ++p_;
    CopyCut(out, size, s, static_cast<unsigned long>(p_ - s));
    if (p_ < end_) ++p_;
    return true;
  }
  return Next(out, size);
}

long DescWords_K::Integer() {
  char w[32];
  Next(w, sizeof w);
  return std::strtol(w, nullptr, 10);
}

float DescWords_K::Number() {
  char w[32];
  Next(w, sizeof w);
  return std::strtof(w, nullptr);
}

void DescWords_K::SkipPast(const char* word) {
  char w[ItemData::kTextSize];
  while (Next(w, sizeof w) && std::strcmp(w, word)) {
  }
}

// The closing brace must stand as a word of its own: in OK} it is taken as text and the block goes
// on.
void DescWords_K::TextBlock(char* text, unsigned long size, const char* const* glyphs, const unsigned char* codes) {
  char w[ItemData::kTextSize];
  text[0] = 0;
  if (!SeekBrace()) return;
  while (Next(w, sizeof w) && std::strcmp(w, "}")) AppendDescWord(text, size, w, glyphs, codes);
}

void DescWords_K::NameBlock(Name_K* names, uint8_t& count, int max) {
  char w[ItemData::kTextSize];
  if (!SeekBrace()) return;
  // Names beyond max are read and dropped, so that the reader still ends past the closing brace.
  while (Next(w, sizeof w) && std::strcmp(w, "}"))
    if (count < max) names[count++] = Name_K(w);
}

const Txt_K* DescWords_K::Find(const char* path) {
  ClassManager_K* cm = gCore->ClassMgr;
  return cm ? dynamic_cast<const Txt_K*>(cm->GetPtr(cm->GetResourceObject(path))) : nullptr;
}

// With size 8, PRESS followed by START gives PRESS S: the space makes 6 characters, and one more
// fits before the terminator. A full text gets neither space nor word.
void AppendDescWord(char* text, unsigned long size, const char* word, const char* const* glyphs,
                    const unsigned char* codes) {
  char glyph[2] = {0, 0};
  for (int i = 0; glyphs && glyphs[i]; ++i)
    if (!std::strcmp(word, glyphs[i])) {
      glyph[0] = static_cast<char>(codes[i]);
      word = glyph;
      break;
    }
  unsigned long n = std::strlen(text);
  if (n && n + 1 < size) text[n++] = ' ', text[n] = 0;
  const unsigned long room = n + 1 < size ? size - 1 - n : 0;
  unsigned long len = std::strlen(word);
  if (len > room) len = room;
  std::memcpy(text + n, word, len);
  text[n + len] = 0;
}

// ------------------------------------------------------------------- items

BaseObject_K* InGameDatas_K::NewObject() { return NewObjectOf<InGameDatas_K>(); }

InGameDatas_K::~InGameDatas_K() {
  if (gCore->MainRdr && IsActive()) {
    VpUnRegister();
    Deactivate();
  }
  items_.Flush();
}

void InGameDatas_K::SetViewport(long viewport) {
  SetViewportIndex(viewport);
  RecalcPositions();
}

// An active object ignores the call, viewport included; SetViewport is the way to move it.
void InGameDatas_K::ActivateDatas(long viewport) {
  if (IsActive()) return;
  SetViewportIndex(viewport);
  RecalcPositions();
  VpRegister();
  Activate();
}

void InGameDatas_K::DeactivateDatas() {
  if (!IsActive()) return;
  VpUnRegister();
  Deactivate();
}

bool InGameDatas_K::LoadDataDesc(const char* path) {
  const Txt_K* txt = DescWords_K::Find(path);
  if (!txt) return false;
  // A resource with a null text becomes an empty range, which loads no item but still returns
  // true.
  DescWords_K words(txt->GetText(), txt->GetText() ? txt->GetTextSize() : 0);
  char w[ItemData::kTextSize];
  while (words.Next(w, sizeof w))
    if (!std::strcmp(w, "ITEM")) LoadItem(words);
  SetViewportIndex(kNoViewport);
  return true;
}

void InGameDatas_K::LoadItem(DescWords_K& words) {
  char w[ItemData::kTextSize];
  words.SkipPast("{");
  ItemData item;
  SystemDatas_K* sys = gCore->SystemDatas;
  // Unknown words fall through the chain and are skipped. An item whose closing brace is missing
  // is still added with what was read.
  while (words.Next(w, sizeof w, true) && std::strcmp(w, "}")) {
    if (!std::strcmp(w, "NAME")) {
      words.TextBlock(item.text, sizeof item.text, kItemGlyphs, kItemCodes);
    } else if (!std::strcmp(w, "PARAM")) {
      words.NameBlock(item.params, item.nbParams, ItemData::kMaxParams);
    } else if (!std::strcmp(w, "KEYWORD")) {
      words.Braced(w, sizeof w);
      item.keyword = Name_K(w);
    } else if (!std::strcmp(w, "ALIGN")) {
      words.Next(w, sizeof w);
      // The centred values are both sides together: HCENTER is 4 | 8 and VCENTER 0x10 | 0x20.
      // Flags accumulate, so LEFT followed by RIGHT also means centred.
      static const struct {
        const char* word;
        uint8_t flags;
      } kAlign[] = {{"LEFT", 4}, {"RIGHT", 8}, {"HCENTER", 12}, {"TOP", 0x10}, {"BOTTOM", 0x20}, {"VCENTER", 0x30}};
      for (const auto& a : kAlign)
        if (!std::strcmp(w, a.word)) item.flags |= a.flags;
    } else if (!std::strcmp(w, "HIDE") || !std::strcmp(w, "GREY")) {
      // The flag has to be picked before the next read overwrites w with TRUE or another word.
      const uint8_t flag = w[0] == 'H' ? ItemData::kHidden : ItemData::kGrey;
      words.Next(w, sizeof w);
      if (!std::strcmp(w, "TRUE")) item.flags |= flag;
    } else if (!std::strcmp(w, "ICON")) {
      words.Braced(w, sizeof w);
      if (sys) item.icon = sys->GetMaterialByName(Name_K(w));
    } else if (!std::strcmp(w, "START_COLOR")) {
      ReadColor(words, item.startColor);
    } else if (!std::strcmp(w, "END_COLOR")) {
      ReadColor(words, item.endColor);
    } else if (!std::strcmp(w, "FONT")) {
      words.Braced(w, sizeof w);
      const long id = sys ? sys->GetFontId(Name_K(w)) : -1;
      // The field is one byte, so 255 stands for a font that was not found or whose id does not
      // fit.
      item.font = id >= 0 && id < 255 ? static_cast<uint8_t>(id) : 255;
    } else if (!std::strcmp(w, "CENTER")) {
      item.centerX = static_cast<uint8_t>(words.Integer());
      item.centerY = static_cast<uint8_t>(words.Integer());
      item.flags |= ItemData::kCentred;
    } else if (!std::strcmp(w, "SCALE")) {
      item.scale = words.Number();
    }
  }
  items_.Add(item);
}
