#pragma once
// The chase mission: for now only its handling of the death cut-scene, which
// the death states call.
#include "game/missions/MissionTemplate_G.h"

class Mission_Chase : public MissionTemplate_G {
 public:
  virtual void DeathRTCWillStart();
  virtual void DeathRTCWillEnd();
};
