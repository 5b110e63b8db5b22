#pragma once
// The world's display grid: once per viewport and frame it visits only the
// cells the camera sees in the ground plane, past the occluders, and sorts the
// nodes listed there into the nodes to draw and the nodes set aside (hidden
// behind occluders, and omni lights, which are collected for lighting).
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/geometry/SeadHandle_K.h"

using CrossingList_K = DynArray_K<float, 32, 0, 0, 4>;

// What the sorting reads of the viewport's draw, its camera and the current
// occluder. The renderer's draw information answers it.
class OccludedView_K {
 public:
  static constexpr long kMaxOmni = 64;

  virtual ~OccludedView_K() = default;
  // The ground rectangle the view frustum covers (x, z).
  virtual void GetGroundRect(Vec2f& min, Vec2f& max) const = 0;
  // Whether the camera uses occluders.
  virtual bool IsOcclusionOn() const = 0;
  // The current occluder's visibility table and its size in words; null
  // without an occluder.
  virtual const int32_t* GetVisibilityTable(long& size) const = 0;
  // Whether the occluder zone cannot be seen from the camera.
  virtual bool IsZoneOccluded(long bit) const = 0;
  // Crossings of the occluded frustum's outline with z = value (x values) or
  // x = value (z values), in entering/leaving pairs; false when none.
  virtual bool GetPtsOnLineY(float z, CrossingList_K& xs) const = 0;
  virtual bool GetPtsOnLineX(float x, CrossingList_K& zs) const = 0;
  virtual bool IsOccludedRect(const Vec2f& min, const Vec2f& max) const = 0;
  // Tests an omni light's sphere against the view frustum; true when it
  // touches, with its clip sphere.
  virtual bool OmniInView(Node_K* node, Object_K* omni, Sphere_K& clip) = 0;
  // The draw's omni-light records: count, and filling record n.
  virtual long GetOmniCount() const = 0;
  virtual void SetOmniCount(long count) = 0;
  virtual void FillOmni(long record, Node_K* node, Object_K* omni, const Sphere_K& clip) = 0;
};

class OccludedSeadHandle_K : public SeadHandle_K {
 public:
  OccludedSeadHandle_K() { display_ = true; }

  // Sorts the nodes of the visible cells into draw and aside; returns the
  // count of draw (0 when no cell is visible).
  long SetFrustrum(OccludedView_K& view, SeadZone_K& draw, SeadZone_K& aside, unsigned long required,
                   unsigned long excluded);
  void SetFrustrumForSeadEntry(long entry, OccludedView_K& view, SeadZone_K& draw, SeadZone_K& aside,
                               unsigned long required, unsigned long excluded);
};
