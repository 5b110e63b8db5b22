/*
 * Plays sounds for agents through a set of emitters that SetGame makes once. A request goes to the
 * emitter that already serves the agent at nearly the same range, otherwise to the first one
 * without sounds, and is dropped when there is neither. UpdateAgent hands an agent to each emitter
 * that serves it, while Update resets the emitters whose UpdateDT returns false.
 */
#include "game/core/Game_SoundMgr.h"

#include <cmath>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/scene/Node_K.h"

BaseObject_K* Game_SoundMgr::NewObject() { return NewObjectOf<Game_SoundMgr>(); }

void Game_SoundMgr::SetGame(const Game_KHdl& game) {
  ObjectGame_K::SetGame(game);
  // Once made, the emitters are kept, and a further call only resets them.
  if (emitters_.GetSize() > 0) {
    Reset();
    return;
  }
  Game_K* g = Game_KHdl(game).GetPtr();
  if (!g) return;
  for (long i = 0; i < kEmitters; ++i) {
    const Agent_KHdl made =
        g->CreateAgentForSystemObject(Name_K("IT_SOUND"), Name_K("IT_SOUND"), Node_KHdl(), 0x4000000, 0);
    auto* e = dynamic_cast<IT_SOUND*>(made.GetPtr());
    // The first failure ends the loop; the emitters made before it stay in use.
    if (!e) {
      if (made.GetPtr()) g->DeleteAgentOfSystemObject(made);
      return;
    }
    emitters_.Add(AgentHdl_K<IT_SOUND>(e->GetHandle()));
    e->classFlags = (e->classFlags & ~0x20000u) | 0x40000u;
    e->Suspend();
    if (Node_K* n = e->GetNode().GetPtr()) {
      n->Hide(false);
      n->SetSoundDistances(0.0f, n->GetSoundFar());
    }
    e->SetPortee(kDefaultRange);
  }
}

void Game_SoundMgr::Reset() {
  for (long i = 0; i < emitters_.GetSize(); ++i)
    if (IT_SOUND* e = emitters_[i].GetPtr()) e->Reset();
}

void Game_SoundMgr::Update(float dt) {
  for (long i = 0; i < emitters_.GetSize(); ++i)
    if (IT_SOUND* e = emitters_[i].GetPtr())
      if (!e->UpdateDT(dt)) e->Reset();
}

void Game_SoundMgr::PlaySoundWithAgent(const Agent_KHdl& agent, long soundId, float volume, float pitch,
                                       bool fadeIn, bool restart, float range) {
  Agent_K* a = agent.GetPtr();
  if (!a) return;
  IT_SOUND* chosen = nullptr;
  for (long i = 0; i < emitters_.GetSize() && !chosen; ++i) {
    IT_SOUND* e = emitters_[i].GetPtr();
    // Ranges 10 and 10.00005 for one agent share an emitter, while 10 and 10.001 do not.
    if (e && e->IsSoundWithAgent(a) && std::fabs(e->GetRange() - range) <= kRangeTolerance) chosen = e;
  }
  for (long i = 0; i < emitters_.GetSize() && !chosen; ++i) {
    IT_SOUND* e = emitters_[i].GetPtr();
    if (e && !e->HasSounds()) chosen = e;
  }
  if (chosen) chosen->PlaySoundWithAgent(agent, soundId, volume, pitch, fadeIn, restart, range);
}

void Game_SoundMgr::UpdateAgent(const Agent_KHdl& agent) {
  Agent_K* a = agent.GetPtr();
  if (!a) return;
  for (long i = 0; i < emitters_.GetSize(); ++i)
    if (IT_SOUND* e = emitters_[i].GetPtr())
      if (e->IsSoundWithAgent(a)) e->UpdateAgent(a);
}
