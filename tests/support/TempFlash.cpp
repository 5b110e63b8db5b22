/*
 * Points the host's flash option at a fresh temporary folder and lets a test read, write and list
 * files there directly, past the flash layer. The folder's path is the shared state: it goes into
 * the options on construction and is matched against them on destruction.
 */
#include "tests/support/TempFlash.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/flash/Flash.h"
#include "host/os/Options.h"

namespace fs = std::filesystem;

TempFlash::TempFlash() {
  std::string tmpl = (fs::temp_directory_path() / "kalvu-flash-XXXXXX").string();
  // If no folder can be made, root_ stays empty and the destructor has nothing to remove.
  if (mkdtemp(tmpl.data())) root_ = tmpl;
  host::Options o = host::GetOptions();
  o.flash = root_;
  host::SetOptions(o);
}

TempFlash::~TempFlash() {
  host::flash::Shut();
  host::flash::ClearFaults();
  host::flash::SetQuotas(host::flash::Quotas{});
  host::Options o = host::GetOptions();
  // The option is cleared just when it still names this folder, so a path set since then survives.
  if (o.flash == root_) {
    o.flash.clear();
    host::SetOptions(o);
  }
  std::error_code ec;
  if (!root_.empty()) fs::remove_all(root_, ec);
}

std::vector<uint8_t> TempFlash::Read(const std::string& name) const {
  std::ifstream in(fs::path(root_) / name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void TempFlash::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  fs::path p = fs::path(root_) / name;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> TempFlash::List() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(root_, ec)) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so sorting makes lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}
