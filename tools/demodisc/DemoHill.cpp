#include "tools/demodisc/DemoHill.h"

#include <cmath>
#include <string>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/SurfaceRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoCreatureGround.h"

namespace DemoHill {

PatchGridSpec Grid() {
  PatchGridSpec spec;
  spec.nx = spec.nz = kPatches;
  spec.x0 = spec.z0 = kCorner;
  spec.cell = kCell;
  // Ground: its faces look up, so that what falls on it stops.
  spec.facesUp = true;
  const float centre = kCorner + kPatches * kCell / 2;
  spec.height = [centre](float x, float z) {
    const float dx = (x - centre) / 14.0f, dz = (z - centre) / 14.0f;
    // Lattice rows lie 10 / 3 apart: the row on the middle curve and those
    // north of it are raised.
    return 6.0f * std::exp(-(dx * dx + dz * dz)) + (z > centre - 1.0f ? kStep : 0.0f);
  };
  spec.material = [](int, int) { return BigFileWriter::Id("DefaultMaterialAnim"); };
  return spec;
}

SurfaceRecord Surface() {
  const PatchGridSpec spec = Grid();
  SurfaceRecord surface = MakePatchGrid(spec);
  for (int px = 0; px < kPatches; ++px)
    surface.edgeCols.push_back(MakeEdgeCol(surface, GridEdgeAlongX(spec, kPatches, px)));
  BuildEdgeTree(surface);
  // The step's edge, hung from its south side.
  surface.clingEdges.push_back(MakeEdgeCol(surface, GridEdgeAlongX(spec, kPatches / 2, 1), 1));
  BuildSeadIndex(surface, 4, 2, 4);
  return surface;
}

uint32_t AddHill(BigFileWriter& w, WorldRecord& world, uint32_t prev, uint32_t next, uint32_t parent) {
  SurfaceRecord surface = Surface();
  // On the level its north-east side is slide ground.
  for (int px = 0; px < kPatches; ++px)
    for (int pz = 0; pz < kPatches; ++pz)
      if (DemoCreatureGround::IsSlidePatch(px, pz))
        surface.patches[px * kPatches + pz].materialAnim = BigFileWriter::Id(DemoCreatureGround::kSlideAnim);

  const uint32_t id = BigFileWriter::Id(kHill);
  const ObjectHeaderRecord header = SurfaceHeader(surface, BigFileWriter::Id(kSurface));
  w.AddRawRecord(BigFileWriter::Id("Surface_K"), BigFileWriter::Id(kSurface), WriteObjectHeader(header),
                 WriteSurfaceRecord(surface));

  NodeRecord node;
  node.parent = parent ? parent : BigFileWriter::Id("ROOT");
  node.prevBrother = prev;
  node.nextBrother = next;
  node.object = BigFileWriter::Id(kSurface);
  for (int i = 0; i < 4; ++i) node.sphere[i] = header.sphere[i];
  // The level's grids are 8 x 8 cells of 25 units from -100.
  const auto cell = [](float v) { return static_cast<int>(std::floor((v + 100.0f) / 25.0f)); };
  const int c0 = cell(kCorner), c1 = cell(kCorner + kPatches * kCell) + 1;
  node.collisionRef = AddGridNode(world.collision, id, c0, c0, c1, c1);
  node.collisionRect[0] = node.collisionRect[1] = static_cast<int16_t>(c0);
  node.collisionRect[2] = node.collisionRect[3] = static_cast<int16_t>(c1);
  // Drawn too: listed in the display grid.
  node.displayRef = AddGridNode(world.display, id, c0, c0, c1, c1);
  for (int i = 0; i < 4; ++i) node.displayRect[i] = node.collisionRect[i];
  w.AddRecord("Node_K", kHill, {}, NodeRecordWriter::Write(node));
  return id;
}

}  // namespace DemoHill
