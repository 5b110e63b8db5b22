#pragma once
// The pools of node-less item agents of one game (the pieces of a broken
// object, generated dummies, targets): an agent of a named class is handed
// out, taken back hidden and asleep, handed out again, and deleted only after
// it stayed free for a while, so play creates and deletes few agents.
#include <cstdint>

#include "engine/agents/Agent_K.h"
#include "engine/agents/ObjectsGame_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Name_K.h"

// One pooled agent. The stamp is 0 while the agent is in use, else the frame
// counter when it came back (1 for an entry whose agent was deleted).
struct BoolGameItem {
  uint32_t freeStamp = 1;
  Agent_KHdl agent;
};

// The pool of one class.
struct BoolGameItemGlobal {
  uint16_t freeCount = 0;
  uint16_t emptyCount = 0;
  Name_K className;
  DynArray_K<BoolGameItem, 4> entries;
  // Lookup aids, no part of the pool's state: no entry below firstFree is
  // free with its agent, and an agent given back is looked for from
  // letCursor on (agents come back about in the order they went out).
  long firstFree = 0;
  long letCursor = 0;
};

// Counts item manager updates, shared by every game; restarts at 1 when a
// manager flushes all its items.
extern uint32_t ItemMgr_FrameCounter;

class ItemMgr_G : public ObjectGame_K {
 public:
  // Below this many free world matrices, a request first deletes free agents.
  static constexpr unsigned long kLowMatrices = 500;

  static BaseObject_K* NewObject();
  ~ItemMgr_G() override;

  // A null handle when no agent of the class can be made.
  Agent_KHdl UseItem(const Name_K& className);
  void LetItem(const Agent_KHdl& agent, const Name_K& className);
  void LetItem(const Agent_KHdl& agent);
  // n = 0: no limit. age = 0: everything returned before the last frame.
  void FlushUnusedItems(unsigned long n, unsigned long age);
  void FlushAllItems();
  void Reset() override;
  void Update(float dt) override;

  // For tests and the console: the pools as they stand.
  long GetPoolCount() const { return pools_.GetSize(); }
  const BoolGameItemGlobal* GetPool(const Name_K& className) const;

 private:
  BoolGameItemGlobal* FindPool(const Name_K& className);
  static bool Release(BoolGameItemGlobal& pool, long i);
  // The entry holding the agent, or -1.
  static long Find(BoolGameItemGlobal& pool, const Agent_KHdl& agent);
  static void Show(Agent_K* agent);

  DynArray_K<BoolGameItemGlobal, 4> pools_;
};
