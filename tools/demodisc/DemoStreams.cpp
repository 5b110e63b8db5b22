#include "tools/demodisc/DemoStreams.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <vector>

#include "tools/audio/StreamWriters.h"

namespace DemoStreams {
namespace {

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

// Sines of whole periods over n samples, so that the loop joins smoothly.
std::vector<int16_t> Chord(std::size_t n, std::initializer_list<double> periods) {
  std::vector<int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i) {
    double v = 0;
    for (double p : periods) v += std::sin(6.283185307 * p * double(i) / double(n));
    s[i] = static_cast<int16_t>(std::lround(7000.0 * v));
  }
  return s;
}

// A spoken-like line: a 180 Hz buzz whose loudness rises and falls three
// times a second, so its lip-sync bytes open and close.
std::vector<int16_t> Line(double seconds, uint32_t rate, double pitch) {
  const std::size_t n = static_cast<std::size_t>(seconds * rate);
  std::vector<int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    const double env = 0.5 - 0.5 * std::cos(6.283185307 * 3.0 * t);
    s[i] = static_cast<int16_t>(std::lround(14000.0 * env * std::sin(6.283185307 * pitch * t)));
  }
  return s;
}

}  // namespace

bool WriteFiles(const std::string& root, std::string& error) {
  const std::filesystem::path base(root);
  const std::size_t n = kVaiBlockSamples;
  // A major chord: 224, 280 and 336 periods in 0.896 s (250, 312.5, 375 Hz).
  const std::vector<uint8_t> music =
      WriteVai(Chord(n, {224, 336}), Chord(n, {280, 336}), 32000);
  const std::vector<uint8_t> dialogue =
      WriteSgc({{kLine1, Line(kLine1Seconds, 16000, 180), 16000}, {kLine2, Line(kLine2Seconds, 22050, 150), 22050}});
  return Write(base / kMusicFile, music, error) && Write(base / kDialogueFile, dialogue, error);
}

}  // namespace DemoStreams
