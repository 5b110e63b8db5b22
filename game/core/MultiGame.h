#pragma once
// One declared multi-player game: its name, texts, levels and the number of
// computer-controlled players.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Handle_K.h"
#include "engine/core/Name_K.h"

struct MultiGame {
  Name_K nameId;
  int32_t titleTextId = -1;
  int32_t descriptionTextId = -1;
  DynArray_K<BaseObject_KHdl, 2> levels;
  int32_t computers = 0;
};
