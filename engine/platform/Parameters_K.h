#pragma once
// The gameplay tunables: one table of floats filled by a numbered parameter
// script on the disc. Code reads an entry by its index.
#include <cstdint>

inline constexpr int kParameterCount = 16384;
extern float ParameterValues[kParameterCount];
// The number of the parameter script last read; -1 while no table is active.
extern int32_t ParametersLoaded;

// A negative table deactivates the parameters. Otherwise every entry goes
// back to 0.0 and the table's script "PARAM\PP%03d.TSC" is started. The
// table is NOT filled when the call returns: the script arrives from the
// disc and runs at a later console update (the console holds the lines
// queued after it until then). Until ParametersReady() says so the entries
// are zeros, not values.
void ReadParameters(int table);
// True once the active table's script has been read to its end; false while
// it is still on its way, when it could not be read (the console says so),
// or while no table is active.
bool ParametersReady();
// Stores one entry; false (and nothing stored) while no table is active or
// for an index outside the table.
bool AddParameters(int index, float value);
