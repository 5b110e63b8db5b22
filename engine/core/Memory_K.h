#pragma once
// Tagged allocation: every engine allocation carries a comment, a source file,
// a line and an alignment, and is served by the engine's block heap in the
// main arena. Running out of memory is reported and the call returns null.
//
// The engine heap serves the main thread only: it takes no lock. Other threads
// (the stream thread, host libraries) use the C++ standard allocator, which is
// why the global operator new is left alone and only engine classes (through
// MemObject_K) and the K_ functions reach this heap. The thread that runs Init
// owns the heap; a request from any other thread is reported and refused
// (null, or nothing freed).
#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/core/BlockHeap_K.h"

class Hi_MemoryManager_K {
 public:
  virtual bool Init();
  virtual void Shut();
  virtual void* Alloc(unsigned long size, const char* comment, const char* file, long line, unsigned long align);
  virtual void* AllocEnd(unsigned long size, const char* comment, const char* file, long line, unsigned long align);
  virtual void* Realloc(void* p, unsigned long size, const char* comment, const char* file, long line);
  virtual void Free(void* p);
  virtual void FindAlloc(const void* low, const void* high);
  virtual long FindAllocNb(const void* low, const void* high);
  // Text must hold at least 64 characters.
  virtual void FindAllocID(long index, char* text, const void* low, const void* high);
  virtual void* AllocContiguous(unsigned long size, const char* comment, const char* file, long line,
                                unsigned long align);
  virtual void FreeContiguous(void* p);
  // True when a statistics window (2 s) closed.
  virtual bool Update(float dt);
  virtual void PrintStatus();
  virtual unsigned long GetHeapSize();
  virtual void* GetHeapBase();
  virtual long GetNbAlloc();
  virtual unsigned long GetAllocatedMem();
  virtual unsigned long GetFreeMem();
  virtual unsigned long GetFragments();
  virtual unsigned long GetLargestFree();
  virtual long GetFrameNbAlloc();
  virtual unsigned long GetMemUsed();
  virtual unsigned long GetMaxMemUsed();
  virtual void MarkMem(long mark);
  virtual long ShowUnMarkedMem();
  virtual void ShowMostNbMalloc();
  virtual int VerifyMem();
  virtual void SetCallStackPtrs(uint32_t* buffer, long count);

  BlockHeap_K& Heap() { return heap_; }

 protected:
  void EnsureHeap();

  unsigned char* heapBase_ = nullptr;
  unsigned char* heapEnd_ = nullptr;
  unsigned long freeMem_ = 0;
  unsigned long maxMemUsed_ = 0;
  long nbAlloc_ = 0;
  long frameNbAlloc_ = 0;
  float statTimer_ = 0.0f;
  BlockHeap_K heap_;

  // Small blocks given back are kept, by capacity (steps of 16 bytes up to
  // 512, of 64 bytes up to 2,048), and handed out again without a walk of
  // the heap's table; they stay allocated for the heap. Everything that reads
  // the heap's figures or walks it, and any request the heap cannot meet,
  // gives them back first.
  static constexpr unsigned long kCacheLimit = 2048;
  static constexpr int kCacheClasses = 32 + 24;
  // Each class keeps at most a 1,024th of the heap in bytes, and no more than
  // 64 KiB, so the kept blocks never hold more than about 5% of the heap.
  static constexpr unsigned long kCacheBytesPerClass = 64ul << 10;
  unsigned long cacheBytesPerClass_ = 0;
  struct CachedBlock_K {
    CachedBlock_K* next;
    uint64_t magic;
  };
  static constexpr uint64_t kCacheMagic = 0x4B414C5655434143ull;
  CachedBlock_K* cache_[kCacheClasses] = {};
  int cacheCount_[kCacheClasses] = {};
  void* TakeCached(unsigned long size, unsigned long align);
  bool KeepCached(void* p);
  void FlushCache();
};

// The console's manager: its heap spans the main arena less its top 64,000 bytes.
class MemoryManager_K : public Hi_MemoryManager_K {
 public:
  static constexpr unsigned long kArenaReserve = 64000;
  bool Init() override;
  void* AllocContiguous(unsigned long size, const char* comment, const char* file, long line,
                        unsigned long align) override;
  void FreeContiguous(void* p) override;
  void SetCallStackPtrs(uint32_t* buffer, long count) override;
};

extern MemoryManager_K MemManager;

void* K_Alloc(unsigned long size, const char* comment = "Anonymous Alloc", const char* file = "No File",
              long line = 0, unsigned long align = 4);
void* K_AllocEnd(unsigned long size, const char* comment = "Anonymous Alloc", const char* file = "No File",
                 long line = 0, unsigned long align = 4);
void* K_AllocContiguous(unsigned long size, const char* comment = "Anonymous Alloc", const char* file = "No File",
                        long line = 0, unsigned long align = 32);
void* K_Realloc(void* p, unsigned long size, const char* comment = "Anonymous Alloc", const char* file = "No File",
                long line = 0);
void K_Free(void* p);
void K_FreeContiguous(void* p);
// Nonzero when the heap is sound.
int K_Verify();
// Lets the calling thread use the heap. Only for a thread that runs while the
// heap's own thread waits for it to end (tests on a thread of a small stack).
void K_LendHeapToThisThread();

// Base of the engine's classes: their objects come from the engine heap,
// tagged with the creator's comment, file and line when created by K_NEW.
// The allocation functions are non-throwing, so a new-expression whose
// allocation fails yields null instead of constructing into it.
class MemObject_K {
 public:
  static void* operator new(std::size_t size) noexcept { return K_Alloc(size, "Anonymous New", "No File", 0, 4); }
  static void* operator new[](std::size_t size) noexcept {
    return K_Alloc(size, "Anonymous New", "No File", 0, 4);
  }
  static void* operator new(std::size_t size, const char* comment, const char* file, long line) noexcept {
    return K_Alloc(size, comment, file, line, 4);
  }
  static void* operator new[](std::size_t size, const char* comment, const char* file, long line) noexcept {
    return K_Alloc(size, comment, file, line, 4);
  }
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void* p) { K_Free(p); }
  static void operator delete[](void* p) { K_Free(p); }
  static void operator delete(void* p, const char*, const char*, long) { K_Free(p); }
  static void operator delete[](void* p, const char*, const char*, long) { K_Free(p); }
  static void operator delete(void*, void*) {}
};

#define K_NEW(comment) new (comment, __FILE__, __LINE__)
