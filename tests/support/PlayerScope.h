#pragma once
// Test support for the animation player: an animation scope with the
// player, the sequence queues, the dynamic bones and sounds registered, a
// script manager for agents, and a chain skeleton (SOL, HIPS, MILDOS, TETE)
// carried by a skinned node, so that a player bound to the node finds it.
// Agents' incoming messages can be listed.
#include <memory>
#include <utility>
#include <vector>

#include "engine/animation/PlayAnim_K.h"
#include "engine/animation/SequenceMixAnim_K.h"
#include "tests/support/AnimScope.h"
#include "tests/support/ToyAgents.h"

class PlayerScope : public AnimScope {
 public:
  PlayerScope();
  ~PlayerScope();

  AgentScope& agents() { return *agents_; }
  // A player of its own bound to the node (its Init run).
  PlayAnim_K* NewPlayer();
  // A queue bound to the player, of the class given.
  SequenceAnim_K* NewQueue(PlayAnim_K* player, const char* cls = "SequenceAnim_K");
  // An animation of the given duration and flags whose HIPS track carries
  // the message keys given, and a rotation key at 0 and at its end.
  Animation_K* Anim(const char* name, float duration, uint16_t flags = 0,
                    const std::vector<MessageKeyRecord>& hipsMessages = {}, float blendFactor = 1.0f);

  // (id, parameter) of the messages waiting in an agent's incoming list.
  static std::vector<std::pair<int, float>> Incoming(const ABC_Agent* agent);

  Node_K* node = nullptr;
  Skel_K* skel = nullptr;

 private:
  std::unique_ptr<AgentScope> agents_;
};

// A message key of one message.
MessageKeyRecord MsgKey(float time, int32_t id, uint32_t param = 0, uint32_t param2 = 0, float value = 0.0f,
                        uint32_t name = 0);
