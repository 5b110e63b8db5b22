/*
 * Loads a world from its record, keeps its node tree, grids and side lists together, and runs its
 * frames, collision queries and drawing. Load fills the links as stored, EndLoad resolves them,
 * and LoadDone checks that they form trees before it registers the world and sets its lights.
 * Collision queries draw candidates from the collision grid into a zone and let each object answer
 * for itself. Drawing takes its nodes from the display grid, then from two lists of nodes kept out
 * of that grid. Debug shapes gather in arrays that Draw shows and EndDraw empties.
 */
#include "engine/scene/World_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/MaterialManager_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/RecordCursor_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/WorldManager_K.h"
#include "engine/scene/HandleLinks_K.h"

namespace {

using handle_links_k::Resolve;
using handle_links_k::Mark;

// Nodes whose object has this type number are put on the no-frustum list by NoClippingRoot.
constexpr uint32_t kFlareType = 19;

// A stored list of links: the array takes the stored count, new slots null.
template <class A>
bool LoadLinkList(RecordCursor_K& in, A& list) {
  // The array gets its final size before any link is read. A refused count or a failed resize
  // returns false at once, and callers chain on that result so that later lists are not read from
  // a wrong position.
  uint32_t n = 0;
  if (!in.Count(n, 4) || !list.SetSize(static_cast<long>(n), false)) return false;
  for (uint32_t i = 0; i < n; ++i) list[i] = in.Link();
  return in.ok;
}

// Stored words are 32 bits wide and signed. The cast through int32_t comes before the widening to
// long, so 0xFFFFFFFF becomes -1 even where long has 64 bits.
bool LoadLongList(RecordCursor_K& in, DynArray_K<long>& list) {
  uint32_t n = 0;
  if (!in.Count(n, 4) || !list.SetSize(static_cast<long>(n), false)) return false;
  for (uint32_t i = 0; i < n; ++i) list[i] = static_cast<int32_t>(in.U32());
  return in.ok;
}

}  // namespace

// The cast is checked, so a handle that leads to an object of another class gives null just as an
// empty handle does. Callers must test the result.
World_K* World_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<World_K*>(gCore->ClassMgr->GetPtr(*this));
}

ManipulatorSceneDraw_K* ManipulatorSceneDraw_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<ManipulatorSceneDraw_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* World_K::NewObject() { return NewObjectOf<World_K>(); }

World_K::World_K() = default;

// Undoes the registration made in EndLoad first, while gameObj_ can still be resolved, and then
// releases the arrays.
World_K::~World_K() {
  if (gCore->SystemDatas && gameObj_.GetPtr()) gCore->SystemDatas->RemoveExtGameObj(gameObj_);
  debugTriangles_.Flush();
  debugLines_.Flush();
  debugLabels_.Flush();
  debugLabels2D_.Flush();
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
  // The count is cleared before anything can fail, so a bad record leaves an empty list and not
  // the length of an earlier one.
  count = 0;
  if (!in.Count(n, 4)) return false;
  if (n > static_cast<uint32_t>(kMaxFixed)) {
    ConsoleSink_K::PrintErrorString(0, "World_K %s: %u %s in the record, only the first %ld kept", GetDebugName(), n,
                                what, kMaxFixed);
  }
  // The loop runs over the stored count, not the kept one. With kMaxFixed + 3 links stored, the
  // last three are read and dropped, which leaves the cursor at the start of the next part of the
  // record.
  for (uint32_t i = 0; i < n; ++i) {
    const BaseObject_KHdl h = in.Link();
    if (i < static_cast<uint32_t>(kMaxFixed)) list[count++] = h;
  }
  return in.ok;
}

// Reads one entry in record order: three words, the reserved words, the range, the name with its
// size, then three lists of longs. Load's minimum entry size is built from this layout and must
// follow any change to it.
bool World_K::LoadSubWorld(RecordCursor_K& in, SubWorldData_K& e) {
  e.kind = in.U32();
  e.reserved0 = in.U32();
  e.id = in.U32();
  for (uint32_t& w : e.reserved1) w = in.U32();
  // The range reads from the raw cursor and reports failure by its return value only. Storing
  // false in in.ok passes the failure on to Load, which tests in.ok as well.
  if (!in.ok || !e.range.Load(in.cursor)) return in.ok = false;
  uint32_t n = 0;
  if (!in.Count(n, 1)) return false;
  // Cleared first so that the bytes behind a short name are zero.
  std::memset(e.name, 0, sizeof e.name);
  if (n > SubWorldData_K::kNameSize) {
    ConsoleSink_K::PrintErrorString(0, "World_K %s: sub-world name of %u bytes cut to %lu", GetDebugName(), n,
                                SubWorldData_K::kNameSize - 1);
    in.Bytes(e.name, SubWorldData_K::kNameSize - 1);
    // What did not fit is stepped over, or the lists that follow would be read from the middle of
    // the name.
    in.Skip(n - (SubWorldData_K::kNameSize - 1));
  } else {
    in.Bytes(e.name, n);
  }
  // Terminates the name in both branches. A name of exactly kNameSize bytes takes the second
  // branch and gives up its last byte here.
  e.name[SubWorldData_K::kNameSize - 1] = 0;
  return LoadLongList(in, e.related) && LoadLongList(in, e.linked) && LoadLongList(in, e.excludes);
}

// Reads the record strictly in stored order. The ok chain stops list reading at the first failure,
// and one test at the end decides whether the world keeps what was read or is emptied by
// DropRecord. Links are only stored here and must not be followed before EndLoad has resolved
// them.
void World_K::Load(void** cursor) {
  RecordCursor_K in(cursor);
  bool ok = LoadLinkList(in, nodes_);
  root_ = in.Link();
  // The grids read through the caller's cursor and not through in, so they are not started once in
  // has failed.
  if (in.ok) {
    displayGrid_.Load(cursor);
    collisionGrid_.Load(cursor);
  }
  ok = ok && in.ok && LoadLinkList(in, anims_);
  ok = ok && LoadFixedList(in, cameraZones_, nbCameraZones_, "camera zones");
  ok = ok && LoadLinkList(in, graphs_);
  ok = ok && LoadFixedList(in, occluders_, nbOccluders_, "occluders");
  ok = ok && LoadFixedList(in, third_, nbThird_, "linked objects");
  // The size below adds up to 72 bytes: 24 for six words, 32 for the range, 4 for the name size
  // and 12 for three list counts. It must stay in step with LoadSubWorld.
  uint32_t n = 0;
  // The smallest entry: six words, an empty range, a name size and three empty lists.
  ok = ok && in.Count(n, 24 + 32 + 4 + 12) && subWorlds_.SetSize(static_cast<long>(n), false);
  for (uint32_t i = 0; ok && i < n; ++i) ok = LoadSubWorld(in, subWorlds_[i]);
  warp_ = in.Link();
  gameObj_ = in.Link();
  background_[0] = in.Link();
  background_[1] = in.Link();
  if (ok && in.ok) return;
  ConsoleSink_K::PrintErrorString(0, "World_K %s: the world record does not hold together, world left empty",
                              GetDebugName());
  DropRecord();
}

// Clears the lists and links read from the record, but not the grids, which LoadDone resets
// itself. The fixed lists are emptied through their counts alone: old handles stay in the arrays,
// so code must stop at the count and not at kMaxFixed.
void World_K::DropRecord() {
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

// Walks the root's tree first and the remaining listed nodes after it, with one bit for each
// handle id already met. The first fault ends the walk and is reported with the node it concerns;
// true means that no fault was found.
bool World_K::CheckNodes() {
  BitArray_K seen;
  Node_K::TreeFault_K fault;
  Node_K* root = root_.GetPtr();
  // No root is acceptable. A root that has a parent fills the fault in the comma expression, whose
  // value is then false, so that the tree walk is skipped.
  bool ok = !root || root->GetParent() == nullptr || (fault = {"is a world root with a parent", root}, false);
  ok = ok && Node_K::CheckTree(root, true, seen, fault);
  // Listed nodes outside the tree are trees of their own: the roots first, so
  // that a listed son of a listed root is found in its tree.
  for (int parented = 0; ok && parented < 2; ++parented)
    for (long i = 0; ok && i < nodes_.GetSize(); ++i) {
      // The first round takes nodes without a parent and the second those with one. For a
      // parentless node listed after its own son, the son waits until the parent's tree has been
      // walked.
      Node_K* n = nodes_[i].GetPtr();
      if (!n || (n->GetParent() != nullptr) != (parented == 1)) continue;
      // The size is tested before the bit is read, because the array may be shorter than the id:
      // with 32 bits held, a node of id 40 counts as not yet seen.
      if (seen.GetSize() > static_cast<long>(n->GetHandle().ID()) && seen.GetBit(n->GetHandle().ID())) continue;
      ok = Node_K::CheckTree(n, false, seen, fault);
    }
  if (ok) return true;
  Node_K::ReportTreeFault("World_K", this, fault);
  return false;
}

// Must run before DropRecord, since it finds the nodes through nodes_ and root_, which DropRecord
// empties.
void World_K::WithdrawNodes() {
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return;
  for (long i = 0; i < nodes_.GetSize(); ++i)
    if (const Node_K* n = nodes_[i].GetPtr()) cm->WithdrawName(n->GetHandle());
  if (const Node_K* root = root_.GetPtr()) cm->WithdrawName(root->GetHandle());
}

// Turns the stored links into usable handles, after the base class has done its own part. Only the
// filled part of each fixed list is resolved.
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
  // Done last because gameObj_ gives a pointer only once it is resolved. The destructor makes the
  // matching removal.
  if (gCore->SystemDatas && gameObj_.GetPtr()) gCore->SystemDatas->AddExtGameObj(gameObj_);
}

void World_K::AfterEndLoad() {}

// The last step of loading: check the trees, register the world, build the no-clipping lists, then
// set lighting and LOD data. A refused world still goes through the later steps, but with a null
// root and empty lists they find nothing to work on.
void World_K::LoadDone() {
  // A half tree is worse than none: a world whose links do not form trees
  // keeps nothing of its record, and nothing of it is walked.
  if (!CheckNodes()) {
    refused_ = true;
    // Names are withdrawn while the links still exist; the next call drops them.
    WithdrawNodes();
    DropRecord();
    // DropRecord leaves the grids as they are, so each is initialised again with its own bounds
    // and dimensions.
    for (SeadHandle_K* grid : {static_cast<SeadHandle_K*>(&displayGrid_), static_cast<SeadHandle_K*>(&collisionGrid_)}) {
      Vec2f lo, hi;
      grid->GetSize(lo, hi);
      grid->Init(lo, hi, grid->GetWidth(), grid->GetHeight());
    }
  }
  if (gCore->WorldMgr) gCore->WorldMgr->AddWorld(World_KHdl(GetHandle()));
  NoClippingRoot(root_, true);
  // UpdateLighting returns at once for a root without this flag, so it is raised here to make the
  // first lighting take place.
  if (Node_K* root = root_.GetPtr()) root->EnableFlag(Node_K::NF_LIGHTING_CHANGED);
  UpdateLighting(true);
  // Comes after the lighting, because the probes copy the light of the ground node below each LOD
  // node.
  UpdateLodData();
}

// Marks what this world refers to, so that the handle check keeps it. When the base class returns
// false, none of the links is marked. A new handle member that must keep its object alive has to
// be added here.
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
  // A node the grids list lives as long as the world: the queries walk the
  // grids, and a node cut off from the tree by a bad link is still listed.
  for (const SeadHandle_K* grid : {static_cast<const SeadHandle_K*>(&displayGrid_),
                                   static_cast<const SeadHandle_K*>(&collisionGrid_)})
    for (long i = 0; i < grid->GetEntryCount(); ++i) {
      // Entries with a negative cell are passed over, and so are those without a node.
      const SeadEntry_K& e = grid->GetEntry(i);
      if (e.cell >= 0 && e.node) Mark(e.node->AsNode()->GetNodeHdl());
    }
  return true;
}

// ------------------------------------------------------------- frame, reset

void World_K::Update(float dt) {
  // Animations run before the tree's update, so the nodes are updated with this frame's movement.
  // Lighting lies between them and costs only a flag test while nothing has changed.
  UpdateAnims(dt);
  UpdateLighting(false);
  if (Node_K* root = root_.GetPtr()) root->Update();
  if (Warp_K* warp = warp_.GetPtr()) warp->Update();
}

// Puts the parts back that keep state between frames. Links that no longer lead to an object are
// skipped, so a partly unloaded world can be reset too.
void World_K::Reset() {
  ResetAnimFrames();
  UpdateLighting(false);
  // The material manager is shared by the program, so this reset reaches beyond this one world.
  if (gCore->MaterialMgr) gCore->MaterialMgr->Reset();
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
  // Both grids are switched together, and ActionOnDeactivate mirrors each step. A step added to
  // one belongs in the other.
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
  // A manipulator is held once at most, so Reset, activation and deactivation reach it once per
  // call.
  if (sceneDraws_.Contains(m) < 0) sceneDraws_.Add(m);
}

// ----------------------------------------------------------------- searches

Node_KHdl World_K::GetNodeByName(const Name_K& name) const {
  // The tree is asked first, so when a name occurs both there and in the list, the tree's node
  // wins. The list is the fallback for nodes that do not hang below the root.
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
  // A handle that is set but no longer valid is returned as a null one, so callers need only one
  // kind of test. Unlike GetNodeByName, there is no search of the listed nodes.
  return found.IsValid() ? found : Node_KHdl();
}

long World_K::GetNodesByObjectType(NodeArray_K& out, long type) const {
  // Earlier contents are discarded, so the returned size is the number of nodes found; a world
  // without a root gives 0.
  out.Flush();
  if (Node_K* root = root_.GetPtr()) root->GetByObjectType(out, type, false);
  return out.GetSize();
}

long World_K::GetObjectByType(DynArray_K<Object_KHdl>& out, long type) const {
  NodeArray_K nodes;
  GetNodesByObjectType(nodes, type);
  // Objects are appended and compared only with those this call added. If out holds three objects
  // and the nodes found carry A, A and B, first is 3, A and B are added and 2 is returned. One of
  // the earlier three may be listed again.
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
  // Contains gives the index of the entry, or a negative number when it is absent.
  const long i = list.Contains(node);
  if (i < 0) return false;
  list.Remove(i);
  return true;
}

// Takes a node out of both grids' care and lists it for the draw pass that makes no frustum test.
// Removing works on the handle alone, so it also succeeds for a node that no longer exists; the
// flags set on adding are not cleared.
void World_K::NoFrustrumClipping(const Node_KHdl& node, bool add) {
  if (!add) {
    RemoveFirst(noFrustrum_, node);
    return;
  }
  Node_K* n = node.GetPtr();
  if (!n) return;
  // The old references go before the flags change, so that the node is not left in a grid its new
  // flags keep it out of.
  n->UnRef();
  n->EnableFlag(Node_K::NF_NO_COLLISION_GRID | Node_K::NF_NO_DISPLAY_GRID);
  if (noFrustrum_.Contains(node) < 0) noFrustrum_.Add(node);
}

// Works like NoFrustrumClipping, but blocks the display grid only. DrawObjects still tests these
// nodes against the camera's frustum, with the occluded far clip opened up to the full far clip.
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
  // Referenced again after the flag is set, so the node can return to the collision grid while it
  // stays out of the display grid.
  n->Ref(this, n->GetObject());
}

void World_K::NoClippingRoot(const Node_KHdl& node, bool add) {
  Node_K* n = node.GetPtr();
  if (!n) return;
  // Nodes are collected before any is changed, so the search does not run over a tree whose flags
  // and references are being altered.
  NodeArray_K found;
  n->GetByObjectType(found, kFlareType, false);
  for (long i = 0; i < found.GetSize(); ++i) NoFrustrumClipping(found[i], add);
  // Emptied between the searches, or the flares would also be handed to NoOccluderClipping.
  found.Flush();
  n->GetNodesFromFlag(found, Node_K::NF_NO_CLIPPING, 0, false);
  for (long i = 0; i < found.GetSize(); ++i) NoOccluderClipping(found[i], add);
}

// Drops what the world holds about a node. The flag spares most nodes the search through the
// animations. The two lists are searched by handle, even when the node itself is gone.
void World_K::UnRef(const Node_KHdl& node) {
  Node_K* n = node.GetPtr();
  if (n && (n->GetFlag() & Node_K::NF_WORLD_ANIMATED)) RemoveAnimation(GetAnimationOnNode(node, false));
  RemoveFirst(noFrustrum_, node);
  RemoveFirst(noOccluder_, node);
}

// The background slots may hold objects or nodes, as Draw shows; the result is null when the first
// one does not lead to a node.
Node_K* World_K::GetPermanentNode() { return Node_KHdl(background_[0]).GetPtr(); }

// ------------------------------------------------------------- camera zones

bool World_K::AddCameraZone(const CameraZone_KHdl& zone) {
  // The array has a fixed size, so a full list refuses the zone. Zones are not checked for
  // duplicates, and a later one takes precedence, since the searches run from the end.
  if (nbCameraZones_ >= kMaxFixed) return false;
  cameraZones_[nbCameraZones_++] = zone;
  return true;
}

// Asks the zones from the last to the first and takes the first that accepts the position. A
// negative index asks them all. With three zones and index 1, zones 2 and 0 are skipped and only
// zone 1 is asked.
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
  // Only the last zone counts. If its object is gone, its handle is still returned and the sphere
  // keeps the caller's value.
  if (nbCameraZones_ <= 0) return CameraZone_KHdl();
  const CameraZone_KHdl& last = cameraZones_[nbCameraZones_ - 1];
  if (CameraZone_K* z = last.GetPtr()) sphere = z->GetBoundingSphere();
  return last;
}

// Chooses the zone by the offset point and interpolates with both that point and the node's own
// position. The first zone that accepts the point decides the result: if its interpolation fails,
// no other zone is tried.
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
  // Two separate passes: all animations handle their messages before the first one is updated, so
  // the outcome of a message does not depend on list order.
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
  // A null handle could match an empty slot of the list, so it is refused. UnRef relies on this
  // when GetAnimationOnNode finds nothing and passes on a null handle.
  if (anim.IsNull() || i < 0) return false;
  // Sounds are stopped through the animation's node, which needs the animation to exist. An
  // animation already gone skips this step and is still taken off the list.
  if (AnimFrame_K* a = anim.GetPtr())
    if (gCore->SoundMgr) gCore->SoundMgr->StopSoundOnNode(a->GetNode(), false);
  anims_.Remove(i);
  return true;
}

// A linear search that returns the first match, so with several animations on a node the list
// order decides. The unnamed parameter has no effect.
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

// Gives the whole tree a light and a fog when the root's changed flag is up. The initial call
// ignores the root's own light and fog: it uses the default light and no fog. Later calls prefer
// the root's light and fall back to the default; fog has no fallback.
void World_K::UpdateLighting(bool initial) {
  Node_K* root = root_.GetPtr();
  if (!root || !(root->GetFlag() & Node_K::NF_LIGHTING_CHANGED)) return;
  LightData_K* light = initial ? nullptr : root->GetFirstDLight();
  if (!light && gCore->SystemDatas) light = gCore->SystemDatas->GetDefaultLight();
  HFogData_K* fog = initial ? nullptr : root->GetFirstHFog();
  root->SetLighting(light, fog, false);
  // Lowered once the values are set, so the following frames return early until something raises
  // it again.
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
// Probes start a little above the point so that a surface at the same height is still hit. With
// length 10, the ground probe reaches from 0.5 above the node to 9.5 below it, and the shadow
// probe from 0.1 above to 9.9 below.
constexpr float kGroundRaise = 0.5f;
constexpr float kShadowRaise = 0.1f;
constexpr float kProbeLength = 10.0f;
}  // namespace

// For each LOD node, one probe straight down finds the ground whose light the node takes over, and
// a second one under its shadow sphere finds the surface that receives the shadow.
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
    // Each of the three is needed below: the LOD object gives the shadow sphere, and its data with
    // actor data receives the results.
    if (!lod || !data || !data->GetActorData()) continue;
    // The node must not stop its own probes.
    if (node->GetFlag() & Node_K::NF_COLLIDABLE) node->EnableFlag(kCollidableSaved);
    // From here to the end of the loop body the node does not answer queries. An early continue in
    // between would leave it that way, because the flag comes back only at the bottom.
    node->DisableFlag(Node_K::NF_COLLIDABLE);

    const Vec3f at = node->GetWorldTranslation();
    // The light is copied only if all of this holds: the probe hits, the hit names a node, and
    // SetLightingData accepts that node.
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
        // The surface flags are in the low half of the hit's mask.
        const uint32_t surface = ColMaskLow(shadow.flags);
        if (surface & kSurfaceNoShadow) node->DisableFlag(kShadowCaster);
        if (surface & kSurfaceReflect) data->SetFlags(data->GetFlags() | kDataShadowReflect);
      }
    }

    // Only a node that was collidable before carries the mark, so others stay as they were. The
    // mark is then cleared, ready for the next call.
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

// Query options are in the high half of the wanted mask, so they share one argument with the
// surface flags in the low half.
bool StopAtFirst(uint64_t wanted) { return (ColMaskHigh(wanted) & COLHI_STOP_AT_FIRST) != 0; }
bool MergeSpheres(uint64_t wanted) { return (ColMaskHigh(wanted) & COLHI_MERGE_SPHERES) != 0; }

// Whether the entry's node is asked now: collidable at the time of the visit,
// and, when the query reads it, listed as meeting the zone's circle.
bool Asked(const SeadZoneData_K& d, bool useValid) {
  if (!d.node || !d.object) return false;
  // Read again at the visit although the zone was filled by flags, because a node may have lost
  // its flag since the zone was filled.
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
  // The entries are declared before the zone because the zone is built on this array: they must
  // exist before it and outlast it.
  SeadZoneData_K entries[World_K::kQueryZoneSize];
  SeadZone_K zone;
  explicit WorldQueryZone(World_K& world)
      : zone(entries, World_K::kQueryZoneSize, kCollidable, world.GetQueryExcludedFlags()) {
    zone.SetWorld(&world);
  }
  ~WorldQueryZone() { zone.Flush(); }
};

}  // namespace

unsigned long World_K::GetQueryExcludedFlags() const {
  // Hidden nodes are left out in any case. The exclusion bit counts from 1: bit 1 gives 0x100000,
  // bit 3 gives 0x400000 and bit 12 gives 0x80000000. Zero or a value over 12 excludes nothing
  // more.
  unsigned long f = kHidden;
  if (exclusionBit_ > 0 && exclusionBit_ <= 12) f |= 0x100000ul << (exclusionBit_ - 1);
  return f;
}

void World_K::GetCollisionZone(SeadZone_K& zone, const Vec2f& min, const Vec2f& max, unsigned long required,
                               unsigned long excluded) {
  // Fills a zone the caller keeps, so that several queries can share it. The caller's excluded
  // flags are added to the world's own and cannot replace them.
  zone.SetZone(min, max);
  collisionGrid_.SetZone(zone, required, excluded | GetQueryExcludedFlags());
}

bool World_K::GetCollisionLines(SeadZone_K& zone, const Segment_K& segment, ColLineResult_K& result,
                                uint64_t wanted, uint64_t excluded) {
  // Brings the zone in line with the segment before it is walked; the entries' valid marks, which
  // Asked reads, belong to this question.
  zone.ValidSegment(collisionGrid_, segment);
  // Only the found mark is reset. The other fields mean something only when the return value is
  // true. The objects share this one result, each working on what earlier ones left in it.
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
  // For callers without a zone of their own: a temporary one is filled for this single question.
  // Repeated queries in one place are better served by the overload that takes a zone.
  WorldQueryZone q(*this);
  return GetCollisionLines(q.zone, segment, result, wanted, excluded);
}

bool World_K::GetCollisionSphere(SeadZone_K& zone, const Sphere_K& sphere, ColSphereResultArray_K& out,
                                 uint64_t wanted, uint64_t excluded) {
  // The zone covers the square around the sphere on the ground: centre x 10, z 20 and radius 2
  // give (8, 18) to (12, 22). Height plays no part here and is left to the objects.
  const float r = sphere.radius;
  zone.ValidZone(collisionGrid_, Vec2f(sphere.center.x - r, sphere.center.z - r),
                 Vec2f(sphere.center.x + r, sphere.center.z + r));
  out.Empty();
  const bool stop = StopAtFirst(wanted);
  const auto ask = [&](ColSphereResultArray_K& into) {
    for (long i = 0; i < zone.GetCount(); ++i) {
      SeadZoneData_K& d = zone[i];
      if (!Asked(d, true)) continue;
      d.object->GetCollisionSphere(d.node, d.datas, sphere, into, wanted, excluded);
      // Stops after the first object that added a contact, not after the first contact: that
      // object may have added several.
      if (stop && into.GetSize() > 0) break;
    }
  };
  // The list for merging is made only when asked: making one clears all its
  // entries, which costs more than most queries.
  if (MergeSpheres(wanted)) {
    ColSphereResultArray_K raw;
    ask(raw);
    // The raw list is used up by the filter, which overwrites its distances.
    FilterSphereResult(sphere, raw, out);
  } else {
    ask(out);
  }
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
  // The rectangle covers the whole path of the sphere, not just its start or end. This query does
  // not read the stop option: each candidate that qualifies is asked.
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
  // The length is taken to both sides on both axes, so the square holds the segment whichever way
  // it points.
  const float h = segment.length;
  zone.ValidZone(collisionGrid_, Vec2f(segment.origin.x - h, segment.origin.z - h),
                 Vec2f(segment.origin.x + h, segment.origin.z + h));
  result.found = 0;
  for (long i = 0; i < zone.GetCount(); ++i) {
    SeadZoneData_K& d = zone[i];
    // The valid mark is not read here, so each collidable node of the zone is asked.
    if (!Asked(d, false)) continue;
    d.object->GetClingLines(d.node, d.datas, segment, result);
  }
  return result.found != 0;
}

bool World_K::GetClingLines(const Segment_K& segment, ClingLineResult_K& result) {
  WorldQueryZone q(*this);
  return GetClingLines(q.zone, segment, result);
}

long World_K::GetCollisions(SeadZone_K& zone, const Sphere_K& sphere, const Vec3f& direction, float distance,
                            ColLineResult_K* results, long max, uint64_t wanted, uint64_t excluded) {
  // Without a place to write or any room, the query ends before the zone is touched.
  if (!results || max <= 0) return 0;
  Vec2f lo, hi;
  SweptRect(sphere.center, direction, distance, sphere.radius, lo, hi);
  zone.ValidZone(collisionGrid_, lo, hi);
  long total = 0;
  for (long i = 0; i < zone.GetCount() && total < max; ++i) {
    SeadZoneData_K& d = zone[i];
    if (!Asked(d, false)) continue;
    // Each object writes behind the results of the earlier ones. With max 8 and 5 results present,
    // it gets results + 5 and room for 3; if it reports 4, only 3 are counted.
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

// Merges overlapping contacts into at most ten, so that one corner touched by many triangles does
// not push many times. Each pass takes the direction of the deepest contact left, gathers what the
// others contribute along it, and removes that share from them. The raw list is changed on the
// way.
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
    // The push of the deepest contact. When no contact has any depth left, V is zero and the test
    // on L ends the passes.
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
      // The part of this contact's depth that lies along D. With unit normals, a depth of 0.4
      // along D gives 0.4 and is used up; a depth of 0.3 at 60 degrees gives 0.15 and keeps 0.15
      // for a later pass.
      const float w = c.distance * (D * c.normal);
      if (w <= 0) continue;
      pointSum += c.point * w;
      // Uses the depth as it was before this pass, so it must stay ahead of the subtraction below.
      normalSum += c.normal * (w * c.distance);
      weightSum += w;
      c.distance -= w;
      // A merged contact can name only one node and one set of flags; they come from the contact
      // with the largest share.
      if (w > heaviest) {
        heaviest = w;
        node = c.node;
        flags = c.flags;
      }
    }
    if (weightSum <= 0.000001f) continue;
    ColSphereResult_K& m = out.AddNew();
    m.point = pointSum * (1.0f / weightSum);
    // This average carries the depth in its length. Two contacts with the same unit normal and
    // depths 0.4 and 0.2 give 0.2 / 0.6, so the merged depth is about 0.33.
    Vec3f normal = normalSum * (1.0f / weightSum);
    const float len = Sqrt(normal * normal);
    m.normal = len > 0 ? normal * (1.0f / len) : normal;
    m.distance = len;
    m.node = node;
    // Marked as merged. Object and index are cleared because the contact no longer belongs to a
    // single primitive.
    m.flags = flags | ColMask(COLHI_MERGE_SPHERES, 0);
    m.object = nullptr;
    m.index = 0;
  }
  // Depths go back to distances from the centre, as the caller expects: with radius 1, a depth of
  // 0.33 becomes 0.67.
  for (long i = 0; i < out.GetSize(); ++i) out[i].distance = sphere.radius - out[i].distance;
}

// ------------------------------------------------------------------ drawing

#include <cstdio>
#include <cstring>

#include "engine/render/DrawInfo_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/Omni_K.h"

namespace {

// Set on nodes drawn in the grid pass; a frozen view saves only entries that carry it.
constexpr uint32_t kNodeDrawnThroughGrid = 0x2000000;
constexpr uint32_t kNodeNoOmni = 0x400;
constexpr unsigned long kDrawZoneMark = 2;

// What the display grid reads of a draw: its camera's frustum and occlusion,
// and the list the omni lights of the view go to.
class DrawView_K : public OccludedView_K {
 public:
  DrawView_K(DrawInfo_K& info, OmniFrust_K* omnis) : info_(info), omnis_(omnis) {
    cam_ = info.camera;
    occluder_ = info.occluder.GetPtr();
    frs_ = cam_ ? &cam_->GetOccludedFrustum() : nullptr;
    // The camera is tested before frs_ is read, because frs_ is null without one. Fewer than three
    // points enclose no area, so occlusion stays off.
    on_ = cam_ && info.occluded && occluder_ && frs_->active && frs_->nbPts >= 3;
  }
  void GetGroundRect(Vec2f& mn, Vec2f& mx) const override {
    // Three cases, from narrow to wide: the occluded bounds, the frustum's box laid on the ground,
    // or, without a camera, a rectangle large enough to hold any world.
    if (on_) {
      const float* b = cam_->GetOccludedBounds();
      mn = {b[0], b[1]};
      mx = {b[2], b[3]};
    } else if (cam_) {
      const Vec3f& a = cam_->GetFrustrum().GetBBoxMin();
      const Vec3f& b = cam_->GetFrustrum().GetBBoxMax();
      mn = {a.x, a.z};
      mx = {b.x, b.z};
    } else {
      mn = {-1e30f, -1e30f};
      mx = {1e30f, 1e30f};
    }
  }
  bool IsOcclusionOn() const override { return on_; }
  const int32_t* GetVisibilityTable(long& size) const override {
    size = 0;
    return on_ ? occluder_->GetVisibilityTable(size) : nullptr;
  }
  bool IsZoneOccluded(long bit) const override {
    // A zero bit means occluded. An index outside the array counts as visible, so missing
    // information does not hide anything.
    return bit >= 0 && bit < info_.visibleCells.GetSize() && !info_.visibleCells.GetBit(bit);
  }
  bool GetPtsOnLineY(float z, CrossingList_K& xs) const override {
    if (!on_) return false;
    frs_->GetPtsOnLineY(z, xs);
    return xs.GetSize() != 0;
  }
  bool GetPtsOnLineX(float x, CrossingList_K& zs) const override {
    if (!on_) return false;
    frs_->GetPtsOnLineX(x, zs);
    return zs.GetSize() != 0;
  }
  bool IsOccludedRect(const Vec2f& mn, const Vec2f& mx) const override {
    return on_ && Occluder_K::IsOccludedRect(*frs_, mn, mx);
  }
  bool OmniInView(Node_K* node, Object_K*, Sphere_K& clip) override {
    const Sphere_K& s = node->GetWorldSphere();
    // Written as a negated comparison so that a radius that is not a number is refused along with
    // a negative one.
    if (!(s.radius >= 0.0f)) return false;
    if (cam_) {
      const FrustrumPlane_K& f = cam_->GetFrustrum();
      for (int p = 0; p < FrustrumPlane_K::NB_PLANES; ++p) {
        const Vec3f& n = f.GetNormal(p);
        // Compares the centre's signed distance to the plane with the radius. For radius 2, a
        // centre at -3 lies wholly outside and is refused; one at -1 still reaches in.
        if (n.x * s.center.x + n.y * s.center.y + n.z * s.center.z - f.GetDist(p) < -s.radius) return false;
      }
    }
    // The centre moves to view space, where ChooseOmnis compares it with the draw's clip sphere.
    // The radius is carried over unchanged, which fits a view matrix without scale.
    clip = Sphere_K(info_.viewMatrix.TransformPoint(s.center), s.radius);
    return true;
  }
  long GetOmniCount() const override { return count_; }
  void SetOmniCount(long n) override { count_ = n; }
  void FillOmni(long record, Node_K* node, Object_K* omni, const Sphere_K& clip) override {
    // The array holds kMaxOmnis records, so further lights are dropped here. The count itself may
    // run past that, and DrawObjects limits it before use.
    if (record < 0 || record >= DrawInfo_K::kMaxOmnis) return;
    // The sphere is kept in view space, beside the draw's clip sphere.
    Omni_K::InFrustrum(info_, clip, node, dynamic_cast<Omni_K*>(omni), omnis_[record], 0);
  }

 private:
  DrawInfo_K& info_;
  OmniFrust_K* omnis_;
  Camera_K* cam_ = nullptr;
  Occluder_K* occluder_ = nullptr;
  OccludedFrustum_K* frs_ = nullptr;
  bool on_ = false;
  long count_ = 0;
};

// The omni lights of the view that reach the draw's clip sphere, at most 64.
// An omni lights only while it is on, and never an object that carries one of
// its slot bits (a character's lights light only that character).
void ChooseOmnis(DrawInfo_K& info, Node_K* node, const Object_K* object, const OmniFrust_K* omnis, long nbOmnis) {
  // Reset for each node, so a node that takes no omni lights does not keep those of the one drawn
  // before.
  info.nbOmnis = 0;
  if (node->GetFlag() & kNodeNoOmni) return;
  const ClipSphere_K& c = info.clipSphere;
  const uint32_t excluded = object->GetFlags() & Object_K::OF_OMNI_EXCLUSION;
  for (long i = 0; i < nbOmnis && info.nbOmnis < DrawInfo_K::kMaxOmnis; ++i) {
    const OmniFrust_K& o = omnis[i];
    if (o.omni && (!(o.omni->GetFlags() & Omni_K::OMNI_ON) || (o.omni->GetFlags() & excluded))) continue;
    const Vec3f d = o.sphere.center - c.center;
    const float r = o.sphere.radius + c.radius;
    // Squared distances spare a square root. Spheres that only touch are refused: radii 3 and 2 at
    // distance 5 compare 25 with 25.
    if (!(d.GetNorm2() < r * r)) continue;
    DrawOmni_K& out = info.omnis[info.nbOmnis++];
    out.omni = o.omni;
    out.node = o.node;
    // The overlap test ran in view space, but the draw gets the world position: that of the
    // light's node, or the record's own when there is no node.
    out.center = o.node ? o.node->GetWorldSphere().center : o.position;
    out.radius = o.sphere.radius;
    out.flags = o.omni ? o.omni->GetFlags() : 0;
    out.spotDirection = o.direction;
    // The light in the drawn node's own space, with its falloff band (from
    // its start to its end distance) in the node's units: the shadow
    // extrusion weighs the lights by it.
    const float scale = (o.node ? o.node->GetWorldScale() : 1.0f) * node->GetInvWorldScale();
    // The scale turns the light's units into those of the drawn node: a light scaled by 2 on a
    // node scaled by 4 gives 0.5, so a start of 6 becomes 3.
    const float start = o.omni ? o.omni->start * scale : 0.0f, end = o.omni ? o.omni->end * scale : 0.0f;
    out.localPos = node->GetInverseWorldMatrix().TransformPoint(out.center);
    // The band is kept in squares. Start 2 and end 4 give an attenuation of 1 / (16 - 4), about
    // 0.083.
    out.start2 = start * start;
    // A light without a band shines fully up to its end.
    out.attenuation = end * end > start * start ? 1.0f / (end * end - start * start) : 0.0f;
  }
}

// Stores the node in the draw and lets its object and its data draw.
void DrawOne(DrawInfo_K& info, Node_K* node, Object_K* object, ObjectDatas_K* datas, const OmniFrust_K* omnis,
             long nbOmnis) {
  info.node = node;
  info.light = node->GetLight();
  info.fog = node->GetHFog();
  info.factor = 1.0f;
  if (object->GetFlags() & Object_K::OF_DRAW) ChooseOmnis(info, node, object, omnis, nbOmnis);
  if (Renderer_K* r = gCore->MainRdr)
    r->DrawObject(info, object, datas);
  else
    Object_K::DrawNode(info, object, datas);
}

unsigned long ExclusionMask(long bit) {
  // The same mapping as in GetQueryExcludedFlags, but for the bit of the draw and not that of the
  // world; the two must agree.
  return bit >= 1 && bit <= 12 ? 0x100000ul << (bit - 1) : 0;
}

void CopyText(char* dst, const char* src) {
  // Writes at most 255 characters and a terminator, so dst needs room for 256. A null text becomes
  // an empty one, and going through "%s" keeps percent signs in the text from being read as
  // formats.
  std::snprintf(dst, 256, "%s", src ? src : "");
}

}  // namespace

void World_K::DrawNodePass(DrawInfo_K& info, const NodeArray_K& list, bool sphereTest, const void* omnisPtr,
                           long nbOmnis) {
  const auto* omnis = static_cast<const OmniFrust_K*>(omnisPtr);
  const unsigned long excl = Node_K::NF_HIDDEN | ExclusionMask(info.exclusionBit);
  for (long i = 0; i < list.GetSize(); ++i) {
    Node_K* node = list[i].GetPtr();
    if (!node || (node->GetFlag() & excl)) continue;
    Object_K* object = node->GetObject();
    ObjectDatas_K* datas = node->GetObjectDatas();
    // The viewport matters here: an object may be skipped in one view and drawn in another.
    if (Object_K::SkipsDraw(object, datas, info.viewportIndex)) continue;
    if (sphereTest) {
      if (info.camera && !SphereVsFrustrum(info.camera->GetFrustrum(), info, node)) continue;
    } else {
      // No frustum test places the node for its draw: do it here, or it would
      // draw where the last tested node stood.
      const Sphere_K& s = node->GetWorldSphere();
      info.modelView = info.viewMatrix * node->GetWorldMatrix();
      info.clipSphere.center = info.viewMatrix.TransformPoint(s.center);
      info.clipSphere.radius = s.radius;
      info.clipFlags = DrawInfo_K::CLIP_ANY;
    }
    DrawOne(info, node, object, datas, omnis, nbOmnis);
  }
}

// Draws in three passes: nodes from the display grid, then the list without a frustum test, then
// the list without occlusion. The omni lights found while the grid is walked serve all three, so
// the grid must come first.
void World_K::DrawObjects(DrawInfo_K& info) {
  const long vp = info.viewportIndex;
  // Only views with a slot of their own can be frozen; others are culled anew even while the
  // freeze flag is set.
  const bool savable = vp >= 0 && vp < kNbViewports;
  const unsigned long excl = Node_K::NF_HIDDEN | ExclusionMask(info.exclusionBit);
  SeadZoneData_K drawStore[kDrawZoneSize];
  SeadZoneData_K asideStore[kDrawZoneSize];
  SeadZone_K draw(drawStore, kDrawZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
  SeadZone_K aside(asideStore, kDrawZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
  draw.SetSeadFlag(kDrawZoneMark);
  aside.SetSeadFlag(kDrawZoneMark);
  draw.SetWorld(this);
  aside.SetWorld(this);
  OmniFrust_K omnis[DrawInfo_K::kMaxOmnis];
  long nbOmnis = 0;

  const bool freeze = (gCore->ProgramFlags & PF_FREEZE_CULLING) != 0;
  // The first frozen frame finds no saved list, culls as usual and saves its result further down.
  // Later frames take this branch and draw the saved nodes through the saved camera, with no omni
  // lights gathered.
  if (freeze && savable && savedZones_[vp].GetSize() > 0) {
    for (long i = 0; i < savedZones_[vp].GetSize(); ++i)
      if (Node_K* n = savedZones_[vp][i].node) draw.AddNode(n);
    info.camera = &savedCameras_[vp];
    savedCameras_[vp].GetOccluded(info);
  } else {
    if (info.camera) info.camera->GetOccluded(info);
    DrawView_K view(info, omnis);
    displayGrid_.SetFrustrum(view, draw, aside, 0, excl);
    nbOmnis = view.GetOmniCount() < DrawInfo_K::kMaxOmnis ? view.GetOmniCount() : DrawInfo_K::kMaxOmnis;
    // Emptying the saved list in a normal frame makes the next freeze start from the view of that
    // moment.
    if (savable) savedZones_[vp].SetSize(0);
  }

  // Grid pass.
  for (long i = 0; i < draw.GetCount(); ++i) {
    const SeadZoneData_K& e = draw[i];
    Node_K* node = e.node;
    Object_K* object = e.object;
    if (!node || Object_K::SkipsDraw(object, e.datas, vp)) continue;
    if (info.camera) {
      const FrustrumPlane_K& f = info.camera->GetFrustrum();
      // The sphere test is the cheaper one and comes first. The box is tested only for objects
      // that ask for it and whose sphere is still marked as needing clipping.
      if (!SphereVsFrustrum(f, info, node)) continue;
      if ((info.clipFlags & DrawInfo_K::CLIP_ANY) && (object->GetFlags() & Object_K::OF_TEST_BOX)) {
        unsigned long boxFlags = 0;
        // The world matrix carries the node's scale already.
        if (!BoxVsFrustrumAndFlags(f, node->GetWorldMatrix(), object->GetBBox(), boxFlags, 1.0f)) continue;
        // The box lies wholly inside although the sphere did not, so the draw can do without
        // clipping.
        if (!(boxFlags & DrawInfo_K::CLIP_ANY)) info.clipFlags = 0;
      }
    }
    DrawOne(info, node, object, e.datas, omnis, nbOmnis);
    node->EnableFlag(kNodeDrawnThroughGrid);
  }

  // A frozen view that drew nothing saves no entries, so the next frame culls again and does not
  // replay an empty list.
  if (freeze && savable && savedZones_[vp].GetSize() == 0 && info.camera) {
    for (long i = 0; i < draw.GetCount(); ++i)
      if (draw[i].node && (draw[i].node->GetFlag() & kNodeDrawnThroughGrid)) savedZones_[vp].Add(draw[i]);
    savedOccluded_[vp] = info.visibleCells;
    // After a replay the draw's camera is the saved one itself, so it is not copied onto itself.
    if (info.camera != &savedCameras_[vp]) savedCameras_[vp] = *info.camera;
  }

  DrawNodePass(info, noFrustrum_, false, omnis, nbOmnis);
  // Read again from info because the frozen branch may have replaced the camera.
  Camera_K* cam = info.camera;
  const float keptFar = cam ? cam->GetOccludedFarClip() : 0.0f;
  // Nodes kept from occlusion must not be cut off at the shorter occluded distance. The kept value
  // is put back afterwards, since the camera outlives this pass.
  if (cam) cam->SetOccludedFarClip(cam->GetFarClip());
  DrawNodePass(info, noOccluder_, true, omnis, nbOmnis);
  if (cam) cam->SetOccludedFarClip(keptFar);
  draw.Flush();
  aside.Flush();
}

void World_K::Draw(DrawInfo_K& info) {
  Renderer_K* r = gCore->MainRdr;
  const Color yellow(0.5f, 0.5f, 0.0f, 1.0f);
  // The flag holds back the scene only; the debug shapes below are drawn either way.
  if (!(flags_ & WF_NOT_DRAWN)) {
    if (r) r->PushSo(0);
    // The warp is drawn with the camera position at the origin; the real position is filled in
    // only after it.
    info.cameraPos = Vec4f(0, 0, 0, 1);
    if (Warp_K* w = warp_.GetPtr()) w->Draw(info);
    if (info.cameraNode) info.cameraPos = Vec4f(info.cameraNode->GetWorldTranslation());
    if (info.camera) {
      // Without a matrix buffer, entry 0 is used.
      const long entry = gCore->MatrixBuffer ? gCore->MatrixBuffer->GetCurrentEntry() : 0;
      info.viewMatrix = info.camera->GetInverseViewMatrix(entry);
    }
    if (r) r->PushSo(1);
    info.drawContext = drawContext_.IsNull() || !gCore->ClassMgr ? nullptr : gCore->ClassMgr->GetPtr(drawContext_);
    // A slot may lead to an object or to a node. The object is tried first, and a node is drawn
    // through its object, without its object data.
    for (const BaseObject_KHdl& h : background_) {
      if (Object_K* o = Object_KHdl(h).GetPtr())
        o->Draw(info, nullptr);
      else if (Node_K* n = Node_KHdl(h).GetPtr())
        if (Object_K* no = n->GetObject()) no->Draw(info, nullptr);
    }
    DrawObjects(info);
  }
  const uint32_t pf = gCore->ProgramFlags;
  if (r && !info.occluded && (pf & PF_SHOW_NO_OCCLUSION) && !(pf & PF_HIDE_DEBUG_TEXTS))
    r->DrawString(Vec2f(static_cast<float>(info.x) + static_cast<float>(info.width) * 0.25f,
                        static_cast<float>(info.y) + 10.0f),
                  "No Occlusion", yellow, 0.1f, 1.0f);
  if (r) {
    for (long i = 0; i < debugTriangles_.GetSize(); ++i) {
      const DebugTriangle_K& t = debugTriangles_[i];
      Vertex3D v[3] = {{t.pts[0], t.color}, {t.pts[1], t.color}, {t.pts[2], t.color}};
      r->DrawStripAfterScene(v, 3, false);
    }
    // Lines are moved to view space here, while the triangles above are handed over in the space
    // they were added in.
    for (long i = 0; i < debugLines_.GetSize(); ++i) {
      const DebugLine_K& l = debugLines_[i];
      r->DrawLine(info.viewMatrix.TransformPoint(l.start), info.viewMatrix.TransformPoint(l.end), l.color, false,
                  false);
    }
  }
  // Must stay ahead of the label loops: the map adds its texts as 2D labels, which are then drawn
  // in this same call.
  if ((pf & PF_SUBWORLD_MAP) && info.camera) DrawSubWorldMap(info);
  if (r) {
    for (long i = 0; i < debugLabels_.GetSize(); ++i) {
      const DebugLabel3D_K& l = debugLabels_[i];
      r->DrawString(info.viewMatrix.TransformPoint(l.pos), l.text, l.color, false);
    }
    for (long i = 0; i < debugLabels2D_.GetSize(); ++i) {
      const PosName2D_K& l = debugLabels2D_[i];
      r->DrawString(l.pos, l.text, l.color, 0.1f, 1.0f);
    }
  }
}

BaseObject_K* World_K::GetDrawData() const {
  return drawContext_.IsNull() || !gCore->ClassMgr ? nullptr : gCore->ClassMgr->GetPtr(drawContext_);
}

// Shows the sub-worlds from above, centred on the camera: a state label for each entry of kind 1
// and, when the selection is switched on, outlines of the selected entry and those related to it.
void World_K::DrawSubWorldMap(DrawInfo_K& info) {
  Renderer_K* r = gCore->MainRdr;
  const long n = subWorlds_.GetSize();
  if (n <= 0 || !info.camera) return;
  // A reference to the shared selection, so the limits below are stored back. With 4 entries, a
  // selection of 9 becomes 3 and stays 3.
  long& sel = SubWorld_K::SubWorldDisplayID;
  if (sel < 0) sel = 0;
  if (sel > n - 1) sel = n - 1;
  const SubWorldData_K& selected = subWorlds_[sel];
  const float scale = SubWorld_K::SubWorldDisplayScale;
  const Vec2f eye(info.camera->GetEye().x, info.camera->GetEye().z);
  // Works on ground coordinates. Without a renderer the points pass through unchanged, since the
  // labels are added even then.
  auto screen = [&](const Vec2f& p) { return r ? r->GetScreen2DPt(p, eye, scale) : p; };
  for (long i = 0; i < n; ++i) {
    const SubWorldData_K& e = subWorlds_[i];
    if (e.kind != 1) continue;
    const char* state = "        ";
    Color c(0.5f, 0.5f, 0.5f, 1.0f);
    // The order is a priority: an entry being removed shows as such even while its loaded bit is
    // still set.
    if (e.state & SubWorldData_K::STATE_REMOVING) {
      state = "Removing";
      c = Color(0.0f, 0.0f, 0.5f, 1.0f);
    } else if (e.state & SubWorldData_K::STATE_LOADED) {
      state = "Loaded  ";
      c = Color(0.0f, 0.5f, 0.0f, 1.0f);
    } else if (e.state & SubWorldData_K::STATE_LOADING) {
      state = "Loading ";
      c = Color(0.5f, 0.0f, 0.0f, 1.0f);
    }
    const char* mark = "  ";
    if (i == sel)
      mark = "* ";
    else
      for (long k = 0; k < selected.related.GetSize(); ++k)
        if (static_cast<uint32_t>(selected.related[k]) == e.id) mark = " >";
    char text[256];
    std::snprintf(text, sizeof text, "%s%s", state, mark);
    const Vec2f& mn = e.range.rect.vMin;
    const Vec2f& mx = e.range.rect.vMax;
    AddDebugLabel2D(screen(Vec2f((mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f)), text, c);
  }
  if (!SubWorld_K::SubWorldDisplaySelection || !r) return;
  const Color white(0.5f, 0.5f, 0.5f, 1.0f);
  auto outline = [&](const SubWorldData_K& e) {
    const Vec2f& a = e.range.rect.vMin;
    const Vec2f& b = e.range.rect.vMax;
    // The corners go round the rectangle in order, and the mask in the loop leads the fourth back
    // to the first to close it.
    const Vec2f c[4] = {a, {b.x, a.y}, b, {a.x, b.y}};
    for (int k = 0; k < 4; ++k) r->DrawLine(screen(c[k]), screen(c[(k + 1) & 3]), white, 1.0f);
  };
  outline(selected);
  for (long k = 0; k < selected.related.GetSize(); ++k)
    for (long i = 0; i < n; ++i)
      if (subWorlds_[i].id == static_cast<uint32_t>(selected.related[k])) outline(subWorlds_[i]);
  Frustrum2D_K f;
  info.camera->GetFrustrum2D(f);
  // The frustum's points are joined in sequence, one line fewer than there are points; fewer than
  // two points draw nothing.
  for (long k = 0; k + 1 < f.nbPts; ++k) r->DrawLine(screen(f.pts[k]), screen(f.pts[k + 1]), white, 1.0f);
}

// Debug shapes last until this call. Draw leaves them in place, so several views of one frame can
// show them; without this call they would pile up from frame to frame.
void World_K::EndDraw() {
  debugTriangles_.SetSize(0);
  debugLines_.SetSize(0);
  debugLabels_.SetSize(0);
  debugLabels2D_.SetSize(0);
}

void World_K::AddDebugTriangle(const Vec3f& a, const Vec3f& b, const Vec3f& c, const Color& color) {
  DebugTriangle_K t{{a, b, c}, color};
  debugTriangles_.Add(t);
}

void World_K::AddDebugLine(const Vec3f& start, const Vec3f& end, const Color& color) {
  DebugLine_K l{start, end, color};
  debugLines_.Add(l);
}

// The position is in world space and is moved to view space by Draw. The text is copied, so the
// caller's buffer need not last until then.
void World_K::AddDebugLabel(const Vec3f& pos, const char* text, const Color& color) {
  DebugLabel3D_K l;
  l.pos = pos;
  CopyText(l.text, text);
  l.color = color;
  debugLabels_.Add(l);
}

// The position is used as a screen position and is not transformed, unlike that of AddDebugLabel.
void World_K::AddDebugLabel2D(const Vec2f& pos, const char* text, const Color& color) {
  PosName2D_K l;
  l.pos = pos;
  CopyText(l.text, text);
  l.color = color;
  debugLabels2D_.Add(l);
}
