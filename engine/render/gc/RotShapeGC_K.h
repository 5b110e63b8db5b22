#pragma once
// The console's rotating shape, bound to the name "RotShape_K" at start-up:
// each point is drawn as its own four-vertex strip turned towards the
// camera, through a display list shared by every node that shows the shape
// and the per-node arrays that each draw fills (RotShapeGCData_K).
#include "engine/core/DynArray_K.h"
#include "engine/geometry/RotShape_K.h"
#include "engine/render/DisplayList_K.h"

class RotShapeGC_K : public RotShape_K {
 public:
  // The display lists index with 8 bits, four vertices a point.
  static constexpr long kMaxPoints = 64;
  static constexpr long kListSize = 64;

  static BaseObject_K* NewObject();
  ~RotShapeGC_K() override;
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;

  // The points drawn: a shape larger than the lists can index draws its
  // first 64 (reported once).
  long GetNbDrawnPoints() const;
  DynArray_K<DisplayList_K, 8, 1, 1, 4>& GetDisplayLists() { return lists_; }
  // Records one list per drawn point when there are none yet.
  void BuildDisplayLists();

 private:
  DynArray_K<DisplayList_K, 8, 1, 1, 4> lists_;
  bool reportedSize_ = false;
};
