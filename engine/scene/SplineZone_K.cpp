/*
 * Loads a map of polygonal ground zones from a binary record and answers which zone a position
 * lies in. Load checks indices and runs against the sizes of the arrays they point into, so the
 * queries follow edge and corner indices without testing them again. A query goes from the
 * position to a grid cell, from the cell to its run in the zone list, and from each listed zone
 * through the edge list to the corners for a crossing test. The grid takes its width and height
 * after the last check, so a refused record leaves a map in which no lookup finds a zone.
 */
#include "engine/scene/SplineZone_K.h"

#include <cmath>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Sys_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/Bitmap_K.h"
#include "engine/scene/RecordCursor_K.h"

namespace {

// The cell coordinate of a scaled offset, truncated to 16 bits; -1 when it
// lies before the grid or beyond what 16 bits hold.
long CellCoord(float scaled) {
  // The negated comparisons also turn away NaN. The cast truncates toward zero, so -0.4 gives cell
  // 0 while -1.0 gives -1.
  if (!(scaled > -1.0f) || !(scaled < 32768.0f)) return -1;
  return static_cast<long>(static_cast<int16_t>(scaled));
}

}  // namespace

// ----------------------------------------------------------- reference grid

short SplineZoneSead_K::IsRef(const Vec2f& point, unsigned short** zones) {
  // Inverse extent times width is the number of cells per world unit: with 1/128 and 32 columns, a
  // point 70 units past the origin scales to 17.5 and falls in column 17.
  const long column = CellCoord(invExtentX * static_cast<float>(width) * (point.x - originX));
  const long row = CellCoord(invExtentZ * static_cast<float>(height) * (point.y - originZ));
  if (column < 0 || column >= width || row < 0 || row >= height) return 0;
  // Cells are stored row by row: column 3 of row 2 in a grid 10 wide is cell 23.
  const long at = column + static_cast<long>(width) * row;
  if (at >= cells.GetSize()) return 0;
  const SplineZoneVoxel_K& cell = cells[at];
  if (cell.count <= 0) return 0;
  // The caller gets a pointer into zoneList, not a copy, so it holds only until that list is
  // resized. On the returns above, *zones is left untouched.
  if (zones) *zones = zoneList.GetArrayPtr() + cell.first;
  return cell.count;
}

// Origin and inverse extents stay as they are; SplineZone_K::Empty resets those. The zero width
// alone already makes IsRef answer 0.
void SplineZoneSead_K::Clean() {
  cells.SetSize(0, false);
  zoneList.SetSize(0, false);
  width = 0;
  height = 0;
}

// ---------------------------------------------------------------- zone map

BaseObject_K* SplineZone_K::NewObject() { return NewObjectOf<SplineZone_K>(); }

SplineZone_K::SplineZone_K() {
  type_ = OBJ_TYPE_SPLINEZONE;
  Empty();
}

// Load runs this before reading and again on refusal, so no half-read map remains. The header
// words in words_ are not touched.
void SplineZone_K::Empty() {
  corners_.SetSize(0, false);
  edges_.SetSize(0, false);
  zones_.SetSize(0, false);
  edgeList_.SetSize(0, false);
  links_.SetSize(0, false);
  sead_.Clean();
  sead_.originX = sead_.originZ = 0.0f;
  sead_.spare[0] = sead_.spare[1] = 0.0f;
  sead_.invExtentX = sead_.invExtentZ = 0.0f;
  sead_.word = 0;
}

void SplineZone_K::Clean() {
  Object_K::Clean();
  Empty();
}

void SplineZone_K::Draw(DrawInfo_K&, ObjectDatas_K*) {}

void SplineZone_K::Load(void** cursor) {
  ClassManager_K* cm = gCore->ClassMgr;
  Empty();
  // Without a class manager the record's end is unknown: ~0ul stands for no limit, and a refusal
  // then leaves the cursor where it is.
  auto room = [&] { return cm ? cm->LoadRoom(*cursor) : ~0ul; };
  bool refused = false;
  auto refuse = [&](const char* why) {
    ConsoleSink_K::PrintErrorString(0, "SplineZone_K %s: zone map record refused (%s)", GetDebugName(), why);
    Empty();
    // Skipping the rest of the record keeps whatever is read next from starting in the middle of
    // this one.
    const unsigned long left = room();
    if (left != ~0ul) *cursor = static_cast<unsigned char*>(*cursor) + left;
    refused = true;
  };
  RecordCursor_K in(cursor);
  // A count of elements of the given size, with at least `after` bytes left
  // behind them; 0 and a refusal when they do not fit.
  auto count = [&](unsigned long size, unsigned long after, long limit, const char* what) -> long {
    if (room() < 4) {
      refuse(what);
      return 0;
    }
    const uint32_t n = in.U32();
    // The product is taken in 64 bits so that a huge count cannot wrap: 0x40000000 elements of 4
    // bytes would come to 0 in 32 bits and pass.
    if (static_cast<unsigned long long>(n) * size + after > room() || n > static_cast<uint32_t>(limit)) {
      refuse(what);
      return 0;
    }
    return static_cast<long>(n);
  };

  if (room() < 16) return refuse("short header");
  for (uint32_t& w : words_) w = in.U32();

  const long nCorners = count(12, 0, corners_.kMaxSize, "corner count beyond the record");
  // A count of 0 is valid, so the refused flag is what tells it from a failure. The conditional
  // return keeps an already reported refusal from being reported twice.
  if (refused || !corners_.SetSize(nCorners, false)) return refused ? void() : refuse("no memory");
  for (long i = 0; i < nCorners; ++i) {
    corners_[i].x = in.F32();
    corners_[i].y = in.F32();
    corners_[i].z = in.F32();
  }

  const long nEdges = count(4, 0, edges_.kMaxSize, "edge count beyond the record");
  if (refused || !edges_.SetSize(nEdges, false)) return refused ? void() : refuse("no memory");
  for (long i = 0; i < nEdges; ++i) {
    edges_[i].first = in.U16();
    edges_[i].second = in.U16();
    if (edges_[i].first >= nCorners || edges_[i].second >= nCorners)
      return refuse("an edge names a corner outside the map");
  }

  const long nZones = count(16, 0, zones_.kMaxSize, "zone count beyond the record");
  if (refused || !zones_.SetSize(nZones, false)) return refused ? void() : refuse("no memory");
  for (long i = 0; i < nZones; ++i) {
    SplineZone& z = zones_[i];
    z.height = in.F32();
    z.nbEdges = static_cast<int16_t>(in.U16());
    z.firstEdge = in.U16();
    z.spare0 = in.U16();
    z.direction = in.U16();
    z.spare1 = in.U16();
    z.state = in.U16();
  }

  const long nList = count(2, 0, edgeList_.kMaxSize, "edge list count beyond the record");
  if (refused || !edgeList_.SetSize(nList, false)) return refused ? void() : refuse("no memory");
  for (long i = 0; i < nList; ++i) {
    edgeList_[i] = in.U16();
    if (edgeList_[i] >= nEdges) return refuse("the edge list names an edge outside the map");
  }
  // The zones come before the edge list in the record, so their runs can be checked only now. A
  // zone with firstEdge 10 and nbEdges 4 needs a list of at least 14 entries; IsInZone relies on
  // this.
  for (long i = 0; i < nZones; ++i) {
    const SplineZone& z = zones_[i];
    if (z.nbEdges < 0 || static_cast<long>(z.firstEdge) + z.nbEdges > nList)
      return refuse("a zone's border lies outside the edge list");
  }

  // The grid header's 36 bytes are reserved along with the links, which is why the nine 4-byte
  // reads after them have no size test.
  const long nLinks = count(12, SplineZoneSead_K::kHeaderSize, links_.kMaxSize, "link count beyond the record");
  if (refused || !links_.SetSize(nLinks, false)) return refused ? void() : refuse("no memory");
  for (long i = 0; i < nLinks; ++i)
    for (uint32_t& w : links_[i].words) w = in.U32();

  SplineZoneSead_K& g = sead_;
  g.originX = in.F32();
  g.originZ = in.F32();
  g.spare[0] = in.F32();
  g.spare[1] = in.F32();
  g.invExtentX = in.F32();
  g.invExtentZ = in.F32();
  g.word = in.U32();
  // Kept in locals until the cells and the zone list have been checked. The product below is
  // widened because 65536 by 65536 would come to 0 in 32 bits.
  const int32_t width = static_cast<int32_t>(in.U32());
  const int32_t height = static_cast<int32_t>(in.U32());
  if (width < 0 || height < 0 || static_cast<long long>(width) * height > g.cells.kMaxSize)
    return refuse("grid size out of range");
  const long nCells = static_cast<long>(width) * height;
  // Four bytes a cell, and four more for the zone list count that follows.
  if (static_cast<unsigned long long>(nCells) * 4 + 4 > room()) return refuse("grid cells beyond the record");
  if (!std::isfinite(g.invExtentX) || !std::isfinite(g.invExtentZ) || !std::isfinite(g.originX) ||
      !std::isfinite(g.originZ))
    return refuse("grid extent is not a number");
  if (!g.cells.SetSize(nCells, false)) return refuse("no memory");
  for (long i = 0; i < nCells; ++i) {
    g.cells[i].count = static_cast<int16_t>(in.U16());
    g.cells[i].first = in.U16();
  }
  const long nRefs = count(2, 0, g.zoneList.kMaxSize, "zone list count beyond the record");
  if (refused || !g.zoneList.SetSize(nRefs, false)) return refused ? void() : refuse("no memory");
  for (long i = 0; i < nRefs; ++i) {
    g.zoneList[i] = in.U16();
    if (g.zoneList[i] >= nZones) return refuse("the grid names a zone outside the map");
  }
  // IsRef hands out a pointer to c.count entries starting at c.first, so the whole run must lie
  // inside the zone list.
  for (long i = 0; i < nCells; ++i) {
    const SplineZoneVoxel_K& c = g.cells[i];
    if (c.count < 0 || static_cast<long>(c.first) + c.count > nRefs)
      return refuse("a grid cell lies outside the zone list");
  }
  // Set last: up to here the grid is 0 by 0 and IsRef finds nothing in it.
  g.width = width;
  g.height = height;
}

void SplineZone_K::Reset() {
  for (long i = 0; i < zones_.GetSize(); ++i)
    if (zones_[i].state & SplineZone::STATE_ARMED) zones_[i].state |= SplineZone::STATE_RESET;
}

void SplineZone_K::DrawBitmap(Bitmap_K* bitmap, const Sphere_K& area, const Vec2f& scale) {
  if (!bitmap) return;
  const Color black(0, 0, 0, 1);
  // The square around the area starts at bitmap 0: with radius 20 and scale 4, the centre goes to
  // 80 and a corner 20 units before it to 0.
  auto map = [&](const Vec3f& c) {
    return Vec2f((c.x - area.center.x + area.radius) * scale.x, (c.z - area.center.z + area.radius) * scale.y);
  };
  for (long i = 0; i < edges_.GetSize(); ++i)
    bitmap->DrawLine(map(corners_[edges_[i].first]), map(corners_[edges_[i].second]), black);
}

// Counts the border crossings on the side of lower x at the position's z; an odd number means
// inside. Height plays no part.
bool SplineZone_K::IsInZone(long zone, const Vec3f& position) const {
  if (zone < 0 || zone >= zones_.GetSize()) return false;
  const SplineZone& z = zones_[zone];
  if (z.nbEdges <= 0) return false;
  auto edge = [&](long j) -> const CornerSpline& { return edges_[edgeList_[z.firstEdge + j]]; };
  auto reached = [&](long j) -> const Vec3f& {
    const CornerSpline& e = edge(j);
    // The direction word has 16 bits, so border edges from the seventeenth on are taken as running
    // from second corner to first.
    const bool forward = j < 16 && (z.direction >> j) & 1;
    return corners_[forward ? e.second : e.first];
  };
  const CornerSpline& e0 = edge(0);
  // Only edge 0 supplies its starting corner. Each later edge is taken to start where the one
  // before ended, so the edge list must give the border in order, with direction bits that make it
  // chain.
  const Vec3f* previous = &corners_[(z.direction & 1) ? e0.first : e0.second];
  long crossings = 0;
  for (long j = 0; j < z.nbEdges; ++j) {
    const Vec3f& corner = reached(j);
    const Vec3f& lower = previous->z < corner.z ? *previous : corner;
    const Vec3f& upper = previous->z < corner.z ? corner : *previous;
    // With z open below and closed above, a corner shared by two rising edges counts once: for
    // spans 0 to 5 and 5 to 10, z = 5 belongs to the first. An edge of constant z never passes, so
    // the division cannot be by zero.
    if (position.z > lower.z && position.z <= upper.z) {
      const float x = lower.x + (position.z - lower.z) * (upper.x - lower.x) / (upper.z - lower.z);
      if (x < position.x) ++crossings;
    }
    previous = &corner;
  }
  return crossings & 1;
}

bool SplineZone_K::GetZone(const Vec3f& position, long& index) {
  index = -1;
  unsigned short* listed = nullptr;
  const short n = sead_.IsRef(Vec2f(position.x, position.z), &listed);
  if (n <= 0) return false;
  float best = 1e11f;
  for (short k = 0; k < n; ++k) {
    const long zone = listed[k];
    if (!IsInZone(zone, position)) continue;
    const float above = zones_[zone].height - position.y;
    // The first enclosing zone is taken whatever its height, as a fallback. For a position at y =
    // 5 and enclosing zones of heights 3, 12 and 8, the first is taken, then 12 (7 above), then 8
    // (3 above). A height equal to y does not count as above, and ties keep the earlier zone.
    if (index < 0 || (above > 0.0f && above < best)) {
      index = zone;
      if (above > 0.0f) best = above;
    }
  }
  return index >= 0;
}
