#include "engine/geometry/SeadHandle_K.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/program/Globals.h"
#include "tests/support/SceneScope.h"
#include "tools/bigfile/GridRecordWriter.h"

namespace seadhandle_ktest {

namespace {

// 10 x 10 cells of 10 units from (0, 0) to (100, 100).
struct Grid {
  Grid() { grid.Init(Vec2f(0, 0), Vec2f(100, 100), 10, 10); }
  SeadHandle_K grid;
};

struct Scene {
  SceneScope scene;
  Grid g;
  SeadHandle_K& grid = g.grid;
  // A node carrying an object of the given radius at (x, 0, z).
  Node_K* NodeAt(float x, float z, float r = 1.0f, const char* name = "n") {
    Node_K* n = scene.NewNode(name);
    TestObject_K* o = scene.NewObject(name);
    o->SetBSphere(Sphere_K(Vec3f(0, 0, 0), r));
    n->SetObject(o);
    MoveTo(n, x, z);
    return n;
  }
  void MoveTo(Node_K* n, float x, float z) {
    n->SetTranslation(Vec3f(x, 0, z));
    n->Changed();
    n->Update(nullptr, nullptr);
  }
  void Ref(Node_K* n) { grid.Ref(n->GetCollisionRef(), n, n->GetCollisionRect()); }
  std::vector<long> Cells(const Node_K* n) const {
    std::vector<long> out;
    for (long c = 0; c < grid.GetCellCount(); ++c)
      if (grid.IsInCell(c, n)) out.push_back(c);
    return out;
  }
};

std::vector<Node_K*> Listed(const SeadZone_K& z) {
  std::vector<Node_K*> out;
  for (long i = 0; i < z.GetCount(); ++i) out.push_back(z[i].node);
  return out;
}

class PermanentWorld : public World_K {
 public:
  Node_K* GetPermanentNode() override { return permanent; }
  Node_K* permanent = nullptr;
};

}  // namespace

TEST(SeadHandle_KTest, GridRectanglesFollowTheRoundingAndClampRules) {
  // 8 x 8 cells of 16 units: every product below is exact.
  SeadHandle_K grid;
  grid.Init(Vec2f(0, 0), Vec2f(128, 128), 8, 8);
  struct Case {
    Vec2f min, max;
    bool covers;
    Rect_K rect;
  };
  const Case cases[] = {
      {{8, 8}, {24, 24}, true, {0, 0, 2, 2}},
      {{-8, 72}, {-2, 74}, true, {0, 4, 1, 5}},       // ends less than a cell before: column 0
      {{-40, 72}, {-16, 74}, false, {0, 4, 0, 5}},    // a cell or more before: nothing
      {{120, 120}, {200, 200}, true, {7, 7, 8, 8}},   // clamped to the last column and row
      {{130, 8}, {200, 24}, false, {8, 0, 13, 2}},
      {{-500, -500}, {500, 500}, true, {0, 0, 8, 8}},
  };
  for (const Case& c : cases) {
    Rect_K r;
    EXPECT_EQ(grid.GetGridRect(c.min, c.max, r), c.covers) << c.min.x;
    EXPECT_EQ(r, c.rect) << c.min.x << " " << r.x0 << "," << r.y0 << "," << r.x1 << "," << r.y1;
  }
  SeadHandle_K empty;
  Rect_K r{1, 2, 3, 4};
  EXPECT_FALSE(empty.GetGridRect(Vec2f(0, 0), Vec2f(1, 1), r));
  EXPECT_EQ(r, (Rect_K{1, 2, 3, 4}));
}

TEST(SeadHandle_KTest, NodesMoveBetweenCellsAndLeaveTheGridClean) {
  Scene s;
  Node_K* n = s.NodeAt(15, 15, 2.0f);
  s.Ref(n);
  EXPECT_EQ(s.Cells(n), std::vector<long>{11});
  // Straddling four cells: the chain head is the last cell created.
  s.MoveTo(n, 20, 20);
  n->GetGridMark() = 5;
  s.Ref(n);
  EXPECT_EQ(s.Cells(n), (std::vector<long>{11, 12, 21, 22}));
  EXPECT_EQ(s.grid.GetEntry(n->GetCollisionRef()).cell, 22);
  EXPECT_EQ(n->GetGridMark(), 0u);
  EXPECT_EQ(n->GetCollisionRect(), (Rect_K{1, 1, 3, 3}));

  // Moving within the same cells changes nothing.
  const long head = n->GetCollisionRef(), free = s.grid.GetFreeCount();
  s.MoveTo(n, 20.5f, 19.5f);
  s.Ref(n);
  EXPECT_EQ(n->GetCollisionRef(), head);
  EXPECT_EQ(s.grid.GetFreeCount(), free);

  s.MoveTo(n, 75, 35);
  s.Ref(n);
  EXPECT_EQ(s.Cells(n), std::vector<long>{37});
  // Wholly off the grid: the node keeps its previous cells, and its
  // visibility-list index is reset.
  const long offHead = n->GetCollisionRef();
  n->GetGridMark() = 7;
  s.MoveTo(n, 500, 500);
  s.Ref(n);
  EXPECT_EQ(s.Cells(n), std::vector<long>{37});
  EXPECT_EQ(n->GetCollisionRef(), offHead);
  EXPECT_EQ(n->GetCollisionRect(), (Rect_K{7, 3, 8, 4}));
  EXPECT_EQ(n->GetGridMark(), 0u);
  EXPECT_TRUE(s.grid.IsConsistent());
  // Coming back lists it again.
  s.MoveTo(n, 5, 5);
  s.Ref(n);
  EXPECT_EQ(s.Cells(n), std::vector<long>{0});

  s.grid.UnRef(n->GetCollisionRef(), n->GetCollisionRect());
  EXPECT_TRUE(s.Cells(n).empty());
  EXPECT_EQ(s.grid.GetFreeCount(), s.grid.GetEntryCount());
}

TEST(SeadHandle_KTest, NodesWithoutRadiusAreNeverListed) {
  Scene s;
  for (float r : {0.0f, -1.0f}) {
    Node_K* n = s.NodeAt(50, 50, r);
    s.Ref(n);
    EXPECT_TRUE(s.Cells(n).empty());
  }
}

TEST(SeadHandle_KTest, StoredCellsAreReusedOnlyWhenTheyFitTheGrid) {
  Scene s;
  Node_K* n = s.NodeAt(55, 55);
  n->GetCollisionRect() = Rect_K{2, 3, 4, 4};
  n->GetGridMark() = 9;
  s.Ref(n);
  EXPECT_EQ(s.Cells(n), (std::vector<long>{32, 33}));
  EXPECT_EQ(n->GetGridMark(), 9u);  // kept for a reuse of stored cells
  // Stored cells beyond the grid fall back to the sphere.
  Node_K* m = s.NodeAt(55, 55);
  m->GetCollisionRect() = Rect_K{8, 8, 40, 40};
  s.Ref(m);
  EXPECT_EQ(s.Cells(m), std::vector<long>{55});
  // A chain head that names no entry of the node is not followed.
  Node_K* k = s.NodeAt(5, 5);
  k->GetCollisionRef() = n->GetCollisionRef();
  s.Ref(k);
  EXPECT_EQ(s.Cells(k), std::vector<long>{0});
  EXPECT_EQ(s.Cells(n), (std::vector<long>{32, 33}));
  EXPECT_TRUE(s.grid.IsConsistent());
}

TEST(SeadHandle_KTest, PoolGrowsSixteenAtATimeAndReusesFreedEntries) {
  Scene s;
  EXPECT_EQ(s.grid.GetEntryCount(), 0);
  std::vector<Node_K*> nodes;
  for (int i = 0; i < 16; ++i) {
    nodes.push_back(s.NodeAt(5.0f + 10.0f * (i % 10), 5.0f + 10.0f * (i / 10)));
    s.Ref(nodes.back());
  }
  // Taking the last free entry grew the pool again.
  EXPECT_EQ(s.grid.GetEntryCount(), 32);
  EXPECT_EQ(s.grid.GetFreeCount(), 16);
  for (Node_K* n : nodes) s.grid.UnRef(n->GetCollisionRef(), n->GetCollisionRect());
  for (Node_K* n : nodes) s.Ref(n);
  EXPECT_EQ(s.grid.GetEntryCount(), 32);
  EXPECT_TRUE(s.grid.IsConsistent());
}

TEST(SeadZone_KTest, ZonesListEachMatchingNodeOnceWithTheirMarks) {
  Scene s;
  Node_K* wide = s.NodeAt(50, 50, 12.0f, "wide");  // in 9 cells
  Node_K* plain = s.NodeAt(45, 45, 1.0f, "plain");
  Node_K* hidden = s.NodeAt(55, 55, 1.0f, "hidden");
  Node_K* noncol = s.NodeAt(52, 48, 1.0f, "noncol");
  hidden->EnableFlag(0x40000);
  noncol->DisableFlag(Node_K::NF_COLLIDABLE);
  for (Node_K* n : {wide, plain, hidden, noncol}) s.Ref(n);

  SeadZoneData_K storage[16];
  {
    SeadZone_K zone(storage, 16, Node_K::NF_COLLIDABLE, 0x40000);
    EXPECT_EQ(zone.GetSeadFlag(), 2u);
    zone.SetZone(Vec2f(30, 30), Vec2f(70, 70));
    EXPECT_EQ(s.grid.SetZone(zone, zone.GetRequired(), zone.GetExcluded()), 2);
    std::vector<Node_K*> got = Listed(zone);
    std::sort(got.begin(), got.end());
    std::vector<Node_K*> want{wide, plain};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_TRUE(wide->GetFlag() & 2);
    // Filling again adds nobody: the mark keeps duplicates out.
    EXPECT_EQ(s.grid.SetZone(zone, zone.GetRequired(), zone.GetExcluded()), 2);

    // A second zone starts with mark 2 like any other; its caller gives it
    // mark 4, and then it lists the same nodes.
    SeadZoneData_K other[16];
    SeadZone_K second(other, 16, Node_K::NF_COLLIDABLE, 0x40000);
    EXPECT_EQ(second.GetSeadFlag(), 2u);
    second.SetSeadFlag(4);
    second.ValidZone(s.grid, Vec2f(30, 30), Vec2f(70, 70));
    EXPECT_EQ(second.GetCount(), 2);

    wide->EnableFlag(0x8);
    zone.Flush();
    EXPECT_FALSE(wide->GetFlag() & 0xA);
    EXPECT_TRUE(wide->GetFlag() & 4);
    EXPECT_EQ(zone.GetCount(), 0);
    // After a flush the zone lists them again, from the start of its storage.
    zone.SetZone(Vec2f(30, 30), Vec2f(70, 70));
    EXPECT_EQ(s.grid.SetZone(zone, Node_K::NF_COLLIDABLE, 0x40000), 2);
    EXPECT_EQ(&zone[0], &storage[0]);
  }
  EXPECT_EQ(SeadZone_K::SeadZonesCount, 0);
  EXPECT_FALSE(wide->GetFlag() & 6);
}

TEST(SeadZone_KTest, ValidWordsFollowTheCircleAroundTheRectangle) {
  Scene s;
  Node_K* near = s.NodeAt(51, 51, 1.0f, "near");
  Node_K* corner = s.NodeAt(58, 58, 1.0f, "corner");  // in the cell, outside the circle
  for (Node_K* n : {near, corner}) s.Ref(n);
  SeadZoneData_K storage[8];
  SeadZone_K zone(storage, 8, 0, 0);
  zone.ValidZone(s.grid, Vec2f(50, 50), Vec2f(54, 54));
  ASSERT_EQ(zone.GetCount(), 2);
  for (long i = 0; i < 2; ++i) EXPECT_EQ(zone[i].valid, zone[i].node == near ? 1 : 0);
  // A rectangle inside the current one adds nothing and recomputes nothing.
  zone[0].valid = 42;
  zone.ValidZone(s.grid, Vec2f(51, 51), Vec2f(53, 53));
  EXPECT_EQ(zone[0].valid, 42);
  // Growing it takes the corner in.
  zone.ValidZone(s.grid, Vec2f(50, 50), Vec2f(60, 60));
  for (long i = 0; i < 2; ++i) EXPECT_EQ(zone[i].valid, 1);
}

TEST(SeadZone_KTest, SegmentsAndThePermanentNode) {
  Scene s;
  Node_K* a = s.NodeAt(85, 15, 1.0f, "a");
  Node_K* b = s.NodeAt(40, 80, 1.0f, "b");
  Node_K* perm = s.NodeAt(500, 500, 1.0f, "perm");
  for (Node_K* n : {a, b}) s.Ref(n);
  PermanentWorld world;
  world.permanent = perm;
  SeadZoneData_K storage[8];
  SeadZone_K zone(storage, 8, 0, 0);
  zone.SetWorld(&world);
  // From (85, 15) towards -x: the ground rectangle runs from the end to the origin.
  zone.ValidSegment(s.grid, Segment_K(Vec3f(85, 3, 15), Vec3f(-1, 0, 0), 20));
  EXPECT_EQ(zone.GetMin().x, 65.0f);
  EXPECT_EQ(zone.GetMin().y, 15.0f);
  EXPECT_EQ(zone.GetMax().x, 85.0f);
  EXPECT_EQ(zone.GetMax().y, 15.0f);
  EXPECT_EQ(Listed(zone), (std::vector<Node_K*>{perm, a}));
  zone.ValidSegment(s.grid, Segment_K(Vec3f(85, 3, 15), Vec3f(-0.6f, 0, 0.8f), 90));
  EXPECT_EQ(Listed(zone), (std::vector<Node_K*>{perm, a, b}));
}

// A record's object is the one its node's handle names at the time of the
// visit: the object while it lives, null once it is gone.
TEST(SeadZone_KTest, RecordsTakeTheObjectTheHandleStillNames) {
  Scene s;
  Node_K* kept = s.NodeAt(45, 45, 1.0f, "kept");
  Node_K* bare = s.NodeAt(46, 46, 1.0f, "bare");
  Node_K* lost = s.NodeAt(55, 55, 1.0f, "lost");
  Object_K* keptObject = kept->GetObject();
  bare->SetObject(nullptr);
  for (Node_K* n : {kept, bare, lost}) s.Ref(n);
  const auto objects = [&] {
    SeadZoneData_K storage[8];
    SeadZone_K zone(storage, 8, 0, 0);
    zone.SetZone(Vec2f(30, 30), Vec2f(70, 70));
    s.grid.SetZone(zone, 0, 0);
    std::vector<std::pair<Node_K*, Object_K*>> out;
    for (long i = 0; i < zone.GetCount(); ++i) out.emplace_back(zone[i].node, zone[i].object);
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto expect = [](std::vector<std::pair<Node_K*, Object_K*>> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(objects(), expect({{kept, keptObject}, {bare, nullptr}, {lost, lost->GetObject()}}));
  s.scene.cm().DeleteHandle(lost->GetObject()->GetHandle());
  EXPECT_EQ(objects(), expect({{kept, keptObject}, {bare, nullptr}, {lost, nullptr}}));
}

TEST(SeadZone_KTest, FullZonesDropFurtherNodesAndSayIt) {
  Scene s;
  std::vector<Node_K*> nodes;
  for (int i = 0; i < 1500; ++i) {
    nodes.push_back(s.NodeAt(1.0f + 0.06f * static_cast<float>(i), 50, 0.5f));
    s.Ref(nodes.back());
  }
  std::vector<SeadZoneData_K> storage(1024);
  SeadZone_K zone(storage.data(), 1024, 0, 0);
  zone.SetZone(Vec2f(0, 0), Vec2f(100, 100));
  EXPECT_EQ(s.grid.SetZone(zone, 0, 0), 1024);
  EXPECT_TRUE(s.scene.ConsoleSaid("zone full"));
  EXPECT_EQ(zone.AddNode(nodes[0]), nullptr);
  // Said once a frame, however often the zone overflows.
  auto said = [] {
    long n = 0;
    for (const char* p = gData.Cons->GetMessageBuffer(); p && (p = std::strstr(p, "zone full")); ++p) ++n;
    return n;
  };
  const long before = said();
  zone.AddNode(nodes[1]);
  EXPECT_EQ(said(), before);
  ++gData.FrameCount;
  zone.AddNode(nodes[1]);
  EXPECT_EQ(said(), before + 1);
}

TEST(SeadZone_KTest, AThirdLiveZoneIsReported) {
  ExceptionLog_K::SetEcho(false);
  ExceptionLog_K::Clear();
  SeadZone_K a, b;
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
  {
    SeadZone_K c;
    EXPECT_STREQ(ExceptionLog_K::LastMessage(), "Trop de SeadZones");
    EXPECT_STREQ(ExceptionLog_K::LastExpression(), "SeadZonesCount<=1");
  }
  EXPECT_EQ(SeadZone_K::SeadZonesCount, 2);
  ExceptionLog_K::SetEcho(true);
}

// ------------------------------------------------------------ stored grids

namespace {

struct Stored {
  SceneScope scene;
  std::vector<Node_K*> nodes;
  GridRecord rec = MakeGridRecord(0, 0, 100, 100, 10, 10);

  Stored() {
    const char* names[] = {"N0", "N1", "N2"};
    const int rects[3][4] = {{0, 0, 1, 1}, {4, 4, 6, 5}, {9, 9, 10, 10}};
    for (int i = 0; i < 3; ++i) {
      Node_K* n = Node_KHdl(scene.cm().NewResource(Name_K("Node_K"), Name_K(names[i]))).GetPtr();
      ObjectSystemScope::Roots().push_back(n->GetHandle());
      TestObject_K* o = scene.NewObject(names[i]);
      n->SetObject(o);
      n->SetTranslation(Vec3f(5.0f + 10.0f * rects[i][0], 0, 5.0f + 10.0f * rects[i][1]));
      n->Changed();
      n->Update(nullptr, nullptr);
      const int32_t head = AddGridNode(rec, Name_K(names[i]).id, rects[i][0], rects[i][1], rects[i][2], rects[i][3]);
      n->GetCollisionRef() = head;
      n->GetCollisionRect() = Rect_K{int16_t(rects[i][0]), int16_t(rects[i][1]), int16_t(rects[i][2]),
                                     int16_t(rects[i][3])};
      nodes.push_back(n);
    }
  }
  // Loads the bytes into the grid; the cursor's final offset.
  long Load(SeadHandle_K& g, const std::vector<uint8_t>& bytes) {
    void* cursor = const_cast<uint8_t*>(bytes.data());
    scene.cm().SetLoadLimit(bytes.data() + bytes.size());
    g.Load(&cursor);
    scene.cm().SetLoadLimit(nullptr);
    g.EndLoad();
    return static_cast<uint8_t*>(cursor) - bytes.data();
  }
  long Count(const SeadHandle_K& g) {
    SeadZoneData_K storage[8];
    SeadZone_K zone(storage, 8, 0, 0);
    zone.SetZone(Vec2f(-10, -10), Vec2f(110, 110));
    return g.SetZone(zone, 0, 0);
  }
};

}  // namespace

TEST(SeadHandle_KTest, StoredGridLoadsAsWritten) {
  Stored st;
  SeadHandle_K g;
  std::vector<uint8_t> bytes = WriteGrid(st.rec);
  EXPECT_EQ(st.Load(g, bytes), static_cast<long>(40 + 4 + 4 * 100 + 4 + 20 * 4));
  EXPECT_EQ(g.GetWidth(), 10);
  EXPECT_EQ(g.GetEntryCount(), 4);
  EXPECT_TRUE(g.IsConsistent());
  EXPECT_TRUE(g.IsInCell(44, st.nodes[1]));
  EXPECT_TRUE(g.IsInCell(45, st.nodes[1]));
  EXPECT_EQ(st.Count(g), 3);
  // The loaded chains are the nodes' own: moving a node takes its old cells away.
  st.nodes[1]->SetTranslation(Vec3f(5, 0, 95));
  st.nodes[1]->Changed();
  st.nodes[1]->Update(nullptr, nullptr);
  g.Ref(st.nodes[1]->GetCollisionRef(), st.nodes[1], st.nodes[1]->GetCollisionRect());
  EXPECT_FALSE(g.IsInCell(44, st.nodes[1]));
  EXPECT_TRUE(g.IsInCell(90, st.nodes[1]));
  EXPECT_TRUE(g.IsConsistent());
}

TEST(SeadHandle_KTest, BadGridRecordsAreRefusedOrRebuilt) {
  struct Case {
    const char* what;
    void (*spoil)(GridRecord&);
    bool refused;  // else rebuilt from its nodes
  };
  const Case cases[] = {
      {"cell count off width x height", [](GridRecord& r) { r.width = 11; }, true},
      {"negative width", [](GridRecord& r) { r.width = -10; r.height = -10; }, true},
      {"cell count past the record", [](GridRecord& r) { r.cellCountOverride = 1 << 30; }, true},
      {"entry count past the record", [](GridRecord& r) { r.entryCountOverride = 9; }, true},
      {"cell names an entry past the pool", [](GridRecord& r) { r.cells[3] = 77; }, true},
      {"entry names a cell past the grid", [](GridRecord& r) { r.entries[0].cell = 100; }, true},
      {"free head past the pool", [](GridRecord& r) { r.freeHead = 50; }, true},
      {"broken back link", [](GridRecord& r) { r.entries[1].previous = 3; }, false},
      {"entry listed in the wrong cell", [](GridRecord& r) { r.entries[2].cell = 7; }, false},
      {"cycle in a cell list", [](GridRecord& r) { r.entries[0].next = 0; }, false},
      {"entry of a node that is not loaded", [](GridRecord& r) { r.entries[3].node = 12345; }, false},
      {"free count that does not match", [](GridRecord& r) { r.freeCount = 3; }, false},
  };
  ExceptionLog_K::SetEcho(false);
  for (const Case& c : cases) {
    Stored st;
    c.spoil(st.rec);
    std::vector<uint8_t> bytes = WriteGrid(st.rec);
    SeadHandle_K g;
    const long end = st.Load(g, bytes);
    EXPECT_LE(end, static_cast<long>(bytes.size())) << c.what;
    EXPECT_TRUE(g.IsConsistent()) << c.what;
    EXPECT_TRUE(st.scene.ConsoleSaid(c.refused ? "refused" : "rebuilt")) << c.what;
    if (c.refused) {
      EXPECT_EQ(g.GetWidth(), 0) << c.what;
      EXPECT_EQ(st.Count(g), 0) << c.what;
    } else {
      // Rebuilt from the nodes it named, each in the cells of its sphere.
      EXPECT_GE(st.Count(g), 2) << c.what;
      EXPECT_TRUE(g.IsInCell(0, st.nodes[0])) << c.what;
      EXPECT_TRUE(g.IsInCell(44, st.nodes[1])) << c.what;
      EXPECT_FALSE(g.IsInCell(45, st.nodes[1])) << c.what;  // its sphere lies in one cell
    }
  }
  ExceptionLog_K::SetEcho(true);
}

TEST(SeadHandle_KTest, ARebuiltGridListsACellsNodesInTheOrderOfTheRecord) {
  // Queries meet a cell's nodes in list order, and the nearest of two hits at
  // one distance is the first met: a rebuilt grid must not order them by
  // their addresses, which change from run to run. Here the record lists
  // them against their address order.
  SceneScope scene;
  std::vector<Node_K*> nodes;
  for (const char* name : {"M0", "M1", "M2", "M3"}) {
    Node_K* n = Node_KHdl(scene.cm().NewResource(Name_K("Node_K"), Name_K(name))).GetPtr();
    ObjectSystemScope::Roots().push_back(n->GetHandle());
    n->SetObject(scene.NewObject(name));
    n->SetTranslation(Vec3f(5, 0, 5));
    n->Changed();
    n->Update(nullptr, nullptr);
    nodes.push_back(n);
  }
  std::sort(nodes.begin(), nodes.end(), std::greater<Node_K*>());
  const auto listed = [&](bool spoiled) {
    GridRecord rec = MakeGridRecord(0, 0, 100, 100, 10, 10);
    for (Node_K* n : nodes) {
      n->GetCollisionRef() = AddGridNode(rec, n->GetName().id, 0, 0, 1, 1);
      n->GetCollisionRect() = Rect_K{0, 0, 1, 1};
    }
    if (spoiled) rec.freeCount = 3;
    const std::vector<uint8_t> bytes = WriteGrid(rec);
    void* cursor = const_cast<uint8_t*>(bytes.data());
    SeadHandle_K g;
    scene.cm().SetLoadLimit(bytes.data() + bytes.size());
    g.Load(&cursor);
    scene.cm().SetLoadLimit(nullptr);
    g.EndLoad();
    SeadZoneData_K storage[8];
    SeadZone_K zone(storage, 8, 0, 0);
    zone.SetZone(Vec2f(1, 1), Vec2f(2, 2));
    g.SetZone(zone, 0, 0);
    std::vector<Node_K*> order;
    for (long i = 0; i < zone.GetCount(); ++i) order.push_back(zone[i].node);
    return order;
  };
  ExceptionLog_K::SetEcho(false);
  const std::vector<Node_K*> stored = listed(false);
  ASSERT_EQ(stored.size(), nodes.size());
  const std::vector<Node_K*> rebuilt = listed(true);
  EXPECT_TRUE(scene.ConsoleSaid("rebuilt"));
  EXPECT_EQ(rebuilt, stored);
  ExceptionLog_K::SetEcho(true);
}

}  // namespace seadhandle_ktest
