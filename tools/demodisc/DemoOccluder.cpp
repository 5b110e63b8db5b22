/*
 * Builds one occluder from two zones that share the corners at z = 60, then writes it and links it
 * to the world under the same id.
 */
#include "tools/demodisc/DemoOccluder.h"

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/OccluderRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"

namespace DemoLevel {

void AddOccluder(BigFileWriter& w, WorldRecord& world) {
  OccluderRecord r;
  const float h = 10.0f;
  const long sw = r.AddCorner(-100, h, -100), w60 = r.AddCorner(-100, h, 60), e60 = r.AddCorner(100, h, 60);
  const long se = r.AddCorner(100, h, -100), nw = r.AddCorner(-100, h, 100), ne = r.AddCorner(100, h, 100);
  const uint8_t W = OCC_EDGE_WALL;
  // Zones name corners by the indices AddCorner returned; every edge of both is a wall.
  r.AddZone({sw, w60, e60, se}, h, {W, W, W, W}, {-1, -1, -1, -1});
  r.AddZone({w60, nw, ne, e60}, h, {W, W, W, W}, {-1, -1, -1, -1});
  // Cells of 50 units: z = 60 cuts through the northernmost row, which touches both zones.
  r.map.ListZones(-100, -100, 100, 100, 4, 4);
  const uint32_t id = BigFileWriter::Id(kOccluder);
  ObjectHeaderRecord header;
  header.name = id;
  header.type = 10;
  w.AddRawRecord(BigFileWriter::Id("Occluder_K"), id, WriteObjectHeader(header), OccluderRecordWriter::Write(r));
  world.occluders.push_back(id);
}

}  // namespace DemoLevel
