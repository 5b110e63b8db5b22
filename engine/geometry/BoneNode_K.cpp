/*
 * Composes bone matrices down a hierarchy linked by parent, head son and brothers. A bone's local
 * rotation, scale and translation times its parent's world gives its own world, so the parent has
 * to be composed first, and the walks here keep that order with an explicit stack instead of
 * recursion. World and inverse matrices sit in pool slots that each bone takes at construction and
 * returns at destruction. Inverses are computed late: a composition that marks INV_STALE leaves
 * the work to the next UpdateInverse. Blocks hold bones contiguously behind a small header, which
 * InsertNode relies on to rebuild a skeleton with one bone more.
 */
#include "engine/geometry/BoneNode_K.h"

#include <cstring>
#include <new>

#include "engine/core/Exception_K.h"
#include "engine/geometry/BonePool_K.h"

namespace {

// Held by pointer, not copied, so the table given to SetServices must outlive its use here. It is
// null until then, and the callers test both the table and the entry they need.
const BoneServices_K* gServices = nullptr;

// Where a bone's pointers lead when the pool has no matrix for it: the pool
// has reported that already, and a write here harms nothing else.
Mat4x4 gScratch = [] {
  Mat4x4 m;
  m.SetIdentity();
  return m;
}();

// Never returns null, so callers dereference the result untested. Slot 0 means no slot. Bones that
// fall back to the scratch matrix all share it, so what one writes there another may overwrite.
Mat4x4* PoolMatrix(const BonePool_K* pool, unsigned short slot) {
  Mat4x4* m = pool && slot ? pool->Matrix(slot) : nullptr;
  return m ? m : &gScratch;
}

// The pending work of a walk. The first 32 entries live in the walk's own
// frame; a deeper hierarchy moves them to the heap rather than lose bones.
template <class T>
class WalkStack {
 public:
  WalkStack() = default;
  // data_ may point into the object's own inline_, so a member-wise copy would point into the
  // other stack's frame, or free the same heap block twice.
  WalkStack(const WalkStack&) = delete;
  WalkStack& operator=(const WalkStack&) = delete;
  ~WalkStack() {
    if (data_ != inline_) K_Free(data_);
  }
  void Push(const T& v) {
    // When growth fails the entry is dropped and the walk goes on without it; Grow has already
    // reported it.
    if (n_ == capacity_ && !Grow()) return;
    data_[n_++] = v;
  }
  bool Pop(T& v) {
    if (n_ == 0) return false;
    v = data_[--n_];
    return true;
  }

 private:
  // Doubles the room: 32 entries, then 64, then 128. The entries move by memcpy, so T must be
  // trivially copyable. The old array is freed only if it came from the heap, and a failed
  // allocation leaves the stack as it was.
  bool Grow() {
    const long capacity = capacity_ * 2;
    void* p = K_Alloc(static_cast<unsigned long>(capacity) * sizeof(T), "Bone walk", __FILE__, __LINE__, alignof(T));
    if (!p) {
      ExceptionFonc_K("WalkStack", "BoneNode_K", __LINE__, "No room to walk the bones: a subtree is skipped");
      return false;
    }
    std::memcpy(p, data_, static_cast<unsigned long>(n_) * sizeof(T));
    if (data_ != inline_) K_Free(data_);
    data_ = static_cast<T*>(p);
    capacity_ = capacity;
    return true;
  }

  T inline_[32];
  T* data_ = inline_;
  long n_ = 0;
  long capacity_ = 32;
};

// Visits b, its descendants and, with brothers, its following brothers with
// theirs, a bone before its sons and sons in brother order.
template <class F>
void PreOrder(BoneNode_K* b, bool brothers, F&& visit) {
  if (!b) return;
  visit(b);
  WalkStack<BoneNode_K*> stack;
  // The brother goes on the stack before the son so that the son comes off first. For a root with
  // sons A and B, and A1 under A, the visits run root, A, A1, B. At most one brother per level
  // stays pending, so the stack grows with depth rather than with bone count. Links are read after
  // the visit, so a visitor that relinks its bone changes the walk.
  if (brothers && b->GetNext()) stack.Push(b->GetNext());
  if (b->GetHeadSon()) stack.Push(b->GetHeadSon());
  BoneNode_K* x = nullptr;
  while (stack.Pop(x)) {
    visit(x);
    if (x->GetNext()) stack.Push(x->GetNext());
    if (x->GetHeadSon()) stack.Push(x->GetHeadSon());
  }
}

// A block is preceded by a header of its own, padded to the bones' alignment.
struct BlockHeader {
  uint32_t magic;
  int32_t count;
};
constexpr uint32_t kBlockMagic = 0x424F4E45u;
// The header fills 8 bytes, but the bones start at this distance so that they stay aligned: an
// alignment of 8 or less gives 16, an alignment of 32 gives 32. NewBlock and HeaderOf must use the
// same distance.
constexpr std::size_t kHeaderSize = alignof(BoneNode_K) > sizeof(BlockHeader) ? alignof(BoneNode_K) : 16;

BlockHeader* HeaderOf(const BoneNode_K* block) {
  return reinterpret_cast<BlockHeader*>(reinterpret_cast<uintptr_t>(block) - kHeaderSize);
}

// The rows of the quaternion's row-vector rotation matrix, as Quat::GetMatrix
// gives them.
inline void RotationRows(const Quat& q, float r[3][3]) {
  // Expects a unit quaternion. A quarter turn about z, (0, 0, 0.7071, 0.7071), gives r[0][0] = 1 -
  // 2 * 0.5 = 0 and r[0][1] = 2 * 0.5 = 1, so the first row is (0, 1, 0).
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  r[0][0] = 1 - 2 * y * y - 2 * z * z;
  r[0][1] = 2 * x * y + 2 * w * z;
  r[0][2] = 2 * x * z - 2 * w * y;
  r[1][0] = 2 * x * y - 2 * w * z;
  r[1][1] = 1 - 2 * x * x - 2 * z * z;
  r[1][2] = 2 * y * z + 2 * w * x;
  r[2][0] = 2 * x * z + 2 * w * y;
  r[2][1] = 2 * y * z - 2 * w * x;
  r[2][2] = 1 - 2 * x * x - 2 * y * y;
}

// Recovers the per-axis scale, since UpdateTM multiplies whole rows by it. A row (0, 3, 4) gives
// 5. Lengths are never negative, so the sign of a mirroring scale is lost.
Vec3f RowLengths(const Mat4x4& m) {
  return {Sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[0][2] * m[0][2]),
          Sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1] + m[1][2] * m[1][2]),
          Sqrt(m[2][0] * m[2][0] + m[2][1] * m[2][1] + m[2][2] * m[2][2])};
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction, copy and blocks.

BoneNode_K::BoneNode_K() {
  trs_.rotation = Quat(0, 0, 0, 1);
  trs_.scale = Vec3f(1, 1, 1);
  trs_.word0 = 0;
  trs_.translation = Vec3f(0, 0, 0);
  trs_.word1 = 0;
  worldRot_ = Quat(0, 0, 0, 1);
  worldRotMatrix_.SetIdentity();
  const BonePool_K* pool = GetBonePool();
  if (pool && pool->Exists()) {
    worldSlot_ = pool->NewSlot();
    invSlot_ = pool->NewSlot();
  }
  world_ = PoolMatrix(pool, worldSlot_);
  inv_ = PoolMatrix(pool, invSlot_);
}

BoneNode_K::~BoneNode_K() {
  const BonePool_K* pool = GetBonePool();
  if (!pool || !pool->Exists()) return;
  if (worldSlot_) pool->Remove(worldSlot_);
  if (invSlot_) pool->Remove(invSlot_);
  worldSlot_ = invSlot_ = 0;
}

// Copies the matrices' values but keeps this bone's own slots; sharing the source's would make
// both destructors give back the same slot. The links are cleared, not copied, so the caller
// relinks the bone afterwards, as InsertNode does.
BoneNode_K& BoneNode_K::operator=(const BoneNode_K& src) {
  if (this == &src) return *this;
  trs_ = src.trs_;
  worldRotMatrix_ = src.worldRotMatrix_;
  worldRot_ = src.worldRot_;
  std::memcpy(reserved_, src.reserved_, sizeof reserved_);
  userDefine_ = src.userDefine_;
  name_ = src.name_;
  headSon_ = parent_ = prev_ = next_ = nullptr;
  const BonePool_K* pool = GetBonePool();
  world_ = PoolMatrix(pool, worldSlot_);
  inv_ = PoolMatrix(pool, invSlot_);
  if (world_ != src.world_) *world_ = *src.world_;
  if (inv_ != src.inv_) *inv_ = *src.inv_;
  return *this;
}

BoneNode_K* BoneNode_K::NewBlock(long n) {
  // The upper bound is what the header's 32-bit count can hold.
  if (n < 1 || n > 0x7FFFFFFF) return nullptr;
  const unsigned long bytes = kHeaderSize + static_cast<unsigned long>(n) * sizeof(BoneNode_K);
  void* p = K_Alloc(bytes, "BoneNode_K block", __FILE__, __LINE__, alignof(BoneNode_K));
  if (!p) return nullptr;
  auto* header = static_cast<BlockHeader*>(p);
  header->magic = kBlockMagic;
  header->count = static_cast<int32_t>(n);
  auto* block = reinterpret_cast<BoneNode_K*>(static_cast<unsigned char*>(p) + kHeaderSize);
  for (long i = 0; i < n; ++i) new (block + i) BoneNode_K();
  return block;
}

// Reads the bytes ahead of the pointer, so these must be readable. Returns 0 for null and -1 when
// no block mark is found there.
long BoneNode_K::GetBlockCount(const BoneNode_K* block) {
  if (!block) return 0;
  const BlockHeader* header = HeaderOf(block);
  return header->magic == kBlockMagic ? header->count : -1;
}

void BoneNode_K::DeleteBlock(BoneNode_K* block) {
  if (!block) return;
  BlockHeader* header = HeaderOf(block);
  if (header->magic != kBlockMagic) {
    ExceptionFonc_K("magic", "BoneNode_K", __LINE__, "DeleteBlock of a bone that starts no block");
    return;
  }
  for (long i = 0; i < header->count; ++i) block[i].~BoneNode_K();
  header->magic = 0;
  K_Free(header);
}

// Takes bones from *cursor onward and leaves it past the last one used, so a deep copy needs as
// many constructed bones there as GetNodeCount(0) gives. AddSon links at the head, so sons A, B of
// the source become B, A in the copy.
BoneNode_K* BoneNode_K::Clone(BoneNode_K** cursor, bool deep) const {
  // The copy of one bone; the sons come in pre-order, as a recursion would
  // take the block's bones.
  auto copyOne = [cursor](const BoneNode_K& s) {
    BoneNode_K* c = (*cursor)++;
    c->headSon_ = c->parent_ = c->prev_ = c->next_ = nullptr;
    c->trs_.translation = s.trs_.translation;
    c->trs_.rotation = s.trs_.rotation;
    c->trs_.scale = s.trs_.scale;
    c->trs_.word0 = s.trs_.word0;
    // Must follow the copy of word0, which would otherwise wipe out the ROT_UPDATED bit set here.
    c->SetWorldRotation(s.worldRot_);
    c->world_ = PoolMatrix(GetBonePool(), c->worldSlot_);
    if (c->world_ != s.world_) *c->world_ = *s.world_;
    c->trs_.word0 |= INV_STALE;
    c->name_ = s.name_;
    c->userDefine_ = s.userDefine_;
    return c;
  };
  BoneNode_K* copy = copyOne(*this);
  if (!deep || !headSon_) return copy;
  struct Pending {
    const BoneNode_K* source;
    BoneNode_K* parent;
  };
  WalkStack<Pending> stack;
  stack.Push({headSon_, copy});
  Pending p{};
  while (stack.Pop(p)) {
    BoneNode_K* c = copyOne(*p.source);
    p.parent->AddSon(c, false);
    if (p.source->next_) stack.Push({p.source->next_, p.parent});
    if (p.source->headSon_) stack.Push({p.source->headSon_, c});
  }
  return copy;
}

// ---------------------------------------------------------------------------
// Hierarchy.

BoneNode_K* BoneNode_K::GetRoot() {
  BoneNode_K* b = this;
  while (b->parent_) b = b->parent_;
  return b;
}

// The son must already be unlinked: its old links are overwritten without telling its former
// parent or brothers. It becomes the first son. Without keepWorld its local transform stays and
// now counts relative to this bone; with keepWorld the local transform is derived anew from the
// two world poses.
void BoneNode_K::AddSon(BoneNode_K* son, bool keepWorld) {
  son->parent_ = this;
  son->next_ = headSon_;
  if (headSon_) headSon_->prev_ = son;
  son->prev_ = nullptr;
  headSon_ = son;
  if (!keepWorld) return;
  UpdateInverse();
  Mat4x4 m;
  ConcatMat4x4(*inv_, *son->world_, m);
  son->trs_.rotation = worldRot_.Conjugate() * son->worldRot_;
  son->trs_.scale = RowLengths(m);
  son->trs_.translation = m.GetRow3(3);
}

// Takes the bone out with its whole subtree still attached. Its transforms are left alone, and a
// root is left unchanged.
void BoneNode_K::Remove(bool) {
  if (!parent_) return;
  if (prev_)
    prev_->next_ = next_;
  else
    parent_->headSon_ = next_;
  if (next_) next_->prev_ = prev_;
  parent_ = prev_ = next_ = nullptr;
}

void BoneNode_K::EnableBoneFlag(uint32_t bits, bool sons) {
  if (!sons) {
    trs_.word0 |= bits;
    return;
  }
  PreOrder(this, false, [bits](BoneNode_K* b) { b->trs_.word0 |= bits; });
}

void BoneNode_K::DisableBoneFlag(uint32_t bits, bool sons) {
  if (!sons) {
    trs_.word0 &= ~bits;
    return;
  }
  PreOrder(this, false, [bits](BoneNode_K* b) { b->trs_.word0 &= ~bits; });
}

// Adds this bone and its descendants to n, so 0 gives the plain count. The const_cast only suits
// PreOrder's signature; the visitor changes no bone.
long BoneNode_K::GetNodeCount(long n) const {
  PreOrder(const_cast<BoneNode_K*>(this), false, [&n](BoneNode_K*) { ++n; });
  return n;
}

long BoneNode_K::GetMatrixEntryNb(long n) const {
  const BonePool_K* pool = GetBonePool();
  if (!pool || !pool->Exists()) return n;
  PreOrder(const_cast<BoneNode_K*>(this), false, [&n, pool](BoneNode_K* b) {
    if (b->worldSlot_) n += pool->EntryNb(b->worldSlot_);
    if (b->invSlot_) n += pool->EntryNb(b->invSlot_);
  });
  return n;
}

void BoneNode_K::GetAllSons(BoneArray_K& out, bool brothers) {
  PreOrder(this, brothers, [&out](BoneNode_K* b) { out.Add(b); });
}

long BoneNode_K::GetNodeId(const BoneArray_K& bones, const BoneNode_K* bone) {
  for (long i = 0, n = bones.GetSize(); i < n; ++i)
    if (bones[i] == bone) return i;
  return -1;
}

BoneNode_K* BoneNode_K::GetNode(const BoneArray_K& bones, const Name_K& name) {
  for (long i = 0, n = bones.GetSize(); i < n; ++i)
    if (bones[i] && bones[i]->name_ == name) return bones[i];
  return nullptr;
}

// Rebuilds the links of a copied hierarchy by name, so names should be unique in bones: GetNode
// takes the first match. A name not found sets the link to null, while a link that is null in the
// source leaves the destination's as it was.
void BoneNode_K::BuildSameLink(const BoneArray_K& bones, BoneNode_K* dst) const {
  // One pair's own links, then its sons paired in brother order; the pairs
  // run in the order of the recursive form, so that each destination's next
  // brother is set before it is paired.
  auto links = [&bones](const BoneNode_K* s, BoneNode_K* d) {
    if (s->parent_) d->parent_ = GetNode(bones, s->parent_->name_);
    if (s->next_) d->next_ = GetNode(bones, s->next_->name_);
    if (s->prev_) d->prev_ = GetNode(bones, s->prev_->name_);
    if (s->headSon_) d->headSon_ = GetNode(bones, s->headSon_->name_);
  };
  if (!dst) return;
  links(this, dst);
  struct Pair {
    const BoneNode_K* s;
    BoneNode_K* d;
  };
  WalkStack<Pair> stack;
  if (headSon_) stack.Push({headSon_, dst->headSon_});
  Pair p{};
  while (stack.Pop(p)) {
    // Brothers are pushed without a test, so the end of a brother list, or a name that found no
    // bone, arrives here as a null half.
    if (!p.s || !p.d) continue;
    links(p.s, p.d);
    stack.Push({p.s->next_, p.d->next_});
    if (p.s->headSon_) stack.Push({p.s->headSon_, p.d->headSon_});
  }
}

// Puts a new bone between the named parent and all its present sons. The skeleton moves to a new
// block, so on success pointers to the old bones are dead and bones is refilled. Failures return
// before the old block or the array is touched. The parent must have a son, and the root must be
// the first bone of a block of exactly as many bones as the array holds.
bool BoneNode_K::InsertNode(BoneArray_K& bones, const Name_K& name, const Name_K& parentName) {
  const long n = bones.GetSize();
  if (n < 1 || !bones[0]) return false;
  BoneNode_K* root = bones[0]->GetRoot();
  BoneNode_K* parent = GetNode(bones, parentName);
  if (!parent || !parent->headSon_) return false;
  if (GetBlockCount(root) != n) {
    ExceptionFonc_K("Count==Block", "BoneNode_K", __LINE__, "InsertNode: the bones are not those of one block");
    return false;
  }
  BoneNode_K* block = NewBlock(n + 1);
  if (!block) return false;

  // The old block's links as block indices, carried over to the new block.
  const uintptr_t base = reinterpret_cast<uintptr_t>(root);
  // A pointer outside the old block, or not on a bone boundary, gives -1, which at() turns into
  // null.
  auto index = [base, n](const BoneNode_K* b) -> long {
    const uintptr_t at = reinterpret_cast<uintptr_t>(b);
    if (!b || at < base) return -1;
    const uintptr_t i = (at - base) / sizeof(BoneNode_K);
    return i < static_cast<uintptr_t>(n) && base + i * sizeof(BoneNode_K) == at ? static_cast<long>(i) : -1;
  };
  auto at = [block](long i) { return i < 0 ? nullptr : block + i; };
  for (long i = 0; i < n; ++i) {
    const BoneNode_K& old = root[i];
    BoneNode_K& b = block[i];
    // The assignment clears the links, so they are set after it.
    b = old;
    b.headSon_ = at(index(old.headSon_));
    b.parent_ = at(index(old.parent_));
    b.next_ = at(index(old.next_));
    b.prev_ = at(index(old.prev_));
  }
  BoneNode_K& added = block[n];
  added.trs_.translation = Vec3f(0, 0, 0);
  added.trs_.rotation = QUAT_NULL;
  added.trs_.scale = Vec3f(1, 1, 1);
  added.name_ = name;
  added.trs_.word0 = INSERTED;
  if (gServices && gServices->RegisterName) gServices->RegisterName(name);

  bones.Empty();
  block[0].GetAllNodes(bones);
  BoneNode_K* newParent = GetNode(bones, parentName);
  // Each Remove advances the head, which ends the loop. Sons X, Y, Z end up as Z, Y, X under the
  // added bone, whose identity transform leaves their world poses unchanged.
  while (BoneNode_K* son = newParent->headSon_) {
    son->Remove();
    added.AddSon(son, false);
  }
  newParent->AddSon(&added, false);
  bones.Empty();
  block[0].GetAllNodes(bones);
  block[0].InitNode();
  // Comes last because the old links and transforms are read from this block until the copy is
  // complete.
  DeleteBlock(root);
  return true;
}

void BoneNode_K::MarkHandles() {
  if (!gServices || !gServices->MarkHandle) return;
  PreOrder(this, false, [](BoneNode_K* b) {
    if (!b->userDefine_.IsNull()) gServices->MarkHandle(b->userDefine_);
  });
}

void BoneNode_K::SetServices(const BoneServices_K* services) { gServices = services; }
const BoneServices_K* BoneNode_K::GetServices() { return gServices; }

// ---------------------------------------------------------------------------
// Transforms.

void BoneNode_K::SetWorldRotation(const Quat& q) {
  worldRot_ = q;
  q.GetMatrix(worldRotMatrix_);
  trs_.word0 |= ROT_UPDATED;
}

void BoneNode_K::RefreshWorldPtr() { world_ = PoolMatrix(GetBonePool(), worldSlot_); }

// The caller must have composed the parent already. With a parent scaled by 2 and placed at x =
// 10, a local translation of x = 1 lands at 1 * 2 + 10 = 12. INV_STALE is not set here; WalkChain
// and InitNode set it themselves.
void BoneNode_K::UpdateTM(const BoneNode_K* parent) {
  // The local matrix L (rotation rows scaled per axis, the translation in row
  // 3) times the parent's world, as SetTRS and the affine product compute
  // them, written out here because every bone of every frame comes here.
  float l[3][3];
  RotationRows(trs_.rotation, l);
  const float s[3] = {trs_.scale.x, trs_.scale.y, trs_.scale.z};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) l[i][k] *= s[i];
  const float (&pw)[4][4] = parent->world_->m;
  float r[4][4];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) r[i][j] = l[i][0] * pw[0][j] + l[i][1] * pw[1][j] + l[i][2] * pw[2][j];
  const Vec3f& t = trs_.translation;
  for (int j = 0; j < 4; ++j) r[3][j] = t.x * pw[0][j] + t.y * pw[1][j] + t.z * pw[2][j] + pw[3][j];
  // The product is built in r first because both bones may point at the shared scratch matrix, and
  // writing in place would then spoil the parent's rows while they are still being read.
  std::memcpy(world_->m, r, sizeof r);
  const Quat q = parent->worldRot_ * trs_.rotation;
  worldRot_ = q;
  float w[3][3];
  RotationRows(q, w);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) worldRotMatrix_.m[i][k] = w[i][k];
  trs_.word0 |= ROT_UPDATED;
}

void BoneNode_K::Update(const BoneNode_K* parent) {
  UpdateTM(parent);
  struct Pending {
    BoneNode_K* bone;
    const BoneNode_K* parent;
  };
  WalkStack<Pending> stack;
  if (headSon_) stack.Push({headSon_, this});
  Pending p{};
  while (stack.Pop(p)) {
    p.bone->UpdateTM(p.parent);
    if (p.bone->next_) stack.Push({p.bone->next_, p.parent});
    if (p.bone->headSon_) stack.Push({p.bone->headSon_, p.bone});
  }
}

// Also covers the following brothers and theirs. A bone without a parent takes its local transform
// as its world; the parent-first order of PreOrder makes that ready for its sons.
void BoneNode_K::InitNode() {
  auto init = [](BoneNode_K* b) {
    if (b->parent_) {
      b->UpdateTM(b->parent_);
    } else {
      b->world_->SetTRS(b->trs_.translation, b->trs_.rotation, b->trs_.scale);
      b->SetWorldRotation(b->trs_.rotation);
    }
    b->trs_.word0 = (b->trs_.word0 | INV_STALE | ROT_UPDATED) & ~INIT_CLEAR;
  };
  PreOrder(this, true, init);
}

void BoneNode_K::SetRotInWorld(const Quat& q) { SetWorldRotation(q); }

const Mat4x4& BoneNode_K::GetUpdatedInvWorldMatrix() {
  // A bone never composed has no inverse yet either.
  if (!inv_) trs_.word0 |= INV_STALE;
  UpdateInverse();
  return *inv_;
}

// Does nothing while the flag is clear, so code that changes the world matrix must set INV_STALE
// or the old inverse stays in use.
void BoneNode_K::UpdateInverse() {
  if (!(trs_.word0 & INV_STALE)) return;
  inv_ = PoolMatrix(GetBonePool(), invSlot_);
  Inverse2(*world_, *inv_);
  trs_.word0 &= ~INV_STALE;
}

bool BoneNode_K::HasParent(const char* what) const {
  if (parent_) return true;
  ExceptionFonc_K("Parent", "BoneNode_K", __LINE__, what);
  return false;
}

// Like its sibling setters, changes only the local transform; the world matrix follows at the next
// composition.
void BoneNode_K::SetFromWorldTrans(const Vec3f& t) {
  if (!HasParent("SetFromWorldTrans on a root bone: nothing changed")) return;
  parent_->UpdateInverse();
  trs_.translation = parent_->inv_->TransformPoint(t);
}

void BoneNode_K::SetFromWorldRot(const Quat& q) {
  if (!HasParent("SetFromWorldRot on a root bone: nothing changed")) return;
  // UpdateTM forms world = parent * local, so local = conjugate(parent) * world. The conjugate is
  // the inverse only for a unit quaternion.
  Quat r = parent_->worldRot_.Conjugate();
  r *= q;
  trs_.rotation = r;
}

void BoneNode_K::SetFromWorldScale(float s) {
  if (!HasParent("SetFromWorldScale on a root bone: nothing changed")) return;
  parent_->UpdateInverse();
  const Mat4x4& inv = *parent_->inv_;
  // Rows carry the scale in a world matrix, so in its inverse the first column has length 1 / the
  // parent's x scale. Under a parent scaled by 2, s = 3 gives k = 3 * 0.5 = 1.5.
  const float k = s * Sqrt(inv[0][0] * inv[0][0] + inv[1][0] * inv[1][0] + inv[2][0] * inv[2][0]);
  trs_.scale = Vec3f(k, k, k);
}

void BoneNode_K::SetFromWorldTransRot(const Vec3f& t, const Quat& q) {
  // Tested here too, so a root bone is reported once, under this method's name, instead of once
  // per part.
  if (!HasParent("SetFromWorldTransRot on a root bone: nothing changed")) return;
  SetFromWorldTrans(t);
  SetFromWorldRot(q);
}

void BoneNode_K::SetFromWorldTransScale(const Vec3f& t, float s) {
  if (!HasParent("SetFromWorldTransScale on a root bone: nothing changed")) return;
  SetFromWorldTrans(t);
  SetFromWorldScale(s);
}

void BoneNode_K::SetFromWorldTransRotScale(const Vec3f& t, const Quat& q, const float& s) {
  if (!HasParent("SetFromWorldTransRotScale on a root bone: nothing changed")) return;
  SetFromWorldTrans(t);
  SetFromWorldRot(q);
  SetFromWorldScale(s);
}

// ---------------------------------------------------------------------------
// The skeleton's walks.

void BoneNode_K::WalkChain(BoneNode_K* chain, const BoneNode_K* parent) {
  struct Pending {
    const BoneNode_K* parent;
    BoneNode_K* son;
  };
  const BonePool_K* pool = GetBonePool();
  WalkStack<Pending> stack;
  Pending p{parent, chain};
  do {
    for (BoneNode_K* b = p.son; b; b = b->next_) {
      if (b->headSon_) stack.Push({b, b->headSon_});
      // Looked up again before the write, so that the result goes to the matrix the pool now gives
      // for this slot.
      b->world_ = PoolMatrix(pool, b->worldSlot_);
      b->UpdateTM(p.parent);
      b->trs_.word0 |= INV_STALE | ROT_UPDATED;
    }
  } while (stack.Pop(p));
}

// The root itself is not composed: its world matrix and rotation must be set beforehand.
void BoneNode_K::UpdateSkeleton(BoneNode_K* root) {
  if (root && root->headSon_) WalkChain(root->headSon_, root);
}

// With brothers, starts at this bone and takes the ones after it, not those before. Without,
// composes this bone and its descendants only. The parent's world must be current in both cases.
void BoneNode_K::UpdateSkeleton(BoneNode_K* bone, bool brothers) {
  if (!bone || !bone->HasParent("Skeleton update from a root bone: nothing composed")) return;
  if (brothers) {
    WalkChain(bone, bone->parent_);
    return;
  }
  bone->RefreshWorldPtr();
  bone->UpdateTM(bone->parent_);
  bone->trs_.word0 |= INV_STALE | ROT_UPDATED;
  if (bone->headSon_) WalkChain(bone->headSon_, bone);
}
