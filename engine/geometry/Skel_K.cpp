/*
 * Reads a skeleton record, ties it to the shared node, material and mesh tables, and then copies
 * it, edits its bones and tests shapes against the volumes the bones carry. Load leaves bones and
 * materials in file order; with a manager present, EndLoad reorders them by shared id, so an index
 * means something else before and after it. The skeleton owns one block of bones through root_,
 * while bones_ and the volumes hold bare pointers into it and must be found again by name when the
 * block changes. Collision queries go from world to node to bone space and bring their contacts
 * back.
 */
#include "engine/geometry/Skel_K.h"

#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/Sys_K.h"
#include "engine/geometry/BlockReader_K.h"
#include "engine/geometry/CollisionTools_K.h"
#include "engine/geometry/MeshServices_K.h"

MorphTarget_K Skel_K::DfltMorphTarget;

namespace {

// Null until SetServices is called. The helpers below answer for that case, so a skeleton can be
// handled without any manager.
const SkelServices_K* gServices = nullptr;
SkelMaterialCloner_K gCloner = nullptr;

ClassManager_K* Cm() { return gServices && gServices->ClassMgr ? gServices->ClassMgr() : nullptr; }

// Whether there is an animation manager to ask for ids and the registry.
bool HasManager() { return gServices && gServices->NbNodes && gServices->NbNodes() >= 0; }
// Zero nodes and id -1 are the answers without a manager; a negative node count from the services
// also means there is none.
long NbNodes() { return HasManager() ? gServices->NbNodes() : 0; }
long NodeId(const Name_K& name) { return HasManager() ? gServices->NodeId(name) : -1; }

void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text is cut at 255 characters, and goes to the exception function when no printer is set.
void Report(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (gServices && gServices->PrintError)
    gServices->PrintError(text);
  else
    ExceptionFonc_K("Console", "Skel_K", __LINE__, text);
}

// Reads the load cursor within what the class manager's load limit leaves,
// reporting under the skeleton's name what is cut off or does not fit.
class SkelReader {
 public:
  // The caller's cursor is held by address, not copied, so a reader made in LoadBones or
  // LoadVolumes goes on where the last one stopped and leaves the cursor moved for the next.
  SkelReader(void** cursor, ClassManager_K& cm, const char* me) : cursor_(cursor), cm_(cm), me_(me) {}
  unsigned long Room() const { return cm_.LoadRoom(*cursor_); }
  // On failure neither the output nor the cursor has changed.
  bool Take(void* out, unsigned long n, const char* what) {
    if (Room() < n) {
      Report("%s: the %s is cut off", me_, what);
      return false;
    }
    *cursor_ = Sys_K::MemCpyFrom(out, *cursor_, n);
    return true;
  }
  bool U32(uint32_t& v, const char* what) {
    unsigned char b[4];
    if (!Take(b, 4, what)) return false;
    v = BlockReader_K{b}.U32();
    return true;
  }
  // A count of records of `size` bytes each, checked against the bytes left
  // and against what the array can hold.
  bool Count(uint32_t& n, unsigned long size, long max, const char* what) {
    unsigned char b[4];
    if (Room() < 4) {
      Report("%s: the %s count is cut off", me_, what);
      return false;
    }
    *cursor_ = Sys_K::MemCpyFrom(b, *cursor_, 4);
    n = BlockReader_K{b}.U32();
    // Dividing the room rather than multiplying the count avoids overflow: with 100 bytes left and
    // records of 24, up to 4 pass. Once this holds, the fixed-size reads of those records cannot
    // run out, which is why callers ignore their results.
    if (n > static_cast<unsigned long>(max) || n > Room() / size) {
      Report("%s: %u %s do not fit in the record", me_, n, what);
      return false;
    }
    return true;
  }
  bool Link(BaseObject_KHdl& out, const char* what) {
    uint32_t id = 0;
    if (!U32(id, what)) return false;
    // Only the stored id is kept here; EndLoad has the class manager update it before the object
    // is used.
    out.SetWord(id);
    return true;
  }

 private:
  void** cursor_;
  ClassManager_K& cm_;
  const char* me_;
};

Vec3f ReadVec3(BlockReader_K& in) {
  // Separate statements fix the order of the reads, which constructor arguments would leave to the
  // compiler.
  Vec3f v;
  v.x = in.F32();
  v.y = in.F32();
  v.z = in.F32();
  return v;
}

Quat ReadQuat(BlockReader_K& in) {
  Quat q;
  q.x = in.F32();
  q.y = in.F32();
  q.z = in.F32();
  q.w = in.F32();
  return q;
}

// Whether the links of a block of n bones form one tree rooted at bone 0:
// every bone is reached exactly once from the root through head sons and
// next brothers, and its parent and previous-brother links agree with the
// way it was reached. The links all point into the block.
bool IsOneTree(BoneNode_K* block, long n) {
  BoneNode_K& root = block[0];
  // The walk below starts at the root and never looks at its own links, so they are checked here.
  if (root.GetParent() || root.GetNext() || root.GetPrev()) return false;
  DynArray_K<uint8_t, 32, 0, 0, 4> seen;
  if (!seen.SetSize(n, false)) return false;
  std::memset(seen.GetArrayPtr(), 0, static_cast<size_t>(n));
  BoneArray_K stack;
  stack.Add(&root);
  seen[0] = 1;
  long reached = 1;
  // An explicit stack keeps a long chain of bones from using up the call stack. Each bone enters
  // it at most once, so links that form a ring end in a refusal and not in an endless walk.
  while (stack.GetSize() > 0) {
    BoneNode_K* b = stack[stack.GetSize() - 1];
    stack.SetSize(stack.GetSize() - 1, true);
    const BoneNode_K* prev = nullptr;
    for (BoneNode_K* s = b->GetHeadSon(); s; s = s->GetNext()) {
      // The pointer difference is the bone's index, which is valid only because each link points
      // into the block.
      const long i = s - block;
      if (seen[i] || s->GetParent() != b || s->GetPrev() != prev) return false;
      seen[i] = 1;
      ++reached;
      if (stack.Add(s) < 0) return false;
      prev = s;
    }
  }
  // Bones linked only among themselves show up here: if 2 of 5 never connect to the root, reached
  // stops at 3.
  return reached == n;
}

// Named spheres that stand for something other than the body's extent.
const Name_K kOutOfBSphere[] = {Name_K("LOD"), Name_K("SHADOW"), Name_K("KICK"), Name_K("NFADE"), Name_K("FADE")};

bool OutOfBSphere(const Name_K& name) {
  for (const Name_K& n : kOutOfBSphere)
    if (n == name) return true;
  return false;
}

// Grows b to hold t, moving its centre as little as it must.
void Merge(Sphere_K& b, const Sphere_K& t) {
  const Vec3f d = b.center - t.center;
  const float d2 = d.GetNorm2();
  // Centres this close would make the division by their distance below meaningless.
  if (d2 <= 1e-12f) {
    b.center = t.center;
    if (t.radius > b.radius) b.radius = t.radius;
    return;
  }
  const float dist = Sqrt(d2);
  if (t.radius > dist + b.radius) {
    b = t;
  } else if (!(b.radius > dist + t.radius)) {
    // Neither sphere holds the other, so the new diameter spans both. With b at 10 of radius 2 and
    // t at 0 of radius 3, the radius becomes 7.5 and the centre 4.5, reaching from -3 to 12.
    const float r = (t.radius + dist + b.radius) * 0.5f;
    b.center = t.center + d * ((r - t.radius) / dist);
    b.radius = r;
  }
}

}  // namespace

// Only the pointer is kept, so the table must outlive the skeletons: their destructor still calls
// through it.
void Skel_K::SetServices(const SkelServices_K* services) { gServices = services; }
const SkelServices_K* Skel_K::GetServices() { return gServices; }
void Skel_K::SetMaterialCloner(SkelMaterialCloner_K cloner) { gCloner = cloner; }

BaseObject_K* Skel_K::NewObject() { return NewObjectOf<Skel_K>(); }

Skel_K::Skel_K() = default;

Skel_K::~Skel_K() {
  BoneNode_K::DeleteBlock(root_);
  root_ = nullptr;
  // Gives back the registration taken with AddSkelId; an id of -1 means none is held.
  if (skelId_ >= 0 && HasManager()) gServices->RemoveSkelNodes(skelId_);
  skelId_ = -1;
}

// Takes ownership of the block without freeing the one before, and counts the change in
// blockStamp_.
void Skel_K::SetBlock(BoneNode_K* block) {
  root_ = block;
  ++blockStamp_;
}

// Used both before a load, as the object may already hold a skeleton, and after a failed one,
// which can stop with some arrays filled. The volumes go along with the block because they point
// into it.
void Skel_K::Drop() {
  BoneNode_K::DeleteBlock(root_);
  root_ = nullptr;
  if (skelId_ >= 0 && HasManager()) gServices->RemoveSkelNodes(skelId_);
  skelId_ = -1;
  bones_.Flush();
  materials_.Flush();
  contactSpheres_.Flush();
  namedSpheres_.Flush();
  boxes_.Flush();
  subObjects_.Flush();
  boneLists_.Flush();
  morphTargets_.Flush();
  morphMap_.Flush();
}

// ---------------------------------------------------------------------------
// Loading.

void Skel_K::Load(void** cursor) {
  Drop();
  char me[48];
  std::snprintf(me, sizeof me, "Skel_K %s", GetDebugName());
  if (LoadRecord(cursor, me)) return;
  Report("%s: bad record, dropped", me);
  Drop();
}

bool Skel_K::LoadRecord(void** cursor, const char* me) {
  ClassManager_K* cm = Cm();
  if (!cm) {
    Report("%s: no class manager to read it with", me);
    return false;
  }
  SkelReader in(cursor, *cm, me);
  // One test covers the instance data and the 16 bytes of the sphere, so the Take below needs no
  // check.
  if (in.Room() < kRecordSize + 16) {
    Report("%s: the record is shorter than its instance data and bounding sphere", me);
    return false;
  }
  ObjectDatas_K::Load(cursor);
  unsigned char sphere[16];
  in.Take(sphere, sizeof sphere, "bounding sphere");
  BlockReader_K s{sphere};
  bSphere_.center = ReadVec3(s);
  bSphere_.radius = s.F32();

  // Bones come before the volumes, whose bones are looked up by name in bones_.
  if (!LoadBones(cursor, me)) return false;

  uint32_t n = 0;
  if (!in.Count(n, 4, materials_.kMaxSize, "material links")) return false;
  materials_.SetSize(static_cast<long>(n), false);
  for (long i = 0; i < materials_.GetSize(); ++i) in.Link(materials_[i], "material links");

  uint32_t nbSub = 0;
  if (!in.Count(nbSub, 4, subObjects_.kMaxSize, "sub-object links")) return false;
  subObjects_.SetSize(static_cast<long>(nbSub), false);
  for (long i = 0; i < subObjects_.GetSize(); ++i) in.Link(subObjects_[i], "sub-object links");

  // Bone list i belongs to sub-object i: missing lists stay empty and lists
  // beyond the sub-objects are read past.
  uint32_t nbLists = 0;
  if (!in.Count(nbLists, 4, boneLists_.kMaxSize, "bone lists")) return false;
  if (nbLists != nbSub) Report("%s: %u bone lists for %u sub-objects", me, nbLists, nbSub);
  boneLists_.SetSize(static_cast<long>(nbSub), false);
  for (uint32_t l = 0; l < nbLists; ++l) {
    uint32_t c = 0;
    if (!in.Count(c, 4, BoneList_K::kMaxSize, "bones of a bone list")) return false;
    // A surplus list is still read word by word, so that the cursor ends at the morph targets.
    BoneList_K* list = l < nbSub ? &boneLists_[l] : nullptr;
    if (list) list->SetSize(static_cast<long>(c), false);
    for (uint32_t k = 0; k < c; ++k) {
      uint32_t name = 0;
      in.U32(name, "bones of a bone list");
      if (!list) continue;
      // The record names the bones, but the list keeps 16-bit node ids. An id above 0x7FFF would
      // turn into another number when narrowed, so it is stored as -1, the value NodeId also gives
      // without a manager.
      long id = NodeId(Name_K::FromID(name));
      if (id > 0x7FFF) {
        Report("%s: bone 0x%08X has node id %ld, beyond a bone list's reach", me, name, id);
        id = -1;
      }
      (*list)[static_cast<long>(k)] = static_cast<short>(id);
    }
  }

  uint32_t t = 0;
  // The limit is that of a short, since morphMap_ later stores target numbers as shorts.
  if (!in.Count(t, 4, 0x7FFF, "morph targets")) return false;
  morphTargets_.SetSize(static_cast<long>(t), false);
  for (long i = 0; i < morphTargets_.GetSize(); ++i) {
    uint32_t name = 0;
    in.U32(name, "morph targets");
    morphTargets_[i].name = Name_K::FromID(name);
    morphTargets_[i].weight = 0.0f;
  }

  return LoadVolumes(contactSpheres_, cursor, me, "contact spheres") &&
         LoadVolumes(namedSpheres_, cursor, me, "named spheres") && LoadBoxes(cursor, me);
}

bool Skel_K::LoadBones(void** cursor, const char* me) {
  SkelReader in(cursor, *Cm(), me);
  uint32_t n = 0;
  if (!in.U32(n, "bone count")) return false;
  // The tree is rooted at bone 0, so there must be at least one bone.
  if (n == 0) {
    Report("%s: a skeleton without bones is refused", me);
    return false;
  }
  if (n > static_cast<unsigned long>(BoneArray_K::kMaxSize) || n > in.Room() / kBoneRecord) {
    Report("%s: %u bones do not fit in the record", me, n);
    return false;
  }
  const long count = static_cast<long>(n);
  const long nodes = NbNodes();
  bones_.SetReserve(nodes > count ? nodes : count);
  BoneNode_K* block = bones_.SetSize(count, true) ? BoneNode_K::NewBlock(count) : nullptr;
  if (!block) {
    Report("%s: no room for %u bones", me, n);
    return false;
  }
  // Handed over before the records are read: on a failure from here on, Drop in Load frees the
  // block through root_.
  SetBlock(block);

  // Each bone's file indices of head son, parent, next and previous brother.
  struct FileLinks {
    // Kept as numbers until all are checked, so that no pointer outside the block is ever formed.
    int32_t at[4];
  };
  DynArray_K<FileLinks, 32, 0, 0, 4> links;
  if (!links.SetSize(count, false)) {
    Report("%s: no room for the links of %u bones", me, n);
    return false;
  }
  for (long i = 0; i < count; ++i) {
    unsigned char rec[kBoneRecord];
    in.Take(rec, kBoneRecord, "bone records");
    BlockReader_K r{rec};
    BoneNode_K& b = block[i];
    BaseObject_KHdl userDefine;
    userDefine.SetWord(r.U32());
    b.SetUserDefine(userDefine);
    // The bone image, field by field; the words that held pointers and slot
    // ids on the console are passed over. The stored world rotation matrix is
    // the world rotation's own matrix, made again from it.
    b.SetRotation(ReadQuat(r));
    b.SetScale(ReadVec3(r));
    const uint32_t flags = r.U32();
    b.SetTranslation(ReadVec3(r));
    r.U32();
    for (int row = 0; row < 3; ++row) {
      ReadVec3(r);
      r.U32();
    }
    b.SetRotInWorld(ReadQuat(r));
    b.SetBoneFlag(flags);
    for (auto& triple : b.Reserved()) {
      for (float& f : triple) f = r.F32();
      r.U32();
    }
    Mat4x4& world = *b.GetWorldMatrixPtr();
    for (auto& row : world.m)
      for (float& f : row) f = r.F32();
    for (int k = 0; k < 4; ++k) {
      // Read as signed: a negative index means no link and becomes null below. With 5 bones, 4 is
      // the highest index that passes.
      const int32_t at = static_cast<int32_t>(r.U32());
      if (at >= count) {
        Report("%s: bone %ld links bone %d of %u", me, i, at, n);
        return false;
      }
      links[i].at[k] = at;
    }
    b.SetName(Name_K::FromID(r.U32()));
  }
  auto at = [block, &links](long i, int k) { return links[i].at[k] < 0 ? nullptr : block + links[i].at[k]; };
  for (long i = 0; i < count; ++i) {
    block[i].SetHeadSon(at(i, 0));
    block[i].SetParent(at(i, 1));
    block[i].SetNext(at(i, 2));
    block[i].SetPrev(at(i, 3));
  }
  // Clone and RegisterAndRemap work from the root, so the load may not succeed with bones outside
  // its tree.
  if (!IsOneTree(block, count)) {
    Report("%s: its bones do not form one tree rooted at bone 0", me);
    return false;
  }
  // File order for now. FindNodeByName searches this array while the volumes load, so it must be
  // filled before LoadBones returns.
  for (long i = 0; i < count; ++i) bones_[i] = block + i;
  return true;
}

bool Skel_K::LoadVolumes(DynArray_K<SphereColBone_K, 8, 1, 1, 4>& out, void** cursor, const char* me,
                         const char* what) {
  SkelReader in(cursor, *Cm(), me);
  uint32_t n = 0;
  if (!in.Count(n, kSphereRecord, out.kMaxSize, what)) return false;
  out.SetSize(static_cast<long>(n), false);
  for (long i = 0; i < out.GetSize(); ++i) {
    unsigned char rec[kSphereRecord];
    in.Take(rec, kSphereRecord, what);
    BlockReader_K r{rec};
    SphereColBone_K& v = out[i];
    v.sphere.center = ReadVec3(r);
    v.sphere.radius = r.F32();
    v.flags = r.U32();
    v.name = Name_K::FromID(r.U32());
    // These pointers stay good when EndLoad reorders bones_, which moves the entries and not the
    // bones. A volume whose bone is null is passed over by the collision queries and by
    // UpdateBSphere.
    v.bone = FindNodeByName(Name_K::FromID(r.U32()));
  }
  return true;
}

bool Skel_K::LoadBoxes(void** cursor, const char* me) {
  SkelReader in(cursor, *Cm(), me);
  uint32_t n = 0;
  if (!in.Count(n, kBoxRecord, boxes_.kMaxSize, "boxes")) return false;
  boxes_.SetSize(static_cast<long>(n), false);
  for (long i = 0; i < boxes_.GetSize(); ++i) {
    unsigned char rec[kBoxRecord];
    in.Take(rec, kBoxRecord, "boxes");
    BlockReader_K r{rec};
    BoxColBone_K& v = boxes_[i];
    // The box is stored as its matrix, row by row, followed by the same flags, name and bone name
    // as a sphere.
    for (auto& row : v.box.m)
      for (float& f : row) f = r.F32();
    v.flags = r.U32();
    v.name = Name_K::FromID(r.U32());
    v.bone = FindNodeByName(Name_K::FromID(r.U32()));
  }
  return true;
}

void Skel_K::EndLoad() {
  ObjectDatas_K::EndLoad();
  // Links are updated before RegisterAndRemap, which needs the material objects themselves to read
  // their names.
  if (ClassManager_K* cm = Cm()) {
    for (long i = 0; i < subObjects_.GetSize(); ++i)
      if (!subObjects_[i].IsNull()) cm->UpdateLink(subObjects_[i]);
    for (long i = 0; i < materials_.GetSize(); ++i)
      if (!materials_[i].IsNull()) cm->UpdateLink(materials_[i]);
    for (long i = 0; i < bones_.GetSize(); ++i) {
      BoneNode_K* b = bones_[i];
      if (!b || b->GetUserDefine().IsNull()) continue;
      // The handle is updated in a copy, then written back to the bone.
      BaseObject_KHdl h = b->GetUserDefine();
      cm->UpdateLink(h);
      b->SetUserDefine(h);
    }
  }
  RegisterAndRemap();
}

// Builds an array in which the slot number is the node id and slots of absent bones are null.
// Bones with ids 7 and 2 and a size of 5 give 8 slots, with 2 and 7 filled. A bone without an id
// stays in the block and the tree but has no slot.
void Skel_K::IndexByNodeId(const BoneArray_K& order, long size) {
  if (!HasManager()) {
    // No ids to place them by: the bones stay in the order given.
    bones_ = order;
    return;
  }
  BoneArray_K list;
  if (size > 0 && list.SetSize(size, false)) list.Null();
  for (long i = 0; i < order.GetSize(); ++i) {
    BoneNode_K* b = order[i];
    const long id = b ? NodeId(b->GetName()) : -1;
    if (id < 0) continue;
    if (id >= list.GetSize()) {
      // A bone of this skeleton beyond the list it shares the size of: the
      // list grows rather than lose the bone.
      const long old = list.GetSize();
      if (!list.SetSize(id + 1, true)) continue;
      // The new slots must be nulled by hand, as readers take a null slot for an absent bone.
      for (long k = old; k <= id; ++k) list[k] = nullptr;
    }
    list[id] = b;
  }
  bones_ = std::move(list);
}

void Skel_K::RegisterAndRemap() {
  if (!root_) return;
  root_->InitNode();
  if (!HasManager()) return;

  // A copy, because bones_ is replaced below while this order is still needed.
  BoneArray_K fileOrder = bones_;
  // The ids are ignored: asking makes each name known to the manager before NbNodes is read for
  // the array size.
  for (long i = 0; i < fileOrder.GetSize(); ++i)
    if (fileOrder[i]) NodeId(fileOrder[i]->GetName());
  // A second run gives back its old registration first, so that the skeleton holds just one.
  if (skelId_ >= 0) gServices->RemoveSkelNodes(skelId_);
  skelId_ = gServices->AddSkelId(Name);
  BindPoseList_K* bind = gServices->GetOriginalNode(skelId_);
  // The first skeleton under this id supplies the bind pose. Later ones take its size for their
  // own array, so that a slot number means the same bone in both.
  const bool first = !bind || bind->GetSize() == 0;
  IndexByNodeId(fileOrder, first ? NbNodes() : bind->GetSize());

  if (first && bind) {
    // The bind pose: copies of the initialised bones, one per node id, linked
    // again among themselves by name.
    const long count = root_->GetNodeCount(0);
    BoneNode_K* block = BoneNode_K::NewBlock(count);
    if (block && bind->SetSize(bones_.GetSize(), false)) {
      bind->Null();
      BoneNode_K* cursor = block;
      BoneArray_K copies;
      // The limit on cursor keeps the copies inside the block, whose size was counted from the
      // tree and not from the slots of bones_.
      for (long i = 0; i < bones_.GetSize() && cursor < block + count; ++i) {
        if (!bones_[i]) continue;
        BoneNode_K* copy = bones_[i]->Clone(&cursor, false);
        (*bind)[i] = copy;
        copies.Add(copy);
      }
      // The copies were made one by one without their links, so the tree is rebuilt among them
      // from the originals' names.
      if (BoneNode_K* rootCopy = BoneNode_K::GetNode(copies, root_->GetName()))
        root_->BuildSameLink(copies, rootCopy);
      // From here the services hold the block; on the other branch nobody has taken it, so it is
      // deleted.
      gServices->SetOriginalArray(skelId_, block);
    } else {
      BoneNode_K::DeleteBlock(block);
      Report("Skel_K %s: no room for its bind pose", GetDebugName());
    }
  }
  bones_.Minimize();

  const long nodes = NbNodes();
  for (long i = 0; i < nodes && i < bones_.GetSize(); ++i)
    if (bones_[i] && gServices->IsNodeDynamic && gServices->IsNodeDynamic(bones_[i], i))
      bones_[i]->EnableBoneFlag(BoneNode_K::DYNAMIC | BoneNode_K::DYNAMIC_REG);

  ClassManager_K* cm = Cm();
  DynArray_K<BaseObject_KHdl, 32, 1, 1, 4> byId;
  // The first pass only asks for ids and ignores them. The second fills a list indexed by material
  // id, with empty handles for materials this skeleton lacks; of two materials with one id, the
  // later one stays.
  for (long pass = 0; pass < 2; ++pass) {
    // Every name is registered before the list is sized to the names.
    if (pass == 1) byId.SetSize(gServices->NbMaterials(), false);
    for (long i = 0; i < materials_.GetSize(); ++i) {
      BaseObject_K* m = cm && !materials_[i].IsNull() ? cm->GetPtr(materials_[i]) : nullptr;
      if (!m) continue;
      const long id = gServices->MaterialId(m->GetName());
      if (pass == 1 && id >= 0 && id < byId.GetSize()) byId[id] = materials_[i];
    }
  }
  materials_ = std::move(byId);

  morphMap_.Flush();
  if (morphTargets_.GetSize() > 0) {
    // Same need as for the materials: the names must be known before NbMeshs gives the size of the
    // map.
    for (long j = 0; j < morphTargets_.GetSize(); ++j) gServices->MeshId(morphTargets_[j].name);
    if (morphMap_.SetSize(gServices->NbMeshs(), false)) {
      long last = -1;
      // -1 marks a mesh that is no morph target, and GetMorphTarget answers it with the default.
      for (long m = 0; m < morphMap_.GetSize(); ++m) morphMap_[m] = -1;
      for (long j = 0; j < morphTargets_.GetSize(); ++j) {
        const long id = gServices->MeshId(morphTargets_[j].name);
        if (id < 0 || id >= morphMap_.GetSize()) continue;
        morphMap_[id] = static_cast<short>(j);
        if (id > last) last = id;
      }
      // Nothing is kept past the highest id in use: targets with ids 3 and 9 among 40 meshes leave
      // 10 entries, and no valid id leaves none. Readers must therefore check the size.
      morphMap_.SetSize(last + 1, false);
      morphMap_.Minimize();
    }
  }
}

// ---------------------------------------------------------------------------
// Collection and copies.

// A copy clones its pieces' data and its materials.
void Skel_K::VisitLinks(LinkVisitor_K& visitor) {
  ObjectDatas_K::VisitLinks(visitor);
  for (long i = 0; i < subObjects_.GetSize(); ++i) visitor.Visit(subObjects_[i]);
  for (long i = 0; i < materials_.GetSize(); ++i) visitor.Visit(materials_[i]);
}

bool Skel_K::MarkHandles() {
  if (!ObjectDatas_K::MarkHandles()) return false;
  // The bones carry handles of their own in their user-defined links, so the tree is marked too.
  if (root_) root_->MarkHandles();
  if (ClassManager_K* cm = Cm()) {
    for (long i = 0; i < materials_.GetSize(); ++i)
      if (!materials_[i].IsNull()) cm->MarkHandles(materials_[i]);
    for (long i = 0; i < subObjects_.GetSize(); ++i)
      if (!subObjects_[i].IsNull()) cm->MarkHandles(subObjects_[i]);
  }
  return true;
}

void Skel_K::Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) {
  ClassManager_K* cm = Cm();
  // The copy gets the same name, and AddSkelId below is given that name, so both are expected to
  // share one skeleton id and bind pose.
  target = cm ? ObjectDatas_KHdl(cm->NewObject(Name_K("Skel_K"), Name)) : ObjectDatas_KHdl();
  auto* copy = dynamic_cast<Skel_K*>(target.GetPtr());
  // The base part runs even when no skeleton could be made.
  ObjectDatas_K::Clone(target, object);
  if (!copy) return;
  copy->bSphere_ = bSphere_;

  if (root_) {
    const long count = root_->GetNodeCount(0);
    BoneNode_K* block = BoneNode_K::NewBlock(count);
    if (!block) {
      Report("Skel_K %s: no room for the bones of a copy", GetDebugName());
    } else {
      BoneNode_K* cursor = block;
      root_->Clone(&cursor, true);
      copy->SetBlock(block);
      BoneArray_K order;
      // The tree was copied into the block from its first bone, so block is the copy's root and
      // yields all its bones.
      block->GetAllNodes(order);
      // The larger of the source's array and the bind pose, so that the copy has a slot for each
      // index valid in either.
      long size = bones_.GetSize();
      if (HasManager()) {
        copy->skelId_ = gServices->AddSkelId(Name);
        if (copy->skelId_ != skelId_)
          ExceptionFonc_K("SkelId==Skel->SkelId", "Skel_K", __LINE__, "a copy registered apart from its source");
        const BindPoseList_K* bind = gServices->GetOriginalNode(copy->skelId_);
        if (bind && bind->GetSize() > size) size = bind->GetSize();
      }
      copy->IndexByNodeId(order, size);
    }
  }

  copy->boneLists_ = boneLists_;
  // Sized in full before the pieces are cloned: a missing piece leaves an empty handle, and the
  // rest keep the positions that the bone lists go by.
  copy->subObjects_.SetSize(subObjects_.GetSize(), false);
  for (long i = 0; i < subObjects_.GetSize(); ++i)
    if (ObjectDatas_K* d = subObjects_[i].GetPtr()) d->Clone(copy->subObjects_[i], object);

  copy->namedSpheres_ = namedSpheres_;
  copy->contactSpheres_ = contactSpheres_;
  copy->boxes_ = boxes_;
  // The copied volumes still point at the source's bones. Without this they would follow the
  // source's pose, and dangle once it is deleted.
  copy->ForEachVolume([copy](auto& v) {
    if (v.bone) v.bone = copy->FindNodeByName(v.bone->GetName());
  });

  copy->materials_.SetSize(materials_.GetSize(), false);
  for (long i = 0; i < materials_.GetSize(); ++i) {
    // A skipped material leaves its slot empty, so the later ones keep their index.
    if (!cm || !cm->GetPtr(materials_[i])) continue;
    // Without the renderer's cloner the copy draws with the source's material.
    copy->materials_[i] = gCloner ? gCloner(materials_[i]) : materials_[i];
  }
  copy->morphTargets_ = morphTargets_;
  copy->morphMap_ = morphMap_;
}

// ---------------------------------------------------------------------------
// Bones.

BoneNode_K* Skel_K::FindNodeByName(const Name_K& name) const { return BoneNode_K::GetNode(bones_, name); }

long Skel_K::GetNodeIndex(const BoneNode_K* bone) const {
  return bone ? BoneNode_K::GetNodeId(bones_, bone) : -1;
}

BoneNode_K* Skel_K::GetOrgBoneNode(long i) const {
  const BindPoseList_K* bind = skelId_ >= 0 && HasManager() ? gServices->GetOriginalNode(skelId_) : nullptr;
  // Both arrays are indexed by node id but either may be the longer one, so the index must fit
  // both.
  if (!bind || i < 0 || i >= bind->GetSize() || i >= bones_.GetSize()) return nullptr;
  return (*bind)[i];
}

// The bone's world matrix is relative to the node that carries the skeleton: GetCollisionLines
// applies the node's own matrix on top of it.
bool Skel_K::GetLocalMatrix(long i, Mat4x4& out) const {
  const BoneNode_K* b = GetBoneNode(i);
  if (!b) return false;
  out = *b->GetWorldMatrixPtr();
  return true;
}

bool Skel_K::GetLocalRot(long i, Quat& out) const {
  const BoneNode_K* b = GetBoneNode(i);
  if (!b) return false;
  out = b->GetRotInWorld();
  return true;
}

// The order of the three arrays is fixed, and InsertNode relies on it to match saved names with
// volumes over two passes. Spheres and boxes differ in type, so the function passed in must be
// generic.
template <class F>
void Skel_K::ForEachVolume(F&& f) {
  for (long i = 0; i < namedSpheres_.GetSize(); ++i) f(namedSpheres_[i]);
  for (long i = 0; i < contactSpheres_.GetSize(); ++i) f(contactSpheres_[i]);
  for (long i = 0; i < boxes_.GetSize(); ++i) f(boxes_[i]);
}

bool Skel_K::InsertNode(const Name_K& name, const Name_K& parentName) {
  if (!root_) return false;
  BoneArray_K order;
  root_->GetAllNodes(order);
  // Each volume's bone by name, in the order ForEachVolume visits them.
  struct Bound {
    Name_K name;
    bool bound;
  };
  DynArray_K<Bound, 32, 0, 0, 4> bound;
  // Names are taken before the insertion, because the bones move to another block and the old
  // pointers can no longer be read.
  ForEachVolume([&bound](auto& v) { bound.Add({v.bone ? v.bone->GetName() : Name_K(), v.bone != nullptr}); });
  if (!BoneNode_K::InsertNode(order, name, parentName)) return false;
  SetBlock(order[0]);
  // Sized from the manager's node count again, since the new bone's name may have added an id.
  IndexByNodeId(order, NbNodes());
  long k = 0;
  ForEachVolume([this, &bound, &k](auto& v) {
    // k advances once per volume, bound or not, which keeps both passes in step.
    const Bound& b = bound[k++];
    v.bone = b.bound ? FindNodeByName(b.name) : nullptr;
  });
  return true;
}

void Skel_K::ResetBoneNodes() {
  const long n = GetNbNodes();
  for (long i = 0; i < n; ++i) {
    BoneNode_K* b = bones_[i];
    const BoneNode_K* o = b ? GetOrgBoneNode(i) : nullptr;
    // A bone without a counterpart in the bind pose keeps its present transform.
    if (!o) continue;
    b->SetTranslation(o->GetTranslation());
    b->SetRotation(o->GetRotation());
    b->SetScale(o->GetScale());
    b->DisableBoneFlag(BoneNode_K::INSERTED, false);
  }
}

void Skel_K::Reset() {
  ResetBoneNodes();
  for (long i = 0; i < morphTargets_.GetSize(); ++i) morphTargets_[i].weight = 0.0f;
  for (long i = 0; i < subObjects_.GetSize(); ++i) {
    ClearBoneCollisionMark(i);
    if (ObjectDatas_K* d = subObjects_[i].GetPtr())
      d->SetFlags(d->GetFlags() & ~(uint32_t{DF_HIDDEN_BY_REQUEST} | DF_HIDDEN_IN_VIEWPORTS));
  }
}

// ---------------------------------------------------------------------------
// Volumes.

SphereColBone_K* Skel_K::ItSphere(long& cursor, const Name_K& name) {
  const long n = namedSpheres_.GetSize();
  if (cursor < 0 || cursor >= n) return nullptr;
  while (cursor < n) {
    SphereColBone_K& s = namedSpheres_[cursor++];
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Grows the bounding sphere to hold the bones' spheres in their present pose, and never shrinks it
// unless DF_BSPHERE_AFRESH is set. Then the first sphere taken replaces the old bound and clears
// the flag, and the others are merged in. False means that no sphere had a bone and counted, and
// the bound is as it was.
bool Skel_K::UpdateBSphere() {
  if (contactSpheres_.GetSize() == 0 && namedSpheres_.GetSize() == 0) return false;
  bool taken = false;
  auto take = [this, &taken](const SphereColBone_K& s) {
    if (!s.bone) return;
    // The bone's matrix brings the sphere into the skeleton's space, the one bSphere_ is kept in.
    const Sphere_K t = *s.bone->GetWorldMatrixPtr() * s.sphere;
    if (flags_ & DF_BSPHERE_AFRESH) {
      flags_ &= ~DF_BSPHERE_AFRESH;
      bSphere_ = t;
    } else {
      Merge(bSphere_, t);
    }
    taken = true;
  };
  for (long i = 0; i < contactSpheres_.GetSize(); ++i) take(contactSpheres_[i]);
  for (long i = 0; i < namedSpheres_.GetSize(); ++i)
    if (!OutOfBSphere(namedSpheres_[i].name)) take(namedSpheres_[i]);
  return taken;
}

// ---------------------------------------------------------------------------
// Sub-objects.

void Skel_K::ClearBoneCollisionMark(long subObject) {
  // Clearing NO_COLLISION lets the volumes of the listed bones take part in collision again, as
  // TakesPart tests that flag. An index without a list is ignored.
  if (subObject < 0 || subObject >= boneLists_.GetSize()) return;
  const BoneList_K& list = boneLists_[subObject];
  for (long k = 0; k < list.GetSize(); ++k)
    if (BoneNode_K* b = GetBoneNode(list[k])) b->DisableBoneFlag(BoneNode_K::NO_COLLISION, false);
}

// Acts on the first piece of that name and returns 1 if there is one, even when nothing changes. A
// forced hide sets the hidden bit and the lock, and an unforced show then has no effect. A forced
// show clears the hidden bit but leaves the lock, so unforced calls still do nothing until Reset
// lifts it.
long Skel_K::SetHidden(const Name_K& name, bool hide, bool forced) {
  for (long i = 0; i < subObjects_.GetSize(); ++i) {
    ObjectDatas_K* d = subObjects_[i].GetPtr();
    if (!d || !(d->GetName() == name)) continue;
    constexpr uint32_t kHidden = DF_HIDDEN, kLock = DF_HIDDEN_BY_REQUEST;
    const uint32_t f = d->GetFlags();
    uint32_t next = f;
    if (hide && !forced) {
      if (!(f & (kHidden | kLock))) next = f | kHidden;
    } else if (hide) {
      next = f | kHidden | kLock;
    } else if (!forced) {
      if (!(f & kLock)) next = f & ~kHidden;
    } else {
      next = f & ~kHidden;
    }
    // The collision marks are cleared only on a real change, so repeating a request leaves them
    // alone.
    if (next != f) {
      d->SetFlags(next);
      ClearBoneCollisionMark(i);
    }
    return 1;
  }
  return 0;
}

long Skel_K::HideObjectNamed(const Name_K& name, bool forced) { return SetHidden(name, true, forced); }
long Skel_K::UnhideObjectNamed(const Name_K& name, bool forced) { return SetHidden(name, false, forced); }

// Hides the piece called by the prefix itself, then the numbered ones: for "ARM" these are
// "ARM01", "ARM02" and so on up to the first gap, so "ARM04" is not reached when "ARM03" is
// missing. The result counts the names found, not the pieces changed.
long Skel_K::HideObjects(const char* prefix, bool forced) {
  if (!prefix) return 0;
  long found = HideObjectNamed(Name_K(prefix), forced);
  char text[256];
  // No more numbered names can be found than there are pieces, which also
  // ends the walk for a prefix too long to number.
  for (long k = 1; k <= subObjects_.GetSize(); ++k) {
    std::snprintf(text, sizeof text, "%s%02ld", prefix, k);
    const long r = HideObjectNamed(Name_K(text), forced);
    if (!r) break;
    found += r;
  }
  return found;
}

// The same walk as HideObjects, with the same stop at the first missing number.
long Skel_K::UnhideObjects(const char* prefix, bool forced) {
  if (!prefix) return 0;
  long found = UnhideObjectNamed(Name_K(prefix), forced);
  char text[256];
  for (long k = 1; k <= subObjects_.GetSize(); ++k) {
    std::snprintf(text, sizeof text, "%s%02ld", prefix, k);
    const long r = UnhideObjectNamed(Name_K(text), forced);
    if (!r) break;
    found += r;
  }
  return found;
}

long Skel_K::GetOtherDatasLinkNode(short nodeId) const {
  // When several pieces list the bone, the lowest piece index wins.
  for (long i = 0; i < boneLists_.GetSize(); ++i)
    if (boneLists_[i].Contains(nodeId) >= 0) return i;
  return -1;
}

// ---------------------------------------------------------------------------
// Morph targets.

MorphTarget_K& Skel_K::GetMorphTarget(long i) {
  if (i >= 0 && i < morphTargets_.GetSize()) return morphTargets_[i];
  // Callers may write the weight of what they get: the default is handed out
  // fresh each time, so that no write sticks to it.
  DfltMorphTarget = MorphTarget_K();
  return DfltMorphTarget;
}

MorphTarget_K& Skel_K::GetMorphTargetObject(short meshId) {
  // The map is cut after its highest used id, so a mesh id past its end is an ordinary miss and
  // yields the default target.
  const long target = meshId >= 0 && meshId < morphMap_.GetSize() ? morphMap_[meshId] : -1;
  return GetMorphTarget(target);
}

// ----------------------------------------------------------------- collision

namespace {

// The segment through an inverse world matrix: the origin as a point, the
// direction by the 3x3 part, renormalised, the length scaled with it. The
// factor is how many of the new units one old unit makes.
Segment_K Into(const Mat4x4& inv, const Segment_K& in, float& factor) {
  Segment_K out;
  out.origin = inv.TransformPoint(in.origin);
  Vec3f d = inv.RotateVector(in.direction);
  // Under a node scaled by 2 the inverse halves: the factor is 0.5 and a length of 10 becomes 5. A
  // matrix that flattens the direction gives 0, which callers must test before dividing by it.
  factor = Sqrt(d.GetNorm2());
  if (factor > 0.0f) d /= factor;
  out.direction = d;
  out.length = in.length * factor;
  return out;
}

bool TakesPart(const BoneNode_K* bone, uint32_t flags, uint64_t wanted, uint64_t excluded) {
  return bone && !(bone->GetBoneFlag() & BoneNode_K::NO_COLLISION) && ColFlagsPass(flags, wanted, excluded);
}

// Renormalised only when rotation left it off unit length.
Vec3f Renormalised(Vec3f n) {
  const float n2 = n.GetNorm2();
  // The tolerance is on the squared length, and a zero normal is left as it is instead of being
  // divided by zero.
  if (std::fabs(n2 - 1.0f) > 0.0001f && n2 > 0.0f) n /= Sqrt(n2);
  return n;
}

}  // namespace

long Skel_K::GetCollisionLines(Node_K* node, ObjectDatas_K*, const Segment_K& segment, ColLineResult_K& result,
                               uint64_t wanted, uint64_t excluded) {
  const uint32_t high = ColMaskHigh(wanted);
  const uint32_t lists = COLHI_SKEL_BOXES | COLHI_SKEL_NAMED_SPHERES | COLHI_SKEL_CONTACT_SPHERES;
  if (!node || !(high & lists)) return 0;
  const MeshServices_K& services = MeshServices_K::Get();
  float nodeFactor = 1.0f;
  const Segment_K inNode = Into(services.GetInverseWorldMatrix(node), segment, nodeFactor);

  // The best hit so far in node-space units, and its bone-space contact.
  CollisionReport_K best;
  BoneNode_K* bestBone = nullptr;
  // Tests one volume in its bone's space. Bones may be scaled differently, so distances are
  // compared in node units: they are multiplied by the factor on the way in and divided by it on
  // the way out.
  auto test = [&](BoneNode_K* bone, long index, uint32_t kind, uint32_t flags, auto run) {
    if (!TakesPart(bone, flags, wanted, excluded)) return;
    float factor = 1.0f;
    const Segment_K inBone = Into(bone->GetUpdatedInvWorldMatrix(), inNode, factor);
    if (!(factor > 0.0f)) return;
    CollisionReport_K rep;
    // The best distance so far goes in as the limit for the shape test. With a best of 3 and a
    // factor of 2 the limit is 6, and a hit at 4 is kept as 2. A true answer replaces the best
    // without another comparison.
    rep.distance = best.IsIntersect() ? best.distance * factor : CollisionReport_K::kNoContact;
    if (!run(inBone, rep)) return;
    best = rep;
    best.distance = rep.distance / factor;
    best.index = index;
    best.flags = ColMask(kind, flags);
    bestBone = bone;
  };
  if (high & COLHI_SKEL_BOXES)
    for (long i = 0; i < boxes_.GetSize(); ++i) {
      const Box_K& box = boxes_[i].box;
      test(boxes_[i].bone, i, COLHI_SKEL_BOXES, boxes_[i].flags,
           [&](const Segment_K& s, CollisionReport_K& r) { return SegmentVsBox(s, box, r); });
    }
  if (high & COLHI_SKEL_NAMED_SPHERES)
    for (long i = 0; i < namedSpheres_.GetSize(); ++i) {
      const Sphere_K& sphere = namedSpheres_[i].sphere;
      test(namedSpheres_[i].bone, i, COLHI_SKEL_NAMED_SPHERES, namedSpheres_[i].flags,
           [&](const Segment_K& s, CollisionReport_K& r) { return SegmentVsSphere(s, sphere, r); });
    }
  if (high & COLHI_SKEL_CONTACT_SPHERES)
    for (long i = 0; i < contactSpheres_.GetSize(); ++i) {
      const Sphere_K& sphere = contactSpheres_[i].sphere;
      test(contactSpheres_[i].bone, i, COLHI_SKEL_CONTACT_SPHERES, contactSpheres_[i].flags,
           [&](const Segment_K& s, CollisionReport_K& r) { return SegmentVsSphere(s, sphere, r); });
    }
  if (!bestBone) return 0;

  const Mat4x4& nodeWorld = services.GetWorldMatrix(node);
  const Vec3f point = nodeWorld.TransformPoint(bestBone->GetWorldMatrixPtr()->TransformPoint(best.point.Xyz()));
  // Measured again between world points, so that no scale factor of node or bone enters into it.
  const float distance = Sqrt((point - segment.origin).GetNorm2());
  // The caller's result may already hold a hit on something else; it is replaced only by a
  // strictly nearer one.
  if (result.found && result.distance <= distance) return 0;
  // The normal goes through the rotations alone, bone first and then node, so scale cannot change
  // its length.
  const Vec3f n =
      Renormalised(services.GetWorldRotation(node).Apply(bestBone->GetMatRotInWorld().Apply(best.normal.Xyz())));
  result.found = 1;
  result.node = node;
  result.object = services.GetObject(node);
  result.objectDatas = this;
  result.bone = bestBone;
  result.distance = distance;
  result.point = Vec4f(point.x, point.y, point.z, 1.0f);
  result.normal = Vec4f(n.x, n.y, n.z, 1.0f);
  result.flags = best.flags;
  result.index = best.index;
  return 1;
}

long Skel_K::GetCollisionSphere(Node_K* node, ObjectDatas_K*, const Sphere_K& sphere,
                                ColSphereResultArray_K& results, uint64_t wanted, uint64_t excluded) {
  const uint32_t high = ColMaskHigh(wanted);
  if (!node) return 0;
  const MeshServices_K& services = MeshServices_K::Get();
  const Sphere_K inNode = services.GetInverseWorldMatrix(node) * sphere;
  // Earlier entries in the array belong to other tests; only those from here on are handed to the
  // final update.
  const long first = results.GetSize();
  Object_K* object = services.GetObject(node);
  // Unlike the segment query, each volume that is touched adds its own result. The shape tests
  // append it in bone space, and it is then finished in place as the last entry.
  auto test = [&](BoneNode_K* bone, long index, uint32_t kind, uint32_t flags, auto run) {
    if (!TakesPart(bone, flags, wanted, excluded)) return;
    const Sphere_K inBone = bone->GetUpdatedInvWorldMatrix() * inNode;
    if (!run(inBone, ColMask(kind, flags))) return;
    const Mat4x4& W = *bone->GetWorldMatrixPtr();
    ColSphereResult_K& c = results[results.GetSize() - 1];
    c.index = index;
    c.object = object;
    c.point = W.TransformPoint(c.point);
    c.normal = bone->GetMatRotInWorld().Apply(c.normal);
    // The length of the matrix's first axis serves as the scale, taken as uniform: an axis of (0,
    // 2, 0) turns a distance of 1.5 into 3.
    c.distance *= Sqrt(W[0][0] * W[0][0] + W[1][0] * W[1][0] + W[2][0] * W[2][0]);
  };
  if (high & COLHI_SKEL_BOXES)
    for (long i = 0; i < boxes_.GetSize(); ++i) {
      const Box_K& box = boxes_[i].box;
      test(boxes_[i].bone, i, COLHI_SKEL_BOXES, boxes_[i].flags,
           [&](const Sphere_K& s, uint64_t f) { return SphereVsBox(s, box, results, f); });
    }
  if (high & COLHI_SKEL_NAMED_SPHERES)
    for (long i = 0; i < namedSpheres_.GetSize(); ++i) {
      const Sphere_K& o = namedSpheres_[i].sphere;
      test(namedSpheres_[i].bone, i, COLHI_SKEL_NAMED_SPHERES, namedSpheres_[i].flags,
           [&](const Sphere_K& s, uint64_t f) { return SphereVsSphere(s, o, results, f); });
    }
  if (high & COLHI_SKEL_CONTACT_SPHERES)
    for (long i = 0; i < contactSpheres_.GetSize(); ++i) {
      const Sphere_K& o = contactSpheres_[i].sphere;
      test(contactSpheres_[i].bone, i, COLHI_SKEL_CONTACT_SPHERES, contactSpheres_[i].flags,
           [&](const Sphere_K& s, uint64_t f) { return SphereVsSphere(s, o, results, f); });
    }
  // The new results are in node space at this point, so the node is passed along for the last
  // step, and its answer decides the return value.
  return UpdateLocalCollisionSphereSA(results, first, node) ? 1 : 0;
}

bool Skel_K::IsBSphere(Node_K*, FrustrumPlane_K&, DrawInfo_K&) { return false; }
