#include "tools/demodisc/DemoSounds.h"

#include <cmath>
#include <vector>

#include "tools/audio/SoundRecordWriter.h"
#include "tools/bigfile/AnimFrameRecordWriter.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoParticles.h"

namespace DemoSounds {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// One second at 16 kHz of 100 Hz with its octave: whole periods, so the
// loop back to the start continues the wave.
SoundRecord Hum() {
  std::vector<int16_t> pcm(16000);
  for (std::size_t i = 0; i < pcm.size(); ++i) {
    const double t = double(i) / 16000.0;
    pcm[i] = static_cast<int16_t>(std::lround(9000.0 * std::sin(kTwoPi * 100.0 * t) + 4000.0 * std::sin(kTwoPi * 200.0 * t)));
  }
  SoundRecord r;
  r.sound = EncodeAdpcm(pcm, 16000, true, 0);
  r.flags = 0x2;  // looping
  return r;
}

// A decaying 80 Hz thump with a little noise, 0.15 s at 22,050 Hz.
SoundRecord Step() {
  std::vector<int16_t> pcm(3308);
  uint32_t seed = 7;
  for (std::size_t i = 0; i < pcm.size(); ++i) {
    const double t = double(i) / 22050.0;
    seed = seed * 1664525u + 1013904223u;
    const double noise = (double(seed >> 16) / 32768.0 - 1.0) * 0.3;
    pcm[i] = static_cast<int16_t>(std::lround(14000.0 * std::exp(-t * 30.0) * (std::sin(kTwoPi * 80.0 * t) + noise)));
  }
  SoundRecord r;
  r.sound = EncodeAdpcm(pcm, 22050);
  return r;
}

}  // namespace

void AddSounds(BigFileWriter& w) {
  w.AddRecord("Sound_K", kHum, {}, WriteSoundRecord(Hum()));
  w.AddRecord("Sound_K", kStep, {}, WriteSoundRecord(Step()));
}

void AddFountainHum(BigFileWriter& w, WorldRecord& world) {
  // Playing from the load; every lap restarts the message, which leaves the
  // looping hum running.
  AnimFrameRecord hum;
  hum.node = BigFileWriter::Id(DemoParticles::kFountainNode);
  hum.length = 1.0f;
  hum.flags = AnimFrameRecord::START_AT_RESET | AnimFrameRecord::PLAYING | AnimFrameRecord::ENABLED |
              AnimFrameRecord::START_STOP;
  MessageRecord play;
  play.id = kPlaySound;
  play.param = BigFileWriter::Id(kHum);
  play.param2 = kHumFlags;
  play.value = 1.0f;
  hum.notes = {{0.0f, {play}}};
  w.AddRecord("AnimFrame_K", kFountainHum, {}, WriteAnimFrameRecord(hum));
  world.anims.push_back(BigFileWriter::Id(kFountainHum));
}

}  // namespace DemoSounds
