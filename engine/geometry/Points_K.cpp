/*
 * Fills a vertex set from its record in a fixed stream order: positions, TBVtx records, then morph
 * base values and morph targets. Each count is checked through the bounded cursor before it sizes
 * an array. A failure at any depth comes back as false to Points_K::Load, which reports it,
 * empties the arrays and skips the rest of the record.
 */
#include "engine/geometry/Points_K.h"

#include "engine/geometry/BoundedCursor_K.h"
#include "engine/geometry/SurfaceServices_K.h"

namespace {

constexpr unsigned long kValueSize = 16;

bool ReadValues(BoundedCursor_K& in, MorphValueArray_K& out) {
  const uint32_t n = in.Count(kValueSize, Points_K::kMaxElements);
  // The cursor is tested first, so a refused count never sizes the array.
  if (!in.ok || !out.SetSize(static_cast<long>(n), false)) return false;
  for (uint32_t i = 0; i < n; ++i) in.Bytes(out[i].bytes, kValueSize);
  return in.ok;
}

}  // namespace

// ------------------------------------------------------------------ Morpher_K

bool Morpher_K::Load(BoundedCursor_K& in) {
  if (!ReadValues(in, base_)) return false;
  // A target takes at least its name id and its value count.
  const uint32_t t = in.Count(8, Points_K::kMaxElements);
  if (!in.ok || !targets_.SetSize(static_cast<long>(t), false)) return false;
  for (uint32_t i = 0; i < t; ++i) {
    MorphTargetDesc_K& target = targets_[i];
    target.name = Name_K::FromID(in.U32());
    // A failed id read stops here, before the mesh id lookup. Targets filled so far stay until the
    // caller flushes them.
    if (!in.ok) return false;
    target.meshId = static_cast<int16_t>(SurfaceServices_K::Get().GetMeshId(target.name));
    if (!ReadValues(in, target.values)) return false;
  }
  return true;
}

void Morpher_K::Flush() {
  base_.Flush();
  targets_.Flush();
}

// ------------------------------------------------------------------- Points_K

BaseObject_K* Points_K::NewObject() { return NewObjectOf<Points_K>(); }
BaseObject_K* PointsDatas_K::NewObject() { return NewObjectOf<PointsDatas_K>(); }

Points_K::~Points_K() {
  morpher_.Flush();
  tbvtx_.Flush();
  vertices_.Flush();
}

bool Points_K::LoadPoints(BoundedCursor_K& in, const char*& why) {
  // A stored position takes 12 bytes, three floats, so 10 vertices take 120 bytes.
  const uint32_t n = in.Count(12, kMaxElements);
  if (!in.ok || !vertices_.SetSize(static_cast<long>(n), false)) {
    why = "vertex count beyond the record";
    return false;
  }
  for (uint32_t i = 0; i < n; ++i) vertices_[i] = in.V3();
  const uint32_t m = in.Count(16, kMaxElements);
  if (!in.ok || !tbvtx_.SetSize(static_cast<long>(m), false)) {
    why = "TBVtx count beyond the record";
    return false;
  }
  for (uint32_t i = 0; i < m; ++i) in.Bytes(tbvtx_[i].bytes, 16);
  if (!in.ok || !morpher_.Load(in)) {
    why = "morph data beyond the record";
    return false;
  }
  return true;
}

void Points_K::Load(void** cursor) {
  // The base part comes first in the stream, so it must advance the cursor before the bounded one
  // starts from it.
  Object_K::Load(cursor);
  BoundedCursor_K in(cursor, SurfaceServices_K::Get().GetClassMgr());
  const char* why = "";
  if (LoadPoints(in, why)) return;
  SurfaceServices_K::Report("Points_K %s: vertex set refused (%s)", GetDebugName(), why);
  vertices_.Flush();
  tbvtx_.Flush();
  morpher_.Flush();
  in.SkipRest();
}

void Points_K::Clean() {
  Object_K::Clean();
  vertices_.Flush();
  tbvtx_.Flush();
}

long Points_K::GetNbNormals() { return 0; }
