#pragma once
// The demo disc's language texts and tunables: the text scripts
// TRTEXT/TT01.REV (English) and TRTEXT/TT03.REV (French), made of
// "TransText" lines, and the parameter script PARAM/PP000.TSC, made of
// "PutParameter" lines. The start-up script loads language 1 and table 0.
#include <string>

namespace DemoTexts {

inline constexpr const char* kEnglishFile = "TRTEXT/TT01.REV";
inline constexpr const char* kFrenchFile = "TRTEXT/TT03.REV";
inline constexpr const char* kParameterFile = "PARAM/PP000.TSC";
inline constexpr int kEnglish = 1;
inline constexpr int kFrench = 3;

// The texts, by number, in each language; text 2 holds the token "STR_START".
inline constexpr int kTitleText = 1;
inline constexpr int kPromptText = 2;
inline constexpr int kLanguageText = 3;
inline constexpr const char* kEnglishTexts[] = {"Kalvu demo", "Press STR_START to play", "Language: English"};
inline constexpr const char* kFrenchTexts[] = {"Démo Kalvu", "Appuyez sur STR_START pour jouer",
                                               "Langue : français"};
// Each script first declares its remapping text: "STR_START" becomes the
// text of kButtonText, which it adds before the others.
inline constexpr const char* kStartToken = "STR_START";
inline constexpr int kButtonText = 4;
inline constexpr const char* kEnglishButton = "[+]";
inline constexpr const char* kFrenchButton = "[+]";

// The tunables: entry 0 marks the player's block with the id of its name,
// the next ones are plain numbers.
inline constexpr const char* kPlayerMarker = "PLAYER01";
inline constexpr int kRunSpeedIndex = 1;
inline constexpr float kRunSpeed = 2.5f;
inline constexpr int kGravityIndex = 2;
inline constexpr float kGravity = -9.75f;
// The characters' blocks: each starts with the name id of the character's
// model; a block's tunable n is read at its marker's index + n, so blocks
// lie more than the highest tunable (214) apart.
inline constexpr const char* kPlayerModel = "PLAYER_LOD";
inline constexpr int kPlayerBlock = 10100;
inline constexpr const char* kCreatureModel = "CREATURE01_LOD";
inline constexpr int kCreatureBlock = 10400;
inline constexpr const char* kFriendModel = "FRIEND01_LOD";
inline constexpr int kFriendBlock = 10700;
// The player's height (tunable 40) and speed (tunable 107), and the
// creature's running gravity (tunable 103).
inline constexpr float kPlayerHeight = 1.5f;
inline constexpr float kPlayerSpeed = 3.0f;
// The player's running gravity (tunable 103): without it a player off the
// ground outside a jump (a jump cut short by a cut-scene) never comes down.
inline constexpr float kPlayerGravity = 9.81f;
inline constexpr float kCreatureGravity = 9.5f;
// The run force's tunables, alike in both blocks and in table 0 (for a
// character without a block): how fast it follows the stick below cruise
// (100), how much a player's may change a second above it (101: from 0.66
// to below 0.33 within 0.07 s, so that a stop just after a run ends with
// the run's end) and how fast it turns (102, radians a second).
inline constexpr int kRunForceTunables[3] = {100, 101, 102};
inline constexpr float kRunForceValues[3] = {1.5f, 5.0f, 6.0f};
// The ground and fall tunables, alike in every block and in table 0: how
// far above the ground the feet still count as on it (111), and the
// downward speed at which a creature that has left the ground falls (104;
// without it a run falls at the first frame off the ground, and a creature
// hovering at no vertical speed counts as falling).
inline constexpr int kGroundTunables[2] = {104, 111};
inline constexpr float kGroundValues[2] = {0.3f, 0.1f};
// The player's jumps (tunables 1 to 3) and double jumps (4 to 6): height,
// length, and horizontal speed as a multiple of the run speed.
inline constexpr int kJumpTunables[6] = {1, 2, 3, 4, 5, 6};
inline constexpr float kJumpValues[6] = {1.2f, 1.5f, 1.0f, 0.9f, 1.2f, 1.0f};
inline constexpr int kLastIndex = 16383;
inline constexpr float kLastValue = 1.0f;

// Writes the three scripts under the disc root; false, with a message in
// error, on failure.
bool WriteFiles(const std::string& root, std::string& error);

}  // namespace DemoTexts
