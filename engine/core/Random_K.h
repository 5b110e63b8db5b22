#pragma once
// The one random generator of the program: the minimal-standard generator
// modulo 2^31 - 1 (multiplier 16807, by Schrage's method) behind a 32-entry
// shuffle table. It runs on the main thread only.
#include <cstdint>

// The generator's state; 0 at start, so the first draw starts from seed 1.
extern int32_t SEED;

// Next value in (0, 0.99999988] of the generator on state. A state that is
// not positive restarts the shuffle table from its magnitude (1 for 0).
float ran1(int32_t* state);
float Random();
// An integer from low to high, both included.
long Alea(long low, long high);
// Restarts from |seed| (1 for 0) and returns the first value of the new run.
float InitRandom(long seed);
