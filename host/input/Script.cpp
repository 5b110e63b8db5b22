/*
 * Reads a text of input lines and plays it back as samples by frame number. Load checks and reads
 * the file, then Parse splits it into words and stores each good line under its channel and frame.
 * Bad lines are reported and skipped without failing the load. Read looks up the line in force at
 * the current frame, so a line holds until a later one replaces it. An idle source with a single
 * default sample on channel 0 is here as well.
 */
#include "host/input/Script.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace host::input {
namespace {

bool ToLong(const std::string& word, long& out) {
  if (word.empty()) return false;
  char* end = nullptr;
  // Cleared first because strtol sets errno on overflow but does not reset it on success.
  errno = 0;
  // Base 0 accepts decimal, 0x for hexadecimal and a leading 0 for octal, so "010" reads as 8.
  const long v = std::strtol(word.c_str(), &end, 0);
  // The number must span the whole word: a NUL byte inside it ends the C
  // string early, and what follows it would otherwise pass unread.
  if (end != word.c_str() + word.size() || errno == ERANGE) return false;
  out = v;
  return true;
}

bool ToFloat(const std::string& word, float& out) {
  if (word.empty()) return false;
  char* end = nullptr;
  const float v = std::strtof(word.c_str(), &end);
  // Besides trailing characters this refuses "nan" and "inf", and numbers too large for a float,
  // which strtof turns into infinity.
  if (end != word.c_str() + word.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// What is wrong with the words of a line; empty when the sample is good.
std::string ParseWords(const std::vector<std::string>& w, long& frame, long& channel, Sample& s) {
  const bool hidden = w.size() > 5 && w[5] == "-";
  // Frame, channel, buttons, two stick words, two pointer words and three accelerations make 10. A
  // '-' replaces both pointer words and makes 9, and the extension kind may follow as one more.
  const size_t base = hidden ? 9 : 10;
  if (w.size() != base && w.size() != base + 1) return "expected 10 or 11 words (9 or 10 with the pointer '-')";
  if (!ToLong(w[0], frame) || frame < 0) return "bad frame number";
  if (!ToLong(w[1], channel) || channel < 0 || channel >= kChannels) return "bad channel (0 to 3)";
  long held = 0;
  if (!ToLong(w[2], held) || held < 0 || held > 0xFFFFFFFFL) return "bad held buttons";
  s.held = static_cast<uint32_t>(held);
  if (!ToFloat(w[3], s.stick[0]) || !ToFloat(w[4], s.stick[1])) return "bad stick";
  size_t i = 5;
  if (hidden) {
    s.pointerValid = false;
    i = 6;
  } else {
    if (!ToFloat(w[5], s.pointer[0]) || !ToFloat(w[6], s.pointer[1])) return "bad pointer";
    s.pointerValid = true;
    s.distance = 1.0f;
    i = 7;
  }
  for (int k = 0; k < 3; ++k)
    if (!ToFloat(w[i + k], s.acc[k])) return "bad acceleration";
  if (w.size() == base + 1) {
    long ext = 0;
    if (!ToLong(w[base], ext) || ext < 0 || ext > 255) return "bad extension kind (0 to 255)";
    s.extension = static_cast<uint8_t>(ext);
  }
  return {};
}

}  // namespace

bool ScriptedInput::ReadText(const std::string& path, std::string& text, std::string& error) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = "the input file '" + path + "' does not exist (expected a text file of input lines)";
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    error = "the input file '" + path + "' is a folder (expected a text file of input lines)";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "the input file '" + path + "' cannot be read";
    return false;
  }
  // Read up to one byte past the bound, so that an endless device or pipe
  // ends the read too.
  text.assign(kMaxBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  const auto got = static_cast<std::size_t>(in.gcount());
  // A file shorter than the buffer sets the end and fail bits but not bad, so this picks out real
  // read errors only.
  if (in.bad()) {
    error = "the input file '" + path + "' cannot be read";
    return false;
  }
  if (got > kMaxBytes) {
    error = "the input file '" + path + "' is larger than " + std::to_string(kMaxBytes >> 20) +
            " MiB (expected a text file of input lines)";
    return false;
  }
  text.resize(got);
  return true;
}

bool ScriptedInput::Load(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadText(path, text, error)) return false;
  Parse(text, path);
  return true;
}

void ScriptedInput::Parse(const std::string& text, const std::string& name) {
  std::istringstream lines(text);
  std::string line;
  // Blank and comment lines are counted too, so the number in a message matches the line in the
  // file.
  for (long number = 1; std::getline(lines, line); ++number) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty() || w[0][0] == '#') continue;
    long frame = 0, channel = 0;
    Sample s;
    const std::string why = ParseWords(w, frame, channel, s);
    if (!why.empty()) {
      problems_.push_back(name + ":" + std::to_string(number) + ": " + why + ", line skipped");
      std::fprintf(stderr, "kalvu: %s\n", problems_.back().c_str());
      continue;
    }
    // Lines may come in any order; a second line for the same channel and frame replaces the
    // first.
    lines_[channel][frame] = s;
  }
}

int ScriptedInput::Read(int channel, Sample* out, int max) {
  if (channel < 0 || channel >= kChannels || max < 1) return 0;
  const auto& lines = lines_[channel];
  // Finds the first line after the current frame, so the one before it is in force. With lines at
  // 0 and 60, frame 45 uses the line of 0 and frame 60 its own. Before a channel's first line,
  // channel 0 gives a default sample and the others do not answer.
  auto next = lines.upper_bound(frame_);
  if (next == lines.begin()) {
    if (channel != 0) return 0;
    *out = Sample();
    return 1;
  }
  *out = std::prev(next)->second;
  return 1;
}

int IdleInput::Read(int channel, Sample* out, int max) {
  if (channel != 0 || max < 1) return 0;
  *out = Sample();
  return 1;
}

}  // namespace host::input
