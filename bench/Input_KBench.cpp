// Input actions: the input manager's update of four devices with 52 actions
// each, against a plain loop doing the same arithmetic (rescale, press test,
// edges and timers) over flat arrays, in alternating rounds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/Compare.h"
#include "bench/Heap.h"
#include "engine/platform/InputPlatForm_K.h"

namespace {

// Feeds the same precomputed raw values to the input manager and to a plain loop, then checks that
// both hold the same action state. The heap is prepared first, then one action template is applied
// to each device, and the context each device gets is kept for the final check. Neither side is
// reset between runs, so timers and pressed states carry over.
constexpr int kDevices = 4;
constexpr int kActions = 52;
constexpr int kFrames = 200;  // frames of one run
constexpr float kDt = 1.0f / 60.0f;

float RawAt(int frame, int device, int action) {
  // Gives tenths from 0.0 to 1.0, so presses and releases keep occurring: frame 1, device 1,
  // action 1 gives 25 % 11 = 3, or 0.3. The pattern repeats every 11 frames.
  return static_cast<float>((frame * 7 + device * 13 + action * 5) % 11) / 10.0f;
}

// What one action keeps, laid flat.
struct Plain {
  float value = 0.0f, hold = 0.0f, sincePress = 0.0f, sinceRelease = 0.0f;
  bool was = false, pressed = false, justPressed = false, justReleased = false;
};

void PlainUpdate(Plain& a, float raw) {
  a.justPressed = a.justReleased = false;
  // The press test uses the raw value, not the rescaled one. A raw 0.6 is pressed and has the
  // value 0.4 / 0.7, about 0.57; below 0.2 the value is 0, from 0.9 up it is 1.
  a.pressed = raw > 0.5f;
  a.value = raw >= 0.9f ? 1.0f : (raw < 0.2f ? 0.0f : (raw - 0.2f) / (0.9f - 0.2f));
  // Both timers advance before the edge tests, so the one belonging to an edge reads exactly zero
  // on that frame.
  a.sincePress += kDt;
  a.sinceRelease += kDt;
  if (a.was && !a.pressed) {
    a.justReleased = true;
    a.sinceRelease = 0.0f;
  } else if (!a.was && a.pressed) {
    a.justPressed = true;
    a.sincePress = 0.0f;
  }
  a.hold = a.pressed ? a.hold + kDt : 0.0f;
  // Stored last, because the edge tests above need the previous frame's state.
  a.was = a.pressed;
}

void BM_UpdateInputVsPlainLoop(benchmark::State& state) {
  // This must come before the manager is created: laying out a new heap abandons whatever was in
  // the old one.
  UseHeapOfAtLeast(24u << 20);
  auto* input = new InputPlatForm_K();
  input->Init();
  const long t = input->AddContextTemplate();
  for (int a = 0; a < kActions; ++a) input->GetContextTemplate(t)->AddAction(a);
  long contexts[kDevices];
  for (int d = 0; d < kDevices; ++d) {
    input->AddDevice();
    contexts[d] = input->UseActionContext(input->SetActionContext(t, d), -1, d);
  }
  std::vector<float> raws(static_cast<size_t>(kFrames) * kDevices * kActions);
  // Values are ordered by frame, device, then action: frame 1, device 2, action 3 is at (1 * 4 +
  // 2) * 52 + 3 = 315. Filling the table here keeps RawAt out of the timing.
  for (int f = 0; f < kFrames; ++f)
    for (int d = 0; d < kDevices; ++d)
      for (int a = 0; a < kActions; ++a) raws[(static_cast<size_t>(f) * kDevices + d) * kActions + a] = RawAt(f, d, a);
  std::vector<Plain> plain(kDevices * kActions);
  std::vector<float> records(kDevices * kActions);  // the plain loop's device records

  Compare(state,
          {.run =
               [&] {
                 for (int f = 0; f < kFrames; ++f) {
                   const float* r = &raws[static_cast<size_t>(f) * kDevices * kActions];
                   // This copy matches the engine side's writes into its device controls, so both
                   // sides pay for delivering the input.
                   for (int i = 0; i < kDevices * kActions; ++i) records[i] = r[i];
                   for (int i = 0; i < kDevices * kActions; ++i) PlainUpdate(plain[i], records[i]);
                 }
                 benchmark::DoNotOptimize(plain.data());
               }},
          {.run = [&] {
            for (int f = 0; f < kFrames; ++f) {
              const float* r = &raws[static_cast<size_t>(f) * kDevices * kActions];
              for (int d = 0; d < kDevices; ++d)
                for (int a = 0; a < kActions; ++a) input->GetDevice(d)->controls[a].value = r[d * kActions + a];
              input->UpdateInput(kDt);
            }
            benchmark::DoNotOptimize(input);
          }});

  // Both sides end in the same state.
  for (int d = 0; d < kDevices; ++d)
    for (int a = 0; a < kActions; ++a) {
      const InputAction_K& e = input->GetInputAction(contexts[d], a);
      const Plain& p = plain[d * kActions + a];
      // The floats are compared exactly, so both sides must rescale identically. In the plain loop
      // these three fields depend on the last two frames alone, so the number of runs does not
      // change them.
      if (e.value != p.value || (e.pressed != 0) != p.pressed || (e.justPressed != 0) != p.justPressed) {
        state.SkipWithError("the input manager and the plain loop disagree");
        break;
      }
    }
  delete input;
}
BENCHMARK(BM_UpdateInputVsPlainLoop)->Iterations(15)->Unit(benchmark::kMicrosecond);

}  // namespace
