/*
 * Holds the object data of each level of a level of detail and, when there is one, the owned
 * ActorData_K with lighting, shadow and reflection values. Loading has two steps: Load reads
 * counts, links and values, and EndLoad resolves the links once their targets can be found. Colour
 * setters, marking and cloning pass down to the levels, while the lighting, shadow and reflection
 * methods work on the actor record and do little or nothing without one.
 */
#include "engine/scene/LodData_K.h"

#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Sys_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/Node_K.h"

namespace {

constexpr uint32_t kShadowCaster = 0x8000000;
constexpr unsigned long kShadowValues = 64;
constexpr unsigned long kLightValues = 52;

// Bytes left to read at the cursor. With no class manager it gives the largest value, so a size
// check does not fail for that reason; LoadRecord tests the manager itself.
unsigned long Room(const void* cursor) { return gCore->ClassMgr ? gCore->ClassMgr->LoadRoom(cursor) : ~0ul; }

float F32(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

}  // namespace

BaseObject_K* LodData_K::NewObject() { return NewObjectOf<LodData_K>(); }

LodData_K::~LodData_K() { delete actor_; }

void LodData_K::SetActorData(ActorData_K* actor) {
  // The record is owned, so the old one is deleted, but setting the same pointer again must not
  // free it.
  if (actor_ != actor) delete actor_;
  actor_ = actor;
}

void LodData_K::Drop() {
  levels_.Flush();
  further_.SetNull();
  SetActorData(nullptr);
}

void LodData_K::Load(void** cursor) {
  Drop();
  // A base record too short to read leaves the cursor where it was: reading
  // on from there would take its bytes for ours.
  const bool baseFits = Room(*cursor) >= kRecordSize;
  ObjectDatas_K::Load(cursor);
  if (!baseFits || !LoadRecord(cursor)) {
    ConsoleSink_K::PrintErrorString(0, "LodData_K %s: bad record, dropped", GetDebugName());
    Drop();
  }
}

bool LodData_K::LoadRecord(void** cursor) {
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return false;
  uint32_t n = 0;
  if (!cm->LoadU32(n, cursor)) return false;
  // The level links, the further link and the record byte must all fit.
  const unsigned long room = Room(*cursor);
  // Testing room < 5 first keeps room - 5 from wrapping below zero, and dividing avoids an
  // overflow in n * 4: with 25 bytes left, at most (25 - 5) / 4 = 5 levels pass.
  if (room < 5 || n > (room - 5) / 4 || n > static_cast<uint32_t>(levels_.kMaxSize)) return false;
  if (!levels_.SetSize(static_cast<long>(n), false)) return false;
  for (long i = 0; i < levels_.GetSize(); ++i) cm->LoadLink(levels_[i], cursor);
  cm->LoadLink(further_, cursor);
  uint8_t hasRecord = 0;
  *cursor = Sys_K::MemCpyFrom(&hasRecord, *cursor, 1);
  if (!hasRecord) return true;

  // One check covers the fixed part: 16 values of 4 bytes, the light flags, 13 light values, the
  // link and the receiver count, 128 bytes in all.
  if (Room(*cursor) < kShadowValues + 4 + kLightValues + 4 + 4) return false;
  auto* a = K_NEW("ActorData") ActorData_K;
  // Handed over before it is filled, so that on any later failure the Drop in Load frees it.
  SetActorData(a);
  uint32_t w[16];
  for (uint32_t& v : w) cm->LoadU32(v, cursor);
  a->localPoint = Vec3f(F32(w[0]), F32(w[1]), F32(w[2]));
  a->radius = F32(w[3]);
  a->worldPoint = Vec3f(F32(w[4]), F32(w[5]), F32(w[6]));
  a->spare0 = F32(w[7]);
  a->reflect = Vec4f(F32(w[8]), F32(w[9]), F32(w[10]), F32(w[11]));
  for (int i = 0; i < 4; ++i) a->spare[i] = F32(w[12 + i]);
  cm->LoadU32(a->light.lightFlags, cursor);
  uint32_t l[13];
  for (uint32_t& v : l) cm->LoadU32(v, cursor);
  LightValues_K& lv = a->light.values;
  lv.direction = Vec3f(F32(l[0]), F32(l[1]), F32(l[2]));
  lv.color = Color{F32(l[3]), F32(l[4]), F32(l[5]), F32(l[6])};
  lv.ambient = Color{F32(l[7]), F32(l[8]), F32(l[9]), F32(l[10])};
  lv.spare[0] = F32(l[11]);
  lv.spare[1] = F32(l[12]);
  cm->LoadLink(a->linked, cursor);

  uint32_t m = 0;
  if (!cm->LoadU32(m, cursor)) return false;
  // A receiver takes at least its three links and its index count.
  if (m > Room(*cursor) / 16 || m > static_cast<uint32_t>(a->receivers.kMaxSize)) return false;
  if (!a->receivers.SetSize(static_cast<long>(m), false)) return false;
  for (long r = 0; r < a->receivers.GetSize(); ++r) {
    ShadowReceiver_K& rec = a->receivers[r];
    for (BaseObject_KHdl& h : rec.hdl) cm->LoadLink(h, cursor);
    uint32_t k = 0;
    if (!cm->LoadU32(k, cursor)) return false;
    // The count is checked against the bytes really left, so the index reads below need no check
    // of their own.
    if (k > Room(*cursor) / 4 || k > static_cast<uint32_t>(rec.indices.kMaxSize)) return false;
    if (!rec.indices.SetSize(static_cast<long>(k), false)) return false;
    for (long i = 0; i < rec.indices.GetSize(); ++i) {
      uint32_t v = 0;
      cm->LoadU32(v, cursor);
      rec.indices[i] = static_cast<int32_t>(v);
    }
  }
  return true;
}

void LodData_K::EndLoad() {
  ObjectDatas_K::EndLoad();
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return;
  if (actor_) {
    if (!actor_->linked.IsNull()) cm->UpdateLink(actor_->linked);
    for (long r = 0; r < actor_->receivers.GetSize(); ++r)
      for (BaseObject_KHdl& h : actor_->receivers[r].hdl)
        if (!h.IsNull()) cm->UpdateLink(h);
  }
  for (long i = 0; i < levels_.GetSize(); ++i)
    if (!levels_[i].IsNull()) cm->UpdateLink(levels_[i]);
  if (!further_.IsNull()) cm->UpdateLink(further_);
}

// A copy clones every level's data.
void LodData_K::VisitLinks(LinkVisitor_K& visitor) {
  ObjectDatas_K::VisitLinks(visitor);
  for (long i = 0; i < levels_.GetSize(); ++i) visitor.Visit(levels_[i]);
  visitor.Visit(further_);
}

bool LodData_K::MarkHandles() {
  if (!ObjectDatas_K::MarkHandles()) return false;
  for (long i = 0; i < levels_.GetSize(); ++i)
    if (ObjectDatas_K* d = levels_[i].GetPtr()) d->MarkHandles();
  if (ObjectDatas_K* d = further_.GetPtr()) d->MarkHandles();
  return true;
}

void LodData_K::Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) {
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return;
  target = cm->NewObject(Name_K("LodData_K"), GetName());
  ObjectDatas_K::Clone(target, object);
  auto* copy = dynamic_cast<LodData_K*>(target.GetPtr());
  if (!copy) return;
  auto* lod = dynamic_cast<Lod_K*>(object.GetPtr());
  const long n = levels_.GetSize();
  if (!copy->levels_.SetSize(n, false)) return;
  for (long i = 0; i < n; ++i) {
    // Neighbouring levels that share one data object share one copy too: A, A, B becomes A', A',
    // B'. Equal levels that are not neighbours get a copy each.
    if (i > 0 && levels_[i] == levels_[i - 1]) {
      copy->levels_[i] = copy->levels_[i - 1];
      continue;
    }
    ObjectDatas_K* level = levels_[i].GetPtr();
    if (!level) continue;
    Object_KHdl levelObject;
    if (lod && i < lod->GetLevels().GetSize()) levelObject = lod->GetLevels()[i];
    level->Clone(copy->levels_[i], levelObject);
  }
  long shared = -1;
  // If further_ is also one of the levels, the copy must point at that level's copy; cloning it
  // again would split one object into two.
  for (long i = 0; i < n && shared < 0; ++i)
    if (!further_.IsNull() && further_ == levels_[i]) shared = i;
  if (shared >= 0) {
    copy->further_ = copy->levels_[shared];
  } else if (ObjectDatas_K* f = further_.GetPtr()) {
    f->Clone(copy->further_, lod ? lod->GetFurther() : Object_KHdl());
  }
  const uint32_t of = lod ? lod->GetFlags() : 0;
  if (of & Lod_K::OF_WANTS_LIGHTING) {
    copy->flags_ |= LDF_LIGHTING_RECORD;
    // The mask is compared as a whole, so the record is left out only when all its bits are set.
    // The copy starts with a fresh record, not with this one's values.
    if ((of & Lod_K::OF_NO_LIGHTING_RECORD) != Lod_K::OF_NO_LIGHTING_RECORD)
      copy->SetActorData(K_NEW("ActorData") ActorData_K);
  }
}

void LodData_K::SetDfltColor(const Color& c) {
  ObjectDatas_K::SetDfltColor(c);
  // The levels take the same colour as the base; further_ is not reached unless it is also a
  // level.
  for (long i = 0; i < levels_.GetSize(); ++i)
    if (ObjectDatas_K* d = levels_[i].GetPtr()) d->SetDfltColor(c);
}

void LodData_K::SetDfltColorNoAlpha(const Color& c) {
  ObjectDatas_K::SetDfltColorNoAlpha(c);
  for (long i = 0; i < levels_.GetSize(); ++i)
    if (ObjectDatas_K* d = levels_[i].GetPtr()) d->SetDfltColorNoAlpha(c);
}

void LodData_K::SetDfltColorAlpha(float a) {
  ObjectDatas_K::SetDfltColorAlpha(a);
  for (long i = 0; i < levels_.GetSize(); ++i)
    if (ObjectDatas_K* d = levels_[i].GetPtr()) d->SetDfltColorAlpha(a);
}

void LodData_K::SetLightingData(const LightData_KHdl& light) {
  if (!actor_) return;
  flags_ |= LDF_LIGHT_LINKED;
  if (!(actor_->light.lightFlags & LightData_K::LF_LINK_LOCKED)) actor_->linked = light;
}

long LodData_K::SetLightingData(const Vec3f& direction, const Vec3f& color, const Vec3f& ambient, bool) {
  if (!actor_) return 0;
  LightValues_K& v = actor_->light.values;
  v.direction = direction;
  v.color = Color{color.x, color.y, color.z, v.color.a};
  v.ambient = Color{ambient.x, ambient.y, ambient.z, v.ambient.a};
  return 1;
}

long LodData_K::SetLightingData(Node_K* actor, Node_K* from, float dt) {
  if (!actor_) return 0;
  actor_->SetLightingData(actor, from, dt);
  return 1;
}

void LodData_K::CopyLightningData(Node_K* source, Node_K* target) {
  // Meant to be called on the source's data: the light and fog links go from node to node, the
  // light values from record to record, and nothing changes unless both sides have a record.
  if (!actor_ || !source || !target) return;
  auto* other = dynamic_cast<LodData_K*>(target->GetObjectDatas());
  if (!other || !other->actor_) return;
  target->SetLight(source->GetLight());
  target->SetHFog(source->GetHFog());
  other->actor_->light.values = actor_->light.values;
}

void LodData_K::SetShadowData(Node_K* node, const Vec3f& pos, ColLineResult_K& ground, float size) {
  if (actor_) actor_->SetShadowData(node, pos, ground, size);
}

void LodData_K::UpdateShadowData(Node_K* node, const Vec3f& pos, float size) {
  // Refreshes a shadow only for a node flagged as a caster, and only while the record lists
  // receivers.
  if (!actor_ || !node || !(node->GetFlag() & kShadowCaster) || actor_->receivers.GetSize() == 0) return;
  actor_->UpdateShadow(node, pos, size);
}

void LodData_K::UpdateReflectData(Node_K* node, const Vec3f&) {
  if (!actor_ || !node || !(flags_ & LDF_REFLECT)) return;
  // worldPoint is kept in world space, so its local form must be worked out again when the node
  // moves.
  actor_->localPoint = node->GetInverseWorldMatrix().TransformPoint(actor_->worldPoint);
}

void LodData_K::HeritReflectData(Node_K* source, Node_K* target) {
  if (!target) return;
  auto* other = dynamic_cast<LodData_K*>(target->GetObjectDatas());
  if (!other) return;
  const uint32_t bits = flags_ & (LDF_REFLECT | LDF_REFLECT2);
  // The two reflection bits are replaced, not added, so a source without reflection also clears
  // them on the target.
  other->flags_ = (other->flags_ & ~(LDF_REFLECT | LDF_REFLECT2)) | bits;
  if (!bits || !actor_ || !other->actor_ || !source) return;
  other->actor_->reflect = actor_->reflect;
  // Going through world space keeps the point in place for both nodes. With unrotated, unscaled
  // nodes at x = 10 and x = 12, a local (0, 0, 1) becomes world (10, 0, 1) and then (-2, 0, 1) on
  // the target.
  const Vec3f world = source->GetWorldMatrix().TransformPoint(actor_->localPoint);
  other->actor_->localPoint = target->GetInverseWorldMatrix().TransformPoint(world);
}

void LodData_K::FlushShadowData() {
  if (actor_) actor_->FlushShadowData();
}
