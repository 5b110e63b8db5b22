/*
 * Answers the creature states' queries from fields the test sets. A query that fails returns false
 * or null and leaves its output argument as it was.
 */
#include "tests/support/SupportKit.h"

bool FakeBumper::GetLinkInfos(Vec3f& pos, Quat& rot) {
  if (!hasLink) return false;
  pos = link;
  rot = QUAT_NULL;
  return true;
}

bool FakeBumper::GetDestinationPos(Vec3f& pos) {
  if (hasDestination) pos = destination;
  return hasDestination;
}

bool FakeBumper::GetCancelPos(Vec3f& pos) {
  if (hasCancel) pos = cancelAt;
  return hasCancel;
}

bool SupportServices::GetPointJumpPos(ObjPointJump_G& point, Vec3f& pos) const {
  auto it = points.find(&point);
  if (it == points.end()) return false;
  pos = it->second;
  return true;
}

CreatureBumper_G* SupportServices::GetBumperOfNode(const Node_KHdl& node) const {
  // The null check keeps a null query from matching a pad whose node was never set. The first
  // match wins.
  for (FakeBumper* b : bumpers)
    if (!node.IsNull() && b->node == node) return b;
  return nullptr;
}

BaseObject_KHdl SupportServices::FindLandingBall(const Vec3f&, const Node_KHdl&) const {
  for (size_t i = 0; i < balls.size(); ++i)
    if (balls[i] && balls[i]->accepts) return BaseObject_KHdl(static_cast<uint32_t>(i + 1), 1);
  return BaseObject_KHdl();
}

CreatureBall_G* SupportServices::GetBall(const BaseObject_KHdl& h) const {
  if (h.IsNull()) return nullptr;
  const size_t i = h.ID();
  return i >= 1 && i <= balls.size() ? balls[i - 1] : nullptr;
}

ObjPointJump_G* SupportServices::PointAt(const Vec3f& pos) {
  // The address serves only as a map key here. There are eight bytes, so a ninth point would take
  // an address already in use.
  auto* point = reinterpret_cast<ObjPointJump_G*>(&pointStorage_[points.size() % sizeof pointStorage_]);
  points[point] = pos;
  return point;
}
