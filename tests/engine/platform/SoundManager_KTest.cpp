/*
 * Plays synthetic sounds from nodes placed around a camera at the origin looking along +z, then
 * reads back gain, pan, mixer channel, voice and track state. A play gives a track index, or -1
 * when refused, and the helpers look everything else up by that index. Gains are computed on
 * demand from current positions, while pan, span, fades and lost voices take effect in the
 * manager's update, so those tests step a frame before checking. The fixture swaps its own manager
 * and sample arena into the engine globals for each test and puts the old arena and options back
 * afterwards.
 */
#include "engine/platform/SoundManager_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/platform/AramManager_K.h"
#include "engine/platform/GCSoundManager_K.h"
#include "engine/platform/Sound_K.h"
#include "engine/program/Globals.h"
#include "host/audio/Audio.h"
#include "host/os/Options.h"
#include "tests/support/DrawScene.h"
#include "tests/support/ToyAgents.h"
#include "tools/audio/SoundRecordWriter.h"

namespace soundmanager_ktest {

namespace {

namespace au = host::audio;

// The console's manager with the music and dialogue calls recorded (streams
// are not played here).
class TestSoundManager : public GCSoundManager_K {
 public:
  // The fade-in has to start here because the override replaces the playing code; the queued music
  // test traces its 0.4 s ramp.
  void PlayMusic(const char* name, unsigned long flags, float, float) override {
    calls.push_back("music " + std::string(name) + " " + std::to_string(flags));
    StartMusicFadeIn(0.4f);
  }
  void StopMusic(float) override { calls.push_back("stop music"); }
  // Answers with a fixed index of zero or more, which stands for an accepted play.
  long PlayStreamSound(const char* name, unsigned long, const Node_KHdl&, BoneNode_K*, ABC_AgentHdl, int) override {
    calls.push_back("stream " + std::string(name));
    return 3;
  }
  // Recorded in call order, so a test can check that the old music stops before the next one
  // starts.
  std::vector<std::string> calls;
};

class SoundManager_KTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the headless flag is set, so that TearDown can put back exactly what was there.
    oldOptions_ = host::GetOptions();
    host::Options o = oldOptions_;
    o.headless = true;
    host::SetOptions(o);
    ExceptionLog_K::SetEcho(false);
    // MakeSound creates its objects by class name, so the class has to be registered first.
    s.scene.cm().RegisterClass("Sound_K", "ResourceObject_K", Sound_K::NewObject);
    // The arena works inside storage rather than owning memory, and it must be ready before any
    // sound loads its samples.
    arena.Init(storage.data(), storage.data() + storage.size());
    oldXRam_ = gData.XRamMgr;
    gData.XRamMgr = &arena;
    mgr = std::make_unique<TestSoundManager>();
    gData.SoundMgr = mgr.get();
    mgr->Init();
    // Puts the first listener in world 0, the same world SecondListener uses by default; a
    // listener of another world does not hear the source.
    s.cameraNode->SetWorldId(0, false);
    s.renderer->InitViewport(1);
    s.Look(Vec3f(0, 0, 0), Vec3f(0, 0, 1));
  }
  void TearDown() override {
    // Shuts the manager down while the globals still point at it and at the arena; only then are
    // they reset.
    mgr->Shut();
    mgr.reset();
    gData.SoundMgr = nullptr;
    gData.XRamMgr = oldXRam_;
    host::SetOptions(oldOptions_);
    ExceptionLog_K::SetEcho(true);
  }

  // Builds a record, writes it to bytes and loads it back, so a test sound goes through the real
  // loading path. With no record given it makes a sine of 3200 samples at 32000 Hz, which lasts
  // 0.1 s or six default frames. When a record is given, its own flags and loop points count and
  // the looping argument is ignored.
  Sound_KHdl MakeSound(const char* name, bool looping, const SoundRecord* record = nullptr) {
    SoundRecord r;
    if (record) {
      r = *record;
    } else {
      std::vector<int16_t> pcm(3200);
      for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(8000 * std::sin(0.1 * double(i)));
      r.sound = EncodeAdpcm(pcm, 32000, looping);
      r.flags = looping ? Sound_K::SF_LOOPING : 0;
    }
    std::vector<uint8_t> bytes = WriteSoundRecord(r);
    const BaseObject_KHdl h = s.scene.cm().NewObject(Name_K("Sound_K"), Name_K(name));
    ObjectSystemScope::Roots().push_back(h);
    void* cursor = bytes.data();
    Sound_KHdl(h).GetPtr()->Load(&cursor);
    return Sound_KHdl(h);
  }
  // Numbers the node names so that each source is a distinct node; sounds are matched by node, and
  // a second play on the same one would be a replay.
  Node_K* Source(const Vec3f& at) { return s.AddBox(("src" + std::to_string(nodes_++)).c_str(), at); }
  // A second camera, at eye looking at target, shown by viewport 1.
  Node_K* SecondListener(const Vec3f& eye, const Vec3f& target, short world = 0) {
    s.renderer->InitViewport(2);
    const BaseObject_KHdl h = s.scene.cm().NewObject(Name_K("Camera_K"), Name_K("cam2"));
    ObjectSystemScope::Roots().push_back(h);
    Camera_K* cam = Camera_KHdl(h).GetPtr();
    Node_K* n = s.scene.NewNode("camNode2");
    n->SetObject(cam);
    n->SetWorldId(world, false);
    n->SetTranslation(eye);
    n->Changed();
    n->InitNode(false);
    cam->SetTarget(target);
    cam->UpdateObject(n, nullptr);
    // Calling the helper again replaces the camera of viewport 1, so the listener count stays at
    // two.
    s.renderer->viewports[1].SetCamera(n->GetNodeHdl());
    return n;
  }
  // The tests add bits to the default 0x3: 0x40 skips the range check and 0x20 picks a random
  // pitch. Without a node an empty handle is passed.
  long Play(Sound_KHdl& sound, Node_K* node, unsigned long flags = 0x3) {
    return mgr->PlaySound(sound, flags, node ? node->GetNodeHdl() : Node_KHdl(), nullptr);
  }
  // Computes from the present node and camera positions, so no frame is needed after moving a
  // listener or changing a viewport.
  float Attenuation(long t, float* pan = nullptr, Vec3f* dir = nullptr) {
    float a = 0, p = 0, spare = 0;
    Vec3f d(0, 0, 0);
    mgr->Compute3DVirtualization(t, a, p, spare, d);
    if (pan) *pan = p;
    if (dir) *dir = d;
    return a;
  }
  // Goes through the emitter's voice, so the track must still hold one.
  au::MixChannel Mix(long t) { return au::GetMixChannel(mgr->GetEmiter(t).vpb); }
  void Frame(float dt = 1.0f / 60.0f) { mgr->Update(dt); }

  DrawScene s;
  // Declared before the arena and the manager, and therefore destroyed after both of them.
  std::vector<uint8_t> storage = std::vector<uint8_t>(4 << 20);
  AramManager_K arena;
  std::unique_ptr<TestSoundManager> mgr;

 private:
  host::Options oldOptions_;
  XRamManager_K* oldXRam_ = nullptr;
  int nodes_ = 0;
};

// With the default distances of 1 and 24 the gain is the smaller of 1 - (d - 1) / 23 and 1.2 / d,
// kept within 0 and 1. At 12 the second term wins with 0.1, at 24 the first reaches 0. Plays are
// accepted up to 1.5 × 24 = 36, so 30 is silent but accepted and 37 is refused.
TEST_F(SoundManager_KTest, GainFallsFromNearToFarAndTheRangeRefusesBeyond) {
  Sound_KHdl snd = MakeSound("snd", false);
  struct Case {
    float distance, gain;
    long played;  // 1 when the play is accepted
  } cases[] = {{0.5f, 1.0f, 1}, {1.0f, 1.0f, 1}, {12.0f, 0.1f, 1}, {6.0f, 0.2f, 1},
               {24.0f, 0.0f, 1}, {30.0f, 0.0f, 1}, {37.0f, 0.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    Node_K* n = Source(Vec3f(0, 0, c.distance));
    const long t = Play(snd, n);
    ASSERT_EQ(t >= 0, c.played == 1);
    if (t < 0) continue;
    EXPECT_NEAR(Attenuation(t), c.gain, 1e-4f);
    mgr->StopSound(t);
  }
  // Beyond 1.5 × far only with play flag 0x40.
  EXPECT_GE(Play(snd, Source(Vec3f(0, 0, 37)), 0x43), 0);
}

TEST_F(SoundManager_KTest, ANodeGivingOnlyItsNearDistanceKeepsTheDefaultFar) {
  Sound_KHdl snd = MakeSound("snd", false);
  Node_K* n = Source(Vec3f(0, 0, 10));
  // A distance of 0 means "use the default", so far stays 24 and the linear term is 1 - 8/22,
  // about 0.64; the smaller 2/10 wins.
  n->SetSoundDistances(2.0f, 0.0f);
  const long t = Play(snd, n);
  ASSERT_GE(t, 0);
  EXPECT_NEAR(Attenuation(t), 0.2f, 1e-4f);  // min(1 - 8/22, 2/10)
  n->SetSoundDistances(0.0f, 5.0f);
  EXPECT_TRUE(mgr->IsOutOfRange(n, nullptr));  // 10 > 1.5 × 5
}

TEST_F(SoundManager_KTest, TwoListenersTakeTheLouderGainAndTheMeanDirection) {
  Sound_KHdl snd = MakeSound("snd", false);
  Node_K* n = Source(Vec3f(3, 0, 12));
  // Seen from here the source lies at (3, 0, -8), behind the camera and 8.54 away, against 12.37
  // for the first listener. The nearer one sets the gain, about 0.14, while pan and direction are
  // averaged, so front and back nearly cancel in z.
  SecondListener(Vec3f(0, 0, 20), Vec3f(0, 0, 30));
  const long t = Play(snd, n);
  ASSERT_GE(t, 0);
  float pan = 0;
  Vec3f dir;
  const float a = Attenuation(t, &pan, &dir);
  const float d0 = std::sqrt(9.0f + 144.0f), d1 = std::sqrt(9.0f + 64.0f);
  EXPECT_NEAR(a, std::fmin(1 - (d1 - 1) / 23, 1.2f / d1), 1e-4f);
  EXPECT_NEAR(pan, (0.9f * 3 / d0 + 0.9f * 3 / d1) / 2, 1e-4f);
  EXPECT_NEAR(dir.z, (0.9f * 12 / d0 - 0.9f * 8 / d1) / 2, 1e-4f);
  // A listener in another world adds nothing but still counts.
  SecondListener(Vec3f(0, 0, 20), Vec3f(0, 0, 30), 3);
  EXPECT_NEAR(Attenuation(t, &pan), std::fmin(1 - (d0 - 1) / 23, 1.2f / d0), 1e-4f);
  // Only the first listener contributes, yet the sum is still divided by two viewports: 0.218 / 2,
  // about 0.109.
  EXPECT_NEAR(pan, 0.9f * 3 / d0 / 2, 1e-4f);
}

TEST_F(SoundManager_KTest, ANodeInNoWorldPlaysFullAndCentredAndNoViewportHearsNothing) {
  Sound_KHdl snd = MakeSound("snd", false);
  Node_K* n = Source(Vec3f(5, 0, 5));
  n->SetWorldId(-1, false);
  EXPECT_EQ(Play(snd, n), -1);  // no listener of its world
  // Flag 0x40 skips the range check that refused the play just above.
  const long t = Play(snd, n, 0x43);
  ASSERT_GE(t, 0);
  float pan = 1;
  EXPECT_EQ(Attenuation(t, &pan), 1.0f);
  EXPECT_EQ(pan, 0.0f);
  Node_K* placed = Source(Vec3f(0, 0, 2));
  const long u = Play(snd, placed, 0x43);
  s.renderer->nbViewports = 0;  // no viewport open
  Vec3f dir(1, 1, 1);
  EXPECT_EQ(Attenuation(u, &pan, &dir), 0.0f);
  EXPECT_EQ(pan, 0.0f);
  EXPECT_EQ(dir.x, 0.0f);
}

// Pan runs from 0 at the left through 64 to 127 at the right. Span is 127 in front and drops to 0
// behind in surround, and mono forces the pan to the centre.
TEST_F(SoundManager_KTest, PanSpanAndTheOutputModeReachTheMixer) {
  Sound_KHdl snd = MakeSound("snd", true);
  struct Case {
    long mode;
    Vec3f at;
    int pan, span;
  } cases[] = {
      {SoundManager_K::OUTPUT_STEREO, Vec3f(5, 0, 0), 127, 127},   {SoundManager_K::OUTPUT_STEREO, Vec3f(-5, 0, 0), 0, 127},
      {SoundManager_K::OUTPUT_STEREO, Vec3f(0, 0, 5), 64, 127},    {SoundManager_K::OUTPUT_SURROUND, Vec3f(0, 0, 5), 64, 127},
      {SoundManager_K::OUTPUT_SURROUND, Vec3f(0, 0, -5), 64, 0},   {SoundManager_K::OUTPUT_MONO, Vec3f(5, 0, 0), 64, 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.at.x << " " << c.at.z);
    mgr->SetOutputMode(c.mode);
    const long t = Play(snd, Source(c.at));
    ASSERT_GE(t, 0);
    // A new channel starts centred at 64 and 64; the update is what writes the position into it.
    Frame();
    EXPECT_EQ(Mix(t).pan, c.pan);
    EXPECT_EQ(Mix(t).span, c.span);
    mgr->StopSound(t);
  }
}

TEST_F(SoundManager_KTest, VolumesBecomeMixerInputsAndZeroMutes) {
  Sound_KHdl snd = MakeSound("snd", true);
  const long t = Play(snd, Source(Vec3f(0, 0, 1)));
  ASSERT_GE(t, 0);
  // A new channel: input 0, centred, at priority 30.
  EXPECT_EQ(Mix(t).input, 0);
  EXPECT_EQ(Mix(t).pan, 64);
  EXPECT_EQ(Mix(t).span, 64);
  struct Case {
    float volume;
    int input;
    bool mute;
  } cases[] = {{1.0f, 0, false}, {1.5f, 0, false}, {0.5f, -103, false}, {0.0f, -103, true}, {0.3f, -180, false},
               {0.001f, -904, false}};
  // The order of the cases matters: zero only sets the mute and leaves the input alone, so it
  // still shows the -103 of the 0.5 before it. The next non-zero volume lifts the mute. Volumes
  // above 1 give the same input as 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    mgr->SetVolume(t, c.volume);
    EXPECT_EQ(Mix(t).input, c.input);
    EXPECT_EQ(Mix(t).mute, c.mute);
  }
}

TEST_F(SoundManager_KTest, PitchAndVolumeFactorsReachOnlyTheMatchingTrack) {
  Sound_KHdl snd = MakeSound("snd", true);
  Node_K* a = Source(Vec3f(0, 0, 2));
  Node_K* b = Source(Vec3f(0, 0, 3));
  const long ta = Play(snd, a), tb = Play(snd, b);
  EXPECT_EQ(mgr->GetTrack(ta).frequency, 32000u);
  // An index of -1 lets the sound and node pick the track. An explicit index must also match that
  // node, or the call changes nothing.
  mgr->SetPitchRatio(0.5f, snd, a->GetNodeHdl(), nullptr, -1);
  mgr->SetVolumeFactor(0.25f, snd, b->GetNodeHdl(), nullptr, tb);
  mgr->SetVolumeFactor(0.75f, snd, b->GetNodeHdl(), nullptr, ta);  // not that track's node
  mgr->SetVolumeFactor(0.75f, snd, b->GetNodeHdl(), nullptr, 32);  // beyond the table
  EXPECT_EQ(mgr->GetTrack(ta).frequency, 16000u);
  EXPECT_EQ(mgr->GetTrack(tb).frequency, 32000u);
  EXPECT_EQ(mgr->GetTrack(ta).volumeFactor, 1.0f);
  EXPECT_EQ(mgr->GetTrack(tb).volumeFactor, 0.25f);
  // Random pitch: between rate × (1 - 0.05) and the rate itself.
  for (int i = 0; i < 20; ++i) {
    // 0x23 is the default flags plus the random pitch bit. Repeated because one draw could land in
    // the range by chance; 32000 × 0.95 gives the lower bound of 30400.
    const long t = Play(snd, Source(Vec3f(0, 0, 2)), 0x23);
    ASSERT_GE(t, 0);
    EXPECT_GE(mgr->GetTrack(t).frequency, 30400u);
    EXPECT_LE(mgr->GetTrack(t).frequency, 32000u);
    mgr->StopSound(t);
  }
}

TEST_F(SoundManager_KTest, ReplayingRestartsAOneShotAndKeepsALoopRunning) {
  Sound_KHdl once = MakeSound("once", false), loop = MakeSound("loop", true);
  Node_K* n = Source(Vec3f(0, 0, 2));
  const long a = Play(once, n), b = Play(loop, n);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  // Three frames are 0.05 s, half the length of the one-shot, so both voices have moved on and are
  // still running.
  for (int i = 0; i < 3; ++i) Frame();
  const uint64_t start = mgr->GetEmiter(a).vpb ? once.GetPtr()->GetParams()->addr.currentAddr : 0;
  const uint64_t loopAt = au::GetVoiceCurrentAddr(mgr->GetEmiter(b).vpb);
  EXPECT_GT(au::GetVoiceCurrentAddr(mgr->GetEmiter(a).vpb), start);
  // The base class reports a track that is already playing as its index plus the table size of 32.
  // The console's version uses that to restart or keep the voice and returns the plain index.
  EXPECT_EQ(mgr->SoundManager_K::PlaySound(once, 3, n->GetNodeHdl(), nullptr), a + 32);
  EXPECT_EQ(Play(once, n), a);
  EXPECT_EQ(au::GetVoiceCurrentAddr(mgr->GetEmiter(a).vpb), start);
  EXPECT_EQ(Play(loop, n), b);
  // No frame has passed since loopAt was read, so an equal address means the replay did not touch
  // the voice.
  EXPECT_EQ(au::GetVoiceCurrentAddr(mgr->GetEmiter(b).vpb), loopAt);
  EXPECT_EQ(mgr->GetTrack(b).flags & (Track_K::TF_PLAYING | Track_K::TF_LOOPING),
            Track_K::TF_PLAYING | Track_K::TF_LOOPING);
  EXPECT_EQ(au::GetVoiceState(mgr->GetEmiter(b).vpb), au::VoiceState::Running);
}

TEST_F(SoundManager_KTest, TheOldestOneShotIsStolenButNeverANewTrackOrALoop) {
  Sound_KHdl once = MakeSound("once", false), loop = MakeSound("loop", true);
  ASSERT_EQ(Play(once, Source(Vec3f(0, 0, 2))), 0);
  // Ages the one-shot past 0; a track of age 0 cannot be stolen.
  Frame();
  for (long i = 1; i < 32; ++i) ASSERT_EQ(Play(loop, Source(Vec3f(0, 0, 2))), i);
  // Track 0 is the only one-shot: taken for the new sound.
  EXPECT_EQ(Play(once, Source(Vec3f(0, 0, 3))), 0);
  // Now it is just allocated (age 0), and the rest loop.
  EXPECT_EQ(Play(once, Source(Vec3f(0, 0, 3))), -1);
  EXPECT_TRUE(s.scene.ConsoleSaid("Not enough free track"));
  EXPECT_EQ(Play(once, Source(Vec3f(0, 0, 3))), -1);
  // The number in brackets counts the plays refused since the last call, here the two that
  // returned -1, and reading it resets it.
  EXPECT_STREQ(mgr->GetUsedTrackString(), "Snd Tracks: 32/32 (2)");
  EXPECT_STREQ(mgr->GetUsedTrackString(), "Snd Tracks: 32/32 (0)");
}

TEST_F(SoundManager_KTest, StopsWithAFadeOfZeroEndAtTheNextUpdateAndNegativeAtOnce) {
  Sound_KHdl snd = MakeSound("snd", true);
  Node_K* a = Source(Vec3f(0, 0, 2));
  Node_K* b = Source(Vec3f(0, 0, 3));
  const long ta = Play(snd, a), tb = Play(snd, b);
  Frame();
  // Stopping by sound and node returns the index of the track found, or -1 when none is playing,
  // as the last check shows.
  EXPECT_EQ(mgr->StopSound(snd, a->GetNodeHdl(), 0.0f), ta);
  EXPECT_TRUE(mgr->GetTrack(ta).active);
  EXPECT_EQ(mgr->StopSound(snd, b->GetNodeHdl(), -1.0f), tb);
  EXPECT_FALSE(mgr->GetTrack(tb).active);
  Frame();
  EXPECT_FALSE(mgr->GetTrack(ta).active);
  EXPECT_EQ(mgr->StopSound(snd, a->GetNodeHdl(), -1.0f), -1);
}

TEST_F(SoundManager_KTest, TheMuteMaskSilencesItsCategoriesWhileTheyPlayOn) {
  Sound_KHdl once = MakeSound("once", false), loop = MakeSound("loop", true);
  const long t1 = Play(once, Source(Vec3f(0, 0, 2))), t2 = Play(loop, Source(Vec3f(0, 0, 2)));
  const long t3 = Play(loop, Source(Vec3f(0, 0, 2)));
  // This track loops as well, but the stream flag decides its category: mask 0x2 leaves it alone
  // and 0x4 mutes it.
  mgr->GetTrack(t3).flags |= Track_K::TF_STREAM;  // a dialogue line
  Frame();
  struct Case {
    unsigned long mask;
    bool once, loop, dialogue;
  } cases[] = {{0x1, true, false, false}, {0x2, false, true, false}, {0x4, false, false, true},
               {0x8, false, false, false}, {0x0, false, false, false}, {0x7, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    mgr->SetMuteState(c.mask);
    Frame();
    EXPECT_EQ(Mix(t1).mute, c.once);
    EXPECT_EQ(Mix(t2).mute, c.loop);
    EXPECT_EQ((mgr->GetTrack(t3).flags & Track_K::TF_MUTED) != 0, c.dialogue);
    EXPECT_EQ(au::GetVoiceState(mgr->GetEmiter(t2).vpb), au::VoiceState::Running);
  }
  // Only a change of the mask mutes: a sound started under it is heard (a
  // menu's sounds under the pause menu's mask).
  const long t4 = Play(loop, Source(Vec3f(0, 0, 2)));
  Frame();
  EXPECT_FALSE(Mix(t4).mute);
}

TEST_F(SoundManager_KTest, SoundsWithoutUsableSamplesNeverPlay) {
  SoundRecord empty;
  empty.hasSamples = false;
  Sound_KHdl none = MakeSound("none", false, &empty);
  EXPECT_EQ(Play(none, Source(Vec3f(0, 0, 2))), -1);

  SoundRecord shortSize;
  shortSize.sound = EncodeAdpcm(std::vector<int16_t>(28, 100), 32000);
  // A size of 50 disagrees with the 28 samples encoded, so loading reports it and keeps no arena
  // block.
  shortSize.sizeOverride = 50;
  Sound_KHdl bad = MakeSound("bad", false, &shortSize);
  EXPECT_TRUE(s.scene.ConsoleSaid("does not fit"));
  EXPECT_EQ(bad.GetPtr()->GetBlock(), -1);
  EXPECT_EQ(Play(bad, Source(Vec3f(0, 0, 2))), -1);

  SoundRecord wild;
  wild.sound = EncodeAdpcm(std::vector<int16_t>(28, 100), 32000, true);
  // Both loop points lie far past the 28 samples. Loading pulls them back, so the voice cannot
  // read beyond its block.
  wild.sound.loopStart = 5000;
  wild.sound.loopEnd = 9000;
  Sound_KHdl clamped = MakeSound("clamped", true, &wild);
  // Voice addresses count 4-bit nibbles, hence twice the byte address. 28 samples make two ADPCM
  // frames of 14, each 16 nibbles long, so the last valid address is base + 31.
  const uint64_t base = 2 * reinterpret_cast<uintptr_t>(arena.GetBlockPtr(static_cast<short>(clamped.GetPtr()->GetBlock())));
  EXPECT_EQ(clamped.GetPtr()->GetParams()->addr.endAddr, base + 2 * 16 - 1);
  EXPECT_LE(clamped.GetPtr()->GetParams()->addr.loopAddr, base + 2 * 16 - 1);
}

TEST_F(SoundManager_KTest, WithoutAVoiceNothingPlaysAndATakenVoiceStopsItsTrack) {
  Sound_KHdl snd = MakeSound("snd", true);
  const long t = Play(snd, Source(Vec3f(0, 0, 2)));
  std::vector<au::VoiceId> others;
  // Priority 31 outranks the track's 30, so once the free voices are gone the track's own is
  // taken. The limit of 200 only bounds the loop.
  for (au::VoiceId v; (v = au::AcquireVoice(31, nullptr)) != au::kNoVoice && others.size() < 200;) others.push_back(v);
  // The last acquisition took the track's voice (priority 30, the lowest).
  EXPECT_TRUE(mgr->GetTrack(t).active);
  // The track stays active until this update notices that its voice is gone.
  Frame();
  EXPECT_FALSE(mgr->GetTrack(t).active);
  EXPECT_EQ(Play(snd, Source(Vec3f(0, 0, 2))), -1);
  // The refused play must not leave a track marked active without a voice.
  EXPECT_EQ(mgr->GetTrack(t).active, 0);
  for (au::VoiceId v : others) au::FreeVoice(v);
}

TEST_F(SoundManager_KTest, AReleasedTrackTellsItsAgentOnce) {
  AgentScope agents;
  ToyAgent_K* toy = agents.NewToy();
  Sound_KHdl snd = MakeSound("snd", true);
  const long t = Play(snd, Source(Vec3f(0, 0, 2)));
  // Agent and message are set by hand on the track; releasing it posts the message to that agent.
  mgr->GetTrack(t).agent = ABC_AgentHdl(toy->GetHandle());
  mgr->GetTrack(t).message = 77;
  mgr->StopSound(t);
  mgr->FreeTrack(t);  // released already: nobody to tell
  std::vector<std::pair<int, float>> got;
  for (const ABC_Message* m = toy->GetIncomingMessages(); m; m = m->next) got.emplace_back(m->id, m->param);
  // Exactly one entry shows that the second release posted nothing.
  EXPECT_EQ(got, (std::vector<std::pair<int, float>>{{77, -1612.0f}}));
}

TEST_F(SoundManager_KTest, CleanSparesStreams) {
  Sound_KHdl snd = MakeSound("snd", true);
  const long a = Play(snd, Source(Vec3f(0, 0, 2))), b = Play(snd, Source(Vec3f(0, 0, 2)));
  // Both tracks play the same looping sound, so the stream flag is the only thing that sets them
  // apart.
  mgr->GetTrack(b).flags |= Track_K::TF_STREAM;
  mgr->Clean();
  EXPECT_FALSE(mgr->GetTrack(a).active);
  EXPECT_TRUE(mgr->GetTrack(b).active);
}

TEST_F(SoundManager_KTest, AQueuedMusicStartsOnTheFrameTheFadeOutEnds) {
  mgr->StartMusicFadeOut(0.5f);
  mgr->QueueMusic("NEXT", 0x100);
  // Each 0.2 s step takes 0.2 / 0.5 = 0.4 off the factor: 0.6, 0.2, then 0. On that third frame
  // the old music is stopped and the queued one started. Its 0.4 s fade-in then adds 0.5 a frame,
  // without using the time left over from the fade-out.
  const float expected[] = {0.6f, 0.2f, 0.0f, 0.5f, 1.0f, 1.0f};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    Frame(0.2f);
    EXPECT_NEAR(mgr->GetMusicFadeFactor(), expected[i], 1e-5f);
    EXPECT_EQ(mgr->calls.size(), i < 2 ? 0u : 2u);
  }
  // 256 is the queued flag value 0x100 in decimal.
  EXPECT_EQ(mgr->calls, (std::vector<std::string>{"stop music", "music NEXT 256"}));
}

// Music names are upper-cased, and NO_LOOP clears the 0x100 flag. A dialogue line takes exactly
// one number, which becomes the stream name "TT 12"; a missing, non-numeric or extra argument
// makes the command fail without reaching the manager.
TEST_F(SoundManager_KTest, ConsoleCommandsPlayMusicAndDialogueLines) {
  struct Case {
    const char* line;
    bool ok;
    const char* call;
  } cases[] = {{"PlayMUsic theme", true, "music THEME 256"}, {"PlayMUsic theme NO_LOOP", true, "music THEME 0"},
               {"PlayMUsic", false, nullptr},           {"PlayDIalog 12", true, "stream TT 12"},
               {"PlayDIalog", false, nullptr},          {"PlayDIalog x", false, nullptr},
               {"PlayDIalog 1 2", false, nullptr},      {"StopMUsic", true, "stop music"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    mgr->calls.clear();
    EXPECT_EQ(gData.Cons->InterpCommand(c.line), c.ok);
    if (c.call)
      EXPECT_EQ(mgr->calls, std::vector<std::string>{c.call});
    else
      EXPECT_TRUE(mgr->calls.empty());
  }
}

}  // namespace

}  // namespace soundmanager_ktest
