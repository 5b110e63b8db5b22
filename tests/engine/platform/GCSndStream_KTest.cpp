#include "engine/platform/GCSndStream_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/platform/GCSoundManager_K.h"
#include "tests/support/StreamSoundFixture.h"
#include "tests/support/ToyAgents.h"
#include "tools/audio/StreamWriters.h"

namespace gcsndstream_ktest {

namespace {

namespace au = host::audio;

std::vector<int16_t> Tone(std::size_t n, double hz, uint32_t rate) {
  std::vector<int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i)
    s[i] = static_cast<int16_t>(12000 * std::sin(6.283185307 * hz * double(i) / double(rate)));
  return s;
}

// "TT 1": 0.25 s at 16 kHz (under one half); "TT 2": 2.5 s at 32 kHz.
std::vector<uint8_t> Lines() { return WriteSgc({{"TT 1", Tone(4000, 300, 16000), 16000}, {"TT 2", Tone(80000, 200, 32000), 32000}}); }

// The longest run of silent output frames on one side (0 left, 1 right)
// between two sounds, and where it ends.
std::size_t LongestSilence(const std::vector<int16_t>& out, int side, std::size_t* at = nullptr) {
  std::size_t run = 0, worst = 0;
  bool started = false;
  for (std::size_t i = static_cast<std::size_t>(side); i < out.size(); i += 2) {
    if (std::abs(out[i]) > 8) {
      if (started && run > worst) {
        worst = run;
        if (at) *at = i / 2;
      }
      started = true;
      run = 0;
    } else {
      ++run;
    }
  }
  return worst;
}

// How many silent frames close the output.
std::size_t LongestSilenceAtEnd(const std::vector<int16_t>& out) {
  std::size_t n = 0;
  while (2 * n + 1 < out.size() && std::abs(out[out.size() - 2 - 2 * n]) <= 8) ++n;
  return n;
}

// The output from its first sound on.
std::vector<int16_t> FromFirstSound(const std::vector<int16_t>& out) {
  std::size_t i = 0;
  while (i < out.size() && std::abs(out[i]) <= 8) ++i;
  return std::vector<int16_t>(out.begin() + std::ptrdiff_t(i & ~std::size_t(1)), out.end());
}

double Energy(const std::vector<int16_t>& out, int side) {
  double e = 0;
  for (std::size_t i = static_cast<std::size_t>(side); i < out.size(); i += 2) e += double(out[i]) * out[i];
  return e;
}

void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

using GCSndStream_KTest = StreamSoundFixture;

}  // namespace

TEST_F(GCSndStream_KTest, AShortLinePlaysThenFallsSilentEndsAndTellsItsAgent) {
  OpenDialogue(Lines());
  AgentScope agents;
  ToyAgent_K* toy = agents.NewToy();
  Node_K* node = s.AddBox("speaker", Vec3f(0, 0, 2));
  au::TakeOutput();
  const long t = mgr->PlayStreamSound("TT 1", 0, node->GetNodeHdl(), nullptr, ABC_AgentHdl(toy->GetHandle()), 5);
  ASSERT_GE(t, 0);
  EXPECT_EQ(mgr->GetTrack(t).flags, GCSoundManager_K::kLinePlaying | Track_K::TF_NO_PAN | Track_K::TF_NO_ATTENUATION);
  String_K<256> name;
  mgr->GetTrackName(t, name);
  EXPECT_STREQ(name, "TT 1  LOADING");
  const std::vector<uint8_t> lips = LipSyncBytes(Tone(4000, 300, 16000), 16000);
  bool ended = false;
  float lastLip = 0;
  for (int f = 0; f < 40 && !ended; ++f) {
    Frame(0.02f);
    ended = !mgr->GetTrack(t).active;
    if (ended) break;
    const float age = mgr->GetTrack(t).age;
    const long i = static_cast<long>(std::floor(30.0f * age));
    lastLip = mgr->GetLipSyncFromStream(node->GetNodeHdl());
    if (i < long(lips.size())) {
      EXPECT_FLOAT_EQ(lastLip, lips[std::size_t(i)] / 255.0f) << age;
    }
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(mgr->GetLipSyncFromStream(node->GetNodeHdl()), -1.0f);
  const std::vector<int16_t> raw = au::TakeOutput();
  const std::vector<int16_t> out = FromFirstSound(raw);
  ASSERT_GT(out.size(), 2u * 8100);
  const std::size_t frames = out.size() / 2;
  // Heard for its 0.25 s (8,000 output frames), then silent until it ended.
  EXPECT_GT(Energy(std::vector<int16_t>(out.begin(), out.begin() + 2 * 7000), 0), 1e9);
  EXPECT_LT(Energy(std::vector<int16_t>(out.begin() + 2 * 8100, out.end()), 0), 1e6);
  EXPECT_LT(frames, 32000u * 12 / 10);
  std::vector<std::pair<int, float>> got;
  for (const ABC_Message* m = toy->GetIncomingMessages(); m; m = m->next) got.emplace_back(m->id, m->param);
  EXPECT_EQ(got, (std::vector<std::pair<int, float>>{{5, -1612.0f}}));
}

TEST_F(GCSndStream_KTest, PreparedLinesAreReusedAndMissingOnesTakeNoTrack) {
  OpenDialogue(Lines());
  EXPECT_EQ(mgr->LoadStreamSound("TT 9"), -1);
  EXPECT_TRUE(s.scene.ConsoleSaid("Dialog Load error ! File not found : TT 9"));
  EXPECT_FALSE(mgr->IsAnyStreamPlaying());
  const long prepared = mgr->LoadStreamSound("TT 2");
  ASSERT_GE(prepared, 0);
  EXPECT_EQ(mgr->GetTrack(prepared).flags, GCSoundManager_K::kLinePrepared);
  EXPECT_EQ(mgr->PlayStreamSound("tt 2", 3, Node_KHdl(), nullptr, ABC_AgentHdl(), 0), prepared);
  EXPECT_EQ(mgr->GetTrack(prepared).flags, GCSoundManager_K::kLinePlaying);
  const long second = mgr->PlayStreamSound("TT 2", 3, Node_KHdl(), nullptr, ABC_AgentHdl(), 0);
  EXPECT_GE(second, 0);
  EXPECT_NE(second, prepared);
  EXPECT_TRUE(mgr->IsStreamPlaying("TT 2"));
  mgr->StopStreamSound("TT 2");
  EXPECT_FALSE(mgr->IsAnyStreamPlaying());
}

// A long line crosses several halves; its time follows what was heard.
TEST_F(GCSndStream_KTest, ALongLineSwapsHalvesAndItsTimeFollowsTheVoice) {
  OpenDialogue(Lines());
  const long t = mgr->PlayStreamSound("TT 2", 3, Node_KHdl(), nullptr, ABC_AgentHdl(), 0);
  ASSERT_GE(t, 0);
  au::TakeOutput();
  float last = 0;
  int frames = 0;
  while (mgr->GetTrack(t).active && frames < 200) {
    Frame(0.05f);
    ++frames;
    if (!mgr->GetTrack(t).active) break;
    const float time = mgr->GetTrackTime(t);
    EXPECT_GE(time + 1e-3f, last);
    EXPECT_NEAR(time, mgr->GetTrack(t).age, 0.08f);
    last = time;
  }
  EXPECT_FALSE(mgr->GetTrack(t).active);
  EXPECT_NEAR(last, 2.5f, 0.1f);
  EXPECT_LT(LongestSilence(au::TakeOutput(), 0), 200u);
}

// One 16 KB block a channel (0.896 s): the loop wraps at the block's end.
TEST_F(GCSndStream_KTest, LoopingMusicWrapsWithoutAGapOnEitherSide) {
  const std::size_t n = kVaiBlockSamples;
  std::vector<uint8_t> piece = WriteVai(Tone(n, 250, 32000), Tone(n, 375, 32000), 32000);
  // Three blocks: the voices cross quarters inside the piece, and wrap.
  std::vector<uint8_t> longer = WriteVai(Tone(3 * n, 250, 32000), Tone(3 * n, 375, 32000), 32000);
  struct Case {
    const char* file;
    const std::vector<uint8_t>* bytes;
  } cases[] = {{"MUSIC/ONE.VAI", &piece}, {"MUSIC/THREE.VAI", &longer}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    disc.Write(c.file, *c.bytes);
    std::string name = c.file;
    name = name.substr(0, name.size() - 4);
    mgr->PlayMusic(name.c_str(), GCSndStream_K::PLAY_LOOP, 0.0f, 0.0f);
    const long t = mgr->GetMusicTrack();
    ASSERT_GE(t, 0);
    EXPECT_EQ(mgr->GetTrack(t).flags & ~Track_K::TF_START_PENDING, GCSoundManager_K::kMusicPlaying & ~Track_K::TF_START_PENDING);
    au::TakeOutput();
    bool wrapped = false;
    float last = 0;
    for (int f = 0; f < 200; ++f) {
      Frame(0.02f);
      const float time = mgr->GetMusicTime();
      if (time + 0.1f < last) wrapped = true;
      last = time;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(mgr->IsMusicPlaying());
    const std::vector<int16_t> out = au::TakeOutput();
    // Only the tone's own zero crossings are near silent; a dip where a
    // voice enters a quarter would last tens of frames, a lost half 28,672.
    std::size_t at = 0;
    EXPECT_LT(LongestSilence(out, 0, &at), 8u) << at;
    EXPECT_LT(LongestSilence(out, 1, &at), 8u) << at;
    mgr->StopMusic(0.0f);
    EXPECT_FALSE(mgr->IsMusicPlaying());
  }
}

TEST_F(GCSndStream_KTest, TheChannelsStayOnTheirSidesAndDialogueStopsSpareTheMusic) {
  const std::size_t n = kVaiBlockSamples;
  disc.Write("MUSIC/LEFT.VAI", WriteVai(Tone(n, 250, 32000), std::vector<int16_t>(n, 0), 32000));
  OpenDialogue(Lines());
  mgr->PlayMusic("MUSIC\\LEFT", GCSndStream_K::PLAY_LOOP, 0.0f, 0.0f);
  ASSERT_GE(mgr->PlayStreamSound("TT 2", 3, Node_KHdl(), nullptr, ABC_AgentHdl(), 0), 0);
  mgr->StopStreamSound(nullptr);
  EXPECT_FALSE(mgr->IsAnyStreamPlaying());
  EXPECT_TRUE(mgr->IsMusicPlaying());
  au::TakeOutput();
  for (int f = 0; f < 60; ++f) Frame(0.02f);
  const std::vector<int16_t> out = au::TakeOutput();
  EXPECT_GT(Energy(out, 0), 100 * Energy(out, 1) + 1e6);
}

// Under the masks that mute the music (the pause menu's among them) the mix
// is silent and the piece waits where it was; under the others it plays on.
TEST_F(GCSndStream_KTest, MutedMusicIsSilentAndWaitsWhereItWas) {
  const std::size_t n = 3 * kVaiBlockSamples;  // 2.69 s
  disc.Write("MUSIC/THREE.VAI", WriteVai(Tone(n, 250, 32000), Tone(n, 375, 32000), 32000));
  struct Case {
    unsigned long mask;
    bool heard;
  } cases[] = {{0x8, false}, {0xB, false}, {0x3, true}, {0x4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    mgr->PlayMusic("MUSIC\\THREE", GCSndStream_K::PLAY_LOOP, 0.0f, 0.0f);
    ASSERT_TRUE(mgr->IsMusicPlaying());
    for (int f = 0; f < 30; ++f) Frame(0.02f);
    const float before = mgr->GetMusicTime();
    ASSERT_GT(before, 0.4f);
    au::TakeOutput();
    mgr->SetMuteState(c.mask);
    for (int f = 0; f < 50; ++f) Frame(0.02f);
    const std::vector<int16_t> during = au::TakeOutput();
    const float held = mgr->GetMusicTime();
    ASSERT_GT(during.size(), 2u * 31000);
    if (c.heard) {
      EXPECT_GT(Energy(during, 0), 1e10);
      EXPECT_NEAR(held - before, 1.0f, 0.03f);
    } else {
      EXPECT_LT(Energy(during, 0) + Energy(during, 1), 1e4);
      EXPECT_NEAR(held, before, 0.02f);
    }
    mgr->SetMuteState(0);
    for (int f = 0; f < 25; ++f) Frame(0.02f);
    const std::vector<int16_t> after = au::TakeOutput();
    EXPECT_NEAR(mgr->GetMusicTime() - held, 0.5f, 0.03f) << "goes on from there";
    EXPECT_LT(LongestSilence(after, 0), 8u);
    EXPECT_LT(LongestSilence(after, 1), 8u);
    mgr->StopMusic(0.0f);
  }
}

// A dialogue line muted half way is silent meanwhile and then says the rest
// of itself: all 2.5 s are heard, and its lip sync waits with it.
TEST_F(GCSndStream_KTest, AMutedLineGoesOnWhereItStopped) {
  OpenDialogue(Lines());
  const long t = mgr->PlayStreamSound("TT 2", 3, Node_KHdl(), nullptr, ABC_AgentHdl(), 0);
  ASSERT_GE(t, 0);
  au::TakeOutput();
  for (int f = 0; f < 25; ++f) Frame(0.02f);
  const float before = mgr->GetTrackTime(t);
  ASSERT_GT(before, 0.3f);
  mgr->SetMuteState(0x4);
  const std::vector<int16_t> spoken = au::TakeOutput();
  for (int f = 0; f < 50; ++f) Frame(0.02f);
  const std::vector<int16_t> during = au::TakeOutput();
  EXPECT_LT(Energy(during, 0), 1e4);
  EXPECT_NEAR(mgr->GetTrackTime(t), before, 0.02f);
  EXPECT_NEAR(mgr->GetTrack(t).age, before, 0.08f) << "the lip sync's clock waits too";
  mgr->SetMuteState(0);
  int frames = 0;
  for (; mgr->GetTrack(t).active && frames < 200; ++frames) {
    Frame(0.02f);
    if (mgr->GetTrack(t).active) {
      EXPECT_NEAR(mgr->GetTrackTime(t), mgr->GetTrack(t).age, 0.08f);
    }
  }
  EXPECT_FALSE(mgr->GetTrack(t).active);
  EXPECT_NEAR(frames * 0.02f, 2.5f - before, 0.1f) << "the rest of the line";
  // Heard before and after the mute: the whole line, 80,000 frames.
  const std::vector<int16_t> rest = au::TakeOutput();
  const std::size_t heard = FromFirstSound(spoken).size() / 2 + (rest.size() - 2 * LongestSilenceAtEnd(rest)) / 2;
  EXPECT_NEAR(double(heard), 80000.0, 32000.0 / 60 * 2);
}

// A stereo piece's halves hold both channels: one of 1.5 halves (the left
// channel's second block without its right one) ends when the left voice is
// half through its block, 1.344 s in, not at the block's end.
TEST_F(GCSndStream_KTest, AStereoPieceOfOneAndAHalfHalvesEndsOnTime) {
  const std::size_t n = 2 * kVaiBlockSamples;
  std::vector<uint8_t> f = WriteVai(Tone(n, 250, 32000), Tone(n, 375, 32000), 32000);
  Put32(f, 4, 3 * kVaiBlock);
  disc.Write("MUSIC/ODD.VAI", f);
  au::TakeOutput();
  mgr->PlayMusic("MUSIC\\ODD", 0, 0.0f, 0.0f);
  ASSERT_TRUE(mgr->IsMusicPlaying());
  const float frame = 1.0f / 60.0f, length = 1.5f * kVaiBlockSamples / 32000.0f;
  float last = 0;
  for (int f = 0; f < 300 && mgr->IsMusicPlaying(); ++f) {
    Frame(frame);
    if (mgr->IsMusicPlaying()) last = mgr->GetMusicTime();
  }
  EXPECT_FALSE(mgr->IsMusicPlaying());
  EXPECT_NEAR(last, length, frame);
  // What is heard on the left: from its first sound to its last.
  const std::vector<int16_t> out = FromFirstSound(au::TakeOutput());
  const std::size_t heard = out.size() / 2 - LongestSilenceAtEnd(out);
  EXPECT_NEAR(double(heard), length * 32000.0, 32000.0 / 60);
}

// The lip sync of a line reads the line's age: while the line still loads
// (its reads not served) the age stays at 0, so the lips open with the voice
// rather than ahead of it.
TEST_F(GCSndStream_KTest, ALineStillLoadingKeepsItsLipSyncAtItsStart) {
  OpenDialogue(Lines());
  const long t = mgr->PlayStreamSound("TT 2", 3, Node_KHdl(), nullptr, ABC_AgentHdl(), 0);
  ASSERT_GE(t, 0);
  au::TakeOutput();
  for (int f = 0; f < 10; ++f) mgr->Update(0.02f);  // the drive is slow: nothing served
  EXPECT_TRUE(mgr->GetTrack(t).flags & Track_K::TF_START_PENDING);
  EXPECT_EQ(mgr->GetTrack(t).age, 0.0f);
  EXPECT_LT(Energy(au::TakeOutput(), 0), 1e4);
  for (int f = 0; f < 30; ++f) Frame(0.02f);
  EXPECT_NEAR(mgr->GetTrack(t).age, mgr->GetTrackTime(t), 0.03f);
}

// A read that fails (the header claims more than the file holds) counts as
// done: its half is silent and the piece still ends.
TEST_F(GCSndStream_KTest, AFailedReadIsSilentAndThePieceStillEnds) {
  const std::size_t n = kVaiBlockSamples;
  std::vector<uint8_t> f = WriteVai(Tone(n, 250, 32000), Tone(n, 250, 32000), 32000);
  Put32(f, 4, 4 * kVaiBlock);
  disc.Write("MUSIC/SHORT.VAI", f);
  mgr->PlayMusic("MUSIC\\SHORT", 0, 0.0f, 0.0f);
  ASSERT_TRUE(mgr->IsMusicPlaying());
  int frames = 0;
  while (mgr->IsMusicPlaying() && frames < 200) {
    Frame(0.05f);
    ++frames;
  }
  EXPECT_FALSE(mgr->IsMusicPlaying());
  EXPECT_NEAR(frames * 0.05f, 2 * 0.896f, 0.2f);
}

TEST_F(GCSndStream_KTest, MusicFadesQueueTheNextPieceAndStartAtOnceWhenNothingPlays) {
  const std::size_t n = kVaiBlockSamples;
  disc.Write("MUSIC/A.VAI", WriteVai(Tone(n, 250, 32000), Tone(n, 250, 32000), 32000));
  disc.Write("MUSIC/B.VAI", WriteVai(Tone(n, 300, 32000), Tone(n, 300, 32000), 32000));
  mgr->PlayMusic("MUSIC\\A", GCSndStream_K::PLAY_LOOP, 1.0f, 1.0f);
  ASSERT_TRUE(mgr->IsMusicPlaying());  // nothing played: at once
  Frame(0.02f);
  EXPECT_FLOAT_EQ(mgr->GetMusicFadeFactor(), 1.0f);  // and without a fade-in
  mgr->PlayMusic("MUSIC\\B", GCSndStream_K::PLAY_LOOP, 0.5f, 0.5f);
  String_K<256> name;
  for (int f = 0; f < 20; ++f) Frame(0.02f);
  mgr->GetTrackName(mgr->GetMusicTrack(), name);
  EXPECT_STREQ(name, "MUSIC\\A ");
  EXPECT_LT(mgr->GetMusicFadeFactor(), 0.4f);
  for (int f = 0; f < 10; ++f) Frame(0.02f);
  mgr->GetTrackName(mgr->GetMusicTrack(), name);
  EXPECT_STREQ(name, "MUSIC\\B ");
  EXPECT_LT(mgr->GetMusicFadeFactor(), 1.0f);
}

TEST_F(GCSndStream_KTest, BadMusicHeadersAreRefused) {
  const std::size_t n = kVaiBlockSamples;
  const std::vector<uint8_t> good = WriteVai(Tone(n, 250, 32000), Tone(n, 250, 32000), 32000);
  struct Case {
    std::size_t at;
    uint32_t value;
  } cases[] = {{0, 0}, {8, 2049}};
  for (const Case& c : cases) {
    std::vector<uint8_t> f = good;
    Put32(f, c.at, c.value);
    disc.Write("MUSIC/BAD.VAI", f);
    EXPECT_EQ(mgr->LoadMusic("MUSIC\\BAD"), -1) << c.at;
    EXPECT_TRUE(s.scene.ConsoleSaid("LoadMusic GetInfos Error MUSIC\\BAD"));
  }
  EXPECT_EQ(mgr->LoadMusic("MUSIC\\NONE"), -1);
  EXPECT_FALSE(mgr->IsMusicPlaying());
}

}  // namespace gcsndstream_ktest
