/*
 * Cuts the view's ground rectangle down to a range of grid cells, picks the cells to visit and
 * hands each one's entry list to SetFrustrumForSeadEntry. With occlusion on, cells are found where
 * the visible outline crosses the grid lines; otherwise, or when no cell is found that way, the
 * whole range is scanned. A node is marked with the draw zone's flag when it is sorted, and
 * SetFrustrum adds that flag to the excluded bits, so a marked node listed in several cells is not
 * sorted again. A direct caller of SetFrustrumForSeadEntry has to exclude the flag itself to get
 * the same effect.
 */
#include "engine/geometry/OccludedSeadHandle_K.h"

#include <cmath>

#include "engine/core/BitArray_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/geometry/SpatialNode_K.h"

namespace {

// Added before a floor, it rounds up: 2.0 stays 2, while 2.3 becomes 3.
constexpr float kJustBelowOne = 0.99999988f;

// Rounded toward zero, kept within a range that converts safely.
long Trunc(float v) {
  // Only NaN differs from itself; as -1 it falls before the first cell and is rejected or clamped.
  if (!(v == v)) return -1;
  if (v > 1e9f) return 1000000000;
  if (v < -1e9f) return -1000000000;
  return static_cast<long>(v);
}

// Frame of the last overflow message, shared by all grids, so that a crowded frame does not print
// one line per light.
uint32_t gOmniReportFrame = ~0u;

}  // namespace

void OccludedSeadHandle_K::SetFrustrumForSeadEntry(long entry, OccludedView_K& view, SeadZone_K& draw,
                                                   SeadZone_K& aside, unsigned long required,
                                                   unsigned long excluded) {
  long tableSize = 0;
  const int32_t* table = view.GetVisibilityTable(tableSize);
  const uint32_t req = static_cast<uint32_t>(required), excl = static_cast<uint32_t>(excluded);
  for (long e = entry; e >= 0; e = entries_[e].next) {
    SpatialNode_K* n = entries_[e].node;
    const uint32_t f = n->GetFlag();
    // One excluded bit is enough to drop a node, while the required bits must all be set.
    if ((f & excl) || (f & req) != req) continue;
    n->EnableFlag(draw.GetSeadFlag());

    bool hidden = false;
    const long vis = static_cast<long>(n->GetGridMark());
    // A list that does not lie wholly inside the table hides nothing.
    if (vis != 0 && table && vis > 0 && vis < tableSize) {
      // The word at vis is a count, followed by that many zone numbers. In a table of 10 words
      // with vis = 6, the count may be at most 3. The node is hidden only if every listed zone is
      // occluded, so a single visible zone ends the loop; an empty list hides it.
      const long count = table[vis];
      if (count >= 0 && count < tableSize - vis) {
        hidden = true;
        for (long k = 1; k <= count && hidden; ++k) hidden = view.IsZoneOccluded(table[vis + k]);
      }
    }
    // A node that ends in no record of the first zone must not keep its
    // mark, or it would be passed over in every later frame.
    const uint32_t drawMark = static_cast<uint32_t>(draw.GetSeadFlag());
    if (hidden) {
      if (!aside.AddNode(n)) n->DisableFlag(drawMark);
      continue;
    }
    Object_K* obj = n->GetObject(true);
    // Omni lights go to aside, never to draw. A light record is filled only for one that is
    // switched on and touches the view.
    if (obj && obj->GetType() == OBJ_TYPE_OMNI) {
      if (!aside.AddNode(n)) n->DisableFlag(drawMark);
      Sphere_K clip;
      if ((obj->GetFlags() & Object_K::OF_KIND_ON) && view.OmniInView(n->AsNode(), obj, clip)) {
        long count = view.GetOmniCount();
        long record = count;
        if (count >= OccludedView_K::kMaxOmni) {
          // With 64 records taken, record 63 is overwritten and the count stays at 64.
          record = OccludedView_K::kMaxOmni - 1;
          if (gOmniReportFrame != gCore->FrameCount) {
            gOmniReportFrame = gCore->FrameCount;
            ConsoleSink_K::PrintErrorString(0, "OccludedSeadHandle_K: more than %ld omni lights in view, the last "
                                           "record is reused", OccludedView_K::kMaxOmni);
          }
        } else {
          view.SetOmniCount(count + 1);
        }
        view.FillOmni(record, n->AsNode(), obj, clip);
      }
      continue;
    }
    if (!draw.AddNode(n)) n->DisableFlag(drawMark);
  }
}

long OccludedSeadHandle_K::SetFrustrum(OccludedView_K& view, SeadZone_K& draw, SeadZone_K& aside,
                                       unsigned long required, unsigned long excluded) {
  if (width_ == 0) return 0;
  const float kx = invSize_.x * static_cast<float>(width_);
  const float kz = invSize_.y * static_cast<float>(height_);
  // Written as negated comparisons so that NaN is refused too; the cell sizes below divide by both
  // values.
  if (!(kx > 0.0f) || !(kz > 0.0f)) return 0;
  Vec2f cmin, cmax;
  view.GetGroundRect(cmin, cmax);
  const Vec2f mn(cmin.x > origin_.x ? cmin.x : origin_.x, cmin.y > origin_.y ? cmin.y : origin_.y);
  const Vec2f mx(cmax.x < max_.x ? cmax.x : max_.x, cmax.y < max_.y ? cmax.y : max_.y);

  if (mn.x > mx.x || mn.y > mx.y) return 0;  // wholly off the grid
  // The sum is taken in double: in float it rounds up to the next whole
  // number past the first cell, and a maximum on a boundary took one more.
  long c1 = Trunc(static_cast<float>(std::floor(kJustBelowOne + static_cast<double>(kx * (mx.x - origin_.x)))));
  long r1 = Trunc(static_cast<float>(std::floor(kJustBelowOne + static_cast<double>(kz * (mx.y - origin_.y)))));
  long c0 = Trunc(kx * (mn.x - origin_.x));
  long r0 = Trunc(kz * (mn.y - origin_.y));
  if (c1 < 0) return 0;
  if (c1 > width_) c1 = width_;
  if (r1 < 0) return 0;
  if (r1 > height_) r1 = height_;
  if (c0 >= width_) return 0;
  if (c0 < 0) c0 = 0;
  if (r0 >= height_) return 0;
  if (r0 < 0) r0 = 0;
  // The end column and row are exclusive. A rectangle of no width on a cell boundary gives c0 = c1
  // = 3, say, and still has to visit column 3.
  long cols = c1 - c0, rows = r1 - r0;
  if (cols <= 0) cols = 1;
  if (rows <= 0) rows = 1;
  // Never past the grid, whatever the rounding gave.
  if (c0 + cols > width_) cols = width_ - c0;
  if (r0 + rows > height_) rows = height_ - r0;
  const float cw = 1.0f / kx, ch = 1.0f / kz;
  const float x0 = origin_.x + static_cast<float>(c0) * cw, z0 = origin_.y + static_cast<float>(r0) * ch;
  const unsigned long excl = excluded | draw.GetSeadFlag();
  const bool occlusion = view.IsOcclusionOn();

  if (occlusion) {
    // One bit per cell of the range, since neighbouring lines and both passes can reach the same
    // cell.
    BitArray_K done(rows * cols);
    bool any = false;
    auto handle = [&](long r, long c) {
      const long bit = r * cols + c;
      if (done.GetBit(bit)) return;
      done.SetBit(bit);
      any = true;
      const long first = cells_[(r0 + r) * width_ + (c0 + c)];
      if (first >= 0) SetFrustrumForSeadEntry(first, view, draw, aside, required, excl);
    };
    CrossingList_K pts;
    for (long r = 0; r < rows; ++r) {
      pts.Empty();
      if (!view.GetPtsOnLineY(z0 + static_cast<float>(r) * ch, pts)) continue;
      for (long k = 0; k + 1 < pts.GetSize(); k += 2) {
        // With x0 = 0 and cells 10 wide, crossings at 12 and 37 give columns 1 to 3, both
        // included.
        long a = Trunc((pts[k] - x0) / cw), b = Trunc((pts[k + 1] - x0) / cw);
        if (a < 0) a = 0;
        if (b > cols - 1) b = cols - 1;
        for (long c = a; c <= b; ++c) {
          handle(r, c);
          // The line is the border between two rows, so the cell on its other side is visible as
          // well.
          if (r > 0) handle(r - 1, c);
        }
      }
    }
    // An outline lying between two z lines crosses neither of them, so the x lines are walked too.
    for (long c = 0; c < cols; ++c) {
      pts.Empty();
      if (!view.GetPtsOnLineX(x0 + static_cast<float>(c) * cw, pts)) continue;
      for (long k = 0; k + 1 < pts.GetSize(); k += 2) {
        long a = Trunc((pts[k] - z0) / ch), b = Trunc((pts[k + 1] - z0) / ch);
        if (a < 0) a = 0;
        if (b > rows - 1) b = rows - 1;
        for (long r = a; r <= b; ++r) {
          handle(r, c);
          if (c > 0) handle(r, c - 1);
        }
      }
    }
    // No cell is found when, for example, the outline fits inside one cell; the scan below then
    // tests each occupied cell's rectangle instead.
    if (any) return draw.GetCount();
  }

  for (long r = 0; r < rows; ++r) {
    for (long c = 0; c < cols; ++c) {
      const long first = cells_[(r0 + r) * width_ + (c0 + c)];
      if (first < 0) continue;
      if (occlusion) {
        const Vec2f a(x0 + static_cast<float>(c) * cw, z0 + static_cast<float>(r) * ch);
        const Vec2f b(x0 + static_cast<float>(c + 1) * cw, z0 + static_cast<float>(r + 1) * ch);
        if (view.IsOccludedRect(a, b)) continue;
      }
      SetFrustrumForSeadEntry(first, view, draw, aside, required, excl);
    }
  }
  return draw.GetCount();
}
