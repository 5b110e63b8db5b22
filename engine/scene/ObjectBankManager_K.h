#pragma once
// The pool of ready-made scene nodes ("BankNode#0000" to "BankNode#0127") and
// the banks of object data lent to the multi-piece movers. The pool nodes are
// marked in every collection, so none is ever deleted.
#include <cstdint>

#include "engine/core/BitArray_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/HoleArray_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"
#include "engine/scene/Node_K.h"

struct BankData {
  Name_K name;
  int32_t users = 0;
  BitArray_K* inUse = nullptr;
  DynArray_K<BaseObject_KHdl, 16, 1, 1, 4>* datas = nullptr;
};

class ObjectBankManager_K : public MemObject_K {
 public:
  static constexpr int kPoolNodes = 128;

  ObjectBankManager_K();
  virtual ~ObjectBankManager_K();

  void FreeBank(long bank);
  void FreeObject(long bank, BaseObject_KHdl& data);
  void FreeNode(Node_KHdl& node);
  bool MarkHandles();
  void Minimize();

  const Node_KHdl& GetPoolNode(int i) const { return pool_[i]; }
  long GetNbBanks() const { return banks_.GetCount(); }

 private:
  HoleArray_K<BankData, 16> banks_;
  DynArray_K<Node_KHdl, 32, 1, 1, 4> pool_;
  BitArray_K taken_;
};
