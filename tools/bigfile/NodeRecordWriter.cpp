/*
 * Serialises a node as eight link ids (32 bytes), a 272-byte field image and an 82-byte tail, 386
 * bytes in all. Some values go out in both image and tail, so the order and width of each write
 * matter more than the grouping of the fields.
 */
#include "tools/bigfile/NodeRecordWriter.h"

#include <cstring>

namespace {

struct Out {
  std::vector<uint8_t>& bytes;
  // Shifts the high byte out first, so the result does not depend on the host's byte order.
  void U32(uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<uint8_t>(v >> s));
  }
  void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U16(uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v >> 8));
    bytes.push_back(static_cast<uint8_t>(v));
  }
  void S16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    U32(u);
  }
  void Floats(const float* f, int n) {
    for (int i = 0; i < n; ++i) F32(f[i]);
  }
};

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

}  // namespace

void NodeRecordWriter::Write(const NodeRecord& r, std::vector<uint8_t>& bytes) {
  Out out{bytes};
  for (uint32_t id : {r.parent, r.headSon, r.prevBrother, r.nextBrother, r.object, r.userDefine, r.further[0],
                      r.further[1]})
    out.U32(id);
  // The field image: three-float matrix rows with their fourth words.
  out.Floats(r.invWorld, 16);
  // Each row of three floats is followed by one four-byte word, which keeps the rows 16 bytes
  // apart.
  out.Floats(r.rotInWorld[0], 3);
  out.S32(r.collisionRef);
  out.Floats(r.rotInWorld[1], 3);
  out.U32(0);  // the world-matrix pointer of the writer
  out.Floats(r.rotInWorld[2], 3);
  out.S32(r.displayRef);
  out.Floats(r.invRotInWorld[0], 3);
  out.U32(Bits(r.reserved[0]));
  out.Floats(r.invRotInWorld[1], 3);
  out.U32(Bits(r.reserved[1]));
  out.Floats(r.invRotInWorld[2], 3);
  // Two 16-bit values share the last row's fourth word. This world id is a separate field from the
  // one in the tail, so the two can differ.
  out.S16(r.imageWorldId);
  out.U16(r.imageSlot);
  out.Floats(r.worldRotation, 4);
  out.Floats(r.translation, 3);
  out.U32(r.flags);
  out.Floats(r.rotation, 4);
  out.F32(r.scale);
  out.F32(r.worldScale);
  out.F32(r.invWorldScale);
  out.U32(r.gridMark);
  out.Floats(r.color, 4);
  out.Floats(r.sphere, 4);
  for (int16_t v : r.displayRect) out.S16(v);
  for (int16_t v : r.collisionRect) out.S16(v);
  // What the image does not hold.
  out.Floats(r.world, 16);
  // Repeats the references already placed in the image, from the same fields, so both copies
  // agree.
  out.S32(r.collisionRef);
  out.S32(r.displayRef);
  out.S16(r.worldId);
  out.F32(r.reserved[0]);
  out.F32(r.reserved[1]);
}

std::vector<uint8_t> NodeRecordWriter::Write(const NodeRecord& record) {
  std::vector<uint8_t> bytes;
  bytes.reserve(kSize);
  Write(record, bytes);
  return bytes;
}
