#pragma once
// A disc folder made for one test in a temporary directory and mounted as the
// disc; removed (and the disc unmounted) at the end.
#include <cstddef>
#include <string>
#include <vector>

class TempDisc {
 public:
  TempDisc();
  ~TempDisc();
  // Writes a file under the disc (relative path, '/' separators).
  void Write(const std::string& name, const std::string& bytes);
  void Write(const std::string& name, const std::vector<unsigned char>& bytes);
  // A file of n bytes whose byte i is (i * 7 + i / 4096) & 255.
  void WritePattern(const std::string& name, std::size_t n);
  static unsigned char PatternByte(std::size_t i) { return static_cast<unsigned char>((i * 7 + i / 4096) & 255); }
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};
