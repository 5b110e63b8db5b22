/*
 * Builds the declaration script as one fixed string and saves it as a text file under the given
 * root. Text holds the whole script; WriteFile joins the path and hands the string to
 * DemoTextFile. The commands are plain text to this code, so a name must be spelt alike in each
 * line that uses it.
 */
#include "tools/demodisc/DemoDeclare.h"

#include <filesystem>

#include "tools/demodisc/DemoTextFile.h"

namespace DemoDeclare {

std::string Text() {
  // Adjacent literals join into one string, so each command needs its own newline or it would run
  // into the next. Levels, missions and steps are declared above the lines that refer to them. The
  // unlock rules form a chain: MISSION_COLLECT1 is ALWAYS open, MISSION_COLLECT2 needs it, and
  // OUTRO needs MISSION_COLLECT2.
  return "// The demo's content, declared for the game layer.\n"
         "AddLevel MENU02 MENU02 0 -1\n"
         "AddLevel DEMO DEMO 1 12\n"
         "AddLevelRTC DEMO INTRO INTRO\n"
         "AddRTC DEMO INTRO INGAME ASYNCCHECKHANDLES\n"
         "AddRTC ALL OUTRO INGAMEACTIVPLAYER NONE\n"
         "AddRTC DEMO DTH_DROW INGAME NONE\n"
         "AddMaterialLib DEMO DEMO MATLIB\\ DEMO\n"
         "AddMUSIC DEMO DEMO\n"
         "AddMISSION DEMO MISSION_COLLECT1\n"
         "AddMISSION DEMO MISSION_COLLECT2\n"
         "AddMISSION DEMO MISSION_GOTO1 ALL 101 50\n"
         "AddMISSION DEMO MISSION_CHASE1 WII 102 0 MENU02\n"
         "AddMISSION DEMO MISSION_TIMECOUNT1\n"
         "AddMISSION DEMO MISSION_TUTORIAL1\n"
         "AddMISSION DEMO MISSION_TUTORIAL2\n"
         "AddMISSION DEMO MISSION_HEIST1\n"
         "AddMISSION DEMO MISSION_SWITCH1\n"
         "AddMISSION DEMO MISSION_DREAM1 PS2_PC\n"
         "SetDefaultMissionValues\n"
         "AddCharacter PLAYER01\n"
         "AddLogicLevel STEP1 1 DEMO\n"
         "AddLogicLevel STEP2 2 DEMO MENU02\n"
         "ADDLogicMission STEP1 TUTORIAL DEMO MISSION_TUTORIAL1 0\n"
         "ADDLogicMission STEP1 HEIST DEMO MISSION_HEIST1 1\n"
         "ADDLogicMission STEP2 CHASE DEMO MISSION_CHASE1 0\n"
         "ADDLogicEndMission STEP1 DEMO MISSION_HEIST1\n"
         "ADDLogicOpeningMission STEP2 DEMO MISSION_TUTORIAL1\n"
         "UnlockNeed MISSION DEMO MISSION_COLLECT1 ALWAYS\n"
         "UnlockNeed MISSION DEMO MISSION_COLLECT2 MISSION DEMO MISSION_COLLECT1\n"
         "UnlockTT 300 MISSION DEMO MISSION_COLLECT2\n"
         "UnlockRTC OUTRO MISSION DEMO MISSION_COLLECT2\n"
         "UnlockNeed ABILITY WALLJUMP MISSION DEMO MISSION_COLLECT1\n"
         "UnlockTT 301 ABILITY WALLJUMP\n"
         "UnlockNeed LEVEL DEMO ALWAYS\n"
         "AddLangDefine 1 1 1 1 ENGLISH\n"
         "AddLangDefine 2 3 3 3 FRENCH\n"
         "AddIngameDiaLoG HELLO 1.5 2 1 0.5 0 4001 4002\n"
         "AddLevelMenu Demo DEMO PLAYER01\n"
         "CheckUnlock\n";
}

bool WriteFile(const std::string& root, std::string& error) {
  // The result and the error text are passed straight through from DemoTextFile.
  return DemoTextFile::Write(std::filesystem::path(root) / kFile, Text(), error);
}

}  // namespace DemoDeclare
