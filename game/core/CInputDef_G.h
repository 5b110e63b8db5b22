#pragma once
// The game's input actions: one action context template with the input
// manager, holding the 52 actions in three contexts (play, mini-games and
// Remote motion, menus), and the ids of those actions. Which controls feed
// each action is data: the disc's binding script ("LoadINPUT") binds them by
// name with "InputDefAdd" lines. The remapping texts ("RemapTextAdd") are the
// tokens that the language texts have replaced by a button's character or by
// another text when they are loaded.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Name_K.h"

// One remapping text: its token, the button character its value names
// (255 for none) and the text id its value names (-1 for none).
struct RemapTextInfo {
  static constexpr long kTokenMax = 23;
  char token[kTokenMax + 1];
  uint8_t buttonChar;
  int32_t textId;
};

class CInputDef_G {
 public:
  static constexpr long kNbActions = 52;
  // The rows of the action table that close a context or the table.
  static constexpr long kFirstSeparator = 20;
  static constexpr long kSecondSeparator = 38;
  static constexpr long kEndContext = 51;
  // A token replaced more often than this in one text is left as it stands
  // (a replacement holding its own token would never end).
  static constexpr long kMaxReplacements = 32;
  static constexpr long kMaxReplacement = 511;

  // The names of the actions, in row order, and the logical control of
  // each row.
  static const Name_K ActionName[kNbActions];
  static const int32_t ActionControl[kNbActions];

  // Makes the template and its 52 actions; once, at start-up.
  void InitInputs();
  // The id of a row's action (-1 before InitInputs), and the template slot.
  long GetAction(long row) const { return row >= 0 && row < kNbActions ? actions_[row] : -1; }
  long GetTemplateSlot() const { return templateSlot_; }
  // The shake action: the one reading logical control 40 (the Remote's
  // sideways motion), which the shake-pad screens read.
  static constexpr long kShakeRow = 29;
  long GetShakeAction() const { return GetAction(kShakeRow); }

  // The logical control an action name binds, -1 for a name the table
  // does not hold before its end.
  static long FindAction(Name_K name);
  // "LoadINPUT", "InputDefAdd", "RemapTextAdd", "RESETTextAdd".
  static void RegisterCommands();

 private:
  int32_t actions_[kNbActions] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  [[maybe_unused]] uint8_t unused_[8] = {};
  int32_t templateSlot_ = -1;
};

// Replaces the remapping tokens of texts in text, in place within size
// bytes: each token, in list order, by the text of its text id or else by
// its button character. A replacement that would not fit, and the
// occurrences past kMaxReplacements, are reported and left.
int ReplaceRemapTokens(const DynArray_K<RemapTextInfo, 1>& texts, char* text, unsigned long size);
// The same with the game's remapping texts: the language texts' token
// handler.
int LanguageHandleSTR(char* text, unsigned long size);
