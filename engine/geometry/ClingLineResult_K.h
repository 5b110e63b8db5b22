#pragma once
// The answer of a cling query: the lines a mover can hold on to near a
// segment. For now it carries only whether any object found a line; the
// objects that answer cling queries fill in the rest when they are built.
#include <cstdint>

#include "engine/core/Memory_K.h"

class ClingLineResult_K {
 public:
  uint8_t found = 0;
};
