#pragma once
// The level's rope service: at a game's activation it reads the ropes of the
// world's hierarchy (spline nodes whose keyword lines name a kind) and from
// then on answers which rope of a kind lies nearest a point or a set of
// points, and where. The ropes stay where the service put them until the
// game goes (Minimize), so a creature may keep a pointer to the one it is
// on. Balance ropes and beams only: they neither sag nor draw yet.
#include "engine/core/DynPtrArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/program/Game_K.h"
#include "game/objects/services/ObjRopes_G.h"

class Ropes_G : public ManipulatorSceneDraw_K {
 public:
  static BaseObject_K* NewObject();
  ~Ropes_G() override;

  // Keeps the game and reads the ropes below its world's root.
  void SharedDataInit(const Game_KHdl& game);
  // Lets go of every rope (the game goes).
  void Minimize();
  // Reads the ropes of the hierarchy below the root; a rope node already
  // read ends the reading (the hierarchy was read before).
  void ParseHierarchy(const Node_KHdl& root);

  // The first (nearest: true) enabled rope of the type within the distance
  // of the point, preferring those ahead of `dir` when given; the point
  // found into `found`; null when none.
  virtual ObjRopes_G* GetNearestRopeFromPos(const Vec3f& pos, Vec3f* dir, float distance, ROPE_TYPE type,
                                            Vec3f* found, bool nearest);
  // The same within the distance of any of the count points.
  virtual ObjRopes_G* GetNearestRopeFromArrayPos(long count, Vec3f* points, Vec3f* dir, float distance,
                                                 ROPE_TYPE type, Vec3f* found, bool nearest);

  long GetRopeCount() const { return ropes_.GetSize(); }
  ObjRopes_G* GetRope(long i) const { return i >= 0 && i < ropes_.GetSize() ? ropes_[i] : nullptr; }

 private:
  // Reads one node; false when it ends the reading.
  bool ReadNode(Node_K& node);

  DynPtrArray_K<ObjRopes_G*, 4> ropes_;
  Game_KHdl game_;
};
