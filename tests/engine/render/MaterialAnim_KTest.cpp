/*
 * Checks how keyed tracks drive a material and how the animation's clock starts, wraps and stops.
 * The fixture installs its own class registry and material manager, then loads written records
 * through Load, EndLoad and AfterEndLoad, in that order. Time goes from Update or SetAnimTime into
 * the tracks, from there into the target material, and on to its derived state, texture matrix and
 * user. Counting subclasses of the material and the user make these last steps visible. The
 * closing tests need no fixture, since they look only at the flags and time of an animation
 * without a target.
 */
#include "engine/render/MaterialAnim_K.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/program/Globals.h"
#include "engine/render/MaterialManager_K.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/ProgramFixture.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/MaterialAnimRecordWriter.h"

namespace materialanim_ktest {

namespace {

// A material that counts how often it re-derives its state and rebuilds its
// texture matrix.
struct CountingMaterial_K : Material_K {
  // Counts first and then runs the base version, so the derived state that the tests read is still
  // worked out.
  void Changed() override {
    ++changed;
    Material_K::Changed();
  }
  void UpdateTMatrix() override {
    ++tmatrix;
    Material_K::UpdateTMatrix();
  }
  int changed = 0, tmatrix = 0;
};

// A material user that counts its updates.
struct CountingUser_K : MaterialUser_K {
  void Update(Material_K* m) override {
    ++updates;
    last = m;
  }
  // Static because the user is made through the factory below and the test holds no instance of
  // its own. The count outlives a test, so it must be zeroed before use.
  static int updates;
  static Material_K* last;
};
int CountingUser_K::updates = 0;
Material_K* CountingUser_K::last = nullptr;
MaterialUser_K* MakeCountingUser() { return new CountingUser_K; }

class MaterialAnim_KFixture : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    scope = std::make_unique<ObjectSystemScope>();
    cm().RegisterClass("Bitmap_K", "Object_K", Bitmap_K::NewObject);
    // Resources of class Material_K are thus counting ones. The dynamic casts in NewMaterial and
    // Target rely on it and would give null for a plain material.
    cm().RegisterClass("Material_K", "BaseObject_K", NewObjectOf<CountingMaterial_K>);
    cm().RegisterClass("MaterialAnim_K", "Material_K", MaterialAnim_K::NewObject);
    old = gData.MaterialMgr;
    // The tests register user kinds of their own.
    manager.RemoveUserKinds();
    gData.MaterialMgr = &manager;
  }
  // The roots and the scope go before the old manager is put back, so objects destroyed on the way
  // still find the fixture's manager in place.
  void TearDown() override {
    ObjectSystemScope::Roots().clear();
    scope.reset();
    gData.MaterialMgr = old;
    HostFixture::TearDown();
  }
  ClassManager_K& cm() { return scope->cm(); }
  CountingMaterial_K* NewMaterial(const char* name) {
    const BaseObject_KHdl h = cm().NewResource(Name_K("Material_K"), Name_K(name));
    ObjectSystemScope::Roots().push_back(h);
    return dynamic_cast<CountingMaterial_K*>(cm().GetPtr(h));
  }
  MaterialAnim_K* NewAnim(const char* name, const char* target = nullptr) {
    const BaseObject_KHdl h = cm().NewResource(Name_K("MaterialAnim_K"), Name_K(name));
    ObjectSystemScope::Roots().push_back(h);
    MaterialAnim_K* a = MaterialAnim_KHdl(h).GetPtr();
    if (target) a->SetMaterial(NewMaterial(target)->GetHandle());
    return a;
  }
  // Loads the record the way a big file's loader does, then completes it.
  MaterialAnim_K* Load(const char* name, const MaterialAnimRecord& r) {
    MaterialAnim_K* a = NewAnim(name);
    std::vector<uint8_t> rec = MaterialAnimRecordWriter::Write(r);
    // Reserving may move the buffer, so it must happen before the limit and the cursor are taken
    // from it.
    rec.reserve(rec.size() + 1);
    // Marks the record's end for the loader. The limit points into rec, which dies with this
    // function, so it is withdrawn again after Load.
    cm().SetLoadLimit(rec.data() + rec.size());
    void* cursor = rec.data();
    a->Load(&cursor);
    consumed = static_cast<long>(static_cast<uint8_t*>(cursor) - rec.data());
    recordSize = static_cast<long>(rec.size());
    cm().SetLoadLimit(nullptr);
    a->EndLoad();
    a->AfterEndLoad();
    return a;
  }
  // Gives null when the animation has no material, for instance after a failed load.
  CountingMaterial_K* Target(MaterialAnim_K* a) { return dynamic_cast<CountingMaterial_K*>(a->GetMaterial().GetPtr()); }

  std::unique_ptr<ObjectSystemScope> scope;
  MaterialManager_K manager;
  MaterialManager_K* old = nullptr;
  long consumed = 0, recordSize = 0;
};

// Every track keyed at 0 and 2 seconds, on material WALL, texture BRICK then MOSS.
MaterialAnimRecord EveryTrack() {
  MaterialAnimRecord r;
  r.flags = MaterialAnim_K::MA_AUTO_START;
  r.duration = 2.0f;
  r.texture = {{0, BigFileWriter::Id("BRICK")}, {1, BigFileWriter::Id("MOSS")}};
  r.offset = {{0, 0, 0}, {2, 1, -2}};
  r.scale = {{0, 1, 1}, {2, 3, 5}};
  // The angle and alpha tracks count 4096 as 1.0, so halfway the angle is 2048 / 4096 = 0.5.
  r.angle = {{0, 0}, {2, 4096}};
  r.color = {{0, {0, 0, 0}}, {2, {1, 0.5f, 0.25f}}};
  r.color2 = {{0, {1, 1, 1}}, {2, {0, 0, 0}}};
  r.alpha = {{0, 4096}, {2, 0}};
  r.paramsA = {{0, {0, 0, 0, 0}}, {2, {2, 4, 6, 8}}};
  r.paramsB = {{0, {50, 1, 2, 3}}, {2, {50, 1, 2, 3}}};
  // Like the texture track, the word and flag tracks have their second key at 1 second, not 2, so
  // a test at time 1 lands exactly on it.
  r.wordA = {{0, 0x11}, {1, 0x22}};
  r.renderFlags = {{0, 0x800000}, {1, 0x800000 | 0x1000}};
  r.wordB = {{0, 0x5}, {1, 0x6}};
  r.target = "WALL";
  return r;
}

}  // namespace

TEST_F(MaterialAnim_KFixture, AWriterMadeAnimationWritesEveryTrackIntoItsTargetAndRegistersItself) {
  // The material and the bitmaps that the record refers to are made before it is loaded, so that
  // it can be tied to them.
  NewMaterial("WALL");
  Bitmap_K* brick = Bitmap_KHdl(cm().NewResource(Name_K("Bitmap_K"), Name_K("BRICK"))).GetPtr();
  Bitmap_K* moss = Bitmap_KHdl(cm().NewResource(Name_K("Bitmap_K"), Name_K("MOSS"))).GetPtr();
  ObjectSystemScope::Roots().push_back(brick->GetHandle());
  ObjectSystemScope::Roots().push_back(moss->GetHandle());
  MaterialAnim_K* a = Load("WALL_ANIM", EveryTrack());
  EXPECT_EQ(consumed, recordSize);
  ASSERT_NE(Target(a), nullptr);
  EXPECT_EQ(manager.GetMaterialByName(Name_K("WALL_ANIM")).GetPtr(), a);
  EXPECT_EQ(manager.GetNbUpdated(), 1);

  // One second is halfway between the keys at 0 and 2: offset y runs from 0 to -2 and gives -1,
  // scale y from 1 to 5 gives 3, and the third parameter A from 0 to 6 gives 3.
  a->SetAnimTime(1.0f);
  const Material_K& m = *Target(a);
  EXPECT_FLOAT_EQ(m.GetTexOffset().x, 0.5f);
  EXPECT_FLOAT_EQ(m.GetTexOffset().y, -1.0f);
  EXPECT_FLOAT_EQ(m.GetTexScale().y, 3.0f);
  EXPECT_FLOAT_EQ(m.GetTexAngle(), 0.5f);
  EXPECT_FLOAT_EQ(m.GetDiffuse().y, 0.25f);
  EXPECT_FLOAT_EQ(m.GetEmissive().x, 0.5f);
  EXPECT_FLOAT_EQ(m.GetOpacity(), 0.5f);
  EXPECT_FLOAT_EQ(m.GetParamsA().z, 3.0f);
  // The first effect parameter B is kept in hundredths.
  EXPECT_FLOAT_EQ(m.GetParams().x, 0.5f);
  EXPECT_FLOAT_EQ(m.GetParams().z, 2.0f);
  // Word tracks step instead of blending, and a key already holds at its own time, so 0x22 is in
  // force at exactly 1 second.
  EXPECT_EQ(m.GetWordA(), 0x22u);
  EXPECT_EQ(m.GetWordB(), 0x6u);
  EXPECT_EQ(m.GetBitmap(0).GetPtr(), moss);
  // The derived state follows: an additive material at half opacity blends.
  EXPECT_EQ(m.GetRenderFlags() & (0x1000 | Material_K::RF_BLENDED), 0x1000u | Material_K::RF_BLENDED);
  EXPECT_EQ(m.GetTexFlags() & 1, 1);

  // Going back must undo as well as set: the first texture returns and the blended bit is cleared.
  // The parameter B is scaled from its key again, 50 / 100, and not from the value in the
  // material, so it stays 0.5.
  a->SetAnimTime(0.0f);
  EXPECT_FLOAT_EQ(m.GetParams().x, 0.5f);
  EXPECT_FLOAT_EQ(m.GetParams().w, 3.0f);
  EXPECT_EQ(m.GetBitmap(0).GetPtr(), brick);
  EXPECT_FLOAT_EQ(m.GetOpacity(), 1.0f);
  EXPECT_EQ(m.GetRenderFlags() & Material_K::RF_BLENDED, 0u);
}

TEST_F(MaterialAnim_KFixture, ARecordThatDoesNotHoldTogetherIsReportedAndLeavesNoTracks) {
  NewMaterial("WALL");
  MaterialAnimRecord r = EveryTrack();
  MaterialAnimRecord full = r;
  // The length is measured on the copy that has no cut set; the record to load then loses its last
  // 30 bytes.
  r.truncate = static_cast<int64_t>(MaterialAnimRecordWriter::Write(full).size()) - 30;
  MaterialAnim_K* a = Load("CUT", r);
  // The cursor ends at the end of the cut record even though loading failed.
  EXPECT_EQ(consumed, recordSize);
  EXPECT_TRUE(scope->ConsoleSaid("MaterialAnim_K"));
  EXPECT_EQ(a->GetOffsetTrack().GetNbKeys(), 0);
  EXPECT_EQ(a->GetTextureTrack().GetNbKeys(), 0);
  EXPECT_EQ(a->GetMaterial().GetPtr(), nullptr);
  a->DoStart();
  a->Update(0.5f);  // nothing to write to: no fault
}

// 1.5 + 1.0 = 2.5 loses one pass of 2 and gives 0.5. 1.5 + 4.5 = 6 loses two passes and stays at
// 2, since wrapping goes on only while the time is past the end. A play-once animation is held at
// its end, stops playing and is marked finished.
TEST_F(MaterialAnim_KFixture, UpdateWrapsALoopStopsAPlayOnceAndHoldsALengthlessOneAtZero) {
  const struct Row {
    uint8_t flags;
    float duration, time, dt;
    float endTime;
    bool playing, finished;
  } rows[] = {
      {0, 2, 1.5f, 1.0f, 0.5f, true, false},
      {0, 2, 1.5f, 4.5f, 2.0f, true, false},  // many passes at once; an exact end stays at the end
      {0, 2, 0.5f, 0.5f, 1.0f, true, false},
      {MaterialAnim_K::MA_PLAY_ONCE, 2, 1.5f, 1.0f, 2.0f, false, true},
      {0, 0, 0.0f, 0.5f, 0.0f, true, false},  // would never leave its wrap loop
      {MaterialAnim_K::MA_PLAY_ONCE, 0, 0.0f, 0.5f, 0.0f, false, true},
  };
  for (const Row& r : rows) {
    MaterialAnim_K* a = NewAnim("LOOP", "M");
    // The playing flag is set directly, because DoStart would rewind a stopped animation.
    a->SetFlags(static_cast<uint8_t>(r.flags | MaterialAnim_K::MA_PLAYING));
    a->SetDuration(r.duration);
    a->SetTime(r.time);
    a->Update(r.dt);
    EXPECT_FLOAT_EQ(a->GetTime(), r.endTime) << r.flags << " " << r.duration << " " << r.dt;
    EXPECT_EQ(a->IsPlaying(), r.playing) << r.flags << " " << r.duration;
    EXPECT_EQ((a->GetFlags() & MaterialAnim_K::MA_FINISHED) != 0, r.finished) << r.flags << " " << r.duration;
  }
  // A stopped animation does not move.
  MaterialAnim_K* stopped = NewAnim("STOPPED", "M");
  stopped->SetDuration(2);
  stopped->Update(1.0f);
  EXPECT_FLOAT_EQ(stopped->GetTime(), 0.0f);
}

TEST_F(MaterialAnim_KFixture, OnlyTheTextureOpacityAndFlagTracksMakeTheMaterialRederiveButEveryUpdateRebuildsItsMatrix) {
  MaterialAnimRecord flagsOnly;
  flagsOnly.duration = 1;
  flagsOnly.renderFlags = {{0, 0x800000}};
  flagsOnly.target = "A";
  MaterialAnimRecord offsetOnly;
  offsetOnly.duration = 1;
  offsetOnly.offset = {{0, 0, 0}, {1, 1, 0}};
  offsetOnly.target = "B";
  NewMaterial("A");
  NewMaterial("B");
  MaterialAnim_K* f = Load("FLAGS", flagsOnly);
  MaterialAnim_K* o = Load("OFFSET", offsetOnly);
  for (MaterialAnim_K* a : {f, o}) {
    a->DoStart();
    // Loading and starting may touch the material too, so the counters are cleared afterwards and
    // hold the manager's updates alone.
    Target(a)->changed = Target(a)->tmatrix = 0;
  }
  // Three steps of 0.25 bring the offset to 0.75. The flag track has a single key whose value does
  // not change, yet its material re-derives three times: having such a track is what counts, not a
  // change in it.
  for (int i = 0; i < 3; ++i) manager.Update(0.25f);
  EXPECT_EQ(Target(f)->changed, 3);
  EXPECT_EQ(Target(f)->tmatrix, 3);
  EXPECT_EQ(Target(o)->changed, 0);
  EXPECT_EQ(Target(o)->tmatrix, 3);
  EXPECT_FLOAT_EQ(Target(o)->GetTexOffset().x, 0.75f);
}

TEST_F(MaterialAnim_KFixture, AMaterialUserIsUpdatedAfterItsMaterialWasAnimated) {
  // The kind must be known before Changed runs, as the material gets its user for code 5 there.
  manager.AddUserKind(5, MakeCountingUser);
  CountingUser_K::updates = 0;
  MaterialAnim_K* a = NewAnim("WATER_ANIM", "WATER");
  Material_K* m = a->GetMaterial().GetPtr();
  m->SetCode(5);
  m->Changed();
  ASSERT_NE(m->GetUser(), nullptr);
  a->SetDuration(1);
  a->DoStart();
  a->Update(0.1f);
  EXPECT_EQ(CountingUser_K::updates, 1);
  EXPECT_EQ(CountingUser_K::last, m);
}

// The clone has its own target, so playing it does not write into the source's material. Its
// texture track is empty, while the time, flags and other tracks checked here come across.
TEST_F(MaterialAnim_KFixture, ACloneCopiesTheTracksButTheTextureOnACloneOfTheTargetAndIsNotRegistered) {
  NewMaterial("WALL");
  MaterialAnim_K* a = Load("WALL_ANIM", EveryTrack());
  a->SetTime(0.5f);
  MaterialAnim_KHdl h;
  a->Clone(h);
  MaterialAnim_K* c = h.GetPtr();
  ASSERT_NE(c, nullptr);
  ObjectSystemScope::Roots().push_back(h);
  EXPECT_NE(c, a);
  EXPECT_EQ(c->GetName(), a->GetName());
  EXPECT_EQ(c->GetTextureTrack().GetNbKeys(), 0);
  EXPECT_EQ(c->GetOffsetTrack().GetNbKeys(), 2);
  EXPECT_EQ(c->GetParamsBTrack().GetNbKeys(), 2);
  EXPECT_EQ(c->GetRenderFlagsTrack().GetNbKeys(), 2);
  EXPECT_EQ(c->GetFlags(), a->GetFlags());
  EXPECT_FLOAT_EQ(c->GetTime(), 0.5f);
  EXPECT_FLOAT_EQ(c->GetDuration(), 2.0f);
  ASSERT_NE(c->GetMaterial().GetPtr(), nullptr);
  EXPECT_NE(c->GetMaterial(), a->GetMaterial());
  // Deep copies: the source's keys are its own.
  a->GetOffsetTrack().Flush();
  EXPECT_EQ(c->GetOffsetTrack().GetNbKeys(), 2);
  // The source was registered by its load; the clone is not added to the manager's count.
  EXPECT_EQ(manager.GetNbAnims(), 1);
}

// Stop leaves the time where it was, and the rewind comes with the next DoStart. A caller can
// therefore still read where a stopped animation halted.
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

// Finished outranks playing: the second row restarts although its playing flag is set.
// MA_NO_RESTART is what holds back a finished play-once animation, which then keeps its time of 2.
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

// Playing after a reset depends on the auto-start flag and a length above zero, not on whether it
// played before: the first row was playing and stops, the second starts, and the third has
// auto-start but no length and stays still.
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
    // Playing is checked above and masked out here. Of the other bits, the three play rules must
    // come through unchanged and the rest must be clear.
    EXPECT_EQ(anim.GetFlags() & ~MaterialAnim_K::MA_PLAYING,
              r.flags & (MaterialAnim_K::MA_PLAY_ONCE | MaterialAnim_K::MA_NO_RESTART | MaterialAnim_K::MA_AUTO_START));
  }
}

}  // namespace materialanim_ktest
