#include "game/creatures/CreatureClasses_G.h"

#include "game/core/GameClassFactories_G.h"
#include "game/creatures/CreaturesBoneManip.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"

void ProvideCreatureClasses_G() {
  ProvideGameClass_G("CreaturesMove_G", CreaturesMove_G::NewObject);
  ProvideGameClass_G("CreaturesBoneManip", CreaturesBoneManip::NewObject);
  ProvideGameAgentClass_G("Creatures_G", Creatures_G::NewObject, Creatures_G::InitClass, &Creatures_G::categories);
}
