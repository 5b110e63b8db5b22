#pragma once
// The base of every keyframer: an owned, time-sorted array of keys of one
// record, the forward search that turns a time into an interval starting
// from a hint the caller keeps, and the reading of the stream form. Each kind
// adds its key record and the rule that gives a value between two keys.
//
// A hint is the index of the key that ends the current interval (1 to N).
// The search only moves forward, so a caller whose time goes back restarts
// from 1; a caller whose time advances steadily pays a short scan per frame.
#include <cstdint>

#include "engine/animation/KeyStream_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/geometry/BlockReader_K.h"

// What every key begins with: its time in seconds.
struct Key_K {
  float time = 0.0f;
  float GetTime() const { return time; }
  void SetTime(float t) { time = t; }
};

// Where a time falls among the keys.
struct KeySpan_K {
  long hint;     // the new hint, returned to the caller
  long key;      // the key whose value is taken, or the first of the two
  float s;       // between key and key + 1: the fraction of the interval, in [0, 1)
  bool between;  // false: the value is that of key
  bool atEnd;    // the hint stood at the last key on entry (no search made)
};

// Compressed values: signed 16-bit fixed point with 12 fraction bits.
inline constexpr float kKeyComp = 1.0f / 4096.0f;
inline float KeyDecomp(int16_t v) { return static_cast<float>(v) * kKeyComp; }
// value * 4096 truncated toward zero, held within the 16 bits at both ends
// (a wrapped value would change sign).
int16_t KeyComp(float value);

// Cubic Hermite from p0 (out-tangent m0) to p1 (in-tangent m1), tangents per
// whole interval, in Horner form.
inline float KeyHermite(float p0, float m0, float p1, float m1, float s) {
  const float a2 = 3.0f * (p1 - p0) - 2.0f * m0 - m1;
  const float a3 = 2.0f * (p0 - p1) + m0 + m1;
  return ((a3 * s + a2) * s + m0) * s + p0;
}

// Component-wise Hermite between two vectors.
inline Vec3f KeyHermite(const Vec3f& p0, const Vec3f& m0, const Vec3f& p1, const Vec3f& m1, float s) {
  return Vec3f(KeyHermite(p0.x, m0.x, p1.x, m1.x, s), KeyHermite(p0.y, m0.y, p1.y, m1.y, s),
               KeyHermite(p0.z, m0.z, p1.z, m1.z, s));
}

template <class K, int G = 16, int C = 0, int D = 0>
class Keyframer_K : public DynArray_K<K, G, C, D, 4> {
 public:
  using Key = K;
  using Keys = DynArray_K<K, G, C, D, 4>;

  long GetNbKeys() const { return this->GetSize(); }
  Keys& GetKeys() { return *this; }
  const Keys& GetKeys() const { return *this; }
  // Appends a copy of the key, growing the array G keys at a time; keys are
  // appended in increasing time. The index, or -1 when the array is full.
  long AddKey(const K& key) { return this->Add(key); }
  // Whether keys first .. first + count - 1 form a range of at least one key
  // inside the array.
  bool HasRange(long first, long count) const { return count > 0 && first >= 0 && first <= GetNbKeys() - count; }

  // The interval holding time t among n keys (n >= 1), searched forward from
  // the hint, which is first held within 1 .. n. A time before the hint's
  // interval is never found: the search runs to the end and gives the last
  // key. A time equal to a key's time belongs to the interval it starts.
  static KeySpan_K Seek(const K* keys, long n, float t, long hint) {
    long h = hint < 1 ? 1 : (hint > n ? n : hint);
    if (h == n) return {n, n - 1, 0.0f, false, true};
    float t0 = keys[h - 1].GetTime(), t1 = keys[h].GetTime();
    while (!(t0 <= t && t < t1)) {
      if (++h == n) return {n, n - 1, 0.0f, false, false};
      t0 = t1;
      t1 = keys[h].GetTime();
    }
    return {h, h - 1, (t - t0) / (t1 - t0), true, false};
  }

 protected:
  // Reads the stream form: the flag word when flags is not null, a u32 key
  // count, then that many records of K::kStreamBytes bytes decoded by
  // K::Read. The array is sized to exactly the count. A count that the
  // record cannot hold is reported with the owner and leaves no keys.
  bool LoadStream(void** cursor, uint16_t* flags, const char* owner, const char* kind) {
    KeyStream_K in(cursor);
    const char* why = nullptr;
    uint32_t n = 0;
    if (flags && !in.U16(*flags)) {
      why = "the flag word is cut off";
    } else if (!in.U32(n)) {
      why = "the key count is cut off";
    } else if (!in.Fits(n, K::kStreamBytes, Keys::kMaxSize)) {
      why = "more keys than the record holds";
    } else if (!this->SetSize(static_cast<long>(n), false)) {
      why = "no room for the keys";
    } else {
      unsigned char record[K::kStreamBytes];
      for (long i = 0; i < static_cast<long>(n); ++i) {
        in.Bytes(record, K::kStreamBytes);
        BlockReader_K r{record};
        (*this)[i].Read(r);
      }
      return true;
    }
    this->Flush();
    KeyStream_K::Refuse(owner, kind, why);
    return false;
  }
};

// The kinds with a 16-bit flag word before their keys. Its bit of value 8 is
// the hold bit: the value then steps from key to key. The other bits are
// kept as loaded.
template <class K>
class FlagKeyframer_K : public Keyframer_K<K> {
 public:
  static constexpr uint16_t kHold = 0x8;

  explicit FlagKeyframer_K(uint16_t flags = 0) : flags_(flags) {}
  uint16_t GetFlags() const { return flags_; }
  void SetFlags(uint16_t flags) { flags_ = flags; }
  bool IsHeld() const { return (flags_ & kHold) != 0; }

 protected:
  // The search, with the hold bit applied.
  KeySpan_K SeekHeld(const K* keys, long n, float t, long hint) const {
    KeySpan_K span = Keyframer_K<K>::Seek(keys, n, t, hint);
    if (IsHeld()) span.between = false;
    return span;
  }
  bool LoadStream(void** cursor, const char* owner, const char* kind) {
    return Keyframer_K<K>::LoadStream(cursor, &flags_, owner, kind);
  }

  uint16_t flags_;
};
