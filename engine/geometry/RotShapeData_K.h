#pragma once
// The per-node data of a rotating shape: one flag word per element (bit 0x8
// hides the element on this node only) and one 28-byte state record per
// element, held for the renderer.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/geometry/Points_K.h"

// One element's state, held as stored.
struct RotShapeData {
  uint8_t bytes[28];
};

class RotShapeData_K : public PointsDatas_K {
 public:
  enum : uint16_t { EF_HIDDEN = 0x8 };
  static constexpr unsigned long kStateSize = sizeof(RotShapeData);

  static BaseObject_K* NewObject();

  ~RotShapeData_K() override;
  // The base data, then the element count, flags and states. A record that
  // does not hold together is reported and leaves no elements.
  void Load(void** cursor) override;
  // Creates the target as a new "RotShapeData_K" under this data's name
  // with this data's flags exactly (so without the copy's 0x8), colour,
  // element flags and states.
  void Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) override;
  // A negative element hides (shows) every element, another one that
  // element only; the data flags stay.
  void HideObject(long element) override;
  void UnHideObject(long element) override;

  DynArray_K<uint16_t, 32, 0, 0, 4>& GetElementFlags() { return elementFlags_; }
  const DynArray_K<uint16_t, 32, 0, 0, 4>& GetElementFlags() const { return elementFlags_; }
  const DynArray_K<RotShapeData, 32, 0, 0, 4>& GetStates() const { return states_; }

 private:
  void SetHidden(long element, bool hidden);

  DynArray_K<uint16_t, 32, 0, 0, 4> elementFlags_;
  DynArray_K<RotShapeData, 32, 0, 0, 4> states_;
};
