#pragma once
// One declared championship: its name, texts, the shop items that make it up
// and the message shown when one of them is not owned.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Name_K.h"

struct Championship {
  Name_K nameId;
  int32_t titleTextId = -1;
  int32_t descriptionTextId = -1;
  DynArray_K<Name_K, 2> purchases;
  int32_t missingTextId = -1;
};
