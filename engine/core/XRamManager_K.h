#pragma once
// The auxiliary-memory manager interface; the generic class has no memory to
// give and answers every request with "none".
#include "engine/core/Memory_K.h"

class XRamManager_K : public MemObject_K {
 public:
  virtual ~XRamManager_K() = default;
  virtual bool Init() { return true; }
  virtual void Shut() {}
  virtual void Update(float) {}
  virtual void Flush() {}
  virtual void Minimize() {}
  virtual long GetMemAllocated() { return 0; }
  virtual short AllocBlock(long, long, long) { return -1; }
  virtual unsigned char* GetBlockPtr(short) { return nullptr; }
  virtual long GetBlockSize(short) { return 0; }
  virtual void FreeBlock(short) {}
  virtual void LockBlockAt(short, long) {}
  virtual unsigned char* Get(short, long) { return nullptr; }
  virtual void EndGet(unsigned char* p) { K_Free(p); }
  virtual void Write(unsigned char*, long, unsigned long, bool) {}
};
