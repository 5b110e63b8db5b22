#pragma once
// A lock shared by the main thread and the stream thread, taken through a
// scoped guard: one scope, one lock. The lock is recursive, so an owner called
// back under it may take it again.
#include "host/os/Os.h"

class SharedResource_K {
 public:
  void Lock() { mutex_.Lock(); }
  void Unlock() { mutex_.Unlock(); }

 private:
  host::os::Mutex mutex_;
};

class SharedResourceGuard_K {
 public:
  explicit SharedResourceGuard_K(SharedResource_K& r) : r_(r) { r_.Lock(); }
  ~SharedResourceGuard_K() { r_.Unlock(); }
  SharedResourceGuard_K(const SharedResourceGuard_K&) = delete;
  SharedResourceGuard_K& operator=(const SharedResourceGuard_K&) = delete;

 private:
  SharedResource_K& r_;
};

// An event that is always signalled on this platform.
class Event_K {
 public:
  bool Create() { return true; }
  bool Wait(long) { return true; }
};
