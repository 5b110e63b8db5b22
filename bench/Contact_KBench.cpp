// Box contact generation against ODE's colliders (dCollide) on the same
// random pairs, about half of them touching: box against box, and box
// against one triangle, through Compare(). Where both choose the same face,
// both must find the same contact set, as its deepest contact and normal tell
// it (see the check below).
#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/Compare.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/geometry/FastBoxContact_K.h"

namespace {

constexpr int kPairs = 4096;

struct Random {
  std::mt19937 rng{2024};
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  Vec3f Vec(float r) { return {Uniform(-r, r), Uniform(-r, r), Uniform(-r, r)}; }
  Vec3f Unit() {
    for (;;) {
      const Vec3f v = Vec(1);
      const float n = v.GetNorm2();
      if (n > 0.01f && n <= 1) return v / std::sqrt(n);
    }
  }
  Vec3f Half() { return {Uniform(0.3f, 2), Uniform(0.3f, 2), Uniform(0.3f, 2)}; }
  Box_K Box(const Vec3f& centre, const Vec3f& half) {
    const Vec3f axis = Unit();
    const float a = Uniform(0, 3.14159f);
    Mat3x3 m;
    Quat(axis.x * std::sin(a), axis.y * std::sin(a), axis.z * std::sin(a), std::cos(a)).GetMatrix(m);
    Box_K b;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) b.m[r][c] = m[r][c];
    b.m[0][3] = centre.x;
    b.m[1][3] = centre.y;
    b.m[2][3] = centre.z;
    b.m[3][0] = half.x;
    b.m[3][1] = half.y;
    b.m[3][2] = half.z;
    b.m[3][3] = half.GetNorm();
    return b;
  }
};

dGeomID OdeBox(const Box_K& b) {
  const Vec3f h = b.GetHalf(), c = b.GetCenter();
  dGeomID g = dCreateBox(nullptr, 2 * h.x, 2 * h.y, 2 * h.z);
  dGeomSetPosition(g, c.x, c.y, c.z);
  dMatrix3 R;
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) R[r * 4 + k] = b.m[k][r];
    R[r * 4 + 3] = 0;
  }
  dGeomSetRotation(g, R);
  return g;
}

struct OdeScope {
  OdeScope() { dInitODE2(0); }
  ~OdeScope() { dCloseODE(); }
};

struct BoxPairs {
  BoxPairs() {
    Random rnd;
    for (int i = 0; i < kPairs; ++i) {
      const Box_K a = rnd.Box(rnd.Vec(1), rnd.Half());
      const Vec3f hb = rnd.Half();
      const float reach = (a.GetRadius() + hb.GetNorm()) * rnd.Uniform(0.2f, 0.9f);
      const Box_K b = rnd.Box(a.GetCenter() + rnd.Unit() * reach, hb);
      first[i] = a;
      second[i] = b;
      this->a.push_back(a);
      this->b.push_back(b);
      odeFirst.push_back(OdeBox(a));
      odeSecond.push_back(OdeBox(b));
    }
  }
  ~BoxPairs() {
    for (dGeomID g : odeFirst) dGeomDestroy(g);
    for (dGeomID g : odeSecond) dGeomDestroy(g);
  }
  std::vector<FastBox_K> first = std::vector<FastBox_K>(kPairs), second = std::vector<FastBox_K>(kPairs);
  std::vector<Box_K> a, b;
  std::vector<dGeomID> odeFirst, odeSecond;
};

struct TrianglePairs {
  TrianglePairs() {
    Random rnd;
    for (int i = 0; i < kPairs; ++i) {
      const Vec3f p[3] = {rnd.Vec(3), rnd.Vec(3), rnd.Vec(3)};
      const Box_K box = rnd.Box((p[0] + p[1] + p[2]) / 3.0f + rnd.Vec(2.5f), rnd.Half());
      boxes[i] = box;
      this->box.push_back(box);
      tris[i].Set(Vec4f(p[0]), Vec4f(p[1]), Vec4f(p[2]));
      odeBoxes.push_back(OdeBox(box));
      for (int k = 0; k < 3; ++k) {
        verts[i * 12 + k * 4 + 0] = p[k].x;
        verts[i * 12 + k * 4 + 1] = p[k].y;
        verts[i * 12 + k * 4 + 2] = p[k].z;
        verts[i * 12 + k * 4 + 3] = 0;
      }
      dTriMeshDataID data = dGeomTriMeshDataCreate();
      dGeomTriMeshDataBuildDouble(data, &verts[i * 12], 4 * sizeof(double), 3, index, 3, 3 * sizeof(dTriIndex));
      meshData.push_back(data);
      meshes.push_back(dCreateTriMesh(nullptr, data, nullptr, nullptr, nullptr));
    }
  }
  ~TrianglePairs() {
    for (dGeomID g : odeBoxes) dGeomDestroy(g);
    for (dGeomID g : meshes) dGeomDestroy(g);
    for (dTriMeshDataID d : meshData) dGeomTriMeshDataDestroy(d);
  }
  std::vector<FastBox_K> boxes = std::vector<FastBox_K>(kPairs);
  std::vector<Box_K> box;
  std::vector<CollisionFastTriangle_K> tris = std::vector<CollisionFastTriangle_K>(kPairs);
  std::vector<double> verts = std::vector<double>(kPairs * 12);
  dTriIndex index[3] = {0, 1, 2};
  std::vector<dGeomID> odeBoxes, meshes;
  std::vector<dTriMeshDataID> meshData;
};

// A pair's contact set as the check reads it: the count, and the deepest
// contact with the normal.
struct Contacts {
  int count = 0;
  float depth = 0;
  Vec3f point{0, 0, 0}, normal{0, 0, 0};
};

Contacts Ours(int count, const Vec4f& normal, const Vec4f* pos, const float* dep) {
  Contacts c;
  c.count = count;
  c.normal = normal.Xyz();
  for (int k = 0; k < count; ++k)
    if (k == 0 || dep[k] > c.depth) c.depth = dep[k], c.point = pos[k].Xyz();
  return c;
}

Contacts Ode(int count, const dContactGeom* cg) {
  Contacts c;
  c.count = count;
  for (int k = 0; k < count; ++k)
    if (k == 0 || cg[k].depth > c.depth) {
      c.depth = static_cast<float>(cg[k].depth);
      c.point = Vec3f(static_cast<float>(cg[k].pos[0]), static_cast<float>(cg[k].pos[1]),
                      static_cast<float>(cg[k].pos[2]));
      c.normal = -Vec3f(static_cast<float>(cg[k].normal[0]), static_cast<float>(cg[k].normal[1]),
                        static_cast<float>(cg[k].normal[2]));
    }
  return c;
}

// The check. The engine favours face axes over edge pairs tenfold, ODE by
// 5%, so that where an edge pair is the shallowest axis the two may choose
// other axes, and the engine's face may then clip to no point at all. Where
// both choose the same face (both normals along one face normal, either
// sign), they must find the same contact: the deepest depths within kDepth,
// the normals within kNormal, and the deepest points within kDepth of each
// other across the normal (ODE places its points on the incident face, the
// engine half-way in), unless the deepest depth is held by more than one
// point (faces resting flat), which leaves the point to each one's order.
constexpr float kDepth = 1e-3f, kNormal = 1e-3f;

struct Agreement {
  long touching = 0, sameFace = 0, disagreed = 0, engineOnly = 0, odeOnly = 0;
  // faces: the unit face normals the two may choose between.
  void Add(const Contacts& a, const Contacts& b, bool pointsComparable, const std::vector<Vec3f>& faces) {
    if ((a.count > 0) != (b.count > 0)) {
      ++(a.count > 0 ? engineOnly : odeOnly);
      return;
    }
    if (a.count == 0) return;
    ++touching;
    const auto faceOf = [&](const Vec3f& n) {
      for (std::size_t k = 0; k < faces.size(); ++k)
        if (std::fabs(n * faces[k]) > 1 - 1e-5f) return static_cast<int>(k);
      return -1;
    };
    const int face = faceOf(a.normal);
    if (face < 0 || face != faceOf(b.normal)) return;
    ++sameFace;
    const Vec3f dn = a.normal - b.normal, dp = a.point - b.point;
    const Vec3f across = dp - a.normal * (dp * a.normal);
    if (std::fabs(a.depth - b.depth) > kDepth || dn.GetNorm() > kNormal ||
        (pointsComparable && across.GetNorm() > kDepth))
      ++disagreed;
  }
};

// Whether the deepest of the depths is held by one point alone.
template <class Depth>
bool DeepestAlone(int count, Depth depth) {
  float best = -1e30f;
  for (int k = 0; k < count; ++k) best = std::max(best, depth(k));
  int at = 0;
  for (int k = 0; k < count; ++k) at += depth(k) >= best - kDepth ? 1 : 0;
  return at <= 1;
}

std::vector<Vec3f> Faces(const Box_K& b) {
  return {Vec3f(b.m[0][0], b.m[0][1], b.m[0][2]), Vec3f(b.m[1][0], b.m[1][1], b.m[1][2]),
          Vec3f(b.m[2][0], b.m[2][1], b.m[2][2])};
}

// Runs the comparison, then every pair once more on both sides for the check:
// contactsOf(i, ours, unique) gives pair i's contact set, and clears unique
// when its deepest depth is held by more than one point; facesOf(i) the face
// normals of pair i.
template <class Engine, class Reference, class ContactsOf, class FacesOf>
void CompareContacts(benchmark::State& state, Engine engineRound, Reference referenceRound, ContactsOf contactsOf,
                     FacesOf facesOf) {
  long contacts = 0, odeContacts = 0;
  Compare(state, {.run = [&] { odeContacts = referenceRound(); }}, {.run = [&] { contacts = engineRound(); }});
  Agreement agreement;
  for (int i = 0; i < kPairs; ++i) {
    bool unique = true;
    const Contacts ours = contactsOf(i, true, unique), ode = contactsOf(i, false, unique);
    agreement.Add(ours, ode, unique, facesOf(i));
  }
  state.counters["contacts_per_pair"] = static_cast<double>(contacts) / kPairs;
  state.counters["ode_contacts_per_pair"] = static_cast<double>(odeContacts) / kPairs;
  state.counters["touching_share"] = static_cast<double>(agreement.touching) / kPairs;
  state.counters["same_face_share"] = static_cast<double>(agreement.sameFace) / kPairs;
  state.counters["engine_only_touching"] = static_cast<double>(agreement.engineOnly);
  state.counters["ode_only_touching"] = static_cast<double>(agreement.odeOnly);
  state.counters["disagreeing"] = static_cast<double>(agreement.disagreed);
  if (agreement.disagreed > 0) state.SkipWithError("the engine and ODE found other contacts on the same face");
}

void BM_BoxVsBoxAgainstOde(benchmark::State& state) {
  OdeScope ode;
  const auto pairs = std::make_unique<BoxPairs>();
  Vec4f pos[FASTBOX_MAX_CONTACTS];
  float dep[FASTBOX_MAX_CONTACTS];
  dContactGeom cg[8];
  CompareContacts(
      state,
      [&] {
        long n = 0;
        for (int i = 0; i < kPairs; ++i) {
          FastBoxVsCol col{{0, 0, 0, 0}, &pairs->first[i], &pairs->second[i], pos, dep, false};
          n += FastBoxVsFastBox(&col);
        }
        benchmark::DoNotOptimize(dep[0]);
        return n;
      },
      [&] {
        long n = 0;
        for (int i = 0; i < kPairs; ++i) n += dCollide(pairs->odeFirst[i], pairs->odeSecond[i], 8, cg, sizeof cg[0]);
        benchmark::DoNotOptimize(cg[0].depth);
        return n;
      },
      [&](int i, bool ours, bool& unique) {
        if (ours) {
          FastBoxVsCol col{{0, 0, 0, 0}, &pairs->first[i], &pairs->second[i], pos, dep, false};
          const int n = FastBoxVsFastBox(&col);
          unique = unique && DeepestAlone(n, [&](int k) { return dep[k]; });
          return Ours(n, col.normal, pos, dep);
        }
        const int n = dCollide(pairs->odeFirst[i], pairs->odeSecond[i], 8, cg, sizeof cg[0]);
        unique = unique && DeepestAlone(n, [&](int k) { return static_cast<float>(cg[k].depth); });
        return Ode(n, cg);
      },
      [&](int i) {
        std::vector<Vec3f> faces = Faces(pairs->a[i]);
        const std::vector<Vec3f> more = Faces(pairs->b[i]);
        faces.insert(faces.end(), more.begin(), more.end());
        return faces;
      });
}

void BM_BoxVsTriangleAgainstOde(benchmark::State& state) {
  OdeScope ode;
  const auto pairs = std::make_unique<TrianglePairs>();
  Vec4f pos[FASTBOX_MAX_CONTACTS];
  float dep[FASTBOX_MAX_CONTACTS];
  dContactGeom cg[8];
  CompareContacts(
      state,
      [&] {
        long n = 0;
        for (int i = 0; i < kPairs; ++i) {
          FastBoxVsTriCol col{{0, 0, 0, 0}, &pairs->boxes[i], &pairs->tris[i], pos, dep, false};
          n += FastBoxVsTriangle(&col);
        }
        benchmark::DoNotOptimize(dep[0]);
        return n;
      },
      [&] {
        long n = 0;
        for (int i = 0; i < kPairs; ++i) n += dCollide(pairs->odeBoxes[i], pairs->meshes[i], 8, cg, sizeof cg[0]);
        benchmark::DoNotOptimize(cg[0].depth);
        return n;
      },
      [&](int i, bool ours, bool& unique) {
        if (ours) {
          FastBoxVsTriCol col{{0, 0, 0, 0}, &pairs->boxes[i], &pairs->tris[i], pos, dep, false};
          const int n = FastBoxVsTriangle(&col);
          unique = unique && DeepestAlone(n, [&](int k) { return dep[k]; });
          return Ours(n, col.normal, pos, dep);
        }
        const int n = dCollide(pairs->odeBoxes[i], pairs->meshes[i], 8, cg, sizeof cg[0]);
        unique = unique && DeepestAlone(n, [&](int k) { return static_cast<float>(cg[k].depth); });
        return Ode(n, cg);
      },
      [&](int i) {
        std::vector<Vec3f> faces = Faces(pairs->box[i]);
        faces.push_back(pairs->tris[i].unitNormal.Xyz());
        return faces;
      });
}

BENCHMARK(BM_BoxVsBoxAgainstOde)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxVsTriangleAgainstOde)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
