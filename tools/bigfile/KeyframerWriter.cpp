/*
 * Serialises animation keys into a byte vector, one function per key kind. Each public function
 * hands its keys and a per-key writer to the Append template, which puts out the optional flag
 * word and the count before the keys. Everything goes on the end of the caller's vector, so
 * consecutive calls lay tracks back to back. Keys keep the order given; nothing is sorted or
 * checked.
 */
#include "tools/bigfile/KeyframerWriter.h"

#include "tools/bigfile/RecordBytes.h"

namespace {

// The cast keeps the two's complement bits, so -4096 goes out as 0xF000.
void S16(RecordBytes& out, int16_t v) { out.U16(static_cast<uint16_t>(v)); }
void F32s(RecordBytes& out, const float* v, int n) {
  for (int i = 0; i < n; ++i) out.F32(v[i]);
}
void S16s(RecordBytes& out, const int16_t* v, int n) {
  for (int i = 0; i < n; ++i) S16(out, v[i]);
}

// The flag word (when the kind has one), the count, then each key.
template <class R, class Write>
void Append(std::vector<uint8_t>& bytes, const uint16_t* flags, const std::vector<R>& keys, Write write) {
  RecordBytes out{bytes};
  // A null pointer means the kind has no flag word, which differs from a flag word of 0: that one
  // still takes two bytes.
  if (flags) out.U16(*flags);
  // The count follows the flag word with no padding between them, so it need not be aligned.
  out.U32(static_cast<uint32_t>(keys.size()));
  for (const R& k : keys) write(out, k);
}

}  // namespace

void AppendKeyframerFloat(std::vector<uint8_t>& bytes, uint16_t flags, const std::vector<KeyFloatRecord>& keys) {
  Append(bytes, &flags, keys, [](RecordBytes& o, const KeyFloatRecord& k) {
    o.F32(k.time);
    o.F32(k.value);
    o.F32(k.in);
    o.F32(k.out);
  });
}

void AppendKeyframerFloatComp(std::vector<uint8_t>& bytes, uint16_t flags,
                              const std::vector<KeyFloatCompRecord>& keys) {
  Append(bytes, &flags, keys, [](RecordBytes& o, const KeyFloatCompRecord& k) {
    o.F32(k.time);
    S16(o, k.value);
    S16(o, k.in);
    S16(o, k.out);
    // Pads the key from 10 to 12 bytes, a multiple of four.
    o.U16(0);
  });
}

void AppendKeyframerFloatLinearComp(std::vector<uint8_t>& bytes, uint16_t flags,
                                    const std::vector<KeyFloatLinearCompRecord>& keys) {
  Append(bytes, &flags, keys, [](RecordBytes& o, const KeyFloatLinearCompRecord& k) {
    o.F32(k.time);
    S16(o, k.value);
    // Two bytes of padding round the key up to 8 bytes. A track of one key therefore takes 2 + 4 +
    // 8 = 14 bytes.
    o.U16(0);
  });
}

void AppendKeyframerVec2fLinear(std::vector<uint8_t>& bytes, uint16_t flags,
                                const std::vector<KeyVec2fLinearRecord>& keys) {
  Append(bytes, &flags, keys, [](RecordBytes& o, const KeyVec2fLinearRecord& k) {
    o.F32(k.time);
    o.F32(k.x);
    o.F32(k.y);
  });
}

void AppendKeyframerVec2fLinearComp(std::vector<uint8_t>& bytes, uint16_t flags,
                                    const std::vector<KeyVec2fLinearCompRecord>& keys) {
  // Two 16-bit components already fill four bytes, so unlike the single-value compressed kind this
  // one needs no padding.
  Append(bytes, &flags, keys, [](RecordBytes& o, const KeyVec2fLinearCompRecord& k) {
    o.F32(k.time);
    S16(o, k.x);
    S16(o, k.y);
  });
}

namespace {
// Shared by the Vec3f and Bezier rotation kinds, whose keys have the same 40-byte layout; a change
// here alters both streams.
void WriteVec3f(RecordBytes& o, const KeyVec3fRecord& k) {
  o.F32(k.time);
  F32s(o, k.value, 3);
  F32s(o, k.in, 3);
  F32s(o, k.out, 3);
}
}  // namespace

void AppendKeyframerVec3f(std::vector<uint8_t>& bytes, uint16_t flags, const std::vector<KeyVec3fRecord>& keys) {
  Append(bytes, &flags, keys, WriteVec3f);
}

void AppendKeyframerVec3fComp(std::vector<uint8_t>& bytes, uint16_t flags,
                              const std::vector<KeyVec3fCompRecord>& keys) {
  Append(bytes, &flags, keys, [](RecordBytes& o, const KeyVec3fCompRecord& k) {
    o.F32(k.time);
    S16s(o, k.value, 3);
    S16s(o, k.in, 3);
    S16s(o, k.out, 3);
    // Nine 16-bit values leave the key at 22 bytes, and this brings it to 24.
    o.U16(0);
  });
}

void AppendKeyframerVec3fLinear(std::vector<uint8_t>& bytes, uint16_t flags,
                                const std::vector<KeyVec3fLinearRecord>& keys) {
  Append(bytes, &flags, keys, [](RecordBytes& o, const KeyVec3fLinearRecord& k) {
    o.F32(k.time);
    F32s(o, k.value, 3);
  });
}

void AppendKeyframerExtVec3f(std::vector<uint8_t>& bytes, uint16_t flags,
                             const std::vector<KeyExtVec3fRecord>& keys) {
  Append(bytes, &flags, keys, [](RecordBytes& o, const KeyExtVec3fRecord& k) {
    // The time is a 16-bit frame number in place of a float, so 1.5 seconds is frame 90. With the
    // flags it fills the four bytes that a float time takes in the other kinds.
    S16(o, k.frame);
    o.U16(k.flags);
    F32s(o, k.value, 3);
    F32s(o, k.in, 3);
    F32s(o, k.out, 3);
  });
}

void AppendKeyframerVec4fLinear(std::vector<uint8_t>& bytes, uint16_t flags,
                                const std::vector<KeyVec4fLinearRecord>& keys) {
  Append(bytes, &flags, keys, [](RecordBytes& o, const KeyVec4fLinearRecord& k) {
    o.F32(k.time);
    F32s(o, k.value, 4);
  });
}

void AppendKeyframerVec4fLinearComp(std::vector<uint8_t>& bytes, uint16_t flags,
                                    const std::vector<KeyVec4fLinearCompRecord>& keys) {
  Append(bytes, &flags, keys, [](RecordBytes& o, const KeyVec4fLinearCompRecord& k) {
    o.F32(k.time);
    // Four components come to 8 bytes, so the 12-byte key needs no padding.
    S16s(o, k.value, 4);
  });
}

void AppendKeyframerRot(std::vector<uint8_t>& bytes, const std::vector<KeyRotRecord>& keys) {
  Append(bytes, nullptr, keys, [](RecordBytes& o, const KeyRotRecord& k) {
    o.F32(k.time);
    // Components are written as given, without normalising; the default w of 2000 stands for 1.
    S16s(o, k.q, 4);
  });
}

// Same keys as the Vec3f kind but without the flag word, so the two streams are not
// interchangeable.
void AppendKeyframerBezierRot(std::vector<uint8_t>& bytes, const std::vector<KeyVec3fRecord>& keys) {
  Append(bytes, nullptr, keys, WriteVec3f);
}

void AppendKeyframerFlag(std::vector<uint8_t>& bytes, const std::vector<KeyFlagRecord>& keys) {
  Append(bytes, nullptr, keys, [](RecordBytes& o, const KeyFlagRecord& k) {
    o.F32(k.time);
    o.U32(k.flags);
  });
}

void AppendKeyframerHdl(std::vector<uint8_t>& bytes, const std::vector<KeyHdlRecord>& keys) {
  Append(bytes, nullptr, keys, [](RecordBytes& o, const KeyHdlRecord& k) {
    // The name goes before the time, the reverse of the order in the struct.
    o.U32(k.name);
    o.F32(k.time);
  });
}
