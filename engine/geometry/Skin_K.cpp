/*
 * Loads and checks the weights that tie the vertices and normals of several point sets to skeleton
 * bones, and hands collision queries to the node's skeleton. Load reads bones, blends and still
 * unresolved links from the stream; EndLoad has to follow it, turning links and bone names into
 * live handles and node ids before the weight indices are checked. The animation and sound class
 * tables stay in their managers, filed under the pair of Name and resource_, so loading, linking,
 * marking and destruction must all use the same pair. Drawing and bounding-sphere updates do
 * nothing here.
 */
#include "engine/geometry/Skin_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/ClassNameResManager_K.h"
#include "engine/geometry/BoundedCursor_K.h"
#include "engine/geometry/CollisionTools_K.h"
#include "engine/geometry/MeshServices_K.h"
#include "engine/geometry/Points_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/geometry/SurfaceServices_K.h"

BaseObject_K* Skin_K::NewObject() { return NewObjectOf<Skin_K>(); }

Skin_K::Skin_K() {
  type_ = OBJ_TYPE_SKIN;
  flags_ |= OF_KIND_ON;
}

// The class tables belong to the two managers, so they are taken out by the pair they were filed
// under while Name and resource_ are still valid. A manager that does not exist is passed over.
Skin_K::~Skin_K() {
  const MeshServices_K& services = MeshServices_K::Get();
  if (ClassNameResManager_K* anim = services.GetAnimationMgr()) anim->RemoveClassId(Name, resource_);
  if (ClassNameResManager_K* sound = services.GetSoundMgr()) sound->RemoveClassId(Name, resource_);
  FreeWeights();
  vertexSets_.Flush();
  reserved_.Flush();
}

// Works from the inside out: the weight lists of a blend, then the bone's blends, then the bones.
// The vertex sets are left alone, which lets EndLoad drop bad weights and keep the links.
void Skin_K::FreeWeights() {
  for (long b = 0; b < bones_.GetSize(); ++b) {
    auto& blends = bones_[b].blends;
    for (long i = 0; i < blends.GetSize(); ++i) {
      blends[i].vertices.Flush();
      blends[i].normals.Flush();
    }
    blends.Flush();
  }
  bones_.Flush();
}

void Skin_K::Clean() {
  Object_K::Clean();
  for (long b = 0; b < bones_.GetSize(); ++b) {
    auto& blends = bones_[b].blends;
    for (long i = 0; i < blends.GetSize(); ++i) {
      blends[i].vertices.Flush();
      blends[i].normals.Flush();
    }
    blends.Flush();
  }
  // Their storage stays for the next load.
  bones_.Empty();
  vertexSets_.Empty();
  reserved_.Empty();
}

// ------------------------------------------------------------------- loading

namespace {

// A weight takes 8 bytes, a 4-byte index and a 4-byte float, which is what bounds the count before
// anything is allocated. A failed allocation also clears in.ok, so the cursor itself records the
// failure. Indices are not checked here because the sets they point into are not resolved yet.
bool ReadWeights(BoundedCursor_K& in, DynArray_K<BlendVtx_K, 32, 0, 1, 4>& out) {
  const uint32_t n = in.Count(8, Points_K::kMaxElements);
  if (!in.ok || !out.SetSize(static_cast<long>(n), false)) return in.ok = false;
  for (uint32_t i = 0; i < n; ++i) {
    out[i].vertex = in.S32();
    out[i].weight = in.F32();
  }
  return in.ok;
}

}  // namespace

// Reads in stream order: vertex-set links, reserved records, then bones with their blends. The
// reason is set ahead of the step it describes, so a plain return false leaves the right kind of
// text for the caller to report. A failure can leave the arrays half filled; Load empties them.
bool Skin_K::LoadSkin(BoundedCursor_K& in, const char*& why) {
  why = "vertex-set count beyond the record";
  uint32_t n = in.Count(4, static_cast<uint32_t>(vertexSets_.kMaxSize));
  if (!in.ok || !vertexSets_.SetSize(static_cast<long>(n), false)) return false;
  for (uint32_t i = 0; i < n; ++i) vertexSets_[i].SetWord(in.U32());
  why = "reserved records beyond the record";
  n = in.Count(8, static_cast<uint32_t>(reserved_.kMaxSize));
  if (!in.ok || !reserved_.SetSize(static_cast<long>(n), false)) return false;
  for (uint32_t i = 0; i < n; ++i) in.Bytes(reserved_[i].bytes, 8);
  why = "bones beyond the record";
  // A bone takes at least its name and its blend count.
  n = in.Count(8, static_cast<uint32_t>(bones_.kMaxSize));
  if (!in.ok || !bones_.SetSize(static_cast<long>(n), false)) return false;
  for (uint32_t b = 0; b < n; ++b) {
    Bone_K& bone = bones_[b];
    // Holds the id of the bone's name until EndLoad replaces it with a node id.
    bone.node = in.S32();
    // A blend takes at least its set index and its two counts.
    const uint32_t c = in.Count(10, static_cast<uint32_t>(bone.blends.kMaxSize));
    if (!in.ok || !bone.blends.SetSize(static_cast<long>(c), false)) return false;
    for (uint32_t k = 0; k < c; ++k) {
      ObjectBlend& blend = bone.blends[k];
      blend.vertexSet = in.S16();
      why = "weights beyond the record";
      if (!ReadWeights(in, blend.vertices) || !ReadWeights(in, blend.normals)) return false;
    }
  }
  why = "the class-table flag beyond the record";
  return in.ok;
}

// Without a manager the table must still be stepped over, or the next table would be read from the
// wrong place. The product is taken in 64 bits: a count of 0x20000000 times 8 would wrap to 0 in
// 32 bits.
bool Skin_K::LoadTable(ClassNameResManager_K* mgr, void** cursor) {
  if (mgr) return mgr->Load(Name, resource_, cursor);
  BoundedCursor_K in(cursor, SurfaceServices_K::Get().GetClassMgr());
  const uint32_t n = in.Count(8, ~0u);
  return in.ok && in.Skip(8ull * n);
}

void Skin_K::Load(void** cursor) {
  Object_K::Load(cursor);
  FreeWeights();
  vertexSets_.Flush();
  reserved_.Flush();
  tables_ = false;
  const ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr();
  // Must be set before the class tables are read, as LoadTable files them under it.
  resource_ = cm ? cm->GetRecName(Handle) : Name_K();
  BoundedCursor_K in(cursor, cm);
  const char* why = "";
  bool ok = LoadSkin(in, why);
  if (ok) {
    const uint8_t withTables = in.U8();
    ok = in.ok;
    if (ok && withTables) {
      const MeshServices_K& services = MeshServices_K::Get();
      why = "a class table that does not hold together";
      // The animation table comes first in the stream and the sound table second, so the order of
      // the calls matters.
      ok = LoadTable(services.GetAnimationMgr(), cursor) && LoadTable(services.GetSoundMgr(), cursor);
      tables_ = services.GetAnimationMgr() || services.GetSoundMgr();
    }
  }
  if (ok) return;
  // A refused record leaves a skin with no weights, sets or reserved records, and the rest of its
  // bytes are skipped.
  MeshServices_K::ReportRefused("Skin_K", *this, why);
  FreeWeights();
  vertexSets_.Flush();
  reserved_.Flush();
  in.SkipRest();
}

// Has to run once per Load: a second run would take the node ids stored in the bones for name ids.
void Skin_K::EndLoad() {
  Object_K::EndLoad();
  ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr();
  // The links still hold the raw words of the stream. With no class manager to resolve them they
  // are nulled, and CheckWeights then refuses any blend that uses one.
  for (long i = 0; i < vertexSets_.GetSize(); ++i) {
    if (cm)
      cm->UpdateLink(vertexSets_[i]);
    else
      vertexSets_[i].SetNull();
  }
  const MeshServices_K& services = MeshServices_K::Get();
  // The row is not used afterwards; the call serves to learn whether the animation manager knows
  // this pair.
  long row = -1;
  if (ClassNameResManager_K* anim = services.GetAnimationMgr(); anim && anim->GetClassID(Name, resource_, row, false)) {
    anim->UpdateLinks(Name, resource_);
    if (ClassNameResManager_K* sound = services.GetSoundMgr()) sound->UpdateLinks(Name, resource_);
  }
  const SkelServices_K* skel = Skel_K::GetServices();
  for (long b = 0; b < bones_.GetSize(); ++b) {
    Name_K name;
    if (cm)
      cm->GetNameFromId(static_cast<uint32_t>(bones_[b].node), name);
    else
      name = Name_K::FromID(static_cast<uint32_t>(bones_[b].node));
    // Skeletons index their bones by the same node ids, so this number finds the matching bone in
    // whichever skeleton the node carries. It is -1 when the service is absent.
    bones_[b].node = static_cast<int32_t>(skel && skel->NodeId ? skel->NodeId(name) : -1);
  }
  // Comes after the links are resolved, since the check needs the real sizes of the sets. One bad
  // index drops the weights of all bones, not just its own.
  if (const char* why = CheckWeights()) {
    MeshServices_K::ReportRefused("Skin_K", *this, why);
    FreeWeights();
  }
}

// Returns null when every index is in range, otherwise the reason for the first failure. For a set
// of 100 vertices, indices 0 to 99 pass and 100 or -1 is refused. Normals are measured against
// their own count, which may differ from that of the vertices.
const char* Skin_K::CheckWeights() const {
  for (long b = 0; b < bones_.GetSize(); ++b) {
    const auto& blends = bones_[b].blends;
    for (long k = 0; k < blends.GetSize(); ++k) {
      const ObjectBlend& blend = blends[k];
      if (blend.vertexSet < 0 || blend.vertexSet >= vertexSets_.GetSize())
        return "a weight names a vertex set beyond the skin's";
      // The cast gives null both for a link that resolved to nothing and for an object that is not
      // a point set, so the two share one reason.
      auto* set = dynamic_cast<Points_K*>(Object_KHdl(vertexSets_[blend.vertexSet]).GetPtr());
      if (!set) return "a weight names a vertex set that is not loaded";
      const long nv = set->GetVertices().GetSize();
      const long nn = set->GetNbNormals();
      for (long i = 0; i < blend.vertices.GetSize(); ++i)
        if (blend.vertices[i].vertex < 0 || blend.vertices[i].vertex >= nv)
          return "a weight names a vertex beyond its set";
      for (long i = 0; i < blend.normals.GetSize(); ++i)
        if (blend.normals[i].vertex < 0 || blend.normals[i].vertex >= nn)
          return "a weight names a normal beyond its set";
    }
  }
  return nullptr;
}

// When the base class answers false, neither the vertex sets nor the handles in the class tables
// are marked from here.
bool Skin_K::MarkHandles() {
  if (!Object_K::MarkHandles()) return false;
  if (ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr())
    for (long i = 0; i < vertexSets_.GetSize(); ++i)
      if (!vertexSets_[i].IsNull()) cm->MarkHandles(vertexSets_[i]);
  const MeshServices_K& services = MeshServices_K::Get();
  if (ClassNameResManager_K* anim = services.GetAnimationMgr()) anim->MarkHandlesFromClass(Name, resource_);
  if (ClassNameResManager_K* sound = services.GetSoundMgr()) sound->MarkHandlesFromClass(Name, resource_);
  return true;
}

void Skin_K::Draw(DrawInfo_K&, ObjectDatas_K*) {}

void Skin_K::UpdateBSphere(const ObjectDatas_KHdl&) {}

// ----------------------------------------------------------------- collision

namespace {

// The families that let a query through to the skeleton. A query for contact spheres alone
// (0x2000) stops at this test, while 0x2800 passes through its box bit and reaches the skeleton
// with its masks unchanged.
constexpr uint32_t kSkinLists = COLHI_SKEL_BOXES | COLHI_SKEL_NAMED_SPHERES;

}  // namespace

long Skin_K::GetCollisionLines(Node_K* node, ObjectDatas_K* datas, const Segment_K& segment, ColLineResult_K& result,
                               uint64_t wanted, uint64_t excluded) {
  // The node's world sphere is tested first, sparing the skeleton's per-volume tests for a segment
  // that misses it.
  if (!node || !SegmentVsSphere(segment, MeshServices_K::Get().GetWorldSphere(node))) return 0;
  if (!(ColMaskHigh(wanted) & kSkinLists)) return 0;
  auto* skel = dynamic_cast<Skel_K*>(datas);
  // The skeleton is itself the node's data and does not read that argument, hence the null. Data
  // that is missing or is not a skeleton gives 0 hits.
  return skel ? skel->GetCollisionLines(node, nullptr, segment, result, wanted, excluded) : 0;
}

long Skin_K::GetCollisionSphere(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere,
                                ColSphereResultArray_K& results, uint64_t wanted, uint64_t excluded) {
  // Unlike the line query, this one makes no test against the node's world sphere before going to
  // the skeleton.
  if (!node || !(ColMaskHigh(wanted) & kSkinLists)) return 0;
  auto* skel = dynamic_cast<Skel_K*>(datas);
  return skel ? skel->GetCollisionSphere(node, nullptr, sphere, results, wanted, excluded) : 0;
}

// A moving sphere never hits a skin: the result is left untouched and the answer is 0 whatever the
// masks.
long Skin_K::GetCollisionMovingSphere(Node_K*, ObjectDatas_K*, const Capsule_K&, ColLineResult_K&, uint64_t,
                                      uint64_t) {
  return 0;
}
