/*
 * Owns a fixed pool of scene nodes and the reference-counted banks of object handles, and takes
 * nodes and objects back when their borrowers are done. The constructor fills the pool and
 * registers two stages with HandleManager_K, which reach this object through gCore to mark its
 * handles and to shrink the bank array. Freeing a node or an object only makes its slot available
 * again; the handle itself stays in the pool or bank.
 */
#include "engine/scene/ObjectBankManager_K.h"

#include <cstdio>

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

ObjectBankManager_K::ObjectBankManager_K() : taken_(kPoolNodes) {
  // The stage functions capture nothing and look up gCore->ObjectBankMgr on each call, so they do
  // nothing while that pointer is null.
  HandleManager_K::SetStage(HandleManager_K::kMarkObjectBanks, [] {
    if (gCore->ObjectBankMgr) gCore->ObjectBankMgr->MarkHandles();
  });
  HandleManager_K::SetStage(HandleManager_K::kShrinkObjectBanks, [] {
    if (gCore->ObjectBankMgr) gCore->ObjectBankMgr->Minimize();
  });
  pool_.SetSize(kPoolNodes);
  if (!gCore->ClassMgr) return;
  for (int i = 0; i < kPoolNodes && i < pool_.GetSize(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "BankNode#%04d", i);
    BaseObject_KHdl h = gCore->ClassMgr->NewObject(Name_K("Node_K"), Name_K(name));
    pool_[i].SetWord(h.GetWord());
  }
}

static void DestroyBank(BankData& b) {
  delete b.inUse;
  delete b.datas;
  b.inUse = nullptr;
  b.datas = nullptr;
}

ObjectBankManager_K::~ObjectBankManager_K() {
  for (long i = banks_.FindFirst(); i >= 0; i = banks_.FindNext(i)) DestroyBank(banks_[i]);
}

// A bank index that names no live bank is left alone.
void ObjectBankManager_K::FreeBank(long bank) {
  if (!banks_.IsUsed(bank)) return;
  // With users at 2, the first call leaves 1 and the bank stays; the second destroys the arrays,
  // which must happen before Remove gives up the entry holding their pointers.
  if (--banks_[bank].users <= 0) {
    DestroyBank(banks_[bank]);
    banks_.Remove(bank);
  }
}

void ObjectBankManager_K::FreeObject(long bank, BaseObject_KHdl& data) {
  if (!banks_.IsUsed(bank) || !banks_[bank].datas) return;
  BankData& b = banks_[bank];
  for (long i = 0; i < b.datas->GetSize(); ++i)
    if ((*b.datas)[i] == data) {
      if (b.inUse && i < b.inUse->GetSize()) b.inUse->ClearBit(i);
      data.SetNull();
      return;
    }
}

void ObjectBankManager_K::FreeNode(Node_KHdl& node) {
  for (long i = taken_.FindFirstBit(true, 0); i >= 0 && i < pool_.GetSize(); i = taken_.FindFirstBit(true, i + 1))
    if (pool_[i] == node) {
      taken_.ClearBit(i);
      break;
    }
  // The node is stripped even when no pool slot matched.
  if (Node_K* n = node.GetPtr()) {
    n->Remove(false, false);
    n->SetObject(nullptr);
    n->SetObjectDatas(ObjectDatas_KHdl());
    n->SetLight(nullptr);
    n->SetHFog(nullptr);
    n->SetAgent(Agent_KHdl());
  }
  node.SetNull();
}

bool ObjectBankManager_K::MarkHandles() {
  if (!gCore->ClassMgr) return true;
  for (long i = banks_.FindFirst(); i >= 0; i = banks_.FindNext(i))
    if (BankData& b = banks_[i]; b.datas)
      for (long k = 0; k < b.datas->GetSize(); ++k) gCore->ClassMgr->MarkHandles((*b.datas)[k]);
  for (long i = 0; i < pool_.GetSize(); ++i) gCore->ClassMgr->MarkHandles(pool_[i]);
  return true;
}

void ObjectBankManager_K::Minimize() { banks_.Minimize(); }
