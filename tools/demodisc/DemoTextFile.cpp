/*
 * Lays out scripted input and console scripts as text in memory, and writes text to disk. Input
 * and Script only build strings, which the caller then hands to Write.
 */
#include "tools/demodisc/DemoTextFile.h"

#include <cstdio>
#include <fstream>

namespace DemoTextFile {

std::string Input(long frames, Pad (*at)(long)) {
  std::string text = "# frame channel held stickx sticky pointerx pointery|- accx accy accz [ext]\n";
  char line[160];
  for (long f = 0; f < frames; ++f) {
    const Pad p = at(f);
    // Nine digits carry any float exactly, so the run reads what was laid out.
    char pointer[64] = "-";
    if (p.pointerOn)
      std::snprintf(pointer, sizeof pointer, "%.9g %.9g", static_cast<double>(p.pointerX),
                    static_cast<double>(p.pointerY));
    // Holding 0x2000 with the stick fully forward in frame 7 gives "7 0 0x2000 0 1 - 0 0 1".
    std::snprintf(line, sizeof line, "%ld 0 0x%04x %.9g %.9g %s 0 0 1\n", f, p.held, static_cast<double>(p.stickX),
                  static_cast<double>(p.stickY), pointer);
    text += line;
  }
  return text;
}

std::string Script(std::string header, const std::vector<std::pair<long, std::string>>& lines) {
  long frame = 0;
  for (const auto& [at, line] : lines) {
    for (; frame < at; ++frame) header += "DeltaTime\n";
    header += line + "\n";
    // The line itself takes up a frame. Lines at 2 and 4 therefore give two DeltaTime, the first
    // line, one DeltaTime and the second line.
    ++frame;
  }
  return header;
}

bool Write(const std::filesystem::path& path, const std::string& text, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Flushing here brings out errors that would otherwise surface only when the stream closes,
  // unseen. A folder that couldn't be made also shows up as a failed write.
  if (!out.flush()) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace DemoTextFile
