// libFuzzer target: the whole program on the demo disc, one of whose big
// files (the level's, the sub-level's or the cut-scene's, chosen by the
// input's first byte) is the rest of the input, drawn by the recording
// graphics back end for some frames. The disc's start-up script installs the
// object, material and font libraries, builds and draws the player and plays
// the cut-scene, then the sub-level is inserted, so that mutated data reaches
// the stages that use it. Seeds: the demo disc's big files.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "fuzz/FuzzProgram.h"
#include "host/gfx/Gfx.h"
#include "host/gfx/RecordingBackend.h"

namespace {

const char* const kFiles[] = {"WORLD/DEMO.DRV", "WORLD/DEMOSUB.DRV", "RTC/INTRO.DRV"};
constexpr int kFileCount = 3;

// The disc's own bytes of each file, put back after each input.
const std::vector<char>& Original(int f) {
  static std::vector<char> files[kFileCount];
  static bool read = false;
  if (!read) {
    read = true;
    for (int i = 0; i < kFileCount; ++i) {
      std::ifstream in(fuzz::DiscRoot() + "/" + kFiles[i], std::ios::binary);
      files[i].assign(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files[f];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const host::gfx::Kind kRecording = host::gfx::Kind::Recording;
  host::gfx::SetProgramKind(&kRecording);
  fuzz::StartProgram();
  if (size < 1) return 0;
  const int f = data[0] % kFileCount;
  const std::vector<char>& original = Original(f);
  fuzz::WriteDiscFile(kFiles[f], data + 1, size - 1);
  gData.Cons->InterpCommand("BSource User.tsc");
  fuzz::RunFrames(90);
  gData.Cons->InterpCommand("OpenBF WORLD\\DEMOSUB");
  fuzz::RunFrames(30);
  gData.Cons->InterpCommand("LoadSubLevel DEMO DEMOSUB 1");
  fuzz::RunFrames(30);
  fuzz::WriteDiscFile(kFiles[f], reinterpret_cast<const uint8_t*>(original.data()), original.size());
  // The libraries let go of what the script gave them, so that the next
  // input's records load instead of being skipped as loaded already.
  gData.Cons->InterpCommand("RemoveObjectLib PLAYERS");
  gData.Cons->InterpCommand("RemoveMaterialLib DEMO");
  gData.Cons->InterpCommand("RemoveFOnt DEMO");
  fuzz::Reset();
  // The back end keeps what it was given: each input starts afresh.
  if (host::gfx::Device* device = host::gfx::Current())
    if (host::gfx::RecordingBackend* recording = device->Recording()) {
      recording->log.clear();
      recording->draws.clear();
      recording->log.shrink_to_fit();
      recording->draws.shrink_to_fit();
    }
  return 0;
}
