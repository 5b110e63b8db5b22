/*
 * Hands out stable numeric ids for node, material and mesh names, shares one bind pose between
 * skeletons of the same resource name, and double-buffers the messages raised during a frame. The
 * constructor registers the fixed names first, then plugs the manager into the bone, skeleton and
 * handle-manager code through callbacks that look it up in gCore on each call. A skeleton entry is
 * taken with AddSkelId, given its bones with SetOriginalArray and given back with RemoveSkelNodes.
 * Messages go into the current arrays and become readable after SwapMsgArray.
 */
#include "engine/animation/AnimationManager_K.h"

#include <cstdio>
#include <new>

#include "engine/animation/DynamicAnim2_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/geometry/Skel_K.h"

namespace {

// Node ids 0 to 37; DYN1 .. DYN16 and HIDE_01 .. HIDE_16 follow.
const char* const kFixedNodeNames[] = {
    "TETE",   "POIDRO", "POIGAU",   "COUDRO",   "COUGAU",   "EPADRO",   "EPAGAU",   "HANDRO",
    "HANGAU", "GENDRO", "GENGAU",   "PIEDRO",   "PIEGAU",   "BASDOS",   "SELLE",    "SOL",
    "TREE",   "LINK",   "MOVE",     "CAMERA",   "COU",      "MILDOS",   "HAUDOS",   "DDPGAU",
    "DDPDRO", "HIPS",   "TRONCHE",  "TRONCHE1", "TRONCHE2", "TRONCHE3", "TRONCHE4", "TRONCHE5",
    "CERVO",  "DOIDRO3", "ARME01",  "ARME2",    "ARME05",   "ECLAIR",
};
// The position in this list is the material id: SKIN is 0 and FACE is 5. Reordering it would
// renumber the materials.
const char* const kFixedMaterialNames[] = {"SKIN", "SHOES", "CLOTHE", "HAIRS", "MOUTH", "FACE"};

// Bones reach the one manager and the handle table through these.
const BoneServices_K kBoneServices = {
    [](const Name_K& name) { return gCore->AnimationMgr ? gCore->AnimationMgr->GetNodeByName(name) : -1L; },
    [](const BaseObject_KHdl& h) {
      if (gCore->ClassMgr) gCore->ClassMgr->MarkHandles(h);
    },
};

// Skeletons reach the one manager (and, until their folder reaches them by
// itself, the class manager and the console) through these.
AnimationManager_K* Mgr() { return gCore->AnimationMgr; }
// Filled by position, so the entries must stay in the field order of SkelServices_K. Without a
// manager the name look-ups and the node count answer -1, while the material and mesh counts
// answer 0.
const SkelServices_K kSkelServices = {
    [] { return gCore->ClassMgr; },
    [](const char* line) { ConsoleSink_K::PrintErrorString(0, "%s", line); },
    [](const Name_K& name) { return Mgr() ? Mgr()->GetNodeByName(name) : -1L; },
    [] { return Mgr() ? Mgr()->GetNbNodes() : -1L; },
    [](const Name_K& name) { return Mgr() ? Mgr()->GetMaterialByName(name) : -1L; },
    [] { return Mgr() ? Mgr()->GetNbMaterials() : 0L; },
    [](const Name_K& name) { return Mgr() ? Mgr()->GetMeshByName(name) : -1L; },
    [] { return Mgr() ? Mgr()->GetNbMeshs() : 0L; },
    [](const Name_K& name) { return Mgr() ? Mgr()->AddSkelId(name) : -1L; },
    [](long index) { return Mgr() ? Mgr()->GetOriginalNode(index) : nullptr; },
    [](long index, BoneNode_K* block) {
      if (Mgr()) Mgr()->SetOriginalArray(index, block);
    },
    [](long index) {
      if (Mgr()) Mgr()->RemoveSkelNodes(index);
    },
    [](BoneNode_K* bone, long nodeId) { return DynamicAnim2_K::IsNodeDynamic(bone, nodeId); },
};

// Allocates raw memory for n records, aligned to at least 4 bytes, and constructs each in place.
// Null when the allocation fails, which the indexed message getters check for.
template <class T>
T* NewRecords(long n) {
  void* p = K_Alloc(static_cast<unsigned long>(n) * sizeof(T), "AnimationManager_K messages", __FILE__, __LINE__,
                    alignof(T) > 4 ? alignof(T) : 4);
  if (!p) return nullptr;
  T* records = static_cast<T*>(p);
  for (long i = 0; i < n; ++i) new (records + i) T();
  return records;
}

// Frees the memory without running destructors, so a record type must own nothing that needs one.
// Clearing the pointer makes a second release do nothing.
template <class T>
void FreeRecords(T*& records) {
  if (records) K_Free(records);
  records = nullptr;
}

}  // namespace

AnimationManager_K::AnimationManager_K() {
  nodeTable_.Resize(128);
  materialTable_.Resize(128);
  meshTable_.Resize(128);
  // The id counter runs on through three groups and must match the growing list: the table above
  // takes 0 to 37, DYN1 to DYN16 take 38 to 53, and HIDE_01 to HIDE_16 take 54 to 69, which makes
  // the 70 of kFixedNodes.
  long id = 0;
  for (const char* name : kFixedNodeNames) SetNodeId(Name_K(name), id++);
  char text[16];
  for (int i = 1; i <= 16; ++i) {
    std::snprintf(text, sizeof text, "DYN%d", i);
    SetNodeId(Name_K(text), id++);
  }
  for (int i = 1; i <= 16; ++i) {
    std::snprintf(text, sizeof text, "HIDE_%02d", i);
    SetNodeId(Name_K(text), id++);
  }
  id = 0;
  for (const char* name : kFixedMaterialNames) SetMaterialId(Name_K(name), id++);
  ReserveMsgArray();
  BoneNode_K::SetServices(&kBoneServices);
  Skel_K::SetServices(&kSkelServices);
  // The stages stay registered when this object is gone, hence the test of gCore->AnimationMgr
  // inside each of them.
  HandleManager_K::SetStage(HandleManager_K::kMarkAnimation, [] {
    if (gCore->AnimationMgr) gCore->AnimationMgr->MarkHandles();
  });
  HandleManager_K::SetStage(HandleManager_K::kShrinkAnimation, [] {
    if (gCore->AnimationMgr) gCore->AnimationMgr->Minimize();
  });
}

AnimationManager_K::~AnimationManager_K() {
  Shut();
  ReleaseMsgArray();
  // Entries still referenced are destroyed too; the reference counts no longer matter here.
  for (long i = registry_.FindFirst(); i >= 0; i = registry_.FindNext(i)) DestroyEntry(registry_[i]);
}

// ---------------------------------------------------------------------------
// Name ids.

long AnimationManager_K::Lookup(NameTable& table, NameList& list, const Name_K& name) {
  // The table maps a name to its id, and the id is the name's position in the list. A name that
  // cannot be added answers -1 and stays out of the table, so a later call tries again.
  if (const Name_KHash_K* e = table.Find(name)) return e->value;
  const long id = list.Add(name);
  if (id < 0) return -1;
  Name_KHash_K entry;
  entry.key = name;
  entry.value = static_cast<int32_t>(id);
  table.Insert(entry);
  return id;
}

void AnimationManager_K::SetFixedId(NameTable& table, NameList& list, const Name_K& name, long id,
                                    const char* kind) {
  if (const Name_KHash_K* e = table.Find(name)) {
    if (e->value != id)
      ConsoleSink_K::PrintErrorString(0, "AnimationManager_K: %s name 0x%08X already has id %d, not %ld", kind, name.id,
                                  e->value, id);
    return;
  }
  // The id asked for is only checked, never forced: with 38 names listed, asking for 40 reports
  // the mismatch and the name gets 38.
  const long next = list.GetSize();
  if (id != next)
    ConsoleSink_K::PrintErrorString(0, "AnimationManager_K: %s name 0x%08X asked for id %ld but takes id %ld", kind,
                                name.id, id, next);
  Lookup(table, list, name);
}

long AnimationManager_K::GetNodeByName(const Name_K& name) { return Lookup(nodeTable_, nodeNames_, name); }
void AnimationManager_K::SetNodeId(const Name_K& name, long id) {
  SetFixedId(nodeTable_, nodeNames_, name, id, "node");
}
long AnimationManager_K::GetMaterialByName(const Name_K& name) {
  return Lookup(materialTable_, materialNames_, name);
}
void AnimationManager_K::SetMaterialId(const Name_K& name, long id) {
  SetFixedId(materialTable_, materialNames_, name, id, "material");
}
long AnimationManager_K::GetMeshByName(const Name_K& name) { return Lookup(meshTable_, meshNames_, name); }

// ---------------------------------------------------------------------------
// Skeleton registry.

long AnimationManager_K::AddSkelId(const Name_K& skelName) {
  // A linear search by name. A second skeleton of the same name gets the same index and raises the
  // count, so each successful call needs its own RemoveSkelNodes.
  for (long i = registry_.FindFirst(); i >= 0; i = registry_.FindNext(i)) {
    if (registry_[i].name == skelName) {
      ++registry_[i].refCount;
      return i;
    }
  }
  SkelNodeArray entry;
  entry.name = skelName;
  entry.refCount = 1;
  return registry_.Add(entry);
}

void AnimationManager_K::SetOriginalArray(long index, BoneNode_K* bones) {
  if (!registry_.IsUsed(index)) {
    ExceptionFonc_K("IsUsed(index)", "AnimationManager_K", __LINE__, "SetOriginalArray of no skeleton entry");
    return;
  }
  SkelNodeArray& entry = registry_[index];
  // The entry owns the block from here on; DestroyEntry deletes it. The root is kept beside it as
  // the starting point for MarkHandles.
  entry.BonesArrayPtr = bones;
  entry.root = bones ? bones->GetRoot() : nullptr;
}

DynPtrArray_K<BoneNode_K*, 32, 4>* AnimationManager_K::GetOriginalNode(long index) {
  return registry_.IsUsed(index) ? &registry_[index].SkelNodes : nullptr;
}

void AnimationManager_K::DestroyEntry(SkelNodeArray& entry) {
  // Listed bones without a block to own them break the entry's rule, so this is reported before
  // the clean-up goes on.
  if (!entry.BonesArrayPtr && entry.SkelNodes.GetSize() != 0)
    ExceptionFonc_K("SkelNodes.GetSize()==0&&BonesArrayPtr==0", "AnimationManager_K", __LINE__, "");
  BoneNode_K::DeleteBlock(entry.BonesArrayPtr);
  entry.BonesArrayPtr = nullptr;
  entry.root = nullptr;
  // The list refers to bones of the block just deleted, so it has to be emptied along with it.
  entry.SkelNodes.Flush();
  entry.name = Name_K();
  entry.refCount = 0;
}

void AnimationManager_K::RemoveSkelNodes(long index) {
  if (!registry_.IsUsed(index)) {
    ExceptionFonc_K("IsUsed(index)", "AnimationManager_K", __LINE__, "RemoveSkelNodes of no skeleton entry");
    return;
  }
  SkelNodeArray& entry = registry_[index];
  // With two users the first call takes the count from 2 to 1 and returns; the second reaches 0
  // and frees the bones and the registry slot.
  if (--entry.refCount > 0) return;
  DestroyEntry(entry);
  registry_.Remove(index);
}

// ---------------------------------------------------------------------------
// Per-frame messages.

int32_t* AnimationManager_K::GetRegMessageNb() {
  // Raised once the array is full: a count of 511 still leaves one slot and passes, 512 does not.
  if (curMsgNb_ > MAX_REGMSG_ARRAY_SIZE - 1)
    ExceptionFonc_K("BufAnimMsgNb<MAX_REGMSG_ARRAY_SIZE", "AnimationManager_K", __LINE__,
                    "Increase MAX_REGMSG_ARRAY_SIZE");
  return &curMsgNb_;
}

const RegMessage_K& AnimationManager_K::GetRegMessage(long i) const {
  // The count is raised by writers through a raw pointer and could pass the array's end, so the
  // index is checked against the capacity as well as the count. Returning the empty record spares
  // callers a null test.
  if (!prevMsg_ || i < 0 || i >= MAX_REGMSG_ARRAY_SIZE || i >= prevMsgNb_) return emptyMsg_;
  return prevMsg_[i];
}

const SkelMessage_K& AnimationManager_K::GetPrevSkelMessage(long i) const {
  if (!prevSkel_ || i < 0 || i >= MAX_SKELMSG_ARRAY_SIZE || i >= prevSkelNb_) return emptySkel_;
  return prevSkel_[i];
}

// Exchanges the pointers instead of copying records. The new current array still holds old
// records, hidden by its count of 0. References taken from the previous array before the swap now
// point into the one being written, and two swaps with no writing in between leave readers with no
// messages.
void AnimationManager_K::SwapMsgArray() {
  RegMessage_K* msg = prevMsg_;
  prevMsg_ = curMsg_;
  curMsg_ = msg;
  prevMsgNb_ = curMsgNb_;
  curMsgNb_ = 0;
  SkelMessage_K* skel = prevSkel_;
  prevSkel_ = curSkel_;
  curSkel_ = skel;
  prevSkelNb_ = curSkelNb_;
  curSkelNb_ = 0;
}

void AnimationManager_K::ReserveMsgArray() {
  // Releasing first lets this be called again without leaking the earlier arrays.
  ReleaseMsgArray();
  emptyMsg_ = RegMessage_K();
  emptyMsg_.message.id = 0;
  emptySkel_ = SkelMessage_K();
  replayMode = 0;
  curMsg_ = NewRecords<RegMessage_K>(MAX_REGMSG_ARRAY_SIZE);
  prevMsg_ = NewRecords<RegMessage_K>(MAX_REGMSG_ARRAY_SIZE);
  curSkel_ = NewRecords<SkelMessage_K>(MAX_SKELMSG_ARRAY_SIZE);
  prevSkel_ = NewRecords<SkelMessage_K>(MAX_SKELMSG_ARRAY_SIZE);
  curMsgNb_ = prevMsgNb_ = curSkelNb_ = prevSkelNb_ = 0;
}

void AnimationManager_K::ReleaseMsgArray() {
  FreeRecords(curMsg_);
  FreeRecords(prevMsg_);
  FreeRecords(curSkel_);
  FreeRecords(prevSkel_);
  curMsgNb_ = prevMsgNb_ = curSkelNb_ = prevSkelNb_ = 0;
}

// ---------------------------------------------------------------------------
// Collection.

bool AnimationManager_K::MarkHandles() {
  ClassNameResManager_K::MarkHandles();
  // An entry has no root between AddSkelId and SetOriginalArray, so such entries are skipped.
  for (long i = registry_.FindFirst(); i >= 0; i = registry_.FindNext(i))
    if (registry_[i].refCount > 0 && registry_[i].root) registry_[i].root->MarkHandles();
  return true;
}

void AnimationManager_K::Minimize() {
  ClassNameResManager_K::Minimize();
  for (NameTable* t : {&nodeTable_, &materialTable_, &meshTable_}) t->Minimize();
  registry_.Minimize();
  // Ids are list positions, so shrinking the lists must keep their order.
  for (NameList* l : {&nodeNames_, &materialNames_, &meshNames_}) l->Minimize();
}
