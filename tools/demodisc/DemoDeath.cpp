#include "tools/demodisc/DemoDeath.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/CameraRecordWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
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

// The pool: one box, listed in the collision grid under its sphere.
void AddPool(BigFileWriter& w, WorldRecord& world, NodeRecord& r) {
  LodBoxRecord b;
  const float centre[3] = {0, kPoolTop - 0.5f, 0}, half[3] = {kPoolHalf, 0.5f, kPoolHalf};
  for (int i = 0; i < 3; ++i) {
    b.box[i * 4 + 3] = centre[i];
    b.box[12 + i] = half[i];
  }
  b.box[15] = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
  b.flags = kPoolFlags;
  LodRecord lod;
  lod.boxes.push_back(b);
  const float reach = std::fabs(centre[1]) + b.box[15];
  const std::string object = std::string(kPool) + "_LOD";
  ObjectHeaderRecord h;
  h.name = Id(object);
  h.type = 5;
  h.sphere[3] = reach;
  w.AddRawRecord(Id("Lod_K"), Id(object), WriteObjectHeader(h), WriteLodRecord(lod));
  r.object = Id(object);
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

}  // namespace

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
  return true;
}

}  // namespace DemoDeath
