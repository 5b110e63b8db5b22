/*
 * Gathers records into blocks and lays them out as one big file: a header sector with the version
 * text and the block table, then the blocks, each padded to whole sectors. The Add methods keep
 * record data unpacked and use its stored size only to decide where a block ends; Build packs and
 * encodes everything, and Save writes the result. Failures of Build and Save leave their reason in
 * error_, which the next Build clears.
 */
#include "tools/bigfile/BigFileWriter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Name_K.h"
#include "engine/core/Pack_K.h"

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void SetU32(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Rounds up to a multiple of to: 5 in steps of 4 gives 8. Zero stays zero.
std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Gives an empty vector when the packer has no packed data to hand out.
std::vector<uint8_t> PackBytes(const std::vector<uint8_t>& data) {
  Pack_K packer(data.size());
  packer.Pack(data.data(), static_cast<long>(data.size()), 0);
  const unsigned char* p = packer.GetPackedData();
  return p ? std::vector<uint8_t>(p, p + packer.GetPackedSize()) : std::vector<uint8_t>();
}

}  // namespace

// The number follows the constant in ClassManager_K and is padded to two digits.
std::string BigFileWriter::VersionText() {
  char number[64];
  std::snprintf(number, sizeof number, "v1.%02d%s%s", ClassManager_K::kBFVersion, ".63", ".01");
  return std::string(number) + " - Tyrno Studio - Unified Parallel Workflow";
}

uint32_t BigFileWriter::Id(const std::string& name) { return Name_K(name.c_str()).id; }

std::vector<uint8_t> BigFileWriter::LinkStream(uint32_t nameId, const std::vector<uint32_t>& links) {
  std::vector<uint8_t> out;
  PutU32(out, nameId);
  PutU32(out, static_cast<uint32_t>(links.size()));
  for (uint32_t id : links) PutU32(out, id);
  return out;
}

// A length word and the characters, with no terminator; empty text is the four zero bytes of its
// length.
std::vector<uint8_t> BigFileWriter::TextData(const std::string& text) {
  std::vector<uint8_t> out(4 + text.size());
  const uint32_t n = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(n >> (24 - 8 * i));
  if (n) std::memcpy(out.data() + 4, text.data(), n);
  return out;
}

// Opens a new block when there is none, when the last is closed or when the record would push it
// past maxBlock_. A block without records takes any size, so an oversized record gets in rather
// than opening blocks without end.
BigFileWriter::Block& BigFileWriter::Current(std::size_t recordBytes) {
  if (blocks_.empty() || blocks_.back().closed ||
      (!blocks_.back().records.empty() && blocks_.back().bytes + recordBytes > maxBlock_))
    blocks_.emplace_back();
  return blocks_.back();
}

void BigFileWriter::AddRecord(const std::string& className, const std::string& resourceName,
                              const std::vector<std::string>& links, const std::vector<uint8_t>& data, bool packed) {
  std::vector<uint32_t> ids;
  for (const std::string& l : links) ids.push_back(Id(l));
  const uint32_t name = Id(resourceName);
  AddRawRecord(Id(className), name, LinkStream(name, ids), data, packed);
}

// Takes the ids and the link stream as given, without checking that they agree.
void BigFileWriter::AddRawRecord(uint32_t classId, uint32_t nameId, const std::vector<uint8_t>& linkStream,
                                 const std::vector<uint8_t>& data, bool packed) {
  Record r;
  r.classId = classId;
  r.nameId = nameId;
  r.links = linkStream;
  r.data = data;
  r.packed = packed;
  // Packs only to learn the stored size; Build packs again from the plain data, whose length it
  // also writes.
  const std::size_t stored = packed ? PackBytes(data).size() : data.size();
  Block& b = Current(kHeaderSize + linkStream.size() + stored);
  b.bytes += kHeaderSize + linkStream.size() + stored;
  b.records.push_back(std::move(r));
}

// Closes the last block, so the next record opens another. Called twice in a row, it adds an empty
// closed block, which Build writes as padding.
void BigFileWriter::NewBlock() {
  if (blocks_.empty() || blocks_.back().closed)
    blocks_.emplace_back();
  blocks_.back().closed = true;
}

std::size_t BigFileWriter::RecordCount() const {
  std::size_t n = 0;
  for (const Block& b : blocks_) n += b.records.size();
  return n;
}

std::vector<uint8_t> BigFileWriter::Build(Layout* layout) {
  error_.clear();
  if (blocks_.size() > kMaxBlocks) {
    error_ = "more than 73 blocks: raise the block size";
    return {};
  }
  // The text must leave at least one zero byte before the fields at offset 256.
  if (version_.size() > 255) {
    error_ = "version text longer than 255 characters";
    return {};
  }
  // Encode every block's records first: the block sizes and the unpack room
  // go into the header.
  std::vector<std::vector<uint8_t>> encoded(blocks_.size());
  std::vector<std::vector<std::size_t>> recordAt(blocks_.size());
  std::size_t unpackRoom = 0;
  bool anyPacked = false;
  for (std::size_t bi = 0; bi < blocks_.size(); ++bi) {
    std::vector<uint8_t>& out = encoded[bi];
    for (const Record& r : blocks_[bi].records) {
      const std::vector<uint8_t> stored = r.packed ? PackBytes(r.data) : r.data;
      if (r.packed) {
        anyPacked = true;
        if (r.data.size() > unpackRoom) unpackRoom = r.data.size();
      }
      // Positions are relative to the block here, as its place in the file is known only once the
      // blocks before it are laid down.
      recordAt[bi].push_back(out.size());
      PutU32(out, static_cast<uint32_t>(r.links.size() + stored.size()));
      PutU32(out, static_cast<uint32_t>(r.links.size()));
      PutU32(out, static_cast<uint32_t>(r.data.size()));
      PutU32(out, r.packed ? 1u : 0u);
      PutU32(out, r.classId);
      PutU32(out, r.nameId);
      out.insert(out.end(), r.links.begin(), r.links.end());
      out.insert(out.end(), stored.begin(), stored.end());
    }
    // RoundUp keeps 0 at 0, so an empty block is counted as 1 byte to fill a whole sector.
    out.resize(RoundUp(out.size() ? out.size() : 1, kSector), 0);
  }
  const bool prealloc = anyPacked || forcePrealloc_;
  unpackRoom = RoundUp(unpackRoom, kSector);
  std::size_t bufferSize[2] = {0, 0};
  if (prealloc) {
    for (std::size_t bi = 0; bi < encoded.size(); ++bi) {
      // Even and odd blocks use separate buffer sizes, each fitting its largest block plus the
      // unpack room. With one sector of room, blocks of 4, 6 and 8 sectors need buffers of 9 and
      // 7.
      const std::size_t need = unpackRoom + encoded[bi].size();
      if (need > bufferSize[bi & 1]) bufferSize[bi & 1] = need;
    }
  }

  std::vector<uint8_t> file(kSector, 0);
  std::copy(version_.begin(), version_.end(), file.begin());
  SetU32(file, 256, prealloc ? 1u : 0u);
  SetU32(file, 260, static_cast<uint32_t>(encoded.size()));
  SetU32(file, 264, static_cast<uint32_t>(bufferSize[0]));
  SetU32(file, 268, static_cast<uint32_t>(bufferSize[1]));
  // Reached only after the checks above, so a failed Build leaves the caller's layout untouched.
  if (layout) {
    *layout = Layout();
    layout->unpackRoom = prealloc ? unpackRoom : 0;
  }
  for (std::size_t bi = 0; bi < encoded.size(); ++bi) {
    // Entries take 24 bytes from offset 288, so 73 of them end at 2040. The words not set here
    // stay zero.
    const std::size_t entry = 288 + bi * 24;
    SetU32(file, entry, static_cast<uint32_t>(blocks_[bi].records.size()));
    SetU32(file, entry + 4, static_cast<uint32_t>(encoded[bi].size()));
    SetU32(file, entry + 12, prealloc ? static_cast<uint32_t>(unpackRoom) : 0u);
    if (layout) {
      Layout::Block lb;
      // Must be read before the block is appended, while the file size is still the block's start.
      lb.offset = file.size();
      lb.size = encoded[bi].size();
      for (std::size_t at : recordAt[bi]) lb.records.push_back(file.size() + at);
      layout->blocks.push_back(std::move(lb));
    }
    file.insert(file.end(), encoded[bi].begin(), encoded[bi].end());
  }
  return file;
}

bool BigFileWriter::SaveUnder(const std::string& root, const std::string& path, std::string& error) {
  // An absolute path replaces root instead of being joined to it.
  const std::string full = (std::filesystem::path(root) / path).string();
  if (Save(full)) return true;
  error = "cannot write " + full + ": " + Error();
  return false;
}

bool BigFileWriter::Save(const std::string& path, Layout* layout) {
  const std::vector<uint8_t> bytes = Build(layout);
  // A successful Build returns at least the header sector, so empty means failure, with error_
  // already set.
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Also catches a file that did not open, since writing to such a stream leaves it failed.
  if (!out) {
    error_ = "cannot write " + path;
    return false;
  }
  return true;
}
