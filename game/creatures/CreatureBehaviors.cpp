// The creature agent's behaviours. Their frames stand here, declared in their
// order and categories; what each one does comes with the sounds, effects,
// teleports and missions they drive.
#include "game/creatures/Creatures_G.h"

long Creatures_G::WaitingBehavior(BehaviorRef self, behavior_state_type code, ABC_Behavior* rec,
                                  bool inDefaultCategory) {
  const auto body = [](long c) -> long {
    switch (c) {
      case BS_CAN_START:
      case BS_IS_FINISHED: return 2;
      default: return kBehaviorUnhandled;
    }
  };
  // The engine's frame puts every behaviour in category 0; one that belongs
  // to none answers its declaration itself, so that no category activation
  // reaches it.
  if (!inDefaultCategory && rec && (code == BS_DECLARE || code == BS_INIT_LOCALS)) {
    if (code == BS_INIT_LOCALS) rec->SetLocalDataSize(0);
    return 1;
  }
  return BehaviorFrame(self, code, rec, {}, nullptr, 0, body);
}

#define CREATURE_BEHAVIOR(name, inDefault)                                        \
  long Creatures_G::name(behavior_state_type code, ABC_Behavior* rec) {           \
    return WaitingBehavior(Behavior_K(&Creatures_G::name), code, rec, inDefault); \
  }

CREATURE_BEHAVIOR(AnimChange, true)
CREATURE_BEHAVIOR(Contact, false)
CREATURE_BEHAVIOR(NoteTrackSample, false)
CREATURE_BEHAVIOR(CheckRtcScriptMessage, false)
CREATURE_BEHAVIOR(ExecuteTeleportZone, true)
CREATURE_BEHAVIOR(EnterTeleportZone, true)
CREATURE_BEHAVIOR(FX_WeaponBlur, true)
CREATURE_BEHAVIOR(CheckFootOnGround, true)
CREATURE_BEHAVIOR(CheckFootPrintOnGround, true)
CREATURE_BEHAVIOR(CheckStartMission, true)
CREATURE_BEHAVIOR(ParticlesEfx, true)
CREATURE_BEHAVIOR(ParticlesEfxPause, true)
CREATURE_BEHAVIOR(ParticlesEfxReset, true)

#undef CREATURE_BEHAVIOR
