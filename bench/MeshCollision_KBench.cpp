// Mesh collision speed on a rolling terrain of 100,352 triangles. A mesh's
// tree names its leaves' first faces in 16 bits, so the terrain is four
// tile meshes of 25,088 triangles, each on its own node, and every query asks
// all four, as a world query asks the meshes its grid lists:
// - length-2 probes falling onto the terrain, against Embree's
//   rtcIntersect1 on one scene of all the triangles;
// - sphere queries of radius 0.5 resting on the terrain, against the sphere
//   contact generator run on every triangle of the terrain.
// Each is a comparison of bench/Compare.h: speedup = reference time / engine
// time, in alternating rounds; both sides' answers are checked alike.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/Compare.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/CollisionTools_K.h"
#include "engine/geometry/Mesh_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Material_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/Node_K.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/MeshRecordWriter.h"

namespace {

constexpr int kQuads = 112;      // per tile side
constexpr float kCell = 0.5f;    // units per quad
constexpr int kTiles = 2;        // per terrain side
constexpr float kTile = kQuads * kCell;
constexpr int kQueries = 4096;

float Height(float x, float z) { return 1.5f * std::sin(x * 0.21f) * std::cos(z * 0.17f) + 0.4f * std::sin(x + z); }

struct Terrain {
  Terrain() {
    MathInitTables();
    if (!gData.Cons) gData.Cons = new Console_K();
    if (!gData.ClassMgr) gData.ClassMgr = new ClassManager_K();
    ClassManager_K& cm = *gData.ClassMgr;
    cm.RegisterClass("Node_K", "Object_K", Node_K::NewObject);
    cm.RegisterClass("Points_K", "Object_K", Points_K::NewObject);
    cm.RegisterClass("Mesh_K", "Points_K", Mesh_K::NewObject);
    cm.RegisterClass("Material_K", "BaseObject_K", Material_K::NewObject);
    saved = gData.MatrixBuffer;
    pool = new Mat4x4Buffer_K(64);
    gData.MatrixBuffer = pool;
    if (auto* m = dynamic_cast<Material_K*>(cm.GetPtr(cm.NewResource(Name_K("Material_K"), Name_K("DIRT")))))
      *m->GetCollisionFlag() = 0x1;
    for (int t = 0; t < kTiles * kTiles; ++t) {
      // Tile t spans [ox, ox + kTile] x [oz, oz + kTile] in the world; its
      // mesh is centred on its node.
      const float ox = (t % kTiles) * kTile, oz = (t / kTiles) * kTile;
      MeshRecord r;
      r.materials = {BigFileWriter::Id("DIRT")};
      for (int j = 0; j <= kQuads; ++j)
        for (int i = 0; i <= kQuads; ++i) {
          const float lx = i * kCell - kTile / 2, lz = j * kCell - kTile / 2;
          r.colVertices.push_back(ColVertex({lx, Height(ox + i * kCell, oz + j * kCell), lz}));
        }
      auto at = [](int i, int j) { return static_cast<uint16_t>(j * (kQuads + 1) + i); };
      for (int j = 0; j < kQuads; ++j)
        for (int i = 0; i < kQuads; ++i) {
          // Both wound to face up.
          r.faces.push_back({{at(i, j), at(i, j + 1), at(i + 1, j + 1)}, 0});
          r.faces.push_back({{at(i, j), at(i + 1, j + 1), at(i + 1, j)}, 0});
        }
      BuildMeshTree(r, 8);
      const std::string name = "TILE" + std::to_string(t);
      const ObjectHeaderRecord h = MeshHeader(r, BigFileWriter::Id(name));
      const std::vector<uint8_t> links = WriteObjectHeader(h), data = WriteMeshRecord(r);
      auto* mesh = dynamic_cast<Mesh_K*>(cm.GetPtr(cm.NewResource(Name_K("Mesh_K"), Name_K(name.c_str()))));
      void* cursor = const_cast<uint8_t*>(links.data());
      cm.SetLoadLimit(links.data() + links.size());
      mesh->LoadLinks(&cursor);
      cursor = const_cast<uint8_t*>(data.data());
      cm.SetLoadLimit(data.data() + data.size());
      mesh->Load(&cursor);
      cm.SetLoadLimit(nullptr);
      mesh->EndLoad();
      Node_K* n = Node_KHdl(cm.NewObject(Name_K("Node_K"), Name_K("TILE_NODE"))).GetPtr();
      n->SetObject(mesh);
      n->SetTranslation(Vec3f(ox + kTile / 2, 0, oz + kTile / 2));
      n->Changed();
      n->Update(nullptr, nullptr);
      meshes.push_back(mesh);
      nodes.push_back(n);
      for (const MeshFaceRecord& f : r.faces) {
        std::array<Vec4f, 3> tri;
        for (int k = 0; k < 3; ++k) {
          const auto& v = r.colVertices[f.corners[k]];
          const Vec3f w = n->GetWorldMatrix().TransformPoint(Vec3f(v[0], v[1], v[2]) * (1.0f / 1024));
          tri[k] = Vec4f(w.x, w.y, w.z, 1);
        }
        tris.push_back(tri);
      }
    }
    gData.MatrixBuffer = saved;
  }
  Mat4x4Buffer_K* pool = nullptr;
  Mat4x4Buffer_K* saved = nullptr;
  std::vector<Mesh_K*> meshes;
  std::vector<Node_K*> nodes;
  std::vector<std::array<Vec4f, 3>> tris;  // in the world
};

Terrain& Ground() {
  static Terrain terrain;
  return terrain;
}

struct UseTerrainPool {
  UseTerrainPool() : saved(gData.MatrixBuffer) { gData.MatrixBuffer = Ground().pool; }
  ~UseTerrainPool() { gData.MatrixBuffer = saved; }
  Mat4x4Buffer_K* saved;
};

void BM_MeshProbesVsEmbree(benchmark::State& state) {
  Terrain& g = Ground();
  UseTerrainPool use;
  RTCDevice device = rtcNewDevice(nullptr);
  RTCScene scene = rtcNewScene(device);
  RTCGeometry geom = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
  auto* v = static_cast<float*>(
      rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * g.tris.size()));
  auto* idx = static_cast<unsigned*>(
      rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), g.tris.size()));
  for (std::size_t i = 0; i < g.tris.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      v[9 * i + 3 * k] = g.tris[i][k].x;
      v[9 * i + 3 * k + 1] = g.tris[i][k].y;
      v[9 * i + 3 * k + 2] = g.tris[i][k].z;
      idx[3 * i + k] = static_cast<unsigned>(3 * i + k);
    }
  rtcCommitGeometry(geom);
  rtcAttachGeometry(scene, geom);
  rtcReleaseGeometry(geom);
  rtcCommitScene(scene);

  // Probes as a mover asks them: 2 long, starting up to 1.5 above the ground.
  std::mt19937 rng(35);
  std::uniform_real_distribution<float> ground(0.5f, kTiles * kTile - 0.5f), above(0.1f, 1.5f);
  std::vector<Segment_K> probes;
  for (int i = 0; i < kQueries; ++i) {
    const float x = ground(rng), z = ground(rng);
    probes.emplace_back(Vec3f(x, Height(x, z) + above(rng), z), Vec3f(0, -1, 0), 2.0f);
  }
  std::vector<float> ours(kQueries), theirs(kQueries);
  auto engine = [&] {
    for (int i = 0; i < kQueries; ++i) {
      ColLineResult_K r;
      for (std::size_t m = 0; m < g.meshes.size(); ++m)
        g.meshes[m]->GetCollisionLines(g.nodes[m], nullptr, probes[i], r, ColMask(0x20, 0x1), 0);
      ours[i] = r.found ? r.distance : -1;
    }
  };
  auto reference = [&] {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    for (int i = 0; i < kQueries; ++i) {
      RTCRayHit rh{};
      const Segment_K& s = probes[i];
      rh.ray.org_x = s.origin.x;
      rh.ray.org_y = s.origin.y;
      rh.ray.org_z = s.origin.z;
      rh.ray.dir_y = -1;
      rh.ray.tfar = s.length;
      rh.ray.mask = ~0u;
      rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
      rtcIntersect1(scene, &context, &rh);
      theirs[i] = rh.hit.geomID != RTC_INVALID_GEOMETRY_ID ? rh.ray.tfar : -1;
    }
  };
  Compare(state, {.run = reference}, {.run = engine});
  long differ = 0, hits = 0;
  for (int i = 0; i < kQueries; ++i) {
    differ += std::fabs(ours[i] - theirs[i]) > 1e-3f;
    hits += ours[i] >= 0;
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["differ"] = static_cast<double>(differ);
  rtcReleaseScene(scene);
  rtcReleaseDevice(device);
}
BENCHMARK(BM_MeshProbesVsEmbree)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_MeshSpheresVsAllTriangles(benchmark::State& state) {
  Terrain& g = Ground();
  UseTerrainPool use;
  // Spheres of radius 0.5 sunk 0.1 to 0.4 into the ground: each touches a
  // few triangles.
  std::mt19937 rng(36);
  std::uniform_real_distribution<float> ground(0.5f, kTiles * kTile - 0.5f), sink(0.1f, 0.4f);
  const int n = kQueries / 16;
  std::vector<Sphere_K> spheres;
  for (int i = 0; i < n; ++i) {
    const float x = ground(rng), z = ground(rng);
    spheres.emplace_back(Vec3f(x, Height(x, z) + 0.5f - sink(rng), z), 0.5f);
  }
  long ours = 0, theirs = 0;
  auto engine = [&] {
    ours = 0;
    for (const Sphere_K& s : spheres) {
      ColSphereResultArray_K out;
      for (std::size_t m = 0; m < g.meshes.size(); ++m)
        g.meshes[m]->GetCollisionSphere(g.nodes[m], nullptr, s, out, ColMask(0x20, 0x1), 0);
      ours += out.GetSize();
    }
  };
  auto reference = [&] {
    theirs = 0;
    for (const Sphere_K& s : spheres) {
      ColSphereResultArray_K out;
      for (const auto& t : g.tris) SphereVsTri(s, t[0], t[1], t[2], out, 0);
      theirs += out.GetSize();
    }
  };
  Compare(state, {.run = reference}, {.run = engine});
  state.counters["contacts"] = static_cast<double>(ours);
  state.counters["differ"] = static_cast<double>(std::labs(ours - theirs));
}
BENCHMARK(BM_MeshSpheresVsAllTriangles)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
