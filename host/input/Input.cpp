/*
 * Passes per-channel input calls to one active source and keeps the pointer-camera and motor flags
 * beside it. Init picks a source from the options, with a script taking precedence over headless
 * idling and that over live controllers. A source given to SetSource goes ahead of the picked one
 * and is not owned here. Flags are kept per channel, whichever source is active.
 */
#include "host/input/Input.h"

#include <cstdio>
#include <memory>
#include <string>

#include "host/input/LiveInput.h"
#include "host/input/Script.h"
#include "host/os/Options.h"

namespace host::input {
namespace {

struct State {
  std::unique_ptr<Source> own;
  Source* test = nullptr;
  bool dpd[kChannels] = {};
  bool motor[kChannels] = {};
  std::size_t badLines = 0;
};

State& Current() {
  static State state;
  return state;
}

Source* Active() {
  State& s = Current();
  return s.test ? s.test : s.own.get();
}

bool Valid(int channel) { return channel >= 0 && channel < kChannels; }

}  // namespace

bool Init() {
  Shut();
  State& s = Current();
  s.badLines = 0;
  const Options& options = GetOptions();
  if (!options.input.empty()) {
    auto script = std::make_unique<ScriptedInput>();
    std::string error;
    if (!script->Load(options.input, error)) {
      std::fprintf(stderr, "kalvu: %s\n", error.c_str());
      return false;
    }
    // Counted before the move below, which leaves script null.
    s.badLines = script->Problems().size();
    s.own = std::move(script);
  } else if (options.headless) {
    s.own = std::make_unique<IdleInput>();
  } else {
    s.own = std::make_unique<LiveInput>();
  }
  return true;
}

void Shut() {
  State& s = Current();
  // Motors are stopped while the source still exists, since ControlMotor reaches the controller
  // through it.
  for (int c = 0; c < kChannels; ++c)
    if (s.motor[c]) ControlMotor(c, false);
  s.own.reset();
  for (int c = 0; c < kChannels; ++c) s.dpd[c] = s.motor[c] = false;
}

std::size_t ScriptBadLines() { return Current().badLines; }

void SetSource(Source* source) { Current().test = source; }

void BeginFrame() {
  if (Source* src = Active()) src->BeginFrame();
}

int Read(int channel, Sample* out, int max) {
  Source* src = Active();
  if (!src || !Valid(channel) || !out || max < 1) return 0;
  if (max > kMaxSamples) max = kMaxSamples;
  const int n = src->Read(channel, out, max);
  // Only the valid flag is cleared; the coordinates stay in the sample, so readers must check the
  // flag before using them.
  if (!Current().dpd[channel])
    for (int i = 0; i < n; ++i) out[i].pointerValid = false;
  return n;
}

void ControlMotor(int channel, bool on) {
  if (!Valid(channel)) return;
  Current().motor[channel] = on;
  if (Source* src = Active()) src->Motor(channel, on);
}

bool IsMotorOn(int channel) { return Valid(channel) && Current().motor[channel]; }

void EnableDpd(int channel, bool on) {
  if (Valid(channel)) Current().dpd[channel] = on;
}

bool IsDpdEnabled(int channel) { return Valid(channel) && Current().dpd[channel]; }

}  // namespace host::input
