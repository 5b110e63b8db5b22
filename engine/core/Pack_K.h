#pragma once
// The engine's own compressor: LZ77 in groups of 30 items under one 32-bit
// flag word, each group choosing one of four splits of a 16-bit match word
// between length and distance. Pack_K is meant for building data; UnPack_K is
// a single forward pass, fast enough to run while a level streams in.
//
// Stream: unpacked size and packed size (little-endian, the packed size
// counts the 8-byte header), then the groups.
#include <cstdint>

#include "engine/core/Memory_K.h"

class UnPack_K : public MemObject_K {
 public:
  static constexpr unsigned long kHeaderSize = 8;

  // Decodes at once, trusting the header's sizes for the extent of the input
  // and of out. With a null out the unpacked size is allocated and owned.
  UnPack_K(const unsigned char* packed, unsigned char* out);
  // Decodes at once, reading at most available bytes of packed and writing at
  // most capacity bytes to out (ignored when out is null). Every match and
  // every read is checked; a stream that does not fit fails.
  UnPack_K(const unsigned char* packed, unsigned long available, unsigned char* out, unsigned long capacity);
  ~UnPack_K();
  UnPack_K(const UnPack_K&) = delete;
  UnPack_K& operator=(const UnPack_K&) = delete;

  unsigned long GetUnPackedSize() const { return unpackedSize_; }
  unsigned long GetPackedSize() const { return packedSize_; }
  unsigned char* GetUnPackedData() const { return out_; }
  // False when the stream was refused or broken; the output then holds
  // whatever was decoded before the fault.
  bool IsValid() const { return valid_; }

  // Reads the two header words; false when fewer than 8 bytes are available.
  static bool ReadHeader(const unsigned char* packed, unsigned long available, unsigned long& unpacked,
                         unsigned long& packedSize);

 private:
  void Decode(const unsigned char* packed, unsigned long available, unsigned char* out, unsigned long capacity);
  bool DecodeRS(const unsigned char* in, const unsigned char* inEnd);

  unsigned char* out_ = nullptr;
  unsigned long unpackedSize_ = 0;
  unsigned long packedSize_ = 0;
  bool owned_ = false;
  bool valid_ = false;
};

class Pack_K : public MemObject_K {
 public:
  static constexpr long kWindow = 32768;
  static constexpr long kItems = 30;

  // capacity: the largest input Pack will take.
  explicit Pack_K(unsigned long capacity);
  ~Pack_K();
  Pack_K(const Pack_K&) = delete;
  Pack_K& operator=(const Pack_K&) = delete;

  void Init(unsigned long capacity);
  void Flush();
  // Encodes size bytes (chunk 0: one chunk) into the output buffer; returns
  // the percentage saved. Nothing happens (and 0 is returned) when a buffer is
  // missing or size exceeds the capacity.
  long Pack(const unsigned char* data, long size, long chunk);
  unsigned long GetPackedSize() const { return packedSize_; }
  const unsigned char* GetPackedData() const { return out_; }

 private:
  // One mode's tentative encoding of the next group.
  struct Packet {
    long a = 0;        // mode + 2
    long covered = 0;  // input bytes the group covers
    long items = 0;
    long groups = 0;
    int16_t code[kItems];  // -1 literal, else length - 3
    uint16_t value[kItems];
  };

  bool EncodeRS(long chunk);
  bool EncodePacket(Packet& p, long pos);
  void Enter(long pos);
  long FindMatch(long pos, long maxLen, long maxDist, long& distance) const;
  void Emit(const Packet& p);

  int32_t* nodes_ = nullptr;  // older position of each window slot
  int32_t* heads_ = nullptr;  // newest position per pair of bytes, -1 when none
  long entered_ = 0;          // positions below this are in the chains
  Packet packets_[4];
  long chunkStart_ = 0, chunkEnd_ = 0;
  const unsigned char* in_ = nullptr;
  unsigned char* out_ = nullptr;
  unsigned long outCapacity_ = 0;
  unsigned long capacity_ = 0;
  unsigned long inSize_ = 0;
  unsigned long packedSize_ = 0;
};
