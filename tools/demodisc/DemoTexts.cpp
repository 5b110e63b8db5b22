/*
 * Composes the two language scripts and the parameter script in memory and writes them under the
 * disc root. The parameter script opens with table 0's entries, goes on to the player's block, to
 * which other demo modules add their own lines, then the creature's and the friend's, and ends
 * with values repeated for every block. Text and parameter numbers come from the header's
 * constants, which the game's lookups rely on.
 */
#include "tools/demodisc/DemoTexts.h"

#include <filesystem>
#include <sstream>

#include "tools/demodisc/DemoDeath.h"
#include "tools/demodisc/DemoImpact.h"
#include "tools/demodisc/DemoRopes.h"
#include "tools/demodisc/DemoSupports.h"
#include "tools/demodisc/DemoCarry.h"
#include "tools/demodisc/DemoCreatureGround.h"
#include "tools/demodisc/DemoTextFile.h"

namespace DemoTexts {
namespace {

// Taking the array by reference to exactly three texts makes a language with another count fail to
// compile.
std::string TextScript(const char* language, const char* button, const char* const (&texts)[3]) {
  std::ostringstream s;
  s << "// " << language << " texts of the demo disc.\n"
    << "RESETTextAdd\n"
    << "RemapTextAdd " << kStartToken << " " << kButtonText << "\n"
    << "TransText " << kButtonText << " \"" << button << "\"\n";
  // Texts are numbered from 1, so they fill 1 to 3 and leave kButtonText, 4, to the button's text
  // above.
  for (int i = 0; i < 3; ++i) s << "TransText " << (i + 1) << " \"" << texts[i] << "\"\n";
  return s.str();
}

}  // namespace

bool WriteFiles(const std::string& root, std::string& error) {
  const std::filesystem::path base(root);
  std::ostringstream p;
  p << "// Tunables of the demo disc.\n"
    << "PutParameter 0 " << kPlayerMarker << "\n"
    << "PutParameter " << kRunSpeedIndex << " " << kRunSpeed << "\n"
    << "PutParameter " << kGravityIndex << " " << kGravity << "\n"
    << "// The player's block and CREATURE01's, each marked by its model's name.\n"
    << "PutParameter " << kPlayerBlock << " " << kPlayerModel << "\n"
    << "PutParameter " << kPlayerBlock + 40 << " " << kPlayerHeight << "\n"
    << "PutParameter " << kPlayerBlock + 107 << " " << kPlayerSpeed << "\n"
    << "PutParameter " << kPlayerBlock + 103 << " " << kPlayerGravity << "\n";
  // The jump numbers and values are parallel arrays: entries 10101 to 10106 get 1.2, 1.5, 1, 0.9,
  // 1.2 and 1.
  for (int i = 0; i < 6; ++i) p << "PutParameter " << kPlayerBlock + kJumpTunables[i] << " " << kJumpValues[i] << "\n";
  p << DemoRopes::ParameterLines(kPlayerBlock);
  p << DemoImpact::ParameterLines(kPlayerBlock);
  p << DemoDeath::ParameterLines(kPlayerBlock);
  // These modules write to the stream directly, while the three above return their lines as text.
  // All take the block's base index and add their own tunable numbers to it.
  DemoCreatureGround::AddTunables(p, kPlayerBlock);
  DemoSupports::AddTunables(p, kPlayerBlock);
  DemoCarry::AddTunables(p, kPlayerBlock);
  p
    << "PutParameter " << kCreatureBlock << " " << kCreatureModel << "\n"
    << "PutParameter " << kCreatureBlock + 103 << " " << kCreatureGravity << "\n"
    << "// FRIEND01's block, its marker alone.\n"
    << "PutParameter " << kFriendBlock << " " << kFriendModel << "\n"
    << "PutParameter " << kLastIndex << " " << kLastValue << "\n";
  // Base 0 serves characters without a block. Tunable 100 thus lands at 100, 10200, 10500 and
  // 10800, and the friend's block gets these values besides its marker.
  for (int block : {0, kPlayerBlock, kCreatureBlock, kFriendBlock})
    for (int i = 0; i < 3; ++i)
      p << "PutParameter " << block + kRunForceTunables[i] << " " << kRunForceValues[i] << "\n";
  for (int block : {0, kPlayerBlock, kCreatureBlock, kFriendBlock})
    for (int i = 0; i < 2; ++i)
      p << "PutParameter " << block + kGroundTunables[i] << " " << kGroundValues[i] << "\n";
  // Stops at the first failure, so error names that file; scripts written before it stay on disk.
  return DemoTextFile::Write(base / kEnglishFile, TextScript("English", kEnglishButton, kEnglishTexts), error) &&
         DemoTextFile::Write(base / kFrenchFile, TextScript("French", kFrenchButton, kFrenchTexts), error) &&
         DemoTextFile::Write(base / kParameterFile, p.str(), error);
}

}  // namespace DemoTexts
