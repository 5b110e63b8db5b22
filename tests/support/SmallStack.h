#pragma once
// Runs fn on a thread with a small stack, so that a walk that recursed once
// per element would overflow it. The thread may use the engine heap: the
// calling thread waits for it.
#include <pthread.h>

#include <cstddef>
#include <functional>

#include "engine/core/Memory_K.h"

inline bool OnSmallStack(const std::function<void()>& fn, std::size_t stackBytes) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stackBytes);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    K_LendHeapToThisThread();
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  const bool ok = pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&fn)) == 0;
  if (ok) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  return ok;
}
