#include "engine/platform/Parameters_K.h"

#include <cstdio>

#include "engine/core/ConsoleSink_K.h"

float ParameterValues[kParameterCount] = {};
int32_t ParametersLoaded = -1;

void ReadParameters(int table) {
  if (table < 0) {
    ParametersLoaded = -1;
    return;
  }
  ParametersLoaded = table;
  for (float& v : ParameterValues) v = 0.0f;
  char line[48];
  std::snprintf(line, sizeof line, "BSOURCE PARAM\\PP%03d.TSC", table);
  ConsoleSink_K::Get().InterpCommand(line);
}

bool AddParameters(int index, float value) {
  if (ParametersLoaded < 0 || index < 0 || index >= kParameterCount) return false;
  ParameterValues[index] = value;
  return true;
}
