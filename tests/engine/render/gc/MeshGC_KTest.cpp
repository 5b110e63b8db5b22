// The console mesh: its console record, the order of its group draws and
// deferred records, and the shadow volume its node data extrudes.
#include "engine/render/gc/MeshGC_K.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/gc/MeshDataGC_K.h"
#include "host/gfx/RecordingBackend.h"
#include "tests/support/LoggingGCRenderer.h"
#include "tests/support/MeshScope.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/ProgramFixture.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/MeshRecordWriter.h"

namespace meshgc_ktest {

namespace {

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

class MeshGC_KTest : public HostFixture {
 protected:
  // The classes are registered before a test loads a mesh. The renderer is made the global one
  // before Init and BeginRender, so both run with it already in place.
  void SetUp() override {
    HostFixture::SetUp();
    scope = std::make_unique<MeshScope>();
    scope->cm().RegisterClass("MeshGC_K", "Points_K", MeshGC_K::NewObject);
    scope->cm().RegisterClass("MeshDataGC_K", "ObjectData_K", MeshDataGC_K::NewObject);
    rdr = std::make_unique<LoggingGCRenderer>();
    gData.MainRdr = rdr.get();
    ASSERT_TRUE(rdr->Init(64, 64));
    rdr->BeginRender();
  }
  // Undoes SetUp from the end: the global pointer is cleared before the renderer it points to is
  // freed, and the roots are emptied while the scope still exists.
  void TearDown() override {
    gData.MainRdr = nullptr;
    rdr.reset();
    ObjectSystemScope::Roots().clear();
    scope.reset();
    HostFixture::TearDown();
  }
  // New materials with the given render flags, kept in mats.
  std::vector<uint32_t> Materials(const std::vector<uint32_t>& flags) {
    std::vector<uint32_t> ids;
    // Only the latest call's materials stay in mats, so an index into it matches the material
    // index of the mesh built last.
    mats.clear();
    for (std::size_t i = 0; i < flags.size(); ++i) {
      // Meshes and materials share one counter, so a name never repeats within a test: after M1
      // and M2 the next mesh is CUBE3.
      const std::string name = "M" + std::to_string(++made);
      Material_K* m = scope->AddMaterial(name.c_str(), 0);
      mats.push_back(m);
      m->SetRenderFlags(flags[i]);
      ids.push_back(Id(name));
    }
    return ids;
  }
  MeshGC_K* Load(const MeshRecord& r) {
    const std::string name = "CUBE" + std::to_string(++made);
    // The header carries the id of the same name the mesh is loaded under.
    const ObjectHeaderRecord header = MeshHeader(r, Id(name));
    return scope->Load<MeshGC_K>("MeshGC_K", name.c_str(), &header, WriteMeshRecord(r));
  }
  // A cube whose groups use the given material indices, one list each.
  MeshGC_K* Groups(const std::vector<uint32_t>& flags, const std::vector<int32_t>& groups) {
    MeshRecord r = MakeCubeMesh(1.0f, Materials(flags));
    // Copied by value, because the assign below overwrites the vector it comes from. Groups {0, 1,
    // 0, 1} then get four copies of the one cube list.
    const std::vector<uint8_t> list = r.gc.lists[0];
    r.gc.lists.assign(groups.size(), list);
    r.gc.groupMaterials = groups;
    return Load(r);
  }
  // Draws the groups with a fresh renderer log and returns whether a group was deferred. The
  // backend's own recording is not cleared here, so a test that counts immediate draws clears it
  // first.
  bool DrawGroups(MeshGC_K* mesh, unsigned long flags, bool translucent) {
    rdr->Clear();
    mesh->GetStreamList().SetVtxDesc();
    return mesh->DrawWithMaterials(info, mesh->GetStreamList(), mesh->GetMaterials(), flags, translucent);
  }

  std::unique_ptr<MeshScope> scope;
  std::unique_ptr<LoggingGCRenderer> rdr;
  DrawInfo_K info;
  std::vector<Material_K*> mats;
  int made = 0;
};

TEST_F(MeshGC_KTest, TheConsolePartLoadsAfterTheMeshAndItsListsDrawTheCube) {
  MeshGC_K* mesh = Load(MakeCubeMesh(1.5f, Materials({0x800000})));
  ASSERT_NE(mesh, nullptr);
  // The sizes belong to 24 vertices: 48 is two texture coordinates each and 72 is three normal
  // components each.
  EXPECT_EQ(mesh->GetColVertices().GetSize(), 24);
  EXPECT_EQ(mesh->GetUVs16().GetSize(), 48);
  EXPECT_EQ(mesh->GetNormals8().GetSize(), 72);
  ASSERT_EQ(mesh->GetDisplayLists().GetSize(), 1);
  EXPECT_EQ(mesh->GetGroupMaterials()[0], 0);
  // Drawn at once: twelve triangles at the cube's corners, normals out.
  host::gfx::Device* d = rdr->GetDevice();
  d->Recording()->draws.clear();
  mesh->GetStreamList().SetVtxDesc();
  EXPECT_FALSE(DrawGroups(mesh, 0, false));
  ASSERT_EQ(d->Recording()->draws.size(), 1u);
  const auto& v = d->Recording()->draws[0].vertices;
  ASSERT_EQ(v.size(), 36u);
  for (const auto& p : v) {
    // The largest coordinate is 1.5 on the cube's surface. The next check tells the normals'
    // direction: corner (1.5, 1.5, 1.5) with normal (1, 0, 0) gives 1.5, while an inward normal
    // would give -1.5.
    EXPECT_NEAR(std::max({std::abs(p.pos[0]), std::abs(p.pos[1]), std::abs(p.pos[2])}), 1.5f, 1e-3f);
    EXPECT_NEAR(p.pos[0] * p.nrm[0] + p.pos[1] * p.nrm[1] + p.pos[2] * p.nrm[2], 1.5f, 1e-3f);
  }
}

TEST_F(MeshGC_KTest, ARecordWithoutAConsolePartDrawsNothingAndABadOneIsDropped) {
  MeshRecord r = MakeCubeMesh(1.0f, Materials({0x800000}));
  r.gc.present = false;
  MeshGC_K* plain = Load(r);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetDisplayLists().GetSize(), 0);
  EXPECT_EQ(plain->GetColVertices().GetSize(), 24);
  // Drawn, it says so once.
  rdr->GetDevice()->Recording()->draws.clear();
  for (int i = 0; i < 2; ++i) DrawGroups(plain, 0, false);
  EXPECT_TRUE(rdr->GetDevice()->Recording()->draws.empty());
  const std::string said = gData.Cons->GetMessageBuffer();
  const std::string report = "no display lists of the console";
  // A second search from just past the first hit must fail, which shows that two draws made one
  // report.
  const std::size_t at = said.find(report);
  EXPECT_NE(at, std::string::npos) << said;
  EXPECT_EQ(said.find(report, at + 1), std::string::npos) << "once";

  // Each case breaks the console part in one way: a list count of 1000 that the record does not
  // hold, or one group material more than there are lists. Either way both console arrays end up
  // empty.
  struct Case {
    const char* name;
    void (*spoil)(MeshRecord&);
  } cases[] = {
      {"LISTS", [](MeshRecord& m) { m.gc.listCountOverride = 1000; }},
      {"GROUPS", [](MeshRecord& m) { m.gc.groupMaterials.push_back(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshRecord bad = MakeCubeMesh(1.0f, Materials({0x800000}));
    c.spoil(bad);
    MeshGC_K* mesh = Load(bad);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetDisplayLists().GetSize(), 0);
    EXPECT_EQ(mesh->GetGroupMaterials().GetSize(), 0);
    // The engine's part stays.
    EXPECT_EQ(mesh->GetColVertices().GetSize(), 24);
  }
}

TEST_F(MeshGC_KTest, AMaterialIsSetWhenTheGroupMaterialChanges) {
  // What counts is a change from one group to the next, not the number of materials: {0, 1, 0, 1}
  // sets a material four times, {0, 0, 1, 1} only twice.
  struct Case {
    std::vector<int32_t> groups;
    std::vector<int> materials;
  } cases[] = {
      {{0, 1, 0, 1}, {0, 1, 0, 1}},
      {{0, 0, 1, 1}, {0, 1}},
  };
  for (const Case& c : cases) {
    MeshGC_K* mesh = Groups({0x800000, 0x800000}, c.groups);
    ASSERT_NE(mesh, nullptr);
    DrawGroups(mesh, 0, false);
    std::vector<Material_K*> want;
    // Groups refills mats for each case, so the indices can be turned into pointers only after the
    // mesh is made.
    for (int m : c.materials) want.push_back(mats[m]);
    EXPECT_EQ(rdr->materials, want);
  }
}

TEST_F(MeshGC_KTest, EachGroupTakesThePathItsMaterialAndTheDrawAskFor) {
  // The records are the deferred entries expected in the renderer's log, in order. Where they are
  // empty, the group was either drawn at once or not drawn at all.
  struct Case {
    const char* what;
    uint32_t flags;
    unsigned long drawFlags;
    bool translucent;
    std::vector<std::string> records;
    bool deferred;
  } cases[] = {
      {"opaque", 0x800000, 0, false, {}, false},
      {"opaque, translucent draw: depth pass linked to the blended pass", 0x800000, 0, true,
       {"Do 12", "Ds 131", "Draw -1", "Ds 21", "Linked 0"}, true},
      {"additive, translucent draw: the blended pass alone", 0x800000 | 0x1000, 0, true,
       {"Do 12", "Ds 21", "Linked -1"}, true},
      {"blended", 0x20, 0, false, {"Do 12", "Ds 21", "Linked -1"}, true},
      {"blended, early", 0x20 | 0x100000, 0, false, {"Do 11", "Ds 21", "Linked -1"}, true},
      {"kind 1", 0x800001, 0, false, {"Do 2", "Ds 143", "Draw 4096"}, false},
      {"not culled, deferred by the draw", 0x820000, 0x100, false, {"Do 10", "Ds 15", "Draw -1"}, true},
      {"never drawn", 0x80 | 0x20, 0x100, true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeshGC_K* mesh = Groups({c.flags}, {0});
    ASSERT_NE(mesh, nullptr);
    rdr->GetDevice()->Recording()->draws.clear();
    // The count before the draw is the index its first record will get. With 5 records already
    // there, a link to record 5 is compared as "Linked 0"; -1 is left as it is.
    const long before = rdr->GetNbRecords();
    EXPECT_EQ(DrawGroups(mesh, c.drawFlags, c.translucent), c.deferred);
    std::vector<std::string> records;
    for (std::string e : rdr->Only({"Do", "Ds", "Draw", "Linked"})) {
      // Record indices relative to this draw's first.
      if (e.rfind("Linked ", 0) == 0 && e != "Linked -1") e = "Linked " + std::to_string(std::stol(e.substr(7)) - before);
      records.push_back(e);
    }
    EXPECT_EQ(records, c.records);
    // An empty log alone does not prove an immediate draw, since a material that is never drawn
    // leaves none either; its flag tells the two apart.
    const bool immediate = c.records.empty() && !(c.flags & Material_K::RF_NOT_DRAWN);
    EXPECT_EQ(rdr->GetDevice()->Recording()->draws.size(), immediate ? 1u : 0u);
  }
}

TEST_F(MeshGC_KTest, AGroupNamingNoMaterialIsSkipped) {
  // With one material, 5 is past the end and -1 is below the start. The valid group stands between
  // them, so it is reached only if a bad index skips its own group and not the rest.
  MeshGC_K* mesh = Groups({0x800000}, {5, 0, -1});
  ASSERT_NE(mesh, nullptr);
  rdr->GetDevice()->Recording()->draws.clear();
  DrawGroups(mesh, 0, false);
  EXPECT_EQ(rdr->materials, std::vector<Material_K*>{mats[0]});
  EXPECT_EQ(rdr->GetDevice()->Recording()->draws.size(), 1u);
}

// A unit box's shadow volume on a node data of its own.
class MeshVolumeTest : public MeshGC_KTest {
 protected:
  // Loads a box with corners at -1 and 1 on each axis. The extra point is put in the record so
  // that a test can show it is dropped on loading.
  MeshDataGC_K* Volume() {
    const float centre[3] = {0, 0, 0}, half[3] = {1, 1, 1};
    MeshDataRecord r;
    r.volume = MakeBoxVolume(centre, half);
    r.volume.extra.push_back({1, 2, 3, 4});
    return scope->Load<MeshDataGC_K>("MeshDataGC_K", "BOX_DATA", nullptr, WriteMeshDataRecord(r));
  }
  // Extrudes into two new blocks, silhouette in b1 and caps in b2, at 12 bytes a position for
  // three floats: 400 positions take 4800 bytes. Returns what DrawVolume returns, the last
  // record's index or -1 when nothing is drawn.
  long Extrude(MeshDataGC_K* data, const Vec3f& L, long silhouetteMax = 400, long capsMax = 600) {
    rdr->Clear();
    b1 = rdr->AllocBlock(12 * silhouetteMax);
    b2 = rdr->AllocBlock(12 * capsMax);
    return data->DrawVolume(info, L, -1, b1, silhouetteMax, b2, capsMax);
  }
  // Reads the block of the latest Extrude, so that call must come first.
  const float* Caps() const { return static_cast<const float*>(rdr->GetBlockPtr(b2)); }
  int16_t b1 = -1, b2 = -1;
};

TEST_F(MeshVolumeTest, AClosedBoxLitFromOneSideGivesCapsAndSilhouette) {
  MeshDataGC_K* data = Volume();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetVolume().GetExtraPoints().GetSize(), 0);  // not kept
  // Three faces lit: six triangles, a silhouette of six edges.
  const long link = Extrude(data, Vec3f(1, 0.5f, 0.25f));
  // Three lit faces of two triangles, each with a near and a far cap of three corners, make 36.
  // Six silhouette edges with a quad of four corners each make 24.
  EXPECT_EQ(data->GetCapsCount(), 36);
  EXPECT_EQ(data->GetSilhouetteCount(), 24);
  // Four records form a chain in which each links to the one before, and the returned index is the
  // last: for a link of 3 the log reads -1, 0, 1, 2.
  EXPECT_EQ(rdr->Only({"Blend", "Ds", "Linked"}),
            (std::vector<std::string>{"Blend 0x1000", "Ds 2361", "Linked -1", "Linked " + std::to_string(link - 3),
                                      "Blend 0x2000", "Ds 2233", "Linked " + std::to_string(link - 2),
                                      "Linked " + std::to_string(link - 1)}));
  // Each lit triangle, then its far cap reversed and pushed away from the light.
  const float* c = Caps();
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j) {
      // Far corners 0, 1, 2 come from near corners 0, 2, 1, which turns the triangle over. Each is
      // moved by exactly L, without scaling it to unit length.
      const int far = k == 0 ? 0 : 3 - k;
      const float L[3] = {1, 0.5f, 0.25f};
      EXPECT_FLOAT_EQ(c[9 + 3 * k + j], c[3 * far + j] - L[j]);
    }
  // The lists index every position once.
  EXPECT_EQ(data->GetCapsList().GetData()[0], 0x97);
  EXPECT_EQ(data->GetSilhouetteList().GetData()[0], 0x87);
  EXPECT_EQ(data->GetCapsList().GetCurSize() % 32, 0);
}

// The caps and side quads close around the volume, every edge met once in
// each direction, and turn against the mesh's outward faces: the turn the
// two stencil passes read as seen from outside.
TEST_F(MeshVolumeTest, TheVolumeIsClosedAndTurnedAgainstItsMesh) {
  MeshDataGC_K* data = Volume();
  ASSERT_NE(data, nullptr);
  // No direction has a zero component, so no face is edge-on and each light reaches three faces, a
  // different three each time.
  for (const Vec3f& L : {Vec3f(1, 0.5f, 0.25f), Vec3f(-0.3f, 2, 0.7f), Vec3f(0.2f, -1, -0.6f)}) {
    SCOPED_TRACE(testing::Message() << L.x << " " << L.y << " " << L.z);
    Extrude(data, L);
    std::vector<std::array<Vec3f, 3>> tris;
    const float* c = Caps();
    const auto at = [](const float* p, long i) { return Vec3f(p[3 * i], p[3 * i + 1], p[3 * i + 2]); };
    for (long i = 0; i < data->GetCapsCount(); i += 3) tris.push_back({at(c, i), at(c, i + 1), at(c, i + 2)});
    const float* s = static_cast<const float*>(rdr->GetBlockPtr(b1));
    for (long i = 0; i < data->GetSilhouetteCount(); i += 4) {
      // Splits the quad along its 0-2 diagonal. The two triangles run along it in opposite
      // directions, so the cut adds a matched pair to the edge check.
      tris.push_back({at(s, i), at(s, i + 1), at(s, i + 2)});
      tris.push_back({at(s, i), at(s, i + 2), at(s, i + 3)});
    }
    // With no triangles the edge loop below would pass without checking anything.
    ASSERT_FALSE(tris.empty());
    // Directed edges, as rounded corner pairs: each one's reverse is there.
    const auto key = [](const Vec3f& a, const Vec3f& b) {
      // Rounds to thousandths, so corners reached by different sums still give the same key:
      // 0.2501 and 0.2499 both become 250.
      const auto r = [](float v) { return static_cast<long>(std::lround(v * 1000.0f)); };
      return std::array<long, 6>{r(a.x), r(a.y), r(a.z), r(b.x), r(b.y), r(b.z)};
    };
    std::map<std::array<long, 6>, int> edges;
    float volume = 0;
    for (const auto& t : tris) {
      for (int k = 0; k < 3; ++k) ++edges[key(t[k], t[(k + 1) % 3])];
      // Adds the signed volume of the tetrahedron from the origin to the triangle. Over a closed
      // surface the sum is positive when the faces turn outward, so the negative total expected
      // below means they turn inward.
      volume += t[0] * (t[1] ^ t[2]) / 6.0f;
    }
    for (const auto& [e, n] : edges) {
      const std::array<long, 6> back{e[3], e[4], e[5], e[0], e[1], e[2]};
      const auto it = edges.find(back);
      EXPECT_TRUE(it != edges.end() && it->second == n) << e[0] << " " << e[1] << " " << e[2] << " -> " << e[3] << " "
                                                        << e[4] << " " << e[5];
    }
    EXPECT_LT(volume, 0.0f);
  }
}

TEST_F(MeshVolumeTest, AFaceEdgeOnToTheLightCastsNoCapAndMakesNoSilhouette) {
  MeshDataGC_K* data = Volume();
  ASSERT_NE(data, nullptr);
  // Along +x the four side faces are edge-on: only the +x face is lit, and
  // no edge separates a lit face from one turned away.
  Extrude(data, Vec3f(1, 0, 0));
  // One lit face gives two triangles, each with two caps of three corners: 12. With no silhouette
  // only the caps' two records are made, not four.
  EXPECT_EQ(data->GetCapsCount(), 12);
  EXPECT_EQ(data->GetSilhouetteCount(), 0);
  EXPECT_EQ(rdr->Only({"Linked"}).size(), 2u);
}

TEST_F(MeshVolumeTest, AVolumePastEitherMaximumDrawsNothing) {
  MeshDataGC_K* data = Volume();
  ASSERT_NE(data, nullptr);
  // This light needs 24 silhouette and 36 cap positions. A silhouette maximum of exactly 24 is
  // already refused while 28 is accepted; the caps are refused at 30 but may fill their 36
  // exactly.
  for (const auto& [sil, caps] : {std::pair<long, long>{24, 600}, {400, 30}, {20, 600}}) {
    SCOPED_TRACE(testing::Message() << sil << " " << caps);
    EXPECT_EQ(Extrude(data, Vec3f(1, 0.5f, 0.25f), sil, caps), -1);
    EXPECT_TRUE(rdr->Only({"Linked"}).empty());
  }
  EXPECT_GE(Extrude(data, Vec3f(1, 0.5f, 0.25f), 28, 36), 0);
}

}  // namespace

}  // namespace meshgc_ktest
