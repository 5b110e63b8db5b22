#pragma once
// A bumper pad or catapult of the level. For now only what the creatures call
// of it, with none in the level: the queries find nothing.
#include "engine/core/Math3D_K.h"
#include "game/characters/LightVolAnimatedAgent_K.h"

class IT_Bumper : public LightVolAnimatedAgent_K {
  ABC_AGENT_CLASS(LightVolAnimatedAgent_K)
 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  // The pad's kinds; NONE when its node names none.
  enum Kind : long { IMMEDIAT = 0, IMMEDIAT_NOLINK = 1, COMPRESSION = 2, CATAPULTE = 3, NONE = 4 };

  virtual ~IT_Bumper() = default;
  // The bumper nearest to the point, or null.
  static IT_Bumper* GetNearestBumper(const Vec3f& pos);
  // Seconds of the compression animation.
  virtual float GetCompressionDuration();
  // The link point and rotation for a creature on the pad; false without a
  // link anchor.
  virtual bool GetLinkInfos(Vec3f& pos, Quat& rot);
  // The magnet anchor's world position; false without one.
  virtual bool GetMagnetPos(Vec3f& pos);
  virtual bool IsPlayerEjected();
  virtual void StartCompression();
  virtual void StartEjection();
  virtual void StartCancel();

  Kind kind = NONE;
};
