// Writes the demo disc: demodisc OUTPUT_DIR USER_TSC
#include <cstdio>
#include <string>

#include "tools/demodisc/DemoLevel.h"

int main(int argc, char** argv) {
  // Exit codes: 2 for a wrong argument count, before anything is written, 1 when WriteDisc fails,
  // 0 when the disc is written.
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR USER_TSC\n", argv[0]);
    return 2;
  }
  std::string error;
  if (!DemoLevel::WriteDisc(argv[1], argv[2], error)) {
    std::fprintf(stderr, "demodisc: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
