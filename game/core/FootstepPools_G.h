#pragma once
// Until the creatures read their own foot messages, the first player's
// footsteps reach the game's pools here: each foot message its animations
// raised in the last frame puts the footstep dust "FX_RunEarth" on that
// foot (the particle pool) and plays the footstep on a sound emitter that
// follows the player (the sound pool), so both outlive a change of
// animation and the emitter carries the sound's tail.
#include "engine/animation/KeyframerMessage_K.h"

class Agent_K;
class GameParticleMgr_G;
class Game_SoundMgr;

class FootstepPools_G {
 public:
  // The animation message of a foot with its bone.
  static constexpr int kFootMessage = 196;
  // The footstep in the emitters' sound class, its volume and range.
  static constexpr long kStepSound = 0;
  static constexpr float kStepVolume = 1.0f;
  static constexpr float kStepRange = 100.0f;
  static const char* const kDust;

  // One foot message of the player: false when it is not one, or not the player's.
  static bool Play(const RegMessage_K& m, Agent_K& player, GameParticleMgr_G* fx, Game_SoundMgr* sounds);
  // Every foot message of the animation manager's last frame. Called once
  // for each frame whose messages were handed to the agents.
  static long PlayFrame(Agent_K* player, GameParticleMgr_G* fx, Game_SoundMgr* sounds);
};
