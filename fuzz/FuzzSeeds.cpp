// Writes the fuzz targets' seed corpora from the demo disc:
//   fuzz_seeds DEMO_DISC_DIR CORPUS_DIR
// bigfile/: the disc's big files, and the level again with packed records;
// handlestream/: the same records as stream files; consoleinterp/: the disc's
// scripts; userdefine/: keyword texts as the tools write them; pack/: the
// disc's files packed by the engine's packer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Pack_K.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/CameraRecordWriter.h"
#include "tools/bigfile/CollisionVolRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/StrFileWriter.h"
#include "tools/bigfile/UserDefineWriter.h"
#include "tools/bigfile/WarpRecordWriter.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Reads four bytes with the highest first, so 00 00 01 04 gives 260. The caller must keep at + 4
// within the bytes.
uint32_t Get32(const Bytes& b, std::size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

Bytes ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A failed open leaves the stream in its failed state, so the write does nothing and the result is
// false.
bool WriteFile(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(out);
}

// Holds its own copies of the link and data bytes, so a record stays usable after the file's bytes
// are gone.
struct Record {
  uint32_t classId, nameId;
  Bytes links, data;
};

// The plain records of a big file written by our tools.
std::vector<Record> Records(const Bytes& file) {
  std::vector<Record> out;
  if (file.size() < BigFileWriter::kSector) return out;
  const uint32_t blocks = Get32(file, 260);
  std::size_t block = BigFileWriter::kSector;
  for (uint32_t i = 0; i < blocks && i < BigFileWriter::kMaxBlocks; ++i) {
    // The block table starts at 288 with 24 bytes an entry, so block 2 has its entry at 336: the
    // record count first, then the block's size.
    const std::size_t entry = 288 + 24 * i;
    std::size_t at = block;
    for (uint32_t r = 0; r < Get32(file, entry) && at + 24 <= file.size(); ++r) {
      const uint32_t links = Get32(file, at + 4), data = Get32(file, at + 8);
      // A record whose word at offset 12 is not zero is passed over, as is one whose links and
      // data would run past the file's end.
      if (Get32(file, at + 12) == 0 && at + 24 + links + data <= file.size()) {
        const auto* p = file.data() + at + 24;
        out.push_back({Get32(file, at + 16), Get32(file, at + 20), Bytes(p, p + links), Bytes(p + links, p + links + data)});
      }
      // Steps by the record's own size word, which leaves out the 24 header bytes, so that records
      // passed over are stepped across too: a size of 108 puts the next header 132 bytes on.
      at += 24 + Get32(file, at);
    }
    // The next block is found from the size in the table, not from where the last record ended.
    block += Get32(file, entry + 4);
  }
  return out;
}

// The kinds of record the demo disc does not hold yet, written by our tools:
// a node carrying a camera and a keyword text, a warp over it, an emitter and
// a text.
Bytes OtherKinds() {
  const auto id = [](const char* s) { return BigFileWriter::Id(s); };
  BigFileWriter w;
  CameraRecord camera;
  camera.header.name = id("KINDS_CAM");
  camera.targetNode = id("KINDS_ROOT");
  w.AddRawRecord(id("Camera_K"), id("KINDS_CAM"), CameraRecordWriter::LinkStream(camera), CameraRecordWriter::Data(camera));
  NodeRecord root;
  // The ids tie the records together: the node names the camera and the text, while the camera's
  // target and the warp's root name the node.
  root.object = id("KINDS_CAM");
  root.userDefine = id("KINDS_TEXT");
  w.AddRecord("Node_K", "KINDS_ROOT", {}, NodeRecordWriter::Write(root));
  w.AddRecord("UserDefine_K", "KINDS_TEXT", {}, WriteUserDefine("SEE_DIST 40;[NOAGENT]"));
  ObjectHeaderRecord emiter;
  emiter.name = id("KINDS_EMITER");
  w.AddRawRecord(id("Emiter_K"), id("KINDS_EMITER"), WriteObjectHeader(emiter), CollisionVolRecordWriter::Emiter({}));
  WarpRecord warp;
  warp.root = id("KINDS_ROOT");
  w.AddRecord("Warp_K", "KINDS_WARP", {}, WarpRecordWriter::Write(warp));
  w.AddRecord("Txt_K", "DB:>KINDS>T", {}, BigFileWriter::TextData("a text"));
  return w.Build();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DEMO_DISC_DIR CORPUS_DIR\n", argv[0]);
    return 2;
  }
  const fs::path disc(argv[1]), corpus(argv[2]);
  for (const char* d : {"bigfile", "handlestream", "consoleinterp", "userdefine", "pack", "program"})
    fs::create_directories(corpus / d);
  // Failures are gathered with &=, so that one bad write does not stop the remaining seeds.
  bool ok = true;
  int bigFiles = 0;
  for (const auto& e : fs::recursive_directory_iterator(disc)) {
    if (!e.is_regular_file()) continue;
    const Bytes bytes = ReadFile(e.path());
    const std::string name = e.path().filename().string();
    const std::string ext = e.path().extension().string();
    Pack_K packer(bytes.size());
    packer.Pack(bytes.data(), static_cast<long>(bytes.size()), 0);
    // A null result means there is no packed seed for this file and does not count as a failure.
    if (const unsigned char* p = packer.GetPackedData())
      ok &= WriteFile(corpus / "pack" / (name + ".pak"), Bytes(p, p + packer.GetPackedSize()));
    if (ext == ".TSC" || ext == ".tsc" || ext == ".REV") {
      ok &= WriteFile(corpus / "consoleinterp" / name, bytes);
      continue;
    }
    if (ext != ".DRV") continue;
    ++bigFiles;
    ok &= WriteFile(corpus / "bigfile" / name, bytes);
    // The whole program's target takes the file's number, then the file.
    const char* const discFiles[] = {"DEMO.DRV", "DEMOSUB.DRV", "INTRO.DRV"};
    for (unsigned char f = 0; f < 3; ++f)
      if (name == discFiles[f]) {
        // The leading byte must follow the order of kFiles in the program target, which takes it
        // modulo 3: DEMOSUB.DRV gets 1 here and is index 1 there.
        Bytes seed{f};
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        ok &= WriteFile(corpus / "program" / name, seed);
      }
    BigFileWriter packed;
    StrFileWriter stream;
    for (const Record& r : Records(bytes)) {
      packed.AddRawRecord(r.classId, r.nameId, r.links, r.data, true);
      stream.AddRawRecord(r.classId, r.nameId, r.links, r.data);
    }
    // The packed copy keeps the whole name, as in DEMO.DRV.packed, while the stream file takes the
    // stem, as in DEMO.STR.
    ok &= packed.Save((corpus / "bigfile" / (name + ".packed")).string());
    ok &= stream.Save((corpus / "handlestream" / (e.path().stem().string() + ".STR")).string());
  }
  ok &= WriteFile(corpus / "bigfile" / "KINDS.DRV", OtherKinds());
  const char* texts[] = {"SEE_DIST 40;NOAGENT", "[STARTMISSION 3];SEE_DIST 12.5;TRIGGER BOX1", ""};
  for (int i = 0; i < 3; ++i) {
    ok &= WriteFile(corpus / "userdefine" / ("text" + std::to_string(i)), WriteUserDefine(texts[i]));
    ok &= WriteFile(corpus / "userdefine" / ("terminated" + std::to_string(i)), WriteUserDefineTerminated(texts[i]));
  }
  // A disc folder without a .DRV file counts as a failure, or a wrong path would leave near-empty
  // corpora and still report success.
  if (!ok || bigFiles == 0) {
    std::fprintf(stderr, "fuzz_seeds: the corpora could not be written from %s\n", argv[1]);
    return 1;
  }
  return 0;
}
