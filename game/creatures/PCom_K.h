#pragma once
// One command of a creature's program of AI commands (go to a node, follow a
// spline, wait...). The program's executors give it its contents; for now a
// command carries only its kind.
#include <cstdint>

struct PCom_K {
  int32_t kind = 0;
};
