#pragma once
// An emitter shape hung on a scene node, given by four parameters, with its
// own collision test. The shape is a cone cut flat at both ends, standing on
// the node's local y axis: its base lies `start` above the node's origin
// with radius `radius`, it rises `length` along y and its side opens out by
// `angle` degrees from the axis (a negative angle narrows it; where the side
// meets the axis first, the shape ends in that point). It draws nothing.
#include "engine/geometry/Object_K.h"

class Emiter_K : public Object_K {
 public:
  static constexpr unsigned long kRecordSize = 16;
  static BaseObject_K* NewObject();
  Emiter_K();

  // A record too short for the four parameters is reported and leaves the
  // defaults.
  void Load(void** cursor) override;
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;

  // The sphere moved along the unit direction over length (world units)
  // against the shape on the node. On the first touch, unless the result
  // already holds a nearer hit: found, the sphere's centre at that moment,
  // the normal from the shape towards it and the distance travelled, all in
  // world terms. A sphere that starts touching reports distance 0.
  bool GetCollision(Node_K* node, const Sphere_K& sphere, const Vec3f& direction, float length,
                    ColLineResult_K& result);
  // The distance from a point of the node's local space to the shape (0
  // inside), with the shape's nearest point. Negative without a shape (a
  // length at or below 0).
  float LocalDistance(const Vec3f& point, Vec3f& nearest) const;

  float start = 0.0f;
  float radius = 1.0f;
  float length = 1.0f;
  float angle = 40.0f;
};
