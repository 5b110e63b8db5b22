/*
 * Replaces the global operator new and delete so that the bytes held by the program's own code can
 * be totalled, with their peak. Each form of new hands its return address to Take, which writes a
 * Header in front of the block and counts the block if that address lies in the executable. Each
 * delete goes to Give, which reads the Header to undo what Take did. The two totals are atomics
 * shared by all threads and read by CountedNewFigures. With the address sanitizer the operators
 * are left out and CountingNew answers false.
 */
#include "demo/CountedNew.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The sanitizers keep their own operator new, which checks new against delete.
#if defined(__SANITIZE_ADDRESS__)
#define KALVU_COUNT_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KALVU_COUNT_NEW 0
#endif
#endif
#ifndef KALVU_COUNT_NEW
#define KALVU_COUNT_NEW 1
#endif

#if KALVU_COUNT_NEW

// The program's code, from the linker.
extern "C" const char __executable_start[];
extern "C" const char etext[];

namespace {

std::atomic<std::size_t> gNow{0}, gPeak{0};

// Every block carries, just before the pointer handed out, where it starts
// and its size (top bit: counted as the program's).
struct Header {
  void* start;
  std::size_t size;
};
constexpr std::size_t kCounted = std::size_t{1} << (sizeof(std::size_t) * 8 - 1);

bool FromProgram(const void* caller) { return caller >= __executable_start && caller < etext; }

void* Take(std::size_t size, std::size_t align, const void* caller) {
  // The alignment doubles as the room in front of the block, so it must be large enough for a
  // Header. With an alignment of 16 and a size of 100, 116 bytes are taken and p is start + 16;
  // with 64, p is start + 64 and the bytes between are padding and Header.
  if (align < alignof(std::max_align_t)) align = alignof(std::max_align_t);
  static_assert(sizeof(Header) <= alignof(std::max_align_t));
  void* start = nullptr;
  const std::size_t total = size + align;
  // The sum wraps round for a size near the top of size_t; without this test a tiny block would
  // pass for a huge one.
  if (total < size) return nullptr;
  if (align == alignof(std::max_align_t))
    start = std::malloc(total);
  else if (posix_memalign(&start, align, total) != 0)
    start = nullptr;
  if (!start) return nullptr;
  char* p = static_cast<char*>(start) + align;
  const bool counted = FromProgram(caller);
  reinterpret_cast<Header*>(p)[-1] = {start, size | (counted ? kCounted : 0)};
  if (counted) {
    const std::size_t now = gNow.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t peak = gPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak with the value now stored, so the loop ends once this
    // thread's figure is in or another thread has set one at least as high.
    while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
  }
  return p;
}

// A new-handler may free memory, so the request is tried again after each call of it. The nothrow
// forms call Take directly and return null instead.
void* TakeOrThrow(std::size_t size, std::size_t align, const void* caller) {
  for (;;) {
    if (void* p = Take(size, align, caller)) return p;
    std::new_handler h = std::get_new_handler();
    if (!h) throw std::bad_alloc();
    h();
  }
}

void Give(void* p) {
  if (!p) return;
  // The block goes back by h.start, since p lies inside what malloc returned. The mark made at
  // allocation decides the subtraction, whoever calls delete.
  const Header h = static_cast<Header*>(p)[-1];
  if (h.size & kCounted) gNow.fetch_sub(h.size & ~kCounted, std::memory_order_relaxed);
  std::free(h.start);
}

}  // namespace

bool CountingNew() { return true; }
host::os::OutsideMemory CountedNewFigures() {
  return {gNow.load(std::memory_order_relaxed), gPeak.load(std::memory_order_relaxed)};
}

// A macro, because the address must be read in the operator itself: in a helper function it could
// be the operator's own, which is program code for every caller.
#define CALLER __builtin_return_address(0)
void* operator new(std::size_t n) { return TakeOrThrow(n, 0, CALLER); }
void* operator new[](std::size_t n) { return TakeOrThrow(n, 0, CALLER); }
void* operator new(std::size_t n, std::align_val_t a) { return TakeOrThrow(n, static_cast<std::size_t>(a), CALLER); }
void* operator new[](std::size_t n, std::align_val_t a) { return TakeOrThrow(n, static_cast<std::size_t>(a), CALLER); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Take(n, 0, CALLER); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Take(n, 0, CALLER); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Take(n, static_cast<std::size_t>(a), CALLER);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Take(n, static_cast<std::size_t>(a), CALLER);
}
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }
void operator delete(void* p, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Give(p); }

#else

bool CountingNew() { return false; }
host::os::OutsideMemory CountedNewFigures() { return {}; }

#endif
