#pragma once
// The program as the fuzz targets run it: started once per process on a disc
// folder of its own (a copy of the demo disc when one is given), then fed one
// input after another, each followed by frames and a reset that frees what
// the input made, so that the next one starts from the same state.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace fuzz {

// Starts the whole program (host, heap, console, every manager and every
// class the program registers, the game layer's included) at the first call.
void StartProgram();
// The disc folder, mounted as the disc.
const std::string& DiscRoot();
// Writes a file of the disc (a relative name with '/' separators).
void WriteDiscFile(const std::string& name, const uint8_t* data, std::size_t size);
// Runs frames of the frame loop until done() holds or max frames have run.
void RunFrames(int max, const std::function<bool()>& done = {});
// Frees what an input made: games, worlds, readers, queued lines and
// scripts, pauses and waits; then collects every unreferenced object.
void Reset();

}  // namespace fuzz
