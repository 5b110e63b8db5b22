#pragma once
// The level's supports as the creatures see them: bumper pads and catapults,
// and walking balls. The interactive objects, which stand above the
// creatures, implement them; a creature linked to a pad keeps a pointer to it
// for as long as the level holds it, and reaches its ball through the handle
// of the ball's mover, resolved at each use.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"

// A bumper pad: its kind, its own animations and the values its keyword lines
// give the throws.
class CreatureBumper_G {
 public:
  // The kinds, from the pad's keyword lines; NONE (the default) is not
  // usable.
  enum Kind : long { IMMEDIAT = 0, IMMEDIAT_NOLINK = 1, COMPRESSION = 2, CATAPULTE = 3, NONE = 4 };

  virtual ~CreatureBumper_G() = default;
  // Seconds of the pad's compression animation; 0 without.
  virtual float GetCompressionDuration() = 0;
  // The link point and rotation for a creature on the pad; false without a
  // link anchor.
  virtual bool GetLinkInfos(Vec3f& pos, Quat& rot) = 0;
  // True from the moment of the throw in the pad's ejection.
  virtual bool IsPlayerEjected() = 0;
  virtual void StartCompression() = 0;
  virtual void StartEjection() = 0;
  virtual void StartCancel() = 0;
  // The world positions of the pad's child nodes "DESTINATION" and "CANCEL";
  // false when the pad has none.
  virtual bool GetDestinationPos(Vec3f& pos) = 0;
  virtual bool GetCancelPos(Vec3f& pos) = 0;
  // The pad's scene node.
  virtual Node_KHdl GetPadNode() = 0;

  Kind kind = NONE;
  // The catapult throw's and the cancel hop's height and speed factor.
  float heightEjection = 0.0f, coefSpeedEjection = 0.0f;
  float heightCancel = 0.0f, coefSpeedCancel = 0.0f;
  // The missing child nodes the states have reported (once a pad).
  uint8_t reported = 0;
};

class CreaturesMove_G;

// A walking ball's mover: where the ball is and how it rolls, and the taking
// and giving back of the creature that stands on it.
class CreatureBall_G {
 public:
  virtual ~CreatureBall_G() = default;
  // The centre of the ball.
  virtual Vec3f GetBallCentre() = 0;
  virtual float GetBallRadius() = 0;
  // The rolling vector and speed (0 below 0.01), and the ball's speed.
  virtual Vec3f GetRollingVector() = 0;
  virtual float GetRollingSpeed() = 0;
  virtual Vec3f GetBallSpeed() = 0;
  virtual Node_KHdl GetBallNode() = 0;
  // The node whose collision is switched off with the ball's.
  virtual void SetBallCompanionNode(const Node_KHdl& node) = 0;
  // The ball carries the creature from then on; gives it back (the ball then
  // refuses landings for 5 s); the boost along the creature's facing.
  virtual void SetCreature(CreaturesMove_G* creature) = 0;
  virtual void UnSetCreature() = 0;
  virtual void SetTurbo() = 0;
};
