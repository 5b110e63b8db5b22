#pragma once
// The gameplay tunables: one table of floats filled by a numbered parameter
// script on the disc. Code reads an entry by its index.
#include <cstdint>

inline constexpr int kParameterCount = 16384;
extern float ParameterValues[kParameterCount];
// The number of the parameter script last read; -1 while no table is active.
extern int32_t ParametersLoaded;

// A negative table deactivates the parameters. Otherwise every entry goes
// back to 0.0 and the table's script "PARAM\PP%03d.TSC" is started; the
// console reads it to its end before the lines that follow the call.
void ReadParameters(int table);
// Stores one entry; false (and nothing stored) while no table is active or
// for an index outside the table.
bool AddParameters(int index, float value);
