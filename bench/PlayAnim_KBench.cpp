// Animation player speed: 30 characters of 60 bones on a looping 2 s
// animation (10 of them with a looping overlay of 12 bones on slot 1, every
// tail dynamic), stepped at 1/60 s, against a plain full evaluation of the
// same keys each frame (as the record stores them: translations in 1/4096,
// rotations in 1/2000): std::upper_bound for each track's interval,
// glm::slerp and glm::hermite (the stored tangents, zero) between its keys,
// then the TRS matrices composed down each hierarchy. Reported as
// microseconds per frame of all 30; both sides must pose the keyed bones alike.
#include <benchmark/benchmark.h>

#define GLM_FORCE_CTOR_INIT
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtx/spline.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/Compare.h"
#include "bench/UsePool.h"
#include "engine/animation/AnimationManager_K.h"
#include "engine/animation/Animation_K.h"
#include "engine/animation/DynamicAnim2_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ManipulatorManager_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/geometry/Skin_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/Node_K.h"
#include "tools/bigfile/AnimationRecordWriter.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/SkelRecordWriter.h"

namespace {

constexpr int kCharacters = 30;
constexpr int kOverlaid = 10;
constexpr int kBones = 60;
constexpr int kOverlayBones = 12;
constexpr int kKeys = 21;  // every 0.1 s over the 2 s
constexpr float kDuration = 2.0f;
constexpr float kStep = 1.0f / 60.0f;
// Frames of all the characters in one timed round.
constexpr int kFrames = 60;

// One track's keys as the reference reads them.
struct PlainTrack {
  // times rises from key to key, and t and q hold one entry for each time; Evaluate indexes the
  // three with the same number.
  int bone = 0;
  std::vector<float> times;
  std::vector<glm::vec3> t;
  std::vector<glm::quat> q;
};

// Bone i has its entries at index i in each of the vectors. The track lists are shared between
// characters and only pointed to, so they must stay in place as long as the characters do.
struct PlainCharacter {
  std::vector<int> parent;  // -1 for the root; parents come first
  std::vector<glm::vec3> t, s;
  std::vector<glm::quat> q;
  std::vector<glm::mat4> world;
  const std::vector<PlainTrack>* base = nullptr;
  const std::vector<PlainTrack>* overlay = nullptr;
  float time = 0, overlayTime = 0;
};

void Evaluate(const std::vector<PlainTrack>& tracks, float time, PlainCharacter& c) {
  for (const PlainTrack& k : tracks) {
    // Finds the first key after time and clamps it so that lo and hi both exist, which needs at
    // least two keys. With keys every 0.1 s, time 0.25 gives hi 3, lo 2 and u 0.5; a time past the
    // last key stays on the last interval with u at 1.
    const auto it = std::upper_bound(k.times.begin(), k.times.end(), time);
    const long hi = std::clamp<long>(it - k.times.begin(), 1, static_cast<long>(k.times.size()) - 1);
    const long lo = hi - 1;
    const float u = std::clamp((time - k.times[lo]) / (k.times[hi] - k.times[lo]), 0.0f, 1.0f);
    c.q[k.bone] = glm::slerp(k.q[lo], k.q[hi], u);
    // With zero tangents the curve eases in and out instead of running straight: u = 0.25 gives a
    // weight of 3 * 0.0625 - 2 * 0.015625 = 0.15625. Both results replace the bone's values, so
    // the last track evaluated for a bone wins.
    c.t[k.bone] = glm::hermite(k.t[lo], glm::vec3(0.0f), k.t[hi], glm::vec3(0.0f), u);
  }
}

void Frame(PlainCharacter& c) {
  c.time = std::fmod(c.time + kStep, kDuration);
  Evaluate(*c.base, c.time, c);
  // Evaluated after the base, so the overlay's bones take its pose and the others keep the base's.
  // Each of the two animations runs on its own clock, wrapped at 2 s.
  if (c.overlay) {
    c.overlayTime = std::fmod(c.overlayTime + kStep, kDuration);
    Evaluate(*c.overlay, c.overlayTime, c);
  }
  // The root's matrix stays the identity it was given, so the loop starts at 1. Parents have lower
  // numbers, so a parent's world matrix is from this frame when its child reads it. A point is
  // scaled first, then rotated, then moved.
  for (size_t i = 1; i < c.parent.size(); ++i) {
    const glm::mat4 local =
        glm::translate(glm::mat4(1.0f), c.t[i]) * glm::mat4_cast(c.q[i]) * glm::scale(glm::mat4(1.0f), c.s[i]);
    c.world[i] = c.world[c.parent[i]] * local;
  }
}

uint32_t Id(const std::string& s) { return Name_K(s.c_str()).id; }

// Bone i's name: a tail of three dynamic bones at the end.
std::string BoneName(int i) {
  // Bones 57, 58 and 59 become DYN1, DYN2 and DYN3; the others run from BB00 to BB56.
  if (i >= kBones - 3) return "DYN" + std::to_string(i - (kBones - 3) + 1);
  char text[16];
  std::snprintf(text, sizeof text, "BB%02d", i);
  return text;
}

struct Scene {
  // Makes the managers, writes the skeletons and animations as records, loads them, then gives
  // each character a node, a player and a plain copy. ok ends up false if an animation, a
  // skeleton, a node, a skin or the dynamic part of a player is missing.
  Scene() : pool(kCharacters * kBones * 4 + 512), use(&pool) {
    gData.Cons = new Console_K();
    gData.Cons->Init();
    gData.ClassMgr = new ClassManager_K();
    gData.ManipulatorMgr = new ManipulatorManager_K();
    gData.AnimationMgr = new AnimationManager_K();
    ClassManager_K& cm = *gData.ClassMgr;
    cm.RegisterClass("Node_K", "Object_K", Node_K::NewObject);
    cm.RegisterClass("Skin_K", "Object_K", Skin_K::NewObject);
    cm.RegisterClass("Skel_K", "ObjectData_K", Skel_K::NewObject);
    cm.RegisterClass("Animation_K", "ResourceObject_K", Animation_K::NewObject);
    cm.RegisterClass("PlayAnim_K", "Manipulator_K", PlayAnim_K::NewObject);
    cm.RegisterClass("DynamicAnim2_K", "Manipulator_K", DynamicAnim2_K::NewObject);

    // One hierarchy: each bone under one made before it.
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    SkelRecord skel;
    std::vector<int> parent(kBones, -1);
    skel.AddBone(Id(BoneName(0)), -1);
    for (int i = 1; i < kBones; ++i) {
      // The tail is a chain, 57 under 56, 58 under 57 and 59 under 58. The other bones hang under
      // a random earlier one, which keeps the order Frame depends on.
      parent[i] = i >= kBones - 3 ? i - 1 : std::uniform_int_distribution<int>(0, i - 1)(rng);
      skel.AddBone(Id(BoneName(i)), parent[i], u(rng), u(rng) + 0.5f, u(rng));
    }

    // Builds an animation's record and the reference's tracks from the same random keys, for count
    // bones from first on. The tracks are appended to plain, so each call is given a list of its
    // own.
    const auto makeAnim = [&](int first, int count, std::vector<PlainTrack>& plain) {
      AnimationRecord a;
      a.duration = kDuration;
      a.flags = Animation_K::AF_LOOP;
      for (int b = first; b < first + count; ++b) {
        std::vector<AnimationRecord::BoneKey> keys;
        std::vector<glm::quat> raw;
        PlainTrack p;
        p.bone = b;
        for (int k = 0; k < kKeys; ++k) {
          // Key k falls at 2 * k / 20 seconds: 0, 0.1 and so on, with the last on 2.0, the end of
          // the loop.
          const float time = kDuration * k / (kKeys - 1);
          // The imaginary parts stay within 0.15 beside a real part of 1, so a key turns its bone
          // by less than 30 degrees and neighbouring keys lie on the same side for the slerp.
          glm::quat q = glm::normalize(glm::quat(1.0f, 0.3f * u(rng), 0.3f * u(rng), 0.3f * u(rng)));
          const glm::vec3 t(u(rng), u(rng) + 0.5f, u(rng));
          if (k == kKeys - 1) {  // the loop closes on its first key
            q = raw[0];
          }
          const glm::vec3 tt = k == kKeys - 1 ? glm::vec3(keys[0].t[0], keys[0].t[1], keys[0].t[2]) : t;
          // The record takes a rotation as x, y, z, w, whereas the glm constructor used for the
          // reference takes w first.
          keys.push_back({time, {tt.x, tt.y, tt.z}, {q.x, q.y, q.z, q.w}});
          // The reference reads the keys as the record holds them.
          const auto stored = [](float v, float unit) { return static_cast<float>(std::lround(v * unit)) / unit; };
          // Rounding to the stored unit can move a translation by up to 1 / 8192, about 0.00012,
          // which is more than the 1e-4 the final check allows. 0.3, for instance, is kept as 1229
          // / 4096, about 0.30005.
          p.times.push_back(time);
          p.t.emplace_back(stored(tt.x, 4096), stored(tt.y, 4096), stored(tt.z, 4096));
          p.q.emplace_back(stored(q.w, 2000), stored(q.x, 2000), stored(q.y, 2000), stored(q.z, 2000));
          raw.push_back(q);
        }
        a.AddBoneTrack(Id(BoneName(b)), keys);
        plain.push_back(std::move(p));
      }
      return WriteAnimationRecord(a);
    };
    BigFileWriter w;
    // Each character has a skeleton of its own, because the final check reads the pose from the
    // skeleton's bones and the characters stand at different times.
    for (int c = 0; c < kCharacters; ++c) w.AddRecord("Skel_K", ("SKEL" + std::to_string(c)).c_str(), {},
                                                      WriteSkelRecord(skel));
    // The root, bone 0, gets no track. The base covers bones 1 to 59, the overlay bones 1 to 12.
    w.AddRecord("Animation_K", "BASE", {}, makeAnim(1, kBones - 1, baseTracks));
    w.AddRecord("Animation_K", "OVERLAY", {}, makeAnim(1, kOverlayBones, overlayTracks));
    BigFileWriter::Layout layout;
    // The built bytes are held in a member, since the load headers below point into them.
    file = w.Build(&layout);
    std::vector<BaseObject_K*> loaded;
    for (const auto& block : layout.blocks)
      for (long at : block.records) {
        BigFileRsc_K rsc;
        rsc.header = file.data() + at;
        rsc.end = file.data() + file.size();
        rsc.fileName = "BENCH.DRV";
        if (cm.LoadResource(rsc) && rsc.object) loaded.push_back(rsc.object);
      }
    // Two separate passes: every loaded object has finished EndLoad before the first AfterEndLoad
    // runs.
    for (BaseObject_K* o : loaded) o->EndLoad();
    for (BaseObject_K* o : loaded) o->AfterEndLoad();
    auto* base = Animation_KHdl(cm.GetObjectByName(Name_K("BASE"))).GetPtr();
    auto* overlay = Animation_KHdl(cm.GetObjectByName(Name_K("OVERLAY"))).GetPtr();
    ok = base && overlay;

    for (int c = 0; c < kCharacters && ok; ++c) {
      auto* sk = dynamic_cast<Skel_K*>(cm.GetPtr(cm.GetObjectByName(Name_K(("SKEL" + std::to_string(c)).c_str()))));
      Node_K* node = Node_KHdl(cm.NewObject(Name_K("Node_K"), Name_K(("CHAR" + std::to_string(c)).c_str()))).GetPtr();
      auto* skin = dynamic_cast<Object_K*>(cm.GetPtr(cm.NewObject("Skin_K")));
      if (!sk || !node || !skin) {
        ok = false;
        break;
      }
      // The skin and the skeleton are attached to the node before the player is given it; right
      // after that the player must have its dynamic animation, or the scene counts as not built.
      node->SetObject(skin);
      node->SetObjectDatas(ObjectDatas_KHdl(sk->GetHandle()));
      auto* p = PlayAnim_KHdl(cm.NewObject("PlayAnim_K")).GetPtr();
      p->SetNode(node->GetNodeHdl());
      ok = ok && !p->GetDynamicAnim().IsNull();
      // Spreads the characters evenly over the loop, so they don't all read the same keys in a
      // frame: character 15 starts at 1.0 s. The plain copy starts at the same time.
      const float start = kDuration * c / kCharacters;
      p->SetAnim(Animation_KHdl(base->GetHandle()), 0, false, start);
      PlainCharacter pc;
      pc.base = &baseTracks;
      pc.time = start;
      if (c < kOverlaid) {
        p->SetAnim(Animation_KHdl(overlay->GetHandle()), 1, false, start);
        pc.overlay = &overlayTracks;
        pc.overlayTime = start;
      }
      players.push_back(p);
      skels.push_back(sk);
      pc.parent = parent;
      for (int b = 0; b < kBones; ++b) {
        // The plain pose is taken from the skeleton itself. Evaluate sets only translations and
        // rotations, so the scales copied here stay in use, as do the root's values.
        const BoneNode_K* bone = sk->FindNodeByName(Name_K(BoneName(b).c_str()));
        const Vec3f t = bone->GetTranslation(), s = bone->GetScale();
        const Quat q = bone->GetRotation();
        pc.t.emplace_back(t.x, t.y, t.z);
        pc.s.emplace_back(s.x, s.y, s.z);
        pc.q.emplace_back(q.w, q.x, q.y, q.z);
      }
      pc.world.assign(kBones, glm::mat4(1.0f));
      plain.push_back(std::move(pc));
    }
  }
  // Undoes the constructor: the managers go in the reverse of the order they were made, and each
  // global is cleared. The player pointers are dropped without deleting the players.
  ~Scene() {
    players.clear();
    gData.ClassMgr->CheckHandles();
    delete gData.AnimationMgr;
    gData.AnimationMgr = nullptr;
    delete gData.ManipulatorMgr;
    gData.ManipulatorMgr = nullptr;
    delete gData.ClassMgr;
    gData.ClassMgr = nullptr;
    delete gData.Cons;
    gData.Cons = nullptr;
  }

  Mat4x4Buffer_K pool;
  UsePool use;
  std::vector<uint8_t> file;
  // The plain characters point at these two lists, so a Scene must not be copied or moved once
  // built.
  std::vector<PlainTrack> baseTracks, overlayTracks;
  std::vector<PlayAnim_K*> players;
  std::vector<Skel_K*> skels;
  std::vector<PlainCharacter> plain;
  bool ok = false;
};

void BM_PlayAnimVsPlainEvaluation(benchmark::State& state) {
  Scene scene;
  if (!scene.ok) {
    state.SkipWithError("the characters could not be built");
    return;
  }
  AnimationManager_K* mgr = gData.AnimationMgr;
  // The reference runs first in the pair and the engine second. A round is 60 frames, 1 s or half
  // the loop, so the check below holds only if both sides have gone through matching rounds.
  const Comparison c = Compare(state,
                               {.run =
                                    [&] {
                                      for (int f = 0; f < kFrames; ++f)
                                        for (PlainCharacter& pc : scene.plain) Frame(pc);
                                      benchmark::DoNotOptimize(scene.plain[0].world.data());
                                    }},
                               {.run = [&] {
                                 for (int f = 0; f < kFrames; ++f) {
                                   // A frame's messages start afresh, as the script manager's swap does.
                                   mgr->SwapMsgArray();
                                   for (PlayAnim_K* p : scene.players) p->Update(kStep);
                                 }
                               }});
  // Both sides posed the keyed bones alike (the dynamic tails follow their
  // own motion on the engine's side): translations within 1e-4, rotations
  // (either sign) to a dot product within 1e-5 of 1.
  double worstT = 0, worstQ = 0;
  // Skips the root, which has no track, and the three tail bones.
  for (int c = 0; c < kCharacters; ++c)
    for (int b = 1; b < kBones - 3; ++b) {
      const BoneNode_K* bone = scene.skels[c]->FindNodeByName(Name_K(BoneName(b).c_str()));
      const Vec3f t = bone->GetTranslation();
      const Quat q = bone->GetRotation();
      const PlainCharacter& pc = scene.plain[c];
      worstT = std::max({worstT, double(std::fabs(t.x - pc.t[b].x)), double(std::fabs(t.y - pc.t[b].y)),
                         double(std::fabs(t.z - pc.t[b].z))});
      // Stored rotations are rounded and so not quite of unit length; both are normalised before
      // the dot product. A quaternion and its negative are the same rotation, hence the absolute
      // value: 1e-5 allows a turn of about half a degree.
      const glm::quat e = glm::normalize(pc.q[b]), o = glm::normalize(glm::quat(q.w, q.x, q.y, q.z));
      const float dot = glm::dot(e, o);
      worstQ = std::max(worstQ, double(1 - std::fabs(dot)));
    }
  state.counters["translation_difference"] = worstT;
  state.counters["rotation_difference"] = worstQ;
  if (worstT > 1e-4 || worstQ > 1e-5) state.SkipWithError("the player posed the bones otherwise than the keys");
  // Seconds for a round, turned into microseconds and divided by its 60 frames, give the cost of
  // one frame of all 30 characters.
  state.counters["engine_us_per_frame"] = c.engineSeconds * 1e6 / kFrames;
  state.counters["reference_us_per_frame"] = c.referenceSeconds * 1e6 / kFrames;
}
BENCHMARK(BM_PlayAnimVsPlainEvaluation)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
