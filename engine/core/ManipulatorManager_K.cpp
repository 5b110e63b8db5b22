/*
 * Runs the active manipulators group by group each frame and keeps their linked lists consistent
 * while their own updates change them. Update walks the lists through RunGroup; a change to a
 * manipulator of the running group goes through Defer into buffer_, and FlushBuffer applies it
 * once the walks are over. Unlink and RunGroup share the walk fields, so even the manipulator
 * being updated can leave its list.
 */
#include "engine/core/ManipulatorManager_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

namespace {
// Groups that still run while paused, in this order: 27 comes before 26.
constexpr int kPauseGroups[] = {0, 1, 2, 3, 20, 22, 24, 27, 26};

void ForbidChecks(bool forbid) {
  if (gCore->ClassMgr) gCore->ClassMgr->ForbidCheckHandles(forbid);
}
}  // namespace

ManipulatorManager_K::ManipulatorManager_K() {
  // The callbacks look the manager up through gCore at each call and capture nothing, so they do
  // nothing while no manager is set.
  HandleManager_K::SetStage(HandleManager_K::kMarkManipulators, [] {
    if (gCore->ManipulatorMgr) gCore->ManipulatorMgr->MarkHandles();
  });
  HandleManager_K::SetStage(HandleManager_K::kShrinkManipulators, [] {
    if (gCore->ManipulatorMgr) gCore->ManipulatorMgr->Minimize();
  });
}

ManipulatorManager_K::~ManipulatorManager_K() {
  // Manipulators outlive the manager at shut-down: leave them unlinked.
  for (auto& list : lists_) {
    for (Manipulator_K* m = list.head; m;) {
      Manipulator_K* next = m->next_;
      m->prev_ = m->next_ = nullptr;
      m->list_ = -1;
      m->deferred_ = false;
      m = next;
    }
    list.head = list.tail = nullptr;
  }
}

// Appends m at the tail. m must be in no list: its old links are overwritten, which is why callers
// Unlink first.
void ManipulatorManager_K::Link(Manipulator_K* m, int list) {
  ManipulatorList_K& l = lists_[list];
  m->prev_ = l.tail;
  m->next_ = nullptr;
  if (l.tail)
    l.tail->next_ = m;
  else
    l.head = m;
  l.tail = m;
  m->list_ = static_cast<int8_t>(list);
}

void ManipulatorManager_K::Unlink(Manipulator_K* m) {
  if (m->list_ < 0) return;
  // The walk in progress steps over a manipulator that leaves its list.
  if (m == walkCurrent_) {
    walkCurrentGone_ = true;
    walkNext_ = m->next_;
  } else if (walkCurrentGone_ && m == walkNext_) {
    // With A, B, C in the list, A removing itself saves B; if B then goes too, C is saved.
    walkNext_ = m->next_;
  }
  ManipulatorList_K& l = lists_[m->list_];
  if (m->prev_)
    m->prev_->next_ = m->next_;
  else
    l.head = m->next_;
  if (m->next_)
    m->next_->prev_ = m->prev_;
  else
    l.tail = m->prev_;
  m->prev_ = m->next_ = nullptr;
  m->list_ = -1;
}

void ManipulatorManager_K::Add(Manipulator_K* m) {
  Unlink(m);
  Link(m, kInactive);
}

void ManipulatorManager_K::Remove(Manipulator_K* m) {
  Unlink(m);
  if (m->deferred_) {
    // FlushBuffer dereferences its entries, so a pointer to a dying manipulator must not stay
    // there.
    for (long i = buffer_.GetSize() - 1; i >= 0; --i)
      if (buffer_[i] == m) buffer_.Remove(i);
    m->deferred_ = false;
    m->pendingGroup_ = -1;
  }
}

void ManipulatorManager_K::Defer(Manipulator_K* m) {
  if (m->deferred_) return;
  buffer_.Add(m);
  m->deferred_ = true;
}

void ManipulatorManager_K::Activate(Manipulator_K* m) {
  // The pending flush reads bActive, which Manipulator_K::Activate sets right after this call, so
  // nothing more is needed.
  if (m->deferred_) return;
  if (Deferred(m)) {
    Defer(m);
    return;
  }
  Unlink(m);
  Link(m, m->Group);
}

void ManipulatorManager_K::Deactivate(Manipulator_K* m) {
  if (m->deferred_) return;
  if (Deferred(m)) {
    Defer(m);
    return;
  }
  Unlink(m);
  Link(m, kInactive);
}

void ManipulatorManager_K::Order(Manipulator_K* m, ActivableGroup_K g) {
  // A manipulator with a change pending keeps going through the buffer, so
  // that the flush does not undo a later change.
  if (m->deferred_ || Deferred(m)) {
    Defer(m);
    m->pendingGroup_ = g;
    return;
  }
  if (m->bActive) {
    Unlink(m);
    m->Group = g;
    Link(m, g);
  } else {
    m->Group = g;
  }
}

void ManipulatorManager_K::FlushBuffer() {
  // Goes from the newest entry to the oldest, so two manipulators bound for one list are appended
  // in reverse order of their requests.
  for (long i = buffer_.GetSize() - 1; i >= 0; --i) {
    Manipulator_K* m = buffer_[i];
    Unlink(m);
    if (m->pendingGroup_ >= 0) {
      m->Group = static_cast<ActivableGroup_K>(m->pendingGroup_);
      m->pendingGroup_ = -1;
    }
    Link(m, m->bActive ? m->Group : kInactive);
    m->deferred_ = false;
  }
  buffer_.Empty();
}

void ManipulatorManager_K::RunGroup(int g, float dt) {
  runningGroup_ = g;
  for (Manipulator_K* m = lists_[g].head; m;) {
    walkCurrent_ = m;
    walkCurrentGone_ = false;
    // A deactivation in the running group is deferred, so the list can still hold inactive
    // manipulators here.
    if (m->bActive) m->Heartbeat(dt);
    Manipulator_K* next = walkCurrentGone_ ? walkNext_ : m->next_;
    walkCurrent_ = nullptr;
    walkCurrentGone_ = false;
    m = next;
  }
}

void ManipulatorManager_K::Update(float dt) {
  updating_ = true;
  ForbidChecks(true);
  if (paused) {
    for (int g : kPauseGroups) RunGroup(g, dt);
  } else {
    // Pausing from within an update stops the frame after the current group.
    for (int g = 0; g < ag_nb_groups && !paused; ++g) {
      runningGroup_ = g;
      // Handle checks are allowed during group 2 alone.
      ForbidChecks(g != 2);
      RunGroup(g, dt);
    }
  }
  updating_ = false;
  runningGroup_ = -1;
  FlushBuffer();
  ForbidChecks(false);
}

// A manipulator that runs (or has a change pending) is alive: collecting it
// could free the very object being updated. Inactive ones belong to their
// owners and go with them.
void ManipulatorManager_K::MarkHandles() {
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return;
  for (int g = 0; g < kInactive; ++g)
    for (Manipulator_K* m = lists_[g].head; m; m = m->next_) cm->MarkHandles(m->GetHandle());
  for (long i = 0; i < buffer_.GetSize(); ++i)
    if (buffer_[i]) cm->MarkHandles(buffer_[i]->GetHandle());
}

void ManipulatorManager_K::Minimize() { buffer_.Minimize(); }
