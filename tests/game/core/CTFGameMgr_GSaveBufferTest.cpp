// The save buffer: a full profile written against the golden file and read
// back, the partial load, the section rewrites of the kept buffer, the new
// profile's summary, the writer's bound, the reader's refusal of buffers
// that do not fit the declarations, and the slot image's marker and
// checksum.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/SaveGame_K.h"
#include "engine/platform/SoundManager_K.h"
#include "game/core/CTFGameMgr_G.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/LevelData_G.h"
#include "game/missions/MissionManager_G.h"
#include "tests/support/GameLayerFixture.h"

namespace ctfgamemgr_gsavebuffertest {

namespace {

using Bytes = std::vector<unsigned char>;

// The build supplies the folder of the test data as a macro.
const std::string kGolden = std::string(KALVU_TEST_DATA) + "/save/PROFILE.BIN";

// Words are stored with the highest byte first, whatever the machine's own order: the bytes 00 00
// 10 E1 are 4321. The casts come before the shifts so that a high first byte does not run into the
// sign bit of an int.
uint32_t U32At(const Bytes& b, long at) {
  return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
         static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// The shift falls from 24 to 0 in steps of 8, which writes the highest byte first and so mirrors
// U32At.
void PutU32At(Bytes& b, long at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

class CTFGameMgr_GSaveBufferTest : public StartedGameLayerFixture {
 protected:
  void SetUp() override {
    StartedGameLayerFixture::SetUp();
    MissionManager_G::InstallForCore();
    // The language in use has to be declared, because a load refuses options whose language the
    // game does not declare.
    langDefine lang{0, GetLanguage(false), GetLanguage(false), GetLanguage(false), GetLanguage(true)};
    Sm()->GetArrayLang().AddLangDefine(lang);
  }
  void TearDown() override {
    Language_K::Reset();
    StartedGameLayerFixture::TearDown();
  }
  CTFGameMgr_G& Mgr() { return Sm()->GetCTFGameMgr(); }

  // Two levels: the first with a scored and an unscored mission and a stored
  // agent, the second with a scored mission and two stored agents; names,
  // times, shop, options, vitals and clone texts all off their defaults.
  void Profile() {
    LevelAdvancement_G* a = Sm()->AddLevelData()->GetAdvancement();
    collect = a->AddMission(MISSION_COLLECT, 0, true);
    tutorial = a->AddMission(MISSION_TUTORIAL, 0, true);
    LevelAdvancement_G* b = Sm()->AddLevelData()->GetAdvancement();
    heist = b->AddMission(MISSION_HEIST, 0, false);
    collect->SetWon(true, true);
    collect->timesPlayed = 3;
    collect->savedCounter = 7;
    collect->savedFlag = 1;
    // Set so that the load can be seen not to bring it back: after loading, the mission is won but
    // no longer running.
    collect->SetRunning(true, true);
    heist->timesPlayed = 1;
    const struct {
      int32_t score;
      float time;
      const char* name;
    } ranks[3] = {{900, 12.5f, "ABC"}, {500, 20.0f, "ABCDEFG"}, {100, 31.25f, "Z"}};
    for (int k = 0; k < 3; ++k) {
      collect->bestScores[k] = ranks[k].score;
      // The times are exact in binary, so they can be compared for equality after the round trip.
      collect->bestTimes[k] = ranks[k].time;
      std::snprintf(collect->bestNames[k], sizeof collect->bestNames[k], "%s", ranks[k].name);
    }
    heist->bestScores[0] = 42;
    // The first word has its highest and lowest bits set and the other marks sit further inside
    // their arrays, so a wrong byte order or a section cut short shows up.
    a->marksA.GetWords()[0] = 0x80000001u;
    a->marksBytes[99] = 9;
    b->marksB.GetWords()[15] = 0x12345678u;
    PosAgent one;
    one.agentId = 0xABCD;
    one.pos[1] = 2.5f;
    a->storedAgents.Add(one);
    for (uint32_t id : {1u, 2u}) {
      PosAgent p;
      p.agentId = id;
      p.rot[3] = 0.5f;
      b->storedAgents.Add(p);
    }
    Sm()->GetVitals() = PlayerSaveStruct_G{2, 6, 4};
    for (uint32_t id : {11u, 12u}) Sm()->GetCloneTextsCollect().Add(CloneClassTextInfo{Name_K::FromID(id), 1});
    Sm()->GetCloneTextsCarrying().Add(CloneClassTextInfo{Name_K::FromID(21), 1});
    Mgr().GetShop().SetMoney(4321);
    Mgr().GetShop().SetCheatActivated(CHEAT_FASTRTC, true);
    Mgr().SetMusicVolume(12);
    Mgr().SetInvertY(true);
    Mgr().SetProfileName("TIKO");
    // These are 7300 seconds, which the manager keeps apart as 2 hours and 100 seconds.
    Mgr().AddTime(3600.0f * 2 + 100.0f);
  }

  // Everything Profile set, moved away again.
  void Scramble() {
    // Levels and missions stay declared and only their progress goes. A save is read against the
    // declarations, so taking them away would make the load fail.
    Sm()->ResetAdvancement();
    Sm()->GetVitals() = PlayerSaveStruct_G{1, 1, 1};
    // The entries are marked as not shown but stay in their lists, since the number of clone texts
    // in a save has to match the game's.
    for (auto* list : {&Sm()->GetCloneTextsCollect(), &Sm()->GetCloneTextsCarrying()})
      for (long i = 0; i < list->GetSize(); ++i) (*list)[i].shown = 0;
    Mgr().GetShop().Reset();
    Mgr().SetMusicVolume(3);
    Mgr().SetInvertY(false);
    Mgr().SetProfileName("OTHER");
  }

  // Gives back just the bytes written. A save that fails returns 0 and so leaves an empty vector.
  Bytes Save() {
    Bytes buf(CTFGameMgr_G::kSlotSize, 0);
    const long size = Mgr().SaveDataToBuffer(buf.data());
    buf.resize(static_cast<size_t>(size > 0 ? size : 0));
    return buf;
  }
  // The loader is given a bare pointer without a length, so the bytes are copied and filled up
  // with zeros to a whole slot. The caller's buffer stays untouched.
  long Load(const Bytes& buf, bool keepOptions = false, bool full = true) {
    Bytes slot(buf);
    slot.resize(CTFGameMgr_G::kSlotSize, 0);
    return Mgr().LoadDataFromBuffer(slot.data(), keepOptions, full);
  }

  MissionDef_G* collect = nullptr;
  MissionDef_G* tutorial = nullptr;
  MissionDef_G* heist = nullptr;
};

}  // namespace

TEST_F(CTFGameMgr_GSaveBufferTest, AFullProfileMatchesTheGoldenFileAndComesBackWhole) {
  Profile();
  const Bytes buf = Save();
  // The fixed offsets read below reach up to byte 249, so a shorter buffer must stop the test
  // here.
  ASSERT_GT(buf.size(), 250u);
  // The first word is the size of the whole buffer, itself included.
  EXPECT_EQ(U32At(buf, 0), buf.size());
  // A separator word closes each section. The shop's 125 bytes run from 60 to 185 and the options'
  // 57 bytes from 189 to 246, with a separator of four bytes after each.
  for (long at : {4L, 16L, 56L, 185L, 246L, static_cast<long>(buf.size()) - 4}) EXPECT_EQ(U32At(buf, at), 0xF0F0F0F0u) << at;
  EXPECT_EQ(U32At(buf, 60), 4321u);  // the shop's record begins with the money
  EXPECT_EQ(Mgr().GetShopOffset(), 60);
  EXPECT_EQ(Mgr().GetConfigOffset(), 189);
  EXPECT_EQ(Mgr().GetLastSavedSize(), static_cast<long>(buf.size()));
  EXPECT_EQ(std::memcmp(Mgr().GetLastSavedBuffer(), buf.data(), buf.size()), 0);

  // With the variable set, the file is rewritten from this run and the comparison below then
  // agrees with itself. Do this only after a deliberate change of the format.
  if (std::getenv("KALVU_WRITE_GOLDEN")) std::ofstream(kGolden, std::ios::binary).write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
  std::ifstream in(kGolden, std::ios::binary);
  const Bytes golden{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(buf, golden) << "the save format changed: saves written before no longer read";

  Scramble();
  EXPECT_EQ(Load(buf), static_cast<long>(buf.size()));
  EXPECT_TRUE(collect->IsWon(true));
  EXPECT_FALSE(collect->IsRunning(true));
  EXPECT_EQ(collect->timesPlayed, 3);
  EXPECT_EQ(collect->savedCounter, 7);
  EXPECT_EQ(collect->savedFlag, 1);
  EXPECT_EQ(heist->timesPlayed, 1);
  EXPECT_EQ(heist->bestScores[0], 42);
  EXPECT_EQ(collect->bestScores[1], 500);
  EXPECT_EQ(collect->bestTimes[2], 31.25f);
  EXPECT_STREQ(collect->bestNames[0], "ABC");
  EXPECT_STREQ(collect->bestNames[1], "ABCD");  // names keep four characters
  EXPECT_EQ(tutorial->bestScores[0], -1);       // a tutorial keeps no scores
  LevelAdvancement_G* a = Sm()->GetLevelData(0L)->GetAdvancement();
  LevelAdvancement_G* b = Sm()->GetLevelData(1L)->GetAdvancement();
  EXPECT_EQ(a->marksA.GetWords()[0], 0x80000001u);
  EXPECT_EQ(a->marksBytes[99], 9);
  EXPECT_EQ(b->marksB.GetWords()[15], 0x12345678u);
  ASSERT_EQ(a->storedAgents.GetSize(), 1);
  EXPECT_EQ(a->storedAgents[0].agentId, 0xABCDu);
  EXPECT_EQ(a->storedAgents[0].pos[1], 2.5f);
  ASSERT_EQ(b->storedAgents.GetSize(), 2);
  EXPECT_EQ(b->storedAgents[1].rot[3], 0.5f);
  EXPECT_EQ(Sm()->GetVitals().health, 2);
  EXPECT_EQ(Sm()->GetVitals().healthMax, 6);
  EXPECT_EQ(Sm()->GetVitals().lives, 4);
  EXPECT_EQ(Sm()->GetCloneTextsCollect()[1].shown, 1);
  EXPECT_EQ(Sm()->GetCloneTextsCarrying()[0].shown, 1);
  EXPECT_EQ(Mgr().GetMoney(), 4321);
  EXPECT_TRUE(Mgr().GetShop().IsCheatOn(CHEAT_FASTRTC));
  EXPECT_EQ(Mgr().GetMusicVolume(), 12);
  EXPECT_TRUE(Mgr().GetInvertY());
  EXPECT_STREQ(Mgr().GetProfileName(), "TIKO");
  EXPECT_EQ(Mgr().GetHours(), 2.0f);
  EXPECT_EQ(Mgr().GetSeconds(), 100.0f);
  EXPECT_EQ(Mgr().GetSavedPlayerRot()[3], 1.0f);  // no main player: the identity
  auto* level = dynamic_cast<LevelAgent_G*>(Sm()->GetLevelAgent().GetPtr());
  ASSERT_NE(level, nullptr);
  // A load does not move the player itself; it leaves a mark on the level agent that the player
  // still has to be placed.
  EXPECT_EQ(level->needToPlacePlayer, 1);
}

TEST_F(CTFGameMgr_GSaveBufferTest, LoadingKeepsTheVideoModeAndAPartialLoadLeavesShopAndOptions) {
  Profile();
  Bytes buf = Save();
  PutU32At(buf, 189, 1);  // a save made on a 16:9 console
  Scramble();
  ASSERT_EQ(Load(buf), static_cast<long>(buf.size()));
  EXPECT_EQ(Mgr().GetVideoMode(), 0);

  Scramble();
  Mgr().GetShop().SetMoney(7);
  // A partial load must not replace the buffer kept for the continue entry, so the kept size is
  // noted to compare with afterwards.
  const long kept = Mgr().GetLastSavedSize();
  // Skipping shop and options still lands on every later section.
  EXPECT_EQ(Load(buf, false, false), static_cast<long>(buf.size()));
  EXPECT_EQ(Mgr().GetMoney(), 7);
  EXPECT_EQ(Mgr().GetMusicVolume(), 3);
  EXPECT_TRUE(collect->IsWon(true));
  EXPECT_EQ(Sm()->GetVitals().lives, 4);
  EXPECT_EQ(Mgr().GetLastSavedSize(), kept);

  // The continue entry: back to the last save, shop untouched.
  collect->SetWon(false, true);
  // The buffer read here was kept by the full load further up. The money stays at 7, so this way
  // of loading passes over the shop too.
  EXPECT_EQ(Mgr().LoadLastSavedBuffer(), static_cast<long>(buf.size()));
  EXPECT_TRUE(collect->IsWon(true));
  EXPECT_EQ(Mgr().GetMoney(), 7);
}

TEST_F(CTFGameMgr_GSaveBufferTest, ABufferThatDoesNotFitTheDeclarationsIsRefusedAndChangesNothing) {
  Profile();
  const Bytes good = Save();
  const long n = static_cast<long>(good.size());
  // The last level's last stored agent ends before the separator, the
  // position and the last separator; its count stands before both agents.
  const long lastAgents = n - 4 - 28 - 4 - 2 * 32 - 4;
  // The offset is counted back from the end: separator 4, position and rotation 28, separator 4,
  // two agents of 32 bytes each, count 4. Finding the value 2 there shows that it hits the count
  // and not some other word.
  ASSERT_EQ(U32At(good, lastAgents), 2u);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
  } cases[] = {
      {"size word at the bound", [](Bytes& b) { PutU32At(b, 0, 65536); }},
      {"size word short of the sections", [n](Bytes& b) { PutU32At(b, 0, static_cast<uint32_t>(n - 4)); }},
      {"size word past the sections", [n](Bytes& b) {
         // The added word looks like a separator and the size word agrees with the longer buffer,
         // so the only thing wrong is that the sections end four bytes early.
         b.resize(static_cast<size_t>(n + 4), 0xF0);
         PutU32At(b, 0, static_cast<uint32_t>(n + 4));
       }},
      {"separator after the shop", [](Bytes& b) { b[185] = 0; }},
      {"clone-text count", [](Bytes& b) { PutU32At(b, 250, 0xFFFFFFFFu); }},
      {"stored-agent count", [lastAgents](Bytes& b) { PutU32At(b, lastAgents, 0x7FFFFFFFu); }},
      {"empty slot", [](Bytes& b) { std::fill(b.begin(), b.end(), 0); }},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    c.spoil(bad);
    Scramble();
    // The value 5 is neither the saved 4321 nor what a reset leaves, so a shop that was touched at
    // all would show.
    Mgr().GetShop().SetMoney(5);
    const long kept = Mgr().GetLastSavedSize();
    EXPECT_EQ(Load(bad), 0) << c.what;
    // Even a fault in the last section must leave money, missions and vitals alone, so the whole
    // buffer has to be checked before the first value is applied.
    EXPECT_EQ(Mgr().GetMoney(), 5) << c.what;
    EXPECT_FALSE(collect->IsWon(true)) << c.what;
    EXPECT_EQ(Sm()->GetVitals().lives, 1) << c.what;
    EXPECT_EQ(Mgr().GetLastSavedSize(), kept) << c.what;
  }

  // A mission declared after the save moves every later section.
  heist = Sm()->GetLevelData(1L)->GetAdvancement()->AddMission(MISSION_GOTO, 0, false);
  EXPECT_EQ(Load(good), 0);
  EXPECT_FALSE(collect->IsWon(true));
}

// A buffer of the right shape (its checksum would hold once rebuilt) whose
// values the game cannot take: refused with the field named, nothing
// changed.
TEST_F(CTFGameMgr_GSaveBufferTest, ValuesTheGameCannotTakeAreRefusedWithTheFieldNamed) {
  Profile();
  const Bytes good = Save();
  const long n = static_cast<long>(good.size());
  // The offsets are those of the save just made. In the scores a time follows its score word,
  // hence scores + 4 for the first one.
  const long scores = Mgr().GetScoresOffset(), options = Mgr().GetConfigOffset();
  const long lastAgents = n - 4 - 28 - 4 - 2 * 32 - 4;
  // Bit patterns of single floats: all exponent bits set is an infinity, and with a fraction bit
  // besides it is not a number. 0xFF800000 below is the negative infinity.
  const uint32_t nan = 0x7FC00000u, inf = 0x7F800000u;
  // The level list holds levels 0 and 1, so 2 is the first one past it. As a signed number
  // 0xFFFFFFFE is -2, which is refused, while -1 is allowed and means no level. Difficulty 5 is
  // one past the last.
  struct Case {
    long at;
    uint32_t value;
    const char* field;
  } cases[] = {
      {20, nan, "the header's play hours are not a number"},
      {24, inf, "the header's play seconds are not a number"},
      {28, 0xFF800000u, "the header's progress is not a number"},
      {32, 2, "the header's current level is past the level list"},
      {32, 0xFFFFFFFEu, "the header's current level is past the level list"},
      {options + 32, 5, "the options' difficulty is past the difficulties"},
      {options + 32, 0xFFFFFFFFu, "the options' difficulty is past the difficulties"},
      {options + 53, 77, "the options' language is not one the game declares"},
      {scores + 4, nan, "a best time is not a number"},
      {lastAgents + 4 + 4, inf, "a stored agent's position is not a number"},
      {lastAgents + 4 + 28, nan, "a stored agent's rotation is not a number"},
      {n - 32, nan, "the player's position is not a number"},
      {n - 8, inf, "the player's rotation is not a number"},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    PutU32At(bad, c.at, c.value);
    Scramble();
    Mgr().GetShop().SetMoney(5);
    // Both outputs are captured and joined, so the test does not depend on which of them the
    // message goes to.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(bad), 0) << c.field;
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.field), std::string::npos) << c.field << ": " << said;
    EXPECT_EQ(Mgr().GetMoney(), 5) << c.field;
    EXPECT_EQ(Sm()->GetVitals().lives, 1) << c.field;
  }
  // The boundaries themselves load: no level (-1) and the last difficulty.
  for (auto [at, value] : {std::pair<long, uint32_t>{32, 0xFFFFFFFFu}, {options + 32, 4}}) {
    Bytes edge = good;
    PutU32At(edge, at, value);
    EXPECT_GT(Load(edge), 0) << at;
  }
}

TEST_F(CTFGameMgr_GSaveBufferTest, SectionRewritesChangeOnlyTheirSectionOfTheKeptBuffer) {
  Profile();
  const Bytes saved = Save();
  const long n = static_cast<long>(saved.size());
  const long scores = Mgr().GetScoresOffset();
  // Each case changes one thing in the game and names the update that should carry it into the
  // kept buffer. The range is half open: byte from may differ, byte to may not.
  struct Case {
    const char* what;
    std::function<void()> change;
    void (CTFGameMgr_G::*update)(unsigned char*);
    long from, to;  // the bytes that may differ
  } cases[] = {
      {"shop", [this] { Mgr().GetShop().SetMoney(99); }, &CTFGameMgr_G::UpdateShopBuffer, 60, 185},
      {"options", [this] { Mgr().SetSfxVolume(1); }, &CTFGameMgr_G::UpdateConfigBuffer, 189, 246},
      {"scores", [this] { collect->bestScores[0] = 1000; }, &CTFGameMgr_G::UpdateScoresBuffer, scores, scores + 3 * 36},
  };
  for (const Case& c : cases) {
    // The kept buffer is copied before each case, because the case before has already changed it.
    const Bytes before(Mgr().GetLastSavedBuffer(), Mgr().GetLastSavedBuffer() + n);
    c.change();
    Bytes dst(CTFGameMgr_G::kSlotSize, 0);
    (Mgr().*c.update)(dst.data());
    const Bytes after(Mgr().GetLastSavedBuffer(), Mgr().GetLastSavedBuffer() + n);
    // The update hands out the whole kept buffer with the new section in it, not just the section,
    // so the result can be stored as a complete save.
    EXPECT_EQ(Bytes(dst.begin(), dst.begin() + n), after) << c.what;
    // Without this an update that did nothing would pass, since the loop below looks only at bytes
    // that must stay the same.
    EXPECT_NE(before, after) << c.what;
    for (long i = 0; i < n; ++i)
      if (i < c.from || i >= c.to) {
        ASSERT_EQ(before[i], after[i]) << c.what << " byte " << i;
      }
  }

  // A fake save of no part writes nothing and reports nothing.
  const Bytes kept(Mgr().GetLastSavedBuffer(), Mgr().GetLastSavedBuffer() + n);
  // Part 7 is none of the parts, so both the buffer and the count of reported exceptions are held
  // against their earlier values.
  const long reports = ExceptionLog_K::Count();
  Mgr().FakeSave(7);
  EXPECT_EQ(Bytes(Mgr().GetLastSavedBuffer(), Mgr().GetLastSavedBuffer() + n), kept);
  EXPECT_EQ(ExceptionLog_K::Count(), reports);

  // Scores declared since the save no longer fit their section: the kept
  // buffer is left as it is.
  Sm()->GetLevelData(0L)->GetAdvancement()->AddMission(MISSION_GOTO, 0, false);
  Bytes dst(CTFGameMgr_G::kSlotSize, 0);
  // The added mission makes the scores longer than the section the buffer has for them, and
  // writing them would run over what follows.
  Mgr().UpdateScoresBuffer(dst.data());
  EXPECT_EQ(Bytes(Mgr().GetLastSavedBuffer(), Mgr().GetLastSavedBuffer() + n), kept);
}

TEST_F(CTFGameMgr_GSaveBufferTest, ANewProfilesSummaryAndAStateTooBigToSave) {
  Profile();
  Mgr().SetMusicVolume(2);
  Bytes buf(CTFGameMgr_G::kSlotSize, 0);
  // Making a new profile also resets the running game: the volume goes from 2 to 8 and the won
  // mission is no longer won.
  const long size = Mgr().CreateNewProfileBuffer(buf.data());
  ASSERT_GT(size, 0);
  EXPECT_EQ(Mgr().GetMusicVolume(), 8);
  EXPECT_FALSE(collect->IsWon(true));
  SaveDate_K date;
  date.year = 99;
  char name[SaveHeader_G::kNameMax + 1];
  // Each output starts with a value the summary should not give, so a field that is not filled in
  // is noticed.
  float hours = -1, seconds = -1, progress = -1;
  long level = 5, money = 5;
  EXPECT_FALSE(Mgr().LoadInfoFromBuffer(buf.data(), date, name, hours, seconds, progress, level, money));
  EXPECT_EQ(date.year, 0);
  EXPECT_STREQ(name, "TIKO");  // a new profile keeps its name
  EXPECT_EQ(hours, 0.0f);
  EXPECT_EQ(seconds, 0.0f);
  EXPECT_EQ(progress, Sm()->GetLogicAdvancement());
  EXPECT_EQ(level, -1);  // no level is current
  EXPECT_EQ(money, 0);

  // More clone texts than the bound holds: nothing written past it, the
  // kept buffer stays the last good one.
  for (uint32_t i = 0; i < 8200; ++i) Sm()->GetCloneTextsCollect().Add(CloneClassTextInfo{Name_K::FromID(100 + i), 0});
  // Filled with 0xEE rather than zeros, so that any byte written past the bound stands out.
  Bytes big(CTFGameMgr_G::kSlotSize, 0xEE);
  EXPECT_EQ(Mgr().SaveDataToBuffer(big.data()), 0);
  for (long i = CTFGameMgr_G::kMaxBufferSize - 1; i < CTFGameMgr_G::kSlotSize; ++i) ASSERT_EQ(big[i], 0xEE) << i;
  // The last good buffer is the new profile's, since making it counts as a save; the failed one
  // has not replaced it.
  EXPECT_EQ(Mgr().GetLastSavedSize(), size);
}

TEST_F(CTFGameMgr_GSaveBufferTest, TheSlotImageIsWholeOnlyWithItsMarkerAndChecksum) {
  Profile();
  Bytes image(CTFGameMgr_G::kSlotSize, 0);
  ASSERT_GT(Mgr().SaveDataToBuffer(image.data()), 0);
  // Finish comes after the data is written, because the checksum covers it. The marker 0x29 goes
  // to byte 67579 and the checksum to the four bytes after it, 67580 to 67583.
  SlotImage_G::Finish(image.data());
  EXPECT_EQ(image[67579], 0x29);
  EXPECT_TRUE(SlotImage_G::IsWhole(image.data()));
  struct Case {
    const char* what;
    long at;
    unsigned char value;
    bool whole;
  } cases[] = {
      {"marker 0x28", 67579, 0x28, false},
      {"a data byte flipped", 300, 0, false},
      {"a checksum byte flipped", 67583, 0, false},
  };
  for (const Case& c : cases) {
    Bytes b = image;
    // A flipped bit is sure to change the byte, where a fixed value might equal what is there
    // already. Bit 0x10 is used because bit 0x20 only changes the case of a letter, which the
    // checksum does not see. The value column thus serves the marker case alone.
    b[c.at] = c.at == 300 || c.at == 67583 ? static_cast<unsigned char>(b[c.at] ^ 0x10) : c.value;
    // With the checksum made to fit the changed marker, the marker is the only thing left that can
    // make the image fail.
    if (c.at == 67579) PutU32At(b, 67580, SlotImage_G::Checksum(b.data()));  // the checksum made to match
    EXPECT_EQ(SlotImage_G::IsWhole(b.data()), c.whole) << c.what;
  }
  // The checksum folds letters to lower case, and zeros give nothing.
  Bytes upper(CTFGameMgr_G::kSlotSize, 0), lower(CTFGameMgr_G::kSlotSize, 0);
  std::memcpy(upper.data(), "ABC", 3);
  std::memcpy(lower.data(), "abc", 3);
  EXPECT_EQ(SlotImage_G::Checksum(upper.data()), SlotImage_G::Checksum(lower.data()));
  // An all-zero slot therefore agrees with its own zero checksum word, and it is the missing
  // marker that tells it from a whole image.
  EXPECT_EQ(SlotImage_G::Checksum(Bytes(CTFGameMgr_G::kSlotSize, 0).data()), 0u);
}

}  // namespace ctfgamemgr_gsavebuffertest
