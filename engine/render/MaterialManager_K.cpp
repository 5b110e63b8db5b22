/*
 * Keeps two tables of animation handles, one for lookups and one for the animations Update
 * advances, plus a list of factories keyed by material kind. Registration fills the tables, Update
 * and Reset walk the second, and the lookups search the first from its start. Handles are resolved
 * again at each use, so an entry whose object has died is skipped until MarkHandles compacts both
 * tables.
 */
#include "engine/render/MaterialManager_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/render/gc/WaterHeightMap_K.h"

namespace {

// Appends, or replaces the last entry of a full table.
void Append(MaterialAnim_KHdl* table, long& count, const MaterialAnim_KHdl& h) {
  if (count < MaterialManager_K::kMaxAnims)
    table[count++] = h;
  else
    table[MaterialManager_K::kMaxAnims - 1] = h;
}

// Keeps, in order, the entries that live and were marked (or are new since
// the last collection, which does not delete them).
void Prune(MaterialAnim_KHdl* table, long& count) {
  ClassManager_K* cm = gCore->ClassMgr;
  long kept = 0;
  for (long i = 0; i < count; ++i) {
    const bool alive = cm && table[i].GetPtr() && cm->IsMarked(table[i]) != HandleRec_K::UNMARKED;
    if (alive) table[kept++] = table[i];
  }
  // Clears the slots behind the kept entries so no stale handle stays there: with 5 entries and 3
  // kept, slots 3 and 4 become null.
  for (long i = kept; i < count; ++i) table[i] = MaterialAnim_KHdl();
  count = kept;
}

}  // namespace

MaterialManager_K::MaterialManager_K() {
  // The callback finds the manager through gCore when it runs, so it does nothing while none is
  // set there.
  HandleManager_K::SetStage(HandleManager_K::kMarkMaterials, [] {
    if (gCore->MaterialMgr) gCore->MaterialMgr->MarkHandles();
  });
  for (unsigned long kind : {5ul, 8ul, 7ul}) AddUserKind(kind, WaterHeightMap_K::NewObject);
}

void MaterialManager_K::AddMaterialAnim(const MaterialAnim_KHdl& anim) {
  const MaterialAnim_K* a = anim.GetPtr();
  if (!a) return;
  for (long i = 0; i < nbAll_; ++i)
    if (all_[i] == anim) return;
  Append(all_, nbAll_, anim);
  // The manager reads the owner-driven flag at registration only: changing it later does not move
  // the animation into or out of the updated table.
  if (!(a->GetFlags() & MaterialAnim_K::MA_OWNER_DRIVEN)) Append(updated_, nbUpdated_, anim);
}

void MaterialManager_K::Update(float dt) {
  if (paused) return;
  for (long i = 0; i < nbUpdated_; ++i)
    if (MaterialAnim_K* a = updated_[i].GetPtr()) a->Update(dt);
}

void MaterialManager_K::Reset() {
  for (long i = 0; i < nbUpdated_; ++i)
    if (MaterialAnim_K* a = updated_[i].GetPtr()) a->Reset();
}

void MaterialManager_K::MarkHandles() {
  Prune(all_, nbAll_);
  Prune(updated_, nbUpdated_);
}

void MaterialManager_K::GetMaterialByName(const Name_K& name, MaterialAnim_KHdl& out) const {
  out = MaterialAnim_KHdl();
  for (long i = 0; i < nbAll_; ++i)
    if (const MaterialAnim_K* a = all_[i].GetPtr())
      if (a->GetName() == name) {
        out = all_[i];
        return;
      }
}

MaterialAnim_KHdl MaterialManager_K::GetMaterialAnimFromMaterial(const Material_KHdl& material) const {
  // Without this test a null handle could match an animation that has no material.
  if (material.IsNull()) return MaterialAnim_KHdl();
  // An entry that died since the last collection is passed over.
  for (long i = 0; i < nbAll_; ++i)
    if (const MaterialAnim_K* a = all_[i].GetPtr())
      if (a->GetMaterial() == material) return all_[i];
  return MaterialAnim_KHdl();
}

void MaterialManager_K::AddUserKind(unsigned long kind, MaterialUserFactory_K factory) {
  for (long i = 0; i < userKinds_.GetSize(); ++i)
    if (userKinds_[i].kind == kind) return;
  MaterialUserDesc_K d;
  d.kind = kind;
  d.factory = factory;
  userKinds_.Add(d);
}

MaterialUser_K* MaterialManager_K::GetMaterialUser(long kind) const {
  if (kind == 0) return nullptr;
  for (long i = 0; i < userKinds_.GetSize(); ++i)
    if (userKinds_[i].kind == static_cast<unsigned long>(kind))
      return userKinds_[i].factory ? userKinds_[i].factory() : nullptr;
  return nullptr;
}
