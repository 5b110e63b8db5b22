#include "host/disc/Disc.h"

#include <filesystem>
#include <string>

namespace host::disc {
namespace {
std::string gRoot;
}

bool Init(const char* root) {
  gRoot = root ? root : "";
  std::error_code ec;
  return std::filesystem::is_directory(gRoot, ec);
}

void Shut() { gRoot.clear(); }
const char* Root() { return gRoot.c_str(); }

}  // namespace host::disc
