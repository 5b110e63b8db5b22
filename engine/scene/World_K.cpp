#include "engine/scene/World_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/program/Console_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/MaterialManager_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/RecordCursor_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/WorldManager_K.h"

namespace {

constexpr uint32_t kFlareType = 19;

void Resolve(BaseObject_KHdl& h) {
  if (gData.ClassMgr && !h.IsNull()) gData.ClassMgr->UpdateLink(h);
}

void Mark(const BaseObject_KHdl& h) {
  if (!h.IsNull()) gData.ClassMgr->MarkHandles(h);
}

// A stored list of links: the array takes the stored count, new slots null.
template <class A>
bool LoadLinkList(RecordCursor_K& in, A& list) {
  uint32_t n = 0;
  if (!in.Count(n, 4) || !list.SetSize(static_cast<long>(n), false)) return false;
  for (uint32_t i = 0; i < n; ++i) list[i] = in.Link();
  return in.ok;
}

bool LoadLongList(RecordCursor_K& in, DynArray_K<long>& list) {
  uint32_t n = 0;
  if (!in.Count(n, 4) || !list.SetSize(static_cast<long>(n), false)) return false;
  for (uint32_t i = 0; i < n; ++i) list[i] = static_cast<int32_t>(in.U32());
  return in.ok;
}

}  // namespace

World_K* World_KHdl::GetPtr() const {
  if (IsNull() || !gData.ClassMgr) return nullptr;
  return dynamic_cast<World_K*>(gData.ClassMgr->GetPtr(*this));
}

ManipulatorSceneDraw_K* ManipulatorSceneDraw_KHdl::GetPtr() const {
  if (IsNull() || !gData.ClassMgr) return nullptr;
  return dynamic_cast<ManipulatorSceneDraw_K*>(gData.ClassMgr->GetPtr(*this));
}

BaseObject_K* World_K::NewObject() { return NewObjectOf<World_K>(); }

World_K::World_K() = default;

World_K::~World_K() {
  if (gData.SystemDatas && gameObj_.GetPtr()) gData.SystemDatas->RemoveExtGameObj(gameObj_);
  for (auto& l : debugLists_) l.Flush();
  for (long v = 0; v < kNbViewports; ++v) {
    savedZones_[v].Flush();
    savedOccluded_[v].Flush();
  }
  sceneDraws_.Flush();
  subWorlds_.Flush();
  noFrustrum_.Flush();
  noOccluder_.Flush();
  nodes_.Flush();
  graphs_.Flush();
  anims_.Flush();
}

// ------------------------------------------------------------------ loading

bool World_K::LoadFixedList(RecordCursor_K& in, BaseObject_KHdl* list, long& count, const char* what) {
  uint32_t n = 0;
  count = 0;
  if (!in.Count(n, 4)) return false;
  if (n > static_cast<uint32_t>(kMaxFixed)) {
    Console_K::PrintErrorString(0, "World_K %s: %u %s in the record, only the first %ld kept", GetDebugName(), n,
                                what, kMaxFixed);
  }
  for (uint32_t i = 0; i < n; ++i) {
    const BaseObject_KHdl h = in.Link();
    if (i < static_cast<uint32_t>(kMaxFixed)) list[count++] = h;
  }
  return in.ok;
}

bool World_K::LoadSubWorld(RecordCursor_K& in, SubWorldData_K& e) {
  e.kind = in.U32();
  e.reserved0 = in.U32();
  e.id = in.U32();
  for (uint32_t& w : e.reserved1) w = in.U32();
  if (!in.ok || !e.range.Load(in.cursor)) return in.ok = false;
  uint32_t n = 0;
  if (!in.Count(n, 1)) return false;
  std::memset(e.name, 0, sizeof e.name);
  if (n > SubWorldData_K::kNameSize) {
    Console_K::PrintErrorString(0, "World_K %s: sub-world name of %u bytes cut to %lu", GetDebugName(), n,
                                SubWorldData_K::kNameSize - 1);
    in.Bytes(e.name, SubWorldData_K::kNameSize - 1);
    in.Skip(n - (SubWorldData_K::kNameSize - 1));
  } else {
    in.Bytes(e.name, n);
  }
  e.name[SubWorldData_K::kNameSize - 1] = 0;
  return LoadLongList(in, e.related) && LoadLongList(in, e.linked) && LoadLongList(in, e.excludes);
}

void World_K::Load(void** cursor) {
  RecordCursor_K in(cursor);
  bool ok = LoadLinkList(in, nodes_);
  root_ = in.Link();
  if (in.ok) {
    displayGrid_.Load(cursor);
    collisionGrid_.Load(cursor);
  }
  ok = ok && in.ok && LoadLinkList(in, anims_);
  ok = ok && LoadFixedList(in, cameraZones_, nbCameraZones_, "camera zones");
  ok = ok && LoadLinkList(in, graphs_);
  ok = ok && LoadFixedList(in, occluders_, nbOccluders_, "occluders");
  ok = ok && LoadFixedList(in, third_, nbThird_, "linked objects");
  uint32_t n = 0;
  // The smallest entry: six words, an empty range, a name size and three empty lists.
  ok = ok && in.Count(n, 24 + 32 + 4 + 12) && subWorlds_.SetSize(static_cast<long>(n), false);
  for (uint32_t i = 0; ok && i < n; ++i) ok = LoadSubWorld(in, subWorlds_[i]);
  warp_ = in.Link();
  gameObj_ = in.Link();
  background_[0] = in.Link();
  background_[1] = in.Link();
  if (ok && in.ok) return;
  Console_K::PrintErrorString(0, "World_K %s: the world record does not hold together, world left empty",
                              GetDebugName());
  nodes_.Flush();
  root_.SetNull();
  anims_.Flush();
  nbCameraZones_ = nbOccluders_ = nbThird_ = 0;
  graphs_.Flush();
  subWorlds_.Flush();
  warp_.SetNull();
  gameObj_.SetNull();
  background_[0].SetNull();
  background_[1].SetNull();
}

void World_K::EndLoad() {
  ResourceObject_K::EndLoad();
  for (long i = 0; i < nodes_.GetSize(); ++i) Resolve(nodes_[i]);
  Resolve(root_);
  displayGrid_.EndLoad();
  collisionGrid_.EndLoad();
  for (long i = 0; i < anims_.GetSize(); ++i) Resolve(anims_[i]);
  for (long i = 0; i < nbCameraZones_; ++i) Resolve(cameraZones_[i]);
  for (long i = 0; i < graphs_.GetSize(); ++i) Resolve(graphs_[i]);
  for (long i = 0; i < nbOccluders_; ++i) Resolve(occluders_[i]);
  for (long i = 0; i < nbThird_; ++i) Resolve(third_[i]);
  Resolve(warp_);
  Resolve(gameObj_);
  Resolve(background_[0]);
  Resolve(background_[1]);
  if (gData.SystemDatas && gameObj_.GetPtr()) gData.SystemDatas->AddExtGameObj(gameObj_);
}

void World_K::AfterEndLoad() {}

void World_K::LoadDone() {
  if (gData.WorldMgr) gData.WorldMgr->AddWorld(World_KHdl(GetHandle()));
  NoClippingRoot(root_, true);
  if (Node_K* root = root_.GetPtr()) root->EnableFlag(Node_K::NF_LIGHTING_CHANGED);
  UpdateLighting(true);
  UpdateLodData();
}

bool World_K::MarkHandles() {
  if (!ResourceObject_K::MarkHandles()) return false;
  Mark(root_);
  Mark(background_[0]);
  Mark(background_[1]);
  for (long i = 0; i < nodes_.GetSize(); ++i) Mark(nodes_[i]);
  for (long i = 0; i < anims_.GetSize(); ++i) Mark(anims_[i]);
  for (long i = 0; i < nbCameraZones_; ++i) Mark(cameraZones_[i]);
  for (long i = 0; i < graphs_.GetSize(); ++i) Mark(graphs_[i]);
  for (long i = 0; i < nbOccluders_; ++i) Mark(occluders_[i]);
  for (long i = 0; i < nbThird_; ++i) Mark(third_[i]);
  Mark(warp_);
  Mark(gameObj_);
  for (long i = 0; i < noFrustrum_.GetSize(); ++i) Mark(noFrustrum_[i]);
  for (long i = 0; i < subWorlds_.GetSize(); ++i) Mark(subWorlds_[i].subWorld);
  for (long i = 0; i < sceneDraws_.GetSize(); ++i) Mark(sceneDraws_[i]);
  return true;
}

// ------------------------------------------------------------- frame, reset

void World_K::Update(float dt) {
  UpdateAnims(dt);
  UpdateLighting(false);
  if (Node_K* root = root_.GetPtr()) root->Update();
  if (Warp_K* warp = warp_.GetPtr()) warp->Update();
}

void World_K::Reset() {
  ResetAnimFrames();
  UpdateLighting(false);
  if (gData.MaterialMgr) gData.MaterialMgr->Reset();
  for (long i = 0; i < graphs_.GetSize(); ++i)
    if (Graph_K* g = graphs_[i].GetPtr()) g->Reset();
  for (long i = 0; i < nbCameraZones_; ++i)
    if (CameraZone_K* z = cameraZones_[i].GetPtr()) z->Reset();
  for (long i = 0; i < nbOccluders_; ++i)
    if (Occluder_K* o = occluders_[i].GetPtr()) o->Reset();
  for (long i = 0; i < sceneDraws_.GetSize(); ++i)
    if (ManipulatorSceneDraw_K* m = sceneDraws_[i].GetPtr()) m->Reset();
}

void World_K::ActionOnActivate() {
  displayGrid_.active = 1;
  collisionGrid_.active = 1;
  for (long i = 0; i < sceneDraws_.GetSize(); ++i)
    if (ManipulatorSceneDraw_K* m = sceneDraws_[i].GetPtr()) m->Activate();
}

void World_K::ActionOnDeactivate() {
  displayGrid_.active = 0;
  collisionGrid_.active = 0;
  for (long i = 0; i < sceneDraws_.GetSize(); ++i)
    if (ManipulatorSceneDraw_K* m = sceneDraws_[i].GetPtr()) m->Deactivate();
}

void World_K::Assume() {}

void World_K::AddManipulatorSceneDraw(const ManipulatorSceneDraw_KHdl& m) {
  if (sceneDraws_.Contains(m) < 0) sceneDraws_.Add(m);
}

// ----------------------------------------------------------------- searches

Node_KHdl World_K::GetNodeByName(const Name_K& name) const {
  Node_KHdl found;
  if (Node_K* root = root_.GetPtr()) root->GetByName(name, found, false);
  if (found.IsValid()) return found;
  for (long i = 0; i < nodes_.GetSize(); ++i) {
    Node_K* n = nodes_[i].GetPtr();
    if (n && n->GetName() == name) return nodes_[i];
  }
  return Node_KHdl();
}

Node_KHdl World_K::GetNodeByObjectName(const Name_K& name) const {
  Node_KHdl found;
  if (Node_K* root = root_.GetPtr()) root->GetByObjectName(name, found, false);
  return found.IsValid() ? found : Node_KHdl();
}

long World_K::GetNodesByObjectType(NodeArray_K& out, long type) const {
  out.Flush();
  if (Node_K* root = root_.GetPtr()) root->GetByObjectType(out, type, false);
  return out.GetSize();
}

long World_K::GetObjectByType(DynArray_K<Object_KHdl>& out, long type) const {
  NodeArray_K nodes;
  GetNodesByObjectType(nodes, type);
  const long first = out.GetSize();
  for (long i = 0; i < nodes.GetSize(); ++i) {
    Node_K* n = nodes[i].GetPtr();
    Object_K* o = n ? n->GetObject() : nullptr;
    if (!o) continue;
    bool seen = false;
    for (long j = first; j < out.GetSize() && !seen; ++j) seen = out[j].GetPtr() == o;
    if (!seen) out.Add(Object_KHdl(o->GetHandle()));
  }
  return out.GetSize() - first;
}

// -------------------------------------------------------- no-clipping lists

bool World_K::RemoveFirst(NodeArray_K& list, const Node_KHdl& node) {
  const long i = list.Contains(node);
  if (i < 0) return false;
  list.Remove(i);
  return true;
}

void World_K::NoFrustrumClipping(const Node_KHdl& node, bool add) {
  if (!add) {
    RemoveFirst(noFrustrum_, node);
    return;
  }
  Node_K* n = node.GetPtr();
  if (!n) return;
  n->UnRef();
  n->EnableFlag(Node_K::NF_NO_COLLISION_GRID | Node_K::NF_NO_DISPLAY_GRID);
  if (noFrustrum_.Contains(node) < 0) noFrustrum_.Add(node);
}

void World_K::NoOccluderClipping(const Node_KHdl& node, bool add) {
  if (!add) {
    RemoveFirst(noOccluder_, node);
    return;
  }
  Node_K* n = node.GetPtr();
  if (!n) return;
  n->UnRef();
  n->EnableFlag(Node_K::NF_NO_DISPLAY_GRID);
  if (noOccluder_.Contains(node) < 0) noOccluder_.Add(node);
  n->Ref(this, n->GetObject());
}

void World_K::NoClippingRoot(const Node_KHdl& node, bool add) {
  Node_K* n = node.GetPtr();
  if (!n) return;
  NodeArray_K found;
  n->GetByObjectType(found, kFlareType, false);
  for (long i = 0; i < found.GetSize(); ++i) NoFrustrumClipping(found[i], add);
  found.Flush();
  n->GetNodesFromFlag(found, Node_K::NF_NO_CLIPPING, 0, false);
  for (long i = 0; i < found.GetSize(); ++i) NoOccluderClipping(found[i], add);
}

void World_K::UnRef(const Node_KHdl& node) {
  Node_K* n = node.GetPtr();
  if (n && (n->GetFlag() & Node_K::NF_WORLD_ANIMATED)) RemoveAnimation(GetAnimationOnNode(node, false));
  RemoveFirst(noFrustrum_, node);
  RemoveFirst(noOccluder_, node);
}

Node_K* World_K::GetPermanentNode() { return Node_KHdl(background_[0]).GetPtr(); }

// ------------------------------------------------------------- camera zones

bool World_K::AddCameraZone(const CameraZone_KHdl& zone) {
  if (nbCameraZones_ >= kMaxFixed) return false;
  cameraZones_[nbCameraZones_++] = zone;
  return true;
}

bool World_K::GetCameraZone(const Vec3f& pos, CameraZoneData_K& data, long index) {
  for (long i = nbCameraZones_ - 1; i >= 0; --i) {
    if (index >= 0 && index != i) continue;
    CameraZone_K* z = cameraZones_[i].GetPtr();
    if (z && z->GetCameraZoneData(pos, data)) {
      data.zone = cameraZones_[i];
      return true;
    }
  }
  return false;
}

CameraZone_KHdl World_K::GetCameraZoneSphere(Sphere_K& sphere) {
  if (nbCameraZones_ <= 0) return CameraZone_KHdl();
  const CameraZone_KHdl& last = cameraZones_[nbCameraZones_ - 1];
  if (CameraZone_K* z = last.GetPtr()) sphere = z->GetBoundingSphere();
  return last;
}

bool World_K::GetCameraFromNode(const Node_KHdl& node, const Vec3f& offset, CameraZoneInterpolData_K& out) {
  Node_K* n = node.GetPtr();
  if (!n) return false;
  const Vec3f pos = n->GetWorldTranslation();
  const Vec3f target = pos + offset;
  for (long i = nbCameraZones_ - 1; i >= 0; --i) {
    CameraZone_K* z = cameraZones_[i].GetPtr();
    CameraZoneData_K data;
    if (z && z->GetCameraZoneData(target, data)) return z->GetCameraZoneInterpol(pos, target, data, out);
  }
  return false;
}

// --------------------------------------------------- animation and lighting

void World_K::UpdateAnims(float dt) {
  for (long i = 0; i < anims_.GetSize(); ++i)
    if (AnimFrame_K* a = anims_[i].GetPtr()) a->UpdateMessage(dt);
  for (long i = 0; i < anims_.GetSize(); ++i)
    if (AnimFrame_K* a = anims_[i].GetPtr()) a->Update();
  if (Warp_K* warp = warp_.GetPtr()) warp->UpdateAnims(dt);
}

void World_K::ResetAnimFrames() {
  for (long i = 0; i < anims_.GetSize(); ++i)
    if (AnimFrame_K* a = anims_[i].GetPtr()) a->ResetAnim();
  if (Warp_K* warp = warp_.GetPtr()) warp->ResetAnimFrames();
}

void World_K::AddAnimation(const AnimFrame_KHdl& anim) {
  if (anims_.Contains(anim) < 0) anims_.Add(anim);
}

bool World_K::RemoveAnimation(const AnimFrame_KHdl& anim) {
  const long i = anims_.Contains(anim);
  if (anim.IsNull() || i < 0) return false;
  if (AnimFrame_K* a = anim.GetPtr())
    if (gData.SoundMgr) gData.SoundMgr->StopSoundOnNode(a->GetNode(), false);
  anims_.Remove(i);
  return true;
}

AnimFrame_KHdl World_K::GetAnimationOnNode(const Node_KHdl& node, bool) const {
  for (long i = 0; i < anims_.GetSize(); ++i) {
    AnimFrame_K* a = anims_[i].GetPtr();
    if (a && a->GetNode() == node) return anims_[i];
  }
  return AnimFrame_KHdl();
}

bool World_K::StartAnimationOnNode(const Node_KHdl& node) {
  AnimFrame_K* a = GetAnimationOnNode(node, false).GetPtr();
  if (!a) return false;
  a->DoStart(0.0f, 0.0f, -1);
  return true;
}

void World_K::UpdateLighting(bool initial) {
  Node_K* root = root_.GetPtr();
  if (!root || !(root->GetFlag() & Node_K::NF_LIGHTING_CHANGED)) return;
  LightData_K* light = initial ? nullptr : root->GetFirstDLight();
  if (!light && gData.SystemDatas) light = gData.SystemDatas->GetDefaultLight();
  HFogData_K* fog = initial ? nullptr : root->GetFirstHFog();
  root->SetLighting(light, fog, false);
  root->DisableFlag(Node_K::NF_LIGHTING_CHANGED);
}

namespace {
// Node flags of the probes: the collidable flag kept while the node's own
// collision is off, and the mark of a node that casts a shadow.
constexpr unsigned long kCollidableSaved = 0x8000;
constexpr unsigned long kShadowCaster = 0x8000000;
// Hit surfaces whose primitive flags carry these take no shadow, or make the
// caster's data reflect.
constexpr uint32_t kSurfaceNoShadow = 0x200;
constexpr uint32_t kSurfaceReflect = 0x40;
constexpr uint32_t kDataShadowReflect = 0x20;
constexpr float kGroundRaise = 0.5f;
constexpr float kShadowRaise = 0.1f;
constexpr float kProbeLength = 10.0f;
}  // namespace

void World_K::UpdateLodData() {
  const uint64_t wanted = ColMask(0x360, 0x2);
  const uint64_t excluded = ColMask(0x2, 0x8);
  const Vec3f down(0, -1, 0);
  NodeArray_K nodes;
  GetNodesByObjectType(nodes, OBJ_TYPE_LOD);
  for (long i = 0; i < nodes.GetSize(); ++i) {
    Node_K* node = nodes[i].GetPtr();
    auto* lod = node ? dynamic_cast<Lod_K*>(node->GetObject()) : nullptr;
    auto* data = node ? dynamic_cast<LodData_K*>(node->GetObjectDatas()) : nullptr;
    if (!lod || !data || !data->GetActorData()) continue;
    // The node must not stop its own probes.
    if (node->GetFlag() & Node_K::NF_COLLIDABLE) node->EnableFlag(kCollidableSaved);
    node->DisableFlag(Node_K::NF_COLLIDABLE);

    const Vec3f at = node->GetWorldTranslation();
    ColLineResult_K ground;
    if (GetCollisionLines(Segment_K(Vec3f(at.x, at.y + kGroundRaise, at.z), down, kProbeLength), ground, wanted,
                          excluded) &&
        ground.node && data->SetLightingData(node, ground.node, 0.0f))
      node->SetLight(ground.node->GetLight());

    Sphere_K sphere;
    if (lod->GetWorldShadowSphere(node, sphere)) {
      const Vec3f c = sphere.center;
      ColLineResult_K shadow;
      if (GetCollisionLines(Segment_K(Vec3f(c.x, c.y + kShadowRaise, c.z), down, kProbeLength), shadow, wanted,
                            excluded)) {
        data->SetShadowData(node, c, shadow, sphere.radius);
        const uint32_t surface = ColMaskLow(shadow.flags);
        if (surface & kSurfaceNoShadow) node->DisableFlag(kShadowCaster);
        if (surface & kSurfaceReflect) data->SetFlags(data->GetFlags() | kDataShadowReflect);
      }
    }

    if (node->GetFlag() & kCollidableSaved) node->EnableFlag(Node_K::NF_COLLIDABLE);
    node->DisableFlag(kCollidableSaved);
  }
}

// ------------------------------------------------------ collision queries
//
// Candidates come from the collision grid into a zone; the ones still
// collidable are each put the same question; the world combines the answers
// but tests no geometry itself.

namespace {

constexpr unsigned long kCollidable = Node_K::NF_COLLIDABLE;
constexpr unsigned long kHidden = Node_K::NF_HIDDEN;

bool StopAtFirst(uint64_t wanted) { return (ColMaskHigh(wanted) & COLHI_STOP_AT_FIRST) != 0; }
bool MergeSpheres(uint64_t wanted) { return (ColMaskHigh(wanted) & COLHI_MERGE_SPHERES) != 0; }

// Whether the entry's node is asked now: collidable at the time of the visit,
// and, when the query reads it, listed as meeting the zone's circle.
bool Asked(const SeadZoneData_K& d, bool useValid) {
  if (!d.node || !d.object) return false;
  if (!(d.node->GetFlag() & kCollidable)) return false;
  return !useValid || d.valid != 0;
}

// The ground rectangle a sphere covers as it travels from start along dir.
void SweptRect(const Vec3f& start, const Vec3f& dir, float distance, float radius, Vec2f& min, Vec2f& max) {
  const Vec3f end = start + dir * distance;
  if (dir.x >= 0) {
    min.x = start.x - radius;
    max.x = end.x + radius;
  } else {
    min.x = end.x - radius;
    max.x = start.x + radius;
  }
  if (dir.z >= 0) {
    min.y = start.z - radius;
    max.y = end.z + radius;
  } else {
    min.y = end.z - radius;
    max.y = start.z + radius;
  }
}

// A zone of the whole-world size on the caller's stack, flushed on leaving.
struct WorldQueryZone {
  SeadZoneData_K entries[World_K::kQueryZoneSize];
  SeadZone_K zone;
  explicit WorldQueryZone(World_K& world)
      : zone(entries, World_K::kQueryZoneSize, kCollidable, world.GetQueryExcludedFlags()) {
    // Mark bit 2 unless a caller's zone holds it; then the other one, so the
    // two zones never clear each other's marks.
    zone.SetWorld(&world);
  }
  ~WorldQueryZone() { zone.Flush(); }
};

}  // namespace

unsigned long World_K::GetQueryExcludedFlags() const {
  unsigned long f = kHidden;
  if (exclusionBit_ > 0 && exclusionBit_ <= 12) f |= 0x100000ul << (exclusionBit_ - 1);
  return f;
}

void World_K::GetCollisionZone(SeadZone_K& zone, const Vec2f& min, const Vec2f& max, unsigned long required,
                               unsigned long excluded) {
  zone.SetZone(min, max);
  collisionGrid_.SetZone(zone, required, excluded | GetQueryExcludedFlags());
}

bool World_K::GetCollisionLines(SeadZone_K& zone, const Segment_K& segment, ColLineResult_K& result,
                                uint64_t wanted, uint64_t excluded) {
  zone.ValidSegment(collisionGrid_, segment);
  result.found = 0;
  const bool stop = StopAtFirst(wanted);
  for (long i = 0; i < zone.GetCount(); ++i) {
    SeadZoneData_K& d = zone[i];
    if (!Asked(d, true)) continue;
    d.object->GetCollisionLines(d.node, d.datas, segment, result, wanted, excluded);
    if (stop && result.found) break;
  }
  return result.found != 0;
}

bool World_K::GetCollisionLines(const Segment_K& segment, ColLineResult_K& result, uint64_t wanted,
                                uint64_t excluded) {
  WorldQueryZone q(*this);
  return GetCollisionLines(q.zone, segment, result, wanted, excluded);
}

bool World_K::GetCollisionSphere(SeadZone_K& zone, const Sphere_K& sphere, ColSphereResultArray_K& out,
                                 uint64_t wanted, uint64_t excluded) {
  const float r = sphere.radius;
  zone.ValidZone(collisionGrid_, Vec2f(sphere.center.x - r, sphere.center.z - r),
                 Vec2f(sphere.center.x + r, sphere.center.z + r));
  out.Empty();
  const bool merge = MergeSpheres(wanted);
  const bool stop = StopAtFirst(wanted);
  ColSphereResultArray_K raw;
  ColSphereResultArray_K& into = merge ? raw : out;
  for (long i = 0; i < zone.GetCount(); ++i) {
    SeadZoneData_K& d = zone[i];
    if (!Asked(d, true)) continue;
    d.object->GetCollisionSphere(d.node, d.datas, sphere, into, wanted, excluded);
    if (stop && into.GetSize() > 0) break;
  }
  if (merge) FilterSphereResult(sphere, raw, out);
  return out.GetSize() > 0;
}

bool World_K::GetCollisionSphere(const Sphere_K& sphere, ColSphereResultArray_K& out, uint64_t wanted,
                                 uint64_t excluded) {
  WorldQueryZone q(*this);
  return GetCollisionSphere(q.zone, sphere, out, wanted, excluded);
}

bool World_K::GetCollisionMovingSphere(SeadZone_K& zone, const Capsule_K& capsule, ColLineResult_K& result,
                                       uint64_t wanted, uint64_t excluded) {
  Vec2f min, max;
  SweptRect(capsule.origin, capsule.direction, capsule.length, capsule.radius, min, max);
  zone.ValidZone(collisionGrid_, min, max);
  result.found = 0;
  for (long i = 0; i < zone.GetCount(); ++i) {
    SeadZoneData_K& d = zone[i];
    if (!Asked(d, true)) continue;
    d.object->GetCollisionMovingSphere(d.node, d.datas, capsule, result, wanted, excluded);
  }
  return result.found != 0;
}

bool World_K::GetClingLines(SeadZone_K& zone, const Segment_K& segment, ClingLineResult_K& result) {
  const float h = segment.length;
  zone.ValidZone(collisionGrid_, Vec2f(segment.origin.x - h, segment.origin.z - h),
                 Vec2f(segment.origin.x + h, segment.origin.z + h));
  result.found = 0;
  for (long i = 0; i < zone.GetCount(); ++i) {
    SeadZoneData_K& d = zone[i];
    if (!Asked(d, false)) continue;
    d.object->GetClingLines(d.node, d.datas, segment, result);
  }
  return result.found != 0;
}

long World_K::GetCollisions(SeadZone_K& zone, const Sphere_K& sphere, const Vec3f& direction, float distance,
                            ColLineResult_K* results, long max, uint64_t wanted, uint64_t excluded) {
  if (!results || max <= 0) return 0;
  Vec2f lo, hi;
  SweptRect(sphere.center, direction, distance, sphere.radius, lo, hi);
  zone.ValidZone(collisionGrid_, lo, hi);
  long total = 0;
  for (long i = 0; i < zone.GetCount() && total < max; ++i) {
    SeadZoneData_K& d = zone[i];
    if (!Asked(d, false)) continue;
    const long n = d.object->GetCollisions(d.node, d.datas, sphere, direction, distance, results + total,
                                           max - total, wanted, excluded);
    // An object never takes more room than it was given.
    if (n > 0) total += n < max - total ? n : max - total;
  }
  return total;
}

long World_K::GetCollisions(const Sphere_K& sphere, const Vec3f& direction, float distance,
                            ColLineResult_K* results, long max, uint64_t wanted, uint64_t excluded) {
  WorldQueryZone q(*this);
  return GetCollisions(q.zone, sphere, direction, distance, results, max, wanted, excluded);
}

void World_K::FilterSphereResult(const Sphere_K& sphere, ColSphereResultArray_K& raw, ColSphereResultArray_K& out) {
  out.Empty();
  const long n = raw.GetSize();
  // Distances become penetration depths.
  for (long i = 0; i < n; ++i) raw[i].distance = sphere.radius - raw[i].distance;
  // One-sided surfaces count only from the side their normal faces.
  for (long i = 0; i < n; ++i) {
    ColSphereResult_K& c = raw[i];
    if ((ColMaskLow(c.flags) & 0xC00) && (c.point - sphere.center) * c.normal > 0) c.distance = 0;
  }
  for (int pass = 0; pass < 10; ++pass) {
    long deepest = -1;
    for (long i = 0; i < n; ++i)
      if (raw[i].distance > 0 && (deepest < 0 || raw[i].distance > raw[deepest].distance)) deepest = i;
    const Vec3f V = deepest < 0 ? Vec3f(0, 0, 0) : raw[deepest].normal * raw[deepest].distance;
    const float L = Sqrt(V * V);
    if (L < 0.000001f) break;
    const Vec3f D = V * (1.0f / L);
    Vec3f pointSum(0, 0, 0), normalSum(0, 0, 0);
    float weightSum = 0, heaviest = 0;
    Node_K* node = nullptr;
    uint64_t flags = 0;
    for (long i = 0; i < n; ++i) {
      ColSphereResult_K& c = raw[i];
      const float w = c.distance * (D * c.normal);
      if (w <= 0) continue;
      pointSum += c.point * w;
      normalSum += c.normal * (w * c.distance);
      weightSum += w;
      c.distance -= w;
      if (w > heaviest) {
        heaviest = w;
        node = c.node;
        flags = c.flags;
      }
    }
    if (weightSum <= 0.000001f) continue;
    ColSphereResult_K& m = out.AddNew();
    m.point = pointSum * (1.0f / weightSum);
    Vec3f normal = normalSum * (1.0f / weightSum);
    const float len = Sqrt(normal * normal);
    m.normal = len > 0 ? normal * (1.0f / len) : normal;
    m.distance = len;
    m.node = node;
    m.flags = flags | ColMask(COLHI_MERGE_SPHERES, 0);
    m.object = nullptr;
    m.index = 0;
  }
  for (long i = 0; i < out.GetSize(); ++i) out[i].distance = sphere.radius - out[i].distance;
}
