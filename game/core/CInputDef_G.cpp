/*
 * Builds the game's input actions and serves the console commands that bind controls to them and
 * fill the list of remap texts. InitInputs makes one context template from two parallel tables,
 * names and logical controls, and keeps the id of each action for later reads. Binding lines go
 * from an action's name to its logical control through FindAction, and then to the input manager.
 * The remap texts gathered by the console are put into displayed text by LanguageHandleSTR.
 */
#include "game/core/CInputDef_G.h"

#include <cstdio>
#include <cstring>

#include "engine/core/ConsoleSink_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/platform/Language_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/UserCommand_G.h"

// Runs parallel to ActionControl, row for row. Other code uses row numbers too, such as the player
// mover's slot table and kRemapModeRows, so inserting or moving a name means changing all of these
// together.
const Name_K CInputDef_G::ActionName[kNbActions] = {
    "LEFT_ACTION",   "RIGHT_ACTION", "UP_ACTION",    "DOWN_ACTION",   "CAMERA_LEFT_ACTION", "CAMERA_RIGHT_ACTION",
    "CAMERA_UP_ACTION", "CAMERA_DOWN_ACTION", "CAMERA_RESET", "PAUSE_MODE", "INFOS",      "CONTEXT",
    "JUMP",          "FIGHT",        "DASH",         "SEARCH",        "HUD",                "CONTEXT_AGRIP",
    "CONTEXT_USE",   "CONTEXT_UNUSE", "NEXTCONTEXT1", "MINIGAME_0",   "MINIGAME_1",         "MINIGAME_2",
    "MINIGAME_3",    "MINIGAME_4",   "MINIGAME_5",   "MINIGAME_6",    "MINIGAME_7",         "WII_RACC_X",
    "WII_RACC_Y",    "WII_RACC_Z",   "WII_RPOINT_X", "WII_RPOINT_Y",  "WII_RDIST",          "WII_LACC_X",
    "WII_LACC_Y",    "WII_LACC_Z",   "NEXTCONTEXT2", "MENU_UP",       "MENU_DOWN",          "MENU_RIGHT",
    "MENU_LEFT",     "MENU_VALID",   "MENU_CANCEL",  "MENU_BACK",     "MENU_VALI2",         "MENU_L1",
    "MENU_R1",       "MENU_START",   "MENU_SELECT",  "END_CONTEXT",
};

// A context's actions read the logical controls from 32 x context on; the
// row closing a context takes that context's next control.
const int32_t CInputDef_G::ActionControl[kNbActions] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 32, 33, 34, 35, 36,
    37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76,
};

namespace {

constexpr Name_K kEndName("END_CONTEXT");
constexpr Name_K kSeparators[] = {"NEXTCONTEXT1", "NEXTCONTEXT2", "NEXTCONTEXT3"};

// The directions of movement and camera press early; the Remote's motion,
// pointer and distance read raw.
constexpr long kLastDirection = 7;
constexpr long kFirstRaw = 29;
constexpr long kLastRaw = 37;
// The actions whose controls are read in remap mode.
constexpr long kRemapModeRows[] = {40, 39, 42, 41, 45, 43, 14, 15, 21, 22, 23, 24, 25, 26, 27, 28};

bool IsSeparator(Name_K name) {
  for (const Name_K& s : kSeparators)
    if (s == name) return true;
  return false;
}

// Null when there is no script manager or it is of another class. RemapTextAdd then refuses its
// line, while ResetTextAdd and LanguageHandleSTR simply have nothing to do.
CTFGameMgr_G* GameMgr() {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  return sm ? &sm->GetCTFGameMgr() : nullptr;
}

Console_K& Cons() { return *gData.Cons; }

bool Refuse(const char* why) { return Cons().RefuseLine(why); }

// Turns the command into a BSource line and runs it. The optional parameter is joined to the
// file's name: 2 gives input\input2.REV, no parameter gives input\input.REV.
bool LoadInput() {
  Console_K& c = Cons();
  char line[Console_K::kMessageSize];
  if (c.GetNbParam() > 1)
    std::snprintf(line, sizeof line, "BSource input\\%s%s.%s", "input", c.GetParamStr(1), "REV");
  else
    std::snprintf(line, sizeof line, "BSource input\\%s.%s", "input", "REV");
  c.InterpCommand(line);
  return true;
}

bool InputDefAdd() {
  Console_K& c = Cons();
  const int n = c.GetNbParam();
  // The count includes the command itself, so 2 to 4 means an action followed by at most two
  // controls.
  if (n < 2 || n > 4) return Refuse("needs Action [Control1 [Control2]]");
  const long control = CInputDef_G::FindAction(Name_K(c.GetParamStr(1)));
  if (control < 0) return Refuse("names no action");
  Name_K names[2] = {Name_K(""), Name_K("")};
  // Both names are checked before SetControl is called, so a refused line leaves the binding as it
  // was.
  for (int i = 2; i < n; ++i) {
    names[i - 2] = Name_K(c.GetParamStr(i));
    if (InputControlIndex(names[i - 2]) < 0) return Refuse("names no control");
  }
  if (gData.InputMgr) gData.InputMgr->SetControl(control, names[0], names[1]);
  return true;
}

bool RemapTextAdd() {
  Console_K& c = Cons();
  if (c.GetNbParam() != 3) return Refuse("needs Token Value");
  const char* token = c.GetParamStr(1);
  const std::size_t length = std::strlen(token);
  if (length == 0 || length > static_cast<std::size_t>(RemapTextInfo::kTokenMax))
    return Refuse("the token must have 1 to 23 characters");
  CTFGameMgr_G* mgr = GameMgr();
  if (!mgr) return Refuse("the game's script manager is not running");
  RemapTextInfo info{};
  // The length check above leaves room for the terminator, which the extra byte copies.
  std::memcpy(info.token, token, length + 1);
  info.buttonChar = GetCharIdFromText(c.GetParamStr(2));
  // A text's number, when it is one a text id can hold; anything else (past
  // the word's range, not a number) names no text.
  const float number = c.IsParamFloat(2) ? c.GetParamFloat(2) : 0.0f;
  // The range is tested before the cast, because converting a float that int32_t can't hold is
  // undefined. A fraction is dropped, so 12.7 gives 12.
  info.textId = number >= 1.0f && number < 2147483648.0f ? static_cast<int32_t>(number) : -1;
  mgr->GetRemapTexts().Add(info);
  return true;
}

bool ResetTextAdd() {
  if (CTFGameMgr_G* mgr = GameMgr()) mgr->GetRemapTexts().Flush();
  return true;
}

}  // namespace

// Needs the input manager to exist already. It has to run before a player registers, since a
// player opens its context from the template slot kept here; without a template it gets none.
void CInputDef_G::InitInputs() {
  InputPlatForm_K* input = gData.InputMgr;
  if (!input) return;
  const long slot = input->AddContextTemplate();
  InputActionContext_K* context = input->GetContextTemplate(slot);
  if (!context) return;
  context->runsWhilePaused = 1;
  templateSlot_ = static_cast<int32_t>(slot);
  for (long row = 0; row < kNbActions; ++row) {
    const long id = context->AddAction(ActionControl[row]);
    // The id is stored even when it is negative, so a row whose action could not be added keeps
    // that mark.
    actions_[row] = static_cast<int32_t>(id);
    InputAction_K* action = id < 0 ? nullptr : context->GetAction(id);
    if (!action) continue;
    const bool direction = row <= kLastDirection;
    action->pressThreshold = direction ? 0.2f : 0.0f;
    action->rangeLow = direction ? 0.2f : 0.0f;
    action->rangeHigh = 0.9f;
    if (row >= kFirstRaw && row <= kLastRaw) action->rescale = 0;
  }
  // The list holds table rows, while the mode is set on logical controls, hence the lookup: row 40
  // becomes control 65.
  for (long row : kRemapModeRows) input->SetControlMode(ActionControl[row], true);
}

// Returns the logical control of a named action, counted from the names alone; the result must
// agree with ActionControl. JUMP gives 12. The separators and the end mark are not actions, so
// looking for them gives -1.
long CInputDef_G::FindAction(Name_K name) {
  long index = 0;
  for (long row = 0; row < kNbActions; ++row) {
    if (ActionName[row] == kEndName) return -1;
    if (IsSeparator(ActionName[row])) {
      // Rounds up to the next block of 32. At NEXTCONTEXT1 the index is 20 and becomes 32, the
      // control of MINIGAME_0; at NEXTCONTEXT2 it is 49 and becomes 64, that of MENU_UP.
      index = index / 32 * 32 + 32;
      if (++row >= kNbActions) return -1;
    }
    if (ActionName[row] == name) return index;
    ++index;
  }
  return -1;
}

void CInputDef_G::RegisterCommands() {
  SetGameCommandHandler_G("LoadINPUT", LoadInput);
  SetGameCommandHandler_G("InputDefAdd", InputDefAdd);
  SetGameCommandHandler_G("RemapTextAdd", RemapTextAdd);
  SetGameCommandHandler_G("RESETTextAdd", ResetTextAdd);
}

// Replaces tokens in place, entry by entry in list order, so a later entry also sees what an
// earlier one put in. The size is that of the whole buffer, terminator included, and the result is
// 0 in every case.
int ReplaceRemapTokens(const DynArray_K<RemapTextInfo, 1>& texts, char* text, unsigned long size) {
  if (!text || size == 0) return 0;
  for (long i = 0, n = texts.GetSize(); i < n; ++i) {
    const RemapTextInfo& info = texts[i];
    const std::size_t tokenLength = std::strlen(info.token);
    // strstr finds an empty token at the start of any text, so such an entry would match without
    // end.
    if (tokenLength == 0) continue;
    for (long done = 0;; ++done) {
      // The search restarts at the beginning each time. A replacement that contains its own token
      // is thus found again, and the limit on replacements is what ends the loop.
      char* at = std::strstr(text, info.token);
      if (!at) break;
      if (done == CInputDef_G::kMaxReplacements) {
        ConsoleSink_K::PrintDataError(0, "Remapping text %s: replaced %ld times in one text, the rest left: %.60s",
                                      info.token, done, text);
        break;
      }
      char button[2] = {static_cast<char>(info.buttonChar), 0};
      const char* replacement = info.textId >= 1 ? TT(info.textId) : button;
      // A replacement longer than kMaxReplacement is cut to that length, not refused.
      const std::size_t replacementLength = strnlen(replacement, CInputDef_G::kMaxReplacement);
      const std::size_t before = static_cast<std::size_t>(at - text);
      const std::size_t after = std::strlen(at + tokenLength);
      // Equality is refused too, because the terminator needs a byte. In a 16-byte buffer,
      // replacing KEY in "Hit KEY now" leaves 4 characters before and 4 after: 7 new ones make 15
      // and fit, 8 make 16 and don't. Only this entry is given up; the next ones are still tried.
      if (before + replacementLength + after >= size) {
        ConsoleSink_K::PrintDataError(0, "Remapping text %s: the text would grow past %lu characters, left: %.60s",
                                      info.token, size - 1, text);
        break;
      }
      // The tail moves first, with its terminator, or a replacement longer than the token would
      // overwrite it. The two ranges may overlap, which memmove allows and memcpy doesn't.
      std::memmove(at + replacementLength, at + tokenLength, after + 1);
      std::memcpy(at, replacement, replacementLength);
    }
  }
  return 0;
}

int LanguageHandleSTR(char* text, unsigned long size) {
  CTFGameMgr_G* mgr = GameMgr();
  return mgr ? ReplaceRemapTokens(mgr->GetRemapTexts(), text, size) : 0;
}
