/*
 * Keeps the texts of the loaded language in a pool of fixed chunks and finds them by number
 * through a sorted table of packed words. SetLanguage empties the table, records the new language
 * and queues console commands that source its script; AddString fills the table and TT reads it.
 * Both refuse to work while LangLoaded is negative. FreeLanguage clears table, chunks and CurChar
 * together, since the entries hold offsets into the chunks.
 */
#include "engine/platform/Language_K.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"
#include "engine/platform/SoundManager_K.h"

// Every state starts at 0, so no language is offered until ValidLanguage marks it. The searches
// below stop at the LANG_COUNT row, which must stay last.
LangValidEntry_K LangValid[LANG_COUNT + 1] = {
    {LANG_JAPANESE, 0, "PATCH_STR_LANG_JAPANESE_K"},     {LANG_ENGLISH, 0, "PATCH_STR_LANG_ENGLISH_K"},
    {LANG_FRENCH, 0, "PATCH_STR_LANG_FRENCH_K"},         {LANG_SPANISH, 0, "PATCH_STR_LANG_SPANISH_K"},
    {LANG_GERMAN, 0, "PATCH_STR_LANG_GERMAN_K"},         {LANG_ITALIAN, 0, "PATCH_STR_LANG_ITALIAN_K"},
    {LANG_DUTCH, 0, "PATCH_STR_LANG_DUTCH_K"},           {LANG_NORWEGIAN, 0, "PATCH_STR_LANG_NORWEGIAN_K"},
    {LANG_POLISH, 0, "PATCH_STR_LANG_POLISH_K"},         {LANG_KOREAN, 0, "PATCH_STR_LANG_KOREAN_K"},
    {LANG_ENGLISH_UK, 0, "PATCH_STR_LANG_ENGLISH_UK_K"}, {LANG_CZECH, 0, "PATCH_STR_LANG_CZECH_K"},
    {LANG_DANISH, 0, "PATCH_STR_LANG_DANISH_K"},         {LANG_SWEDISH, 0, "PATCH_STR_LANG_SWEDISH_K"},
    {LANG_BRAZILIAN, 0, "PATCH_STR_LANG_BRAZIL_K"},      {LANG_GREEK, 0, "PATCH_STR_LANG_GREEK_K"},
    {LANG_FINNISH, 0, "PATCH_STR_LANG_FINLANDAIS_K"},    {LANG_RUSSIAN, 0, "PATCH_STR_LANG_RUSSIAN_K"},
    {LANG_PORTUGUESE, 0, "PATCH_STR_LANG_PORTUGESE_K"},  {LANG_COUNT, 0, ""},
};

int32_t Language_K::LangLoaded = -1;
int32_t Language_K::LangLoadedConsole = -1;
int32_t Language_K::LangForWav = 0;
int32_t Language_K::LangForMpeg = 0;
DynArray_K<Language_K::LangText, 64, 0, 0> Language_K::LangTextPtrs;
int32_t Language_K::CurChar = 0;

namespace {

// Sixteen chunks of 16,384 bytes, since (262,143 + 16,384) / 16,384 rounds down to 16. Each is
// allocated when the first text lands in it.
char* gChunks[Language_K::kChunkCount] = {};
Language_K::TokenHandler gTokenHandler = nullptr;
Language_K::SystemLanguage gSystemLanguage = nullptr;
// A full pool is reported once per table, not once per dropped text.
bool gFullReported = false;

// The position of a name is the number GetCharIdFromText returns, so EMPTY is 0 and START is 19;
// inserting a name renumbers those after it.
constexpr const char* kCharNameTexts[] = {"EMPTY", "CROSS", "CIRCLE",   "SQUARE", "TRIANGLE", "UPDOWN", "LEFTRIGHT",
                                          "DIRPAD", "L1",   "R1",       "L2",     "R2",       "L3",     "R3",
                                          "UP",     "DOWN", "LEFT",     "RIGHT",  "SELECT",   "START"};
constexpr int kCharNameCount = sizeof kCharNameTexts / sizeof kCharNameTexts[0];

struct CharNames_K {
  uint32_t ids[kCharNameCount];
  constexpr CharNames_K() : ids() {
    for (int i = 0; i < kCharNameCount; ++i) ids[i] = Name_K::GetID(kCharNameTexts[i]);
  }
};
constexpr CharNames_K CharNames;

void FreeChunks() {
  for (char*& c : gChunks) {
    if (c) K_Free(c);
    c = nullptr;
  }
}

// The offset where a text of len bytes (its zero included) goes: at the
// first free byte, or at the next chunk when it would straddle two; -1 when
// the pool has no room.
int32_t PlaceFor(int32_t len) {
  int32_t at = Language_K::CurChar;
  const int32_t inChunk = at & (Language_K::kChunkSize - 1);
  // With CurChar at 16,380 and a text of 10 bytes, 16,380 + 10 passes 16,384, so the text starts
  // at 16,384, the first byte of chunk 1, and 4 bytes stay unused.
  if (inChunk + len > Language_K::kChunkSize) at += Language_K::kChunkSize - inChunk;
  // Checked before the chunk is indexed, as a skip from the last chunk gives 262,144, whose chunk
  // index of 16 is past the array. It also keeps the offset within 18 bits.
  if (at + len > Language_K::kPoolSize) return -1;
  char*& chunk = gChunks[at >> Language_K::kChunkBits];
  if (!chunk) chunk = static_cast<char*>(K_Alloc(Language_K::kChunkSize, "Language texts", __FILE__, __LINE__, 4));
  return chunk ? at : -1;
}

}  // namespace

void Language_K::SetTokenHandler(TokenHandler handler) { gTokenHandler = handler; }

void Language_K::SetSystemLanguage(SystemLanguage query) { gSystemLanguage = query; }

const char* Language_K::TextAt(uint32_t offset) {
  const char* chunk = gChunks[(offset >> kChunkBits) & (kChunkCount - 1)];
  return chunk ? chunk + (offset & (kChunkSize - 1)) : "";
}

void Language_K::Reset() {
  FreeLanguage();
  LangLoaded = -1;
  LangLoadedConsole = -1;
  LangForWav = 0;
  LangForMpeg = 0;
  for (LangValidEntry_K& e : LangValid) e.State = 0;
}

bool FintLangTextEntry(unsigned long id, unsigned long& position) {
  const auto& t = Language_K::LangTextPtrs;
  const unsigned long size = static_cast<unsigned long>(t.GetSize());
  // Without this check 16,384 shifted by 18 would leave 0 in 32 bits and be taken for text 0.
  if (id > static_cast<unsigned long>(Language_K::kMaxTextId)) {
    position = size;
    return false;
  }
  // The first entry not below the id: an entry's number sits in its top
  // bits, so whole words compare as their numbers do.
  const uint32_t key = static_cast<uint32_t>(id) << 18;
  // With numbers 3, 7 and 12, a search for 8 tests 7 and moves lo to 2, then tests 12 and stops
  // there: false, with position 2, where 8 would go.
  unsigned long lo = 0, n = size;
  while (n > 0) {
    const unsigned long half = n / 2;
    if (t[static_cast<long>(lo + half)].word < key) {
      lo += half + 1;
      n -= half + 1;
    } else {
      n = half;
    }
  }
  position = lo;
  return lo < size && t[static_cast<long>(lo)].Id() == id;
}

const char* TT(int id) {
  if (Language_K::LangLoaded < 0 || id < 0 || id > Language_K::kMaxTextId) return "";
  unsigned long i = 0;
  if (!FintLangTextEntry(static_cast<unsigned long>(id), i)) return "";
  return Language_K::TextAt(Language_K::LangTextPtrs[static_cast<long>(i)].Offset());
}

void AddString(int id, const char* text) {
  if (Language_K::LangLoaded < 0 || !text || id < 0 || id > Language_K::kMaxTextId) return;
  char replaced[Language_K::kTextBuffer];
  // The handler edits in place, so it gets a copy. A text with tokens is cut to 1,031 characters
  // by that copy, while one without keeps its full length.
  if (gTokenHandler && std::strstr(text, "STR_")) {
    std::snprintf(replaced, sizeof replaced, "%s", text);
    gTokenHandler(replaced, sizeof replaced);
    text = replaced;
  }
  const std::size_t length = std::strlen(text);
  if (length == 0) return;
  // The longest text is 16,383 characters, which with its zero fills one chunk exactly; PlaceFor
  // relies on no text being larger than a chunk.
  if (length >= static_cast<std::size_t>(Language_K::kChunkSize)) {
    ConsoleSink_K::PrintDataError(0, "Language %d: text %d is %zu bytes long (at most %d), dropped",
                                    Language_K::LangLoaded, id, length, Language_K::kChunkSize - 1);
    return;
  }
  const int32_t len = static_cast<int32_t>(length) + 1;
  // Room is found before the table is touched, so a text that does not fit leaves the number's old
  // entry in force.
  const int32_t at = PlaceFor(len);
  if (at < 0) {
    if (!gFullReported)
      ConsoleSink_K::PrintDataError(0, "Language %d: no room for text %d (the texts hold at most %d bytes); it and "
                                      "any further text are dropped", Language_K::LangLoaded, id,
                                      Language_K::kPoolSize);
    gFullReported = true;
    return;
  }
  auto& t = Language_K::LangTextPtrs;
  unsigned long i = 0;
  if (!FintLangTextEntry(static_cast<unsigned long>(id), i)) {
    const long n = t.GetSize();
    // The new slot is added at the end for its space alone; the entries from the insertion point
    // on then move up one. The array pointer is read after Add, which may move the array.
    if (t.Add(Language_K::LangText{0}) < 0) {
      ConsoleSink_K::PrintDataError(0, "Language %d: no memory for text %d", Language_K::LangLoaded, id);
      return;
    }
    Language_K::LangText* entries = t.GetArrayPtr();
    const long pos = static_cast<long>(i);
    if (pos < n) std::memmove(entries + pos + 1, entries + pos, sizeof *entries * static_cast<std::size_t>(n - pos));
  }
  char* chunk = gChunks[at >> Language_K::kChunkBits];
  std::memcpy(chunk + (at & (Language_K::kChunkSize - 1)), text, static_cast<std::size_t>(len));
  // A replaced text's entry now points at the new copy. The old bytes stay in the pool until it is
  // freed, so a pointer TT gave earlier still reads the old text.
  t[static_cast<long>(i)].word = (static_cast<uint32_t>(id) << 18) | static_cast<uint32_t>(at);
  Language_K::CurChar = at + len;
}

// Pointers into the pool that TT returned earlier must not be used after this.
bool FreeLanguage() {
  Language_K::LangTextPtrs.Flush();
  FreeChunks();
  Language_K::CurChar = 0;
  gFullReported = false;
  return true;
}

bool FreeLanguageHandler() { return FreeLanguage(); }

int SetLanguage(int text, int voice, int movie, int console) {
  if (text < 0) text = GetLanguage(false);
  // Voice and movie are recorded before the early return, so they change even when the text
  // language stays.
  Language_K::LangForWav = voice > 0 ? voice : text;
  Language_K::LangForMpeg = movie;
  if (text == Language_K::LangLoaded) return text;
  // The texts of the language left go: its script only refills the numbers
  // it names, so keeping them would fill the pool after a few changes.
  FreeLanguage();
  // Recorded before the script is queued, as AddString drops every text while LangLoaded is
  // negative.
  Language_K::LangLoaded = text;
  Language_K::LangLoadedConsole = console;
  char line[64];
  ConsoleSink_K& cons = ConsoleSink_K::Get();
  cons.PushCommand("DisableConsole ON", false);
  std::snprintf(line, sizeof line, "BSource TRTEXT\\TT%02d.%s", text, "REV");
  cons.PushCommand(line, false);
  cons.PushCommand("DisableConsole OFF", false);
  if (SoundManager_K* sound = gCore->SoundMgr) {
    char name[32];
    std::snprintf(name, sizeof name, "\\MUSIC\\DIALOG\\%02d", Language_K::LangForWav);
    for (char* c = name; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    sound->CloseStreamBF();
    sound->OpenStreamBF(name);
  }
  return text;
}

int GetLanguage(bool console) {
  if (Language_K::LangLoaded >= 0) return console ? Language_K::LangLoadedConsole : Language_K::LangLoaded;
  const int system = gSystemLanguage ? gSystemLanguage() : LANG_ENGLISH;
  if (LangValid[0].Langue == LANG_COUNT)
    ExceptionFonc_K("LangValid[i].Langue != LANG_COUNT", "LanguageK.cpp", __LINE__, "BAD Language in LanguageK.cpp");
  for (const LangValidEntry_K& e : LangValid) {
    if (e.Langue == LANG_COUNT) break;
    if (e.Langue == system && e.State != 0) return system;
  }
  // ValidLanguage does not clear an earlier default, so with several rows at 2 the first in table
  // order wins.
  for (const LangValidEntry_K& e : LangValid) {
    if (e.Langue == LANG_COUNT) break;
    if (e.State == 2) return e.Langue;
  }
  return LANG_ENGLISH;
}

void ValidLanguage(LanguageEnum_K language, bool isDefault) {
  for (LangValidEntry_K& e : LangValid) {
    if (e.Langue == LANG_COUNT) break;
    if (e.Langue == language) {
      e.State = isDefault ? 2 : 1;
      return;
    }
  }
  ExceptionFonc_K("LangValid[i].Langue != LANG_COUNT", "LanguageK.cpp", __LINE__,
                  "BAD Valid Language in LanguageK.cpp", static_cast<unsigned long>(language));
}

int GetLanguageForWAVE() { return Language_K::LangForWav; }

int GetLanguageForMPEG() { return Language_K::LangForMpeg; }

uint8_t GetCharIdFromText(const char* name) {
  const uint32_t id = Name_K::GetID(name);
  for (int i = 0; i < kCharNameCount; ++i)
    if (CharNames.ids[i] == id) return static_cast<uint8_t>(i);
  return 255;
}
