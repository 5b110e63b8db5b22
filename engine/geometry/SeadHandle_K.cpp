/*
 * Keeps nodes listed in the cells of a ground grid and collects those under a rectangle into a
 * caller's buffer. Each pool entry sits in a doubly linked cell list through next and previous,
 * while link joins the entries of one node, or the free entries. Ref and UnRef keep both
 * structures in step, and the chain head and cell rectangle they work on belong to the node. A
 * stored grid needs Load and then EndLoad, which rebuilds it when the lists disagree. Zones mark
 * the nodes they take, so they must be flushed to release those marks.
 */
#include "engine/geometry/SeadHandle_K.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/Sys_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/geometry/SpatialNode_K.h"

namespace {

constexpr uint32_t kClearedOnFlush = 0x8;

// A ground coordinate in cells, rounded toward zero and kept within 16 bits.
int16_t Trunc16(float v) {
  if (!(v == v)) return -32768;  // NaN: off the grid
  // The range is clamped before the cast, because converting a float that int cannot hold is
  // undefined. Rounding toward zero sends -0.5 to 0, so a point less than one cell before the
  // origin counts as in the first cell.
  if (v > 32767.0f) return 32767;
  if (v < -32768.0f) return -32768;
  return static_cast<int16_t>(static_cast<int>(v));
}

// Gives the exclusive end of a range: 2.7 gives 3, and exactly 3.0 gives 4. The sum is done in
// int, so 32767 stays 32767 instead of wrapping negative.
int16_t AfterLast(float v) {
  const int t = Trunc16(v) + 1;
  return static_cast<int16_t>(t > 32767 ? 32767 : t);
}

// Reads big-endian words whatever the host's byte order: bytes 0, 0, 1, 2 give 258. It does no
// bounds check, so the caller must check the room first.
struct SeadReader {
  void** cursor;
  uint32_t U32() {
    unsigned char b[4];
    *cursor = Sys_K::MemCpyFrom(b, *cursor, 4);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  }
  int32_t S32() { return static_cast<int32_t>(U32()); }
  float F32() {
    const uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
};

void Skip(void** cursor, unsigned long n) { *cursor = static_cast<unsigned char*>(*cursor) + n; }

}  // namespace

// ------------------------------------------------------------------- grid

SeadHandle_K::SeadHandle_K() = default;
SeadHandle_K::~SeadHandle_K() = default;

// A node carries one chain head and rectangle for display and another for collision, so it can be
// listed in one grid of each kind at the same time.
long& SeadHandle_K::ChainOf(SpatialNode_K* node) const { return display_ ? node->GetDisplayRef() : node->GetCollisionRef(); }
Rect_K& SeadHandle_K::RectOf(SpatialNode_K* node) const {
  return display_ ? node->GetDisplayRect() : node->GetCollisionRect();
}

bool SeadHandle_K::Init(const Vec2f& origin, const Vec2f& maxCorner, long width, long height) {
  Empty(false);
  // The negated comparisons also refuse NaN corners. The grid was emptied first, so a refusal
  // leaves it with width 0, which GetGridRect answers with false.
  if (width <= 0 || height <= 0 || width * height > cells_.kMaxSize || !(maxCorner.x > origin.x) ||
      !(maxCorner.y > origin.y))
    return false;
  if (!cells_.SetSize(width * height, false)) return false;
  for (long i = 0; i < width * height; ++i) cells_[i] = -1;
  origin_ = origin;
  max_ = maxCorner;
  // This is the inverse of the whole extent, not of one cell; GetGridRect multiplies it by the
  // cell count. With an extent of 100 and 10 columns, x = 35 from the origin gives 0.01 * 10 * 35
  // = 3.5, so column 3.
  invSize_ = Vec2f(1.0f / (maxCorner.x - origin.x), 1.0f / (maxCorner.y - origin.y));
  width_ = static_cast<int32_t>(width);
  height_ = static_cast<int32_t>(height);
  return true;
}

// With keepCells the grid keeps its size and placement and only its lists are cleared. The nodes'
// own chain heads are not touched, so they are stale afterwards until Ref or Rebuild resets them.
void SeadHandle_K::Empty(bool keepCells) {
  if (keepCells) {
    for (long i = 0; i < cells_.GetSize(); ++i) cells_[i] = -1;
  } else {
    cells_.Flush();
    width_ = height_ = 0;
    invSize_ = Vec2f(0, 0);
  }
  entries_.Flush();
  nodeIds_.Flush();
  freeHead_ = -1;
  freeCount_ = 0;
}

bool SeadHandle_K::GetGridRect(const Vec2f& min, const Vec2f& max, Rect_K& r) const {
  if (width_ == 0) return false;
  const float kx = invSize_.x * static_cast<float>(width_);
  const float kz = invSize_.y * static_cast<float>(height_);
  r.x0 = Trunc16(kx * (min.x - origin_.x));
  r.y0 = Trunc16(kz * (min.y - origin_.y));
  r.x1 = AfterLast(kx * (max.x - origin_.x));
  r.y1 = AfterLast(kz * (max.y - origin_.y));
  // An exclusive end of 0 passes this test but fails the last one: x0 = -3 and x1 = 0 clip to 0
  // and 0, an empty range. The rectangle may be partly written when the result is false, so
  // callers pass a local one.
  if (r.x1 < 0 || r.y1 < 0 || r.x0 >= width_ || r.y0 >= height_) return false;
  if (r.x1 > width_) r.x1 = static_cast<int16_t>(width_);
  if (r.y1 > height_) r.y1 = static_cast<int16_t>(height_);
  if (r.x0 < 0) r.x0 = 0;
  if (r.y0 < 0) r.y0 = 0;
  return r.x1 > r.x0 && r.y1 > r.y0;
}

// Call it only when the free list is empty, since the head is overwritten and entries still on the
// list would be lost. The 16 new entries are linked in index order and the last one ends the list.
bool SeadHandle_K::Grow() {
  const long n = entries_.GetSize();
  if (n + 16 > entries_.kMaxSize || !entries_.SetSize(n + 16, false)) {
    ConsoleSink_K::PrintErrorString(0, "SeadHandle_K: the entry pool cannot grow past %ld entries", n);
    return false;
  }
  for (long i = n; i < n + 16; ++i) {
    SeadEntry_K& e = entries_[i];
    e.node = nullptr;
    e.next = e.previous = e.cell = -1;
    e.link = i + 1 < n + 16 ? static_cast<int32_t>(i + 1) : -1;
  }
  freeHead_ = static_cast<int32_t>(n);
  freeCount_ += 16;
  return true;
}

long SeadHandle_K::GetFreeEntry() {
  // An empty free list (a fresh grid) grows before it is taken from.
  if (freeHead_ < 0 && !Grow()) return -1;
  const long taken = freeHead_;
  freeHead_ = entries_[taken].link;
  // Taking the last free entry grows the pool at once. With 16 entries and only entry 15 free, 15
  // is returned, the head becomes 16 and the count goes 1 + 16 - 1 = 16. If growth fails, the
  // taken entry is still good and the list is left empty.
  if (freeHead_ < 0 && Grow()) entries_[taken].link = freeHead_;
  --freeCount_;
  return taken;
}

// Puts a new entry at the front of the cell's list and in front of the node's chain. The caller
// must store the returned index as the new chain head; on -1 nothing was linked and the old head
// still holds.
long SeadHandle_K::DoRef(long cell, long chain, SpatialNode_K* node) {
  const long i = GetFreeEntry();
  if (i < 0) return -1;
  // The reference is taken only after GetFreeEntry, because growing the pool can move the entries.
  SeadEntry_K& e = entries_[i];
  const int32_t first = cells_[cell];
  e.next = first;
  if (first >= 0) entries_[first].previous = static_cast<int32_t>(i);
  e.previous = -1;
  e.link = static_cast<int32_t>(chain);
  e.node = node;
  e.cell = static_cast<int32_t>(cell);
  cells_[cell] = static_cast<int32_t>(i);
  node->GetGridMark() = 0;
  return i;
}

// The cell test matters as well as the node test, since a free entry has cell -1 and its link then
// belongs to the free list.
bool SeadHandle_K::OwnsChain(long chain, const SpatialNode_K* node) const {
  return chain >= 0 && chain < entries_.GetSize() && entries_[chain].node == node && entries_[chain].cell >= 0;
}

void SeadHandle_K::Ref(long& chain, SpatialNode_K* node, Rect_K& rect) {
  if (!node) return;
  // A head that does not name one of the node's entries here (a stale or
  // foreign value) stands for no entries.
  if (chain != -1 && !OwnsChain(chain, node)) chain = -1;

  // No chain but a filled rectangle means the cells were kept while the entries were dropped.
  const bool storedRect = chain == -1 && rect.x0 >= 0;
  if (storedRect && rect.x1 <= width_ && rect.y1 <= height_ && rect.x0 < rect.x1 && rect.y0 < rect.y1) {
    // Cells kept from an earlier registration: entries again, sphere unread.
    const uint32_t vis = node->GetGridMark();
    long c = -1;
    for (long row = rect.y0; row < rect.y1; ++row)
      for (long col = rect.x0; col < rect.x1; ++col) {
        const long e = DoRef(row * width_ + col, c, node);
        // A failed DoRef skips that cell. Storing its -1 would cut the entries already made off
        // the chain, and UnRef could no longer find them.
        if (e >= 0) c = e;
      }
    chain = c;
    node->GetGridMark() = vis;
    return;
  }
  if (storedRect) rect.SetNone();  // cells that do not fit this grid

  const Sphere_K& s = node->GetWorldSphere();
  // Written as a negation so that a NaN radius is turned away along with zero and negative ones.
  if (!(s.radius > 0.0f)) return;
  Rect_K r;
  if (!GetGridRect(Vec2f(s.center.x - s.radius, s.center.z - s.radius),
                   Vec2f(s.center.x + s.radius, s.center.z + s.radius), r)) {
    // Off the grid: the node keeps its previous cells, so that a node at the
    // grid's border is still drawn and collided.
    node->GetGridMark() = 0;
    return;
  }
  if (chain != -1 && r == rect) {
    node->GetGridMark() = 0;
    return;
  }
  // UnRef resets the rectangle, so the new one can only be stored after it. In a grid 10 wide,
  // columns 2 to 3 of rows 1 to 2 give cells 12, 13, 22 and 23, and the chain then runs from 23
  // back to 12.
  UnRef(chain, rect);
  rect = r;
  long c = -1;
  for (long row = r.y0; row < r.y1; ++row)
    for (long col = r.x0; col < r.x1; ++col) {
      const long e = DoRef(row * width_ + col, c, node);
      if (e >= 0) c = e;
    }
  chain = c;
  node->GetGridMark() = 0;
}

// Takes the entries of one chain out of their cells and returns them to the free list. The head is
// set to -1 before the walk, so the caller holds no index into freed entries.
void SeadHandle_K::UnRef(long& chain, Rect_K& rect) {
  rect.SetNone();
  long i = chain;
  chain = -1;
  if (i < 0 || i >= entries_.GetSize()) return;
  SpatialNode_K* const owner = entries_[i].node;
  // Each step checks the entry is still the owner's and in a cell, so a
  // broken chain ends instead of running through other lists.
  for (long steps = entries_.GetSize(); steps > 0 && i >= 0 && i < entries_.GetSize(); --steps) {
    SeadEntry_K& e = entries_[i];
    if (!owner || e.node != owner || e.cell < 0) break;
    e.node->GetGridMark() = 0;
    e.node = nullptr;
    if (e.next >= 0) entries_[e.next].previous = e.previous;
    if (e.previous >= 0)
      entries_[e.previous].next = e.next;
    else
      cells_[e.cell] = e.next;
    // The next index must be read before link is reused for the free list; otherwise the walk
    // would run on into free entries.
    const long following = e.link;
    e.link = freeHead_;
    e.cell = -1;
    freeHead_ = static_cast<int32_t>(i);
    ++freeCount_;
    i = following;
  }
}

bool SeadHandle_K::IsInCell(long cell, const SpatialNode_K* node) const {
  if (cell < 0 || cell >= cells_.GetSize()) return false;
  // The step limit ends the walk even if the list loops.
  for (long e = cells_[cell], steps = entries_.GetSize(); e >= 0 && steps > 0; e = entries_[e].next, --steps)
    if (entries_[e].node == node) return true;
  return false;
}

long SeadHandle_K::SetZone(SeadZone_K& zone, unsigned long required, unsigned long excluded) const {
  Rect_K r;
  if (!GetGridRect(zone.min_, zone.max_, r)) return 0;
  // Adding the zone's own mark to the excluded bits lets a node that spans several cells in only
  // once. It also lets a repeated query over a larger rectangle add just the nodes not yet listed.
  const uint32_t excl = static_cast<uint32_t>(excluded | zone.mark_);
  const uint32_t req = static_cast<uint32_t>(required);
  bool dropped = false;
  for (long row = r.y0; row < r.y1; ++row) {
    for (long col = r.x0; col < r.x1; ++col) {
      for (long e = cells_[row * width_ + col]; e >= 0; e = entries_[e].next) {
        SpatialNode_K* n = entries_[e].node;
        const uint32_t f = n->GetFlag();
        // One excluded bit is enough to reject a node, but it must have all the required ones:
        // with required 6, a node with flag 2 alone is passed over.
        if ((f & excl) || (f & req) != req) continue;
        if (zone.count_ >= zone.capacity_) {
          dropped = true;
          continue;
        }
        // The mark is set only once a record is certain, so a node dropped from a full zone
        // carries no mark that Flush would miss.
        n->EnableFlag(zone.mark_);
        ++zone.count_;
        SeadZoneData_K* d = zone.write_++;
        d->datas = n->GetObjectDatas();
        d->node = n->AsNode();
        d->object = n->GetObject(true);
        d->spatial = n;
      }
    }
  }
  if (dropped) zone.ReportFull();
  zone.Revalidate();
  return zone.count_;
}

// Tags each entry as it is met: 1 in a cell list, 2 on the free list, 3 covered by its node's
// chain. Meeting a tagged entry again exposes a loop or a shared entry, so the walks end on broken
// links too.
bool SeadHandle_K::IsConsistent() const {
  const long E = entries_.GetSize(), C = cells_.GetSize();
  if (C != static_cast<long>(width_) * height_) return false;
  DynArray_K<uint8_t, 32, 0, 0, 4> seen;
  if (E && !seen.SetSize(E, false)) return false;
  for (long i = 0; i < E; ++i) seen[i] = 0;
  long used = 0;
  for (long c = 0; c < C; ++c) {
    long prev = -1;
    for (long e = cells_[c]; e != -1; e = entries_[e].next) {
      if (e < 0 || e >= E || seen[e]) return false;
      const SeadEntry_K& x = entries_[e];
      if (x.cell != c || x.previous != prev || !x.node) return false;
      if (x.link < -1 || x.link >= E) return false;
      seen[e] = 1;
      prev = e;
      ++used;
    }
  }
  long free = 0;
  for (long e = freeHead_; e != -1; e = entries_[e].link) {
    if (e < 0 || e >= E || seen[e]) return false;
    if (entries_[e].cell != -1) return false;
    seen[e] = 2;
    ++free;
  }
  // Each entry has to be in a cell or free: of 16 entries with 5 in use, exactly 11 must be free.
  if (free != freeCount_ || used + free != E) return false;
  // Each node's chain, from the head it holds, covers exactly its entries.
  for (long i = 0; i < E; ++i) {
    if (seen[i] != 1) continue;
    SpatialNode_K* n = entries_[i].node;
    long head = ChainOf(n);
    // An entry still tagged 1 after its node's chain was walked is one the chain missed. The head
    // is tagged 3 by then, so this test fails.
    if (head < 0 || head >= E || seen[head] != 1 || entries_[head].node != n) return false;
    for (long e = head; e != -1; e = entries_[e].link) {
      if (e < 0 || e >= E || seen[e] != 1 || entries_[e].node != n) return false;
      seen[e] = 3;
    }
  }
  return true;
}

void SeadHandle_K::Rebuild() {
  // The nodes the entries name, each once, in the order of their first
  // entry (never of their addresses, which would change the order in which
  // every later query meets them from run to run); their cells are
  // recomputed.
  DynArray_K<SpatialNode_K*, 32, 0, 0, 4> nodes;
  for (long i = 0; i < entries_.GetSize(); ++i)
    if (SpatialNode_K* n = entries_[i].node) nodes.Add(n);
  const long count = nodes.GetSize();
  DynArray_K<int32_t, 32, 0, 0, 4> order;
  long distinct = 0;
  if (count > 0 && order.SetSize(count, false)) {
    for (long k = 0; k < count; ++k) order[k] = static_cast<int32_t>(k);
    int32_t* first = order.GetArrayPtr();
    const std::less<const SpatialNode_K*> before;
    // Sorting indices by address brings equal nodes together, and the index breaks ties so the
    // earliest entry leads its group. For A, B, A the second A is cleared and the pass below
    // leaves A, B in entry order. std::less is used because it orders unrelated pointers
    // consistently.
    std::sort(first, first + count, [&](int32_t a, int32_t b) {
      return nodes[a] != nodes[b] ? before(nodes[a], nodes[b]) : a < b;
    });
    // The first entry of each node keeps its place; the others are dropped.
    const SpatialNode_K* previous = nullptr;
    for (long k = 0; k < count; ++k) {
      SpatialNode_K*& n = nodes[order[k]];
      if (n == previous)
        n = nullptr;
      else
        previous = n;
    }
    for (long k = 0; k < count; ++k)
      if (nodes[k]) nodes[distinct++] = nodes[k];
  }
  // Must come after the nodes are collected, since it discards the entries that name them.
  Empty(true);
  for (long k = 0; k < distinct; ++k) {
    ChainOf(nodes[k]) = -1;
    // With the chain at -1, a rectangle left in place would make Ref restore the old cells instead
    // of computing them from the sphere.
    RectOf(nodes[k]).SetNone();
    Ref(ChainOf(nodes[k]), nodes[k], RectOf(nodes[k]));
  }
}

// Reads the header, the cell count and cells, then the entry count and entries. The size and
// placement members are set only after the checks pass, and nodes stay null until EndLoad resolves
// their ids.
void SeadHandle_K::Load(void** cursor) {
  ClassManager_K* cm = gCore->ClassMgr;
  Empty(false);
  // Without a class manager the room is unknown and counts as unlimited.
  auto room = [&] { return cm ? cm->LoadRoom(*cursor) : ~0ul; };
  auto refuse = [&](const char* why, unsigned long skip) {
    ConsoleSink_K::PrintErrorString(0, "SeadHandle_K: grid record refused (%s)", why);
    Empty(false);
    // The reader after this one starts where the record says it ends, or at
    // the end of the resource when that lies beyond it.
    const unsigned long left = room();
    Skip(cursor, skip <= left ? skip : (left == ~0ul ? 0 : left));
  };
  if (room() < kHeaderSize) {
    refuse("short header", ~0ul);
    return;
  }
  SeadReader in{cursor};
  Vec2f origin, maxCorner, inv;
  origin.x = in.F32();
  origin.y = in.F32();
  maxCorner.x = in.F32();
  maxCorner.y = in.F32();
  inv.x = in.F32();
  inv.y = in.F32();
  const int32_t width = in.S32(), height = in.S32(), freeHead = in.S32(), freeCount = in.S32();
  if (room() < 4) {
    refuse("no cell count", ~0ul);
    return;
  }
  const uint32_t C = in.U32();
  // The product is taken in 64 bits so a huge count cannot wrap. The extra 4 bytes cover the entry
  // count that follows: 100 cells need 404 bytes.
  if (static_cast<unsigned long long>(C) * 4 + 4 > room()) {
    refuse("cell count beyond the record", ~0ul);
    return;
  }
  const bool badSize = width < 0 || height < 0 || static_cast<unsigned long long>(width) * height != C ||
                       C > static_cast<uint32_t>(cells_.kMaxSize) || !std::isfinite(inv.x) || !std::isfinite(inv.y);
  if (badSize) {
    // The cells are stepped over to reach the entry count, so the entries can be skipped as well.
    Skip(cursor, C * 4ul);
    const uint32_t E = room() >= 4 ? in.U32() : 0;
    refuse("cell count does not match width x height", E * static_cast<unsigned long>(kEntrySize));
    return;
  }
  if (!cells_.SetSize(static_cast<long>(C), false)) {
    refuse("no memory for the cells", C * 4ul);
    return;
  }
  bool badIndex = false;
  for (uint32_t i = 0; i < C; ++i) {
    cells_[i] = in.S32();
    // Only the lower bound can be tested here; the upper one waits until the entry count is known.
    badIndex |= cells_[i] < -1;
  }
  const uint32_t E = in.U32();
  if (static_cast<unsigned long long>(E) * kEntrySize > room() || E > static_cast<uint32_t>(entries_.kMaxSize)) {
    refuse("entry count beyond the record", ~0ul);
    return;
  }
  if (!entries_.SetSize(static_cast<long>(E), false) || !nodeIds_.SetSize(static_cast<long>(E), false)) {
    refuse("no memory for the entries", E * kEntrySize);
    return;
  }
  for (uint32_t i = 0; i < E; ++i) {
    SeadEntry_K& e = entries_[i];
    e.next = in.S32();
    e.previous = in.S32();
    e.link = in.S32();
    e.cell = in.S32();
    e.node = nullptr;
    nodeIds_[i] = in.U32();
  }
  for (uint32_t i = 0; i < C && !badIndex; ++i) badIndex = cells_[i] >= static_cast<int32_t>(E);
  for (uint32_t i = 0; i < E && !badIndex; ++i) {
    const SeadEntry_K& e = entries_[i];
    auto bad = [&](int32_t v, uint32_t n) { return v < -1 || v >= static_cast<int32_t>(n); };
    badIndex = bad(e.next, E) || bad(e.previous, E) || bad(e.link, E) || bad(e.cell, C);
  }
  // The free count is only checked for sign here; EndLoad compares it with the real list through
  // IsConsistent.
  if (badIndex || freeHead < -1 || freeHead >= static_cast<int32_t>(E) || freeCount < 0) {
    refuse("an index lies outside the grid", 0);
    return;
  }
  origin_ = origin;
  max_ = maxCorner;
  invSize_ = inv;
  width_ = width;
  height_ = height;
  freeHead_ = freeHead;
  freeCount_ = freeCount;
}

void SeadHandle_K::EndLoad() {
  ClassManager_K* cm = gCore->ClassMgr;
  const long E = entries_.GetSize();
  for (long i = 0; i < E; ++i) {
    SpatialNode_K* n = nullptr;
    if (i < nodeIds_.GetSize() && nodeIds_[i] && cm) {
      BaseObject_KHdl h;
      h.SetWord(nodeIds_[i]);
      cm->UpdateLink(h);
      // An id that resolves to something other than a spatial node gives null, just like one that
      // resolves to nothing.
      n = dynamic_cast<SpatialNode_K*>(cm->GetPtr(h));
    }
    entries_[i].node = n;
  }
  nodeIds_.Flush();
  // Entries whose node is not loaded leave their cells, so that every walk
  // finds a node in every listed entry.
  bool consistent = IsConsistent();
  if (!consistent) {
    // Tolerate entries of nodes that are not loaded: drop them and check again.
    bool dropped = false;
    // This only chooses the message. Rebuild leaves out entries without a node in either case.
    for (long i = 0; i < E; ++i)
      if (!entries_[i].node && entries_[i].cell >= 0) dropped = true;
    if (dropped) {
      ConsoleSink_K::PrintErrorString(0, "SeadHandle_K: entries of nodes that are not loaded, grid rebuilt");
    } else {
      ConsoleSink_K::PrintErrorString(0, "SeadHandle_K: the grid's lists do not hold together, grid rebuilt");
    }
    Rebuild();
  }
}

// ------------------------------------------------------------------- zones

long SeadZone_K::SeadZonesCount = 0;

namespace {
// Shared by the zones, so one full zone silences reports from the others for the rest of that
// frame.
uint32_t gFullReportFrame = ~0u;
}  // namespace

void SeadZone_K::Construct() {
  // Two zones may live at once and a third raises the exception. Two live zones need different
  // marks, or each would skip nodes the other holds and Flush would clear the other's marks.
  if (SeadZonesCount > 1) ExceptionFonc_K("SeadZonesCount<=1", "SeadHandle_K", __LINE__, "Trop de SeadZones");
  // Mark 2 always: a caller that uses a zone while another lives gives it mark 4.
  mark_ = 2;
  ++SeadZonesCount;
}

SeadZone_K::SeadZone_K() { Construct(); }

SeadZone_K::SeadZone_K(SeadZoneData_K* storage, long capacity, unsigned long required, unsigned long excluded) {
  Construct();
  Init(storage, capacity, required, excluded);
}

// Flush reads the records and writes the nodes' flags, so the storage and the listed nodes must
// outlive the zone.
SeadZone_K::~SeadZone_K() {
  Flush();
  --SeadZonesCount;
}

// Forgets the records without clearing their marks, so flush a filled zone first; nodes left
// marked would be excluded from the next query. Null storage gives capacity 0, so nothing is
// written through it.
void SeadZone_K::Init(SeadZoneData_K* storage, long capacity, unsigned long required, unsigned long excluded) {
  storage_ = write_ = storage;
  count_ = 0;
  capacity_ = storage ? capacity : 0;
  required_ = required;
  excluded_ = excluded;
  set_ = false;
}

// Change the mark only while the zone is empty, because Flush clears the current mark and would
// leave the former one on the nodes.
void SeadZone_K::SetSeadFlag(unsigned long mark) { mark_ = mark; }

// The rectangle and the set flag survive, so ValidZone goes on widening the old rectangle until
// Init resets the flag.
void SeadZone_K::Flush() {
  for (long i = 0; i < count_; ++i)
    if (SpatialNode_K* n = storage_[i].spatial) n->DisableFlag(mark_ | kClearedOnFlush);
  count_ = 0;
  // A flushed zone can be filled again without writing past its storage.
  write_ = storage_;
}

void SeadZone_K::ReportFull() const {
  if (gFullReportFrame == gCore->FrameCount) return;
  gFullReportFrame = gCore->FrameCount;
  ConsoleSink_K::PrintErrorString(0, "SeadZone_K: zone full at %ld records, further nodes dropped", capacity_);
}

// Does not look for the mark itself, so the caller must not add a node twice. The valid word is
// left for the caller or Revalidate to fill.
SeadZoneData_K* SeadZone_K::AddNode(SpatialNode_K* node) {
  if (count_ >= capacity_) {
    ReportFull();
    return nullptr;
  }
  node->EnableFlag(mark_);
  ++count_;
  SeadZoneData_K* d = write_++;
  d->datas = node->GetObjectDatas();
  d->node = node->AsNode();
  d->object = node->GetObject(true);
  d->spatial = node;
  return d;
}

void SeadZone_K::AddPermanentNode() {
  if (!world_) return;
  if (SpatialNode_K* n = world_->GetPermanentNode())
    if (SeadZoneData_K* d = AddNode(n)) d->valid = 1;
}

// Sets the rectangle and lists the permanent node, but queries no grid; ValidZone and ValidSegment
// do that next.
void SeadZone_K::SetZone(const Vec2f& min, const Vec2f& max) {
  min_ = min;
  max_ = max;
  set_ = true;
  AddPermanentNode();
}

// Tests each sphere, seen from above, against the circle through the rectangle's corners. A 6 by 8
// rectangle has radius 5, so a node of radius 1 is valid at distance 5 (25 < 36) but not at 7
// (49). Records that fail stay listed with valid 0.
void SeadZone_K::Revalidate() {
  const Vec2f c((min_.x + max_.x) * 0.5f, (min_.y + max_.y) * 0.5f);
  const float dx = max_.x - c.x, dz = max_.y - c.y;
  const float R = Sqrt(dx * dx + dz * dz);
  for (long i = 0; i < count_; ++i) {
    SeadZoneData_K& d = storage_[i];
    const Sphere_K& s = d.spatial->GetWorldSphere();
    const float ex = s.center.x - c.x, ez = s.center.z - c.y, reach = s.radius + R;
    d.valid = ex * ex + ez * ez < reach * reach ? 1 : 0;
  }
}

// The first call sets the rectangle, and later calls only widen it: 0 to 10 joined with 5 to 12
// gives 0 to 12. A request already covered costs no query, since its nodes were looked up before.
void SeadZone_K::ValidZone(SeadHandle_K& grid, const Vec2f& min, const Vec2f& max) {
  if (!set_) {
    SetZone(min, max);
    grid.SetZone(*this, required_, excluded_);
    return;
  }
  bool changed = false;
  if (min.x < min_.x) min_.x = min.x, changed = true;
  if (min.y < min_.y) min_.y = min.y, changed = true;
  if (max.x > max_.x) max_.x = max.x, changed = true;
  if (max.y > max_.y) max_.y = max.y, changed = true;
  if (changed) grid.SetZone(*this, required_, excluded_);
}

// Queries the box around the segment on the ground, ignoring height. The sign of the direction
// decides which end is the minimum: from x = 10 along -1 for length 4, the box runs from 6 to 10.
// This relies on a length that is not negative.
void SeadZone_K::ValidSegment(SeadHandle_K& grid, const Segment_K& s) {
  const Vec3f end = s.origin + s.direction * s.length;
  Vec2f min, max;
  if (s.direction.x < 0) {
    min.x = end.x;
    max.x = s.origin.x;
  } else {
    min.x = s.origin.x;
    max.x = end.x;
  }
  if (s.direction.z < 0) {
    min.y = end.z;
    max.y = s.origin.z;
  } else {
    min.y = s.origin.z;
    max.y = end.z;
  }
  if (!set_) {
    SetZone(min, max);
  } else {
    if (min.x < min_.x) min_.x = min.x;
    if (min.y < min_.y) min_.y = min.y;
    if (max.x > max_.x) max_.x = max.x;
    if (max.y > max_.y) max_.y = max.y;
  }
  grid.SetZone(*this, required_, excluded_);
}
