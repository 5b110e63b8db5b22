// libFuzzer target: a stream file (".STR") read by the handle stream, its
// resources loaded and completed, then every entry queued again for a
// reload, and all collected. Seeds: the demo level's records as a stream file.
#include <cstddef>
#include <cstdint>

#include "engine/core/ClassManager_K.h"
#include "engine/core/HandleStream_K.h"
#include "engine/core/Path_K.h"
#include "engine/program/Globals.h"
#include "fuzz/FuzzProgram.h"

namespace {
bool Settled() {
  const int32_t s = HandleManager_K::HandleStream.GetState();
  return s == HandleStream_K::IDLE || s == HandleStream_K::WAITING;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartProgram();
  fuzz::WriteDiscFile("FUZZ.STR", data, size);
  HandleStream_K& stream = HandleManager_K::HandleStream;
  char sys[kPathSize];
  if (PathKDBToSys("FUZZ.STR", sys)) stream.Open(sys);
  fuzz::RunFrames(400, Settled);
  if (stream.GetState() == HandleStream_K::WAITING) {
    for (long i = 0; i < stream.GetTocCount(); ++i) stream.Queue(i, static_cast<float>(i), (i & 1) != 0);
    fuzz::RunFrames(400, Settled);
  }
  fuzz::Reset();
  return 0;
}
