/*
 * Holds the names of the game's console commands and decides which handler each one gets when they
 * are registered. A handler can come from three places, tried in order: the one given to
 * ProvideGameCommand_G, the one given to SetGameCommandHandler_G, then the table's own. A command
 * with none of these is still registered, with a handler that reports it and fails.
 * RegisterUserCommand makes the choice once for each row, so handlers have to be installed before
 * it runs, or it has to run again.
 */
#include "game/core/UserCommand_G.h"

#include <strings.h>

#include "game/core/CommandWords_G.h"
#include "game/core/DeclarationCommands_G.h"

namespace {

// A command whose handler belongs to work still to come.
bool RefuseNotYet() {
  // One handler serves every command that has none, so the name to print is taken from word 0 of
  // the line being run.
  Console_K::PrintErrorString(~0ull, "%s: not available yet", CommandWords_G::Word(0));
  return false;
}

// A row's position is its identity: gProvided, gBuiltIn and GetGameCommandHandler_G use the same
// index. More rows than kNbGameCommands do not compile, but fewer would leave rows at the end with
// a null name, which RowOf would pass to strcasecmp. Adding or removing a command therefore means
// changing the count too. A null handler marks a command that answers with RefuseNotYet unless one
// of the two setters gives it a handler.
const GameCommand_G kCommands[kNbGameCommands] = {
    {"SetGameLogicAgent", nullptr},
    {"CAMDebug", nullptr},
    {"DebugMC", nullptr},
    {"ActiveTeleport", nullptr},
    {"CameraMouseControl", nullptr},
    {"GotoDummyTeleport", nullptr},
    {"GotoDummyName", nullptr},
    {"ConvertToQuat", nullptr},
    {"WaitEndRtc", nullptr},
    {"BackToMenu", nullptr},
    {"BlocFader", nullptr},
    {"SetBlackScreen", nullptr},
    {"UnMuteSounds", nullptr},
    {"DisplayFollowSplines", nullptr},
    {"DebugWeaponCamera", nullptr},
    {"KillFade", nullptr},
    {"PauseTheDynamics", nullptr},
    {"KillHelicopter", nullptr},
    {"PauseConsole", nullptr},
    {"UnPauseFade", nullptr},
    {"ReplacePLayer", nullptr},
    {"EndOfMission", nullptr},
    {"LoadMissionData", Decl_LoadMissionData},
    {"UnlockAll", nullptr},
    {"CheckAutoStart", nullptr},
    {"WinCurrentMission", nullptr},
    {"TeleportToMission", nullptr},
    {"SetAutoCompletion", nullptr},
    {"GetMemoryStats", nullptr},
    {"LoseCurrentMission", nullptr},
    {"SEEStartedMission", nullptr},
    {"SEERunningMission", nullptr},
    {"InfoMissions", nullptr},
    {"ContinueAfterMission", nullptr},
    {"MissionSoonToBeCleaned", nullptr},
    {"STARTMission", nullptr},
    {"StartMissionVolume", nullptr},
    {"UpdateInterfaceToBeDraw", nullptr},
    {"AskMenuSave", nullptr},
    {"AskFailureMenu", nullptr},
    {"KillPlayer", nullptr},
    {"SeeEnemies", nullptr},
    {"SWitchEnemies", nullptr},
    {"NoBackOmniInRtc", nullptr},
    {"Save", nullptr},
    {"Load", nullptr},
    {"DisplaySurfaceBox", nullptr},
    {"CompleteObjectif", nullptr},
    {"DebugMenuBox", nullptr},
    {"SetBOrderMargin", nullptr},
    {"SayStartingDiaLoG", nullptr},
    {"NetConnect", nullptr},
    {"SetLoadingDraw", nullptr},
    {"AddRTC", Decl_AddRTC},
    {"AddMISSION", Decl_AddMISSION},
    {"UnlockNeed", Decl_UnlockNeed},
    {"UnlockTT", Decl_UnlockTT},
    {"UnlockRTC", Decl_UnlockRTC},
    {"UnlockPlayMission", Decl_UnlockPlayMission},
    {"CheckUnlock", Decl_CheckUnlock},
    {"SetDefaultMissionValues", Decl_SetDefaultMissionValues},
    {"ForceUnLock", Decl_ForceUnLock},
    {"CLONEClassDone", Decl_CLONEClassDone},
    {"AddTextInfos", nullptr},
    {"VOID", nullptr},
    {"AddInGameTextInfos", nullptr},
    {"StartTUTORIAL", nullptr},
    {"AddLevel", Decl_AddLevel},
    {"AddMaterialLib", Decl_AddMaterialLib},
    {"AddLevelRTC", Decl_AddLevelRTC},
    {"AddLevelMPEG", Decl_AddLevelMPEG},
    {"AddLevelMenu", Decl_AddLevelMenu},
    {"AddLevelDemoMenu", Decl_AddLevelDemoMenu},
    {"AddMpegMenu", Decl_AddMpegMenu},
    {"AddCharacter", Decl_AddCharacter},
    {"ChangeStartBase", nullptr},
    {"AddMUSIC", Decl_AddMUSIC},
    {"PlayLevel", nullptr},
    {"LAUNCHMission", nullptr},
    {"PlayLevelMulti", nullptr},
    {"StackPlayRtc", nullptr},
    {"BlindageFadeAfterRTC", nullptr},
    {"ChangeCurrentPerso", nullptr},
    {"Show3DArrow", nullptr},
    {"MakeAllBF", nullptr},
    {"MakeRTCBF", nullptr},
    {"SetRtcFatherDummy", nullptr},
    {"StartFadeToBlack", nullptr},
    {"StartFadeFromBlack", nullptr},
    {"StartSTRIP", nullptr},
    {"EndSTRIP", nullptr},
    {"EnableNightmareDifficulty", nullptr},
    {"PlayerPP", nullptr},
    {"PersoSPEED", nullptr},
    {"StartMENUDefinition", nullptr},
    {"MENUDialog", nullptr},
    {"MENUButton", nullptr},
    {"EndMENUDialog", nullptr},
    {"MENUButtonDesc", nullptr},
    {"MENUButtonPictDesc", nullptr},
    {"MENUButtonText", nullptr},
    {"MENUStyleTextScroll", nullptr},
    {"MENUButtonAlignVert", nullptr},
    {"MENUButtonBox", nullptr},
    {"MENUStyleBoxCoinScale", nullptr},
    {"MENUButtonAnimateCyclicTRUE", nullptr},
    {"MENUButtonBITmap", nullptr},
    {"MENUButtonSelectable", nullptr},
    {"MENUButtonHidden", nullptr},
    {"MENUButtonBLink", nullptr},
    {"MENUStyleText", nullptr},
    {"MENUStyleBox", nullptr},
    {"MENUStyleBITmapColor", nullptr},
    {"MENUStyleBITMAP", nullptr},
    {"MENUStyleBitmapDim", nullptr},
    {"MENUPlatform", nullptr},
    {"MENUUpdate", nullptr},
    {"MENUDEBug", nullptr},
    {"MENUSTyleTextStruct", nullptr},
    {"MENUStyleTextEqual", nullptr},
    {"MENUSurroundingBitMaps", nullptr},
    {"MENUButtonSurroundingBitmaps", nullptr},
    {"MenuButtonMAJ", nullptr},
    {"MENUStateAnimation", nullptr},
    {"MENUStyleCyclicAnimation", nullptr},
    {"MENUBoxAutoShrink", nullptr},
    {"EndMENURessourceParsing", nullptr},
    {"RemoveAllDialogs", nullptr},
    {"LoadINPUT", nullptr},
    {"InputDefAdd", nullptr},
    {"RESETTextAdd", nullptr},
    {"RemapTextAdd", nullptr},
    {"DPlayRtc", nullptr},
    {"CheatNoRtc", nullptr},
    {"DebugItemMgr", nullptr},
    {"DebugNmyMgr", nullptr},
    {"DebugWhiteFade", nullptr},
    {"NoFadeAndStrip", nullptr},
    {"SetLightLevel", nullptr},
    {"SetLanguageAuto", nullptr},
    {"ChoosePlayMovie", nullptr},
    {"PlayLevelMUSIC", nullptr},
    {"InitLanguageMC", nullptr},
    {"DisplayLegalText", nullptr},
    {"INITPreLoadingRTC", nullptr},
    {"PreLoadingRTC", nullptr},
    {"StartPreLoadedRTC", nullptr},
    {"KeepPreLoadedRunningRTC", nullptr},
    {"SHutPreLoadedRTC", nullptr},
    {"SHUTPreLoadingRTC", nullptr},
    {"InitGameMgr", nullptr},
    {"AddMultiGame", Decl_AddMultiGame},
    {"AddChampionShip", Decl_AddChampionShip},
    {"AddBriefingINFOS", Decl_AddBriefingINFOS},
    {"AddComboChampionship", Decl_AddComboChampionship},
    {"ADDLogicMission", Decl_ADDLogicMission},
    {"AddLogicLevel", Decl_AddLogicLevel},
    {"BuyAll", nullptr},
    {"BeRich", nullptr},
    {"NOInterface", nullptr},
    {"ADDLogicEndMission", Decl_ADDLogicEndMission},
    {"ADDLogicOpeningMission", Decl_ADDLogicOpeningMission},
    {"AddLangDefine", Decl_AddLangDefine},
    {"EnableDebugTools", nullptr},
    {"DisableDebugTools", nullptr},
    {"AddIngameDiaLoG", Decl_AddIngameDiaLoG},
    {"SetDefaultRatio", nullptr},};

// Kept apart from gBuiltIn so that the two setters can be called in either order: a provided
// handler wins even when the built-in one is set after it.
ConsoleHandler_K gProvided[kNbGameCommands] = {};
ConsoleHandler_K gBuiltIn[kNbGameCommands] = {};

// Finds a command's row without regard to case, so "addlevel" and "AddLevel" give the same one.
// The first match wins, so a second row with the same name could not be reached by either setter.
long RowOf(const char* name) {
  for (long i = 0; i < kNbGameCommands; ++i)
    if (name && !strcasecmp(kCommands[i].name, name)) return i;
  // Also the answer for a null name, which matches no row.
  return -1;
}

}  // namespace

// The handler in these rows is only the table's own and may be null or overridden; the one that
// will run comes from GetGameCommandHandler_G with the row's index.
const GameCommand_G* GetGameCommands_G() { return kCommands; }

bool ProvideGameCommand_G(const char* name, ConsoleHandler_K handler) {
  const long row = RowOf(name);
  // Only names already in the table are accepted: a handler cannot add a command, and false tells
  // the caller that the name was not found.
  if (row < 0) return false;
  // A later call for the same name replaces the earlier handler. Null takes it away, so the row
  // falls back to its built-in handler or the table's.
  gProvided[row] = handler;
  return true;
}

bool SetGameCommandHandler_G(const char* name, ConsoleHandler_K handler) {
  const long row = RowOf(name);
  if (row < 0) return false;
  // Stored even when the row has a provided handler, which hides this one until it is taken away.
  gBuiltIn[row] = handler;
  return true;
}

ConsoleHandler_K GetGameCommandHandler_G(long row) {
  // Null means only that the row is out of range. A valid row gives at least RefuseNotYet, so the
  // registration loop never passes a null handler.
  if (row < 0 || row >= kNbGameCommands) return nullptr;
  if (gProvided[row]) return gProvided[row];
  if (gBuiltIn[row]) return gBuiltIn[row];
  // AddLevel, with nothing installed, gives Decl_AddLevel; PlayLevel, whose table entry is null,
  // gives RefuseNotYet.
  return kCommands[row].handler ? kCommands[row].handler : RefuseNotYet;
}

void RegisterUserCommand() {
  // Without a console, neither the commands nor GAMELAYER are set. The installed handlers stay in
  // their arrays, so a call made once the console exists still finds them.
  if (!gData.Cons) return;
  for (long i = 0; i < kNbGameCommands; ++i)
    gData.Cons->AddCommand(kCommands[i].name, GetGameCommandHandler_G(i), "No Comment");
  // The data scripts run their declarations only where these commands exist.
  gData.Cons->SetVar("GAMELAYER");
}
