/*
 * Ties an agent to its object's throw through one behaviour: the throw message runs ThrowBegin and
 * sets AF_IN_FLIGHT, the end message runs ThrowEnd and clears it, and collision messages in
 * between can lead to UnLinked. InitClass declares the behaviour, and Init activates category 0
 * and makes the mover that CheckThrown later asks for its collision partner. The two collision
 * message ids are state that Init and Reset clear.
 */
#include "engine/agents/Throwable_K.h"

#include "engine/core/ClassManager_K.h"

namespace {
// The behaviour's categories: the default one and "cat_check_thrown"
// public, "cat_thrown" private.
constexpr int32_t kCatCheckThrown = 1;
constexpr int32_t kCatThrown = 2;
constexpr float kThrowSpeed = 12.0f;

bool Among(const ABC_Message* list, int id) {
  for (const ABC_Message* m = list; m; m = m->next)
    if (m->id == id) return true;
  return false;
}
}  // namespace

ABC_CategoryList Throwable_K::categories;

BaseObject_K* Throwable_K::NewObject() { return NewObjectOf<Throwable_K>(); }

void Throwable_K::InitClass() {
  MovingAgent_K::InitClass();
  // Declared once per script manager, however many derived classes ask.
  if (categories.head) return;
  // DeclareBehavior is called on an instance, so one is built just for this call.
  Throwable_K temp;
  temp.DeclareBehavior(Behavior_K(&Throwable_K::CheckThrown));
}

Throwable_K::Throwable_K() { classFlags = (classFlags & ~AF_OBJECT_MOVE) | AF_THROWABLE; }

Throwable_K::~Throwable_K() = default;

void Throwable_K::Init() {
  MovingAgent_K::Init();
  ResetCollisionMessages();
  ActivateCategory(0);
  // A derived class that clears AF_THROWABLE before this point gets no ObjectThrow_K mover.
  if (classFlags & AF_THROWABLE) MakeMover("ObjectThrow_K");
}

void Throwable_K::Reset() {
  AnimatedAgent_K::Reset();
  ResetCollisionMessages();
}

void Throwable_K::ResetCollisionMessages() {
  // Goes through the setters, so a derived class that overrides them sees the reset as well.
  SetCollisionMessageContactActive(0);
  SetCollisionMessageContactPassive(0);
}

bool Throwable_K::GetCollisionMessageContactActive(int& id) {
  // Zero means that no message is set. The caller's id is then left untouched, so the result has
  // to be tested first.
  if (contactActive_ == 0) return false;
  id = contactActive_;
  return true;
}

bool Throwable_K::GetCollisionMessageContactPassive(int& id) {
  if (contactPassive_ == 0) return false;
  id = contactPassive_;
  return true;
}

void Throwable_K::GetThrowParameters(ObjectMoveData_K* data) {
  if (!data) return;
  // Clears the fields that are not set below, so none keeps a value from an earlier use.
  data->Reset();
  data->frictionFactor = 0.0f;
  data->throwSpeed[0] = data->throwSpeed[1] = kThrowSpeed;
  data->throwAngle[0] = data->throwAngle[1] = 0.0f;
}

long Throwable_K::CheckThrown(behavior_state_type code, ABC_Behavior* rec) {
  const BehaviorRef self = Behavior_K(&Throwable_K::CheckThrown);
  return BehaviorFrame(self, code, rec, {{kCatCheckThrown, true}, {kCatThrown, false}}, nullptr, 0,
                       [&](long c) -> long {
                         switch (c) {
                           case BS_CAN_START: return Message(MSG_THROWN) ? 1 : 0;
                           case BS_START:
                             ThrowBegin();
                             classFlags |= AF_IN_FLIGHT;
                             return 1;
                           case BS_IS_FINISHED: return Message(MSG_FLIGHT_ENDED) ? 1 : 0;
                           case BS_END:
                             ThrowEnd();
                             classFlags &= ~AF_IN_FLIGHT;
                             return 1;
                           case BS_IDLE: return 2;
                           case BS_STEP_WAIT: {
                             // UnLinked is due when this pass holds a collision message but the
                             // mover has no partner. A throw message in the same pass takes
                             // precedence and gives 0. Having no mover at all counts as having no
                             // partner.
                             const ABC_Message* pass = GetCurrentMessages();
                             if (Among(pass, MSG_THROWN)) return 0;
                             if (!Among(pass, MSG_MOVER_COLLISION) && !Among(pass, ObjectMove_K::MSG_COLLISION))
                               return 0;
                             const ObjectMove_K* m = mover_.GetPtr();
                             return m && m->GetCollisionPartner().GetPtr() ? 0 : 1;
                           }
                           case BS_STEP_DO: UnLinked(); return 1;
                           default: return kBehaviorUnhandled;
                         }
                       });
}
