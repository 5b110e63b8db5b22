#pragma once
// The level's jump points: at a game's activation it reads the nodes of the
// world's hierarchy whose keyword lines say "POINTJUMP" and from then on
// answers which of them lies nearest a set of points. The jump points stay
// where the service put them until the game goes (Minimize), so a creature
// may keep a pointer to the one it stands on.
#include "engine/core/DynPtrArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/program/Game_K.h"

class ObjPointJump_G;

class PointJump_G : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  ~PointJump_G() override;
  void Update(float) override {}

  // Keeps the game and reads the jump points below its world's root.
  void SharedDataInit(const Game_KHdl& game);
  void Minimize();
  // Reads the hierarchy below the root (a node already read is skipped).
  void ParseHierarchy(const Node_KHdl& root);

  // The jump point nearest to any of the count points within the distance,
  // its node's position into `nodePos` when given; null when none.
  ObjPointJump_G* GetNearestFromArrayPos(long count, Vec3f* points, float distance, Vec3f* nodePos);
  // The same asked of the script manager's service; null without one.
  static ObjPointJump_G* GetNearestPointJumpFromArrayPos(long count, const Vec3f& pos, Vec3f* points, float distance,
                                                         Vec3f* nodePos);

  long GetCount() const { return points_.GetSize(); }
  ObjPointJump_G* Get(long i) const { return i >= 0 && i < points_.GetSize() ? points_[i] : nullptr; }

 private:
  DynPtrArray_K<ObjPointJump_G*, 4> points_;
  Game_KHdl game_;
};
