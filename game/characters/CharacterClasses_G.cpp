/*
 * Provides the character classes to the game's class factories under their names, after the
 * character level hooks. Plain classes come first, with a name and a maker; agent classes follow,
 * with their class setup and the address of their category list as well. The rows only name the
 * makers and setup functions and call none of them. A new class needs its header above and one row
 * below, in the form that fits its kind.
 */
#include "game/characters/CharacterClasses_G.h"

#include "game/core/GameClassFactories_G.h"
#include "game/characters/AntSwarmGroupTriggerZone_G.h"
#include "game/characters/CharacterLevelHooks_G.h"
#include "game/characters/CreaturesGroupMove_G.h"
#include "game/characters/Enemies_G.h"
#include "game/characters/EnemyGenerator_G.h"
#include "game/characters/FleeCollisionVolumeAgent_G.h"
#include "game/characters/FootPrints_G.h"
#include "game/characters/FriendsMove_G.h"
#include "game/characters/Friends_G.h"
#include "game/characters/GangAgent_G.h"
#include "game/characters/GroupAgent_G.h"
#include "game/characters/GroupTriggerZone_G.h"
#include "game/characters/GroupWanderingZone_G.h"
#include "game/characters/GuardAgent_G.h"
#include "game/characters/GuardMove_G.h"
#include "game/characters/HoveringGroupTriggerZone_G.h"
#include "game/characters/LightVolAnimatedAgent_K.h"
#include "game/characters/P_AIMAVO.h"
#include "game/characters/P_AIPRUX.h"
#include "game/characters/P_AIYVAR.h"
#include "game/characters/P_FISH.h"
#include "game/characters/P_FORWAL.h"
#include "game/characters/P_F_CAKE.h"
#include "game/characters/P_F_CREP.h"
#include "game/characters/P_F_POTA.h"
#include "game/characters/P_F_TIKO.h"
#include "game/characters/P_F_WASH.h"
#include "game/characters/P_F_WASH2.h"
#include "game/characters/P_MAVO_M.h"
#include "game/characters/P_PLAT01.h"
#include "game/characters/P_SOUP01.h"
#include "game/characters/P_TIKO.h"
#include "game/characters/Hero_G.h"
#include "game/characters/P_TIKO_C.h"
#include "game/characters/P_TIKO_R.h"
#include "game/characters/P_TIKO_S.h"
#include "game/characters/P_TIKO_T.h"
#include "game/characters/P_T_BKD.h"
#include "game/characters/P_T_BUT.h"
#include "game/characters/P_T_COL.h"
#include "game/characters/P_T_SOUP.h"
#include "game/characters/P_T_SWKN.h"
#include "game/characters/P_T_SWMK.h"
#include "game/characters/P_T_WCCT.h"
#include "game/characters/P_YVARK.h"
#include "game/characters/PaddleChecker_G.h"
#include "game/characters/PigeonGroupTriggerZone_G.h"
#include "game/characters/PlayerMove_G.h"
#include "game/characters/Player_G.h"
#include "game/characters/RepulseAnimatedAgent_G.h"
#include "game/characters/SwarmClamsGroupTriggerZone_G.h"
#include "game/characters/SwarmGroupTriggerZone_G.h"
#include "game/characters/SwarmMeanGroupTriggerZone_G.h"
#include "game/characters/VibrationManager_C.h"

void ProvideCharacterClasses_G() {
  ProvideCharacterLevelHooks_G();
  // The name is plain text that the compiler does not compare with the class beside it, so a
  // misspelt name still builds and the class is then provided under the wrong name.
  ProvideGameClass_G("PlayerMove_G", PlayerMove_G::NewObject);
  ProvideGameClass_G("FriendsMove_G", FriendsMove_G::NewObject);
  ProvideGameClass_G("FootPrints_G", FootPrints_G::NewObject);
  ProvideGameClass_G("PaddleChecker_G", PaddleChecker_G::NewObject);
  ProvideGameClass_G("VibrationManager_C", VibrationManager_C::NewObject);
  // This is provided in the plain form, with no class setup or category list, unlike Enemies_G
  // below.
  ProvideGameClass_G("EnemyGenerator_G", EnemyGenerator_G::NewObject);
  ProvideGameClass_G("CreaturesGroupMove_G", CreaturesGroupMove_G::NewObject);
  ProvideGameClass_G("GuardMove_G", GuardMove_G::NewObject);
  // From here on each row names its class four times: as text, for the maker, for the setup and
  // for the category list. A copied row must have all four changed; a list left over from another
  // class has the same type, so it would build and be shared by two classes.
  ProvideGameAgentClass_G("Friends_G", Friends_G::NewObject, Friends_G::InitClass, &Friends_G::categories);
  ProvideGameAgentClass_G("Enemies_G", Enemies_G::NewObject, Enemies_G::InitClass, &Enemies_G::categories);
  ProvideGameAgentClass_G("Player_G", Player_G::NewObject, Player_G::InitClass, &Player_G::categories);
  ProvideGameAgentClass_G("GroupAgent_G", GroupAgent_G::NewObject, GroupAgent_G::InitClass, &GroupAgent_G::categories);
  // The category list is passed by address. It is a static member, so the address stays good for
  // the whole run.
  ProvideGameAgentClass_G("GroupWanderingZone_G", GroupWanderingZone_G::NewObject, GroupWanderingZone_G::InitClass, &GroupWanderingZone_G::categories);
  ProvideGameAgentClass_G("FleeCollisionVolumeAgent_G", FleeCollisionVolumeAgent_G::NewObject, FleeCollisionVolumeAgent_G::InitClass, &FleeCollisionVolumeAgent_G::categories);
  ProvideGameAgentClass_G("GroupTriggerZone_G", GroupTriggerZone_G::NewObject, GroupTriggerZone_G::InitClass, &GroupTriggerZone_G::categories);
  ProvideGameAgentClass_G("HoveringGroupTriggerZone_G", HoveringGroupTriggerZone_G::NewObject, HoveringGroupTriggerZone_G::InitClass, &HoveringGroupTriggerZone_G::categories);
  // If a class inherits from another and lacks a NewObject, InitClass or categories of its own,
  // the qualified name finds the inherited one. The row would still build, but it would make
  // objects of the base class or share its list, so each class needs its own three members.
  ProvideGameAgentClass_G("SwarmGroupTriggerZone_G", SwarmGroupTriggerZone_G::NewObject, SwarmGroupTriggerZone_G::InitClass, &SwarmGroupTriggerZone_G::categories);
  ProvideGameAgentClass_G("SwarmMeanGroupTriggerZone_G", SwarmMeanGroupTriggerZone_G::NewObject, SwarmMeanGroupTriggerZone_G::InitClass, &SwarmMeanGroupTriggerZone_G::categories);
  ProvideGameAgentClass_G("SwarmClamsGroupTriggerZone_G", SwarmClamsGroupTriggerZone_G::NewObject, SwarmClamsGroupTriggerZone_G::InitClass, &SwarmClamsGroupTriggerZone_G::categories);
  // This class's setup calls SwarmGroupTriggerZone_G::InitClass directly, so it does not rely on
  // that class's own row for the call.
  ProvideGameAgentClass_G("AntSwarmGroupTriggerZone_G", AntSwarmGroupTriggerZone_G::NewObject, AntSwarmGroupTriggerZone_G::InitClass, &AntSwarmGroupTriggerZone_G::categories);
  ProvideGameAgentClass_G("PigeonGroupTriggerZone_G", PigeonGroupTriggerZone_G::NewObject, PigeonGroupTriggerZone_G::InitClass, &PigeonGroupTriggerZone_G::categories);
  ProvideGameAgentClass_G("GuardAgent_G", GuardAgent_G::NewObject, GuardAgent_G::InitClass, &GuardAgent_G::categories);
  // The class carries the _K ending but has its header among the game's characters, so it is
  // provided here with them.
  ProvideGameAgentClass_G("LightVolAnimatedAgent_K", LightVolAnimatedAgent_K::NewObject, LightVolAnimatedAgent_K::InitClass, &LightVolAnimatedAgent_K::categories);
  ProvideGameAgentClass_G("GangAgent_G", GangAgent_G::NewObject, GangAgent_G::InitClass, &GangAgent_G::categories);
  ProvideGameAgentClass_G("RepulseAnimatedAgent_G", RepulseAnimatedAgent_G::NewObject, RepulseAnimatedAgent_G::InitClass, &RepulseAnimatedAgent_G::categories);
  // The name in a row is what the class is known by to whoever asks for it. Renaming a class in
  // the code alone leaves that text as it was, and changing the text cuts off those still using
  // the old name.
  ProvideGameAgentClass_G("P_TIKO", P_TIKO::NewObject, P_TIKO::InitClass, &P_TIKO::categories);
  // Hero_G has a row and a category list of its own, separate from those of P_TIKO above and
  // Player_G further up.
  ProvideGameAgentClass_G("Hero_G", Hero_G::NewObject, Hero_G::InitClass, &Hero_G::categories);
  ProvideGameAgentClass_G("P_MAVO_M", P_MAVO_M::NewObject, P_MAVO_M::InitClass, &P_MAVO_M::categories);
  ProvideGameAgentClass_G("P_YVARK", P_YVARK::NewObject, P_YVARK::InitClass, &P_YVARK::categories);
  // The next three names differ only in their last four letters, so check the text against the
  // class when editing them.
  ProvideGameAgentClass_G("P_AIYVAR", P_AIYVAR::NewObject, P_AIYVAR::InitClass, &P_AIYVAR::categories);
  ProvideGameAgentClass_G("P_AIPRUX", P_AIPRUX::NewObject, P_AIPRUX::InitClass, &P_AIPRUX::categories);
  ProvideGameAgentClass_G("P_AIMAVO", P_AIMAVO::NewObject, P_AIMAVO::InitClass, &P_AIMAVO::categories);
  ProvideGameAgentClass_G("P_FORWAL", P_FORWAL::NewObject, P_FORWAL::InitClass, &P_FORWAL::categories);
  ProvideGameAgentClass_G("P_F_CAKE", P_F_CAKE::NewObject, P_F_CAKE::InitClass, &P_F_CAKE::categories);
  ProvideGameAgentClass_G("P_SOUP01", P_SOUP01::NewObject, P_SOUP01::InitClass, &P_SOUP01::categories);
  ProvideGameAgentClass_G("P_F_TIKO", P_F_TIKO::NewObject, P_F_TIKO::InitClass, &P_F_TIKO::categories);
  ProvideGameAgentClass_G("P_PLAT01", P_PLAT01::NewObject, P_PLAT01::InitClass, &P_PLAT01::categories);
  // P_F_WASH and P_F_WASH2 are separate classes with separate lists. Their rows differ by one
  // character in four places, and a 2 missed in one of them would still build.
  ProvideGameAgentClass_G("P_F_WASH", P_F_WASH::NewObject, P_F_WASH::InitClass, &P_F_WASH::categories);
  ProvideGameAgentClass_G("P_F_WASH2", P_F_WASH2::NewObject, P_F_WASH2::InitClass, &P_F_WASH2::categories);
  ProvideGameAgentClass_G("P_F_CREP", P_F_CREP::NewObject, P_F_CREP::InitClass, &P_F_CREP::categories);
  ProvideGameAgentClass_G("P_F_POTA", P_F_POTA::NewObject, P_F_POTA::InitClass, &P_F_POTA::categories);
  ProvideGameAgentClass_G("P_T_COL", P_T_COL::NewObject, P_T_COL::InitClass, &P_T_COL::categories);
  ProvideGameAgentClass_G("P_T_BUT", P_T_BUT::NewObject, P_T_BUT::InitClass, &P_T_BUT::categories);
  ProvideGameAgentClass_G("P_T_BKD", P_T_BKD::NewObject, P_T_BKD::InitClass, &P_T_BKD::categories);
  ProvideGameAgentClass_G("P_T_SOUP", P_T_SOUP::NewObject, P_T_SOUP::InitClass, &P_T_SOUP::categories);
  // The four P_TIKO_ classes are provided one by one: the row for P_TIKO does not cover them, and
  // a further one would need its own row.
  ProvideGameAgentClass_G("P_TIKO_C", P_TIKO_C::NewObject, P_TIKO_C::InitClass, &P_TIKO_C::categories);
  ProvideGameAgentClass_G("P_TIKO_R", P_TIKO_R::NewObject, P_TIKO_R::InitClass, &P_TIKO_R::categories);
  ProvideGameAgentClass_G("P_TIKO_S", P_TIKO_S::NewObject, P_TIKO_S::InitClass, &P_TIKO_S::categories);
  ProvideGameAgentClass_G("P_TIKO_T", P_TIKO_T::NewObject, P_TIKO_T::InitClass, &P_TIKO_T::categories);
  // P_T_SWMK and P_T_SWKN differ by a single letter, and swapping their makers would build without
  // complaint.
  ProvideGameAgentClass_G("P_T_SWMK", P_T_SWMK::NewObject, P_T_SWMK::InitClass, &P_T_SWMK::categories);
  ProvideGameAgentClass_G("P_T_SWKN", P_T_SWKN::NewObject, P_T_SWKN::InitClass, &P_T_SWKN::categories);
  ProvideGameAgentClass_G("P_FISH", P_FISH::NewObject, P_FISH::InitClass, &P_FISH::categories);
  ProvideGameAgentClass_G("P_T_WCCT", P_T_WCCT::NewObject, P_T_WCCT::InitClass, &P_T_WCCT::categories);
}
