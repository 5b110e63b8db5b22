#pragma once
// One declared playable character: the name of its class.
#include "engine/core/BaseObject_K.h"

class CharsData_G : public BaseObject_K {
 public:
  static constexpr long kNameMax = 11;
  static BaseObject_K* NewObject();
  bool MarkHandles() override { return BaseObject_K::MarkHandles(); }

  char className[kNameMax + 1] = {};
};
