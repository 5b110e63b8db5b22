#pragma once
// One rope of the level's rope service: a spline node whose keyword lines
// name its kind, sampled into a chain of vertices in the node's space. It
// answers the creatures' questions about the point at a fraction of its
// length and the nearest point to a position (on the current chain), with
// the settings its lines give. Balance ropes and beams only for now: no sag,
// no drawing.
#include <cstdint>

#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "game/creatures/CreatureRope_G.h"

class Node_K;
class Spline_K;

// One vertex of the chain, in the node's space: its abscissa (0 at the
// start, 1 at the end, along the length), its position and tangent.
struct ObjRopesVertex_G {
  float t = 0.0f;
  Vec3f pos{0, 0, 0};
  Vec3f tangent{0, 0, 1};
};

class ObjRopes_G : public CreatureRope_G {
 public:
  bool GetNearestRopeInfos(const Vec3f& pos, ColRopeInfo_G& info, bool testWorld, Vec3f* from,
                           float maxSq) override;
  bool GetRopePos(float abscissa, ColRopeInfo_G& info, float margin) override;

  // Reads the node's keyword lines ("EQUILIBRE" or "POLE", "RADIUS" in hundredths,
  // "CANFALL" NO or YES, "BLOCKATSTART", "BLOCKATEND", "NOCOLLIDE",
  // "DONTUSEMARGIN"); false when they name no kind of rope.
  bool ReadSettings(Node_K& node);
  // Takes the node and builds the chain from its spline; false (with a
  // report) when the spline has no length.
  bool InitRope(Node_K& node, const Spline_K& spline);

  // The rope node's world sphere around the chain.
  Sphere_K GetWorldSphere() const;
  bool IsDisabled() const;
  const DynArray_K<ObjRopesVertex_G, 4, 1, 1, 4>& GetVertices() const { return vertices_; }

  uint8_t useMargin = 1;

 private:
  Vec3f ToWorld(const Vec3f& local) const;
  Vec3f DirToWorld(const Vec3f& local) const;

  // In the node's space.
  Sphere_K sphere_{Vec3f(0, 0, 0), 0.1f};
  DynArray_K<ObjRopesVertex_G, 4, 1, 1, 4> vertices_;
};
