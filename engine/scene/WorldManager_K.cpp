#include "engine/scene/WorldManager_K.h"

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

WorldManager_K::WorldManager_K() {
  HandleManager_K::SetStage(HandleManager_K::kMarkWorlds, [] {
    if (gCore->WorldMgr) gCore->WorldMgr->MarkHandles();
  });
  HandleManager_K::SetStage(HandleManager_K::kAssumeWorlds, [] {
    if (gCore->WorldMgr) gCore->WorldMgr->Assume();
  });
}

WorldManager_K::~WorldManager_K() {
  for (long i = 0; i < mark_; ++i)
    if (ids_.GetBit(i)) {
      ids_.ClearBit(i);
      --count_;
    }
  ids_.Flush();
  worlds_.Flush();
}

void WorldManager_K::AddWorld(World_KHdl world) {
  long id = -1;
  if (mark_ != 0) {
    id = ids_.FindFirstBit(false, 0);
    // The spare bits of the last word lie beyond the ids handed out.
    if (id >= mark_) id = -1;
  }
  ++count_;
  if (id < 0) {
    worlds_.Add(world);
    ids_.SetSize(mark_ + 1);
    ids_.SetBit(mark_);
    id = mark_++;
  } else {
    worlds_[id] = world;
    ids_.SetBit(id);
  }
  if (World_K* w = world.GetPtr())
    if (Node_K* root = w->GetRoot().GetPtr()) root->SetWorldId(static_cast<short>(id), true);
  if (gCore->ScriptMgr) gCore->ScriptMgr->WorldAdded(world);
}

void WorldManager_K::RemoveWorld(const World_KHdl& world, bool checkHandles) {
  for (long i = 0; i < mark_; ++i) {
    if (!ids_.GetBit(i) || worlds_[i] != world) continue;
    ids_.ClearBit(i);
    --count_;
    break;
  }
  // The handle check asked for here is the class manager's, which does nothing.
  (void)checkHandles;
}

long WorldManager_K::GetWorldByName(Name_K& name) {
  for (long i = 0; i < mark_; ++i) {
    if (!ids_.GetBit(i)) continue;
    World_K* w = worlds_[i].GetPtr();
    if (w && w->GetName() == name) return i;
  }
  return -1;
}

void WorldManager_K::StartAnimationOnNode(const Node_KHdl& node) {
  Node_K* n = node.GetPtr();
  // A node outside every world (id -1) or of an id no world holds is refused
  // rather than indexing the table with it.
  World_K* w = n ? GetWorld(n->GetWorldId()) : nullptr;
  if (w) w->StartAnimationOnNode(node);
}

World_K* WorldManager_K::GetWorld(long id) const { return IsIdUsed(id) ? worlds_[id].GetPtr() : nullptr; }

World_KHdl WorldManager_K::GetWorldHdl(long id) const { return IsIdUsed(id) ? worlds_[id] : World_KHdl(); }

World_K* WorldManager_K::WorldOfId(short id) { return gCore->WorldMgr ? gCore->WorldMgr->GetWorld(id) : nullptr; }

void WorldManager_K::Assume() {
  for (long id = 0; id < mark_; ++id)
    if (World_K* w = GetWorld(id)) w->Assume();
}


bool WorldManager_K::MarkHandles() {
  for (long id = 0; id < mark_; ++id)
    if (World_K* w = GetWorld(id)) w->MarkHandles();
  return true;
}
