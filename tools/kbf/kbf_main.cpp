// kbf: builds a big file from files on the host.
//   kbf OUT.DRV [--block-size BYTES] [--pack] [--text] CLASS NAME FILE ...
// --pack and --text apply to the entries that follow them: --text stores the
// file as a text resource (its size, then its bytes), --pack packs the data.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/bigfile/BigFileWriter.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: kbf OUT.DRV [--block-size BYTES] [--pack] [--text] CLASS NAME FILE ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  BigFileWriter writer;
  bool pack = false, text = false;
  for (int i = 2; i < argc;) {
    const std::string a = argv[i];
    if (a == "--pack") {
      pack = true, ++i;
    } else if (a == "--text") {
      text = true, ++i;
    } else if (a == "--block-size" && i + 1 < argc) {
      writer.SetMaxBlockSize(std::strtoul(argv[i + 1], nullptr, 10));
      i += 2;
    } else if (i + 2 < argc) {
      std::ifstream in(argv[i + 2], std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "kbf: cannot read %s\n", argv[i + 2]);
        return 1;
      }
      std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text) data = BigFileWriter::TextData(std::string(data.begin(), data.end()));
      writer.AddRecord(argv[i], argv[i + 1], {}, data, pack);
      i += 3;
    } else {
      return Usage();
    }
  }
  if (!writer.Save(argv[1])) {
    std::fprintf(stderr, "kbf: %s\n", writer.Error().c_str());
    return 1;
  }
  std::printf("kbf: %s: %zu resources\n", argv[1], writer.RecordCount());
  return 0;
}
