#pragma once
// An internal-memory folder made for one test in a temporary directory and
// named as the run's --flash folder; at the end the flash is unmounted, its
// faults and quotas cleared, and the folder removed.
#include <cstdint>
#include <string>
#include <vector>

class TempFlash {
 public:
  TempFlash();
  ~TempFlash();
  TempFlash(const TempFlash&) = delete;
  TempFlash& operator=(const TempFlash&) = delete;
  const std::string& Root() const { return root_; }
  // The bytes of a file under the folder (empty when there is none).
  std::vector<uint8_t> Read(const std::string& name) const;
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  // The names in the folder, sorted, temporary files included.
  std::vector<std::string> List() const;

 private:
  std::string root_;
};
