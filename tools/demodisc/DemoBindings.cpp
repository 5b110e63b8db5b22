#include "tools/demodisc/DemoBindings.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace DemoBindings {

std::string Text() {
  std::ostringstream s;
  s << "// Input bindings of the demo disc: action, then one or two controls.\n";
  for (const Binding& b : kBindings) {
    s << "InputDefAdd " << b.action << " " << b.first;
    if (b.second) s << " " << b.second;
    s << "\n";
  }
  return s.str();
}

bool WriteFile(const std::string& root, std::string& error) {
  const std::filesystem::path path = std::filesystem::path(root) / kFile;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out << Text();
  if (!out.flush()) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace DemoBindings
