#include "game/core/FootstepPools_G.h"

#include "engine/agents/Agent_K.h"
#include "engine/animation/AnimationManager_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/core/Random_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Node_K.h"
#include "game/core/GameParticleMgr_G.h"
#include "game/core/Game_SoundMgr.h"

const char* const FootstepPools_G::kDust = "FX_RunEarth";

bool FootstepPools_G::Play(const RegMessage_K& m, Agent_K& player, GameParticleMgr_G* fx, Game_SoundMgr* sounds) {
  Node_K* node = player.GetNode().GetPtr();
  // Only the pointer is compared: a message of another node may name one
  // that is gone since.
  if (m.message.id != kFootMessage || !node || m.node != node) return false;
  if (fx) {
    // The skeleton too is taken only when it is the player's own, still there.
    const PlayAnim_K* anim = player.GetPlayAnim().GetPtr();
    Skel_K* skel = anim && m.skel == anim->GetSkel().GetPtr() ? m.skel : nullptr;
    const long bone = skel && m.bone ? skel->GetNodeIndex(m.bone) : -1;
    fx->PlayParticle(Name_K(kDust), node, true, nullptr, bone, bone >= 0 ? skel : nullptr);
  }
  if (sounds)
    sounds->PlaySoundWithAgent(Agent_KHdl(player.GetHandle()), kStepSound, kStepVolume, 0.8f + 0.2f * Random(),
                               false, true, kStepRange);
  return true;
}

long FootstepPools_G::PlayFrame(Agent_K* player, GameParticleMgr_G* fx, Game_SoundMgr* sounds) {
  AnimationManager_K* anims = gData.AnimationMgr;
  if (!player || !anims || (!fx && !sounds)) return 0;
  long played = 0;
  for (long i = 0; i < anims->GetPrevRegMessageNb(); ++i)
    if (Play(anims->GetRegMessage(i), *player, fx, sounds)) ++played;
  return played;
}
