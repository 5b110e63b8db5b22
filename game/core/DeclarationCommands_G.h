#pragma once
// The declaration commands of the game's data scripts: levels with their
// cut-scenes, libraries, music and movies, missions, characters, story steps,
// unlock rules, multi-player games, championships, briefings, languages,
// dialogue groups and level menus, filling the script manager's catalogues.
// Each handler reads its line from the console; 1 handled, 0 refused.
bool Decl_LoadMissionData();
bool Decl_AddRTC();
bool Decl_AddMISSION();
bool Decl_UnlockNeed();
bool Decl_UnlockTT();
bool Decl_UnlockRTC();
bool Decl_UnlockPlayMission();
bool Decl_CheckUnlock();
bool Decl_SetDefaultMissionValues();
bool Decl_ForceUnLock();
bool Decl_CLONEClassDone();
bool Decl_AddLevel();
bool Decl_AddMaterialLib();
bool Decl_AddLevelRTC();
bool Decl_AddLevelMPEG();
bool Decl_AddLevelMenu();
bool Decl_AddLevelDemoMenu();
bool Decl_AddMpegMenu();
bool Decl_AddCharacter();
bool Decl_AddMUSIC();
bool Decl_AddMultiGame();
bool Decl_AddChampionShip();
bool Decl_AddBriefingINFOS();
bool Decl_AddComboChampionship();
bool Decl_ADDLogicMission();
bool Decl_AddLogicLevel();
bool Decl_ADDLogicEndMission();
bool Decl_ADDLogicOpeningMission();
bool Decl_AddLangDefine();
bool Decl_AddIngameDiaLoG();
// The console language of an "AddLangDefine" word (exact case), -1 for none.
long ConsoleLanguageOfWord_G(const char* word);
// The platform mask of an "AddMISSION" word: its "_"-separated parts ORed.
long PlatformMaskOfWord_G(const char* word);
