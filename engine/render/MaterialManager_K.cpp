#include "engine/render/MaterialManager_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

void MaterialManager_K::AddMaterialAnim(const MaterialAnim_KHdl& anim) {
  if (anim.IsNull()) return;
  for (long i = 0; i < anims_.GetSize(); ++i)
    if (anims_[i] == anim) return;
  anims_.Add(anim);
}

MaterialAnim_KHdl MaterialManager_K::GetMaterialByName(const Name_K& name) const {
  for (long i = 0; i < anims_.GetSize(); ++i)
    if (const MaterialAnim_K* a = anims_[i].GetPtr())
      if (a->GetName() == name) return anims_[i];
  return MaterialAnim_KHdl();
}

MaterialAnim_KHdl MaterialManager_K::GetMaterialAnimFromMaterial(const Material_KHdl& material) const {
  if (material.IsNull()) return MaterialAnim_KHdl();
  for (long i = 0; i < anims_.GetSize(); ++i)
    if (const MaterialAnim_K* a = anims_[i].GetPtr())
      if (a->GetMaterial() == material) return anims_[i];
  return MaterialAnim_KHdl();
}

void MaterialManager_K::MarkHandles() {
  if (!gCore->ClassMgr) return;
  for (long i = 0; i < anims_.GetSize(); ++i) gCore->ClassMgr->MarkHandles(anims_[i]);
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
