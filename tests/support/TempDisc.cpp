/*
 * Makes a uniquely named temporary folder, mounts it as the disc and fills it through one binary
 * write that the other writers share.
 */
#include "tests/support/TempDisc.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/disc/Disc.h"

namespace fs = std::filesystem;

TempDisc::TempDisc() {
  std::string tmpl = (fs::temp_directory_path() / "kalvu-disc-XXXXXX").string();
  root_ = mkdtemp(tmpl.data());
  host::disc::Init(root_.c_str());
}

TempDisc::~TempDisc() {
  host::disc::Shut();
  // With an error code, a failed removal is not thrown out of the destructor.
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void TempDisc::Write(const std::string& name, const std::string& bytes) {
  fs::path p = fs::path(root_) / name;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempDisc::Write(const std::string& name, const std::vector<unsigned char>& bytes) {
  Write(name, std::string(bytes.begin(), bytes.end()));
}

// The i / 4096 term tells blocks apart: byte 0 is 0, while byte 4096 is (28672 + 1) & 255 = 1.
void TempDisc::WritePattern(const std::string& name, std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(PatternByte(i));
  Write(name, bytes);
}
