#include "game/core/BaseAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList BaseAgent_G::categories;

BaseObject_K* BaseAgent_G::NewObject() { return NewObjectOf<BaseAgent_G>(); }

void BaseAgent_G::InitClass() {
  LodAgent_K::InitClass();
  // Every subclass's declaration runs this again, so the holders get the
  // behaviour once per subclass; an agent still activates it once.
  BaseAgent_G temp;
  temp.DeclareBehavior(Behavior_K(&BaseAgent_G::CheckReset));
}

BaseAgent_G::BaseAgent_G() { agentFlags |= kAgentFlag; }

BaseAgent_G::~BaseAgent_G() = default;

void BaseAgent_G::Init() {
  LodAgent_K::Init();
  CheckReset(BS_ACTIVATE, nullptr);
}

long BaseAgent_G::CheckReset(behavior_state_type code, ABC_Behavior* rec) {
  return BehaviorFrame(Behavior_K(&BaseAgent_G::CheckReset), code, rec, {}, nullptr, 0, [&](long c) -> long {
    switch (c) {
      case BS_CAN_START:
      case BS_IS_FINISHED: return 2;
      case BS_STEP_WAIT: return Message(kMsgReset) ? 1 : 0;
      case BS_STEP_DO:
        Reset();
        if (ObjectMove_K* mover = mover_.GetPtr()) mover->Reset();
        return 1;
      default: return kBehaviorUnhandled;
    }
  });
}
