#pragma once
// Writers of the two streamed formats: the dialogue big file (".SGC": an
// index of mono lines, each line's lip-sync bytes followed by its ADPCM) and
// the stereo music piece (".VAI": a header with markers, then the two
// channels interleaved in 16 KB blocks). Both big-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DialogueLine {
  std::string name;  // the line's name; the index holds the id of name + ".DSP"
  std::vector<int16_t> pcm;
  uint32_t rate = 32000;
};

constexpr uint32_t kSgcMagic = 0x103EB;
constexpr std::size_t kSgcIndexBytes = 0xD000;
constexpr std::size_t kSgcMaxEntries = 1023;
constexpr std::size_t kVaiHeaderBytes = 0x4060;
constexpr std::size_t kVaiMaxMarkers = 2048;
constexpr std::size_t kVaiBlock = 16384;
// A channel of a whole number of blocks loops without a silent tail.
constexpr std::size_t kVaiBlockSamples = kVaiBlock / 8 * 14;

// One lip-sync byte per 1/30 s: the peak of the signal's envelope in that
// slice, 0 silent to 255 at full scale.
std::vector<uint8_t> LipSyncBytes(const std::vector<int16_t>& pcm, uint32_t rate);
std::vector<uint8_t> WriteSgc(const std::vector<DialogueLine>& lines);

struct VaiMarker {
  std::string name;
  uint32_t offset = 0;
};
// Each channel is padded with silent frames to whole 16 KB blocks.
std::vector<uint8_t> WriteVai(const std::vector<int16_t>& left, const std::vector<int16_t>& right, uint32_t rate,
                              const std::vector<VaiMarker>& markers = {});
// Where entry i of a dialogue index starts, for tests that spoil it.
constexpr std::size_t SgcEntryOffset(std::size_t i) { return 0x10 + 16 * i; }
