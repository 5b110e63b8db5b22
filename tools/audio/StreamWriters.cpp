/*
 * Builds both stream files in memory on top of EncodeAdpcm. Each writer starts with a zeroed index
 * or header of fixed size, fills its fields in place through the Put helpers and appends the sound
 * data behind it. The tables inside that area lie end to end, so the entry limits and the offsets
 * depend on each other.
 */
#include "tools/audio/StreamWriters.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Name_K.h"
#include "tools/audio/AdpcmEncoder.h"
#include "tools/bigfile/RecordBytes.h"

namespace {

// Overwrites bytes that must already exist; the vector is not grown.
void PutU32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void PutU16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
void PutCoefs(std::vector<uint8_t>& b, std::size_t at, const int16_t coefs[16]) {
  for (int k = 0; k < 16; ++k) PutU16(b, at + 2 * k, static_cast<uint16_t>(coefs[k]));
}

}  // namespace

std::vector<uint8_t> LipSyncBytes(const std::vector<int16_t>& pcm, uint32_t rate) {
  std::vector<uint8_t> out;
  if (rate == 0) return out;
  // Rounds up, so a partial last slice gets its byte: 1067 samples at 32000 Hz give 2.
  const std::size_t count = (pcm.size() * 30 + rate - 1) / rate;
  for (std::size_t i = 0; i < count; ++i) {
    // Each slice ends where the next begins, so the rounding loses no samples: at 32000 Hz the
    // bounds are 0, 1066, 2133, 3200.
    const std::size_t from = i * rate / 30, to = std::min(pcm.size(), (i + 1) * rate / 30);
    int peak = 0;
    for (std::size_t s = from; s < to; ++s) peak = std::max(peak, std::abs(int(pcm[s])));
    out.push_back(static_cast<uint8_t>(std::min(255, peak * 255 / 32767)));
  }
  return out;
}

std::vector<uint8_t> WriteSgc(const std::vector<DialogueLine>& lines) {
  std::vector<uint8_t> out(kSgcIndexBytes, 0);
  // Lines past the limit are dropped. With 1023 entries the index ends at 0x4000, the coefficients
  // at 0xBFE0 and the first scale table at 0xC7DE, each where the next table starts.
  const std::size_t n = std::min(lines.size(), kSgcMaxEntries);
  PutU32(out, 0, kSgcMagic);
  PutU32(out, 4, static_cast<uint32_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const DialogueLine& line = lines[i];
    const AdpcmSound s = EncodeAdpcm(line.pcm, line.rate);
    const std::vector<uint8_t> lips = LipSyncBytes(line.pcm, line.rate);
    const std::size_t e = SgcEntryOffset(i);
    PutU32(out, e, Name_K::GetID((line.name + ".DSP").c_str()));
    PutU16(out, e + 4, static_cast<uint16_t>(line.rate));
    PutU16(out, e + 6, static_cast<uint16_t>(lips.size()));
    // The data offset counts from the start of the file and is the current end of out, so it must
    // be taken before the lip-sync bytes are appended.
    PutU32(out, e + 8, static_cast<uint32_t>(out.size()));
    PutU32(out, e + 12, static_cast<uint32_t>(lips.size() + s.data.size()));
    PutCoefs(out, 0x4000 + 32 * i, s.coefs);
    PutU16(out, 0xBFE0 + 2 * i, s.predScale);
    PutU16(out, 0xC7DE + 2 * i, s.loopPredScale);
    out.insert(out.end(), lips.begin(), lips.end());
    out.insert(out.end(), s.data.begin(), s.data.end());
  }
  return out;
}

std::vector<uint8_t> WriteVai(const std::vector<int16_t>& left, const std::vector<int16_t>& right, uint32_t rate,
                              const std::vector<VaiMarker>& markers) {
  // The voices jump between blocks, starting each with an empty history.
  const std::size_t fresh = kVaiBlock / 8;
  AdpcmSound ch[2] = {EncodeAdpcm(left, rate, false, 0, fresh), EncodeAdpcm(right, rate, false, 0, fresh)};
  const std::size_t blocks = (std::max(ch[0].data.size(), ch[1].data.size()) + kVaiBlock - 1) / kVaiBlock;
  // Gives both channels the same length, which the interleaving below relies on. A zero frame
  // header selects pair 0, which the encoder keeps at (0, 0), so the padding decodes to silence.
  for (AdpcmSound& c : ch) c.data.resize(blocks * kVaiBlock, 0);
  std::vector<uint8_t> out(kVaiHeaderBytes, 0);
  // 2048 markers of 8 bytes from 0x4C end at 0x404C, where the predictor scales follow; further
  // markers are dropped.
  const std::size_t nm = std::min(markers.size(), kVaiMaxMarkers);
  PutU32(out, 0, rate);
  PutU32(out, 4, static_cast<uint32_t>(2 * blocks * kVaiBlock));
  PutU32(out, 8, static_cast<uint32_t>(nm));
  PutCoefs(out, 0x0C, ch[0].coefs);
  PutCoefs(out, 0x2C, ch[1].coefs);
  for (std::size_t i = 0; i < nm; ++i) {
    PutU32(out, 0x4C + 8 * i, Name_K::GetID(markers[i].name.c_str()));
    PutU32(out, 0x4C + 8 * i + 4, markers[i].offset);
  }
  PutU16(out, 0x404C, ch[0].predScale);
  PutU16(out, 0x404E, ch[1].predScale);
  // The order is left block 0, right block 0, left block 1 and so on.
  for (std::size_t b = 0; b < blocks; ++b)
    for (const AdpcmSound& c : ch)
      out.insert(out.end(), c.data.begin() + std::ptrdiff_t(b * kVaiBlock),
                 c.data.begin() + std::ptrdiff_t((b + 1) * kVaiBlock));
  return out;
}
