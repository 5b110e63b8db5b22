#pragma once
// The test doubles of one class not yet destroyed. A double kept alive to the
// end of its scope goes with the engine's heap without its destructor running,
// so what it holds outside that heap is given back through this list.
#include <set>

template <class T>
std::set<T*>& LiveObjects() {
  static std::set<T*> live;
  return live;
}
