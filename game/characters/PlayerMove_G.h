#pragma once
// The mover of a player's character: the friends' mover steered by the pad.
// A program of AI commands pushed on the player (a cut-scene's walk, a
// mission's placing) runs first; once it is exhausted the frame's command
// comes from the player's input actions, the stick turned to the heading of
// the player's camera.
#include <cstdint>

#include "game/characters/FriendsMove_G.h"

class InputPlatForm_K;
class Player_G;

class PlayerMove_G : public FriendsMove_G {
 public:
  static BaseObject_K* NewObject();

  void Update(float dt) override;
  using FriendsMove_G::Update;
  // The collision pass, then the trigger volumes the player is in.
  void Update(SeadZone_K& zone, const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, float dt,
              long piece) override;
  void GetCurrentCommand(float dt, PCommand_K& command) override;
  void OnGroundInWait() override;

  // The player's pad command of this frame: empty while the state takes no
  // input or the level holds the player's interactions, locked while the
  // player's input lock lasts (one frame less at each call).
  void GetPadCommand(PCommand_K& command);
  // A pad-space stick turned to the heading of the player's camera, its
  // length kept; the stick as it is without a camera.
  Vec3f StickToWorld(const Vec3f& stick) const;
  // The same for a camera of that rotation: the stick's forward goes where
  // the camera heads on the ground, its right to the camera's right.
  static Vec3f TurnToHeading(const Vec3f& stick, const Quat& cameraRot);

  // The player was in a fall volume; forgotten once it stands in WAIT.
  uint8_t fallVolume = 0;
  // (The seconds during which enemies start no attack on the player are
  // the creature mover's `attackGrace`, which this mover counts down.)
  // (Whether a catcher let the player go is the creature mover's
  // `released`, which the caught states of the creatures set.)

 private:
  Player_G* PlayerAgent() const;
  // The landing messages waiting in the agent's incoming list.
  long LandingMessages() const;
  // The state last written by the trace, so that only changes are written.
  MOVE_STATES tracedState_ = INVALIDSTATE;
};
