/*
 * Serialises a camera zone and fills its tables through helpers that hand out matching indices.
 * Corners must exist before AddTrigger runs on a rail that names them, because it works out the
 * rail's geometry at once and later changes to the map don't update it. Write puts the map first,
 * then triggers, zone pairs and trigger numbers, and takes the stored fields as they are.
 */
#include "tools/bigfile/CameraZoneRecordWriter.h"

#include <cmath>

#include "tools/bigfile/RecordBytes.h"

uint16_t CameraZoneRecord::AddRail(uint16_t a, uint16_t b) {
  map.edges.push_back({a, b});
  return static_cast<uint16_t>(map.edges.size() - 1);
}

uint16_t CameraZoneRecord::AddPoint(float x, float y, float z) {
  map.corners.push_back({x, y, z});
  return static_cast<uint16_t>(map.corners.size() - 1);
}

uint16_t CameraZoneRecord::AddTrigger(CameraTriggerRecord t) {
  // A rail number past the edges keeps the caller's length and direction, while a bad corner
  // number makes at() throw.
  if (t.rail < map.edges.size()) {
    const auto& a = map.corners.at(map.edges[t.rail][0]);
    const auto& b = map.corners.at(map.edges[t.rail][1]);
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    const float len = std::sqrt(dx * dx + dz * dz);
    t.railLength = len;
    // Height is ignored: from (0, 5, 0) to (3, 9, 4) the length is 5 and the direction (0.6, 0,
    // 0.8). A rail of length 0 gets the x axis, which avoids a division by zero.
    t.railDir[0] = len > 0 ? dx / len : 1.0f;
    t.railDir[1] = 0.0f;
    t.railDir[2] = len > 0 ? dz / len : 0.0f;
  }
  triggers.push_back(t);
  return static_cast<uint16_t>(triggers.size() - 1);
}

void CameraZoneRecord::SetZoneTriggers(const std::vector<std::vector<uint16_t>>& perZone) {
  zoneTriggers.clear();
  triggerIndices.clear();
  for (const auto& list : perZone) {
    // The start must be taken before the insert below. Lists {4, 7} and {2} give the pairs (2, 0)
    // and (1, 2); an empty list still gets a pair, so later zones keep their position.
    zoneTriggers.push_back({static_cast<uint16_t>(list.size()), static_cast<uint16_t>(triggerIndices.size())});
    triggerIndices.insert(triggerIndices.end(), list.begin(), list.end());
  }
}

void CameraZoneRecordWriter::Write(const CameraZoneRecord& r, std::vector<uint8_t>& bytes) {
  SplineZoneRecordWriter::Write(r.map, bytes);
  RecordBytes out{bytes};
  // An override changes only the number written, not how many entries follow it.
  auto count = [&](int64_t override, std::size_t n) {
    out.U32(override >= 0 ? static_cast<uint32_t>(override) : static_cast<uint32_t>(n));
  };
  count(r.triggerCountOverride, r.triggers.size());
  for (const CameraTriggerRecord& t : r.triggers) {
    out.F32(t.angle);
    out.F32(t.fov);
    out.F32(t.height);
    out.F32(t.distance);
    out.F32(t.spare);
    out.F32(t.farClip);
    for (float e : t.extra) out.F32(e);
    out.U16(t.flags);
    out.U16(t.rail);
    out.U16(t.target);
    out.U16(t.third);
    out.F32(t.railLength);
    for (float d : t.railDir) out.F32(d);
  }
  count(r.zoneCountOverride, r.zoneTriggers.size());
  for (const auto& z : r.zoneTriggers) {
    out.U16(z[0]);
    out.U16(z[1]);
  }
  count(r.indexCountOverride, r.triggerIndices.size());
  for (uint16_t i : r.triggerIndices) out.U16(i);
}

std::vector<uint8_t> CameraZoneRecordWriter::Write(const CameraZoneRecord& record) {
  std::vector<uint8_t> bytes;
  Write(record, bytes);
  return bytes;
}
