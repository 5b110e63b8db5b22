#include "engine/render/MaterialAnim_K.h"

#include <gtest/gtest.h>

TEST(MaterialAnim_KTest, DoStartRestartsAStoppedAnimationButLeavesAPlayingOneAlone) {
  MaterialAnim_K anim;
  anim.SetDuration(2);
  anim.DoStart();
  EXPECT_TRUE(anim.IsPlaying());
  anim.SetTime(1.5f);
  anim.DoStart();  // already playing: the clock runs on
  EXPECT_FLOAT_EQ(anim.GetTime(), 1.5f);
  anim.Stop();
  EXPECT_FALSE(anim.IsPlaying());
  EXPECT_FLOAT_EQ(anim.GetTime(), 1.5f);
  anim.DoStart();
  EXPECT_TRUE(anim.IsPlaying());
  EXPECT_FLOAT_EQ(anim.GetTime(), 0.0f);
}

TEST(MaterialAnim_KTest, AFinishedPlayOnceAnimationRestartsUnlessItMayNot) {
  const uint8_t finishedOnce = MaterialAnim_K::MA_FINISHED | MaterialAnim_K::MA_PLAY_ONCE;
  const struct Row {
    uint8_t flags;
    bool restarts;
  } rows[] = {
      {finishedOnce, true},
      {static_cast<uint8_t>(finishedOnce | MaterialAnim_K::MA_PLAYING), true},
      {static_cast<uint8_t>(finishedOnce | MaterialAnim_K::MA_NO_RESTART), false},
      {MaterialAnim_K::MA_FINISHED, true},  // not play-once: stopped, so it restarts
  };
  for (const Row& r : rows) {
    MaterialAnim_K anim;
    anim.SetFlags(r.flags);
    anim.SetTime(2);
    anim.DoStart();
    EXPECT_EQ(anim.GetTime() == 0.0f, r.restarts) << int(r.flags);
    if (r.restarts) {
      EXPECT_TRUE(anim.IsPlaying()) << int(r.flags);
      EXPECT_FALSE(anim.GetFlags() & MaterialAnim_K::MA_FINISHED) << int(r.flags);
    }
  }
}

TEST(MaterialAnim_KTest, ResetRewindsKeepsThePlayRulesAndPlaysOnlyWhatStartsByItselfAndLasts) {
  const struct Row {
    uint8_t flags;
    float duration;
    bool playing;
  } rows[] = {
      {MaterialAnim_K::MA_PLAYING | MaterialAnim_K::MA_FINISHED | MaterialAnim_K::MA_PLAY_ONCE, 2, false},
      {MaterialAnim_K::MA_AUTO_START, 2, true},
      {MaterialAnim_K::MA_AUTO_START, 0, false},
  };
  for (const Row& r : rows) {
    MaterialAnim_K anim;
    anim.SetFlags(r.flags);
    anim.SetDuration(r.duration);
    anim.SetTime(1);
    anim.Reset();
    EXPECT_FLOAT_EQ(anim.GetTime(), 0.0f);
    EXPECT_EQ(anim.IsPlaying(), r.playing) << int(r.flags);
    EXPECT_FALSE(anim.GetFlags() & MaterialAnim_K::MA_FINISHED);
    EXPECT_EQ(anim.GetFlags() & ~MaterialAnim_K::MA_PLAYING,
              r.flags & (MaterialAnim_K::MA_PLAY_ONCE | MaterialAnim_K::MA_NO_RESTART | MaterialAnim_K::MA_AUTO_START));
  }
}
