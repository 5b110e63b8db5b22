/*
 * Runs an agent's behaviours, which are member functions of the agent called with a code that says
 * what is asked of them, and carries messages between agents. Each behaviour in use has a record
 * with its flags, step, categories and local data, linked in the agent's list. Execution makes one
 * pass: it takes the messages received since the last pass as the current ones, then executes each
 * active record once. Records, messages and category entries come from the script manager and go
 * back to it, so without a manager nothing new can be made.
 */
#include "engine/agents/ABC_Agent.h"

#include <cstring>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

// Shared by all agents: Execution points currentBehavior at the record it runs, and both Execution
// and _ActivateBehavior put the local data pointer and size back after calls that may change them.
ABC_Behavior* ABC_Agent::currentBehavior = nullptr;
void* ABC_Agent::behaviorLocalData = nullptr;
long ABC_Agent::behaviorLocalVariablesSize = 0;

BaseObject_K* ResolveHandle_K(const BaseObject_KHdl& h) {
  if (h.IsNull() || !gCore->ClassMgr) return nullptr;
  return gCore->ClassMgr->GetPtr(h);
}

// Sending from any object.

void BaseObject_K::Send(int id, ABC_Agent* to, float param) const {
  if (to) to->Receive(id, Handle, param);
}

void BaseObject_K::SendTimed(int id, ABC_Agent* to, float delay, float param) const {
  if (to && gCore->ScriptMgr) gCore->ScriptMgr->SendTimed(id, to, delay, param);
}

// Category lists.

ABC_CategoryList* ABC_CategoryList::first_ = nullptr;

// Every list links itself into one chain when made, which is how ForgetAll reaches them all.
// ForgetAll only drops the heads; it releases no holder.
ABC_CategoryList::ABC_CategoryList() : nextList_(first_) { first_ = this; }

void ABC_CategoryList::ForgetAll() {
  for (ABC_CategoryList* l = first_; l; l = l->nextList_) l->head = nullptr;
}

bool ABC_CategoryData::HasCategory(long category) const {
  for (const ABC_CategoryData* d = this; d; d = d->next)
    if (d->id == category) return true;
  return false;
}

bool ABC_CategoryData::HasPublicCategory(long category) const {
  for (const ABC_CategoryData* d = this; d; d = d->next)
    if (d->id == category) return d->isPublic != 0;
  return false;
}

// Behaviour records.

ABC_Behavior::~ABC_Behavior() {
  if (localSize != 0 && localData) K_Free(localData);
}

// Local data is freed here, but next and categories are only dropped: a caller that still needs
// them must take them first.
void ABC_Behavior::Reset() {
  flags = 0;
  step = 0;
  if (localData) K_Free(localData);
  localData = nullptr;
  localSize = 0;
  next = nullptr;
  categories = nullptr;
}

// A size of zero or less leaves the present data alone. If the allocation fails localSize becomes
// 0, which turns loading and storing into no-ops.
void ABC_Behavior::SetLocalDataSize(long size) {
  if (size <= 0) return;
  if (localData) K_Free(localData);
  localData = static_cast<uint8_t*>(K_Alloc(static_cast<unsigned long>(size), "Anonymous New", "ABC_Behavior", 0));
  localSize = localData ? size : 0;
  if (localData) std::memset(localData, 0, static_cast<std::size_t>(size));
}

// Copies from the record to the caller's buffer, and StoreLocalVariables the other way; the buffer
// must hold at least localSize bytes.
void ABC_Behavior::LoadLocalVariables(void* buffer) const {
  if (buffer && localSize != 0 && localData) std::memcpy(buffer, localData, static_cast<std::size_t>(localSize));
}

void ABC_Behavior::StoreLocalVariables(const void* buffer) {
  if (buffer && localSize != 0 && localData) std::memcpy(localData, buffer, static_cast<std::size_t>(localSize));
}

// A category is held once per record: adding 5 as private and then as public leaves a single
// entry, now public. HasPublicCategory relies on this when it stops at the first match.
void ABC_Behavior::AddCategory(long category, bool isPublic) {
  for (ABC_CategoryData* d = categories; d; d = d->next) {
    if (d->id == category) {
      d->isPublic = isPublic ? 1 : 0;
      return;
    }
  }
  if (!gCore->ScriptMgr) return;
  ABC_CategoryData* d = gCore->ScriptMgr->GetNewCategory();
  if (!d) return;
  d->id = static_cast<int32_t>(category);
  d->isPublic = isPublic ? 1 : 0;
  d->next = categories;
  categories = d;
}

void ABC_Behavior::AddPublicCategory(long category, const char*) { AddCategory(category, true); }
void ABC_Behavior::AddPrivateCategory(long category, const char*) { AddCategory(category, false); }

long ABC_Behavior::Call(ABC_Agent* agent, long code) {
  return (agent->*behavior)(static_cast<behavior_state_type>(code), this);
}

// RAN is set before anything is asked, so a behaviour that refuses to start still counts as run
// and the loop in Execution can move past it. A single call can go from BS_CAN_START through
// BS_START to the first step.
void ABC_Behavior::Execute(ABC_Agent* agent) {
  flags |= RAN;
  if (!(flags & STARTED)) {
    if (Call(agent, BS_CAN_START) == 0) return;
    step = 0;
    flags |= STARTED;
    Call(agent, BS_START);
  }
  // Only an answer of exactly 1 ends the behaviour, while any nonzero answer to BS_STEP_WAIT lets
  // the step run. Ending clears STARTED but not ACTIVE, so unless it is deactivated the behaviour
  // is asked BS_CAN_START again in the next pass.
  if (Call(agent, BS_IS_FINISHED) == 1) {
    flags &= static_cast<uint16_t>(~STARTED);
    Call(agent, BS_END);
    return;
  }
  if (Call(agent, BS_STEP_WAIT) != 0)
    Call(agent, BS_STEP_DO);
  else
    Call(agent, BS_IDLE);
}

// The agent.

ABC_Agent::ABC_Agent() {
  if (gCore->ScriptMgr) owner_ = gCore->ScriptMgr->generation_;
}

ABC_Agent::~ABC_Agent() {
  // The records and lists belong to the manager the agent was made under; once
  // that one is gone they went with it.
  ABC_ScriptManager* sm = gCore->ScriptMgr;
  if (!sm || sm->generation_ != owner_) return;
  ReleaseList(curHead_, curTail_);
  ReleaseList(inHead_, inTail_);
  ReleaseBehaviors();
  sm->Forget(this);
}

// Answers the codes that need nothing from the behaviour's own code; false means the code is not
// one of these. The active and started queries look the record up when none is given, but
// BS_GET_STEP does not and answers kNoStep.
bool ABC_Agent::AnswerQuery(BehaviorRef self, long code, ABC_Behavior* rec, long& answer) {
  switch (code) {
    case BS_ACTIVATE: _ActivateBehavior(self, -1); answer = 1; return true;
    case BS_DEACTIVATE: _DeactivateBehavior(self); answer = 1; return true;
    case BS_RESTART: _RestartBehavior(self); answer = 1; return true;
    case BS_IS_ACTIVE:
    case BS_IS_STARTED: {
      const ABC_Behavior* r = rec ? rec : GetBehavior(self);
      answer = r ? ((r->flags & (code == BS_IS_ACTIVE ? ABC_Behavior::ACTIVE : ABC_Behavior::STARTED)) ? 1 : 0) : 0;
      return true;
    }
    case BS_GET_STEP: answer = rec ? rec->step : kNoStep; return true;
    default: return false;
  }
}

// Calls the behaviour with BS_DECLARE on a temporary record, then files it under each category
// found there. No record joins behaviors_, so declaring a behaviour does not activate it.
void ABC_Agent::DeclareBehavior(BehaviorRef b) {
  ABC_Behavior temp;
  temp.behavior = b;
  (this->*b)(BS_DECLARE, &temp);
  for (ABC_CategoryData* d = temp.categories; d; d = d->next) AddBehaviorToCategory(b, d->id, d->isPublic != 0, nullptr);
  if (gCore->ScriptMgr) gCore->ScriptMgr->ReleaseCategories(temp.categories);
  temp.categories = nullptr;
}

// There is one holder per category, made on first use. New behaviours go to the front of its
// public or private list, so the last one added is met first.
void ABC_Agent::AddBehaviorToCategory(BehaviorRef b, long category, bool isPublic, const char*) {
  ABC_CategoryHolder* holder = GetCategories();
  for (; holder && holder->id != category; holder = holder->next) {
  }
  if (!holder) {
    holder = GetNewCategoryHolder();
    if (!holder) return;
    holder->id = static_cast<int32_t>(category);
    holder->next = GetCategories();
    SetCategories(holder);
  }
  ABC_BehaviorHolder* bh = GetNewBehaviorHolder();
  if (!bh) return;
  bh->behavior = b;
  ABC_BehaviorHolder*& list = isPublic ? holder->publicList : holder->privateList;
  bh->next = list;
  list = bh;
}

ABC_Behavior* ABC_Agent::GetBehavior(BehaviorRef b) const {
  for (ABC_Behavior* r = behaviors_; r; r = r->next)
    if (r->behavior == b) return r;
  return nullptr;
}

// The record is made on the first activation and kept for later ones. A category of -1 means
// activation by the behaviour itself, with no category check.
void ABC_Agent::_ActivateBehavior(BehaviorRef b, long category) {
  ABC_Behavior* rec = GetBehavior(b);
  if (!rec) {
    ABC_Behavior* running = currentBehavior;
    void* savedData = behaviorLocalData;
    const long savedSize = behaviorLocalVariablesSize;
    // The new behaviour's first calls may use the shared local data, so the running behaviour's
    // values are stored in its record here and loaded back afterwards.
    if (running) running->StoreLocalVariables(savedData);
    rec = GetNewBehavior();
    if (rec) {
      rec->behavior = b;
      (this->*b)(BS_INIT_LOCALS, rec);
      (this->*b)(BS_CREATED, rec);
      rec->next = behaviors_;
      behaviors_ = rec;
    }
    if (running) {
      behaviorLocalData = savedData;
      behaviorLocalVariablesSize = savedSize;
      running->LoadLocalVariables(savedData);
    }
    if (!rec) return;
  }
  // Activation through a category works only if the record itself holds that category as public;
  // otherwise the record stays as it was.
  if (category != -1 && (!rec->categories || !rec->categories->HasPublicCategory(category))) return;
  // An already active behaviour carries on undisturbed. A newly active one loses STARTED, so it
  // begins with BS_CAN_START, and restartPass_ sends a running pass back to the head of the list,
  // where new records are put.
  if (!(rec->flags & ABC_Behavior::ACTIVE)) {
    rec->flags |= ABC_Behavior::ACTIVE;
    rec->flags &= static_cast<uint16_t>(~ABC_Behavior::STARTED);
    restartPass_ = 1;
  }
}

// Only the flag goes: BS_END is not called, and the record stays in the list with its local data.
void ABC_Agent::_DeactivateBehavior(BehaviorRef b) {
  if (ABC_Behavior* r = GetBehavior(b)) r->flags &= static_cast<uint16_t>(~ABC_Behavior::ACTIVE);
}

void ABC_Agent::_RestartBehavior(BehaviorRef b) {
  if (ABC_Behavior* r = GetBehavior(b)) r->flags &= static_cast<uint16_t>(~ABC_Behavior::STARTED);
}

// Only the public list is gone through, whereas DeactivateCategory also stops behaviours that hold
// the category as private.
void ABC_Agent::_ActivateCategory(long category, ABC_CategoryHolder* holders) {
  for (ABC_CategoryHolder* h = holders; h; h = h->next) {
    if (h->id != category) continue;
    for (ABC_BehaviorHolder* bh = h->publicList; bh; bh = bh->next) _ActivateBehavior(bh->behavior, category);
    return;
  }
}

void ABC_Agent::DeactivateCategory(long category) {
  for (ABC_Behavior* r = behaviors_; r; r = r->next)
    if ((r->flags & ABC_Behavior::ACTIVE) && r->categories && r->categories->HasCategory(category))
      r->flags &= static_cast<uint16_t>(~ABC_Behavior::ACTIVE);
}

void ABC_Agent::DeactivateAllBehaviors() {
  for (ABC_Behavior* r = behaviors_; r; r = r->next) r->flags &= static_cast<uint16_t>(~ABC_Behavior::ACTIVE);
}

// A record is spared if it holds any of the kept categories; with an empty list all are reset. As
// RAN is cleared too, a behaviour reset and activated again during a pass can run a second time in
// it.
void ABC_Agent::ResetAllBehaviorsExceptCategories(const CategoryIds_K& kept) {
  const uint16_t bits = ABC_Behavior::STARTED | ABC_Behavior::RAN | ABC_Behavior::ACTIVE;
  for (ABC_Behavior* r = behaviors_; r; r = r->next) {
    bool keep = false;
    for (long i = 0; i < kept.GetSize() && !keep; ++i) keep = r->categories && r->categories->HasCategory(kept[i]);
    if (keep) continue;
    r->flags &= static_cast<uint16_t>(~bits);
    r->step = 0;
  }
}

long ABC_Agent::_GetCategory(const char*, ABC_CategoryHolder*) { return -1; }

void ABC_Agent::Execution() {
  for (ABC_Behavior* r = behaviors_; r; r = r->next) r->flags &= static_cast<uint16_t>(~ABC_Behavior::RAN);
  // The state is set before any behaviour runs, so that a message the agent receives during the
  // pass can wake it again.
  SetState(ASLEEP);
  // The old current messages must be released before the swap, which overwrites their list.
  // Messages that arrive from here on join the incoming list and are read in the next pass.
  ReleaseMessageList();
  SwapMessageList();
  // A pass may run inside another (a behaviour updating the script manager):
  // the outer pass finds its globals as it left them.
  ABC_Behavior* const outer = currentBehavior;
  void* const outerData = behaviorLocalData;
  const long outerSize = behaviorLocalVariablesSize;
  restartPass_ = 0;
  ABC_Behavior* cursor = behaviors_;
  for (;;) {
    // Going back to the head is harmless because records marked RAN are skipped. If B in the list
    // A, B, C activates a new D, the list becomes D, A, B, C: D runs next, then A and B are passed
    // over and C follows.
    if (restartPass_) cursor = behaviors_;
    while (cursor && !((cursor->flags & ABC_Behavior::ACTIVE) && !(cursor->flags & ABC_Behavior::RAN)))
      cursor = cursor->next;
    if (!cursor) break;
    currentBehavior = cursor;
    cursor->Execute(this);
  }
  currentBehavior = outer;
  behaviorLocalData = outerData;
  behaviorLocalVariablesSize = outerSize;
  ReleaseMessageList();
}

// The manager is called while state_ still holds the old state.
void ABC_Agent::SetState(long state) {
  if (gCore->ScriptMgr) gCore->ScriptMgr->SetAgentState(this, state);
  state_ = static_cast<int32_t>(state);
}

void ABC_Agent::Activate() {
  if (state_ != ACTIVE) SetState(WOKEN);
}

void ABC_Agent::Deactivate() {
  if (state_ != NOT_RUNNING) SetState(ASLEEP);
}

// Messages.

void ABC_Agent::Receive(int id, const BaseObject_KHdl& sender, float param) {
  ABC_Message* m = GetNewMessage();
  if (!m) return;
  m->id = id;
  m->sender = sender;
  m->time = gCore->ScriptMgr ? gCore->ScriptMgr->scriptTime : 0.0f;
  m->param = param;
  Receive(m);
}

// Messages join at the tail, so they are read in order of arrival. The record's next is
// overwritten, so it must not be in another list.
void ABC_Agent::Receive(ABC_Message* m) {
  if (!m) return;
  m->next = nullptr;
  if (inTail_)
    inTail_->next = m;
  else
    inHead_ = m;
  inTail_ = m;
  if (state_ != ACTIVE) SetState(WOKEN);
}

// Looks only at the current messages and removes nothing: a second message with the same id stays
// hidden until FlushMessage takes the first. When none matches, the stored sender, parameter and
// id keep their earlier values.
bool ABC_Agent::Message(int id) {
  for (const ABC_Message* m = curHead_; m; m = m->next) {
    if (m->id != id) continue;
    msgSender_ = m->sender;
    msgParam_ = m->param;
    msgId_ = m->id;
    return true;
  }
  return false;
}

namespace {
// Unlinks the first record that matches from a list; null when none does.
template <class Match>
ABC_Message* TakeFirst(ABC_Message*& head, ABC_Message*& tail, Match match) {
  ABC_Message* prev = nullptr;
  for (ABC_Message* m = head; m; prev = m, m = m->next) {
    if (!match(m)) continue;
    (prev ? prev->next : head) = m->next;
    // Taking the last record moves the tail back to the one before; if it was the only one, head
    // and tail both become null.
    if (tail == m) tail = prev;
    m->next = nullptr;
    return m;
  }
  return nullptr;
}
}  // namespace

// Drops one message at most, looking among the current ones before the incoming ones.
bool ABC_Agent::FlushMessage(int id) {
  auto match = [id](const ABC_Message* m) { return m->id == id; };
  ABC_Message* m = TakeFirst(curHead_, curTail_, match);
  if (!m) m = TakeFirst(inHead_, inTail_, match);
  if (!m) return false;
  if (gCore->ScriptMgr) gCore->ScriptMgr->ReleaseMessage(m);
  return true;
}

// A null sender matches messages from anyone; otherwise the stored handle must still resolve to
// that agent.
bool ABC_Agent::FlushEveryMessage(int id, ABC_Agent* sender) {
  auto match = [id, sender](const ABC_Message* m) {
    return m->id == id && (!sender || ResolveHandle_K(m->sender) == sender);
  };
  bool any = false;
  for (ABC_Message** head : {&curHead_, &inHead_}) {
    ABC_Message*& tail = head == &curHead_ ? curTail_ : inTail_;
    while (ABC_Message* m = TakeFirst(*head, tail, match)) {
      any = true;
      if (gCore->ScriptMgr) gCore->ScriptMgr->ReleaseMessage(m);
    }
  }
  return any;
}

// The answer covers the two lists only; timed messages that are flushed do not change it.
bool ABC_Agent::FlushAllMessages(bool alsoTimed) {
  const bool any = curHead_ || inHead_;
  ReleaseList(curHead_, curTail_);
  ReleaseList(inHead_, inTail_);
  if (alsoTimed && gCore->ScriptMgr) gCore->ScriptMgr->FlushTimedMessagesTo(this, 0);
  return any;
}

void ABC_Agent::ReleaseList(ABC_Message*& head, ABC_Message*& tail) {
  if (gCore->ScriptMgr) gCore->ScriptMgr->ReleaseMessages(head);
  head = tail = nullptr;
}

void ABC_Agent::ReleaseMessageList() { ReleaseList(curHead_, curTail_); }

// Moves the whole incoming list over without copying, so the order of arrival is kept.
void ABC_Agent::SwapMessageList() {
  curHead_ = inHead_;
  curTail_ = inTail_;
  inHead_ = inTail_ = nullptr;
}

// Reserves.

ABC_Message* ABC_Agent::GetNewMessage() { return gCore->ScriptMgr ? gCore->ScriptMgr->GetNewMessage() : nullptr; }

// Null without a script manager, as with the other getters here, so callers test the result before
// using it.
ABC_Behavior* ABC_Agent::GetNewBehavior() { return gCore->ScriptMgr ? gCore->ScriptMgr->GetNewBehavior() : nullptr; }

void ABC_Agent::ReleaseBehaviors() {
  if (gCore->ScriptMgr) gCore->ScriptMgr->ReleaseBehaviors(behaviors_);
  behaviors_ = nullptr;
}

ABC_CategoryHolder* ABC_Agent::GetNewCategoryHolder() {
  return gCore->ScriptMgr ? gCore->ScriptMgr->GetNewCategoryHolder() : nullptr;
}

void ABC_Agent::ReleaseCategoryHolders(ABC_CategoryHolder* holders) {
  if (gCore->ScriptMgr) gCore->ScriptMgr->ReleaseCategoryHolders(holders);
}

ABC_BehaviorHolder* ABC_Agent::GetNewBehaviorHolder() {
  return gCore->ScriptMgr ? gCore->ScriptMgr->GetNewBehaviorHolder() : nullptr;
}
