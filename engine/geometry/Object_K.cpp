/*
 * Turns handles into typed pointers, reads objects and their per-node data from resource records,
 * and supplies the defaults a kind inherits. LoadLinks takes in the links, the template link and
 * the header block; EndLoad has to come after it, since it updates the template link just read.
 * For drawing, SkipsDraw decides whether a node is passed over and DrawNode then makes the calls.
 * Object and data each have their own flag word, so a node can draw through its object, its data
 * or both.
 */
#include "engine/geometry/Object_K.h"

#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/Sys_K.h"
#include "engine/geometry/BlockReader_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/geometry/SpatialNode_K.h"

Object_K* Object_KHdl::GetPtr() const {
  // Without a class manager the handle counts as unresolved. The dynamic_cast below also gives
  // null for an object of another class, so one null check covers every case.
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<Object_K*>(gCore->ClassMgr->GetPtr(*this));
}

ObjectDatas_K* ObjectDatas_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<ObjectDatas_K*>(gCore->ClassMgr->GetPtr(*this));
}

// ------------------------------------------------------------------ Object_K

Object_K::Object_K() {
  std::memset(&bBox_, 0, sizeof bBox_);
  // Virtual dispatch inside a constructor stops at this class, so a derived kind's own Clean does
  // not run here.
  Clean();
}

// The copy takes the source's name and handle as well, and refers to the same template instead of
// cloning it. The base assignment is not called, so base state not listed here keeps its value.
Object_K& Object_K::operator=(const Object_K& o) {
  if (this == &o) return *this;
  Name = o.Name;
  Handle = o.Handle;
  Links = o.Links;
  bSphere_ = o.bSphere_;
  bBox_ = o.bBox_;
  fadeDist_ = o.fadeDist_;
  flags_ = o.flags_;
  type_ = o.type_;
  template_ = o.template_;
  return *this;
}

void Object_K::Clean() { fadeDist_ = 0.0f; }

void Object_K::EndLoad() {
  ResourceObject_K::EndLoad();
  // Without a manager the loaded link cannot be updated, so it is dropped and later lookups see a
  // null handle.
  if (template_.IsNull() || !gCore->ClassMgr) {
    template_.SetNull();
    return;
  }
  gCore->ClassMgr->UpdateLink(template_);
}

void Object_K::LoadLinks(void** cursor) {
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm || !cm->LoadName(Name, cursor)) return;
  uint32_t count = 0;
  if (!cm->LoadU32(count, cursor)) return;
  // The count is bounded by what the record still holds after it: the links,
  // the template link and the header block.
  const unsigned long room = cm->LoadRoom(*cursor);
  const unsigned long tail = 4 + kHeaderBlockSize;
  // The tail is 4 + 90 = 94 bytes and each link takes 4, so a room of 114 admits at most 5 links.
  // Testing room against tail first keeps the unsigned subtraction from wrapping, and dividing
  // avoids an overflow of count * 4.
  if (room < tail || count > (room - tail) / 4) {
    ConsoleSink_K::PrintErrorString(0, "Object_K %s: header with %u links does not fit in the resource record",
                                GetDebugName(), count);
    return;
  }
  Links.SetSize(static_cast<long>(count), false);
  // The record holds the links last to first: with a count of 3, the first one read goes into
  // Links[2].
  for (long i = static_cast<long>(count) - 1; i >= 0; --i) cm->LoadLink(Links[i], cursor);
  cm->LoadLink(template_, cursor);

  unsigned char block[kHeaderBlockSize];
  *cursor = Sys_K::MemCpyFrom(block, *cursor, kHeaderBlockSize);
  // The reads must keep this order and add up to the block size: 16 bytes of sphere, 64 of box, 4
  // of fade distance, 4 of flags and 2 of type make 90.
  BlockReader_K in{block};
  bSphere_.center.x = in.F32();
  bSphere_.center.y = in.F32();
  bSphere_.center.z = in.F32();
  bSphere_.radius = in.F32();
  for (auto& row : bBox_.m)
    for (float& f : row) f = in.F32();
  fadeDist_ = in.F32();
  flags_ = in.U32();
  type_ = in.U16();
}

// BuildNonShared clones the template onto each node.
void Object_K::VisitLinks(LinkVisitor_K& visitor) { visitor.Visit(template_); }

bool Object_K::MarkHandles() {
  // When the base answers false, the template is not marked either.
  if (!ResourceObject_K::MarkHandles()) return false;
  if (ObjectDatas_K* t = template_.GetPtr()) t->MarkHandles();
  return true;
}

bool Object_K::SkipsDraw(const Object_K* object, const ObjectDatas_K* datas, long viewport) {
  if (!object) return true;
  const uint32_t data = datas ? datas->GetFlags() : 0;
  // The base bit is bit 12, so index 19 reaches bit 31, the top of the word; viewport 3 tests
  // 0x8000. An index outside 0 to 19 has no bit of its own, and only DF_HIDDEN can hide the node
  // there.
  const uint32_t inViewport = viewport >= 0 && viewport < 20 ? ObjectDatas_K::DF_HIDDEN_IN_VIEWPORT << viewport : 0;
  if (data & (ObjectDatas_K::DF_HIDDEN | inViewport)) return true;
  return !(object->GetFlags() & OF_DRAW) && !(data & ObjectDatas_K::DF_DRAWS_ITSELF);
}

// The hidden bits are not tested here, so SkipsDraw has to be asked first. The object draws before
// the data.
void Object_K::DrawNode(DrawInfo_K& info, Object_K* object, ObjectDatas_K* datas) {
  if (!object) return;
  if (object->GetFlags() & OF_DRAW) object->Draw(info, datas);
  if (datas && (datas->GetFlags() & ObjectDatas_K::DF_DRAWS_ITSELF)) datas->Draw(info);
}

void Object_K::Draw(DrawInfo_K&, ObjectDatas_K*) {}
void Object_K::DrawReceiveShadow(DrawInfo_K&, ObjectDatas_K*, long) {}
void Object_K::DrawCastingShadow(DrawInfo_K&, ObjectDatas_K*) {}

void Object_K::UpdateObject(SpatialNode_K* node, ObjectDatas_K*) {
  // Computed afresh from the shared local sphere, so repeated calls do not accumulate error.
  if (node) node->GetWorldSphere() = node->GetWorldMatrix() * bSphere_;
}

long Object_K::GetCollisionVLines(Node_K* node, ObjectDatas_K* datas, const Vec4f& line, ColLineResult_K& result,
                                  uint64_t wanted, uint64_t excluded) {
  // Forwarding to the virtual line query means a kind that overrides only GetCollisionLines
  // answers vertical lines too. A line of (2, 10, 3) with w = 4 runs from y = 10 down to y = 6.
  const Segment_K down(Vec3f(line.x, line.y, line.z), Vec3f(0, -1, 0), line.w);
  return GetCollisionLines(node, datas, down, result, wanted, excluded);
}

long Object_K::GetCollisionLines(Node_K*, ObjectDatas_K*, const Segment_K&, ColLineResult_K&, uint64_t, uint64_t) {
  return 0;
}
long Object_K::GetClingLines(Node_K*, ObjectDatas_K*, const Segment_K&, ClingLineResult_K&) { return 0; }
long Object_K::GetCollisionSphere(Node_K*, ObjectDatas_K*, const Sphere_K&, ColSphereResultArray_K&, uint64_t,
                                  uint64_t) {
  return 0;
}
long Object_K::GetCollisionMovingSphere(Node_K*, ObjectDatas_K*, const Capsule_K&, ColLineResult_K&, uint64_t,
                                        uint64_t) {
  return 0;
}
long Object_K::GetCollisionCapsule(Node_K*, ObjectDatas_K*, const Capsule_K&, ColCapsuleResultArray_K&, uint64_t,
                                   uint64_t) {
  return 0;
}
long Object_K::GetCollisionBoxes(Node_K*, ObjectDatas_K*, const Sphere_K&, BoxFlagArray_K&, uint64_t, uint64_t) {
  return 0;
}
long Object_K::GetCollisionTriangles(Node_K*, ObjectDatas_K*, const Sphere_K&, TriangleFlagArray_K&, uint64_t,
                                     uint64_t) {
  return 0;
}
long Object_K::GetCollisionSpheres(Node_K*, ObjectDatas_K*, const Sphere_K&, SphereFlagArray_K&, uint64_t,
                                   uint64_t) {
  return 0;
}
long Object_K::GetCollisions(Node_K*, ObjectDatas_K*, const Sphere_K&, const Vec3f&, float, ColLineResult_K*, long,
                             uint64_t, uint64_t) {
  return 0;
}

// ------------------------------------------------------------- ObjectDatas_K

void ObjectDatas_K::Load(void** cursor) {
  ClassManager_K* cm = gCore->ClassMgr;
  // A record found too short leaves the flags, the colour and the cursor as they were.
  if (cm && cm->LoadRoom(*cursor) < kRecordSize) {
    ConsoleSink_K::PrintErrorString(0, "ObjectDatas_K %s: the record is shorter than %lu bytes", GetDebugName(),
                                kRecordSize);
    return;
  }
  unsigned char block[kRecordSize];
  *cursor = Sys_K::MemCpyFrom(block, *cursor, kRecordSize);
  BlockReader_K in{block};
  flags_ = in.U32();
  dfltColor_.r = in.F32();
  dfltColor_.g = in.F32();
  dfltColor_.b = in.F32();
  dfltColor_.a = in.F32();
}

void ObjectDatas_K::UpdatePointers(Object_K*, long) {}

void ObjectDatas_K::Clone(ObjectDatas_KHdl& target, const Object_KHdl&) {
  ObjectDatas_K* t = target.GetPtr();
  if (!t) {
    ExceptionFonc_K("_ObjectDatasHdl.IsValid()", "ObjectDatas_K", __LINE__, "ObjectDatas_K::Clone");
    return;
  }
  t->dfltColor_ = dfltColor_;
  // The target's earlier flags are replaced, not merged: template flags of 0x100 give 0x108. A
  // hidden template therefore yields hidden clones.
  t->flags_ = flags_ | DF_CLONED;
  t->SetName(Name, false);
}

void ObjectDatas_K::Draw(DrawInfo_K&) {}
// The element index is ignored, so the data is hidden as a whole. UnHideObject clears both bits,
// whoever set them, but leaves the per-viewport bits alone.
void ObjectDatas_K::HideObject(long) { flags_ |= DF_HIDDEN | DF_HIDDEN_BY_REQUEST; }
void ObjectDatas_K::UnHideObject(long) { flags_ &= ~(DF_HIDDEN | DF_HIDDEN_BY_REQUEST); }
void ObjectDatas_K::SetShadowData(Node_K*, const Vec3f&, ColLineResult_K&, float) {}
void ObjectDatas_K::UpdateShadowData(Node_K*, const Vec3f&, float) {}
void ObjectDatas_K::UpdateReflectData(Node_K*, const Vec3f&) {}
void ObjectDatas_K::SetDfltColor(const Color& c) { dfltColor_ = c; }
void ObjectDatas_K::SetDfltColorNoAlpha(const Color& c) {
  dfltColor_.r = c.r;
  dfltColor_.g = c.g;
  dfltColor_.b = c.b;
}
void ObjectDatas_K::SetDfltColorAlpha(float a) { dfltColor_.a = a; }
void ObjectDatas_K::FreeLightCacheEntry(uint16_t) {}
