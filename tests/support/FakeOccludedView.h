#pragma once
// A view of a draw for the display grid: a ground rectangle, an optional
// occluder with its visibility table and occluded zone bits, crossing lists
// given by functions, and an omni-light list that records what it is given.
#include <functional>
#include <set>
#include <vector>

#include "engine/geometry/OccludedSeadHandle_K.h"

class FakeOccludedView : public OccludedView_K {
 public:
  void GetGroundRect(Vec2f& mn, Vec2f& mx) const override {
    mn = min;
    mx = max;
  }
  bool IsOcclusionOn() const override { return occlusion; }
  const int32_t* GetVisibilityTable(long& size) const override {
    size = static_cast<long>(table.size());
    return table.empty() ? nullptr : table.data();
  }
  bool IsZoneOccluded(long bit) const override { return occludedZones.count(bit) != 0; }
  bool GetPtsOnLineY(float z, CrossingList_K& xs) const override { return Fill(rowCrossings, z, xs); }
  bool GetPtsOnLineX(float x, CrossingList_K& zs) const override { return Fill(columnCrossings, x, zs); }
  bool IsOccludedRect(const Vec2f& a, const Vec2f& b) const override { return occludedRect && occludedRect(a, b); }
  bool OmniInView(Node_K*, Object_K*, Sphere_K& clip) override {
    clip = Sphere_K(Vec3f(0, 0, 0), 1);
    return omniInView;
  }
  long GetOmniCount() const override { return omniCount; }
  void SetOmniCount(long n) override { omniCount = n; }
  void FillOmni(long record, Node_K* node, Object_K*, const Sphere_K&) override {
    filled.push_back({record, node});
  }

  Vec2f min{0, 0}, max{0, 0};
  bool occlusion = false;
  std::vector<int32_t> table;
  std::set<long> occludedZones;
  std::function<std::vector<float>(float)> rowCrossings, columnCrossings;
  std::function<bool(const Vec2f&, const Vec2f&)> occludedRect;
  bool omniInView = true;
  long omniCount = 0;
  struct Filled {
    long record;
    Node_K* node;
  };
  std::vector<Filled> filled;

 private:
  static bool Fill(const std::function<std::vector<float>(float)>& f, float v, CrossingList_K& out) {
    if (!f) return false;
    for (float x : f(v)) out.Add(x);
    return out.GetSize() != 0;
  }
};
