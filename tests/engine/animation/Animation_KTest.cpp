/*
 * Takes whole animation records from the writer through loading, posing, transitions and message
 * queries. Loading swaps names for the manager's ids, and posing uses those ids to match tracks to
 * a skeleton's bones. A transition is built as a separate set of tracks and keys, which is then
 * played like an ordinary animation. GLM serves as an independent source of expected curves and
 * matrices. Records with broken counts or ranges must end up as empty animations.
 */
#include "engine/animation/Animation_K.h"

#include <gtest/gtest.h>

#include "engine/core/Exception_K.h"
#include "tests/support/AnimScope.h"
#include "tests/support/GlmBridge.h"

#include <glm/gtx/spline.hpp>

namespace animation_ktest {

namespace {

uint32_t Id(const char* s) { return Name_K(s).id; }

// SOL, HIPS under it, MILDOS under HIPS, TETE under MILDOS: a chain whose
// world matrices compose each bone on its parent's.
SkelRecord Chain() {
  // AddBone returns the index that the next bone names as its parent, so parents are added before
  // their children. The offsets are relative to the parent.
  SkelRecord r;
  const int sol = r.AddBone(Id("SOL"), -1);
  const int hips = r.AddBone(Id("HIPS"), sol, 0, 1, 0);
  const int back = r.AddBone(Id("MILDOS"), hips, 0, 0.4f, 0);
  r.AddBone(Id("TETE"), back, 0, 0.4f, 0);
  return r;
}

// The cast cuts off the fraction where Fix-style rounding would not: 0.3 * 4096 = 1228.8 is stored
// as 1228. Expected curves are therefore computed from the stored key and not from the arguments.
KeyVec3fCompRecord VKey(float time, Vec3f v, Vec3f in = {0, 0, 0}, Vec3f out = {0, 0, 0}) {
  KeyVec3fCompRecord k;
  k.time = time;
  const Vec3f* from[3] = {&v, &in, &out};
  int16_t* to[3] = {k.value, k.in, k.out};
  for (int i = 0; i < 3; ++i) {
    to[i][0] = static_cast<int16_t>(from[i]->x * 4096);
    to[i][1] = static_cast<int16_t>(from[i]->y * 4096);
    to[i][2] = static_cast<int16_t>(from[i]->z * 4096);
  }
  return k;
}

KeyRotRecord QKey(float time, glm::quat q) {
  KeyRotRecord k;
  k.time = time;
  // The record stores x, y, z, w, while glm's constructor takes w first; mixing the two orders
  // would give a valid-looking but different rotation.
  const float c[4] = {q.x, q.y, q.z, q.w};
  for (int i = 0; i < 4; ++i) k.q[i] = static_cast<int16_t>(std::lround(c[i] * 2000));
  return k;
}

MessageKeyRecord MsgKey(float time, std::vector<int32_t> ids) {
  MessageKeyRecord k;
  k.time = time;
  for (int32_t id : ids) {
    MessageRecord m;
    m.id = id;
    k.messages.push_back(m);
  }
  return k;
}

// A track of the named bone with the given ranges.
NodeTrackRecord Track(const char* bone, KeyRangeRecord t = {}, KeyRangeRecord q = {}, KeyRangeRecord msgs = {}) {
  // Ranges left at their default have a count of 0, meaning that the track has no keys of that
  // kind.
  NodeTrackRecord r;
  r.name = Id(bone);
  r.translation = t;
  r.rotation = q;
  r.messages = msgs;
  return r;
}

}  // namespace

TEST(Animation_KTest, LoadsAWriterMadeRecordAndBindsItsTracksToTheManagersIds) {
  AnimScope s;
  AnimationRecord r;
  r.duration = 2.5f;
  r.blendFactor = 0.5f;
  // The two flags are separate bits, which together make the 3 expected after loading.
  r.flags = Animation_K::AF_LOOP | Animation_K::AF_NO_TRANSITION;
  r.AddBoneTrack(Id("EAR_LEFT"), {{0, {0, 0, 0}, {0, 0, 0, 1}}, {1, {1, 0, 0}, {0, 0, 0, 1}}});
  r.AddBoneTrack(Id("HIPS"), {{0, {0, 1, 0}, {0, 0, 0, 1}}});
  MaterialTrackRecord m;
  m.name = Id("SKIN_MAT");
  r.materialTracks.push_back(m);
  r.meshTracks.push_back({Id("HAT"), 0, 0, 0});
  r.morphTracks.push_back({Id("SMILE"), 0, 0, 0});

  // The other animation names the new bone too; whichever loads first
  // registers it, and both end with the one id.
  AnimationRecord other;
  other.AddBoneTrack(Id("TAIL_TIP"), {{0, {0, 0, 0}, {0, 0, 0, 1}}});
  other.AddBoneTrack(Id("EAR_LEFT"), {{0, {0, 0, 0}, {0, 0, 0, 1}}});
  // This one loads first and so registers TAIL_TIP and EAR_LEFT; the second load has to find
  // EAR_LEFT instead of adding it again. Ids of new names thus depend on the load order and must
  // come from the manager.
  Animation_K* b = s.LoadAnimation("OTHER", other);
  Animation_K* a = s.LoadAnimation("ANIM", r);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_FLOAT_EQ(a->GetDuration(), 2.5f);
  EXPECT_FLOAT_EQ(a->GetBlendFactor(), 0.5f);
  EXPECT_EQ(a->GetFlags(), 3);
  ASSERT_EQ(a->GetNbAnimationNode(), 2);
  // The tracks share one key array: two keys of EAR_LEFT and one of HIPS.
  EXPECT_EQ(a->GetNodeData().translation.GetNbKeys(), 3);
  EXPECT_EQ(a->GetNodeTracks()[0].nodeId, s.anim().GetNodeByName(Name_K("EAR_LEFT")));
  EXPECT_EQ(a->GetNodeTracks()[0].nodeId, b->GetNodeTracks()[1].nodeId);
  EXPECT_GE(a->GetNodeTracks()[0].nodeId, AnimationManager_K::kFixedNodes);
  EXPECT_EQ(a->GetNodeTracks()[1].nodeId, s.anim().GetNodeByName(Name_K("HIPS")));
  EXPECT_EQ(a->GetMtlTracks()[0].materialId, s.anim().GetMaterialByName(Name_K("SKIN_MAT")));
  EXPECT_EQ(a->GetMeshTracks()[0].meshId, s.anim().GetMeshByName(Name_K("HAT")));
  EXPECT_EQ(a->GetMorphTracks()[0].meshId, s.anim().GetMeshByName(Name_K("SMILE")));

  // Clean leaves it empty and usable.
  a->Clean();
  EXPECT_EQ(a->GetNbAnimationNode(), 0);
  EXPECT_EQ(a->GetNodeData().translation.GetNbKeys(), 0);
  // With the tracks gone, a message query must report "not found" as -1.
  EXPECT_EQ(a->GetTimeFromMessage(1, -1, 0), -1.0f);
}

TEST(Animation_KTest, AnEmptyMorphKeyframerStaysInTheStream) {
  AnimScope s;
  AnimationRecord r;
  r.AddBoneTrack(Id("HIPS"), {{0, {0, 1, 0}, {0, 0, 0, 1}}});
  const std::vector<uint8_t> bytes = WriteAnimationRecord(r);
  long consumed = 0;
  Animation_K* a = s.LoadDirect("NO_MORPH", bytes, consumed);
  ASSERT_NE(a, nullptr);
  // The morph keyframer takes up bytes even without keys. A reader that skipped it when there are
  // no morph tracks would stop short of the end.
  EXPECT_EQ(consumed, static_cast<long>(bytes.size()));
  EXPECT_EQ(a->GetNbAnimationNode(), 1);
  EXPECT_EQ(a->GetMorphData().keys.GetNbKeys(), 0);
}

TEST(Animation_KTest, ARecordWhoseCountsOrRangesDoNotHoldIsReportedAndDropped) {
  struct Case {
    const char* what;
    void (*spoil)(AnimationRecord&);
    // The value 0xFFFF is a marker and not a length: such a case keeps just the first 7 bytes.
    std::size_t cut;  // bytes cut off the end
  };
  // The record has one node track with two keys, so a count of 3, or a first key of 2 with a count
  // of 2, runs past them. The range {0xFFFF, 2} is subtler: 65535 + 2 wraps to 1 in 16 bits, so a
  // check done in that width would accept it.
  const Case cases[] = {
      {"translation range past its keys", [](AnimationRecord& r) { r.nodeTracks[0].translation.count = 3; }, 0},
      {"rotation range starting past its keys", [](AnimationRecord& r) { r.nodeTracks[0].rotation.first = 2; }, 0},
      {"message range without keys", [](AnimationRecord& r) { r.nodeTracks[0].messages = {0, 1}; }, 0},
      {"scale range wrapping the 16 bits", [](AnimationRecord& r) { r.nodeTracks[0].scale = {0xFFFF, 2}; }, 0},
      {"material range of negative count",
       [](AnimationRecord& r) {
         MaterialTrackRecord m;
         m.ranges[1][1] = -1;
         r.materialTracks.push_back(m);
       },
       0},
      {"mesh range past its keys", [](AnimationRecord& r) { r.meshTracks.push_back({Id("HAT"), 0, 0, 1}); }, 0},
      {"morph range of negative first",
       [](AnimationRecord& r) {
         r.morph.keys.resize(1);
         r.morphTracks.push_back({Id("SMILE"), 0, -1, 1});
       },
       0},
      {"more node tracks than bytes", [](AnimationRecord& r) { r.nodeCountOverride = 1000; }, 0},
      {"cut in the last array", [](AnimationRecord&) {}, 6},
      {"cut in the header", [](AnimationRecord&) {}, 0xFFFF},
  };
  for (const Case& c : cases) {
    // A scope of its own keeps one case's console text from satisfying the next case's checks.
    AnimScope s;
    AnimationRecord r;
    r.AddBoneTrack(Id("HIPS"), {{0, {0, 1, 0}, {0, 0, 0, 1}}, {1, {0, 2, 0}, {0, 0, 0, 1}}});
    c.spoil(r);
    std::vector<uint8_t> bytes = WriteAnimationRecord(r);
    bytes.resize(c.cut == 0xFFFF ? 7 : bytes.size() - c.cut);
    Animation_K* a = s.LoadAnimation("BAD", bytes);
    // A refused record still gives an object, but an empty one, so callers see no tracks instead
    // of a null pointer.
    ASSERT_NE(a, nullptr) << c.what;
    EXPECT_EQ(a->GetNbAnimationNode(), 0) << c.what;
    EXPECT_EQ(a->GetNodeData().translation.GetNbKeys(), 0) << c.what;
    EXPECT_TRUE(s.ConsoleSaid("Animation_K")) << c.what;
    EXPECT_TRUE(s.ConsoleSaid("bad record, dropped")) << c.what;
  }
}

TEST(Animation_KTest, APosedSkeletonsWorldMatricesFollowGlmSlerpAndHermiteOfItsKeys) {
  AnimScope s;
  Skel_K* skel = s.Load("CHAIN", Chain());
  ASSERT_NE(skel, nullptr);
  const glm::quat q0 = glm::angleAxis(0.3f, glm::normalize(glm::vec3(1, 2, 0)));
  const glm::quat q1 = glm::angleAxis(-0.9f, glm::normalize(glm::vec3(0, 1, 1)));
  const glm::quat q2 = glm::angleAxis(2.0f, glm::normalize(glm::vec3(1, 0, 1)));
  AnimationRecord r;
  r.duration = 2.0f;
  // Translation keys of HIPS and TETE with tangents; rotations of MILDOS and TETE.
  r.node.translation.keys = {VKey(0, {0, 1, 0}, {}, {0.5f, 0, 0}), VKey(0.8f, {0.3f, 1.2f, -0.1f}, {1, 0, 0.2f}, {-0.4f, 0.3f, 0}),
                             VKey(2, {0, 0.9f, 0.5f}, {0, -1, 0}),
                             VKey(0, {0, 0.4f, 0}, {}, {0, 0, 1}), VKey(1.5f, {0.1f, 0.5f, 0}, {0.2f, 0.2f, 0.2f})};
  // The first three rotations belong to MILDOS and the last two to TETE; the translations above
  // are split the same way between HIPS and TETE. Times restart at 0 for the second track.
  r.node.rotation = {QKey(0, q0), QKey(1.2f, q1), QKey(2, q2), QKey(0, q1), QKey(2, q0)};
  // The last track names a bone that the skeleton lacks although its ranges hold keys, so posing
  // must pass over it.
  r.nodeTracks = {Track("HIPS", {0, 3}), Track("MILDOS", {}, {0, 3}), Track("TETE", {3, 2}, {3, 2}),
                  Track("NOT_IN_THIS_SKELETON", {0, 3}, {0, 3})};
  Animation_K* a = s.LoadAnimation("POSE", r);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->GetNbAnimationNode(), 4);

  // GLM's curves over the keys as stored.
  const auto decoded = [](const int16_t (&v)[3]) { return glm::vec3(v[0], v[1], v[2]) / 4096.0f; };
  // The loop finds the pair of keys around t and stops at the last pair. For HIPS at t = 1.1 that
  // is 0.8 and 2, giving u = 0.3 / 1.2 = 0.25. The stored tangents go in unscaled by the length of
  // the pair, and from the last key on its value is held.
  const auto hermite = [&](const std::vector<KeyVec3fCompRecord>& keys, float t) {
    std::size_t i = 0;
    while (i + 2 < keys.size() && t >= keys[i + 1].time) ++i;
    if (t >= keys.back().time) return decoded(keys.back().value);
    const float u = (t - keys[i].time) / (keys[i + 1].time - keys[i].time);
    return glm::hermite(decoded(keys[i].value), decoded(keys[i].out),
                        decoded(keys[i + 1].value), decoded(keys[i + 1].in), u);
  };
  const auto q = [](const KeyRotRecord& k) { return glm::quat(k.q[3], k.q[0], k.q[1], k.q[2]) / 2000.0f; };
  const auto slerp = [&](const std::vector<KeyRotRecord>& keys, float t) {
    std::size_t i = 0;
    while (i + 2 < keys.size() && t >= keys[i + 1].time) ++i;
    if (t >= keys.back().time) return q(keys.back());
    const float u = (t - keys[i].time) / (keys[i + 1].time - keys[i].time);
    // GLM turns the shorter way round when two quaternions point into opposite halves, so the
    // engine has to do the same to match.
    return glm::slerp(q(keys[i]), q(keys[i + 1]), u);
  };
  const std::vector<KeyVec3fCompRecord> hipsT(r.node.translation.keys.begin(), r.node.translation.keys.begin() + 3);
  const std::vector<KeyVec3fCompRecord> headT(r.node.translation.keys.begin() + 3, r.node.translation.keys.end());
  const std::vector<KeyRotRecord> backR(r.node.rotation.begin(), r.node.rotation.begin() + 3);
  const std::vector<KeyRotRecord> headR(r.node.rotation.begin() + 3, r.node.rotation.end());

  const Animation_K::Modifiers none;
  BoneNode_K* hips = skel->FindNodeByName(Name_K("HIPS"));
  BoneNode_K* back = skel->FindNodeByName(Name_K("MILDOS"));
  BoneNode_K* head = skel->FindNodeByName(Name_K("TETE"));
  // HIPS has translation keys but no rotation keys, so the rotation it was loaded with must still
  // be there at every time tested.
  const glm::quat hipsRot = G(hips->GetRotation());
  // The times hit keys exactly, fall between them and, at 2.4, go past the end of the animation.
  for (float t : {0.0f, 0.3f, 0.8f, 1.1f, 1.2f, 1.7f, 2.0f, 2.4f}) {
    // This writes local transforms into the bones. The world matrices read below are not up to
    // date until Update has composed them along the hierarchy.
    a->GetNodeCct(Vec3f(0, t, 2), s.BindPose(skel), skel->GetBones(), none);
    skel->Update();
    const glm::mat4 one(1.0f);
    // The expected matrices are built from the root side down, each being the parent's matrix
    // times translation times rotation. The order matters: rotating first would swing the bone's
    // own offset.
    const glm::mat4 wHips = glm::translate(one, hermite(hipsT, t)) * glm::mat4_cast(hipsRot);
    const glm::mat4 wBack = wHips * glm::translate(one, glm::vec3(0, 0.4f, 0)) * glm::mat4_cast(slerp(backR, t));
    const glm::mat4 wHead = wBack * glm::translate(one, hermite(headT, t)) * glm::mat4_cast(slerp(headR, t));
    const struct {
      const BoneNode_K* bone;
      const glm::mat4& want;
    } bones[] = {{hips, wHips}, {back, wBack}, {head, wHead}};
    for (const auto& b : bones) {
      const glm::mat4 got = G(*b.bone->GetWorldMatrixPtr());
      for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[c][k], b.want[c][k], 2e-3f) << "t " << t << " [" << c << "][" << k << "]";
    }
  }
}

TEST(Animation_KTest, ATrackOfAMissingBoneLeavesTheOthersPosedAndGetsAnEmptyTransition) {
  AnimScope s;
  Skel_K* skel = s.Load("CHAIN", Chain());
  ASSERT_NE(skel, nullptr);
  AnimationRecord r;
  r.AddBoneTrack(Id("NOT_HERE"), {{0, {5, 5, 5}, {0, 0, 0, 1}}});
  r.AddBoneTrack(Id("HIPS"), {{0, {0, 2, 0}, {0, 0, 0, 1}}});
  Animation_K* a = s.LoadAnimation("MISSING", r);
  ASSERT_NE(a, nullptr);
  // The track without a bone comes first, so stopping there instead of going on would leave HIPS
  // unposed.
  a->GetNodeCct(Vec3f(0, 0, 1), s.BindPose(skel), skel->GetBones(), Animation_K::Modifiers());
  EXPECT_NEAR(skel->FindNodeByName(Name_K("HIPS"))->GetTranslation().y, 2.0f, 1e-3f);
  EXPECT_EQ(skel->FindNodeByName(Name_K("MILDOS"))->GetTranslation().y, 0.4f);

  Animation_K::NodeTracks tracks;
  AnimationNodeData_K data;
  // The result keeps one track for each source track, in the same order, even where the bone is
  // missing. Index 1 is thus still HIPS, with a start key and an end key.
  a->BuildSmooth(0, 0.5f, s.BindPose(skel), skel->GetBones(), Animation_K::Modifiers(), tracks, data);
  ASSERT_EQ(tracks.GetSize(), 2);
  EXPECT_EQ(tracks[0].nodeId, a->GetNodeTracks()[0].nodeId);
  for (const AnimationKeyRange_K* k :
       {&tracks[0].translation, &tracks[0].rotation, &tracks[0].euler, &tracks[0].scale, &tracks[0].messages})
    EXPECT_EQ(k->count, 0);
  EXPECT_EQ(tracks[1].translation.count, 2);
  EXPECT_EQ(data.translation.GetNbKeys(), 2);
}

TEST(Animation_KTest, ATransitionOvershootsByTheHermiteOfItsTangentsAndEndsOnTheTarget) {
  AnimScope s;
  Skel_K* skel = s.Load("CHAIN", Chain());
  ASSERT_NE(skel, nullptr);
  BoneNode_K* hips = skel->FindNodeByName(Name_K("HIPS"));
  const glm::quat turn = glm::angleAxis(1.0f, glm::vec3(0, 0, 1));
  AnimationRecord r;
  r.duration = 2.0f;
  r.node.translation.keys = {VKey(0, {0, 1, 0}), VKey(2, {0, 3, 0})};
  r.node.scale.keys = {VKey(0, {1, 1, 1}), VKey(2, {2, 1, 1})};
  r.node.rotation = {QKey(0, glm::quat(1, 0, 0, 0)), QKey(2, turn)};
  NodeTrackRecord t = Track("HIPS", {0, 2}, {0, 2});
  t.scale = {0, 2};
  r.nodeTracks = {t, Track("MILDOS")};
  Animation_K* a = s.LoadAnimation("TARGET", r);
  ASSERT_NE(a, nullptr);

  // From the bind pose (translation y 1, scale 1) to the pose at 2 s
  // (translation y 3, scale x 2) over one second: d = 2 and d = 1.
  Animation_K::NodeTracks tracks;
  AnimationNodeData_K data;
  // The first argument is the time of the target pose within the animation and the second the
  // length of the transition.
  a->BuildSmooth(2.0f, 1.0f, s.BindPose(skel), skel->GetBones(), Animation_K::Modifiers(), tracks, data);
  // Two keys for HIPS and two for MILDOS, which gets its pair even though its source track is
  // empty.
  ASSERT_EQ(data.translation.GetNbKeys(), 4);
  struct Row {
    // This is the Hermite curve from 0 to 1 with tangent 1 at the start and -1 at the end. It goes
    // past the target and comes back: near its peak, at s = 0.86, it reaches 1.067, so HIPS rises
    // to about 3.134 before it settles at 3.
    float s, factor;  // s + 2 s^2 - 2 s^3
  };
  // The row at s = 1 has to come last, as it leaves the skeleton in the target pose that the
  // rotation checks and the second build below start from.
  for (const Row& row : {Row{0, 0}, Row{0.25f, 0.34375f}, Row{0.5f, 0.75f}, Row{0.86f, 1.067088f}, Row{1, 1}}) {
    Animation_K::GetExtNodeCct(Vec3f(0, row.s, 1), s.BindPose(skel), skel->GetBones(), Animation_K::Modifiers(), tracks,
                               data);
    EXPECT_NEAR(hips->GetTranslation().y, 1 + 2 * row.factor, 2e-3f) << row.s;
    EXPECT_NEAR(hips->GetScale().x, 1 + row.factor, 2e-3f) << row.s;
    EXPECT_NEAR(hips->GetScale().y, 1, 1e-6f) << row.s;
  }
  // A turn of 1 radian about z has the half angle 0.5 in its quaternion.
  EXPECT_NEAR(hips->GetRotation().z, std::sin(0.5f), 1e-3f);
  EXPECT_NEAR(hips->GetRotation().w, std::cos(0.5f), 1e-3f);

  // A bone already in the target pose gets constant keys; MILDOS, whose
  // track has no keys and no fallbacks, stays where it is.
  a->BuildSmooth(2.0f, 1.0f, s.BindPose(skel), skel->GetBones(), Animation_K::Modifiers(), tracks, data);
  // The same tracks and data are passed in again, and the count is still 4: a build replaces their
  // contents and does not append to them.
  ASSERT_EQ(data.translation.GetNbKeys(), 4);
  for (long k = 0; k < data.translation.GetNbKeys(); ++k) {
    const KeyVec3fComp_K& key = data.translation.GetKeys()[k];
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(key.inTan[i], 0) << k;
      EXPECT_EQ(key.outTan[i], 0) << k;
      // Flipping the lowest bit pairs key 0 with 1 and key 2 with 3, the start and end of one
      // track, so equal values mean no movement.
      EXPECT_EQ(key.value[i], data.translation.GetKeys()[k ^ 1].value[i]) << k;
    }
  }
  EXPECT_EQ(data.rotation.GetKeys()[0].q[2], data.rotation.GetKeys()[1].q[2]);
  // HIPS takes keys 0 and 1 of the shared array, so the pair of MILDOS begins at 2.
  EXPECT_EQ(tracks[1].translation.first, 2);
}

TEST(Animation_KTest, MessageQueriesFindTheirTrackAndScanOnIntoLaterOnes) {
  AnimScope s;
  AnimationRecord r;
  r.duration = 2.0f;
  // HIPS: id 7 at 0.5, ids 7 and 9 at 1.5; TETE: id 8 at 1.0; MILDOS: none.
  r.node.messages = {MsgKey(0.5f, {7}), MsgKey(1.5f, {7, 9}), MsgKey(1.0f, {8})};
  r.nodeTracks = {Track("HIPS", {}, {}, {0, 2}), Track("MILDOS"), Track("TETE", {}, {}, {2, 1})};
  Animation_K* a = s.LoadAnimation("MSGS", r);
  ASSERT_NE(a, nullptr);
  const long hips = s.anim().GetNodeByName(Name_K("HIPS"));
  const long back = s.anim().GetNodeByName(Name_K("MILDOS"));
  const long head = s.anim().GetNodeByName(Name_K("TETE"));
  // The lookup registers the name, which gives a valid id that no track of this animation uses.
  const long nowhere = s.anim().GetNodeByName(Name_K("NO_TRACK"));
  struct Case {
    long message, node;
    float time, want;
  };
  // A query starts at the named node's track and looks for the first key at or after the time, so
  // 0.5 still finds the key at 0.5 while 0.6 moves on to 1.5. It goes on to later tracks but not
  // back: id 7 asked from TETE gives -1. A node of -1 starts at the first track, whereas a node
  // without a track gives -1 at once.
  const Case cases[] = {
      {7, hips, 0, 0.5f},     {7, hips, 0.5f, 0.5f},   {7, hips, 0.6f, 1.5f}, {9, hips, 0, 1.5f},
      {8, hips, 0, 1.0f},     // scanned on into the later TETE track
      {8, back, 0, 1.0f},     {7, head, 0, -1.0f},     {8, head, 1.1f, -1.0f}, {8, nowhere, 0, -1.0f},
      {8, -1, 0, 1.0f},       {9, -1, 1.6f, -1.0f},    {3, -1, 0, -1.0f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(a->GetTimeFromMessage(c.message, c.node, c.time), c.want) << c.message << " " << c.node << " " << c.time;

  RegMessage_K out[8];
  long count = 0;
  // Without a track, or with a track that has no messages, as for MILDOS below, the call returns
  // false and leaves the count alone.
  EXPECT_FALSE(a->GetMessageFromNode(nowhere, 0, 2, 2, out, count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(a->GetMessageFromNode(back, 0, 2, 2, out, count));
  EXPECT_TRUE(a->GetMessageFromNode(hips, 0, 1, 2, out, count));
  ASSERT_EQ(count, 1);
  EXPECT_EQ(out[0].message.id, 7);
  EXPECT_EQ(out[0].time, 0.5f);
  // The count is passed on from the call before, so this message is placed behind the first one,
  // at index 1.
  EXPECT_TRUE(a->GetMessageFromNode(head, 0.9f, 1.1f, 2, out, count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(out[1].message.id, 8);
}

}  // namespace animation_ktest
