#pragma once
// The live instances of one level-object class, in the order they joined.
// An object's position in it is its save bit, so the order is kept: an
// object is listed once, and removing one moves every later one down by one.
// The storage comes from the C++ library, not the engine heap: the lists
// are file-level objects that outlive every game's heap.
#include <algorithm>
#include <cstddef>
#include <vector>

class Node_K;

template <class T>
class ObjectList_G {
 public:
  constexpr ObjectList_G() = default;
  ObjectList_G(const ObjectList_G&) = delete;
  ObjectList_G& operator=(const ObjectList_G&) = delete;

  // Appends the object unless it is listed already: false then.
  bool Add(T* item) {
    if (!item || IndexOf(item) >= 0) return false;
    items_.push_back(item);
    return true;
  }
  // False when the object is not listed. The storage goes with the last one.
  bool Remove(const T* item) {
    const auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return false;
    items_.erase(it);
    if (items_.empty()) std::vector<T*>().swap(items_);
    return true;
  }
  unsigned long GetSize() const { return static_cast<unsigned long>(items_.size()); }
  // Null past the count.
  T* Get(unsigned long index) const { return index < items_.size() ? items_[index] : nullptr; }
  // -1 when the object is not listed.
  long IndexOf(const T* item) const {
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<long>(it - items_.begin());
  }
  // The index of the first object on the node; -1 for none.
  long IndexOfNode(const Node_K* node) const {
    if (!node) return -1;
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i]->GetNode().GetPtr() == node) return static_cast<long>(i);
    return -1;
  }
  T* GetByNode(const Node_K* node) const {
    const long i = IndexOfNode(node);
    return i < 0 ? nullptr : items_[static_cast<std::size_t>(i)];
  }
  // Resets every object in list order (a reset that takes an object out
  // skips none of the others after it).
  void ResetAll() {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      T* item = items_[i];
      item->Reset();
      if (i < items_.size() && items_[i] != item) --i;
    }
  }

  // Forgets every object (the game layer closing: the objects still listed
  // then live in a heap that is about to go).
  void Flush() { std::vector<T*>().swap(items_); }

  typename std::vector<T*>::const_iterator begin() const { return items_.begin(); }
  typename std::vector<T*>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<T*> items_;
};
