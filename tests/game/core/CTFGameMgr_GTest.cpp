// The options keeper: clamped volumes and what reaches the sound manager,
// the fade factor, the play time, the video mode against the screen, the
// start values, the declared languages and the profile name's bound.
#include "game/core/CTFGameMgr_G.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/render/Renderer_K.h"
#include "tests/support/GameLayerFixture.h"

namespace ctfgamemgr_gtest {

namespace {

// Records every volume passed, as passed (before the manager's own clamp).
class VolumeRecorder : public SoundManager_K {
 public:
  // Registers itself as the global sound manager for its own lifetime and keeps the former one for
  // the destructor to put back. Where a test creates it decides what it sees: volumes set before
  // that line are not recorded.
  VolumeRecorder() : old_(gData.SoundMgr) { gData.SoundMgr = this; }
  ~VolumeRecorder() override { gData.SoundMgr = old_; }
  void SetSfxVol(float v) override { passed.push_back({"sfx", v}); }
  void SetDlgVol(float v) override { passed.push_back({"dialog", v}); }
  void SetMusicVol(float v) override { passed.push_back({"music", v}); }
  struct Pass {
    std::string which;
    float value;
  };
  // Holds the passes in call order, so a test can check their number and sequence as well as their
  // values.
  std::vector<Pass> passed;

 private:
  SoundManager_K* old_;
};

class CTFGameMgr_GTest : public StartedGameLayerFixture {
 protected:
  // The screen mode and the language are reached through static calls and not through the
  // fixture's game, so they are put back here, or the next test would start with this one's ratio
  // and language.
  void TearDown() override {
    Renderer_K::SwitchScreen(Renderer_K::SCREEN_4_3);
    Language_K::Reset();
    StartedGameLayerFixture::TearDown();
  }
  CTFGameMgr_G& Mgr() { return Sm()->GetCTFGameMgr(); }
};

TEST_F(CTFGameMgr_GTest, VolumesAreClampedToSixteenAndPassedInSixteenths) {
  struct Case {
    const char* op;
    long start;
    // Signed so that a row can hold a negative number. The cast to unsigned long turns -5 into a
    // huge value, yet that row expects 0 and not the upper bound 16.
    long arg;
    long stored;
    const char* which;
    float passed;
  };
  // The stored value is the clamped sum and the passed one is that value over 16. For example 8 +
  // 10 = 18 is held at 16 and passed as 1.0, 2 - 3 = -1 is held at 0, and 12 - 2 = 10 is passed as
  // 0.625.
  const Case cases[] = {
      {"SetMusicVolume", 8, 20, 16, "music", 1.0f},
      {"SetSfxVolume", 8, -5, 0, "sfx", 0.0f},  // a negative value read as unsigned
      {"SetDialogVolume", 8, 4, 4, "dialog", 0.25f},
      {"ChangeSfxVolume", 2, -3, 0, "sfx", 0.0f},
      {"ChangeMusicVolume", 8, 10, 16, "music", 1.0f},
      {"ChangeDialogVolume", 12, -2, 10, "dialog", 0.625f},
  };
  for (const Case& c : cases) {
    CTFGameMgr_G& m = Mgr();
    m.SetMusicVolume(static_cast<unsigned long>(c.start));
    m.SetSfxVolume(static_cast<unsigned long>(c.start));
    m.SetDialogVolume(static_cast<unsigned long>(c.start));
    // Created after the three start volumes are set, so that the single pass expected below can
    // only come from the operation under test.
    VolumeRecorder sound;
    const std::string op = c.op;
    // No row expects -1, so a misspelt operation name, which matches none of the ifs, fails the
    // comparison.
    long stored = -1;
    if (op == "SetMusicVolume") m.SetMusicVolume(static_cast<unsigned long>(c.arg)), stored = m.GetMusicVolume();
    if (op == "SetSfxVolume") m.SetSfxVolume(static_cast<unsigned long>(c.arg)), stored = m.GetSfxVolume();
    if (op == "SetDialogVolume") m.SetDialogVolume(static_cast<unsigned long>(c.arg)), stored = m.GetDialogVolume();
    if (op == "ChangeSfxVolume") m.ChangeSfxVolume(c.arg), stored = m.GetSfxVolume();
    if (op == "ChangeMusicVolume") m.ChangeMusicVolume(c.arg), stored = m.GetMusicVolume();
    if (op == "ChangeDialogVolume") m.ChangeDialogVolume(c.arg), stored = m.GetDialogVolume();
    EXPECT_EQ(stored, c.stored) << op << " " << c.arg;
    ASSERT_EQ(sound.passed.size(), 1u) << op;
    EXPECT_EQ(sound.passed[0].which, c.which) << op;
    // Exact comparison is sound here because sixteenths have an exact float form.
    EXPECT_EQ(sound.passed[0].value, c.passed) << op << " " << c.arg;
  }
}

TEST_F(CTFGameMgr_GTest, TheFadeFactorScalesTheEffectsVolumeOnceAndInitAppliesTheNextOne) {
  CTFGameMgr_G& m = Mgr();
  m.SetSfxVolume(8);
  m.Init();
  VolumeRecorder sound;
  // At volume 8 the base is 8/16 = 0.5, so the first fade passes 0.25. Repeating the same factor
  // passes nothing, and going back to 1.0 passes 0.5.
  m.SetFadeVolume(0.5f);
  m.SetFadeVolume(0.5f);
  m.SetFadeVolume(1.0f);
  // The effects setter itself leaves the fade out.
  m.SetSfxVolume(8);
  // After Init even an unchanged factor is applied again, which gives the fourth pass.
  m.Init();
  m.SetFadeVolume(1.0f);
  const std::vector<float> expected = {0.25f, 0.5f, 0.5f, 0.5f};
  ASSERT_EQ(sound.passed.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sound.passed[i].which, "sfx");
    EXPECT_EQ(sound.passed[i].value, expected[i]) << i;
  }
  EXPECT_EQ(m.GetFadeVolume(), 1.0f);
}

TEST_F(CTFGameMgr_GTest, PlayTimeCarriesEveryWholeHour) {
  struct Case {
    float start, dt, hours, seconds;
  };
  const Case cases[] = {
      {3599.5f, 1.0f, 1.0f, 0.5f},
      {10.0f, 0.5f, 0.0f, 10.5f},
      {0.0f, 3600.0f, 1.0f, 0.0f},
      // A long step carries each of its hours, not one.
      {100.0f, 3.0f * 3600.0f + 7.0f, 3.0f, 107.0f},
  };
  for (const Case& c : cases) {
    CTFGameMgr_G& m = Mgr();
    // The hours are compared as a difference but the seconds as they stand, so each row needs the
    // seconds to start from zero.
    m.InitSaveStruct(false);
    m.AddTime(c.start);
    const float hoursBefore = m.GetHours();
    // In the last row 100 + 10807 = 10907 seconds, which is three hours of 3600 and a rest of 107.
    m.AddTime(c.dt);
    EXPECT_EQ(m.GetHours() - hoursBefore, c.hours) << c.start << " + " << c.dt;
    EXPECT_NEAR(m.GetSeconds(), c.seconds, 1e-3f) << c.start << " + " << c.dt;
    EXPECT_LT(m.GetSeconds(), 3600.0f);
  }
}

TEST_F(CTFGameMgr_GTest, TheVideoModeSwitchesTheScreenOnlyWhenItsRatioDiffers) {
  struct Case {
    int screen;
    long mode;
    float ratioAfter;
  };
  // Written as the same float divisions the renderer's ratio is compared with, since the check
  // below is exact.
  const float r43 = 4.0f / 3.0f, r169 = 16.0f / 9.0f;
  const Case cases[] = {
      {Renderer_K::SCREEN_4_3, 1, r169},
      {Renderer_K::SCREEN_4_3, 0, r43},
      {Renderer_K::SCREEN_16_9, 1, r169},
      {Renderer_K::SCREEN_16_9, 0, r43},
      // A mode that names neither ratio is stored and switches nothing.
      {Renderer_K::SCREEN_4_3, 5, r43},
  };
  for (const Case& c : cases) {
    // Sets the starting screen for the row, so that rows with an equal ratio show no change and
    // the others show a switch.
    Renderer_K::SwitchScreen(c.screen);
    Mgr().SetVideoMode(c.mode);
    EXPECT_EQ(Renderer_K::GetScreenRatio(), c.ratioAfter) << c.screen << " " << c.mode;
    EXPECT_EQ(Mgr().GetVideoMode(), c.mode);
  }
}

TEST_F(CTFGameMgr_GTest, InitConfigurationGivesTheStartRecordAndAWideConsoleSwitchesTheScreen) {
  for (const bool wide : {false, true}) {
    options.wide = wide;
    host::SetOptions(options);
    Renderer_K::SwitchScreen(Renderer_K::SCREEN_4_3);
    CTFGameMgr_G& m = Mgr();
    // These four values differ from the start values, so the checks below prove that
    // InitConfiguration overwrites them.
    m.SetSfxVolume(3);
    m.SetCamSens(2);
    m.SetInvertY(true);
    m.SetScreenPosX(5);
    VolumeRecorder sound;
    m.InitConfiguration();
    const GameOptions_G& o = *m.GetConfig();
    EXPECT_EQ(o.videoMode, wide ? 1 : 0);
    EXPECT_EQ(Renderer_K::GetScreenRatio(), wide ? 16.0f / 9.0f : 4.0f / 3.0f);
    EXPECT_EQ(o.musicVolume, 8);
    EXPECT_EQ(o.sfxVolume, 8);
    EXPECT_EQ(o.dialogVolume, 8);
    EXPECT_EQ(sound.passed.size(), 3u);  // the volumes are applied
    EXPECT_EQ(o.camSens, 16);
    EXPECT_EQ(o.screenPosX, 0);
    EXPECT_EQ(o.screenPosY, 0);
    EXPECT_EQ(o.subTitles, 1);
    EXPECT_EQ(o.invertX, 0);
    EXPECT_EQ(o.invertY, 0);
    EXPECT_EQ(o.difficulty, 2);
    // Only the first difficulty starts locked; the start difficulty 2 is among the unlocked ones.
    const uint8_t unlocked[5] = {0, 1, 1, 1, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(o.difficultyUnlocked[i], unlocked[i]) << i;
  }
}

TEST_F(CTFGameMgr_GTest, DeclaredLanguagesMarkTheFirstAsDefaultAndAnUndeclaredOneChangesNothing) {
  ArrayLang& langs = Sm()->GetArrayLang();
  langDefine english{1, 1, 1, 1, LANG_ENGLISH};
  langs.AddLangDefine(english);
  EXPECT_TRUE(langs.HasOnlyOneLang());
  langDefine french{2, 3, 2, 3, LANG_FRENCH};
  langs.AddLangDefine(french);
  EXPECT_FALSE(langs.HasOnlyOneLang());
  ASSERT_EQ(langs.GetSize(), 2);
  EXPECT_EQ(langs[1].voice, 2);
  EXPECT_EQ(LangValid[LANG_ENGLISH].State, 2);
  EXPECT_EQ(LangValid[LANG_FRENCH].State, 1);

  CTFGameMgr_G& m = Mgr();
  // Only the French entry holds a 3, so the lookup must land there and not on the default, the
  // first one declared.
  m.SetCurrentLanguage(3);
  EXPECT_EQ(m.GetCurrentLanguage(), 3);
  EXPECT_EQ(GetLanguage(true), LANG_FRENCH);
  EXPECT_EQ(GetLanguageForWAVE(), 2);

  // Emptied first so that the count of one belongs to the refused language alone.
  ExceptionLog_K::Clear();
  m.SetCurrentLanguage(7);
  EXPECT_EQ(ExceptionLog_K::Count(), 1);
  EXPECT_STREQ(ExceptionLog_K::LastMessage(), "Language not found !");
  EXPECT_EQ(m.GetCurrentLanguage(), 3);
}

TEST_F(CTFGameMgr_GTest, TheProfileNameKeepsAtMostEighteenCharacters) {
  CTFGameMgr_G& m = Mgr();
  m.SetProfileName("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // R is the eighteenth letter; the rest is cut off and the name still ends properly.
  EXPECT_STREQ(m.GetProfileName(), "ABCDEFGHIJKLMNOPQR");
  m.SetProfileName("Kal");
  // A shorter name leaves nothing of the longer one behind.
  EXPECT_STREQ(m.GetProfileName(), "Kal");
  m.Init();
  EXPECT_STREQ(m.GetProfileName(), "");
}

}  // namespace

}  // namespace ctfgamemgr_gtest
