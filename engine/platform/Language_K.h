#pragma once
// The languages of the program and the table of its texts. The text, voice,
// movie and console languages are chosen together; changing the text
// language queues the language's text script, whose lines add the texts by
// number. Interface code reads a text by its number every frame.
#include <cstdint>

#include "engine/core/DynArray_K.h"

enum LanguageEnum_K : int32_t {
  LANG_JAPANESE = 0,
  LANG_ENGLISH = 1,
  LANG_FRENCH = 2,
  LANG_SPANISH = 3,
  LANG_GERMAN = 4,
  LANG_ITALIAN = 5,
  LANG_DUTCH = 6,
  LANG_NORWEGIAN = 7,
  LANG_POLISH = 8,
  LANG_KOREAN = 9,
  LANG_ENGLISH_UK = 10,
  LANG_CZECH = 11,
  LANG_DANISH = 12,
  LANG_SWEDISH = 13,
  LANG_BRAZILIAN = 14,
  LANG_GREEK = 15,
  LANG_FINNISH = 16,
  LANG_RUSSIAN = 17,
  LANG_PORTUGUESE = 18,
  LANG_COUNT = 19
};

// One language a build may offer: its state (0 not offered, 1 offered,
// 2 offered and the default) and the symbolic name of the text naming it.
struct LangValidEntry_K {
  int32_t Langue;
  int32_t State;
  char Name[32];
};
// Rows in language order, closed by a LANG_COUNT row.
extern LangValidEntry_K LangValid[LANG_COUNT + 1];

class Language_K {
 public:
  // One text of the table: its number in the top 14 bits, its offset in the
  // pool in the low 18.
  struct LangText {
    uint32_t word;
    uint32_t Id() const { return word >> 18; }
    uint32_t Offset() const { return word & kOffsetMask; }
  };

  static constexpr int kMaxTextId = 16383;
  static constexpr uint32_t kOffsetMask = (1u << 18) - 1;
  // The pool holds at most this many bytes of texts, their zeros included.
  static constexpr int32_t kPoolSize = 262143;
  // The pool grows by chunks that never move, so a text's address holds
  // until the table is freed; a text never straddles two chunks.
  static constexpr int32_t kChunkBits = 14;
  static constexpr int32_t kChunkSize = 1 << kChunkBits;
  static constexpr int32_t kChunkCount = (kPoolSize + kChunkSize) / kChunkSize;
  // The largest text the token replacement may build, its zero included.
  static constexpr unsigned long kTextBuffer = 1032;

  static int32_t LangLoaded;
  static int32_t LangLoadedConsole;
  static int32_t LangForWav;
  static int32_t LangForMpeg;
  static DynArray_K<LangText, 64, 0, 0> LangTextPtrs;
  static int32_t CurChar;

  // The game's replacement of the "STR_" tokens of a text, in place within
  // size bytes; set by the game at start-up, none before.
  using TokenHandler = int (*)(char* text, unsigned long size);
  static void SetTokenHandler(TokenHandler handler);
  // The console's system language as a game language; set by the program
  // at start-up, English before.
  using SystemLanguage = int (*)();
  static void SetSystemLanguage(SystemLanguage query);

  // The text at a pool offset.
  static const char* TextAt(uint32_t offset);
  // Back to power-on: no language loaded, none offered, the table empty.
  static void Reset();
};

// The text of a number in the loaded table; "" before any language, for a
// number outside 0..16,383 or one without a text. The text stays where it
// is until the table is freed.
const char* TT(int id);
// Adds or replaces one text. Dropped when no language is loaded, the text
// is null or empty, or the number is outside 0..16,383; a text the pool has
// no room for is dropped with a report. A text holding "STR_" goes through
// the game's token replacement first.
void AddString(int id, const char* text);
// Halving search of the sorted table: true with the entry's index, or
// false with the index at which the number would go.
bool FintLangTextEntry(unsigned long id, unsigned long& position);
// Chooses the text, voice, movie and console languages; returns the text
// language. A negative text language keeps the current one; a voice
// language of 0 or less follows the text language.
int SetLanguage(int text, int voice, int movie, int console);
// Empties the table; the loaded language stays recorded.
bool FreeLanguage();
// The console handler of "FreeLanguage".
bool FreeLanguageHandler();
// The loaded text language (the console language with console set); before
// any, the system's language when offered, else the default one, else English.
int GetLanguage(bool console);
// Marks a language as offered, or as offered and the default.
void ValidLanguage(LanguageEnum_K language, bool isDefault);
int GetLanguageForWAVE();
int GetLanguageForMPEG();
// The button-token number of a name (case aside), 0..19, or 255.
uint8_t GetCharIdFromText(const char* name);
