/*
 * Writes the demo disc's videos below a root folder: flat pictures with sine tones as sound. Each
 * spec carries a draw callback and its tracks, and Write hands it to the encoder. The strap has to
 * be encoded before the copying loop, which reads it back from disc.
 */
#include "tools/demodisc/DemoMovies.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "tools/movie/MovieWriter.h"

namespace DemoMovies {

namespace {

// One channel of 16-bit samples with a peak of 6000, well inside the limit of 32767, so rounding
// can't overflow.
std::vector<int16_t> Tone(double seconds, int rate, double hz) {
  std::vector<int16_t> s(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(std::lround(6000.0 * std::sin(6.283185307 * hz * double(i) / rate)));
  return s;
}

bool Write(const std::filesystem::path& path, const MovieSpec& spec, std::string& error) {
  std::filesystem::create_directories(path.parent_path());
  return WriteMovie(path.string(), spec, &error);
}

}  // namespace

bool WriteFiles(const std::string& root, std::string& error) {
  const std::filesystem::path base(root);
  MovieSpec caution;
  caution.width = kCautionWidth;
  caution.height = kCautionHeight;
  caution.frameRate = 30;
  // 60 frames at 30 a second last 2 s, the length of the tones below; change them together.
  caution.frames = 60;
  caution.draw = [](int, host::movie::Picture& p) { FillPicture(p, kCautionYuv[0], kCautionYuv[1], kCautionYuv[2]); };
  // One track a language pair: the player picks by the movie language.
  caution.tracks = {Tone(2.0, caution.sampleRate, 330), Tone(2.0, caution.sampleRate, 440)};
  MovieSpec strap;
  strap.width = kStrapWidth;
  strap.height = kStrapHeight;
  strap.frameRate = 30;
  strap.frames = 30;
  strap.draw = [](int, host::movie::Picture& p) { FillPicture(p, kStrapYuv[0], kStrapYuv[1], kStrapYuv[2]); };
  strap.tracks = {Tone(1.0, strap.sampleRate, 262)};
  if (!Write(base / kCautionNtsc, caution, error) || !Write(base / kCautionPal, caution, error) ||
      !Write(base / kStrapFile, strap, error))
    return false;
  // Encoded once; the chooser's copies are the same file.
  for (const char* chosen : kStrapChosen) {
    const std::filesystem::path to = base / chosen;
    std::error_code ec;
    std::filesystem::create_directories(to.parent_path(), ec);
    // The copy resets ec, yet a folder that couldn't be made still shows, since the copy into it
    // fails too.
    std::filesystem::copy_file(base / kStrapFile, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      error = "cannot write " + to.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace DemoMovies
