#include "engine/core/Memory_K.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/Exception_K.h"
#include "host/os/Os.h"

// Interim allocator: the block heap arrives next; until then blocks come from
// the C library and are only counted.
MemoryManager_K MemManager;

bool Hi_MemoryManager_K::Init() {
  nbAlloc_ = 0;
  frameNbAlloc_ = 0;
  freeMem_ = GetHeapSize();
  maxMemUsed_ = 0;
  statTimer_ = 0;
  return true;
}

void Hi_MemoryManager_K::Shut() {
  if (nbAlloc_ > 1) ExceptionFonc_K("NbLeak==1", "Memory_K", __LINE__, "Leaks Found");
}

void* Hi_MemoryManager_K::Alloc(unsigned long size, const char*, const char*, long, unsigned long align) {
  if (align < alignof(std::max_align_t)) align = alignof(std::max_align_t);
  void* p = std::aligned_alloc(align, (size + align - 1) / align * align + align);
  ++nbAlloc_;
  ++frameNbAlloc_;
  return p;
}

void* Hi_MemoryManager_K::AllocEnd(unsigned long size, const char* c, const char* f, long l, unsigned long a) {
  return Alloc(size, c, f, l, a);
}

void* Hi_MemoryManager_K::Realloc(void* p, unsigned long size, const char*, const char*, long) {
  ++frameNbAlloc_;
  if (!p) {
    ++nbAlloc_;
    return std::malloc(size ? size : 1);
  }
  return std::realloc(p, size ? size : 1);
}

void Hi_MemoryManager_K::Free(void* p) {
  if (!p) return;
  std::free(p);
  --nbAlloc_;
}

void* Hi_MemoryManager_K::AllocContiguous(unsigned long size, const char* c, const char* f, long l,
                                          unsigned long a) {
  return Alloc(size, c, f, l, a);
}
void Hi_MemoryManager_K::FreeContiguous(void* p) { Free(p); }

bool Hi_MemoryManager_K::Update(float dt) {
  statTimer_ += dt;
  if (statTimer_ <= 2.0f) return false;
  statTimer_ = 0;
  frameNbAlloc_ = 0;
  return true;
}

unsigned long Hi_MemoryManager_K::GetHeapSize() { return static_cast<unsigned long>(heapEnd_ - heapBase_); }
void* Hi_MemoryManager_K::GetHeapBase() { return heapBase_; }
long Hi_MemoryManager_K::GetNbAlloc() { return nbAlloc_; }
unsigned long Hi_MemoryManager_K::GetFreeMem() { return freeMem_ = GetHeapSize(); }
unsigned long Hi_MemoryManager_K::GetMemUsed() { return GetHeapSize() - GetFreeMem(); }
int Hi_MemoryManager_K::VerifyMem() { return 1; }

bool MemoryManager_K::Init() {
  heapBase_ = static_cast<unsigned char*>(host::os::GetArenaLo());
  heapEnd_ = static_cast<unsigned char*>(host::os::GetArenaHi()) - 64000;
  return Hi_MemoryManager_K::Init();
}

void* K_Alloc(unsigned long size, const char* comment, const char* file, long line, unsigned long align) {
  return MemManager.Alloc(size, comment, file, line, align);
}
void* K_AllocEnd(unsigned long size, const char* comment, const char* file, long line, unsigned long align) {
  return MemManager.AllocEnd(size, comment, file, line, align);
}
void* K_Realloc(void* p, unsigned long size, const char* comment, const char* file, long line) {
  return MemManager.Realloc(p, size, comment, file, line);
}
void K_Free(void* p) { MemManager.Free(p); }
int K_Verify() { return MemManager.VerifyMem(); }
