/*
 * Collects resource records in memory and lays them out as one image of 2048-byte sectors.
 * AddRecord turns names into ids and hands over to AddRawRecord, whose returned index is what
 * SetLinked expects. Build derives the index list, the data area and the table from the records,
 * and Save writes the result to disk. A record keeps the same position in records_, in the table
 * and in Layout::entries, and failures are reported through error_.
 */
#include "tools/bigfile/StrFileWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "tools/bigfile/BigFileWriter.h"

namespace {

// Appends the highest byte first: 0x12345678 becomes 12 34 56 78.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// Same byte order as PutU32, but overwrites in place, so out must already hold at + 4 bytes.
void SetU32(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Rounds up: 0 bytes take no sector, 2048 take one and 2049 take two.
std::size_t Sectors(std::size_t bytes) { return (bytes + StrFileWriter::kSector - 1) / StrFileWriter::kSector; }

}  // namespace

std::size_t StrFileWriter::AddRecord(const std::string& className, const std::string& resourceName,
                                     const std::vector<std::string>& links, const std::vector<uint8_t>& data) {
  std::vector<uint32_t> ids;
  for (const std::string& l : links) ids.push_back(BigFileWriter::Id(l));
  const uint32_t name = BigFileWriter::Id(resourceName);
  return AddRawRecord(BigFileWriter::Id(className), name, BigFileWriter::LinkStream(name, ids), data);
}

std::size_t StrFileWriter::AddRawRecord(uint32_t classId, uint32_t nameId, const std::vector<uint8_t>& linkStream,
                                        const std::vector<uint8_t>& data) {
  Record r;
  r.classId = classId;
  r.nameId = nameId;
  r.links = linkStream;
  r.data = data;
  records_.push_back(std::move(r));
  return records_.size() - 1;
}

void StrFileWriter::SetLinked(std::size_t index, const std::vector<uint32_t>& linked) {
  // An index that no Add call returned is ignored without an error.
  if (index >= records_.size()) return;
  records_[index].linked = linked;
  // Kept apart from the list itself, so that an empty list still gets an index entry with count 0,
  // while an untouched record keeps indexPos -1.
  records_[index].hasLinked = true;
}

std::vector<uint8_t> StrFileWriter::Build(Layout* layout) {
  // Save judges the build by error_, so a message from an earlier call must not survive.
  error_.clear();
  const std::string version = versionSet_ ? version_ : BigFileWriter::VersionText();
  // The text shares the header sector with the fields from offset 256; this limit leaves at least
  // one zero byte after it.
  if (version.size() > 255) {
    error_ = "version text longer than 255 characters";
    return {};
  }
  Layout l;
  // The index list: for each entry with linked resources, a count then the indices.
  std::vector<uint32_t> index;
  for (const Record& r : records_) {
    Layout::Entry e;
    if (r.hasLinked) {
      // Counted in 32-bit words and pointing at the count: a first list of two resources sits at 0
      // and takes three words, so the next starts at 3.
      e.indexPos = static_cast<int32_t>(index.size());
      index.push_back(static_cast<uint32_t>(r.linked.size()));
      index.insert(index.end(), r.linked.begin(), r.linked.end());
    }
    l.entries.push_back(e);
  }
  // The data area: one record per run of whole sectors.
  std::vector<uint8_t> data;
  std::size_t largest = 0;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const Record& r = records_[i];
    // Exact, because the padding below leaves data at a whole number of sectors after each record.
    l.entries[i].first = static_cast<uint32_t>(data.size() / kSector);
    // The size excludes the 24-byte header, which is these six words.
    PutU32(data, static_cast<uint32_t>(r.links.size() + r.data.size()));
    PutU32(data, static_cast<uint32_t>(r.links.size()));
    PutU32(data, static_cast<uint32_t>(r.data.size()));
    PutU32(data, 0);
    PutU32(data, r.classId);
    PutU32(data, r.nameId);
    data.insert(data.end(), r.links.begin(), r.links.end());
    data.insert(data.end(), r.data.begin(), r.data.end());
    // Links and data of 2030 bytes make 2054 with the header, so the record is padded to two
    // sectors.
    data.resize(Sectors(data.size()) * kSector, 0);
    l.entries[i].end = static_cast<uint32_t>(data.size() / kSector);
    largest = std::max<std::size_t>(largest, l.entries[i].end - l.entries[i].first);
  }
  const std::size_t tocBytes = records_.size() * kTocEntrySize + index.size() * 4;
  l.tocSectors = static_cast<uint32_t>(Sectors(tocBytes));
  // The header takes sector 0, so the table starts at 1 and the data follows it.
  l.dataFirst = 1 + l.tocSectors;
  l.dataEnd = l.dataFirst + static_cast<uint32_t>(data.size() / kSector);
  // Buffer 0 also receives the table area.
  const std::size_t span = std::max<std::size_t>(largest, 1) * kSector;
  l.bufferSize[0] = buffers_[0] ? buffers_[0] : static_cast<uint32_t>(std::max<std::size_t>(span, l.tocSectors * kSector));
  l.bufferSize[1] = buffers_[1] ? buffers_[1] : static_cast<uint32_t>(span);

  std::vector<uint8_t> out(kSector, 0);
  std::memcpy(out.data(), version.data(), version.size());
  // These offsets are fixed; bytes 276 to 287 keep the zeros the sector was filled with.
  SetU32(out, 256, static_cast<uint32_t>(records_.size()));
  SetU32(out, 260, static_cast<uint32_t>(index.size()));
  SetU32(out, 264, l.tocSectors);
  SetU32(out, 268, l.dataFirst);
  SetU32(out, 272, l.dataEnd);
  SetU32(out, 288, l.bufferSize[0]);
  SetU32(out, 292, l.bufferSize[1]);
  for (std::size_t i = 0; i < records_.size(); ++i) {
    // Five words per entry have to match kTocEntrySize, from which the table's size was computed.
    // The sector numbers count from the data area, not from the file's start, and a missing index
    // list is stored as 0xFFFFFFFF.
    PutU32(out, 0);
    PutU32(out, records_[i].nameId);
    PutU32(out, static_cast<uint32_t>(l.entries[i].indexPos));
    PutU32(out, l.entries[i].first);
    PutU32(out, l.entries[i].end);
  }
  for (uint32_t w : index) PutU32(out, w);
  out.resize(l.dataFirst * kSector, 0);
  out.insert(out.end(), data.begin(), data.end());
  if (layout) *layout = l;
  return out;
}

bool StrFileWriter::Save(const std::string& path, Layout* layout) {
  const std::vector<uint8_t> bytes = Build(layout);
  if (!error_.empty()) return false;
  std::ofstream f(path, std::ios::binary);
  if (!f) {
    error_ = "cannot write " + path;
    return false;
  }
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}
