/*
 * Moves contacts found in an object's local space into world space: points by the world matrix,
 * normals by the rotation alone, distances by the world scale. The line results keep the nearest
 * hit over several objects, while the sphere functions convert the new entries of a list in place,
 * so each entry must pass through them only once.
 */
#include "engine/geometry/CollisionReport_K.h"

#include <cmath>

#include "engine/geometry/MeshServices_K.h"
#include "engine/geometry/SpatialNode_K.h"

namespace {

// Rotation keeps a unit normal unit up to rounding; only a normal that drifted
// is divided again. A zero normal stays zero.
Vec3f WorldNormal(const SpatialNode_K& node, const Vec3f& local) {
  Vec3f n = node.GetMatRotInWorld().Apply(local);
  const float n2 = n.GetNorm2();
  if (std::fabs(n2 - 1.0f) > 0.0001f && n2 > 0.0f) n /= Sqrt(n2);
  return n;
}

void ToWorld(ColSphereResult_K& c, SpatialNode_K* node) {
  c.point = node->GetWorldMatrix().TransformPoint(c.point);
  c.normal = WorldNormal(*node, c.normal);
  c.distance *= node->GetWorldScale();
  c.node = node->AsNode();
}

}  // namespace

bool ColLineResult_K::SetFromLocal(const CollisionReport_K& report, SpatialNode_K* hitNode, Object_K* hitObject,
                                   ObjectDatas_K* datas) {
  const float worldDistance = report.distance * hitNode->GetWorldScale();
  // Compared in world units, since the objects may differ in scale: a local 4 at scale 0.5 becomes
  // 2 and beats a held 3.
  if (found && !(worldDistance < distance)) return false;
  distance = worldDistance;
  point = hitNode->GetWorldMatrix().TransformPoint(report.point.Xyz());
  const Vec3f n = WorldNormal(*hitNode, report.normal.Xyz());
  normal = Vec4f(n.x, n.y, n.z, 1.0f);
  index = report.index;
  flags = report.flags;
  node = hitNode->AsNode();
  object = hitObject;
  objectDatas = datas;
  found = 1;
  return true;
}

bool ColLineResult_K::SetFromLocal(const CollisionReport_K& report, Node_K* hitNode, Object_K* hitObject,
                                   ObjectDatas_K* datas) {
  SpatialNode_K* spatial = SpatialOfNode(hitNode);
  return spatial && SetFromLocal(report, spatial, hitObject, datas);
}

SpatialNode_K* SpatialOfNode(Node_K* node) { return node ? MeshServices_K::Get().GetSpatial(node) : nullptr; }

bool UpdateLocalCollisionSphere(ColSphereResult_K* first, long n, SpatialNode_K* node) {
  for (long i = 0; i < n; ++i) ToWorld(first[i], node);
  return n > 0;
}

bool UpdateLocalCollisionSphereSA(ColSphereResult_K* entries, long count, long capacity, long first,
                                  SpatialNode_K* node) {
  if (first >= capacity) {
    ColSphereResult_K& last = entries[capacity - 1];
    // New contacts have a null node; one with a node was converted before, and a second pass would
    // transform it twice.
    if (count < capacity || last.node != nullptr) return false;
    ToWorld(last, node);
    return true;
  }
  // first equal to count means that the object added nothing.
  if (first < 0 || first >= count) return false;
  return UpdateLocalCollisionSphere(entries + first, count - first, node);
}
