/*
 * Checks the conversion between data-base names such as DB:>WORLD>LEVEL and system paths, the
 * refusal of paths that climb out of the disc, path splitting and joining, and the console
 * commands that set the roots. The conversions read their root from gCore and report through the
 * installed console sink, so the fixture swaps both for its own and puts them back afterwards.
 * Tests of plain string functions need no such state and run without the fixture.
 */
#include "engine/core/Path_K.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Sys_K.h"
#include "tests/support/CoreScope.h"
#include "engine/core/CoreGlobals_K.h"

namespace path_ktest {

namespace {

class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedCons_ = &ConsoleSink_K::Get();
    savedClasses_ = gCore->ClassMgr;
    savedDB_.StrCpy(gCore->DBPath);
    savedDF_.StrCpy(gCore->DFPath);
    savedRoot_.StrCpy(gCore->BFRootPath);
    savedFlags_ = gCore->ProgramFlags;
    gCore->ProgramFlags = 0;
    console_.AddCommand("SetDBPath", SetDBPath, "No Comment");
    console_.AddCommand("SetDFPath", SetDFPath, "No Comment");
    console_.AddCommand("SetBFPath", SetBFPath, " [Target] [Source]");
    console_.AddCommand("EnableBF", EnableBF, " [Read/Write]");
    ConsoleSink_K::Install(&console_);
    gCore->ClassMgr = &classes_;
    gCore->DBPath.StrCpy(".\\DATA");
    gCore->BFRootPath.StrCpy(".\\");
  }
  void TearDown() override {
    // console_ and classes_ end with the fixture, so the globals must stop pointing at them first.
    ConsoleSink_K::Install(savedCons_);
    gCore->ClassMgr = savedClasses_;
    gCore->DBPath.StrCpy(savedDB_);
    gCore->DFPath.StrCpy(savedDF_);
    gCore->BFRootPath.StrCpy(savedRoot_);
    gCore->ProgramFlags = savedFlags_;
  }
  std::string Errors() const { return console_.messages; }

  TestConsole_K console_;
  ClassManager_K classes_;
  ConsoleSink_K* savedCons_ = nullptr;
  ClassManager_K* savedClasses_ = nullptr;
  String_K<256> savedDB_, savedDF_, savedRoot_;
  uint32_t savedFlags_ = 0;
};

TEST_F(PathTest, DataBaseFormBecomesSystemFormUnderTheRoot) {
  // DB: gives way to the root and each > becomes a backslash, so DB:>A.TGAMEOBJ is .\DATA followed
  // by \A.TGAMEOBJ. A climb that stays inside the disc is kept as written, not folded.
  const struct {
    const char* db;
    const char* sys;
  } cases[] = {
      {"DB:>WORLD>LEVEL", ".\\DATA\\WORLD\\LEVEL"},
      {"DB:>A.TGAMEOBJ", ".\\DATA\\A.TGAMEOBJ"},
      {"SOUNDS>MUSIC", "SOUNDS\\MUSIC"},
      {"DATAS\\LEVEL.DRV", "DATAS\\LEVEL.DRV"},
      {"DB:>WORLD>..>OTHER", ".\\DATA\\WORLD\\..\\OTHER"},
      {"", ""},
  };
  for (const auto& c : cases) {
    char sys[kPathSize] = "junk";
    EXPECT_TRUE(PathKDBToSys(c.db, sys)) << c.db;
    EXPECT_STREQ(sys, c.sys) << c.db;
  }
  EXPECT_EQ(Errors(), "");
}

TEST_F(PathTest, WithoutADataBaseRootItsNamesStartAtTheDiscsRoot) {
  // With an empty root the separator after DB: must go too, or the result would begin with a
  // backslash and count as leaving the disc.
  gCore->DBPath.StrCpy("");
  char sys[kPathSize] = "junk";
  EXPECT_TRUE(PathKDBToSys("DB:>VIDEOS>NTSC>CAUTION_US.BIK", sys));
  EXPECT_STREQ(sys, "VIDEOS\\NTSC\\CAUTION_US.BIK");
  EXPECT_FALSE(PathKDBToSys("DB:>..>X", sys));
  EXPECT_EQ(Errors().find("Path outside the disc refused: \\VIDEOS"), std::string::npos) << Errors();
}

TEST_F(PathTest, PathsThatLeaveTheDiscAreRefused) {
  // With the root counted, DB:>X>..>..>..>Y goes down to 2 levels and then to 1, 0 and -1; falling
  // below 0 is what refuses it.
  const char* refused[] = {
      "DB:>..>..>ETC>PASSWD", "..>X", "..\\..\\X", "\\ETC\\PASSWD", "/etc/passwd", "C:\\WINDOWS", "A\\..\\..\\B",
      "DB:>X>..>..>..>Y",
  };
  for (const char* db : refused) {
    char sys[kPathSize] = "junk";
    EXPECT_FALSE(PathKDBToSys(db, sys)) << db;
    EXPECT_STREQ(sys, "") << db;
  }
  EXPECT_NE(Errors().find("Path outside the disc refused: .\\DATA\\..\\..\\ETC\\PASSWD"), std::string::npos)
      << Errors();
  const std::string longPath = "DB:>" + std::string(260, 'L');
  char sys[kPathSize];
  EXPECT_FALSE(PathKDBToSys(longPath.c_str(), sys));
  EXPECT_NE(Errors().find("longer than 255"), std::string::npos);
  // The root itself counts: a result that only fits without it is refused too.
  const std::string nearlyFull = "DB:>" + std::string(250, 'N');
  EXPECT_FALSE(PathKDBToSys(nearlyFull.c_str(), sys));
}

TEST(Path_KIsPathConfined, FollowsTheClimbsOfThePath) {
  // The depth must not fall below 0 at any step: A\..\..\B goes 1, 0, -1, 0 and is refused though
  // it ends at 0, while A\B\..\.. goes 1, 2, 1, 0 and is accepted. Three dots are an ordinary
  // name.
  const struct {
    const char* path;
    bool inside;
  } cases[] = {
      {"", true},          {"A", true},           {".\\A\\B", true},         {"A\\..\\B", true},
      {"A\\B\\..\\..", true}, {".\\.\\A", true},  {"A/B", true},             {"..", false},
      {"..\\A", false},    {"A\\..\\..\\B", false}, {"\\A", false},           {"/A", false},
      {"C:A", false},      {"A/../../B", false},  {"A\\...\\B", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPathConfined(c.path), c.inside) << c.path;
}

TEST_F(PathTest, SystemFormBecomesDataBaseForm) {
  char db[kPathSize];
  PathSysToDB(".\\DATA\\WORLD\\LEVEL", db);
  EXPECT_STREQ(db, "DB:>WORLD>LEVEL");
  EXPECT_EQ(Errors(), "");
  PathSysToDB("", db);
  EXPECT_STREQ(db, "");
  PathSysToDB("D:\\OTHER\\X", db);
  EXPECT_STREQ(db, "D:>OTHER>X");
  // A path outside the root is still converted. The exact match also shows that the empty path
  // above reported nothing.
  EXPECT_EQ(Errors(), ">? File Access Outside DB Path D:\\OTHER\\X\r\n");
}

TEST_F(PathTest, NamesWithAccentsAreReportedAndStillConverted) {
  // Marks in the shared words; reporting a name must leave them as they are.
  gCore->words[0] = 0x11;
  gCore->words[1] = 0x22;
  char sys[kPathSize];
  EXPECT_TRUE(PathKDBToSys("DB:>CAF\xE9", sys));
  EXPECT_STREQ(sys, ".\\DATA\\CAF\xE9");
  EXPECT_EQ(Errors(), "Macintosh non supported file name : DB:\\CAF\xE9\r\n From PathKDBToSys\r\n");
  EXPECT_EQ(gCore->words[0], 0x11u);
  EXPECT_EQ(gCore->words[1], 0x22u);
  const std::string before = Errors();
  EXPECT_TRUE(PathKDBToSys("CAF\xE9", sys));  // only data-base names are checked
  EXPECT_EQ(Errors(), before);
}

TEST_F(PathTest, ApplicationNameIsTheSystemForm) {
  String_K<256> out;
  // The name is written although the call returns false.
  EXPECT_FALSE(PathKDBToApp("DB:>MENU>RESRCE.TSC", out, true));
  EXPECT_STREQ(out, ".\\DATA\\MENU\\RESRCE.TSC");
}

TEST(Path_KSplitPath, GivesDriveDirectoryNameAndExtension) {
  // The extension starts at the last dot of the name, unless that dot comes first. A colon makes a
  // drive only when a backslash follows later in the path, so C:FILE.TXT has none.
  const struct {
    const char* path;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
  } cases[] = {
      {"C:\\DIR\\SUB\\FILE.EXT", "C:", "\\DIR\\SUB\\", "FILE", ".EXT"},
      {"FILE", "", "", "FILE", ""},
      {".\\A.B.C", "", ".\\", "A.B", ".C"},
      {".HIDDEN", "", "", ".HIDDEN", ""},
      {"DIR.X\\FILE", "", "DIR.X\\", "FILE", ""},
      {"DIR\\", "", "DIR\\", "", ""},
      {"C:FILE.TXT", "", "", "C:FILE", ".TXT"},
      {"A\\B:C\\D.E", "A\\B:", "C\\", "D", ".E"},
  };
  for (const auto& c : cases) {
    char drive[kPathSize] = "?", dir[kPathSize] = "?", name[kPathSize] = "?", ext[kPathSize] = "?";
    SplitPath(c.path, drive, dir, name, ext);
    EXPECT_STREQ(drive, c.drive) << c.path;
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
    EXPECT_STREQ(ext, c.ext) << c.path;
  }
  char name[kPathSize] = "untouched";
  // An empty path writes nothing, and null outputs are passed over.
  SplitPath("", nullptr, nullptr, name, nullptr);
  EXPECT_STREQ(name, "untouched");
  SplitPath("X\\Y.Z", nullptr, nullptr, name, nullptr);
  EXPECT_STREQ(name, "Y");
}

TEST(Path_KGetAbsoluteFromPath, ResolvesAgainstTheBase) {
  const struct {
    const char* path;
    const char* base;
    const char* out;
  } cases[] = {
      {"DATA", ".\\", ".\\DATA"},
      {"..\\DATA", ".\\", "..\\DATA"},
      {".\\DATA", ".\\", ".\\DATA"},
      {"..\\DATA", "GAME\\DISC\\", "GAME\\DATA"},
      {"..\\..\\DATA", "ROOT\\GAME\\DISC\\", "ROOT\\DATA"},
      {"..\\..\\DATA", "GAME\\DISC\\X", "..\\..\\DATA"},
      {"DATA", "GAME\\DISC\\FILE.TSC", "GAME\\DISC\\DATA"},
      {"AB", ".\\", "AB"},
      {"C:\\X", ".\\", "C:\\X"},
      {"\\\\SERVER\\X", ".\\", "\\\\SERVER\\X"},
      {"A;B", ".\\", "A;B"},
  };
  for (const auto& c : cases) {
    char out[kPathSize];
    Sys_K::GetAbsoluteFromPath(c.path, out, c.base);
    EXPECT_STREQ(out, c.out) << c.path << " against " << c.base;
  }
}

TEST_F(PathTest, PathCommandsSetTheRootsAndModes) {
  EXPECT_TRUE(console_.Run("SetDBPath data\\"));
  EXPECT_STREQ(gCore->DBPath, ".\\DATA");
  // The short name is made of the command's capitals. Quotes keep a path with a space as one
  // argument.
  EXPECT_TRUE(console_.Run("sdbp \"my data\\sub\""));
  EXPECT_STREQ(gCore->DBPath, ".\\MY DATA\\SUB");
  EXPECT_TRUE(console_.Run("SetDFPath files\\x"));
  EXPECT_STREQ(gCore->DFPath, "FILES\\X");

  EXPECT_TRUE(console_.Run("SetBFPath datas"));
  EXPECT_STREQ(classes_.bigFileDir, ".\\datas");
  EXPECT_STREQ(classes_.bigFilePrefix, ".\\");
  EXPECT_TRUE(console_.Run("sbfp datas src\\"));
  EXPECT_STREQ(classes_.bigFilePrefix, "src\\");
  EXPECT_TRUE(console_.Run("SetBFPath datas src extra"));
  // The prefix is taken from a line of exactly two arguments; with three it falls back to the same
  // default as with one.
  EXPECT_STREQ(classes_.bigFilePrefix, ".\\");

  EXPECT_TRUE(console_.Run("EnableBF read"));
  EXPECT_TRUE(classes_.bigFileRead);
  EXPECT_FALSE(classes_.bigFileWrite);
  EXPECT_TRUE(console_.Run("ebf write"));
  EXPECT_FALSE(classes_.bigFileRead);
  EXPECT_TRUE(classes_.bigFileWrite);
  EXPECT_FALSE(console_.Run("EnableBF append"));
  EXPECT_TRUE(classes_.bigFileWrite);
}

TEST_F(PathTest, PathCommandsRefuseWrongLinesAndChangeNothing) {
  const char* lines[] = {
      "SetDBPath",          "SetDBPath A B",     "SetDBPath ..\\..\\ETC", "SetDBPath C:\\X",
      "SetDBPath \\\\HOST\\X", "SetDFPath",             "SetDFPath ..\\X",
      "SetBFPath",          "SetBFPath ..\\X",   "SetBFPath A \\ROOT",    "EnableBF",
  };
  // SetBFPath A \ROOT has a good first argument and a bad second, so both must be checked before
  // either is stored.
  classes_.bigFileDir.StrCpy("BEFORE");
  for (const char* l : lines) EXPECT_FALSE(console_.Run(l)) << l;
  EXPECT_STREQ(gCore->DBPath, ".\\DATA");
  // SetUp leaves DFPath alone, so its saved value is still the expected one.
  EXPECT_STREQ(gCore->DFPath, savedDF_);
  EXPECT_STREQ(classes_.bigFileDir, "BEFORE");
  EXPECT_NE(Errors().find("SetDBPath: path outside the disc refused: ..\\..\\ETC"), std::string::npos) << Errors();
}

}  // namespace

}  // namespace path_ktest
