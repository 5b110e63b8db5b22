/*
 * Builds the demo cut-scene as records and saves them in a packed file of its own. AddRtc first
 * adds the camera, its node, the actor node and the walk goal, then one cut-scene record that
 * refers to them by name hash and by position in its node list. WriteFile makes the folder, runs
 * AddRtc on a fresh writer and saves it, so the two can also be used apart.
 */
#include "tools/demodisc/DemoRtc.h"

#include <cmath>
#include <filesystem>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/CameraRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/RtcRecordWriter.h"
#include "tools/demodisc/DemoAnimations.h"
#include "tools/demodisc/DemoSkin.h"

namespace DemoRtc {
namespace {

// Fixed point with 4096 steps to the unit, rounded to nearest: 0.6 gives 2457.6 and is stored as
// 2458. The magnitude must stay below 8 to fit 16 bits.
int16_t Fix(float v) { return static_cast<int16_t>(std::lround(v * 4096.0f)); }

NodeRecord At(const float at[3]) {
  NodeRecord r;
  for (int i = 0; i < 3; ++i) {
    r.translation[i] = at[i];
    r.world[12 + i] = at[i];
    // Negating the position gives the inverse only while the node is unrotated; a turned node
    // would need its rotation applied here too.
    r.invWorld[12 + i] = -at[i];
  }
  return r;
}

MessageKeyRecord Key(float time, int32_t id, uint32_t param = 0, uint32_t name = 0) {
  MessageKeyRecord k;
  k.time = time;
  MessageRecord m;
  m.id = id;
  m.param = param;
  m.name = name;
  k.messages.push_back(m);
  return k;
}

MessageRecord Msg(int32_t id, uint32_t param, uint32_t name = 0) {
  MessageRecord m;
  m.id = id;
  m.param = param;
  m.name = name;
  return m;
}

}  // namespace

void AddRtc(BigFileWriter& w) {
  const auto id = [](const std::string& s) { return BigFileWriter::Id(s); };
  // The nodes the cut-scene clones: a camera, and the character's node
  // (the skin is put on it when the cut-scene is bound).
  CameraRecord cam;
  cam.header.name = id(kCamera);
  cam.header.type = 7;
  cam.fov = kFovFrom;
  w.AddRawRecord(id("Camera_K"), cam.header.name, CameraRecordWriter::LinkStream(cam), CameraRecordWriter::Data(cam));
  NodeRecord camNode = At(kCameraAt);
  camNode.object = id(kCamera);
  w.AddRecord("Node_K", kCameraNode, {}, NodeRecordWriter::Write(camNode));
  NodeRecord actor = At(kActorAt);
  actor.flags |= 0x4000;
  w.AddRecord("Node_K", kActorNode, {}, NodeRecordWriter::Write(actor));
  w.AddRecord("Node_K", kWalkTarget, {}, NodeRecordWriter::Write(At(kWalkTargetAt)));

  RtcRecord r;
  r.duration = kDuration;
  // Order matters: the camera track and the character entry below refer to this list by index. The
  // fourth field is the parent's index, so the actor's 1 hangs it under Start_Base, and -1 marks
  // the others as having no parent in the list.
  r.nodes = {{0, id(kCameraNode), 0, -1, 0, id(kCameraNode), 0},
             {0, id("Start_Base"), id("Start_Base"), -1, 1, 0, 0},
             {0, id(kActorNode), 0, 1, 0, id(kActorNode), 0},
             {0, id(kWalkTarget), 0, -1, 0, id(kWalkTarget), 0}};
  RtcCameraTrack track;
  track.name = id(kCamera);
  track.nodeIndex = 0;
  track.fov = {0, {{0, Fix(kFovFrom), 0, 0}, {kDuration, Fix(kFovTo), 0, 0}}};
  track.roll = {0, {{0, 0, 0, 0}, {kDuration / 2, Fix(0.1f), 0, 0}, {kDuration, 0, 0, 0}}};
  r.cameras = {track};
  // The leading 2 is the actor's index in r.nodes and must follow it if the list is reordered.
  r.persos = {{2, id(kActorNode), id(DemoSkin::kSkin), id(DemoAnimations::kWave)}};
  // Frames go above the two percentages: 10, 12 and 12 pack to 0x000A0C0C.
  const uint32_t bars = (kBarsFrames << 16) | (kBarsPercent << 8) | kBarsPercent;
  // The script, queued at the start: a fade from black, the strips, the
  // creature bound to slot 1 and the walk's goal to slot 2, its walk there,
  // a dialogue line of the character, the wait for the walk's end, and the
  // strips taken off again.
  MessageKeyRecord script;
  script.time = 0.0f;
  script.messages = {Msg(148, 1),
                     Msg(130, 1),
                     Msg(126, kWalkerSlot, id(kWalker)),
                     Msg(126, kTargetSlot, id(kWalkTarget)),
                     Msg(141, (kWalkSpeed << 16) | kTargetSlot, id(kWalker)),
                     Msg(154, kDialogueLine, id(kActorNode)),
                     Msg(157, kWalkerSlot),
                     Msg(130, 0)};
  r.messages = {script,
                Key(kOcclusionOff, 100),           Key(kBarsOpen, 48, bars),
                Key(kCut, 45, 0, id(kCamera)),     Key(kLoopStart, 12),
                Key(kLoopEnd, 13, 1),              Key(kSkipFrom, 142),
                Key(kBarsClose, 49, kBarsFrames),
                Key(kOcclusionOn, 101),
                Key(kScriptEnd, 146)};
  w.AddRecord("Rtc_K", RtcResourceName(kName), {}, WriteRtcRecord(r));
}

bool WriteFile(const std::string& root, std::string& error) {
  namespace fs = std::filesystem;
  // With an error code, a failure comes back as a message instead of an exception; a folder that
  // already exists is no error.
  std::error_code ec;
  fs::create_directories(fs::path(root) / "RTC", ec);
  if (ec) {
    error = "cannot make " + (fs::path(root) / "RTC").string() + ": " + ec.message();
    return false;
  }
  BigFileWriter w;
  AddRtc(w);
  const std::string path = (fs::path(root) / kBigFile).string();
  if (!w.Save(path)) {
    error = "cannot write " + path + ": " + w.Error();
    return false;
  }
  return true;
}

}  // namespace DemoRtc
