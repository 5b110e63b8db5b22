#pragma once
// What the cut-scene agent and its script commands ask of the folders above
// the core: the creatures (control, walking, placing, hiding), the game
// camera's commands, the HUD's fader, strips and dialogue text, and the
// missions and level agent told of a cut-scene's start and end. The game
// installs its answers at start-up; until then nothing is a creature and the
// camera takes no command. Fades and strips go to the script manager's shared
// display; without one a fade ends at once, so that a script waiting for it
// goes on.
#include <cstdint>

#include "engine/agents/ABC_Agent.h"
#include "engine/animation/Animation_K.h"
#include "engine/core/Math3D_K.h"
#include "game/core/CAM_COMMUNICATION.h"

class Agent_K;
class Game_K;
class Node_K;

class RtcScriptServices_G {
 public:
  virtual ~RtcScriptServices_G() = default;

  // Creatures. The agent is the one attached to a node.
  virtual bool IsCreature(Agent_K*) const { return false; }
  virtual bool IsPlayer(Agent_K*) const { return false; }
  // Out of control for the cut-scene (the four flags of the mover), and back.
  virtual void SetNonInteractive(Agent_K*, bool, bool, bool, bool) const {}
  virtual void SetInteractive(Agent_K*, bool) const {}
  virtual void HideCreature(Agent_K*) const {}
  virtual void UnHideCreature(Agent_K*) const {}
  virtual void HideAllCreaturesForRtc(bool) const {}
  virtual void FacePosition(Agent_K*, const Vec3f&) const {}
  virtual void ClearPositionToFace(Agent_K*) const {}
  // Stops all its animations and sets animation 0.
  virtual void StopAnims(Agent_K*) const {}
  // The creature's mover, as the walker list keeps it (null without).
  virtual BaseObject_KHdl GetMover(Agent_K*) const { return BaseObject_KHdl(); }
  // The agent node of a walker's mover; whether its current AI command is a
  // wait (it has arrived; a walker within its goto's radius is moved on to
  // the wait).
  virtual Node_K* GetWalkerNode(const BaseObject_KHdl&) const { return nullptr; }
  virtual bool IsWalkerWaiting(const BaseObject_KHdl&) const { return false; }
  virtual void SetWalkerNonInteractive(const BaseObject_KHdl&) const {}
  // Walk state, AI stack emptied, go to the target at that speed, then wait.
  virtual void StartWalk(Agent_K*, const Vec3f&, float) const {}
  // The walk is over (arrived or skipped): the walker gets its own program back.
  virtual void EndWalk(const BaseObject_KHdl&) const {}
  // Placed at once (position only, or with the rotation); the collision
  // volume follows.
  virtual void PlaceCreature(Agent_K*, const Vec3f&) const {}
  virtual void PlaceCreature(Agent_K*, const Vec3f&, const Quat&) const {}
  virtual void SetPointToAvoid(const Vec3f&, float) const {}
  // Plays the animation on the creature with the message at its end, through
  // its cut-scene script behaviour.
  virtual void PlayAnimAndWait(Agent_K*, const Animation_KHdl&, int) const {}
  virtual void HidePlayerInterface(Agent_K*) const {}
  virtual void ShowPlayerInterface(Agent_K*) const {}
  virtual void StopLoopingSounds(Agent_K*) const {}

  // The game camera of the game's first camera agent: a command (record may be
  // null), and its cut-scene state reset.
  virtual void SendCAMCommand(Game_K*, long, CAM_COMMUNICATION*) const {}
  virtual void CamRtcReset(Game_K*) const {}

  // The HUD: fades and strips tell the agent the message with the parameter
  // at their end (no message for message 0).
  // By default the script manager's shared display answers.
  virtual void StartFadeToBlack(float, ABC_AgentHdl agent, int msg, unsigned long param, bool, bool, bool) const;
  virtual void StartFadeFromBlack(float, ABC_AgentHdl agent, int msg, unsigned long param, bool, bool, bool) const;
  virtual void DisableFade(bool) const;
  virtual void SetBlockFader(bool) const;
  virtual void StartStripOn(float, float, ABC_AgentHdl, int, unsigned long) const;
  virtual void StartStripOff(float, float, ABC_AgentHdl, int, unsigned long) const;
  // The dialogue text: switched off, or shown for that long.
  virtual void DialogTextOff() const {}
  virtual void ShowDialogText(const char*, float) const {}
  // Starts the count-down unless it runs: its two times.
  virtual void StartCountDown(float, float) const {}
  virtual bool SubtitlesOn() const { return false; }

  // Missions and the level agent (by default the script manager's level
  // agent is told of the shut).
  virtual void RtcStarted(const Name_K&) const {}
  virtual void RtcShut(const Name_K&) const;

  static const RtcScriptServices_G& Get();
  // Null puts the default answers back.
  static void Install(const RtcScriptServices_G* services);
};
