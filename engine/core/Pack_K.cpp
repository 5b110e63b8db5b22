/*
 * Packs a buffer into groups of up to 30 literals or back references, and unpacks such a stream.
 * EncodeRS tries the next group in up to four modes with EncodePacket, which enters positions into
 * the byte-pair chains and searches them with FindMatch; Emit then writes the chosen attempt. Both
 * directions share one layout: item flags from bit 31 down, the mode in the two lowest bits, and
 * match words split at bit 14 minus the mode. Pack needs the buffers that Init allocates, while
 * UnPack_K does all its work in the constructor and reports through IsValid.
 */
#include "engine/core/Pack_K.h"

#include <cstring>

namespace {

uint32_t GetLE32(const unsigned char* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void PutLE32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// The largest group: a flag word and 30 match words.
constexpr unsigned long kMaxGroupIn = 4 + 2 * Pack_K::kItems;
// The most a group can write (30 matches of the longest length) and the
// overshoot of a word-wise match copy.
constexpr unsigned long kMaxGroupOut = Pack_K::kItems * 34 + 8;

}  // namespace

// ---------------------------------------------------------------------------

bool UnPack_K::ReadHeader(const unsigned char* packed, unsigned long available, unsigned long& unpacked,
                          unsigned long& packedSize) {
  unpacked = packedSize = 0;
  if (!packed || available < kHeaderSize) return false;
  unpacked = GetLE32(packed);
  packedSize = GetLE32(packed + 4);
  return true;
}

UnPack_K::UnPack_K(const unsigned char* packed, unsigned char* out) {
  unsigned long u = 0, p = 0;
  if (!ReadHeader(packed, kHeaderSize, u, p)) return;
  Decode(packed, p, out, u);
}

UnPack_K::UnPack_K(const unsigned char* packed, unsigned long available, unsigned char* out, unsigned long capacity) {
  Decode(packed, available, out, capacity);
}

UnPack_K::~UnPack_K() {
  if (owned_ && out_) K_Free(out_);
}

void UnPack_K::Decode(const unsigned char* packed, unsigned long available, unsigned char* out,
                      unsigned long capacity) {
  if (!ReadHeader(packed, available, unpackedSize_, packedSize_)) return;
  if (packedSize_ < kHeaderSize || packedSize_ > available) return;
  if (!out) {
    // An unpacked size of 0 still asks for one byte, so an empty stream gets a buffer too.
    out = static_cast<unsigned char*>(K_Alloc(unpackedSize_ ? unpackedSize_ : 1, "UnPack_K", __FILE__, __LINE__, 4));
    if (!out) return;
    owned_ = true;
    capacity = unpackedSize_;
  }
  out_ = out;
  // out_ is already set here, so a refused stream still gives a pointer from GetUnPackedData;
  // callers must ask IsValid.
  if (unpackedSize_ > capacity) return;
  valid_ = DecodeRS(packed + kHeaderSize, packed + packedSize_);
}

bool UnPack_K::DecodeRS(const unsigned char* in, const unsigned char* inEnd) {
  unsigned char* const start = out_;
  unsigned char* o = out_;
  unsigned char* const end = out_ + unpackedSize_;
  // The output size ends the loop, not the input: the last group may hold fewer than 30 items, and
  // an unpacked size of 0 succeeds without reading a flag word.
  while (o < end) {
    if (inEnd - in < 4) return false;
    uint32_t flags = (uint32_t{in[0]} << 24) | (uint32_t{in[1]} << 16) | (uint32_t{in[2]} << 8) | in[3];
    in += 4;
    // Mode 0 gives a shift of 14, for lengths 3 to 6 and distances up to 16384; mode 3 gives 11,
    // for lengths 3 to 34 and distances up to 2048. The mode must be read before the loops shift
    // flags.
    const unsigned shift = 14 - (flags & 3);
    const uint32_t distMask = (1u << shift) - 1;
    // Asks for 60 bytes of input after the flag word and 30 * 34 + 8 = 1028 bytes of output room.
    if (static_cast<unsigned long>(inEnd - in) >= kMaxGroupIn - 4 &&
        static_cast<unsigned long>(end - o) >= kMaxGroupOut) {
      // Neither the input nor the output can run out inside this group: only
      // the match distances need checking.
      for (int i = 0; i < Pack_K::kItems; ++i, flags <<= 1) {
        if (!(flags & 0x80000000u)) {
          *o++ = *in++;
          continue;
        }
        const uint32_t w = (uint32_t{in[0]} << 8) | in[1];
        in += 2;
        const unsigned long len = (w >> shift) + 3;
        const unsigned long dist = (w & distMask) + 1;
        if (dist > static_cast<unsigned long>(o - start)) return false;
        const unsigned char* src = o - dist;
        if (dist >= 8) {
          // Whole words, which may run up to 7 bytes past the match: the
          // group's room below the end covers them, and a source 8 or more
          // bytes back only reads bytes already written.
          for (unsigned long k = 0; k < len; k += 8) std::memcpy(o + k, src + k, 8);
        } else if (dist == 1) {
          std::memset(o, *src, len);
        } else {
          // Distances 2 to 7 overlap the bytes being written, so the copy must go one byte at a
          // time: after abc, distance 3 and length 6 read back the fresh copy and give abcabcabc.
          for (unsigned long k = 0; k < len; ++k) o[k] = src[k];
        }
        o += len;
      }
      continue;
    }
    for (int i = 0; i < Pack_K::kItems && o < end; ++i, flags <<= 1) {
      if (!(flags & 0x80000000u)) {
        if (in >= inEnd) return false;
        *o++ = *in++;
        continue;
      }
      if (inEnd - in < 2) return false;
      const uint32_t w = (uint32_t{in[0]} << 8) | in[1];
      in += 2;
      const unsigned long len = (w >> shift) + 3;
      const unsigned long dist = (w & distMask) + 1;
      if (dist > static_cast<unsigned long>(o - start) || len > static_cast<unsigned long>(end - o)) return false;
      const unsigned char* src = o - dist;
      for (unsigned long k = 0; k < len; ++k) *o++ = src[k];
    }
  }
  return true;
}

// ---------------------------------------------------------------------------

Pack_K::Pack_K(unsigned long capacity) { Init(capacity); }

Pack_K::~Pack_K() { Flush(); }

void Pack_K::Init(unsigned long capacity) {
  Flush();
  capacity_ = capacity;
  // Twice the input, and never less than an all-literal stream needs, which
  // for inputs under a dozen bytes is more than twice.
  outCapacity_ = 2 * capacity;
  // Counts capacity / 30 + 1 flag words: a capacity of 5 needs 8 + 5 + 4 = 17 bytes, more than the
  // doubled 10.
  const unsigned long worst = UnPack_K::kHeaderSize + capacity + 4 * (capacity / kItems + 1);
  if (outCapacity_ < worst) outCapacity_ = worst;
  out_ = static_cast<unsigned char*>(K_Alloc(outCapacity_, "Pack_K output", __FILE__, __LINE__, 4));
  nodes_ = static_cast<int32_t*>(K_Alloc(kWindow * sizeof(int32_t), "Pack_K nodes", __FILE__, __LINE__, 4));
  heads_ = static_cast<int32_t*>(K_Alloc(65536 * sizeof(int32_t), "Pack_K heads", __FILE__, __LINE__, 4));
}

// Init calls this first, so an object can take a new capacity. The nulled pointers allow repeated
// calls and make Pack return 0 until the next Init.
void Pack_K::Flush() {
  if (out_) K_Free(out_);
  if (nodes_) K_Free(nodes_);
  if (heads_) K_Free(heads_);
  out_ = nullptr;
  nodes_ = heads_ = nullptr;
  capacity_ = outCapacity_ = inSize_ = packedSize_ = 0;
}

long Pack_K::Pack(const unsigned char* data, long size, long chunk) {
  if (!out_ || !nodes_ || !heads_ || size < 0 || static_cast<unsigned long>(size) > capacity_) return 0;
  if (size > 0 && !data) return 0;
  in_ = data;
  inSize_ = static_cast<unsigned long>(size);
  if (!EncodeRS(chunk)) return 0;
  // An empty input still leaves an 8-byte stream of header alone; the division below would fail on
  // it.
  if (size == 0) return 0;
  // 1000 bytes packed into 400 give 60; the result is negative when the stream is larger than the
  // input.
  return 100 - static_cast<long>(packedSize_ * 100 / inSize_);
}

// Puts pos in front of the older positions that start with the same two bytes. Its slot in nodes_
// is reused 32768 positions later, well beyond the longest distance FindMatch accepts, 16384.
void Pack_K::Enter(long pos) {
  const long h = (long{in_[pos]} << 8) | in_[pos + 1];
  nodes_[pos & (kWindow - 1)] = heads_[h];
  heads_[h] = static_cast<int32_t>(pos);
}

long Pack_K::FindMatch(long pos, long maxLen, long maxDist, long& distance) const {
  // Besides being the shortest match, three bytes are what the reads of p[1] and p[2] below need.
  if (chunkEnd_ - pos < 3) return 0;
  if (maxLen > chunkEnd_ - pos) maxLen = chunkEnd_ - pos;
  const unsigned char* p = in_ + pos;
  long best = 0;
  // Walk the pair's chain from the newest position down. A tentative group of
  // another mode may have entered positions past pos: they are no candidates.
  for (long cand = heads_[(long{p[0]} << 8) | p[1]]; cand >= chunkStart_ && pos - cand <= maxDist;
       cand = nodes_[cand & (kWindow - 1)]) {
    if (cand >= pos) continue;
    const unsigned char* c = in_ + cand;
    if (c[2] != p[2]) continue;
    long len = 3;
    while (len < maxLen && c[len] == p[len]) ++len;
    // Only a longer match replaces the best one, so among equal lengths the nearest is kept.
    if (len > best) {
      best = len;
      distance = pos - cand;
      if (len == maxLen) break;
    }
  }
  return best;
}

// Fills a group greedily from pos with the longest match at each position. True means 30 items are
// in and input remains; false means the group reached the end of the chunk.
bool Pack_K::EncodePacket(Packet& pk, long pos) {
  const long maxLen = (1l << pk.a) + 2;
  const long maxDist = 65536 >> pk.a;
  // Positions enter the chains as the group passes them; the set of
  // candidates behind the position is the same as with entries made ahead.
  pk.covered = pk.items = 0;
  long p = pos;
  while (pk.items < kItems) {
    if (p >= chunkEnd_) return false;
    while (entered_ < p) Enter(entered_++);
    long dist = 0;
    const long len = FindMatch(p, maxLen, maxDist, dist);
    if (len >= 3) {
      pk.code[pk.items] = static_cast<int16_t>(len - 3);
      pk.value[pk.items] = static_cast<uint16_t>(dist);
      p += len;
    } else {
      pk.code[pk.items] = -1;
      pk.value[pk.items] = in_[p];
      p += 1;
    }
    ++pk.items;
    pk.covered = p - pos;
  }
  return p < chunkEnd_;
}

void Pack_K::Emit(const Packet& pk) {
  const long m = pk.a - 2;
  // The mode takes bits 1 and 0; the 30 items take bits 31 to 2.
  uint32_t flags = static_cast<uint32_t>(m);
  for (long j = 0; j < pk.items; ++j)
    if (pk.code[j] >= 0) flags |= 1u << (31 - j);
  unsigned char* o = out_ + packedSize_;
  *o++ = static_cast<unsigned char>(flags >> 24);
  *o++ = static_cast<unsigned char>(flags >> 16);
  *o++ = static_cast<unsigned char>(flags >> 8);
  *o++ = static_cast<unsigned char>(flags);
  for (long j = 0; j < pk.items; ++j) {
    if (pk.code[j] < 0) {
      *o++ = static_cast<unsigned char>(pk.value[j]);
    } else {
      // In mode 3 a length of 10 at distance 100 gives (7 << 11) + 99 = 0x3863, which DecodeRS
      // splits back into 7 + 3 and 99 + 1.
      const uint32_t w = (static_cast<uint32_t>(pk.code[j]) << (14 - m)) + pk.value[j] - 1;
      *o++ = static_cast<unsigned char>(w >> 8);
      *o++ = static_cast<unsigned char>(w);
    }
  }
  packedSize_ = static_cast<unsigned long>(o - out_);
}

bool Pack_K::EncodeRS(long chunk) {
  const long size = static_cast<long>(inSize_);
  if (chunk <= 0 || chunk >= size) chunk = size;
  packedSize_ = UnPack_K::kHeaderSize;
  for (int m = 0; m < 4; ++m) packets_[m].a = m + 2;
  for (chunkStart_ = 0; chunkStart_ < size; chunkStart_ += chunk) {
    chunkEnd_ = chunkStart_ + chunk < size ? chunkStart_ + chunk : size;
    // nodes_ needs no reset: a chain starts at a head, and entering a position overwrites its old
    // link.
    for (long h = 0; h < 65536; ++h) heads_[h] = -1;
    // Within a chunk entered_ only grows, even between tentative modes. Entering a position twice
    // could link it to itself, and FindMatch would then circle for ever.
    entered_ = chunkStart_;
    long pos = chunkStart_;
    while (pos < chunkEnd_) {
      Packet* chosen = nullptr;
      Packet& p3 = packets_[3];
      Packet& p2 = packets_[2];
      Packet& p1 = packets_[1];
      Packet& p0 = packets_[0];
      // The limits are the most the remaining modes can cover: 30 matches of 18 bytes in mode 2
      // make 540, of 10 in mode 1 make 300, of 6 in mode 0 make 180. Past a limit the further
      // attempts cannot win and are skipped. An attempt that reaches the end of the chunk is taken
      // at once.
      if (!EncodePacket(p3, pos) || p3.covered > 540) {
        chosen = &p3;
      } else if (!EncodePacket(p2, pos)) {
        chosen = &p2;
      } else {
        Packet* best = p2.covered > p3.covered ? &p2 : &p3;
        if (best->covered > 300) {
          chosen = best;
        } else if (!EncodePacket(p1, pos)) {
          chosen = &p1;
        } else {
          if (p1.covered > best->covered) best = &p1;
          if (best->covered > 180) {
            chosen = best;
          } else {
            EncodePacket(p0, pos);
            chosen = p0.covered >= best->covered ? &p0 : best;
          }
        }
      }
      Emit(*chosen);
      ++chosen->groups;
      pos += chosen->covered;
    }
  }
  // The header is written last because the packed size is known only after the final group.
  PutLE32(out_, static_cast<uint32_t>(inSize_));
  PutLE32(out_ + 4, static_cast<uint32_t>(packedSize_));
  return true;
}
