#include "tools/demodisc/DemoDeath.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/CameraRecordWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/MeshRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/RtcRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"

namespace DemoDeath {
namespace {

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

// The level's grids: 8 x 8 cells of 25 units from -100.
int CellOf(float v) {
  const int c = static_cast<int>(std::floor((v + 100.0f) / 25.0f));
  return c < 0 ? 0 : (c > 7 ? 7 : c);
}

// A node at a place relative to a parent at the origin (or to a son of it
// at the origin's own place).
NodeRecord At(const float at[3], const float* parentAt = nullptr) {
  NodeRecord r;
  for (int k = 0; k < 3; ++k) {
    r.translation[k] = at[k];
    r.world[12 + k] = at[k] + (parentAt ? parentAt[k] : 0.0f);
    r.invWorld[12 + k] = -r.world[12 + k];
  }
  return r;
}

// The pool: a mesh that draws nothing (the pond shows the water), holding
// one collision box whose top is the water's surface, listed in the
// collision grid under its sphere. The water probe of the movers asks for
// a mesh's primitives with the water bit, which walking and landing leave
// out: a mover passes through the box, and one whose feet are just under
// its top is in the water.
void AddPool(BigFileWriter& w, WorldRecord& world, NodeRecord& r) {
  LodBoxRecord b;
  const float centre[3] = {0, kPoolTop - 0.5f, 0}, half[3] = {kPoolHalf, 0.5f, kPoolHalf};
  for (int i = 0; i < 3; ++i) {
    b.box[i * 4 + 3] = centre[i];
    b.box[12 + i] = half[i];
  }
  b.flags = kPoolFlags;
  b.name = Id(std::string(kPool) + "_BOX");
  MeshRecord mesh;
  for (int k = 0; k < 8; ++k)
    mesh.points.vertices.push_back({k & 1 ? half[0] : -half[0], centre[1] + (k & 2 ? half[1] : -half[1]),
                                    k & 4 ? half[2] : -half[2]});
  mesh.boxes.push_back(b);
  const std::string object = std::string(kPool) + "_MESH";
  const ObjectHeaderRecord h = MeshHeader(mesh, Id(object));
  w.AddRawRecord(Id("Mesh_K"), Id(object), WriteObjectHeader(h), WriteMeshRecord(mesh));
  r.object = Id(object);
  const float reach = std::fabs(h.sphere[1]) + h.sphere[3];
  for (int k = 0; k < 3; ++k) r.sphere[k] = kPoolAt[k];
  r.sphere[3] = reach;
  const int c0 = CellOf(kPoolAt[0] - reach), c1 = CellOf(kPoolAt[0] + reach) + 1;
  const int r0 = CellOf(kPoolAt[2] - reach), r1 = CellOf(kPoolAt[2] + reach) + 1;
  r.collisionRef = AddGridNode(world.collision, Id(kPool), c0, r0, c1, r1);
  r.collisionRect[0] = static_cast<int16_t>(c0);
  r.collisionRect[1] = static_cast<int16_t>(r0);
  r.collisionRect[2] = static_cast<int16_t>(c1);
  r.collisionRect[3] = static_cast<int16_t>(r1);
}

bool WriteInput(const std::string& root, std::string& error) {
  const std::filesystem::path path = std::filesystem::path(root) / kInputFile;
  return DemoTextFile::Write(path, DemoTextFile::Input(kInputFrames, DemoDeath::At), error);
}

}  // namespace

std::string ParameterLines(int block) {
  std::string s = "// The player's hop out of a splash.\n";
  char line[80];
  for (const Tunable& t : kTunables) {
    std::snprintf(line, sizeof line, "PutParameter %d %g\n", block + t.n, static_cast<double>(t.value));
    s += line;
  }
  return s;
}

Frame At(long f) {
  Frame s{};
  // Forward through the camera behind the player: south, onto the pond.
  if (f >= kWalkFrame && f < kStopFrame) s.stickY = 1.0f;
  return s;
}

void AddNodes(BigFileWriter& w, WorldRecord& world, const char*, NodeRecord& parentRecord) {
  NodeRecord pool = At(kPoolAt);
  AddPool(w, world, pool);
  NodeRecord death = At(kDeathAt);
  NodeRecord perso = At(kPersoPosAt, kDeathAt);
  NodeRecord start = At(kPoolStartAt);
  // The spot faces the pool (-z): half a turn about +Y.
  start.rotation[1] = start.worldRotation[1] = 1.0f;
  start.rotation[3] = start.worldRotation[3] = 0.0f;
  start.rotInWorld[0][0] = start.rotInWorld[2][2] = -1.0f;
  start.invRotInWorld[0][0] = start.invRotInWorld[2][2] = -1.0f;
  start.world[0] = start.world[10] = start.invWorld[0] = start.invWorld[10] = -1.0f;
  start.invWorld[12] = kPoolStartAt[0];
  start.invWorld[14] = kPoolStartAt[2];

  pool.parent = death.parent = start.parent = Id(kParent);
  pool.nextBrother = Id(kDeathNode);
  death.prevBrother = Id(kPool);
  death.nextBrother = Id(kPoolStart);
  start.prevBrother = Id(kDeathNode);
  death.headSon = Id(kPersoPos);
  perso.parent = Id(kDeathNode);
  parentRecord.headSon = Id(kPool);
  w.AddRecord("Node_K", kPool, {}, NodeRecordWriter::Write(pool));
  w.AddRecord("Node_K", kDeathNode, {}, NodeRecordWriter::Write(death));
  w.AddRecord("Node_K", kPersoPos, {}, NodeRecordWriter::Write(perso));
  w.AddRecord("Node_K", kPoolStart, {}, NodeRecordWriter::Write(start));
}

void AddRtc(BigFileWriter& w) {
  CameraRecord cam;
  cam.header.name = Id(kRtcCamera);
  cam.header.type = 7;
  cam.fov = 0.8f;
  w.AddRawRecord(Id("Camera_K"), cam.header.name, CameraRecordWriter::LinkStream(cam), CameraRecordWriter::Data(cam));
  NodeRecord camNode = At(kRtcCameraAt);
  camNode.object = Id(kRtcCamera);
  w.AddRecord("Node_K", kRtcCameraNode, {}, NodeRecordWriter::Write(camNode));

  RtcRecord r;
  r.duration = kRtcDuration;
  r.nodes = {{0, Id(kRtcCameraNode), 0, -1, 0, Id(kRtcCameraNode), 0}};
  RtcCameraTrack track;
  track.name = Id(kRtcCamera);
  track.nodeIndex = 0;
  r.cameras = {track};
  // The script: a fade from black at the start (the death faded the screen
  // out), the cut to the camera, and the script's end.
  MessageKeyRecord script;
  script.time = 0.0f;
  MessageRecord fade;
  fade.id = 148;
  fade.param = 1;
  script.messages = {fade};
  MessageKeyRecord cut;
  cut.time = 0.0f;
  MessageRecord toCamera;
  toCamera.id = 45;
  toCamera.name = Id(kRtcCamera);
  cut.messages = {toCamera};
  MessageKeyRecord end;
  end.time = kRtcDuration - 0.1f;
  MessageRecord last;
  last.id = 146;
  end.messages = {last};
  r.messages = {script, cut, end};
  w.AddRecord("Rtc_K", RtcResourceName(kRtc), {}, WriteRtcRecord(r));
}

bool WriteFile(const std::string& root, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(root) / "RTC", ec);
  if (ec) {
    error = "cannot make " + (fs::path(root) / "RTC").string() + ": " + ec.message();
    return false;
  }
  BigFileWriter w;
  AddRtc(w);
  const std::string path = (fs::path(root) / kRtcBigFile).string();
  if (!w.Save(path)) {
    error = "cannot write " + path + ": " + w.Error();
    return false;
  }
  return WriteInput(root, error);
}

}  // namespace DemoDeath
