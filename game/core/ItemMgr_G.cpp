/*
 * Hands out pooled agents by class name and takes them back, creating one only when its pool has
 * none free. UseItem wakes a free agent or creates a new one; LetItem hides it, puts it to sleep
 * and stamps it with the frame counter. Update advances that counter and lets FlushUnusedItems
 * delete agents whose stamp has grown old. The counts in each pool must follow every change of an
 * entry, since UseItem relies on them to decide whether a search is worthwhile.
 */
#include "game/core/ItemMgr_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Exception_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/Node_K.h"
#include "game/core/BaseAgent_G.h"

// Starts at 1 so that no return is stamped 0, which means "in use".
uint32_t ItemMgr_FrameCounter = 1;

namespace {

// Agents with a body carry the base agent's bit; only they sleep and wake.
BaseAgent_G* AsBaseAgent(Agent_K* agent) {
  // The flag is tested first, so that other agents are turned away without the cost of a cast.
  return agent && (agent->agentFlags & BaseAgent_G::kAgentFlag) ? dynamic_cast<BaseAgent_G*>(agent) : nullptr;
}

unsigned long FreeMatrices() {
  // Without a matrix buffer the largest value is returned, so the shortage test in UseItem never
  // fires.
  if (!gData.MatrixBuffer) return ~0ul;
  CacheState_K state{};
  gData.MatrixBuffer->GetState(state);
  return state.total - state.used;
}

}  // namespace

BaseObject_K* ItemMgr_G::NewObject() { return NewObjectOf<ItemMgr_G>(); }

ItemMgr_G::~ItemMgr_G() {
  for (long i = 0; i < pools_.GetSize(); ++i) pools_[i].entries.Flush();
  pools_.Flush();
}

BoolGameItemGlobal* ItemMgr_G::FindPool(const Name_K& className) {
  for (long i = 0; i < pools_.GetSize(); ++i)
    if (pools_[i].className == className) return &pools_[i];
  return nullptr;
}

const BoolGameItemGlobal* ItemMgr_G::GetPool(const Name_K& className) const {
  return const_cast<ItemMgr_G*>(this)->FindPool(className);
}

void ItemMgr_G::Show(Agent_K* agent) {
  if (Node_K* n = agent->GetNode().GetPtr()) n->UnHide(false);
  if (BaseAgent_G* b = AsBaseAgent(agent)) b->WakeUp();
}

Agent_KHdl ItemMgr_G::UseItem(const Name_K& className) {
  BoolGameItemGlobal* pool = FindPool(className);
  if (!pool) {
    BoolGameItemGlobal fresh;
    fresh.className = className;
    pool = &pools_[pools_.Add(fresh)];
  }
  if (pool->freeCount > 0) {
    for (long i = pool->firstFree; i < pool->entries.GetSize(); ++i) {
      BoolGameItem& e = pool->entries[i];
      // The stamp first: the entries in use are passed without resolving their handles.
      if (e.freeStamp == 0) continue;
      Agent_K* a = e.agent.GetPtr();
      if (!a) continue;
      --pool->freeCount;
      e.freeStamp = 0;
      // Everything before i was in use or had no agent, and i is now in use, so the next search
      // can start behind it.
      pool->firstFree = i + 1;
      Show(a);
      return e.agent;
    }
    K_ASSERT(false, "FATAL ERROR: ITEM MANAGER");
  }
  // This pool has no free agent at this point, so the up to four deletions make room at the
  // expense of other classes.
  if (FreeMatrices() < kLowMatrices) {
    FlushUnusedItems(4, 0);
    pool = FindPool(className);
  }
  long slot = -1;
  // An entry whose agent was deleted or never made is filled again before the array grows.
  if (pool->emptyCount > 0) {
    for (long i = 0; i < pool->entries.GetSize() && slot < 0; ++i)
      if (!pool->entries[i].agent.GetPtr()) slot = i;
    K_ASSERT(slot >= 0, "FATAL ERROR: ITEM MANAGER");
    if (slot >= 0) --pool->emptyCount;
  }
  if (slot < 0) slot = pool->entries.Add(BoolGameItem{});
  Game_K* game = Game_KHdl(game_).GetPtr();
  Agent_KHdl agent =
      game ? game->CreateAgentForSystemObject(className, className, Node_KHdl(), 0x4000000, 0) : Agent_KHdl();
  BoolGameItem& e = pool->entries[slot];
  e.agent = agent;
  if (Agent_K* a = agent.GetPtr()) {
    e.freeStamp = 0;
    Show(a);
  } else {
    // The entry stays empty, to be reused by the next request.
    e.freeStamp = 1;
    ++pool->emptyCount;
  }
  return agent;
}

// An agent that is gone or already free is refused, so giving one back twice does not raise
// freeCount twice.
bool ItemMgr_G::Release(BoolGameItemGlobal& pool, long i) {
  BoolGameItem& e = pool.entries[i];
  Agent_K* a = e.agent.GetPtr();
  if (!a || e.freeStamp != 0) return false;
  if (Node_K* n = a->GetNode().GetPtr()) n->Hide(false);
  if (BaseAgent_G* b = AsBaseAgent(a)) b->Sleep();
  e.freeStamp = ItemMgr_FrameCounter;
  ++pool.freeCount;
  // Keeps the rule for firstFree: if it is 5 and entry 2 comes back, the next search must start at
  // 2.
  if (i < pool.firstFree) pool.firstFree = i;
  return true;
}

long ItemMgr_G::Find(BoolGameItemGlobal& pool, const Agent_KHdl& agent) {
  const long n = pool.entries.GetSize();
  for (long k = 0; k < n; ++k) {
    // The search runs in a circle: with 5 entries and the cursor at 3 it visits 3, 4, 0, 1, 2. The
    // remainder also brings a cursor past the end back to 0.
    const long i = (pool.letCursor + k) % n;
    if (pool.entries[i].agent == agent) {
      pool.letCursor = i + 1;
      return i;
    }
  }
  return -1;
}

void ItemMgr_G::LetItem(const Agent_KHdl& agent, const Name_K& className) {
  BoolGameItemGlobal* pool = FindPool(className);
  if (!pool || !agent.GetPtr()) return;
  const long i = Find(*pool, agent);
  if (i >= 0) Release(*pool, i);
}

void ItemMgr_G::LetItem(const Agent_KHdl& agent) {
  if (!agent.GetPtr()) return;
  for (long p = 0; p < pools_.GetSize(); ++p)
    if (const long i = Find(pools_[p], agent); i >= 0) {
      Release(pools_[p], i);
      return;
    }
}

// Stamps from the threshold up to the counter are kept. With a counter of 300 and an age of 240
// the threshold is 60, so stamps 1 to 59 go. An age of 0 keeps only the stamps 299 and 300.
void ItemMgr_G::FlushUnusedItems(unsigned long n, unsigned long age) {
  const uint32_t counter = ItemMgr_FrameCounter;
  // Before the counter passed the age nothing is old enough: the threshold
  // must not wrap below 0.
  uint32_t threshold = 0;
  if (age == 0)
    threshold = counter > 0 ? counter - 1 : 0;
  else if (counter > age)
    threshold = counter - static_cast<uint32_t>(age);
  Game_K* game = Game_KHdl(game_).GetPtr();
  unsigned long deleted = 0;
  for (long p = 0; p < pools_.GetSize(); ++p) {
    BoolGameItemGlobal& pool = pools_[p];
    for (long i = 0; i < pool.entries.GetSize(); ++i) {
      BoolGameItem& e = pool.entries[i];
      // A stamp above the counter can exist because the counter restarts at 1; it counts as old.
      if (e.freeStamp == 0 || (e.freeStamp >= threshold && e.freeStamp <= counter) || !e.agent.GetPtr()) continue;
      if (game) game->DeleteAgentOfSystemObject(e.agent);
      // The entry stays in the array as an empty one, which moves it from freeCount to emptyCount.
      e.agent = Agent_KHdl();
      e.freeStamp = 1;
      ++pool.emptyCount;
      --pool.freeCount;
      if (n != 0 && ++deleted >= n) return;
    }
  }
}

void ItemMgr_G::FlushAllItems() {
  ItemMgr_FrameCounter = 1;
  Game_K* game = Game_KHdl(game_).GetPtr();
  for (long p = 0; p < pools_.GetSize(); ++p) {
    BoolGameItemGlobal& pool = pools_[p];
    for (long i = 0; i < pool.entries.GetSize(); ++i) {
      // Agents still in use are hidden and put to sleep before they are deleted.
      Release(pool, i);
      if (game && pool.entries[i].agent.GetPtr()) game->DeleteAgentOfSystemObject(pool.entries[i].agent);
    }
    pool.entries.Flush();
    pool.freeCount = 0;
    pool.emptyCount = 0;
  }
  pools_.Flush();
}

void ItemMgr_G::Reset() {
  FlushAllItems();
  if (gData.ClassMgr) gData.ClassMgr->CheckHandles();
}

void ItemMgr_G::Update(float) {
  ++ItemMgr_FrameCounter;
  // At most two agents go per update, which spreads the cost of deletion over frames.
  FlushUnusedItems(2, 240);
}
