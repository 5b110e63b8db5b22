#pragma once
// Keeps every manipulator in one of 29 intrusive lists (28 update groups and
// the inactive list) and runs the active ones group by group once a frame.
// A change asked for a manipulator of the group being run waits in a buffer
// until the end of the update, so that no list changes while it is walked.
#include <cstdint>

#include "engine/core/DynPtrArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/Memory_K.h"

// A list threaded through the manipulators' own links.
struct ManipulatorList_K {
  Manipulator_K* head = nullptr;
  Manipulator_K* tail = nullptr;
};

class ManipulatorManager_K : public MemObject_K {
 public:
  static constexpr int kInactive = 28;
  static constexpr int kNbLists = 29;

  ManipulatorManager_K();
  virtual ~ManipulatorManager_K();

  void Add(Manipulator_K* m);
  void Remove(Manipulator_K* m);
  void Activate(Manipulator_K* m);
  void Deactivate(Manipulator_K* m);
  void Order(Manipulator_K* m, ActivableGroup_K g);
  virtual void Update(float dt);
  void FlushBuffer();
  void MarkHandles();
  void Minimize();

  const ManipulatorList_K& GetList(int i) const { return lists_[i]; }
  long GetBufferSize() const { return buffer_.GetSize(); }
  long GetBufferCapacity() const { return buffer_.GetCapacity(); }
  bool IsUpdating() const { return updating_; }

  bool paused = false;

 private:
  bool Deferred(const Manipulator_K* m) const { return updating_ && m->Group == runningGroup_; }
  void Defer(Manipulator_K* m);
  void Link(Manipulator_K* m, int list);
  void Unlink(Manipulator_K* m);
  void RunGroup(int g, float dt);

  ManipulatorList_K lists_[kNbLists];
  DynPtrArray_K<Manipulator_K*, 16, 4> buffer_;
  bool updating_ = false;
  int32_t runningGroup_ = -1;
  // The manipulator being updated, and whether it left its list during its
  // own update (its successor then kept in walkNext_).
  Manipulator_K* walkCurrent_ = nullptr;
  Manipulator_K* walkNext_ = nullptr;
  bool walkCurrentGone_ = false;
};
