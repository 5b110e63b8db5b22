/*
 * Joins the record head, the sample header and the ADPCM data into one byte vector.
 */
#include "tools/audio/SoundRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

std::vector<uint8_t> WriteSoundRecord(const SoundRecord& r) {
  std::vector<uint8_t> out;
  RecordBytes b{out};
  const std::vector<uint8_t> header = r.hasSamples ? AdpcmHeader(r.sound) : std::vector<uint8_t>();
  const std::size_t size = r.hasSamples ? header.size() + r.sound.data.size() : 0;
  b.U32(r.sound.rate);
  // The size leaves out the 10-byte head. An override, even 0, changes only this word; the real
  // bytes still follow.
  b.U32(static_cast<uint32_t>(r.sizeOverride >= 0 ? static_cast<uint64_t>(r.sizeOverride) : size));
  out.push_back(r.flags);
  out.push_back(r.spare);
  if (r.hasSamples) {
    b.Raw(header.data(), header.size());
    b.Raw(r.sound.data.data(), r.sound.data.size());
  }
  return out;
}
