#pragma once
// Makes a benchmark's own matrix pool the shared one while the benchmark
// runs, so that the nodes other benchmarks left in the shared pool take no
// room from its nodes.
#include "engine/program/Globals.h"
#include "engine/scene/Mat4x4Buffer_K.h"

struct UsePool {
  explicit UsePool(Mat4x4Buffer_K* pool) : saved(gData.MatrixBuffer) { gData.MatrixBuffer = pool; }
  ~UsePool() { gData.MatrixBuffer = saved; }
  UsePool(const UsePool&) = delete;
  UsePool& operator=(const UsePool&) = delete;
  Mat4x4Buffer_K* saved;
};
