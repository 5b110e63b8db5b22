#pragma once
// A carriable object of the level: picked up, carried, thrown and dropped by
// the creatures. Its node's keyword lines give its kind (a cover, a glider,
// a stick, a fuse object, a small one, a shield). For now the part the
// creatures' carry and fly states call: the list of carriables, the grab
// test, taking up and letting go, and disappearing when lost (the respawn,
// the fuse, the icons and the stacked objects come later).
#include "engine/agents/Throwable_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "game/objects/agents/ObjectList_G.h"

class CreaturesMove_G;
class Node_K;

class IT_Carrying : public Throwable_K {
  ABC_AGENT_CLASS(Throwable_K)
 public:
  // Forgets every listed one (the game layer closing).
  static void FlushInstances();
  static BaseObject_K* NewObject();
  static void InitClass();
  // Action flags from the node's keywords.
  enum : unsigned long { HIDE = 0x2, FLY = 0x4, BATON = 0x8, CHILI = 0x10, SMALL = 0x80, SHIELD = 0x100 };
  // The agent kind bit of a carriable object.
  static constexpr uint32_t kKindCarrying = 0x1000000;

  IT_Carrying();
  ~IT_Carrying() override;
  // Lists the object and reads its settings and grab sphere.
  void RegisterWithGame(Game_KHdl& game) override;

  static long GetAgentCount();
  // Null past the count.
  static IT_Carrying* GetIndAgent(unsigned long index);
  // Resets every carried object once more after a game reset; nothing yet.
  static void ResetAll();
  // The carriable object nearest to the point, or null.
  static IT_Carrying* GetNearestCarrying(const Vec3f& pos);
  // The grab test of the carry states: 0 when an object was caught for the
  // creature (its pendingCarryObject), 2 when none. It reaches every side of
  // the creature; never what the creature stands on, what another mover
  // carries, or a hidden or uncollidable object.
  static long CollisionWithPlayer(const Vec3f& reach, CreaturesMove_G* mover);

  // Links the object to the creature's mover as its carried object.
  virtual void CarryObject(CreaturesMove_G* mover);
  // Makes the carrier let go: thrown (strongThrow: the stronger throw; a
  // force of 0 or more replaces the default, -1 keeps it), hidden to respawn
  // when hide is set (always for a glider), carrier and object unlinked.
  virtual void StopCarryObject(bool strongThrow, bool hide, float force);
  // The magnet point in world space; false without a magnet offset.
  virtual bool GetMagnetPoint(Vec3f& out);
  virtual void Explode();
  // Out of play: neither drawn nor met nor grabbed.
  void HideToRespawn(bool effect, bool sound);

  // Reads the keyword lines: false (with a report) for a line it could not
  // take; the rest are kept.
  bool ReadSettings(Node_K& node);
  // Whether a mover carries the object.
  bool IsCarried();
  // The grab sphere in the world.
  Sphere_K GetActionSphere();

  unsigned long objectFlags = 0;
  // The stick length ("BATON"), the fuse's value and blast radius ("CHILI"),
  // the grab sphere's scale ("COEFRAYON") and the glide's gravity factor.
  float batonValue = 0.0f;
  float chiliValue = 0.0f, explosionRadius = 0.0f;
  float radiusScale = 1.0f;
  float flyCoefGravity = 1.0f;
  // The grab sphere: centre in the node's space, radius in the world's.
  Sphere_K actionSphere{{0, 0, 0}, 0.0f};
  Vec3f startPos{0, 0, 0};
  Quat startRot{0, 0, 0, 1};
  // The creature mover carrying the object.
  BaseObject_KHdl carrier;

 private:
  static ObjectList_G<IT_Carrying> instances;
};
