/*
 * Reads a tree's stored record into two arrays, material handles and branch images, and keeps
 * those handles linked and marked. Load must run first, because it leaves the materials as raw
 * words that EndLoad then resolves through the class manager. MarkHandles later walks the same
 * array. The visibility queries are separate from all this: they read single bytes out of stage
 * records supplied by the caller.
 */
#include "engine/geometry/Tree_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/BoundedCursor_K.h"
#include "engine/geometry/MeshServices_K.h"
#include "engine/geometry/Points_K.h"
#include "engine/geometry/SurfaceServices_K.h"

// ------------------------------------------------------------- visibility

uint8_t Tree_Leaf::Byte(const Tree_LodInfo* records, long count, long stage, int byte) {
  if (!records || stage < 0 || stage >= count) return 0;
  return records[stage].bytes[byte];
}

// Stage bytes 0 to 11 are skipped: the leaf flags sit at 12, 13 and 14, the impostor's at 15, 16
// and 17. A stage of 2 with a count of 2 is already out of range and gives 0.
uint8_t Tree_Leaf::IsCrossVisible(const Tree_LodInfo* r, long n, long s) const { return Byte(r, n, s, 12); }
uint8_t Tree_Leaf::IsRotVisible(const Tree_LodInfo* r, long n, long s) const { return Byte(r, n, s, 13); }
uint8_t Tree_Leaf::IsStageVisible(const Tree_LodInfo* r, long n, long s) const { return Byte(r, n, s, 14); }
uint8_t Tree_Impostor::IsCrossVisible(const Tree_LodInfo* r, long n, long s) const { return Byte(r, n, s, 15); }
uint8_t Tree_Impostor::IsRotVisible(const Tree_LodInfo* r, long n, long s) const { return Byte(r, n, s, 16); }
uint8_t Tree_Impostor::IsStageVisible(const Tree_LodInfo* r, long n, long s) const { return Byte(r, n, s, 17); }

// ------------------------------------------------------------------- Tree_K

BaseObject_K* Tree_K::NewObject() { return NewObjectOf<Tree_K>(); }

Tree_K::Tree_K() { type_ = OBJ_TYPE_TREE; }

Tree_K::~Tree_K() { Empty(); }

void Tree_K::Empty() {
  branches_.Flush();
  materials_.Flush();
}

void Tree_K::Load(void** cursor) {
  Object_K::Load(cursor);
  Empty();
  BoundedCursor_K in(cursor, SurfaceServices_K::Get().GetClassMgr());
  const char* why = "material count beyond the record";
  const uint32_t m = in.Count(4, Points_K::kMaxElements);
  // The count is checked before it sizes the array, so a bad record cannot cause a huge
  // allocation.
  if (in.ok && materials_.SetSize(static_cast<long>(m), false)) {
    for (uint32_t i = 0; i < m; ++i) materials_[i].SetWord(in.U32());
    word_ = in.U32();
    for (uint32_t& w : block_) w = in.U32();
    why = "branch count beyond the record";
    const uint32_t b = in.Count(GRO_Branch::kSize, Points_K::kMaxElements);
    if (in.ok && branches_.SetSize(static_cast<long>(b), false)) {
      for (uint32_t i = 0; i < b; ++i) in.Bytes(branches_[i].image, GRO_Branch::kSize);
      // The only successful way out; a bad count, a failed resize or a short read falls through to
      // the refusal below.
      if (in.ok) return;
    }
  }
  MeshServices_K::ReportRefused("Tree_K", *this, why);
  Empty();
  in.SkipRest();
}

void Tree_K::EndLoad() {
  Object_K::EndLoad();
  ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr();
  for (long i = 0; i < materials_.GetSize(); ++i) {
    // With no class manager the loaded word cannot be resolved, so it is nulled rather than left
    // looking like a handle.
    if (cm)
      cm->UpdateLink(materials_[i]);
    else
      materials_[i].SetNull();
  }
}

bool Tree_K::MarkHandles() {
  if (!Object_K::MarkHandles()) return false;
  ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr();
  if (!cm) return true;
  for (long i = 0; i < materials_.GetSize(); ++i)
    if (!materials_[i].IsNull()) cm->MarkHandles(materials_[i]);
  return true;
}
