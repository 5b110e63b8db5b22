/*
 * Builds one camera zone record of three strips and two triggers, writes it with its object header
 * and lists its id in the world. The world record must therefore be written after this call.
 */
#include "tools/demodisc/DemoCameraZones.h"

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/CameraZoneRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"

namespace DemoCameraZones {

void AddCameraZones(BigFileWriter& w, WorldRecord& world) {
  constexpr float kHalf = 100.0f;
  CameraZoneRecord r;
  // Neighbouring strips share a cut, so they cover -100 to 100 on x without a gap.
  const float cuts[] = {-kHalf, -30.0f, 30.0f, kHalf};
  for (int i = 0; i < 3; ++i)
    r.map.AddZone({{cuts[i], -kHalf}, {cuts[i + 1], -kHalf}, {cuts[i + 1], kHalf}, {cuts[i], kHalf}}, 100.0f);
  r.map.ListZones(-kHalf, -kHalf, kHalf, kHalf, 4, 4);

  const uint16_t west = r.AddRail(r.AddPoint(-kHalf, 0, 0), r.AddPoint(kHalf, 0, 0));
  const uint16_t box3 = r.AddPoint(0, 2, 40);
  CameraTriggerRecord behind;
  behind.rail = west;
  behind.target = box3;
  behind.height = 3.0f;
  behind.distance = 8.0f;
  behind.fov = 0.872665f;
  behind.farClip = 150.0f;
  const uint16_t t0 = r.AddTrigger(behind);
  // Copies the rail, target and field of view, then changes the angle to a quarter turn and moves
  // the camera higher and farther off.
  CameraTriggerRecord side = behind;
  side.angle = 1.570796f;
  side.height = 5.0f;
  side.distance = 12.0f;
  side.farClip = 200.0f;
  const uint16_t t1 = r.AddTrigger(side);
  // One list for each strip, in the order they were added.
  r.SetZoneTriggers({{t0}, {t0, t1}, {t1}});

  ObjectHeaderRecord header;
  header.name = BigFileWriter::Id(kCameraZone);
  header.type = 11;
  // 150 reaches past the ground's corners, which lie about 141.4 from the origin.
  header.sphere[3] = kHalf * 1.5f;
  w.AddRawRecord(BigFileWriter::Id("CameraZone_K"), BigFileWriter::Id(kCameraZone), WriteObjectHeader(header),
                 CameraZoneRecordWriter::Write(r));
  world.cameraZones.push_back(BigFileWriter::Id(kCameraZone));
}

}  // namespace DemoCameraZones
