#pragma once
// Writes the data record of a camera zone: the zone map's record, then the
// triggers (68 bytes each), the per-zone trigger lists and the trigger
// numbers, all big-endian. The helpers build a consistent record; every field
// and count stays open to make bad ones.
#include <cstdint>
#include <vector>

#include "tools/bigfile/SplineZoneRecordWriter.h"

struct CameraTriggerRecord {
  float angle = 0.0f;
  float fov = 0.872665f;
  float height = 2.0f;
  float distance = 5.0f;
  float spare = 0.0f;
  float farClip = 100.0f;
  float extra[5] = {0, 0, 0, 0, 0};
  uint16_t flags = 0;
  uint16_t rail = 0;
  uint16_t target = 0;
  uint16_t third = 0;
  float railLength = 0.0f;
  float railDir[3] = {1, 0, 0};
};

struct CameraZoneRecord {
  SplineZoneRecord map;
  std::vector<CameraTriggerRecord> triggers;
  std::vector<std::array<uint16_t, 2>> zoneTriggers;  // count, first
  std::vector<uint16_t> triggerIndices;
  // Written instead of the real counts when set.
  int64_t triggerCountOverride = -1, zoneCountOverride = -1, indexCountOverride = -1;

  // An edge from corner a to corner b of the map, appended; returns its index.
  uint16_t AddRail(uint16_t a, uint16_t b);
  // A corner on its own (no zone uses it), appended; returns its index.
  uint16_t AddPoint(float x, float y, float z);
  // The trigger with its rail's ground length and unit direction filled in
  // from the map's corners; returns its number.
  uint16_t AddTrigger(CameraTriggerRecord trigger);
  // Lists the triggers of each zone of the map in order (one list a zone).
  void SetZoneTriggers(const std::vector<std::vector<uint16_t>>& perZone);
};

class CameraZoneRecordWriter {
 public:
  static void Write(const CameraZoneRecord& record, std::vector<uint8_t>& out);
  static std::vector<uint8_t> Write(const CameraZoneRecord& record);
};
