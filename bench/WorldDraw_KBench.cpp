// The world's culling pass over a level of 20,000 nodes in a 10 x 10 block of
// rooms (100 occluding zones walled all round, a doorway north and south),
// drawn from a camera in the middle room: the display grid and the frustum,
// with and without occlusion, against brute force (every node tested against
// the camera's frustum, the one the world's pass tests its candidates
// against, and drawn when inside), in alternating rounds. Without occlusion
// both sides must draw the same nodes; that pass looks 250 units ahead, so
// that what the grid lists fits the world's draw zone (at 600 the frustum's
// ground rectangle holds about 9,000 nodes, and the zone takes 3,072).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bench/Compare.h"
#include "bench/UsePool.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Viewport_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/Occluder_K.h"
#include "engine/scene/World_K.h"
#include "tools/bigfile/OccluderRecordWriter.h"

namespace {

constexpr int kNodes = 20000;
constexpr int kRooms = 10;       // per side
constexpr float kRoom = 100.0f;  // side of a room
constexpr float kSide = kRooms * kRoom;

// An object that counts its draws, and in the passes that check them lists
// the nodes drawn.
class CountedObject_K : public Object_K {
 public:
  CountedObject_K() { bSphere_ = Sphere_K(Vec3f(0, 0, 0), 2.0f); }
  void Draw(DrawInfo_K& info, ObjectDatas_K*) override {
    ++draws;
    if (drawn) drawn->push_back(info.node);
  }
  static long draws;
  static std::vector<const Node_K*>* drawn;
};
long CountedObject_K::draws = 0;
std::vector<const Node_K*>* CountedObject_K::drawn = nullptr;

OccluderRecord Rooms() {
  OccluderRecord r;
  auto corner = [&](int i, int j) { return static_cast<long>(j * (kRooms + 1) + i); };
  for (int j = 0; j <= kRooms; ++j)
    for (int i = 0; i <= kRooms; ++i) r.AddCorner(i * kRoom, 10.0f, j * kRoom);
  // Two doorway corners, at 45 and 55, on every side along x.
  std::vector<long> door(static_cast<size_t>(kRooms) * (kRooms + 1) * 2);
  for (int j = 0; j <= kRooms; ++j)
    for (int i = 0; i < kRooms; ++i) {
      door[(j * kRooms + i) * 2] = r.AddCorner(i * kRoom + 45, 10.0f, j * kRoom);
      door[(j * kRooms + i) * 2 + 1] = r.AddCorner(i * kRoom + 55, 10.0f, j * kRoom);
    }
  auto zoneOf = [&](int i, int j) { return (j < 0 || j >= kRooms) ? -1L : static_cast<long>(j * kRooms + i); };
  const uint8_t W = OCC_EDGE_WALL, O = OCC_EDGE_OPENING;
  for (int j = 0; j < kRooms; ++j)
    for (int i = 0; i < kRooms; ++i) {
      // Clockwise from the south-west corner; a doorway north and south
      // into the rooms of the same column, plain walls east and west.
      const long* nd = &door[((j + 1) * kRooms + i) * 2];
      const long* sd = &door[(j * kRooms + i) * 2];
      const long n = zoneOf(i, j + 1), s = zoneOf(i, j - 1);
      r.AddZone({corner(i, j), corner(i, j + 1), nd[0], nd[1], corner(i + 1, j + 1), corner(i + 1, j), sd[1], sd[0]},
                10.0f, {W, W, n >= 0 ? O : W, W, W, W, s >= 0 ? O : W, W}, {-1, -1, n, -1, -1, -1, s, -1});
    }
  r.map.ListZones(0, 0, kSide, kSide, kRooms, kRooms);
  return r;
}

struct CullScene {
  CullScene() {
    MathInitTables();
    if (!gData.Cons) gData.Cons = new Console_K();
    if (!gData.ClassMgr) gData.ClassMgr = new ClassManager_K();
    gData.ClassMgr->RegisterClass("Node_K", "Object_K", Node_K::NewObject);
    gData.ClassMgr->RegisterClass("World_K", "ResourceObject_K", World_K::NewObject);
    gData.ClassMgr->RegisterClass("Camera_K", "Object_K", Camera_K::NewObject);
    gData.ClassMgr->RegisterClass("Occluder_K", "SplineZone_K", Occluder_K::NewObject);
    gData.ClassMgr->RegisterClass("CountedObject_K", "Object_K", NewObjectOf<CountedObject_K>);
    // A pool of its own for the level's nodes, which outnumber the default
    // pool; the other benchmarks' nodes keep theirs.
    Mat4x4Buffer_K* shared = gData.MatrixBuffer;
    gData.MatrixBuffer = new Mat4x4Buffer_K(kNodes + 1000);
    world = World_KHdl(gData.ClassMgr->NewObject(Name_K("World_K"), Name_K("W"))).GetPtr();
    world->DisplayGrid().Init(Vec2f(0, 0), Vec2f(kSide, kSide), 64, 64);
    world->CollisionGrid().Init(Vec2f(0, 0), Vec2f(kSide, kSide), 64, 64);
    object = dynamic_cast<Object_K*>(gData.ClassMgr->GetPtr(gData.ClassMgr->NewObject(Name_K("CountedObject_K"))));
    object->SetFlags(Object_K::OF_DRAW);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(1.0f, kSide - 1.0f);
    for (int i = 0; i < kNodes; ++i) {
      Node_K* n = Node_KHdl(gData.ClassMgr->NewObject(Name_K("Node_K"), Name_K("n"))).GetPtr();
      n->SetObject(object);
      n->SetTranslation(Vec3f(pos(rng), 1.0f, pos(rng)));
      n->Changed();
      n->Update(world, nullptr);
      nodes.push_back(n);
    }
    occluder = Occluder_KHdl(gData.ClassMgr->NewObject(Name_K("Occluder_K"), Name_K("O")));
    const std::vector<uint8_t> bytes = OccluderRecordWriter::Write(Rooms());
    void* cursor = const_cast<uint8_t*>(bytes.data());
    gData.ClassMgr->SetLoadLimit(bytes.data() + bytes.size());
    occluder.GetPtr()->Load(&cursor);
    gData.ClassMgr->SetLoadLimit(nullptr);
    cameraNode = Node_KHdl(gData.ClassMgr->NewObject(Name_K("Node_K"), Name_K("cam"))).GetPtr();
    camera = Camera_KHdl(gData.ClassMgr->NewObject(Name_K("Camera_K"), Name_K("cam"))).GetPtr();
    cameraNode->SetObject(camera);
    cameraNode->SetTranslation(Vec3f(kSide / 2 + 10, 2.0f, kSide / 2 + 10));
    cameraNode->Changed();
    cameraNode->InitNode(false);
    camera->SetTarget(Vec3f(kSide / 2 + 40, 2.0f, kSide));
    camera->SetFarClip(600.0f);
    camera->UpdateObject(cameraNode, nullptr);
    viewport.SetPosAndSize(0, 0, 640, 480);
    viewport.SetCamera(cameraNode->GetNodeHdl());
    gData.MainRdr = nullptr;
    pool = gData.MatrixBuffer;
    if (shared) gData.MatrixBuffer = shared;
  }
  World_K* world = nullptr;
  Object_K* object = nullptr;
  Occluder_KHdl occluder;
  Node_K* cameraNode = nullptr;
  Camera_K* camera = nullptr;
  Viewport_K viewport;
  Mat4x4Buffer_K* pool = nullptr;
  std::vector<Node_K*> nodes;
};

CullScene& Scene() {
  static CullScene s;
  return s;
}

DrawInfo_K Info(CullScene& s) {
  DrawInfo_K info;
  info.camera = s.camera;
  info.cameraNode = s.cameraNode;
  info.viewMatrix = s.camera->GetInverseViewMatrix(0);
  return info;
}

// One pass of the world's culling, as a frame draws it; the nodes drawn.
long WorldPass(CullScene& s) {
  s.viewport.UpdateFrustrum();
  s.camera->DoOcclusion(s.occluder);  // does nothing but clear without PF_OCCLUSION
  DrawInfo_K info = Info(s);
  CountedObject_K::draws = 0;
  s.world->DrawObjects(info);
  return CountedObject_K::draws;
}

// Every node of the level in turn: the checks of the world's pass (hidden
// flag, nothing to draw), the frustum test, and the draw.
long BrutePass(CullScene& s) {
  s.viewport.UpdateFrustrum();
  DrawInfo_K info = Info(s);
  CountedObject_K::draws = 0;
  const FrustrumPlane_K& f = s.camera->GetFrustrum();
  for (Node_K* node : s.nodes) {
    if (node->GetFlag() & Node_K::NF_HIDDEN) continue;
    Object_K* object = node->GetObject();
    ObjectDatas_K* datas = node->GetObjectDatas();
    if (Object_K::SkipsDraw(object, datas, info.viewportIndex)) continue;
    if (!SphereVsFrustrum(f, info, node)) continue;
    info.node = node;
    info.light = node->GetLight();
    info.fog = node->GetHFog();
    info.factor = 1.0f;
    Object_K::DrawNode(info, object, datas);
  }
  return CountedObject_K::draws;
}

void Cull(benchmark::State& state, bool occlusion) {
  CullScene& s = Scene();
  const UsePool use(s.pool);
  const uint32_t flags = gData.ProgramFlags;
  if (occlusion)
    gData.ProgramFlags |= PF_OCCLUSION;
  else
    gData.ProgramFlags &= ~PF_OCCLUSION;
  const float far = s.camera->GetFarClip();
  s.camera->SetFarClip(occlusion ? 600.0f : 250.0f);
  WorldPass(s);  // the camera's state of the last frame, for the first brute-force pass
  long drawn = 0, bruteDrawn = 0;
  // The world's pass, far faster, runs 8 times in a run.
  Compare(state, {.run = [&] { bruteDrawn = BrutePass(s); }},
          {.run =
               [&] {
                 for (int i = 0; i < 8; ++i) drawn = WorldPass(s);
               },
           .units = 8});
  // One more pass of each, untimed, listing the nodes drawn.
  std::vector<const Node_K*> worldNodes, bruteNodes;
  CountedObject_K::drawn = &worldNodes;
  WorldPass(s);
  CountedObject_K::drawn = &bruteNodes;
  BrutePass(s);
  CountedObject_K::drawn = nullptr;
  std::sort(worldNodes.begin(), worldNodes.end());
  std::sort(bruteNodes.begin(), bruteNodes.end());
  s.camera->SetFarClip(far);
  gData.ProgramFlags = flags;
  state.counters["drawn"] = static_cast<double>(drawn);
  state.counters["brute_drawn"] = static_cast<double>(bruteDrawn);
  state.counters["culled_share"] = 1.0 - static_cast<double>(drawn) / kNodes;
  if (!occlusion && worldNodes != bruteNodes) state.SkipWithError("the world drew other nodes than brute force");
  if (occlusion && !std::includes(bruteNodes.begin(), bruteNodes.end(), worldNodes.begin(), worldNodes.end()))
    state.SkipWithError("occlusion drew nodes outside the frustum");
}

void BM_WorldCullFrustumVsBrute(benchmark::State& state) { Cull(state, false); }
void BM_WorldCullOcclusionVsBrute(benchmark::State& state) { Cull(state, true); }
BENCHMARK(BM_WorldCullFrustumVsBrute)->Iterations(31)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldCullOcclusionVsBrute)->Iterations(31)->Unit(benchmark::kMicrosecond);

}  // namespace
