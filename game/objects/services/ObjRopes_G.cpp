/*
 * Turns a node's spline into a rope on which a creature can be placed and to which it can be
 * measured. ReadSettings takes the kind and options from the keyword lines, and InitRope samples
 * the spline into vertices in the node's space, with abscissas from 0 to 1. GetRopePos goes from
 * an abscissa to a point, GetNearestRopeInfos from a point to an abscissa, both between
 * neighbouring vertices. Results pass through the node's current matrix, so the rope follows its
 * node without new sampling.
 */
#include "game/objects/services/ObjRopes_G.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/ConsoleSink_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/Spline_K.h"
#include "game/core/ExtScript_G.h"

namespace {

// Vertices every this much of the length along a segment (a rigid rope's
// step).
constexpr float kStep = 0.25f;
constexpr float kLoopGap = 0.01f;
constexpr float kRopeTiny = 0.000001f;
constexpr float kFarthest = 10000000000.0f;
// Walking divides by the length.
constexpr float kShortest = 1e-6f;
// The tangent is the chord over this much of the abscissa on each side.
constexpr float kTangentSpan = 0.001f;

// A vector no longer than about 0.001 comes back unchanged, so a null one does not lead to a
// division by zero.
Vec3f Normalized(Vec3f v) {
  if (v.GetNorm2() > kRopeTiny) v.Normalize();
  return v;
}

Vec3f PointAt(const Spline_K& spline, float t) {
  Vec3f p(0, 0, 0);
  spline.GetValueOnTrack(std::clamp(t, 0.0f, 1.0f), p);
  return p;
}

Vec3f TangentAt(const Spline_K& spline, float t) {
  // PointAt clamps the abscissa, so at either end of the rope the chord covers one side only.
  return Normalized(PointAt(spline, t + kTangentSpan) - PointAt(spline, t - kTangentSpan));
}

}  // namespace

bool ObjRopes_G::ReadSettings(Node_K& n) {
  UserDefine_K* text = n.GetUserDefine();
  if (!text) return false;
  char line[1024];
  char w[5][kExtWordSize];
  unsigned long length = 0;
  for (const char* l = text->GetFirstCommand(length); l; l = text->GetNextCommand(length)) {
    const unsigned long size = length < sizeof line - 1 ? length : sizeof line - 1;
    std::memcpy(line, l, size);
    line[size] = 0;
    EXT_InterpLine(line, w[0], w[1], w[2], w[3], w[4]);
    const auto is = [&w](const char* keyword) { return strcasecmp(w[0], keyword) == 0; };
    if (is("EQUILIBRE")) {
      type = EQUILIBRE;
    } else if (is("POLE")) {
      type = POLE;
    } else if (is("RADIUS")) {
      // In hundredths; a value that is no finite number keeps the default.
      const float r = static_cast<float>(std::atof(w[1])) / 100.0f;
      if (std::isfinite(r))
        radius = r;
      else
        ConsoleSink_K::PrintErrorString(0, "Rope %s: RADIUS %s is no number", n.GetDebugName(), w[1]);
    } else if (is("CANFALL")) {
      // A word other than NO or YES leaves canFall as it was.
      if (!strcasecmp(w[1], "NO")) canFall = 0;
      if (!strcasecmp(w[1], "YES")) canFall = 1;
    } else if (is("BLOCKATSTART")) {
      blockAtStart = 1;
    } else if (is("BLOCKATEND")) {
      blockAtEnd = 1;
    } else if (is("NOCOLLIDE")) {
      noCollide = 1;
    } else if (is("DONTUSEMARGIN")) {
      useMargin = 0;
    }
  }
  // False while neither EQUILIBRE nor POLE has set the type; if both appear, the later line wins.
  return type != ROPE_TYPE_NONE;
}

bool ObjRopes_G::InitRope(Node_K& n, const Spline_K& spline) {
  // Set before the sampling because ToWorld, used in the loop test below, goes through this
  // handle.
  node = n.GetNodeHdl();
  vertices_.Flush();
  length = spline.GetBestLength(Node_KHdl());
  // Written as a negated comparison so that a length that is not a number is refused too.
  if (!(length >= kShortest) || spline.GetNbSpline() == 0) {
    ConsoleSink_K::PrintErrorString(0, "Rope %s has no length: not kept", n.GetDebugName());
    return false;
  }
  Vec3f first, last;
  spline.GetSplineExtremity(Node_KHdl(), first, last);
  sphere_ = Sphere_K((first + last) * 0.5f, std::max(0.1f, (last - first).GetNorm() * 0.5f));

  const long segments = spline.GetNbSpline();
  float before = 0.0f;
  for (long i = 0; i < segments; ++i) {
    const Spline& s = spline.GetSplines()[i];
    float l = 0.0f;
    for (const SplineStep& step : s.steps) l += step.length;
    // A length of 1.1 gives 4 pieces of 0.275; one of 0.1 would give 0 and is raised to 1, which
    // also keeps the division by k valid.
    long k = std::max(1L, static_cast<long>(l / kStep));
    // A straight rope needs no inner vertex.
    if (segments == 1 && std::fabs((last - first).GetNorm() - length) < kRopeTiny * length) k = 1;
    // A segment's end is the next one's start, so only the last segment adds its end: two segments
    // of 4 pieces give 4 + 5 = 9 vertices.
    const long count = i + 1 == segments ? k + 1 : k;
    for (long j = 0; j < count; ++j) {
      ObjRopesVertex_G v;
      v.t = (before + static_cast<float>(j) * l / static_cast<float>(k)) / length;
      // The summed step lengths may fall just short of the whole length, so the end is snapped to
      // exactly 1.
      if (v.t > 0.999f) v.t = 1.0f;
      v.pos = PointAt(spline, v.t);
      v.tangent = TangentAt(spline, v.t);
      sphere_.Add(v.pos);
      vertices_.Add(v);
    }
    before += l;
  }
  // Ends that meet close the loop smoothly.
  const long nv = vertices_.GetSize();
  if (spline.GetPoints().GetSize() > 1 && nv > 1 && (ToWorld(last) - ToWorld(first)).GetNorm() < kLoopGap) {
    closed = 1;
    vertices_[0].tangent = Normalized(PointAt(spline, 0.01f) - vertices_[0].pos);
    vertices_[nv - 1].tangent = Normalized(vertices_[nv - 1].pos - PointAt(spline, 0.99f));
  }
  return true;
}

bool ObjRopes_G::GetRopePos(float t, ColRopeInfo_G& info, float margin) {
  // An abscissa that is not a number fails this test too.
  if (!(t >= 0.0f && t <= 1.0f)) return false;
  const long nv = vertices_.GetSize();
  if (nv < 2) return false;
  if (useMargin && margin > 0.0f && !closed) {
    // A margin as long as the rope keeps the creature at its middle.
    const float keep = std::max(0.0f, 1.0f - margin / length);
    // Half the margin is kept free at each end: with a length of 10 and a margin of 1, keep is
    // 0.9, so 0 becomes 0.05 and 1 becomes 0.95. A closed rope has no ends to keep clear of.
    t = 0.5f + (t - 0.5f) * keep;
  }
  // Stops at the last pair at the latest, so vertex i + 1 exists. With vertices at 0, 0.25, 0.5,
  // 0.75 and 1, an abscissa of 0.6 gives i = 2 and u = 0.4.
  long i = 0;
  while (i + 2 < nv && t > vertices_[i + 1].t) ++i;
  const ObjRopesVertex_G& a = vertices_[i];
  const ObjRopesVertex_G& b = vertices_[i + 1];
  const float span = b.t - a.t;
  const float u = span > 0.0f ? std::clamp((t - a.t) / span, 0.0f, 1.0f) : 0.0f;
  info.localPoint = a.pos + (b.pos - a.pos) * u;
  info.point = ToWorld(info.localPoint);
  info.tangent = Normalized(DirToWorld(Normalized(a.tangent + (b.tangent - a.tangent) * u)));
  info.segment = i;
  // This is the abscissa after the margin, which may differ from the one asked for.
  info.abscissa = t;
  return true;
}

bool ObjRopes_G::GetNearestRopeInfos(const Vec3f& pos, ColRopeInfo_G& info, bool, Vec3f*, float maxSq) {
  // The limit is a squared distance, compared in the node's space; 0 or less means practically
  // none.
  float best = maxSq > 0.0f ? maxSq : kFarthest;
  Node_K* n = node.GetPtr();
  const Vec3f local = n ? n->GetInverseWorldMatrix().TransformPoint(pos) : pos;
  bool found = false;
  Vec3f direction(0, 0, 0);
  for (long i = 0; i + 1 < vertices_.GetSize(); ++i) {
    const ObjRopesVertex_G& a = vertices_[i];
    const ObjRopesVertex_G& b = vertices_[i + 1];
    const Vec3f d = b.pos - a.pos;
    const float d2 = d.GetNorm2();
    // Two vertices at one place would make the division below fail.
    if (!(d2 > 0.0f)) continue;
    const float u = ((local - a.pos) * d) / d2;
    // The foot of the perpendicular has to lie on the piece itself, so a point past the end of a
    // straight rope finds nothing.
    if (u < 0.0f || u > 1.0f) continue;
    const Vec3f projected = a.pos + d * u;
    const float dist2 = (local - projected).GetNorm2();
    if (!(dist2 < best)) continue;
    best = dist2;
    found = true;
    info.abscissa = std::clamp(a.t + u * (b.t - a.t), 0.0f, 1.0f);
    info.segment = i;
    info.localPoint = projected;
    direction = Normalized(a.tangent + (b.tangent - a.tangent) * u);
  }
  // Without a hit, info has not been touched.
  if (!found) return false;
  info.point = ToWorld(info.localPoint);
  info.tangent = Normalized(DirToWorld(direction));
  return true;
}

Sphere_K ObjRopes_G::GetWorldSphere() const {
  const Node_K* n = node.GetPtr();
  return Sphere_K(ToWorld(sphere_.center), n ? sphere_.radius * n->GetWorldScale() : sphere_.radius);
}

bool ObjRopes_G::IsDisabled() const {
  const Node_K* n = node.GetPtr();
  // A rope whose node is gone counts as disabled, though ToWorld and DirToWorld still answer, with
  // the local values unchanged.
  return !n || (n->GetFlag() & Node_K::NF_HIDDEN);
}

Vec3f ObjRopes_G::ToWorld(const Vec3f& local) const {
  const Node_K* n = node.GetPtr();
  return n ? n->GetWorldMatrix().TransformPoint(local) : local;
}

Vec3f ObjRopes_G::DirToWorld(const Vec3f& local) const {
  const Node_K* n = node.GetPtr();
  return n ? n->GetWorldMatrix().RotateVector(local) : local;
}
