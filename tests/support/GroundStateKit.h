#pragma once
// Test support for the slide, skid, sticky and wall-climb states: the game's
// answers with the sticky and jump abilities and a record of the pads'
// vibrations, and a creature fixture that loads a small world with the
// creature's body "C", sets the tunables of a family, and runs one state
// function as the state machine would.
#include <string>
#include <vector>

#include "game/creatures/CreaturesMove_G.h"
#include "tests/support/CreatureMoverKit.h"

class GroundGameServices_G : public RecordingGameServices_G {
 public:
  bool HasSticky(Agent_K&) const override { return sticky; }
  bool HasJump(Agent_K&) const override { return jump; }
  float GetParameterSPEED(Agent_K&) const override { return runSpeed; }
  // Logged as "vibration 1 255" into effects.
  void PlayVibration(long, long pattern, long strength) const override {
    effects.push_back("vibration " + std::to_string(pattern) + " " + std::to_string(strength));
  }
  bool sticky = false;
  bool jump = true;
  float runSpeed = 1.4f;
};

class GroundStateFixture : public CreatureFixture {
 protected:
  static constexpr float kDt = 0.125f;
  // The world of the test, with the creature's body "C" at the origin
  // first: its ground sphere of the radius rides 0.1 above its feet, as the
  // demo's does; and the volumes.
  void LoadWith(std::vector<MoverLodSpec> lods, float groundRadius = 0.5f,
                const std::vector<PlacedVolume>& volumes = {});
  // One frame of the state's function; the state it asks for.
  MOVE_STATES Run(MOVE_STATES s, bool first = false, float dt = kDt);
  // The state's leaving call.
  void Leave(MOVE_STATES s);
  // Places the creature (a teleport: its speed model starts afresh).
  void Place(const Vec3f& at, const Quat& rot = QUAT_NULL);
  void Player(bool on);
  // Landing messages (235, no value) waiting for the creature's agent.
  int Landings() const;
  bool Said(const std::string& effect) const;

  GroundGameServices_G services;
  TunableScope tunables;
  CreaturesMove_G* m = nullptr;
  PCommand_K command;
};

// A box of the given flags, tilted about z (degrees), half sizes (5, 0.5, 5)
// unless given, centred at (x, y, z).
MoverLodSpec GroundBox(const std::string& name, float x, float y, float z, uint32_t flags, float tiltDegrees = 0,
                       float hx = 5, float hy = 0.5f, float hz = 5);
// Flags of a surface the creatures stand on, of a ground kind.
constexpr uint32_t GroundFlags(uint32_t kind) { return 0x3 | (kind << 22); }
