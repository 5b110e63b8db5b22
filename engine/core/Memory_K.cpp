#include <cstddef>
#include "engine/core/Memory_K.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Exception_K.h"
#include "host/os/Os.h"

MemoryManager_K MemManager;

namespace {

// The thread that set the heap up; the heap takes no lock, so any other
// thread is refused rather than let it race the main thread.
thread_local bool tHeapThread = false;

bool OnHeapThread() {
  if (tHeapThread) return true;
  ExceptionFonc_K("OnHeapThread()", "Memory_K", __LINE__, "Memory error: engine heap used off the main thread !");
  return false;
}

// "Not enough mem; <what>: <n>kb "<comment>"", cut inside the comment when
// too long so that the closing quote is always there.
void ReportOutOfMemory(const char* what, unsigned long size, const char* comment, long line) {
  char text[512];
  int n = std::snprintf(text, sizeof text, "Not enough mem; %s: %lukb \"", what, size / 1024);
  if (n < 0) return;
  std::size_t used = static_cast<std::size_t>(n);
  if (used > sizeof text - 3) used = sizeof text - 3;
  const char* c = comment ? comment : "";
  std::size_t len = std::strlen(c);
  if (len > sizeof text - 2 - used) len = sizeof text - 2 - used;
  std::memcpy(text + used, c, len);
  text[used + len] = '"';
  text[used + len + 1] = 0;
  ExceptionFonc_K("mem", "Memory_K", line, text);
}

}  // namespace

void K_LendHeapToThisThread() { tHeapThread = true; }

// A first allocation before the program entry set the heap up (a static
// initialiser, a test of one class) sets it up over the main arena.
void Hi_MemoryManager_K::EnsureHeap() {
  if (heapBase_) return;
  host::os::Init();
  Init();
}

bool Hi_MemoryManager_K::Init() {
  tHeapThread = true;
  // The heap is laid out afresh: blocks kept from a previous run are gone.
  for (int c = 0; c < kCacheClasses; ++c) {
    cache_[c] = nullptr;
    cacheCount_[c] = 0;
  }
  const unsigned long size = heapEnd_ > heapBase_ ? static_cast<unsigned long>(heapEnd_ - heapBase_) : 0;
  const bool ok = heap_.s_Init(heapBase_, size);
  cacheBytesPerClass_ = size / 1024 < kCacheBytesPerClass ? size / 1024 : kCacheBytesPerClass;
  nbAlloc_ = 0;
  frameNbAlloc_ = 0;
  freeMem_ = heap_.s_GetFreeMem();
  maxMemUsed_ = 0;
  statTimer_ = 0;
  return ok;
}

void Hi_MemoryManager_K::Shut() {
  MarkMem(0);
  // One block may stay: the free table once it has moved into the heap.
  if (ShowUnMarkedMem() > 1) {
    ShowMostNbMalloc();
    ExceptionFonc_K("NbLeak==1", "Memory_K", __LINE__, "Leaks Found");
  }
}

// On this 64-bit host objects need the C++ fundamental alignment, so every
// block is aligned to at least 16 bytes, whatever smaller alignment is asked.
constexpr unsigned long kHostAlign = alignof(std::max_align_t);

namespace {

// Capacity of the blocks kept in cache class c, and the class a request (or
// a block of a usable size) belongs to: the smallest class that holds it, or
// for a block, the largest class it can serve.
constexpr unsigned long CacheClassSize(int c) {
  const auto u = static_cast<unsigned long>(c);
  return c < 32 ? 16 * (u + 1) : 512 + 64 * (u - 31);
}
inline int CacheClassOfRequest(unsigned long size) {
  if (size <= 512) return size ? static_cast<int>((size - 1) / 16) : 0;
  return 32 + static_cast<int>((size - 513) / 64);
}
inline int CacheClassOfBlock(unsigned long usable) {
  if (usable < 528) return static_cast<int>(usable / 16) - 1;
  return 31 + static_cast<int>((usable - 512) / 64);
}
// A request's size as given to the heap: whole multiples of its class's step.
inline unsigned long CacheRounded(unsigned long size) {
  return size <= 512 ? (size + 15) & ~15ul : (size + 63) & ~63ul;
}

}  // namespace

void* Hi_MemoryManager_K::TakeCached(unsigned long size, unsigned long align) {
  if (align > kHostAlign || size > kCacheLimit) return nullptr;
  // A block keeps what its split left over, so blocks of a request's size sit
  // in its class or a little above: look a few classes up.
  int c = CacheClassOfRequest(size);
  const int last = c + 3 < kCacheClasses ? c + 3 : kCacheClasses - 1;
  while (c <= last && !cache_[c]) ++c;
  if (c > last) return nullptr;
  CachedBlock_K* b = cache_[c];
  cache_[c] = b->next;
  --cacheCount_[c];
  b->magic = 0;
  return b;
}

bool Hi_MemoryManager_K::KeepCached(void* p) {
  // The heap's check of the block's own header and one neighbour's link back;
  // the block meets the full check when it goes back to the heap.
  const unsigned long usable = heap_.GetUsableSizeNear(p);
  if (usable < 16) return false;  // not a live block of the heap: s_free reports it
  const int c = CacheClassOfBlock(usable);
  if (c >= kCacheClasses) return false;
  if (static_cast<unsigned long>(cacheCount_[c]) >= cacheBytesPerClass_ / CacheClassSize(c)) return false;
  auto* b = static_cast<CachedBlock_K*>(p);
  if (b->magic == kCacheMagic) {
    for (int k = 0; k < kCacheClasses; ++k)
      for (CachedBlock_K* q = cache_[k]; q; q = q->next)
        if (q == b) {
          ExceptionFonc_K("!Cached", "Memory_K", __LINE__, "Memory error: Free of an invalid block !");
          return true;  // refused: it is already given back
        }
  }
  b->magic = kCacheMagic;
  b->next = cache_[c];
  cache_[c] = b;
  ++cacheCount_[c];
  return true;
}

void Hi_MemoryManager_K::FlushCache() {
  for (int c = 0; c < kCacheClasses; ++c) {
    while (CachedBlock_K* b = cache_[c]) {
      cache_[c] = b->next;
      b->magic = 0;
      heap_.s_free(b);
    }
    cacheCount_[c] = 0;
  }
}

void* Hi_MemoryManager_K::Alloc(unsigned long size, const char* comment, const char*, long, unsigned long align) {
  if (align < kHostAlign) align = kHostAlign;
  EnsureHeap();
  if (!OnHeapThread()) {
    ++frameNbAlloc_;
    ReportOutOfMemory("alloc", size, comment, __LINE__);
    return nullptr;
  }
  void* p = TakeCached(size, align);
  // Small requests take a whole multiple of their cache class, so that their
  // block can be kept for requests of the same class once it is given back.
  const unsigned long asked = size > 0 && size <= kCacheLimit ? CacheRounded(size) : size;
  if (!p) p = heap_.s_malloc(asked, align);
  if (!p) {
    FlushCache();
    p = heap_.s_malloc(asked, align);
  }
  if (!p)
    ReportOutOfMemory("alloc", size, comment, __LINE__);
  else
    ++nbAlloc_;
  ++frameNbAlloc_;
  return p;
}

void* Hi_MemoryManager_K::AllocEnd(unsigned long size, const char*, const char*, long, unsigned long align) {
  if (align < kHostAlign) align = kHostAlign;
  EnsureHeap();
  const bool mine = OnHeapThread();
  void* p = mine ? heap_.s_malloc_end(size, align) : nullptr;
  if (!p && mine) {
    FlushCache();
    p = heap_.s_malloc_end(size, align);
  }
  if (p) {
    ++nbAlloc_;
    ++frameNbAlloc_;
  }
  return p;
}

void* Hi_MemoryManager_K::Realloc(void* p, unsigned long size, const char* comment, const char* file, long line) {
  if (!p) return Alloc(size, comment, file, line, 4);
  if (!OnHeapThread()) return nullptr;
  void* q = heap_.s_realloc(p, size);
  if (!q) {
    FlushCache();
    q = heap_.s_realloc(p, size);
  }
  if (!q) ReportOutOfMemory("re-alloc", size, comment, __LINE__);
  ++frameNbAlloc_;
  return q;
}

void Hi_MemoryManager_K::Free(void* p) {
  if (!p || !OnHeapThread()) return;
  if ((KeepCached(p) || heap_.s_free(p)) && nbAlloc_ > 0) --nbAlloc_;
}

void Hi_MemoryManager_K::FindAlloc(const void* low, const void* high) {
  FlushCache();
  heap_.s_findalloc(low, high);
}
long Hi_MemoryManager_K::FindAllocNb(const void* low, const void* high) {
  FlushCache();
  return heap_.s_getnbfindalloc(low, high);
}
void Hi_MemoryManager_K::FindAllocID(long index, char* text, const void* low, const void* high) {
  FlushCache();
  heap_.s_getfindalloc(index, text, low, high);
}

void* Hi_MemoryManager_K::AllocContiguous(unsigned long size, const char* comment, const char* file, long line,
                                          unsigned long align) {
  return Alloc(size, comment, file, line, align);
}
void Hi_MemoryManager_K::FreeContiguous(void* p) { Free(p); }

bool Hi_MemoryManager_K::Update(float dt) {
  statTimer_ += dt;
  if (statTimer_ <= 2.0f) return false;
  if (maxMemUsed_ < GetMemUsed()) maxMemUsed_ = GetMemUsed();
  frameNbAlloc_ = 0;
  statTimer_ = 0;
  return true;
}

void Hi_MemoryManager_K::PrintStatus() {
  GetMemUsed();
  GetFreeMem();
  GetHeapSize();
  ShowMostNbMalloc();
}

unsigned long Hi_MemoryManager_K::GetHeapSize() {
  return heapEnd_ > heapBase_ ? static_cast<unsigned long>(heapEnd_ - heapBase_) : 0;
}
void* Hi_MemoryManager_K::GetHeapBase() { return heapBase_; }
long Hi_MemoryManager_K::GetNbAlloc() { return nbAlloc_; }
unsigned long Hi_MemoryManager_K::GetAllocatedMem() {
  FlushCache();
  return heap_.s_GetAllocatedMem();
}
unsigned long Hi_MemoryManager_K::GetFreeMem() {
  FlushCache();
  return freeMem_ = heap_.s_GetFreeMem();
}
unsigned long Hi_MemoryManager_K::GetFragments() {
  FlushCache();
  return heap_.s_GetNbFreeBlocks();
}
unsigned long Hi_MemoryManager_K::GetLargestFree() {
  FlushCache();
  return heap_.s_GetLargestFree();
}
long Hi_MemoryManager_K::GetFrameNbAlloc() { return frameNbAlloc_; }
unsigned long Hi_MemoryManager_K::GetMemUsed() {
  const unsigned long size = GetHeapSize(), unused = GetFreeMem();
  return size > unused ? size - unused : 0;
}
unsigned long Hi_MemoryManager_K::GetMaxMemUsed() { return maxMemUsed_; }
void Hi_MemoryManager_K::MarkMem(long mark) {
  FlushCache();
  heap_.s_MarkMem(mark);
}
long Hi_MemoryManager_K::ShowUnMarkedMem() {
  FlushCache();
  return heap_.s_ShowUnMarkedMem();
}
void Hi_MemoryManager_K::ShowMostNbMalloc() { heap_.s_ShowMostNbMalloc(); }
int Hi_MemoryManager_K::VerifyMem() { return heap_.s_VerifyMem(); }

void Hi_MemoryManager_K::SetCallStackPtrs(uint32_t* buffer, long count) {
  if (!buffer) return;
  for (long i = 0; i < 8 && i < count; ++i) buffer[i] = 0;
}

// Safe to run again (tests do): the heap is laid out afresh over the arena,
// and every block of the previous run is forgotten.
bool MemoryManager_K::Init() {
  auto* lo = static_cast<unsigned char*>(host::os::GetArenaLo());
  auto* hi = static_cast<unsigned char*>(host::os::GetArenaHi());
  heapBase_ = lo;
  heapEnd_ = lo && hi && static_cast<unsigned long>(hi - lo) > kArenaReserve ? hi - kArenaReserve : lo;
  if (heapEnd_ > heapBase_) std::memset(heapBase_, 0x0E, static_cast<std::size_t>(heapEnd_ - heapBase_));
  return Hi_MemoryManager_K::Init();
}

// The second arena has no block allocator yet: contiguous requests are served
// by the main heap until it does.
void* MemoryManager_K::AllocContiguous(unsigned long size, const char* comment, const char* file, long line,
                                       unsigned long align) {
  return Alloc(size, comment, file, line, align);
}
void MemoryManager_K::FreeContiguous(void* p) { Free(p); }
void MemoryManager_K::SetCallStackPtrs(uint32_t*, long) {}

void* K_Alloc(unsigned long size, const char* comment, const char* file, long line, unsigned long align) {
  return MemManager.Alloc(size, comment, file, line, align);
}
void* K_AllocEnd(unsigned long size, const char* comment, const char* file, long line, unsigned long align) {
  return MemManager.AllocEnd(size, comment, file, line, align);
}
void* K_AllocContiguous(unsigned long size, const char* comment, const char* file, long line, unsigned long align) {
  return MemManager.MemoryManager_K::AllocContiguous(size, comment, file, line, align);
}
void* K_Realloc(void* p, unsigned long size, const char* comment, const char* file, long line) {
  return MemManager.Realloc(p, size, comment, file, line);
}
void K_Free(void* p) { MemManager.Free(p); }
void K_FreeContiguous(void* p) { MemManager.MemoryManager_K::FreeContiguous(p); }
int K_Verify() { return MemManager.VerifyMem(); }
