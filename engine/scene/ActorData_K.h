#pragma once
// The lighting and shadow record of an actor drawn through a level of detail:
// where its shadow falls and how large it is, its reflection, and its own
// copy of the light that shines on it, blended over a short time when the
// light that applies to it changes so that lights never switch abruptly.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Handle_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"
#include "engine/scene/LightData_K.h"

class Node_K;
class DrawInfo_K;
struct ColLineResult_K;

// One node the shadow falls on: its node, object and data handles, and the
// primitives of it that receive the shadow.
struct ShadowReceiver_K {
  BaseObject_KHdl hdl[3];
  DynArray_K<long, 32, 0, 0, 4> indices;
};

class ActorData_K : public MemObject_K {
 public:
  // Seconds over which a change of light is blended.
  static constexpr float kBlendTime = 0.2f;
  // Above this height over its ground point a shadow is at its smallest.
  static constexpr float kShadowFade = 5.0f;

  // The actor's node takes the light of `from` (the node whose light applies)
  // and its fog; a change of light is blended over kBlendTime.
  void SetLightingData(Node_K* actor, Node_K* from, float dt);
  // Chooses the light the draw context lights the actor with.
  void Lightning(DrawInfo_K& info);
  // From a ground hit under the actor: the ground point, the radius and the
  // receivers; marks the node as a shadow caster.
  void SetShadowData(Node_K* node, const Vec3f& pos, const ColLineResult_K& ground, float size);
  // The radius for a caster at height pos.y over the ground point, and the
  // ground point in the node's space.
  void UpdateShadow(Node_K* node, const Vec3f& pos, float size);
  void FlushShadowData() { receivers.Flush(); }

  // Shadow and reflection values (64 bytes in a record).
  Vec3f localPoint{0, 0, 0};
  float radius = 0.0f;
  Vec3f worldPoint{0, 0, 0};
  float spare0 = 0.0f;
  Vec4f reflect{0, 0, 0, 0};
  float spare[4] = {0, 0, 0, 0};
  // The actor's own light; the draw context may light with it.
  LightData_K light;
  LightData_KHdl linked;
  float blendTime = 0.0f;
  DynArray_K<ShadowReceiver_K, 2, 1, 1, 4> receivers;
};
