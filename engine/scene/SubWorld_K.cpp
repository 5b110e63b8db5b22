/*
 * Reads a piece of a level from its record, checks that its leaves form trees, and moves it in and
 * out of a running game. Load fills the leaves and animations, EndLoad and AfterEndLoad work on
 * their links, and LoadDone empties the whole piece if one root is malformed. UnHide then goes
 * over the leaves in passes: hang the roots, light them, give them agents. Remove releases the
 * agents, and while big files are being read it also drops the root and animation handles, so a
 * later UnHide finds nothing left to join.
 */
#include "engine/scene/SubWorld_K.h"

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/scene/SceneGames_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/RecordCursor_K.h"
#include "engine/scene/World_K.h"

float SubWorld_K::SubWorldDisplayScale = 1.0f;
long SubWorld_K::SubWorldDisplayID = 0;
uint8_t SubWorld_K::SubWorldDisplaySelection = 0;

namespace {

bool ReadingBigFiles() { return gCore->ClassMgr && gCore->ClassMgr->IsBigFileRead(); }

}  // namespace

BaseObject_K* SubWorld_K::NewObject() { return NewObjectOf<SubWorld_K>(); }

SubWorld_K* SubWorld_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  // The cast yields null when the handle leads to an object of another class.
  return dynamic_cast<SubWorld_K*>(gCore->ClassMgr->GetPtr(*this));
}

SubWorld_K::~SubWorld_K() {
  leaves_.Flush();
  anims_.Flush();
}

void SubWorld_K::Load(void** cursor) {
  RecordCursor_K in(cursor);
  for (uint32_t& w : raw_) w = in.U32();
  uint32_t n = 0;
  // The smallest leaf: two links, an empty node list, the word and an empty range.
  bool ok = in.Count(n, 4 + 4 + 4 + 4 + 32) && leaves_.SetSize(static_cast<long>(n), false);
  for (uint32_t i = 0; ok && i < n; ++i) ok = leaves_[i].Load(in);
  // The count n is reused for the animations. Since ok is tested first, a failed leaf stops the
  // reading here, and both arrays are flushed below.
  ok = ok && in.Count(n, 4) && anims_.SetSize(static_cast<long>(n), false);
  for (uint32_t i = 0; ok && i < n; ++i) anims_[i] = in.Link();
  if (ok && in.ok) return;
  ConsoleSink_K::PrintErrorString(0, "SubWorld_K %s: the sub-world record does not hold together, sub-world left empty",
                              GetDebugName());
  leaves_.Flush();
  anims_.Flush();
}

void SubWorld_K::EndLoad() {
  ResourceObject_K::EndLoad();
  for (long i = 0; i < leaves_.GetSize(); ++i) leaves_[i].EndLoad();
  if (!gCore->ClassMgr) return;
  for (long i = 0; i < anims_.GetSize(); ++i)
    if (!anims_[i].IsNull()) gCore->ClassMgr->UpdateLink(anims_[i]);
}

void SubWorld_K::AfterEndLoad() {
  for (long i = 0; i < leaves_.GetSize(); ++i) leaves_[i].AfterEndLoad();
}

void SubWorld_K::LoadDone() {
  // Both are declared outside the loop, so what CheckTree records for one leaf is still there when
  // the next one is checked.
  BitArray_K seen;
  Node_K::TreeFault_K fault;
  for (long i = 0; i < leaves_.GetSize(); ++i) {
    Node_K* root = leaves_[i].root.GetPtr();
    // A leaf's root hangs alone under its base-world node: joining links it
    // as a son, and a brother would be walked as part of its subtree.
    if (root && !root->GetParent() && (root->GetNext() || root->GetPrev()))
      fault = {"is a sub-level root with brothers", root};
    else if (Node_K::CheckTree(root, false, seen, fault))
      continue;
    Node_K::ReportTreeFault("SubWorld_K", this, fault);
    // Its nodes go with it: nothing finds them by name afterwards.
    if (ClassManager_K* cm = gCore->ClassMgr)
      for (long l = 0; l < leaves_.GetSize(); ++l) {
        // Names are withdrawn for every leaf, not just the faulty one, and before the flush,
        // because the handles needed to find the nodes go with the array.
        if (const Node_K* r = leaves_[l].root.GetPtr()) cm->WithdrawName(r->GetHandle());
        for (long n = 0; n < leaves_[l].nodes.GetSize(); ++n)
          if (const Node_K* node = leaves_[l].nodes[n].GetPtr()) cm->WithdrawName(node->GetHandle());
      }
    leaves_.Flush();
    anims_.Flush();
    return;
  }
}

bool SubWorld_K::MarkHandles() {
  if (!ResourceObject_K::MarkHandles()) return false;
  for (long i = 0; i < leaves_.GetSize(); ++i) leaves_[i].MarkHandles();
  for (long i = 0; i < anims_.GetSize(); ++i)
    if (AnimFrame_K* a = anims_[i].GetPtr()) a->MarkHandles();
  return true;
}

void SubWorld_K::UnHide(const Game_KHdl& gameHdl) {
  SceneGames_K* games = SceneGames_K::Get();
  World_K* world = games ? games->GetWorld(gameHdl).GetPtr() : nullptr;
  if (!world) return;
  for (long i = 0; i < anims_.GetSize(); ++i)
    if (!anims_[i].IsNull()) world->AddAnimation(anims_[i]);

  // Leaves whose root cannot join the world are left out of the later steps.
  DynArray_K<uint8_t, 8, 0, 0, 4> joined;
  // One byte per leaf, at the same index as leaves_. The lighting and agent passes read it, so a
  // leaf without a root or a parent is skipped there too.
  joined.SetSize(leaves_.GetSize());
  for (long i = 0; i < leaves_.GetSize(); ++i) {
    SubWorldLeaf_K& leaf = leaves_[i];
    joined[i] = 0;
    Node_K* root = leaf.root.GetPtr();
    if (!root) continue;
    // A root without a parent is coming in for the first time. One that already has a parent, as
    // after a Remove outside big files, stays where it hangs and only has its flags cleared.
    if (!root->GetParent()) {
      Node_K* parent = leaf.parent.GetPtr();
      if (!parent) {
        ConsoleSink_K::PrintErrorString(0, "SubWorld_K %s: leaf %ld has no base-world node to hang under, left out",
                                    GetDebugName(), i);
        continue;
      }
      parent->AddSon(leaf.root, true, false);
      root->UnHide(true);
      root->DisableFlag(kNoAgent, true);
    } else {
      root->DisableFlag(Node_K::NF_HIDDEN | kNoAgent, true);
    }
    world->NoClippingRoot(leaf.root, true);
    joined[i] = 1;
  }

  for (long i = 0; i < anims_.GetSize(); ++i)
    if (AnimFrame_K* a = anims_[i].GetPtr()) a->ResetAnim();

  // Lighting waits until the roots hang in the base world, since the light and fog passed down are
  // asked of what lies above each root.
  for (long i = 0; i < leaves_.GetSize(); ++i) {
    Node_K* root = joined[i] ? leaves_[i].root.GetPtr() : nullptr;
    if (root) root->SetSubtreeLighting(root->GetUpperDLight(), root->GetUpperHFog(), true);
  }

  for (long i = 0; i < leaves_.GetSize(); ++i) {
    Node_K* root = joined[i] ? leaves_[i].root.GetPtr() : nullptr;
    if (!root) continue;
    // Agents come last, when the no-agent flag is cleared and the nodes are placed and lit. The
    // script manager is told of a leaf only after its agents were set up.
    games->InitAgent(gameHdl, root, true, false);
    if (gCore->ScriptMgr) gCore->ScriptMgr->StreamDone(gameHdl, leaves_[i].root);
  }
}

void SubWorld_K::Remove(const Game_KHdl& gameHdl) {
  SceneGames_K* games = SceneGames_K::Get();
  World_K* world = games ? games->GetWorld(gameHdl).GetPtr() : nullptr;
  const bool bigFile = ReadingBigFiles();
  for (long i = 0; i < leaves_.GetSize(); ++i) {
    SubWorldLeaf_K& leaf = leaves_[i];
    Node_K* root = leaf.root.GetPtr();
    if (!root) continue;
    // Agents are released while the root is still attached and its handle still set; the flag that
    // keeps new ones away follows.
    if (games) games->ReleaseAgent(gameHdl, root, true, false);
    root->EnableFlag(kNoAgent, true);
    if (bigFile) {
      root->Remove(true, true);
      leaf.root.SetNull();
    }
  }
  // Outside big files the roots keep their parents and the animations stay listed, which lets
  // UnHide bring the same piece back.
  if (!bigFile) return;
  // The world forgets the animations it was given, so that it neither plays
  // nor keeps alive what belonged to nodes that are gone.
  if (world)
    for (long i = 0; i < anims_.GetSize(); ++i) world->RemoveAnimation(anims_[i]);
  anims_.Empty();
}
