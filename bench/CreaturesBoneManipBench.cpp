// Bone manipulator speed: three bones turned (blended half way) and put back
// on each of 60 skeletons of 30 bones, as the creatures' head and pelvis do
// every frame, against the same bone writes in a plain loop over GLM
// (glm::slerp, the turned bone's subtree recomposed, the rotation saved and
// put back). Both sides must turn the bones alike.
#include <benchmark/benchmark.h>

#define GLM_FORCE_CTOR_INIT
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/Compare.h"
#include "bench/UsePool.h"
#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ManipulatorManager_K.h"
#include "engine/geometry/BoneNode_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "game/creatures/CreaturesBoneManip.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/SkelRecordWriter.h"

namespace {

// Loads 60 skeletons of one random shape from a big file built in memory and copies each pose into
// a PlainSkel, so that engine and GLM loop start from the same bones. Scene owns the managers, the
// skeletons' manipulators and the plain copies, and its ok flag must hold before anything is
// turned. The benchmark first turns both sides once and compares the world rotations, then puts
// the bones back, and only then times whole frames of turning and putting back.
constexpr int kSkeletons = 60;
constexpr int kBones = 30;
// Indices in file order, where a parent precedes its sons. The root, 0, must not be listed, since
// Turn reads the parent's rotation and the root's parent is -1.
constexpr int kTurned[3] = {3, 11, 20};
constexpr float kBlend = 0.5f;
// Frames of all the skeletons in one timed round.
constexpr int kFrames = 50;

class BenchManip : public CreaturesBoneManip {
 public:
  Skel_K* Skeleton() const override { return skel; }
  Skel_K* skel = nullptr;
};

// One skeleton in GLM's terms, file order (parents first).
struct PlainSkel {
  std::vector<int> parent;
  std::vector<std::vector<int>> sons;
  std::vector<glm::vec3> t;
  std::vector<glm::quat> q, rot, bind;
  std::vector<glm::mat4> world;
  glm::quat saved[3];

  // Recomposes bone i from its parent, then its sons recursively, so the parent's rot and world
  // must already be current. The cost is the size of the subtree.
  void Compose(int i) {
    const int p = parent[i];
    rot[i] = rot[p] * q[i];
    world[i] = world[p] * glm::translate(glm::mat4(1.0f), t[i]) * glm::mat4_cast(q[i]);
    for (int s : sons[i]) Compose(s);
  }
  // Takes the bone's world rotation relative to its bind pose, applies the turn on the right and
  // blends towards it. At kBlend 0.5 a turn of 0.6 radians moves the bone by 0.3. The local
  // rotation is saved before it is overwritten, for PutBack.
  void Turn(int k, const glm::quat& by) {
    const int b = kTurned[k];
    saved[k] = q[b];
    const glm::quat r = rot[b] * glm::conjugate(bind[b]);
    const glm::quat target = glm::normalize(r * by);
    const glm::quat blended = glm::normalize(glm::slerp(r, target, kBlend));
    // Compose multiplies by the parent's rotation, so its inverse is taken out here; the bone's
    // world rotation then comes to blended * bind.
    q[b] = glm::conjugate(rot[parent[b]]) * (blended * bind[b]);
    Compose(b);
  }
  // Valid only after Turn has run for all three bones, as each slot of saved belongs to the bone
  // at the same place in kTurned.
  void PutBack() {
    for (int k = 0; k < 3; ++k) q[kTurned[k]] = saved[k];
  }
};

std::string BoneName(int i) {
  char text[8];
  std::snprintf(text, sizeof text, "MB%02d", i);
  return text;
}

struct Scene {
  Scene() : pool(kSkeletons * kBones * 4 + 512), use(&pool) {
    gData.Cons = new Console_K();
    gData.Cons->Init();
    gData.ClassMgr = new ClassManager_K();
    gData.ManipulatorMgr = new ManipulatorManager_K();
    gData.AnimationMgr = new AnimationManager_K();
    ClassManager_K& cm = *gData.ClassMgr;
    cm.RegisterClass("Skel_K", "ObjectData_K", Skel_K::NewObject);

    std::mt19937 rng(89);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    SkelRecord record;
    PlainSkel shape;
    shape.parent.assign(kBones, -1);
    shape.sons.resize(kBones);
    record.AddBone(BigFileWriter::Id(BoneName(0).c_str()), -1);
    for (int i = 1; i < kBones; ++i) {
      // Drawing the parent from the lower indices gives a tree without cycles and keeps parents
      // first in the file.
      const int p = std::uniform_int_distribution<int>(0, i - 1)(rng);
      shape.parent[i] = p;
      shape.sons[p].push_back(i);
      const int at = record.AddBone(BigFileWriter::Id(BoneName(i).c_str()), p, u(rng), u(rng) + 0.5f, u(rng));
      // With w at 1 before normalizing, the quaternion can never have zero length. GLM's
      // constructor takes w first, while the record stores x, y, z, w.
      const glm::quat q = glm::normalize(glm::quat(1.0f, u(rng), u(rng), u(rng)));
      record.bones[at].rotation[0] = q.x;
      record.bones[at].rotation[1] = q.y;
      record.bones[at].rotation[2] = q.z;
      record.bones[at].rotation[3] = q.w;
    }
    BigFileWriter w;
    for (int s = 0; s < kSkeletons; ++s)
      w.AddRecord("Skel_K", ("MSKEL" + std::to_string(s)).c_str(), {}, WriteSkelRecord(record));
    BigFileWriter::Layout layout;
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
    // EndLoad runs in a second pass, after every record of the file has been offered to the class
    // manager.
    for (BaseObject_K* o : loaded) o->EndLoad();

    for (int s = 0; s < kSkeletons && ok; ++s) {
      auto* sk = dynamic_cast<Skel_K*>(cm.GetPtr(cm.GetObjectByName(Name_K(("MSKEL" + std::to_string(s)).c_str()))));
      if (!sk) {
        ok = false;
        break;
      }
      manips.push_back(std::make_unique<BenchManip>());
      BenchManip& m = *manips.back();
      m.skel = sk;
      PlainSkel g = shape;
      g.t.resize(kBones);
      g.q.resize(kBones);
      g.rot.resize(kBones);
      g.bind.resize(kBones);
      g.world.resize(kBones);
      for (int i = 0; i < kBones; ++i) {
        const BoneNode_K* b = sk->FindNodeByName(Name_K(BoneName(i).c_str()));
        const long index = sk->GetNodeIndex(b);
        const BoneNode_K* org = sk->GetOrgBoneNode(index);
        if (!b || !org) {
          ok = false;
          break;
        }
        const Vec3f t = b->GetTranslation();
        const Quat q = b->GetRotation(), r = b->GetRotInWorld(), o = org->GetRotInWorld();
        g.t[i] = glm::vec3(t.x, t.y, t.z);
        g.q[i] = glm::quat(q.w, q.x, q.y, q.z);
        g.rot[i] = glm::quat(r.w, r.x, r.y, r.z);
        g.bind[i] = glm::quat(o.w, o.x, o.y, o.z);
        const Mat4x4& wm = *b->GetWorldMatrixPtr();
        // GLM's first index is the column, so each engine row becomes a GLM column. This suits the
        // column-vector products in Compose.
        for (int row = 0; row < 4; ++row)
          for (int col = 0; col < 4; ++col) g.world[i][row][col] = wm[row][col];
      }
      for (int k = 0; k < 3; ++k) {
        // Overwritten for each skeleton, and EngineTurn uses the last values for all of them. That
        // holds because every skeleton is written from the same record.
        index[k] = sk->GetNodeIndex(sk->FindNodeByName(Name_K(BoneName(kTurned[k]).c_str())));
        m.AddBone(index[k]);
      }
      ok = ok && m.bones.GetSize() == 3;
      plain.push_back(std::move(g));
    }
    // Quaternions hold half angles: these are turns of 0.6 radians about x, 0.4 about y and 0.8
    // about z.
    turns[0] = glm::quat(std::cos(0.3f), std::sin(0.3f), 0, 0);
    turns[1] = glm::quat(std::cos(0.2f), 0, std::sin(0.2f), 0);
    turns[2] = glm::quat(std::cos(0.4f), 0, 0, std::sin(0.4f));
  }
  ~Scene() {
    // The manipulators hold plain pointers to skeletons, so they go before the class manager. The
    // managers are then deleted in the reverse order of their creation.
    manips.clear();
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

  void EngineTurn() {
    for (auto& m : manips)
      for (int k = 0; k < 3; ++k)
        m->ChangeBoneRotation(index[k], Quat(turns[k].x, turns[k].y, turns[k].z, turns[k].w), kBlend);
  }
  void EngineFrame() {
    EngineTurn();
    for (auto& m : manips) m->Update(0.0f);
  }
  void PlainTurn() {
    for (PlainSkel& g : plain)
      for (int k = 0; k < 3; ++k) g.Turn(k, turns[k]);
  }
  void PlainFrame() {
    PlainTurn();
    for (PlainSkel& g : plain) g.PutBack();
  }

  // Must stay declared before use, which takes its address in the constructor and is destroyed
  // ahead of it.
  Mat4x4Buffer_K pool;
  UsePool use;
  std::vector<uint8_t> file;
  std::vector<std::unique_ptr<BenchManip>> manips;
  std::vector<PlainSkel> plain;
  long index[3] = {};
  glm::quat turns[3];
  bool ok = true;
};

void BM_BoneManipVsGlmLoop(benchmark::State& state) {
  Scene scene;
  if (!scene.ok) {
    state.SkipWithError("the skeletons did not load");
    return;
  }
  // Both sides turn the bones alike: the world rotations of the turned bones
  // and of a son of theirs after one turn (before the update puts them back).
  scene.EngineTurn();
  scene.PlainTurn();
  double worst = 0;
  for (int s = 0; s < kSkeletons; ++s) {
    const Skel_K* sk = scene.manips[s]->skel;
    for (int i = 0; i < kBones; ++i) {
      const BoneNode_K* b = sk->FindNodeByName(Name_K(BoneName(i).c_str()));
      const Quat r = b->GetRotInWorld();
      const glm::quat g = scene.plain[s].rot[i];
      // The absolute value is needed because q and -q are the same rotation. Dividing by both
      // lengths leaves the cosine of half the angle between them, so the limit of 1e-4 allows
      // about 0.028 radians. All 30 bones are checked, which covers the subtrees too.
      const double d = std::fabs(r.x * g.x + r.y * g.y + r.z * g.z + r.w * g.w) /
                       (std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w) * glm::length(g));
      worst = std::max(worst, 1.0 - d);
    }
  }
  // Both sides get their local rotations back before timing, so that the check's turn is not saved
  // as the pose to return to.
  for (auto& m : scene.manips) m->Update(0.0f);
  for (PlainSkel& g : scene.plain) g.PutBack();
  if (worst > 1e-4) {
    state.SkipWithError("the two sides turned the bones differently");
    return;
  }
  state.counters["rotation_misfit"] = worst;
  Compare(state, {.run = [&] {
            for (int f = 0; f < kFrames; ++f) scene.PlainFrame();
          }},
          {.run = [&] {
            for (int f = 0; f < kFrames; ++f) scene.EngineFrame();
          }});
}
BENCHMARK(BM_BoneManipVsGlmLoop)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
