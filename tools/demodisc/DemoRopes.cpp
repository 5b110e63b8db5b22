#include "tools/demodisc/DemoRopes.h"

#include <cmath>
#include <filesystem>
#include <sstream>

#include "tools/bigfile/AnimationRecordWriter.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/SplineRecordWriter.h"
#include "tools/bigfile/UserDefineWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"

namespace DemoRopes {
namespace {

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

// A son of the group (at the origin) at the world point, turned by the yaw
// about +Y.
NodeRecord Placed(const float at[3], float yaw) {
  NodeRecord r;
  const float c = std::cos(yaw), s = std::sin(yaw);
  r.rotation[1] = r.worldRotation[1] = std::sin(yaw / 2);
  r.rotation[3] = r.worldRotation[3] = std::cos(yaw / 2);
  // Row vectors: the rows are where X, Y and Z go.
  const float rows[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r.rotInWorld[i][j] = rows[i][j];
      r.invRotInWorld[i][j] = rows[j][i];
      r.world[4 * i + j] = rows[i][j];
      r.invWorld[4 * i + j] = rows[j][i];
    }
  for (int k = 0; k < 3; ++k) {
    r.translation[k] = r.world[12 + k] = at[k];
    r.invWorld[12 + k] = -(at[0] * rows[k][0] + at[1] * rows[k][1] + at[2] * rows[k][2]);
  }
  r.flags = 0;
  return r;
}

// A spline object that is in neither grid and draws nothing.
std::vector<uint8_t> SplineHeader(const std::string& name) {
  ObjectHeaderRecord h;
  h.name = Id(name);
  h.type = 2;
  h.flags = (0xFFE30u & ~0x20u) | 0x4u | 0x8u;
  return WriteObjectHeader(h);
}

// A straight spline from a to b, carried by the node with its lines.
void AddStraightRope(BigFileWriter& w, const char* name, const float a[3], const float b[3], const char* lines,
                     NodeRecord r) {
  SplineRecord spline;
  spline.points = {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}};
  std::array<float, 3> c1, c2;
  for (int k = 0; k < 3; ++k) {
    c1[k] = a[k] + (b[k] - a[k]) / 3.0f;
    c2[k] = a[k] + 2.0f * (b[k] - a[k]) / 3.0f;
  }
  spline.AddSegment(0, 1, c1, c2);
  const std::string object = std::string(name) + "_SPL", text = std::string(name) + "_LINES";
  w.AddRawRecord(Id("Spline_K"), Id(object), SplineHeader(object), SplineRecordWriter::Write(spline));
  w.AddRecord("UserDefine_K", text, {}, WriteUserDefine(lines));
  r.object = Id(object);
  r.userDefine = Id(text);
  w.AddRecord("Node_K", name, {}, NodeRecordWriter::Write(r));
}

using Key = AnimationRecord::BoneKey;

Key Turn(float time, const float (&t)[3], int axis, float angle) {
  Key k{time, {t[0], t[1], t[2]}, {0, 0, 0, std::cos(angle / 2)}};
  k.q[axis] = std::sin(angle / 2);
  return k;
}

// The hips at these heights over the root at these times, the arms held out
// sideways by `arms` (the balancing pose) and swung forward by `reach`.
std::vector<uint8_t> Clip(float duration, bool loop, const std::vector<std::pair<float, float>>& hips, float arms,
                          float reach) {
  AnimationRecord a;
  a.duration = duration;
  a.flags = loop ? 1 : 0;
  std::vector<Key> h;
  for (const auto& [time, y] : hips) {
    const float at[3] = {0, y, 0};
    h.push_back(Turn(time, at, 1, 0));
  }
  a.AddBoneTrack(Id("HIPS"), h);
  const float right[3] = {-0.3f, 0.3f, 0}, left[3] = {0.3f, 0.3f, 0};
  a.AddBoneTrack(Id("EPADRO"), {Turn(0, right, 2, -arms), Turn(duration / 2, right, 0, -reach), Turn(duration, right, 2, -arms)});
  a.AddBoneTrack(Id("EPAGAU"), {Turn(0, left, 2, arms), Turn(duration / 2, left, 0, -reach), Turn(duration, left, 2, arms)});
  return WriteAnimationRecord(a);
}

struct Named {
  int32_t id;
  const char* name;
  float duration;
  bool loop;
  float low;  // the hips' lowest height over the clip
  float arms, reach;
};
// The grab's hang and pull-up; the rope's landing, hop, hop's end, wait,
// walk, U-turn, balancing, near-falls, hang and climb-up; the beam's hop,
// hop's end, walk, landing, wait and U-turn.
constexpr Named kClips[] = {
    {51, "PLAYER_LEDGEHANG", 0.6f, false, 1.0f, 0.2f, 2.6f}, {52, "PLAYER_LEDGEUP", 0.5f, false, 0.7f, 0.2f, 1.5f},
    {65, "PLAYER_ROPELAND", 0.4f, false, 0.8f, 1.2f, 0.0f},  {66, "PLAYER_ROPEHOP", 0.5f, false, 0.95f, 1.0f, 0.5f},
    {67, "PLAYER_ROPEHOPEND", 0.3f, false, 0.8f, 1.3f, 0.0f}, {68, "PLAYER_ROPEWAIT", 1.0f, true, 0.95f, 1.4f, 0.0f},
    {69, "PLAYER_ROPEWALK", 0.8f, true, 0.9f, 1.4f, 0.2f},  {70, "PLAYER_ROPETURN", 0.5f, false, 0.85f, 1.4f, 0.0f},
    {71, "PLAYER_ROPEBALANCE", 1.0f, true, 0.95f, 1.6f, 0.0f}, {72, "PLAYER_ROPEFALLP", 0.8f, false, 0.6f, 2.0f, 0.8f},
    {73, "PLAYER_ROPEFALLN", 0.8f, false, 0.6f, 2.0f, -0.8f}, {74, "PLAYER_ROPEHANG", 0.4f, false, 0.4f, 0.2f, 2.8f},
    {75, "PLAYER_ROPEUP", 0.5f, false, 0.6f, 0.4f, 2.0f},   {76, "PLAYER_BEAMHOP", 0.5f, false, 0.95f, 0.6f, 0.5f},
    {77, "PLAYER_BEAMHOPEND", 0.3f, false, 0.8f, 0.6f, 0.0f}, {78, "PLAYER_BEAMWALK", 0.6f, true, 0.9f, 0.4f, 0.6f},
    {79, "PLAYER_BEAMLAND", 0.3f, false, 0.8f, 0.6f, 0.0f},  {80, "PLAYER_BEAMWAIT", 1.0f, true, 1.0f, 0.3f, 0.0f},
    {81, "PLAYER_BEAMTURN", 0.4f, false, 0.85f, 0.4f, 0.0f},
};

}  // namespace

Frame At(long f) {
  constexpr uint32_t kA = 0x0800;
  Frame s{};
  if (f >= kJumpFrame && f < kStopFrame) s.held = kA;
  if (f >= kJumpOffFrame && f < kJumpOffFrame + 10) s.held = kA;
  // The stick towards Box2 (east), through the camera's heading there
  // (looking south-west): back along the rope, to turn and walk to its end.
  if (f >= kBackFrame && f < kStopFrame) s.stickX = s.stickY = -0.70710678f;
  return s;
}

void AddRopes(BigFileWriter& w, WorldRecord&, const char* group, NodeRecord& groupRecord) {
  const char* names[] = {kRope, kBeam, kRopeStart, kBeamStart};
  const auto link = [&](NodeRecord r, int i) {
    r.parent = Id(group);
    if (i > 0) r.prevBrother = Id(names[i - 1]);
    if (i < 3) r.nextBrother = Id(names[i + 1]);
    return r;
  };
  const float origin[3] = {0, 0, 0};
  AddStraightRope(w, kRope, kRopeFrom, kRopeTo, kRopeLines, link(Placed(origin, 0.0f), 0));
  AddStraightRope(w, kBeam, kBeamFrom, kBeamTo, kBeamLines, link(Placed(origin, 0.0f), 1));
  w.AddRecord("Node_K", kRopeStart, {}, NodeRecordWriter::Write(link(Placed(kRopeStartAt, kRopeStartYaw), 2)));
  w.AddRecord("Node_K", kBeamStart, {}, NodeRecordWriter::Write(link(Placed(kBeamStartAt, kBeamStartYaw), 3)));
  groupRecord.headSon = Id(names[0]);
}

void AddRopeAnimations(BigFileWriter& w) {
  for (const Named& c : kClips) {
    const float d = c.duration;
    w.AddRecord("Animation_K", c.name, {}, Clip(d, c.loop, {{0, 1}, {d / 2, c.low}, {d, 1}}, c.arms, c.reach));
  }
}

std::vector<std::pair<int32_t, const char*>> AnimationRows() {
  std::vector<std::pair<int32_t, const char*>> rows;
  for (const Named& c : kClips) rows.emplace_back(c.id, c.name);
  return rows;
}

std::string ParameterLines(int block) {
  std::ostringstream p;
  for (size_t i = 0; i < std::size(kTunables); ++i)
    p << "PutParameter " << block + kTunables[i] << " " << kTunableValues[i] << "\n";
  return p.str();
}

bool WriteInput(const std::string& root, std::string& error) {
  const std::filesystem::path path = std::filesystem::path(root) / kInputFile;
  return DemoTextFile::Write(path, DemoTextFile::Input(kInputFrames, At), error);
}

}  // namespace DemoRopes
