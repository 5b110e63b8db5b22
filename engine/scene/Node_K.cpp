/*
 * Links nodes into trees through parent, head-son and brother pointers and derives each node's
 * world transform from its local one. Setters and tree edits leave marks on a node and its
 * ancestors, and Update later follows those marks down, recomputing a parent before its sons,
 * refreshing the carried object and entering the node in its world's grids. World matrices sit in
 * a shared pool reached by slot, and a node without one points at a common identity matrix. A
 * stored node arrives in two steps: Load reads the values and raw link ids, then EndLoad turns the
 * ids into pointers.
 */
#include "engine/scene/Node_K.h"

#include "engine/scene/HFog_K.h"

#include <cmath>
#include <cstdio>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/Sys_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/WorldManager_K.h"

namespace {

constexpr uint16_t kTypeLod = 5;
constexpr uint16_t kTypeLight = 12;
constexpr uint16_t kTypeHFog = 13;
// Tested both in the flags of a light object and in the lightFlags of light data.
constexpr uint32_t kDirectionalLight = 0x100000;
// Set on an object, this bit and the next make Ref skip the grid for every node carrying that
// object; NF_NO_DISPLAY_GRID and NF_NO_COLLISION_GRID do the same for a single node.
constexpr uint32_t kObjNoDisplayGrid = 4;
constexpr uint32_t kObjNoCollisionGrid = 8;

// The matrix of a node that the pool could not serve: read-only identity, so
// a failed node reads a sane transform and never writes into another's.
const Mat4x4& NoMatrix() {
  // There must be exactly one instance, because HasMatrix recognises a node without a pooled
  // matrix by this address.
  static const Mat4x4 m = [] {
    Mat4x4 i;
    i.SetIdentity();
    return i;
  }();
  return m;
}

// A zero scale gives 0 instead of infinity, so lengths converted with it collapse to 0 rather than
// turning into infinities or NaN. A scale of 4 gives 0.25.
float Inverse(float s) { return s != 0.0f ? 1.0f / s : 0.0f; }

// Reads of the big-endian node record through the load cursor.
struct RecordReader {
  // Points at the caller's own cursor, so each read moves the caller's position and the reads must
  // follow the record's field order.
  void** cursor;
  void Bytes(void* dst, unsigned long n) { *cursor = Sys_K::MemCpyFrom(dst, *cursor, n); }
  uint32_t U32() {
    unsigned char b[4];
    Bytes(b, 4);
    // Built by shifts, so the result does not depend on the host's byte order. The casts come
    // before the shifts because a byte of 0x80 or more shifted by 24 would not fit a signed int.
    // Bytes 3F 80 00 00 give 0x3F800000, which F32 returns as 1.0.
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
  }
  int32_t S32() { return static_cast<int32_t>(U32()); }
  int16_t S16() {
    unsigned char b[2];
    Bytes(b, 2);
    // The cast brings back the sign: bytes FF FF make 65535 as an int and -1 as int16_t.
    return static_cast<int16_t>((b[0] << 8) | b[1]);
  }
  float F32() {
    const uint32_t u = U32();
    float f;
    static_assert(sizeof f == 4);
    // Copies the bits, since reading the integer through a float pointer would break the aliasing
    // rules.
    __builtin_memcpy(&f, &u, 4);
    return f;
  }
  // Goes through Bytes in pieces of at most four, so the cursor moves as in a normal read:
  // Skip(10) reads 4, 4 and 2 bytes.
  void Skip(unsigned long n) {
    unsigned char scratch[4];
    while (n) {
      const unsigned long k = n < 4 ? n : 4;
      Bytes(scratch, k);
      n -= k;
    }
  }
  // Fills three columns only; the caller sets the fourth and skips its word in the record.
  void Row3(float* row) {
    for (int c = 0; c < 3; ++c) row[c] = F32();
  }
  void Matrix(Mat4x4& m) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m[r][c] = F32();
  }
  void Quaternion(Quat& q) {
    q.x = F32();
    q.y = F32();
    q.z = F32();
    q.w = F32();
  }
  void Vector(Vec3f& v) {
    v.x = F32();
    v.y = F32();
    v.z = F32();
  }
  void Rect(Rect_K& r) {
    r.x0 = S16();
    r.y0 = S16();
    r.x1 = S16();
    r.y1 = S16();
  }
};

bool IsActiveFog(const Object_K* obj) {
  // The type number is compared first, so the dynamic_cast runs for fog objects only.
  if (obj->GetType() != kTypeHFog) return false;
  const auto* fog = dynamic_cast<const HFog_K*>(obj);
  return fog && fog->active;
}

// A cell rectangle from a record is either none or ordered and non-negative.
bool SaneRect(const Rect_K& r) {
  if (r.IsNone()) return true;
  // A rectangle of one cell passes, since equal corners are allowed: x from 3 to 3 is accepted, x
  // from 4 to 3 is not.
  return r.x0 >= 0 && r.y0 >= 0 && r.x0 <= r.x1 && r.y0 <= r.y1;
}

}  // namespace

// ------------------------------------------------------------ life cycle

Node_K* Node_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<Node_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* Node_K::NewObject() {
  BaseObject_K* obj = NewObjectOf<Node_K>();
  // A constructor cannot return a failure, so the missing matrix is detected here, once the node
  // exists.
  if (obj && !static_cast<Node_K*>(obj)->HasMatrix()) {
    // Reported by the pool; the class manager sees a failed creation.
    delete obj;
    return nullptr;
  }
  return obj;
}

Node_K::Node_K() {
  rotInWorld_.SetIdentity();
  invRotInWorld_.SetIdentity();
  invWorld_.SetIdentity();
  // The const_cast only lets the pointer hold this address. UpdateTM, UpdateRootTM,
  // SetWorldFromMatrix and Load each check for a real matrix before writing through it.
  worldMatrix_ = const_cast<Mat4x4*>(&NoMatrix());
  if (Mat4x4Buffer_K* pool = gCore->MatrixBuffer) {
    // Slot 0 stands for "no matrix" throughout the class.
    slot_ = pool->GetNewMatrix();
    EnsureMatrix();
  } else {
    ExceptionFonc_K("gData.MatrixBuffer", "Node_K", __LINE__, "Node_K built without a matrix pool");
  }
}

namespace {

// A node listed by a world's stored grids without having entered that world
// leaves every grid that lists it.
void LeaveStoredGrids(Node_K* node) {
  WorldManager_K* mgr = gCore->WorldMgr;
  // Both references are negative for a node that no grid lists, which spares it the walk over the
  // worlds.
  if (!mgr || (node->GetCollisionRef() < 0 && node->GetDisplayRef() < 0)) return;
  auto leave = [node](SeadHandle_K& grid, long& chain, Rect_K& rect) {
    // The node does not know which world lists it, so its index is tried in each one. The same
    // index in another world's grid may belong to another node, hence the range check and the
    // comparison of the entry's node.
    if (chain >= 0 && chain < grid.GetEntryCount() && grid.GetEntry(chain).node == node) grid.UnRef(chain, rect);
  };
  for (long id = 0; id < mgr->GetNbWorlds(); ++id)
    if (World_K* w = mgr->GetWorld(id)) {
      leave(w->CollisionGrid(), node->GetCollisionRef(), node->GetCollisionRect());
      leave(w->DisplayGrid(), node->GetDisplayRef(), node->GetDisplayRect());
    }
}

}  // namespace

Node_K::~Node_K() {
  // A node collected while a world's grids still list it would leave them
  // pointing at freed memory.
  if (worldId_ != -1)
    UnRef();
  else
    LeaveStoredGrids(this);
  if (slot_ && gCore->MatrixBuffer) gCore->MatrixBuffer->RemoveMatrix(slot_);
}

// Compares addresses, not values: a pooled matrix that happens to hold the identity still counts
// as a matrix.
bool Node_K::HasMatrix() const { return worldMatrix_ != &NoMatrix(); }

void Node_K::SetWorldFromMatrix(const Mat4x4* m) {
  // A node that failed to get a slot earlier asks for one again here; EnsureMatrix by itself only
  // looks up a slot already held.
  if (!slot_ && gCore->MatrixBuffer) slot_ = gCore->MatrixBuffer->GetNewMatrix();
  if (!EnsureMatrix()) return;
  if (m) *worldMatrix_ = *m;
  // With a null m the matrix's present contents are used. The rotation is taken from the matrix
  // and rotInWorld_ is rebuilt from it, so both describe the same rotation. The local transform is
  // untouched, so a later recompute from local values replaces this matrix.
  worldRotation_.SetMatrix(*worldMatrix_);
  worldRotation_.GetMatrix(rotInWorld_);
  flags_ |= NF_INV_STALE | NF_INV_ROT_STALE;
}

// Fetches the address from the slot again at each call, so worldMatrix_ follows the pool's current
// answer, and falls back to the shared identity when there is none.
bool Node_K::EnsureMatrix() {
  Mat4x4* m = (slot_ && gCore->MatrixBuffer) ? gCore->MatrixBuffer->GetMatrix(slot_) : nullptr;
  worldMatrix_ = m ? m : const_cast<Mat4x4*>(&NoMatrix());
  return m != nullptr;
}

void Node_K::GetMatrixUsage(long& nodes, long& entries) {
  // Zeroed first, so the caller gets 0 and 0 when there is no class manager.
  nodes = entries = 0;
  if (!gCore->ClassMgr) return;
  DynArray_K<BaseObject_KHdl, 32, 1, 1, 4> hdls;
  gCore->ClassMgr->GetClassHdls(Name_K("Node_K"), hdls);
  for (long i = 0; i < hdls.GetSize(); ++i) {
    const Node_K* n = Node_KHdl(hdls[i]).GetPtr();
    if (!n) continue;
    ++nodes;
    if (gCore->MatrixBuffer) entries += gCore->MatrixBuffer->GetMatrixEntryNb(n->slot_);
  }
}

// ------------------------------------------------------------- hierarchy

Node_KHdl Node_K::GetRoot() {
  Node_K* n = this;
  while (n->parent_) n = n->parent_;
  return n->GetNodeHdl();
}

bool Node_K::IsSon(const Node_KHdl& node) const {
  const Node_K* target = node.GetPtr();
  if (!target) return false;
  // Starts at the parent, so a node is not its own ancestor; AddSon therefore tests son == this
  // separately.
  for (const Node_K* p = parent_; p; p = p->parent_)
    if (p == target) return true;
  return false;
}

void Node_K::PropagateUp() {
  // Stops at the first ancestor already marked. This relies on a marked node having marked
  // ancestors up to the root, which makes repeated changes in one branch cheap.
  for (Node_K* p = parent_; p && !(p->flags_ & NF_SON_CHANGED); p = p->parent_) p->flags_ |= NF_SON_CHANGED;
}

// The given bits go on this node alone; its ancestors receive just NF_SON_CHANGED, which tells
// Update to pass through them.
void Node_K::Changed(long bits) {
  flags_ |= static_cast<uint32_t>(bits);
  PropagateUp();
}

void Node_K::SetWorldId(short id, bool recursive) {
  // The recursive form also covers the later brothers of the starting node, not only its subtree.
  for (Node_K* n = this; n; n = recursive ? n->next_ : nullptr) {
    n->worldId_ = id;
    if (recursive && n->headSon_) n->headSon_->SetWorldId(id, true);
  }
}

void Node_K::AddSon(const Node_KHdl& sonHdl, bool keepWorld, bool markChanged) {
  Node_K* son = sonHdl.GetPtr();
  if (!son) return;
  if (gCore->ClassMgr && gCore->ClassMgr->IsAsynchDelHandle(GetHandle()))
    ExceptionFonc_K("!gData.ClassMgr->IsAsynchDelHandle(GetHandle())", "Node_K", 137,
                    "Node_K::AddSon during ASynchCheckHandles");
  if (son == this || IsSon(sonHdl)) {
    // The son is this node or one of its ancestors: linking it would make a loop.
    ExceptionFonc_K("!IsSon(son)", "Node_K", __LINE__, "Node_K::AddSon of an ancestor");
    return;
  }
  // A son still linked elsewhere leaves its former parent's list first, so
  // that the old list does not keep pointing at it. Only the links and the
  // grids change: its local transform stays (keep-world recomputes it below).
  if (Node_K* former = son->parent_) {
    if (son->prev_)
      son->prev_->next_ = son->next_;
    else
      former->headSon_ = son->next_;
    if (son->next_) son->next_->prev_ = son->prev_;
    son->parent_ = son->next_ = son->prev_ = nullptr;
    // Set directly rather than through Changed(), since parent_ is already null and there is no
    // ancestor to mark.
    son->flags_ |= NF_CHANGED;
    // The whole subtree must leave its grids before SetWorldId below, because LeaveWorld finds the
    // grids through the old world id.
    NodeArray_K all;
    son->GetAllNodes(all);
    for (long i = all.GetSize() - 1; i >= 0; --i)
      if (Node_K* n = all[i].GetPtr()) n->LeaveWorld(false);
  }

  // Done before the son is linked: the recursive walk follows next_, which would afterwards lead
  // into the sons this node already has.
  son->SetWorldId(worldId_, true);
  son->parent_ = this;
  // A new son goes to the head of the list, so adding A and then B gives the order B, A.
  son->next_ = headSon_;
  son->prev_ = nullptr;
  if (headSon_) headSon_->prev_ = son;
  headSon_ = son;

  if (keepWorld) {
    Mat4x4 m;
    // UpdateTM computes world = local * parent world, so the local matrix is the son's world
    // matrix times this node's inverse. Under a parent at x = 10 with scale 2, a son at world x =
    // 14 with scale 1 gets local x = 2 and scale 0.5. The son's world matrix must be up to date
    // for this to hold.
    Mat4x4_Mul(m, son->GetWorldMatrix(), GetInverseWorldMatrix());
    son->translation_ = m.GetRow3(3);
    // Quaternions multiply in the opposite order to the matrices, parent on the left, so the
    // parent's conjugate goes on the left.
    son->rotation_ = worldRotation_.Conjugate() * son->worldRotation_;
    // Scale is uniform, so the length of any one rotation row gives it.
    son->scale_ = m.GetRow3(0).GetNorm();
    son->SetWorldValues(son->scale_ * worldScale_);
  }
  if (markChanged) son->Changed();
}

// Writes the scale and its inverse together so that they cannot drift apart.
void Node_K::SetWorldValues(float worldScale) {
  worldScale_ = worldScale;
  invWorldScale_ = Inverse(worldScale);
}

// Folds what the node inherited from its ancestors into its local values, so that a recompute
// without a parent lands in the same place. It reads the world matrix, which must still hold the
// old placement.
void Node_K::MakeRootInWorld() {
  translation_ = GetWorldTranslation();
  rotation_ = worldRotation_;
  scale_ = worldMatrix_->GetRow3(0).GetNorm();
  SetWorldValues(scale_);
}

void Node_K::LeaveWorld(bool worldUnref) {
  if (worldId_ != -1) {
    World_K* world = WorldManager_K::WorldOfId(worldId_);
    if (world) {
      // Copied before the grid calls so that the cells and the mark can be put back afterwards
      // when worldUnref is set.
      const Rect_K display = displayRect_, collision = collisionRect_;
      const uint32_t mark = gridMark_;
      if (object_) world->DisplayGrid().UnRef(displayRef_, displayRect_);
      world->CollisionGrid().UnRef(collisionRef_, collisionRect_);
      if (worldUnref) {
        world->UnRef(GetNodeHdl());
        // A later Ref reuses the same cells.
        displayRect_ = display;
        collisionRect_ = collision;
        gridMark_ = mark;
      }
    }
  }
  // Cleared even when the world was not found, so the node never keeps the id of a world it has
  // left.
  worldId_ = -1;
}

// With withSons the subtree leaves together with the node; without it, the sons move up to the
// former parent and keep their world placement. A node without a parent is left as it is.
void Node_K::Remove(bool withSons, bool worldUnref) {
  if (!parent_) return;
  if (gCore->ClassMgr && gCore->ClassMgr->IsAsynchDelHandle(GetHandle()))
    ExceptionFonc_K("!gData.ClassMgr->IsAsynchDelHandle(GetHandle())", "Node_K", 193,
                    "Node_K::Remove during ASynchCheckHandles");
  // Every son is kept, however many there are.
  NodeArray_K kept;
  if (!withSons) {
    // Each Remove unlinks the current head son, which is what ends the loop. It also makes that
    // son a root, so AddSon below has no former parent to detach it from.
    while (Node_K* s = headSon_) {
      s->Remove(true, worldUnref);
      kept.Add(s->GetNodeHdl());
    }
  }
  MakeRootInWorld();

  // Saved before parent_ is cleared, since the kept sons are attached to it at the end.
  Node_K* formerParent = parent_;
  if (prev_)
    prev_->next_ = next_;
  else
    parent_->headSon_ = next_;
  if (next_) next_->prev_ = prev_;
  parent_ = next_ = prev_ = nullptr;
  flags_ |= NF_CHANGED;

  if (!withSons) {
    LeaveWorld(worldUnref);
    // Runs backwards because AddSon inserts at the head: sons A, B, C are added as C, B, A and end
    // up as A, B, C again, ahead of the former parent's other sons. AddSon also gives them back
    // that parent's world id.
    for (long i = kept.GetSize() - 1; i >= 0; --i) formerParent->AddSon(kept[i], true, true);
  } else {
    NodeArray_K all;
    GetAllNodes(all);
    for (long i = all.GetSize() - 1; i >= 0; --i)
      if (Node_K* n = all[i].GetPtr()) n->LeaveWorld(worldUnref);
  }
}

// ---------------------------------------------------------- tree checking

namespace {
// True when following the parent links from n never ends.
bool ParentsLoop(const Node_K* n) {
  const Node_K* slow = n;
  const Node_K* fast = n;
  while (fast && fast->GetParent()) {
    fast = fast->GetParent()->GetParent();
    slow = slow->GetParent();
    if (fast && fast == slow) return true;
  }
  return false;
}
}  // namespace

bool Node_K::CheckTree(Node_K* top, bool withBrothers, BitArray_K& seen, TreeFault_K& fault) {
  if (!top || !gCore->ClassMgr) return true;
  const long records = static_cast<long>(gCore->ClassMgr->GetRecCount());
  // One bit per class manager record, indexed by handle ID; the array grows only when it is too
  // small.
  if (seen.GetSize() < records && !seen.SetSize(records)) {
    fault = {"cannot be checked (no memory)", top};
    return false;
  }
  const auto fail = [&fault](const char* what, const Node_K* n) {
    fault = {what, n};
    return false;
  };
  // Reached once: a node met again means two lists share it or the links loop.
  const auto take = [&seen](const Node_K* n) {
    const long i = static_cast<long>(n->GetHandle().ID());
    // An ID beyond the bit array is refused just like a node already seen.
    if (i >= seen.GetSize() || seen.GetBit(i)) return false;
    seen.SetBit(i);
    return true;
  };
  struct Item {
    Node_K* node;
    long depth;
  };
  // An explicit stack instead of recursion, so links that form a very deep tree cannot exhaust the
  // call stack before the depth test refuses them.
  DynArray_K<Item, 32, 1, 1, 4> pending;

  Node_K* const topParent = top->parent_;
  if (topParent ? ParentsLoop(top) : top->prev_ != nullptr)
    return fail(topParent ? "has ancestors that loop" : "is a root with a previous brother", top);
  // The previous link of top itself is taken as given; each later brother must point back at the
  // one before it.
  const Node_K* before = top->prev_;
  for (Node_K* t = top; t; t = withBrothers ? t->next_ : nullptr) {
    // Taking the node comes first because it bounds the walk: a loop in the next links ends at the
    // first node met again.
    if (!take(t)) return fail("is reached twice (the links loop or are shared)", t);
    if (t->parent_ != topParent) return fail("has a parent other than its brothers'", t);
    if (t != top && t->prev_ != before) return fail("has a previous-brother link that disagrees with its brothers", t);
    before = t;
    pending.Add({t, 0});
  }
  while (pending.GetSize()) {
    const Item item = pending[pending.GetSize() - 1];
    pending.Remove(pending.GetSize() - 1);
    const Node_K* prev = nullptr;
    for (Node_K* s = item.node->headSon_; s; s = s->next_) {
      if (!take(s)) return fail("is reached twice (the links loop or are shared)", s);
      if (s->parent_ != item.node) return fail("has a parent link that disagrees with the son list", s);
      if (s->prev_ != prev) return fail("has a previous-brother link that disagrees with its brothers", s);
      // Depth counts from top, which is 0, so a node at depth 1024 passes and one at 1025 is
      // refused.
      if (item.depth + 1 > kMaxTreeDepth) return fail("lies deeper than the tree depth allowed", s);
      pending.Add({s, item.depth + 1});
      prev = s;
    }
  }
  return true;
}

// Only prints the fault; refusing the tree is left to the caller.
void Node_K::ReportTreeFault(const char* ownerClass, const BaseObject_K* owner, const TreeFault_K& fault) {
  const char* file = gCore->ClassMgr ? gCore->ClassMgr->passFileName : "";
  // Records are named by their name ids, as the disc's tools write them.
  std::fprintf(stderr, "%s 0x%08X (%s): node 0x%08X %s; the %s is refused\n", ownerClass,
               owner ? owner->GetName().id : 0u, file && *file ? file : "no file",
               fault.node ? fault.node->GetName().id : 0u, fault.what ? fault.what : "breaks the tree", ownerClass);
}

// ---------------------------------------------------------------- searches

void Node_K::GetByName(const Name_K& name, Node_KHdl& result, bool withBrothers) {
  for (Node_K* n = this; n; n = n->next_) {
    if (n->GetName() == name) result = n->GetNodeHdl();
    // The result doubles as the stop signal for every level of the recursion, so pass in a null
    // handle: one that is already valid ends the search at this node.
    if (result.IsValid()) return;
    if (n->headSon_) n->headSon_->GetByName(name, result, true);
    if (!withBrothers) return;
  }
}

void Node_K::GetByObjectName(const Name_K& name, Node_KHdl& result, bool withBrothers) {
  for (Node_K* n = this; n; n = n->next_) {
    if (n->object_ && n->object_->GetName() == name) result = n->GetNodeHdl();
    if (result.IsValid()) return;
    if (n->headSon_) n->headSon_->GetByObjectName(name, result, true);
    if (!withBrothers) return;
  }
}

// Always includes the later brothers and returns the first match, looking at a node, then its
// sons, then its next brother.
Node_KHdl Node_K::FindNodeByName(const Name_K& name) {
  for (Node_K* n = this; n; n = n->next_) {
    if (n->GetName() == name) return n->GetNodeHdl();
    if (n->headSon_) {
      Node_KHdl h = n->headSon_->FindNodeByName(name);
      if (h.IsValid()) return h;
    }
  }
  return Node_KHdl();
}

Node_KHdl Node_K::FindNodeByName(const char* name) { return FindNodeByName(Name_K::FromID(Name_K::GetID(name, 0))); }

void Node_K::GetByObjectType(NodeArray_K& out, long type, bool withBrothers) {
  for (Node_K* n = this; n; n = withBrothers ? n->next_ : nullptr) {
    if (n->object_ && n->object_->GetType() == type) out.Add(n->GetNodeHdl());
    if (n->headSon_) n->headSon_->GetByObjectType(out, type, true);
  }
}

void Node_K::GetNodesFromFlag(NodeArray_K& out, unsigned long wanted, unsigned long excluded, bool withBrothers) {
  for (Node_K* n = this; n; n = withBrothers ? n->next_ : nullptr) {
    // One wanted bit is enough and one excluded bit rejects: with wanted 0x30, a node with only
    // 0x10 matches. A wanted mask of 0 matches nothing. The sons of a rejected node are still
    // searched.
    if ((n->flags_ & wanted) && !(n->flags_ & excluded)) out.Add(n->GetNodeHdl());
    if (n->headSon_) n->headSon_->GetNodesFromFlag(out, wanted, excluded, true);
  }
}

// Adds the node itself and lists parents before their sons, so callers that run through the array
// backwards handle sons first. The array is not emptied beforehand.
void Node_K::GetAllSons(NodeArray_K& out, bool withBrothers) {
  for (Node_K* n = this; n; n = withBrothers ? n->next_ : nullptr) {
    out.Add(n->GetNodeHdl());
    if (n->headSon_) n->headSon_->GetAllSons(out, true);
  }
}

void Node_K::GetSonsCount(long& count, bool withBrothers) {
  for (Node_K* n = this; n; n = withBrothers ? n->next_ : nullptr) {
    // Counts the starting node too and adds to the value passed in, so the caller sets it to 0
    // first.
    ++count;
    if (n->headSon_) n->headSon_->GetSonsCount(count, true);
  }
}

// ----------------------------------------------------------------- transform

void Node_K::SetFromWorldTrans(const Vec3f& p) {
  // The limit is on the squared distance, so it is about 0.0001 units. A move of 0.00005 (squared
  // 2.5e-9) keeps the local translation, while 0.001 (squared 1e-6) replaces it. Setting the same
  // position repeatedly thus adds no rounding error.
  if ((p - GetWorldTranslation()).GetNorm2() > 9.99999905e-09f)
    translation_ = parent_ ? parent_->GetInverseWorldMatrix().TransformPoint(p) : p;
  Changed();
}

void Node_K::SetFromWorldRot(const Quat& q) {
  // World rotation is parent * local, so the parent's conjugate, the inverse of a unit quaternion,
  // cancels it from the left.
  rotation_ = parent_ ? parent_->worldRotation_.Conjugate() * q : q;
  Changed();
}

void Node_K::SetFromWorldScale(float s) {
  // Under a parent of world scale 2, a wanted scale of 3 gives 1.5; under a parent of scale 0 the
  // result is 0.
  scale_ = parent_ ? s * parent_->invWorldScale_ : s;
  Changed();
}

// The order of the parts does not matter: each writes its own local field, and none of them
// changes the world values the others read.
void Node_K::SetFromWorldTransRot(const Vec3f& p, const Quat& q) {
  SetFromWorldTrans(p);
  SetFromWorldRot(q);
}

void Node_K::SetFromWorldTransScale(const Vec3f& p, float s) {
  SetFromWorldTrans(p);
  SetFromWorldScale(s);
}

void Node_K::SetFromWorldTransRotScale(const Vec3f& p, const Quat& q, const float& s) {
  SetFromWorldTrans(p);
  SetFromWorldRot(q);
  SetFromWorldScale(s);
}

const Mat4x4& Node_K::GetInverseWorldMatrix() {
  // Computed on first request and kept until the flag is set again, so code that writes the world
  // matrix must also set NF_INV_STALE.
  if (flags_ & NF_INV_STALE) {
    Inverse2(*worldMatrix_, invWorld_);
    flags_ &= ~NF_INV_STALE;
  }
  return invWorld_;
}

const Mat3x3& Node_K::GetInverseMatRotInWorld() {
  if (flags_ & NF_INV_ROT_STALE) {
    worldRotation_.Conjugate().GetMatrix(invRotInWorld_);
    flags_ &= ~NF_INV_ROT_STALE;
  }
  return invRotInWorld_;
}

namespace {
void LocalMatrix(const Quat& r, const Vec3f& t, float s, Mat4x4& out) {
  r.GetMatrix(out);
  // Scales only the rotation part; row 3 holds the translation in the parent's units and must not
  // be multiplied by the node's own scale.
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) out[i][c] *= s;
  out.SetRow(3, t.x, t.y, t.z, 1.0f);
}
}  // namespace

void Node_K::UpdateTM(Node_K* parent) {
  // Without this test the result would be written into the identity shared by all nodes that lack
  // a matrix.
  if (!HasMatrix()) return;
  Mat4x4 local;
  LocalMatrix(rotation_, translation_, scale_, local);
  // The parent must already be up to date, since its world matrix, rotation and scale are read as
  // they stand.
  Mat4x4_Mul(*worldMatrix_, local, parent->GetWorldMatrix());
  worldRotation_ = parent->worldRotation_ * rotation_;
  worldRotation_.GetMatrix(rotInWorld_);
  // Marks just the rotation inverse; Update and InitNode set NF_INV_STALE themselves after this
  // call.
  flags_ |= NF_INV_ROT_STALE;
  SetWorldValues(scale_ * parent->worldScale_);
}

void Node_K::UpdateRootTM() {
  if (!HasMatrix()) return;
  LocalMatrix(rotation_, translation_, scale_, *worldMatrix_);
  worldRotation_ = rotation_;
  worldRotation_.GetMatrix(rotInWorld_);
  flags_ |= NF_INV_ROT_STALE;
  SetWorldValues(scale_);
}

// Lengths are divided by the world scale: a radius of 3 under a world scale of 2 becomes 1.5.
void Node_K::GetLocal(const Sphere_K& in, Sphere_K& out) {
  const Mat4x4& inv = GetInverseWorldMatrix();
  out.center = inv.TransformPoint(in.center);
  out.radius = in.radius * invWorldScale_;
}

void Node_K::GetLocal(const Segment_K& in, Segment_K& out) {
  const Mat4x4& inv = GetInverseWorldMatrix();
  out.origin = inv.TransformPoint(in.origin);
  // The direction is only rotated, so it keeps its length, and the scale goes into the separate
  // length field.
  out.direction = worldRotation_.Conjugate() * in.direction;
  out.length = in.length * invWorldScale_;
}

void Node_K::GetLocal(const Capsule_K& in, Capsule_K& out) {
  GetLocal(static_cast<const Segment_K&>(in), static_cast<Segment_K&>(out));
  out.radius = in.radius * invWorldScale_;
}

// ------------------------------------------------------------------ update

void Node_K::ReferenceGrids(World_K* world) {
  if (world && object_) Ref(world, object_);
}

void Node_K::Update(World_K* world, Node_K* parent) {
  // The strongest mark is handled first. NF_CHANGED recomputes the whole subtree, NF_UPDATE_OBJECT
  // refreshes the object and lets the sons follow their own marks, and NF_SON_CHANGED only passes
  // through. A node with none of them returns without looking at its sons, so a change not
  // propagated upwards would be missed.
  if (flags_ & NF_CHANGED) {
    if (!EnsureMatrix()) return;  // reported by the pool; tried again next frame
    if (parent)
      UpdateTM(parent);
    else
      UpdateRootTM();
    flags_ |= NF_INV_STALE | NF_INV_ROT_STALE;
    // Placed between this node's recompute and its sons', so a world matrix set by the object here
    // is the one the sons build on.
    if (object_) object_->UpdateObject(this, datas_);
    for (Node_K* s = headSon_; s; s = s->next_) {
      // A son's world transform depends on this one, so it must be recomputed even if nothing
      // marked it.
      s->flags_ |= NF_CHANGED;
      s->Update(world, this);
    }
    ReferenceGrids(world);
    // Cleared last, so a mark placed on this node during the pass, for example by UpdateObject, is
    // cleared with the rest.
    flags_ &= ~(NF_CHANGED | NF_UPDATE_OBJECT | NF_SON_CHANGED);
  } else if (flags_ & NF_UPDATE_OBJECT) {
    if (object_) object_->UpdateObject(this, datas_);
    for (Node_K* s = headSon_; s; s = s->next_) s->Update(world, this);
    ReferenceGrids(world);
    flags_ &= ~(NF_UPDATE_OBJECT | NF_SON_CHANGED);
  } else if (flags_ & NF_SON_CHANGED) {
    for (Node_K* s = headSon_; s; s = s->next_) s->Update(world, this);
    flags_ &= ~NF_SON_CHANGED;
  }
}

// Uses the parent's world values as they are; pending changes on ancestors are not applied first.
void Node_K::Update() { Update(WorldManager_K::WorldOfId(worldId_), parent_); }

void Node_K::InitNode(bool withBrothers) {
  for (Node_K* n = this; n; n = withBrothers ? n->next_ : nullptr) {
    if (n->EnsureMatrix()) {
      if (n->parent_)
        n->UpdateTM(n->parent_);
      else
        n->UpdateRootTM();
    }
    n->flags_ |= NF_INV_STALE | NF_INV_ROT_STALE;
    if (n->object_) n->object_->UpdateObject(n, n->datas_);
    if (n->headSon_) n->headSon_->InitNode(true);
    // NF_UPDATE_OBJECT stays set if it was, and the grids are not touched here.
    n->flags_ &= ~(NF_CHANGED | NF_SON_CHANGED);
  }
}

void Node_K::BuildNonShared(bool recursive, bool withBrothers) {
  for (Node_K* n = this; n; n = withBrothers ? n->next_ : nullptr) {
    Object_K* obj = n->object_;
    ObjectDatas_K* tmpl = obj ? obj->GetNonShared().GetPtr() : nullptr;
    // Data already present is kept, so a second call builds nothing new for the same node.
    if (tmpl && !(n->flags_ & NF_SHARED_DATA) && !n->datas_) {
      // The kind's Clone creates the copy in the handle.
      ObjectDatas_KHdl cloneHdl;
      tmpl->Clone(cloneHdl, obj->GetHandle());
      ObjectDatas_K* clone = cloneHdl.GetPtr();
      if (!clone) {
        ExceptionFonc_K("ObjectDatasHdl.IsValid()", "Node_K", 584, "");
      } else {
        if (gCore->ClassMgr &&
            !(gCore->ClassMgr->GetClassName(clone->GetHandle()) == gCore->ClassMgr->GetClassName(tmpl->GetHandle())))
          ExceptionFonc_K(
              "gData.ClassMgr->GetClassName(ObjectDatasHdl)==gData.ClassMgr->GetClassName(GetObject()->GetNonShared())",
              "Node_K", 585, "");
        n->datas_ = clone;
        clone->SetDfltColor(n->color_);
        obj->UpdateObject(n, clone);
        clone->UpdatePointers(obj, 0);
      }
    }
    if (recursive && n->headSon_) n->headSon_->BuildNonShared(true, true);
  }
}

void Node_K::Clone(Node_KHdl& result, bool ownData) {
  // Reset first, so the caller gets a null handle if the creation fails.
  result = Node_KHdl();
  if (!gCore->ClassMgr) return;
  result = gCore->ClassMgr->NewObject(Name_K("Node_K"), GetName());
  Node_K* c = result.GetPtr();
  if (!c) return;
  c->light_ = light_;
  c->fog_ = fog_;
  c->translation_ = translation_;
  c->rotation_ = rotation_;
  c->scale_ = scale_;
  // Without NF_SHARED_DATA the copy can receive data of its own from BuildNonShared.
  c->flags_ = flags_ & ~NF_SHARED_DATA;
  c->worldRotation_ = worldRotation_;
  c->worldRotation_.GetMatrix(c->rotInWorld_);
  c->flags_ |= NF_INV_ROT_STALE;
  *c->worldMatrix_ = *worldMatrix_;
  c->flags_ |= NF_INV_STALE;
  c->color_ = color_;
  c->object_ = object_;
  c->objectHdl_ = objectHdl_;
  // The copy has no parent, so its next Update treats the copied local values as world values
  // unless it is added to a parent first.
  c->Changed();
  // Without ownData both nodes point at the same data object, so a change to it shows in both.
  if (ownData)
    c->BuildNonShared(false, false);
  else
    c->datas_ = datas_;
}

// ------------------------------------------------------------------- grids

void Node_K::UnRef() {
  if (worldId_ == -1) return;
  World_K* world = WorldManager_K::WorldOfId(worldId_);
  if (!world) return;
  if (object_) world->DisplayGrid().UnRef(displayRef_, displayRect_);
  world->CollisionGrid().UnRef(collisionRef_, collisionRect_);
}

void Node_K::Ref(World_K* world, Object_K* object) {
  if (!world || !object) return;
  if (!(flags_ & NF_NO_DISPLAY_GRID) && !(object->GetFlags() & kObjNoDisplayGrid))
    world->DisplayGrid().Ref(displayRef_, this, displayRect_);
  if (!(flags_ & NF_NO_COLLISION_GRID) && !(object->GetFlags() & kObjNoCollisionGrid))
    world->CollisionGrid().Ref(collisionRef_, this, collisionRect_);
}

void Node_K::Hide(bool subtree) {
  // Only the change from visible to hidden touches the grids; the sons are visited even when this
  // node was hidden already.
  if (!(flags_ & NF_HIDDEN)) {
    if (worldId_ != -1) UnRef();
    flags_ |= NF_HIDDEN;
  }
  if (subtree)
    for (Node_K* s = headSon_; s; s = s->next_) s->Hide(true);
}

void Node_K::HideSons() {
  for (Node_K* s = headSon_; s; s = s->next_) s->Hide(true);
}

void Node_K::UnHide(bool subtree) {
  if (flags_ & NF_HIDDEN) {
    flags_ &= ~NF_HIDDEN;
    if (worldId_ != -1 && object_) Ref(WorldManager_K::WorldOfId(worldId_), object_);
  }
  if (subtree)
    for (Node_K* s = headSon_; s; s = s->next_) s->UnHide(true);
}

void Node_K::EnableFlag(unsigned long bits, bool subtree) {
  EnableFlag(bits);
  if (subtree)
    for (Node_K* s = headSon_; s; s = s->next_) s->EnableFlag(bits, true);
}

void Node_K::DisableFlag(unsigned long bits, bool subtree) {
  DisableFlag(bits);
  if (subtree)
    for (Node_K* s = headSon_; s; s = s->next_) s->DisableFlag(bits, true);
}

// ----------------------------------------------------------------- lighting

void Node_K::SetLighting(LightData_K* light, HFogData_K* fog, bool onlyIfUnset) {
  for (Node_K* n = this; n; n = n->next_) {
    if (!onlyIfUnset || !n->light_) n->light_ = light;
    if (!onlyIfUnset || !n->fog_) n->fog_ = fog;
    LightData_K* passLight = n->light_;
    HFogData_K* passFog = n->fog_;
    if (const Object_K* obj = n->object_) {
      if (obj->GetType() == kTypeLod) {
        if (auto* lod = dynamic_cast<LodData_K*>(n->datas_)) lod->SetLightingData(LightData_KHdl());
      } else if (obj->GetType() == kTypeLight && (obj->GetFlags() & kDirectionalLight)) {
        // The light node itself keeps the light it received; only its sons get this one, or null
        // if the node's data is not light data.
        passLight = dynamic_cast<LightData_K*>(n->datas_);
      } else if (IsActiveFog(obj)) {
        passFog = dynamic_cast<HFogData_K*>(n->datas_);
      }
    }
    if (n->headSon_) n->headSon_->SetLighting(passLight, passFog, onlyIfUnset);
    // The next brother receives what this node keeps.
    light = n->light_;
    fog = n->fog_;
  }
}

void Node_K::SetSubtreeLighting(LightData_K* light, HFogData_K* fog, bool onlyIfUnset) {
  // SetLighting always goes on to the later brothers, so the link is cut for the duration of the
  // call and must be restored afterwards.
  Node_K* const next = next_;
  next_ = nullptr;
  SetLighting(light, fog, onlyIfUnset);
  next_ = next;
}

void Node_K::LightingChanged() { GetRoot().GetPtr()->flags_ |= NF_LIGHTING_CHANGED; }

// Climbs from the node itself, so the nearest directional light wins; with none on the way up, the
// system's default light is returned, or null without system data.
LightData_K* Node_K::GetUpperDLight() {
  for (Node_K* n = this; n; n = n->parent_)
    if (n->object_ && n->object_->GetType() == kTypeLight && (n->object_->GetFlags() & kDirectionalLight))
      return dynamic_cast<LightData_K*>(n->datas_);
  return (gCore->SystemDatas ? gCore->SystemDatas->GetDefaultLight() : nullptr);
}

HFogData_K* Node_K::GetUpperHFog() {
  for (Node_K* n = this; n; n = n->parent_)
    if (n->object_ && IsActiveFog(n->object_)) return dynamic_cast<HFogData_K*>(n->datas_);
  return nullptr;
}

// Searches downwards and across brothers through the lights stored by SetLighting, not the objects
// carried, and skips the default light.
LightData_K* Node_K::GetFirstDLight() {
  LightData_K* dflt = (gCore->SystemDatas ? gCore->SystemDatas->GetDefaultLight() : nullptr);
  for (Node_K* n = this; n; n = n->next_) {
    if (n->light_ && n->light_ != dflt && (n->light_->lightFlags & kDirectionalLight)) return n->light_;
    if (n->headSon_)
      if (LightData_K* l = n->headSon_->GetFirstDLight()) return l;
  }
  return nullptr;
}

HFogData_K* Node_K::GetFirstHFog() {
  for (Node_K* n = this; n; n = n->next_) {
    if (n->fog_ && n->fog_->active) return n->fog_;
    if (n->headSon_)
      if (HFogData_K* f = n->headSon_->GetFirstHFog()) return f;
  }
  return nullptr;
}

// ------------------------------------------------------------------ objects

void Node_K::SetObject(Object_K* object) {
  // The pointer and the handle always change together. The node's data is left alone, and
  // BuildNonShared does not replace data that is already set.
  object_ = object;
  objectHdl_ = object ? object->GetHandle() : BaseObject_KHdl();
  Changed();
}

void Node_K::SetObjectDatas(const ObjectDatas_KHdl& datas) {
  // A handle that does not resolve to object data clears the pointer.
  datas_ = gCore->ClassMgr ? dynamic_cast<ObjectDatas_K*>(gCore->ClassMgr->GetPtr(datas)) : nullptr;
}

void Node_K::MarkOwnLinks() {
  if (object_) object_->MarkHandles();
  if (datas_) datas_->MarkHandles();
  // Marking the head son is enough, because MarkHandles goes on to its brothers itself.
  if (headSon_) headSon_->MarkHandles();
  if (userDefine_) userDefine_->MarkHandles();
  if (light_) light_->MarkHandles();
  if (fog_) fog_->MarkHandles();
  if (gCore->ClassMgr) gCore->ClassMgr->MarkHandles(agent_);
  for (BaseObject_K* f : further_)
    if (f) f->MarkHandles();
}

// The node's own data is built from its object. The links of the tree are
// the trees' own check (CheckTree): parent and son links point both ways.
void Node_K::VisitLinks(LinkVisitor_K& visitor) {
  if (object_ && !visitor.Follow(object_->GetHandle())) {
    object_ = nullptr;
    objectHdl_.SetNull();
  }
}

bool Node_K::MarkHandles() {
  // A false result ends the walk here, which keeps links that lead back to a node from being
  // followed forever.
  if (!ResourceObject_K::MarkHandles()) return false;
  MarkOwnLinks();
  // The brothers are marked in a loop rather than one call deeper each.
  for (Node_K* b = next_; b && b->ResourceObject_K::MarkHandles(); b = b->next_) b->MarkOwnLinks();
  return true;
}

// ------------------------------------------------------------------ loading

void Node_K::Load(void** cursor) {
  ClassManager_K* cm = gCore->ClassMgr;
  if (cm && cm->LoadRoom(*cursor) < kRecordSize) {
    // The loader reports the size mismatch and drops the resource.
    std::fprintf(stderr, "Node_K::Load: the record of node %s is shorter than %lu bytes\n", GetDebugName(),
                 kRecordSize);
    return;
  }
  // The reads below must add up to kRecordSize: 32 bytes of link ids, 272 from the inverse matrix
  // through the rectangles, 64 for the world matrix and 18 for the grid references, world id and
  // two floats, 386 in all.
  RecordReader in{cursor};
  // These are raw ids, not usable handles, until EndLoad resolves them.
  for (BaseObject_KHdl& id : linkIds_) id.SetWord(in.U32());

  // The field image from the inverse world matrix through the grid
  // rectangles; the spare words of the matrix rows carry nothing.
  in.Matrix(invWorld_);
  for (int r = 0; r < 3; ++r) {
    in.Row3(rotInWorld_[r]);
    rotInWorld_[r][3] = 0.0f;
    in.Skip(4);
  }
  for (int r = 0; r < 3; ++r) {
    in.Row3(invRotInWorld_[r]);
    invRotInWorld_[r][3] = 0.0f;
    in.Skip(4);  // world id and matrix slot of the writer in the last row
  }
  in.Quaternion(worldRotation_);
  in.Vector(translation_);
  flags_ = in.U32();
  in.Quaternion(rotation_);
  scale_ = in.F32();
  worldScale_ = in.F32();
  invWorldScale_ = in.F32();
  gridMark_ = in.U32();
  color_.r = in.F32();
  color_.g = in.F32();
  color_.b = in.F32();
  color_.a = in.F32();
  in.Vector(worldSphere_.center);
  worldSphere_.radius = in.F32();
  in.Rect(displayRect_);
  in.Rect(collisionRect_);

  // The world matrix goes into the node's own pooled matrix.
  Mat4x4 world;
  // Read into a local first, so the cursor passes these 64 bytes even when the node has no matrix
  // to fill.
  in.Matrix(world);
  if (EnsureMatrix()) *worldMatrix_ = world;

  collisionRef_ = in.S32();
  displayRef_ = in.S32();
  worldId_ = in.S16();
  reserved_[0] = in.F32();
  reserved_[1] = in.F32();

  // Values that index grids and the world table are checked here; a bad one
  // is dropped so that the node is simply not referenced there.
  const char* name = "";
  if (worldId_ < -1) {
    name = "world id";
    worldId_ = -1;
  }
  // The rectangle and the reference are dropped together, since one is of no use without the
  // other; -1 is the valid value for "not referenced".
  if (!SaneRect(displayRect_) || displayRef_ < -1) {
    name = "display grid cells";
    displayRect_.SetNone();
    displayRef_ = -1;
  }
  if (!SaneRect(collisionRect_) || collisionRef_ < -1) {
    name = "collision grid cells";
    collisionRect_.SetNone();
    collisionRef_ = -1;
  }
  if (*name) std::fprintf(stderr, "Node_K::Load: bad %s in the record of node %s, dropped\n", name, GetDebugName());
}

namespace {
// The loaded resource a link id names, when it is of class T; a link to
// another kind of resource is reported and dropped.
template <class T>
T* ResolveLink(BaseObject_KHdl& link, const Node_K* node) {
  ClassManager_K* cm = gCore->ClassMgr;
  if (link.IsNull() || !cm) {
    link.SetNull();
    return nullptr;
  }
  // A name may be shared by resources of other classes: the link asks for a T.
  cm->UpdateLinkAs<T>(link);
  BaseObject_K* obj = cm->GetPtr(link);
  // The id is used once and then cleared. A link that resolves to nothing returns null without a
  // message; only a wrong class is reported.
  link.SetNull();
  T* typed = dynamic_cast<T*>(obj);
  if (obj && !typed)
    std::fprintf(stderr, "Node_K::EndLoad: a link of node %s names a resource of the wrong kind, dropped\n",
                 node->GetDebugName());
  return typed;
}
}  // namespace

void Node_K::EndLoad() {
  ResourceObject_K::EndLoad();
  // The indices follow the order in which Load read the ids. AfterEndLoad builds the node's data
  // from object_, so that link must be resolved by then.
  parent_ = ResolveLink<Node_K>(linkIds_[0], this);
  headSon_ = ResolveLink<Node_K>(linkIds_[1], this);
  prev_ = ResolveLink<Node_K>(linkIds_[2], this);
  next_ = ResolveLink<Node_K>(linkIds_[3], this);
  object_ = ResolveLink<Object_K>(linkIds_[4], this);
  objectHdl_ = object_ ? object_->GetHandle() : BaseObject_KHdl();
  userDefine_ = ResolveLink<UserDefine_K>(linkIds_[5], this);
  further_[0] = ResolveLink<BaseObject_K>(linkIds_[6], this);
  further_[1] = ResolveLink<BaseObject_K>(linkIds_[7], this);
}
