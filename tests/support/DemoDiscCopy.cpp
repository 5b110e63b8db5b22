/*
 * Gives each test its own copy of a demo disc while writing a disc only once per distinct start-up
 * script. WriteDemoDisc reads the script, looks up its whole text in the process-wide cache, has
 * the cache write the disc on a miss, and copies the result into the test's folder.
 */
#include "tests/support/DemoDiscCopy.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <unistd.h>

#include "tools/demodisc/DemoLevel.h"

namespace {

namespace fs = std::filesystem;

// The discs written so far in this process, by the contents of their
// start-up script; removed when the process ends.
class DiscCache {
 public:
  ~DiscCache() {
    std::error_code ec;
    if (!base_.empty()) fs::remove_all(base_, ec);
  }

  const fs::path* Find(const std::string& script) const {
    auto it = discs_.find(script);
    return it == discs_.end() ? nullptr : &it->second;
  }

  const fs::path* Write(const std::string& script, const std::string& userTsc, std::string& error) {
    if (base_.empty()) {
      // mkdtemp fills in the X's in place, so it needs a writable string; base_ is set only on
      // success.
      std::string pattern = (fs::temp_directory_path() / "kalvu-demo-discs-XXXXXX").string();
      if (!mkdtemp(pattern.data())) {
        error = "cannot make a folder for the demo discs";
        return nullptr;
      }
      base_ = pattern;
    }
    // The first disc goes into folder 0, the second into 1; a failed write adds no entry, so its
    // number is used again.
    fs::path dir = base_ / std::to_string(discs_.size());
    if (!DemoLevel::WriteDisc(dir.string(), userTsc, error)) return nullptr;
    // Map elements stay put on later inserts, so this pointer remains good while the cache lives.
    return &discs_.emplace(script, dir).first->second;
  }

 private:
  fs::path base_;
  std::map<std::string, fs::path> discs_;
};

DiscCache& Cache() {
  static DiscCache cache;
  return cache;
}

}  // namespace

bool WriteDemoDisc(const std::string& root, const std::string& userTsc, std::string& error) {
  std::ifstream in(userTsc, std::ios::binary);
  if (!in) {
    error = "cannot read " + userTsc;
    return false;
  }
  const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const fs::path* disc = Cache().Find(script);
  if (!disc) disc = Cache().Write(script, userTsc, error);
  if (!disc) return false;
  std::error_code ec;
  fs::create_directories(root, ec);
  if (!ec)
    fs::copy(*disc, root, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) {
    error = "cannot copy the demo disc into " + root + ": " + ec.message();
    return false;
  }
  return true;
}
