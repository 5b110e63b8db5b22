/*
 * The tests sort small scenes through SetFrustrum with a fake view and check which nodes land in
 * the draw zone and which in the aside zone. Each starts from a fresh Display, whose constructor
 * lays out the grid and one node per cell, so expected results can be written as cell indices. The
 * zones write into arrays owned by the Display and must not outlive it. Sorting also marks the
 * nodes themselves, and the marks stay until a zone is flushed, which matters wherever a scene is
 * sorted twice.
 */
#include "engine/geometry/OccludedSeadHandle_K.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/FakeOccludedView.h"
#include "tests/support/SceneScope.h"

namespace occludedseadhandle_ktest {

namespace {

// 8 x 8 cells of 16 units from (0, 0) to (128, 128), one small node at the
// centre of every cell; node (c, r) is nodes[r * 8 + c].
struct Display {
  SceneScope scene;
  OccludedSeadHandle_K grid;
  std::vector<Node_K*> nodes;
  SeadZoneData_K drawStorage[256], asideStorage[256];
  FakeOccludedView view;

  Display() {
    grid.Init(Vec2f(0, 0), Vec2f(128, 128), 8, 8);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) nodes.push_back(Add(8.0f + 16.0f * c, 8.0f + 16.0f * r, 1.0f));
  }
  // The node is brought up to date before Ref, because the display rectangle passed there has to
  // reflect the object's sphere and the new translation. Only the constructor records the result
  // in nodes, so a node a test adds itself shows up as -1 in Drawn.
  Node_K* Add(float x, float z, float radius, uint16_t type = 0, uint32_t flags = 0) {
    Node_K* n = scene.NewNode("n");
    TestObject_K* o = scene.NewObject("o", type, flags);
    o->SetBSphere(Sphere_K(Vec3f(0, 0, 0), radius));
    n->SetObject(o);
    n->SetTranslation(Vec3f(x, 0, z));
    n->Changed();
    n->Update(nullptr, nullptr);
    grid.Ref(n->GetDisplayRef(), n, n->GetDisplayRect());
    return n;
  }
  // The cells (as indices of nodes) whose node was sorted into draw.
  std::vector<long> Drawn(const SeadZone_K& draw) const {
    std::vector<long> out;
    for (long i = 0; i < draw.GetCount(); ++i) {
      auto it = std::find(nodes.begin(), nodes.end(), draw[i].node);
      out.push_back(it == nodes.end() ? -1 : static_cast<long>(it - nodes.begin()));
    }
    // Sorted so that comparisons don't depend on the order in which the grid visits its cells;
    // CellsOf sorts for the same reason.
    std::sort(out.begin(), out.end());
    return out;
  }
};

std::vector<long> CellsOf(std::initializer_list<std::pair<int, int>> cr) {
  std::vector<long> out;
  for (auto [c, r] : cr) out.push_back(r * 8 + c);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(OccludedSeadHandle_KTest, CameraRectanglesTakeTheirCells) {
  struct Case {
    const char* what;
    Vec2f min, max;
    std::vector<long> cells;
  };
  // A rectangle takes the cells from its minimum up to, but not including, a maximum on a cell
  // boundary: 20 to 40 spans columns 1 and 2, while 16 to 32 takes column 1 alone. An empty extent
  // at 16 still takes the cell that starts there.
  const Case cases[] = {
      {"two by two", {20, 20}, {40, 40}, CellsOf({{1, 1}, {2, 1}, {1, 2}, {2, 2}})},
      {"maximum on a boundary", {16, 16}, {32, 32}, CellsOf({{1, 1}})},
      {"narrower than a cell", {16, 16}, {16, 16}, CellsOf({{1, 1}})},
      {"clipped to the grid", {100, -50}, {500, 10}, CellsOf({{6, 0}, {7, 0}})},
      {"wholly beyond the maximum", {200, 200}, {300, 300}, {}},
      {"wholly before the minimum", {-50, -50}, {-20, -20}, {}},
  };
  for (const Case& c : cases) {
    Display d;
    d.view.min = c.min;
    d.view.max = c.max;
    SeadZone_K draw(d.drawStorage, 256, 0, 0), aside(d.asideStorage, 256, 0, 0);
    EXPECT_EQ(d.grid.SetFrustrum(d.view, draw, aside, 0, 0x40000), static_cast<long>(c.cells.size())) << c.what;
    EXPECT_EQ(d.Drawn(draw), c.cells) << c.what;
    EXPECT_EQ(aside.GetCount(), 0) << c.what;
  }
}

TEST(OccludedSeadHandle_KTest, NodesAreSortedOnceAndFlagsFilter) {
  Display d;
  // It reaches from 44 to 84 on both axes, so columns and rows 2 to 5 all refer to it.
  Node_K* wide = d.Add(64, 64, 20);  // in 16 cells
  Node_K* hidden = d.Add(40, 40, 1);
  hidden->EnableFlag(0x40000);
  Node_K* lacking = d.Add(41, 41, 1);
  lacking->DisableFlag(Node_K::NF_COLLIDABLE);
  d.view.min = Vec2f(0, 0);
  d.view.max = Vec2f(128, 128);
  SeadZone_K draw(d.drawStorage, 256, 0, 0), aside(d.asideStorage, 256, 0, 0);
  // The first mask names flags a node must have, the second flags that keep it out. That leaves
  // the 64 cell nodes and the wide one.
  EXPECT_EQ(d.grid.SetFrustrum(d.view, draw, aside, Node_K::NF_COLLIDABLE, 0x40000), 65);
  long seenWide = 0;
  for (long i = 0; i < draw.GetCount(); ++i) {
    seenWide += draw[i].node == wide;
    EXPECT_NE(draw[i].node, hidden);
    EXPECT_NE(draw[i].node, lacking);
  }
  EXPECT_EQ(seenWide, 1);
  // The zone's flag on the node is what shows it as already sorted when the next cell offers it
  // again.
  EXPECT_TRUE(wide->GetFlag() & draw.GetSeadFlag());
  draw.Flush();
  EXPECT_FALSE(wide->GetFlag() & draw.GetSeadFlag());
}

TEST(OccludedSeadHandle_KTest, VisibilityListsSetHiddenNodesAside) {
  Display d;
  // At 1: an empty list. At 2: zones 5 and 6. At 5: a count running past the table.
  d.view.table = {0, 0, 2, 5, 6, 40};
  d.view.occludedZones = {5, 6};
  struct Case {
    uint32_t index;
    bool hidden;
  };
  // Index 0 means no list, and an empty list hides its node. A count of 40 in a table of six
  // entries, or an index of 77 outside it, leaves the node visible.
  const Case cases[] = {{0, false}, {1, true}, {2, true}, {5, false}, {77, false}};
  for (size_t i = 0; i < std::size(cases); ++i) d.nodes[i]->GetGridMark() = cases[i].index;
  d.view.min = Vec2f(0, 0);
  // A maximum of 16 in the second coordinate keeps the view to row 0, which holds all five marked
  // nodes and three unmarked ones.
  d.view.max = Vec2f(128, 16);
  {
    SeadZone_K draw(d.drawStorage, 256, 0, 0), aside(d.asideStorage, 256, 0, 0);
    d.grid.SetFrustrum(d.view, draw, aside, 0, 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
      bool inAside = false;
      for (long k = 0; k < aside.GetCount(); ++k) inAside |= aside[k].node == d.nodes[i];
      EXPECT_EQ(inAside, cases[i].hidden) << cases[i].index;
    }
    EXPECT_EQ(draw.GetCount() + aside.GetCount(), 8);
    // Both zones carry mark 2: the nodes set aside keep it until the zone
    // that holds them is flushed.
    ASSERT_GT(aside.GetCount(), 0);
    EXPECT_TRUE(aside[0].node->GetFlag() & 2u);
    aside.Flush();
    EXPECT_FALSE(aside[0].node->GetFlag() & 2u);
  }
  // One zone seen again: the list no longer hides its node.
  d.view.occludedZones = {5};
  SeadZone_K draw(d.drawStorage, 256, 0, 0), aside(d.asideStorage, 256, 0, 0);
  d.grid.SetFrustrum(d.view, draw, aside, 0, 0);
  // The node left is the one with the empty list, which doesn't depend on occludedZones.
  EXPECT_EQ(aside.GetCount(), 1);
}

TEST(OccludedSeadHandle_KTest, OmniLightsAreSetAsideAndTheListKeepsItsLastRecord) {
  Display d;
  std::vector<Node_K*> omnis;
  for (int i = 0; i < 66; ++i) omnis.push_back(d.Add(100, 100, 1, OBJ_TYPE_OMNI, Object_K::OF_KIND_ON));
  Node_K* off = d.Add(100, 100, 1, OBJ_TYPE_OMNI, 0);
  // Only cell (6, 6) is in view, and it holds every light, since 100 / 16 rounds down to 6.
  d.view.min = Vec2f(96, 96);
  d.view.max = Vec2f(111, 111);
  SeadZone_K draw(d.drawStorage, 256, 0, 0), aside(d.asideStorage, 256, 0, 0);
  EXPECT_EQ(d.grid.SetFrustrum(d.view, draw, aside, 0, 0), 1);  // the cell's own node
  // The 66 lit lights and the unlit one are all set aside, but only the lit ones fill records.
  EXPECT_EQ(aside.GetCount(), 67);
  EXPECT_EQ(d.view.omniCount, 64);
  ASSERT_EQ(d.view.filled.size(), 66u);
  // Records 0 to 63 are used in turn; the 65th and 66th lights then overwrite record 63 while the
  // count stays at 64.
  EXPECT_EQ(d.view.filled[63].record, 63);
  EXPECT_EQ(d.view.filled[64].record, 63);
  EXPECT_EQ(d.view.filled[65].record, 63);
  for (const auto& f : d.view.filled) EXPECT_NE(f.node, off);
  EXPECT_TRUE(d.scene.ConsoleSaid("omni lights in view"));
  // Without both flushes the nodes would still carry their marks and the second sort would pass
  // them over.
  draw.Flush();
  aside.Flush();
  // The next frame sorts and collects them again.
  d.view.omniCount = 0;
  d.view.filled.clear();
  d.grid.SetFrustrum(d.view, draw, aside, 0, 0);
  EXPECT_EQ(aside.GetCount(), 67);
  EXPECT_EQ(d.view.filled.size(), 66u);
}

TEST(OccludedSeadHandle_KTest, OcclusionVisitsTheCellsAlongTheCrossings) {
  Display d;
  d.view.min = Vec2f(0, 0);
  d.view.max = Vec2f(128, 128);
  d.view.occlusion = true;
  // Every row line crosses the visible region between x = 20 and x = 40.
  d.view.rowCrossings = [](float) { return std::vector<float>{20, 40}; };
  {
    SeadZone_K draw(d.drawStorage, 256, 0, 0), aside(d.asideStorage, 256, 0, 0);
    // Crossings at 20 and 40 fall in columns 1 and 2, giving two cells in each of the 8 rows.
    EXPECT_EQ(d.grid.SetFrustrum(d.view, draw, aside, 0, 0), 16);
    std::vector<long> want;
    for (int r = 0; r < 8; ++r)
      for (int c : {1, 2}) want.push_back(r * 8 + c);
    EXPECT_EQ(d.Drawn(draw), want);
  }
  // No line crosses it: cell by cell with the rectangle test.
  d.view.rowCrossings = nullptr;
  d.view.occludedRect = [](const Vec2f& a, const Vec2f&) { return a.x < 64; };
  SeadZone_K draw(d.drawStorage, 256, 0, 0), aside(d.asideStorage, 256, 0, 0);
  // Columns 0 to 3 start below x = 64 and are reported hidden, which leaves 4 columns of 8 cells.
  EXPECT_EQ(d.grid.SetFrustrum(d.view, draw, aside, 0, 0), 32);
  for (long cell : d.Drawn(draw)) EXPECT_GE(cell % 8, 4);
}

}  // namespace occludedseadhandle_ktest
