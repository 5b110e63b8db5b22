/*
 * Builds a one-record big file in memory, loads it through the class manager and checks that the
 * class name in the record picks the right factory. Load does the writing and loading for both
 * record tests, over classes that SetUp registers by hand. The last test uses a separate scope to
 * check the engine's own registration.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/program/ClassTables_K.h"
#include "engine/scene/SplineZone_K.h"
#include "engine/scene/Spline_K.h"
#include "tests/support/LoadingFixture.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/SplineRecordWriter.h"
#include "tools/bigfile/SplineZoneRecordWriter.h"

namespace splineresourceloadtest {

namespace {

using Bytes = std::vector<uint8_t>;

// Splines and zone maps come out of a big-file record by their class names:
// the object header in the link stream, their own record as the data.
class SplineResourceLoadTest : public LoadingFixture {
 protected:
  void SetUp() override {
    LoadingFixture::SetUp();
    scope->cm().RegisterClass("Object_K", "ResourceObject_K", nullptr);
    scope->cm().RegisterClass("Spline_K", "Object_K", Spline_K::NewObject);
    scope->cm().RegisterClass("SplineZone_K", "Object_K", SplineZone_K::NewObject);
  }
  // Returns null when the manager refuses the record. The file's bytes stay in file_ until the
  // next Load replaces them, so they outlast this call.
  BaseObject_K* Load(const char* cls, const char* name, uint16_t type, const Bytes& data) {
    ObjectHeaderRecord header;
    header.name = BigFileWriter::Id(name);
    header.type = type;
    header.flags = 0xFFE30 | Object_K::OF_NO_COLLISION_GRID;
    BigFileWriter w;
    w.AddRawRecord(BigFileWriter::Id(cls), BigFileWriter::Id(name), WriteObjectHeader(header), data);
    BigFileWriter::Layout layout;
    file_ = w.Build(&layout);
    BigFileRsc_K rsc;
    // Reading starts at the record's block, while end marks the end of the whole file and not of
    // the block.
    rsc.header = file_.data() + layout.blocks[0].offset;
    rsc.end = file_.data() + file_.size();
    if (!scope->cm().LoadResource(rsc)) return nullptr;
    return rsc.object;
  }
  Bytes file_;
};

TEST_F(SplineResourceLoadTest, SplineRecordLoadsByClassName) {
  SplineRecord r;
  r.points = {{0, 0, 0}, {9, 0, 0}};
  r.AddSegment(0, 1, {3, 0, 0}, {6, 0, 0});
  auto* spline = dynamic_cast<Spline_K*>(Load("Spline_K", "DB:>LEVEL>RAIL", OBJ_TYPE_SPLINE,
                                               SplineRecordWriter::Write(r)));
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(spline->GetType(), OBJ_TYPE_SPLINE);
  EXPECT_NEAR(spline->GetTotalLength(), 9.0f, 1e-4f);
  Vec3f p;
  // The controls sit at the thirds of a straight 9-unit segment, so the curve runs evenly and a
  // ratio of 1/3 gives x 3.
  spline->GetValueOnTrack(1.0f / 3, p);
  EXPECT_NEAR(p.x, 3.0f, 1e-4f);
  EXPECT_FALSE(scope->ConsoleSaid("refused"));
}

TEST_F(SplineResourceLoadTest, ZoneMapRecordLoadsByClassName) {
  SplineZoneRecord r;
  r.AddZone({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 3.0f);
  r.ListZones(0, 0, 10, 10, 2, 2);
  auto* map = dynamic_cast<SplineZone_K*>(Load("SplineZone_K", "DB:>LEVEL>ZONES", OBJ_TYPE_SPLINEZONE,
                                                SplineZoneRecordWriter::Write(r)));
  ASSERT_NE(map, nullptr);
  long index = -1;
  EXPECT_TRUE(map->GetZone({5, 0, 5}, index));
  EXPECT_EQ(index, 0);
}

TEST_F(SplineResourceLoadTest, TheEngineTablesGiveBothClassesTheirFactories) {
  // A fresh scope lacks the classes SetUp registered, so factories found here can only come from
  // RegisterClasses.
  ObjectSystemScope fresh;
  RegisterClasses();
  BaseObject_KHdl s = fresh.cm().NewObject("Spline_K");
  BaseObject_KHdl z = fresh.cm().NewObject("SplineZone_K");
  EXPECT_NE(dynamic_cast<Spline_K*>(fresh.cm().GetPtr(s)), nullptr);
  EXPECT_NE(dynamic_cast<SplineZone_K*>(fresh.cm().GetPtr(z)), nullptr);
}

}  // namespace

}  // namespace splineresourceloadtest
