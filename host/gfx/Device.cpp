/*
 * Keeps the state of a console-style graphics device and turns its vertex command streams into
 * draws for a back end. The setters store masked or clamped values in one Impl per device, and
 * nothing of them reaches the back end until a draw points at them. Immediate primitives and
 * display lists are written in the same byte format, so both are checked and decoded by the same
 * code. A called list is first looked up among the lists already gathered and is walked byte by
 * byte when it cannot be kept. State is read when the stream is run, at End or CallDisplayList, so
 * it must be set before then. Matrices, vertex description, formats, arrays and bound textures are
 * shared by both paths.
 */
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <utility>

#include "host/gfx/Backend.h"
#include "host/gfx/Gfx.h"
#include "host/gfx/RecordingBackend.h"
#include "host/gfx/TexCodec.h"
#include "host/os/Options.h"

namespace host::gfx {

namespace {

// The live devices in the order they were opened; the last is current.
std::vector<Device*> gLive;
// Null sends reports to standard error; see Report.
void (*gReport)(const char*) = nullptr;
// While this is false, gProgramKind is ignored and the options decide the kind.
bool gHasProgramKind = false;
Kind gProgramKind = Kind::Headless;
// Incremented before use, so the first device opened gets serial 1.
uint64_t gSerial = 0;

void Report(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed buffer, so a message longer than 511 characters is cut rather than overrun.
void Report(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (gReport)
    gReport(buf);
  else
    std::fprintf(stderr, "gfx: %s\n", buf);
}

// How one attribute's value is stored: its component count code, its component or colour type, and
// the fraction bits of a fixed-point value.
struct AttrFmt {
  uint8_t count = 1, type = kF32, frac = 0;
};

// An indexed attribute's source. It points at the caller's memory and owns nothing; stride and
// bytes are both in bytes, and bytes is the limit that Gather checks every read against.
struct Array {
  const uint8_t* base = nullptr;
  uint32_t stride = 0;
  std::size_t bytes = 0;
};

// Turns an attribute id into an index for desc, fmt and arrays, with kPos at 0. Any id outside the
// range gives -1, which callers must test before indexing.
int Slot(uint8_t attr) { return attr >= kPos && attr < kPos + kNbAttrs ? attr - kPos : -1; }

// Bytes of one component. The 0 for an unknown type travels through ValueSize to VertexSize, where
// it makes the whole vertex format unreadable.
unsigned TypeSize(uint8_t type) {
  switch (type) {
    case kU8:
    case kS8: return 1;
    case kU16:
    case kS16: return 2;
    case kF32: return 4;
    default: return 0;
  }
}

// Bytes of a whole packed colour, not of one channel; 0 marks a type that ReadColor must not be
// given.
unsigned ColorSize(uint8_t type) {
  switch (type) {
    case kRGB565:
    case kRGBA4: return 2;
    case kRGB8:
    case kRGBA6: return 3;
    case kRGBX8:
    case kRGBA8: return 4;
    default: return 0;
  }
}

// The bytes of one attribute's value, 0 for a format the device cannot read.
unsigned ValueSize(int slot, const AttrFmt& f) {
  // Slot 0 is the position, 1 the normal, 2 and 3 the colours, and the rest are texture
  // coordinates. A position of three kS16 components takes 3 * 2 = 6 bytes, a texture coordinate
  // of two kF32 takes 8.
  switch (slot) {
    case 0: return (f.count == kPosXY ? 2 : 3) * TypeSize(f.type);
    case 1: return 3 * TypeSize(f.type);
    case 2:
    case 3: return ColorSize(f.type);
    default: return (f.count == kTexS ? 1 : 2) * TypeSize(f.type);
  }
}

// Without big the two bytes are taken in the host's own order. The copy through memcpy lets p be
// unaligned, which is usual inside a packed stream.
uint16_t Rd16(const uint8_t* p, bool big) {
  if (big) return static_cast<uint16_t>((p[0] << 8) | p[1]);
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

uint32_t Rd32(const uint8_t* p, bool big) {
  if (big) return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// 1 / 2^n, exact, for every fraction's bit count: a lookup, not a division,
// for each component read.
struct FracScales {
  // The 32 entries match the mask of 31 in Component, so no fraction count can index past the
  // table.
  float v[32];
  constexpr FracScales() : v() {
    float f = 1.0f;
    for (float& s : v) s = f, f *= 0.5f;
  }
};
constexpr FracScales kFracScale;

// Reads one number. Integers are fixed point: a kS16 of 0x0180 with 8 fraction bits is 384 / 256 =
// 1.5. For floats frac has no effect.
float Component(const uint8_t* p, uint8_t type, uint8_t frac, bool big) {
  const float scale = kFracScale.v[frac & 31];
  switch (type) {
    case kU8: return p[0] * scale;
    case kS8: return static_cast<int8_t>(p[0]) * scale;
    case kU16: return Rd16(p, big) * scale;
    // The cast to a signed type comes before the scaling; without it 0xFFFF would read as 65535
    // instead of -1.
    case kS16: return static_cast<int16_t>(Rd16(p, big)) * scale;
    // Reached for kF32: callers run VertexSize first, and it turns away types without a size.
    default: {
      const uint32_t u = Rd32(p, big);
      float f;
      std::memcpy(&f, &u, 4);
      return f;
    }
  }
}

// Expands any readable colour type to four 8-bit channels. Types without alpha get 255 from the
// RGB8 case, and big matters just for the two 16-bit types, the others being read byte by byte.
void ReadColor(const uint8_t* p, uint8_t type, bool big, uint8_t out[4]) {
  switch (type) {
    case kRGB565: Rgb565ToRgba8(Rd16(p, big), out); return;
    case kRGB8:
    case kRGBX8: out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255; return;
    // Multiplying by 17 repeats the four bits in both halves of the byte, so 15 becomes 255 and 8
    // becomes 136.
    case kRGBA4: {
      const uint16_t v = Rd16(p, big);
      out[0] = static_cast<uint8_t>((v >> 12) * 17), out[1] = static_cast<uint8_t>(((v >> 8) & 15) * 17);
      out[2] = static_cast<uint8_t>(((v >> 4) & 15) * 17), out[3] = static_cast<uint8_t>((v & 15) * 17);
      return;
    }
    // Four 6-bit channels fill three bytes, red in the top bits. Copying the two high bits into
    // the low ones stretches the range fully: 63 gives 252 | 3 = 255, and 32 gives 128 | 2 = 130.
    case kRGBA6: {
      const uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
      for (int i = 0; i < 4; ++i) {
        const uint32_t c = (v >> (18 - 6 * i)) & 63;
        out[i] = static_cast<uint8_t>((c << 2) | (c >> 4));
      }
      return;
    }
    default: std::memcpy(out, p, 4); return;
  }
}

// The low three bits of a primitive command hold its vertex format, so they are masked off before
// the comparison.
bool IsPrimitive(uint8_t op) {
  switch (op & 0xF8) {
    case kQuads:
    case kTriangles:
    case kTriangleStrip:
    case kTriangleFan:
    case kLines:
    case kLineStrip:
    case kPoints: return true;
    default: return false;
  }
}

constexpr uint8_t kCmdNop = 0x00;
constexpr uint8_t kCmdInvalidateVtx = 0x48;

// A 64-bit digest of bytes, eight at a time in four lanes: enough to tell
// whether a display list or an array it reads was written since it was
// last gathered, at a small part of the cost of gathering it again.
uint64_t Digest(const uint8_t* p, std::size_t n, uint64_t seed) {
  constexpr uint64_t k1 = 0x9E3779B185EBCA87ull, k2 = 0xC2B2AE3D27D4EB4Full;
  const auto round = [](uint64_t acc, uint64_t w) {
    acc += w * k2;
    acc = (acc << 31) | (acc >> 33);
    return acc * k1;
  };
  // The seed enters every lane, which lets ListDigest chain several blocks by passing one result
  // as the next seed.
  uint64_t lane[4] = {seed + k1 + k2, seed + k2, seed, seed - k1};
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32)
    for (int l = 0; l < 4; ++l) {
      uint64_t w;
      // Words are copied out, since neither lists nor arrays are bound to be aligned to eight
      // bytes.
      std::memcpy(&w, p + i + 8 * l, 8);
      lane[l] = round(lane[l], w);
    }
  uint64_t h = ((lane[0] << 1) | (lane[0] >> 63)) + ((lane[1] << 7) | (lane[1] >> 57)) +
               ((lane[2] << 12) | (lane[2] >> 52)) + ((lane[3] << 18) | (lane[3] >> 46));
  // The length is mixed in so that blocks of different size are told apart even where their
  // contents begin alike.
  h ^= n * k1;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = round(h, w);
  }
  // The last one to seven bytes go in one at a time, so nothing past p + n is read.
  for (; i < n; ++i) h = round(h, p[i]);
  h ^= h >> 33;
  h *= k2;
  h ^= h >> 29;
  h *= k1;
  return h ^ (h >> 32);
}

// Processor time of the calling thread, in seconds.
double ThreadSeconds() {
  // The zeroed value stands if the clock cannot be read, which makes measured spans 0 rather than
  // garbage.
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A display list as it was last gathered: what it was read against, and the
// draws it makes. Lists that do not change are drawn from the back end's
// kept store with no byte of them read again but for the digest; a list
// whose bytes or arrays change again and again is left to be gathered at
// every call, as before.
struct KeptList {
  // Taken over the list's bytes and the arrays it may index, by ListDigest.
  uint64_t digest = 0;
  uint8_t desc[kNbAttrs] = {};
  AttrFmt fmt[kNbVtxFormats][kNbAttrs];
  Array arrays[kNbAttrs];
  // One draw of the list. The range first, count is in vertices after Expand, so quads are already
  // triangles here.
  struct Part {
    uint8_t op;
    Prim prim;
    std::size_t first, count;
  };
  std::vector<Part> parts;
  std::vector<Vertex> vertices;  // empty when the back end keeps them
  // Where the back end's store holds this list's first vertex; negative when it holds none and
  // vertices must be used instead.
  long long kept = -1;
  unsigned formats = 0;  // bit f: the list draws in vertex format f
  // Counts every change since the list was first gathered, not changes in a row; GatherList leaves
  // it alone on purpose of that count.
  unsigned changes = 0;
  // A dynamic list goes straight to Run at every later call and never returns to being kept.
  bool valid = false, dynamic = false;
};

// Whether the formats in mask (bit f for format f) read alike in a and b.
bool SameFormats(const AttrFmt (&a)[kNbVtxFormats][kNbAttrs], const AttrFmt (&b)[kNbVtxFormats][kNbAttrs],
                 unsigned mask) {
  // Formats outside the mask are skipped, so changing a format the list does not draw in does not
  // force it to be gathered again.
  for (int f = 0; f < kNbVtxFormats; ++f)
    if (mask & (1u << f))
      for (int i = 0; i < kNbAttrs; ++i)
        if (a[f][i].count != b[f][i].count || a[f][i].type != b[f][i].type || a[f][i].frac != b[f][i].frac)
          return false;
  return true;
}

// Lists kept at most, and changes after which a list counts as rewritten
// every frame.
constexpr std::size_t kMaxKeptLists = 8192;
// With 2, the first change gathers the list again and the second makes it dynamic. The first
// gathering is not counted.
constexpr unsigned kDynamicAfter = 2;

}  // namespace

// All state behind a Device, along with the stream reader. Send hands the back end pointers into
// this object, so the fields must stay in place while a draw is under way.
struct Device::Impl {
  std::unique_ptr<Backend> backend;
  PixelState st;
  Combiner comb;
  // Starts at -1 so that a first request for 0 or 1 differs from it and is passed on.
  int swapInterval = -1;
  float proj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool ortho = false;
  // Rows, not whole matrices: a matrix is named by its first row. Position and texture matrices
  // share this memory, so loading one may overwrite the other.
  float mtx[kMtxRows][4] = {};
  float nrm[kMtxRows][3] = {};
  // First row of the matrix used for positions and normals, or kIdentityMtx for none;
  // SetCurrentMtx admits no other value.
  uint32_t current = 0;
  uint8_t desc[kNbAttrs] = {};
  AttrFmt fmt[kNbVtxFormats][kNbAttrs];
  Array arrays[kNbAttrs];
  // Texture ids by unit, 0 for none.
  TexId units[8] = {};
  Rgba8 clearColor{0, 0, 0, 255};
  uint32_t clearDepth = 0xFFFFFF;

  // Display-list recording.
  uint8_t* dl = nullptr;
  std::size_t dlSize = 0, dlUsed = 0;
  bool dlOverflow = false;
  // The immediate primitive being written.
  bool inBegin = false;
  // The bytes of the primitive, header included, in the same form as in a display list.
  std::vector<uint8_t> imm;

  // Scratch filled by Gather and overwritten by the next command, so its contents must be sent or
  // copied before then.
  std::vector<Vertex> verts;
  // Scratch for decoded texels, reused from one CreateTexture to the next.
  std::vector<uint8_t> texels;
  // The last frame read back, four bytes a pixel; it serves ReadFrameRow until CopyDisp marks it
  // stale.
  std::vector<uint8_t> frame;
  bool frameValid = false;
  // Lists already reported, so that a bad list replayed every frame says so once.
  std::set<std::pair<const void*, std::size_t>> reported;
  // Display lists gathered once, by where they are and their size.
  std::map<std::pair<const void*, std::size_t>, KeptList> keptLists;
  // Not owned: it must outlive its use here or be replaced through SetObserver.
  FrameObserver* observer = nullptr;
  bool timing = false;
  double backendSeconds = 0;
  // Adds the time of a back-end call to backendSeconds while timing is on.
  struct Timed {
    Impl& d;
    double start;
    // The clock is read just when timing is on, so untimed calls do not pay for it.
    explicit Timed(Impl& impl) : d(impl), start(impl.timing ? ThreadSeconds() : 0) {}
    ~Timed() {
      if (d.timing) d.backendSeconds += ThreadSeconds() - start;
    }
  };

  bool Records() const { return backend->Records(); }
  // Draws sent to the backend and state calls made, for the frame benchmark.
  uint64_t draws = 0, stateCalls = 0;
  void Log(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    // The message text drives the count: a call is a state call when its log line starts with
    // "Set". Rewording such a line changes the benchmark's number, and loads such as LoadPosMtx
    // are not counted.
    if (fmt[0] == 'S' && fmt[1] == 'e' && fmt[2] == 't') ++stateCalls;
    // Comes after the counting, so counts are right for every back end, but before the formatting,
    // which would be wasted on one that does not record.
    if (!backend->Records()) return;
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    backend->Note(buf);
  }

  void Put(uint8_t b) {
    // One writer serves both modes: bytes go to the list while one is recorded and to the
    // immediate buffer otherwise. A full list drops the byte and raises the flag that
    // EndDisplayList looks at.
    if (dl) {
      if (dlUsed < dlSize)
        dl[dlUsed++] = b;
      else
        dlOverflow = true;
    } else {
      imm.push_back(b);
    }
  }

  unsigned VertexSize(uint8_t format) const {
    // Bytes one vertex takes in the stream under the current description. A direct position of
    // three floats, an 8-bit colour index and a 16-bit texture index make 12 + 1 + 2 = 15. The
    // result is 0 when nothing is declared or a declared attribute cannot be read, and callers
    // must refuse such a stream.
    unsigned n = 0;
    for (int a = 0; a < kNbAttrs; ++a) {
      if (desc[a] == kNone) continue;
      // An indexed attribute's array elements have the same form.
      const unsigned s = ValueSize(a, fmt[format][a]);
      if (!s) return 0;
      n += desc[a] == kDirect ? s : desc[a] == kIndex8 ? 1 : 2;
    }
    return n;
  }

  // Reads count vertices of format from p; false with the reason in why.
  bool Gather(const uint8_t* p, uint16_t count, uint8_t format, char* why, std::size_t whySize) {
    // Resizing does not clear elements left from an earlier command, so an attribute that is not
    // declared may hold old values. The flags set in Send tell the back end which ones to use.
    verts.resize(count);
    for (uint16_t v = 0; v < count; ++v) {
      Vertex& out = verts[v];
      for (int a = 0; a < kNbAttrs; ++a) {
        if (desc[a] == kNone) continue;
        const AttrFmt& f = fmt[format][a];
        const unsigned size = ValueSize(a, f);
        const uint8_t* src = p;
        // Values inside the stream are big-endian; values fetched from an array are in host order,
        // hence the switch to false below.
        bool big = true;
        if (desc[a] == kDirect) {
          // p moves on without a check here: the caller has already compared count * VertexSize
          // with the bytes left.
          p += size;
        } else {
          // An index is itself part of the stream and so is big-endian, whatever the order of the
          // array it points into.
          const uint32_t index = desc[a] == kIndex8 ? p[0] : Rd16(p, true);
          p += desc[a] == kIndex8 ? 1 : 2;
          const Array& arr = arrays[a];
          // Widened before multiplying, so that with a 64-bit size_t a large index and stride
          // cannot wrap and slip under the bound.
          const std::size_t at = static_cast<std::size_t>(index) * arr.stride;
          // Tests the bytes read, not the whole stride. With a stride and size of 12 in 120 bytes,
          // index 9 ends at exactly 120 and passes, while index 10 ends at 132 and fails. An array
          // that was never set has no base and fails as well.
          if (!arr.base || at + size > arr.bytes) {
            std::snprintf(why, whySize, "index %u of attribute %d is past its array of %zu bytes", index, a + kPos,
                          arr.bytes);
            return false;
          }
          src = arr.base + at;
          big = false;
        }
        const unsigned ts = TypeSize(f.type);
        switch (a) {
          case 0:
            out.pos[0] = Component(src, f.type, f.frac, big);
            out.pos[1] = Component(src + ts, f.type, f.frac, big);
            // A position of two components lies in the plane z = 0.
            out.pos[2] = f.count == kPosXY ? 0.0f : Component(src + 2 * ts, f.type, f.frac, big);
            break;
          case 1:
            for (int i = 0; i < 3; ++i) out.nrm[i] = Component(src + i * ts, f.type, f.frac, big);
            break;
          case 2:
          case 3: ReadColor(src, f.type, big, out.clr[a - 2]); break;
          default:
            out.tex[a - 4][0] = Component(src, f.type, f.frac, big);
            // A texture coordinate with just one component gets 0 for the second.
            out.tex[a - 4][1] = f.count == kTexS ? 0.0f : Component(src + ts, f.type, f.frac, big);
        }
      }
    }
    return true;
  }

  // The GL primitive of a command, its count of vertices gathered in v from
  // base on: quads are split into triangles there.
  static Prim Expand(uint8_t op, uint16_t count, std::vector<Vertex>& v, std::size_t base, std::size_t& n) {
    Prim prim = Prim::Triangles;
    n = count;
    switch (op & 0xF8) {
      case kQuads: {
        // Each quad v0 v1 v2 v3 becomes v0 v1 v2 and v0 v2 v3, keeping its winding.
        const std::size_t quads = count / 4;
        // Room for both the source and the result: 7 vertices hold one quad, which gives 6, so 7
        // places are kept for now; 8 vertices need 12. The data pointer is taken after this, since
        // resizing may move the storage.
        v.resize(base + (quads * 6 > count ? quads * 6 : count));
        Vertex* verts = v.data() + base;
        // Works from the last quad to the first because the result grows in place. With two quads,
        // the second is read from 4 to 7 and written to 6 to 11, leaving 0 to 3 intact for the
        // first.
        for (std::size_t q = quads; q-- > 0;) {
          // Copied by value, since the six writes can land on the four vertices just read.
          const Vertex a = verts[4 * q], b = verts[4 * q + 1], c = verts[4 * q + 2], d = verts[4 * q + 3];
          verts[6 * q] = a, verts[6 * q + 1] = b, verts[6 * q + 2] = c;
          verts[6 * q + 3] = a, verts[6 * q + 4] = c, verts[6 * q + 5] = d;
        }
        n = quads * 6;
        // Drops vertices that do not complete a quad: 3 vertices make no quad, n becomes 0 and
        // nothing is drawn.
        v.resize(base + n);
        break;
      }
      case kTriangleStrip: prim = Prim::TriangleStrip; break;
      case kTriangleFan: prim = Prim::TriangleFan; break;
      case kLines: prim = Prim::Lines; break;
      case kLineStrip: prim = Prim::LineStrip; break;
      case kPoints: prim = Prim::Points; break;
      // Plain triangles, already set as the starting value.
      default: break;
    }
    return prim;
  }

  // Draws what Gather has just left in verts. Expand may lengthen that vector, so its data pointer
  // is fetched afterwards.
  void Draw(uint8_t op, uint16_t count) {
    std::size_t n = 0;
    const Prim prim = Expand(op, count, verts, 0, n);
    Send(op, prim, verts.data(), n, -1);
  }

  // Hands a draw to the back end with the state in force.
  void Send(uint8_t op, Prim prim, const Vertex* vertices, std::size_t n, long long kept) {
    // An empty draw is neither logged nor counted, nor shown to the observer.
    if (!n) return;
    // Static, so that the pointers stored in the call stay good. Rows are four floats for
    // positions and three for normals, as in mtx and nrm.
    static const float kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    static const float kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The call borrows nearly everything by pointer from this object, so it describes the state at
    // this moment and not a saved copy.
    DrawCall call;
    call.prim = prim;
    call.vertices = vertices;
    call.count = n;
    call.kept = kept;
    call.hasColor = desc[2] != kNone;
    call.hasTex = desc[4] != kNone;
    call.hasNormal = desc[1] != kNone;
    call.hasTex1 = desc[5] != kNone;
    call.texture = units[0];
    std::memcpy(call.textures, units, sizeof call.textures);
    call.state = &st;
    call.combiner = &comb;
    call.projection = proj;
    call.orthographic = ortho;
    // kIdentityMtx is a marker rather than a row to read, so it is replaced by the constant
    // matrix.
    call.posMtx = current == kIdentityMtx ? kIdentity : &mtx[current][0];
    call.nrmMtx = current == kIdentityMtx ? kIdentity3 : &nrm[current][0];
    call.mtxMemory = &mtx[0][0];
    Log("Draw %02x %zu", op & 0xF8, n);
    ++draws;
    // The observer sees the draw before the back end does, and outside the timed span.
    if (observer) observer->Drawn(call);
    Timed t(*this);
    backend->Draw(call);
  }

  // The digest of what a list's draws are made of: its bytes and the arrays
  // its indexed attributes read.
  // Interleaved attributes share one block: overlapping arrays are read once.
  uint64_t ListDigest(const uint8_t* p, std::size_t size) const {
    // Each block's digest seeds the next, so the result depends on the contents of all blocks and
    // on their order.
    uint64_t h = Digest(p, size, 0);
    std::pair<const uint8_t*, const uint8_t*> spans[kNbAttrs];
    int n = 0;
    for (int a = 0; a < kNbAttrs; ++a)
      if ((desc[a] == kIndex8 || desc[a] == kIndex16) && arrays[a].base && arrays[a].bytes)
        spans[n++] = {arrays[a].base, arrays[a].base + arrays[a].bytes};
    // At most one span an attribute: an insertion sort (GCC 12 at -O3 sees
    // std::sort's sixteen-element unrolled path run past so small an array).
    for (int i = 1; i < n; ++i)
      for (int j = i; j > 0 && spans[j] < spans[j - 1]; --j) std::swap(spans[j], spans[j - 1]);
    for (int i = 0; i < n;) {
      const uint8_t* begin = spans[i].first;
      const uint8_t* end = spans[i].second;
      // Joins spans that overlap or touch. Interleaved attributes at bytes 0 to 100 and 12 to 112
      // become a single read of 0 to 112.
      for (++i; i < n && spans[i].first <= end; ++i)
        if (spans[i].second > end) end = spans[i].second;
      h = Digest(begin, static_cast<std::size_t>(end - begin), h);
    }
    return h;
  }

  // Draws a display list from what was gathered of it the last time, when
  // neither it nor what it reads has changed since; gathers and keeps it
  // otherwise. False when the list is to be run as it stands (it changes
  // at every call, it is faulty, or too many are kept).
  bool RunKept(const uint8_t* p, std::size_t size) {
    // With an observer the list goes through Run, so each draw it sees carries its vertices rather
    // than just a place in the back end's store.
    if (observer) return false;
    // The key is address and size, not content; a buffer reused for another list of the same size
    // is noticed by the digest.
    const auto key = std::make_pair(static_cast<const void*>(p), size);
    auto it = keptLists.find(key);
    if (it == keptLists.end()) {
      // When the table is full, lists already in it are still served and new ones are run
      // directly. No entry is removed to make room.
      if (keptLists.size() >= kMaxKeptLists) return false;
      it = keptLists.emplace(key, KeptList{}).first;
    }
    KeptList& k = it->second;
    // Tested before the digest, which would otherwise be computed at every call for nothing.
    if (k.dynamic) return false;
    const uint64_t digest = ListDigest(p, size);
    // Only the formats the list draws in and the arrays it indexes count.
    bool same = k.valid && k.digest == digest && !std::memcmp(k.desc, desc, sizeof desc) &&
                SameFormats(k.fmt, fmt, k.formats);
    // The digest covers bytes, not how they are addressed: a new stride over the same memory would
    // draw other vertices, so base, stride and size are compared too.
    for (int a = 0; same && a < kNbAttrs; ++a)
      if (desc[a] == kIndex8 || desc[a] == kIndex16)
        same = k.arrays[a].base == arrays[a].base && k.arrays[a].stride == arrays[a].stride &&
               k.arrays[a].bytes == arrays[a].bytes;
    if (!same) {
      // A list not yet valid is being gathered for the first time, which is no change.
      if (k.valid && ++k.changes >= kDynamicAfter) {
        k = KeptList{};
        k.dynamic = true;
        return false;
      }
      if (!GatherList(p, size, k)) {
        // A faulty list is marked dynamic so that it is not tried again here at each call; Run
        // handles it from then on.
        k = KeptList{};
        k.dynamic = true;
        return false;
      }
      // The state is saved after the gathering has succeeded, and is the very state the vertices
      // were decoded under.
      k.digest = digest;
      std::memcpy(k.desc, desc, sizeof desc);
      std::memcpy(k.fmt, fmt, sizeof fmt);
      std::memcpy(k.arrays, arrays, sizeof arrays);
    }
    // Matrices, textures and pixel state are not part of what is kept: Send takes the current
    // ones, so a kept list can be drawn under a new matrix. Places in the store count vertices, so
    // a list kept at 1000 with a part starting at 6 is drawn from 1006.
    for (const KeptList::Part& part : k.parts)
      Send(part.op, part.prim, k.vertices.empty() ? nullptr : k.vertices.data() + part.first, part.count,
           k.kept >= 0 ? k.kept + static_cast<long long>(part.first) : -1);
    return true;
  }

  // Reads a whole list's draws into k; false, keeping nothing, at the first
  // fault (the list is then run as it stands, which reports it).
  bool GatherList(const uint8_t* p, std::size_t size, KeptList& k) {
    // Clears what an earlier gathering left, since k may be a list being read again after a
    // change.
    k.parts.clear();
    k.vertices.clear();
    k.kept = -1;
    k.valid = false;
    k.formats = 0;
    std::size_t i = 0;
    char why[160] = "";
    while (i < size) {
      const uint8_t op = p[i];
      if (op == kCmdNop || op == kCmdInvalidateVtx) {
        ++i;
        continue;
      }
      // A primitive needs its command byte and two bytes of count.
      if (!IsPrimitive(op) || size - i < 3) return false;
      const uint16_t count = Rd16(p + i + 1, true);
      const unsigned vsize = VertexSize(op & 7);
      i += 3;
      // Comparing with the bytes left, rather than adding to i, cannot overflow; i is at most size
      // here because three bytes were just checked.
      if (!vsize || static_cast<std::size_t>(count) * vsize > size - i) return false;
      if (!Gather(p + i, count, op & 7, why, sizeof why)) return false;
      i += static_cast<std::size_t>(count) * vsize;
      // Recorded even for a count of 0; RunKept compares just these formats later.
      k.formats |= 1u << (op & 7);
      const std::size_t first = k.vertices.size();
      // Copied out, because the next command's Gather overwrites verts.
      k.vertices.insert(k.vertices.end(), verts.begin(), verts.begin() + count);
      std::size_t n = 0;
      const Prim prim = Expand(op, count, k.vertices, first, n);
      // A command that yields no vertices, such as quads with a count of 3, leaves no part.
      if (n) k.parts.push_back(KeptList::Part{op, prim, first, n});
    }
    if (!k.vertices.empty()) {
      Timed t(*this);
      // All of the list's draws go into one block, which is why each part needs just an offset. A
      // negative result leaves the vertices here, to be passed at each draw.
      k.kept = backend->Keep(k.vertices.data(), k.vertices.size());
    }
    // Swapping with an empty vector gives the memory back, which clear would not do. RunKept takes
    // the empty vector as the sign to pass no vertices.
    if (k.kept >= 0) std::vector<Vertex>().swap(k.vertices);
    k.valid = true;
    return true;
  }

  // Runs a command stream; what is wrong in it stops it with one report.
  void Run(const uint8_t* p, std::size_t size, const void* key, const char* what) {
    // Checks as GatherList does but draws as it goes, so commands ahead of a fault have been sent
    // by the time it is found. An empty why at the end means the stream was read to its end.
    std::size_t i = 0;
    char why[160] = "";
    while (i < size) {
      const uint8_t op = p[i];
      if (op == kCmdNop || op == kCmdInvalidateVtx) {
        ++i;
        continue;
      }
      // Without a known command there is no telling where the next one starts, so the rest cannot
      // be skipped over.
      if (!IsPrimitive(op)) {
        std::snprintf(why, sizeof why, "unknown command 0x%02x at byte %zu", op, i);
        break;
      }
      if (size - i < 3) {
        std::snprintf(why, sizeof why, "a primitive without its count at byte %zu", i);
        break;
      }
      const uint16_t count = Rd16(p + i + 1, true);
      const unsigned vsize = VertexSize(op & 7);
      i += 3;
      if (!vsize) {
        std::snprintf(why, sizeof why, "vertex format %d declares no readable attribute", op & 7);
        break;
      }
      // Must come before Gather, which reads the stream without a bound of its own.
      if (static_cast<std::size_t>(count) * vsize > size - i) {
        std::snprintf(why, sizeof why, "%u vertices of %u bytes at byte %zu run past the %zu bytes", count, vsize, i,
                      size);
        break;
      }
      if (!Gather(p + i, count, op & 7, why, sizeof why)) break;
      i += static_cast<std::size_t>(count) * vsize;
      Draw(op, count);
    }
    if (!why[0]) return;
    Log("Dropped %s", why);
    // A null key, as End passes for immediate primitives, is reported every time.
    if (key && !reported.insert({key, size}).second) return;
    // Keeps the set from growing without limit. After it is emptied, a faulty list may be reported
    // once more.
    if (reported.size() > 4096) reported.clear();
    Report("%s: %s; the rest is dropped", what, why);
  }
};

// Takes ownership of the back end, opens viewport and scissor to the full frame, and becomes the
// current device. The list of live devices holds a plain pointer, which the destructor takes out
// again.
Device::Device(Kind kind, long width, long height, std::unique_ptr<Backend> backend)
    : impl_(new Impl), kind_(kind), width_(width), height_(height), serial_(++gSerial) {
  impl_->backend = std::move(backend);
  Impl& d = *impl_;
  d.st.viewport[2] = static_cast<float>(width);
  d.st.viewport[3] = static_cast<float>(height);
  d.st.scissor[2] = width;
  d.st.scissor[3] = height;
  // Starting formats for position, first colour and the first two texture coordinates, in force
  // until SetVtxAttrFmt replaces them.
  for (auto& f : d.fmt) {
    f[2].type = kRGBA8;
    f[0].count = kPosXYZ;
    f[4].count = f[5].count = kTexST;
  }
  gLive.push_back(this);
}

// The device may be anywhere in the list, as devices need not close in the order they opened. If
// it was the last, the one opened before it becomes current again.
Device::~Device() {
  for (auto it = gLive.begin(); it != gLive.end(); ++it)
    if (*it == this) {
      gLive.erase(it);
      break;
    }
}

// Null for any back end that is not a recording one, so callers must test it.
RecordingBackend* Device::Recording() const { return dynamic_cast<RecordingBackend*>(impl_->backend.get()); }
std::string Device::Describe() const { return impl_->backend->Describe(); }
bool Device::HasS3tc() const { return impl_->backend->HasS3tc(); }

void Device::SetViewport(float x, float y, float w, float h, float n, float f) {
  impl_->Log("SetViewport %g %g %g %g %g %g", x, y, w, h, n, f);
  float* v = impl_->st.viewport;
  v[0] = x, v[1] = y, v[2] = w, v[3] = h, v[4] = n, v[5] = f;
}

void Device::SetScissor(long x, long y, long w, long h) {
  impl_->Log("SetScissor %ld %ld %ld %ld", x, y, w, h);
  long* s = impl_->st.scissor;
  s[0] = x, s[1] = y, s[2] = w, s[3] = h;
}

void Device::SetCopyClear(Rgba8 c, uint32_t depth) {
  impl_->Log("SetCopyClear %u %u %u %u %u", c.r, c.g, c.b, c.a, depth);
  impl_->clearColor = c;
  // Depth is kept to 24 bits. Both values wait for the next clear, by ClearFrame or by a copy that
  // asks for it.
  impl_->clearDepth = depth & 0xFFFFFF;
}

void Device::ClearFrame() {
  Impl& d = *impl_;
  d.Log("ClearFrame");
  if (d.observer) d.observer->Cleared(d.clearColor, d.clearDepth, nullptr);
  Impl::Timed t(d);
  // The null rectangle stands for the whole frame; CopyFrameToTexture passes a real one.
  d.backend->Clear(d.clearColor, d.clearDepth, nullptr);
}

void Device::CopyDisp(bool clear) {
  Impl& d = *impl_;
  d.Log("CopyDisp %d", clear);
  Impl::Timed t(d);
  if (d.observer) d.observer->Shown();
  // The copy must come before the clear, or the cleared frame would be shown.
  d.backend->CopyDisp();
  if (clear) {
    if (d.observer) d.observer->Cleared(d.clearColor, d.clearDepth, nullptr);
    d.backend->Clear(d.clearColor, d.clearDepth, nullptr);
  }
  d.frameValid = false;
}

void Device::Present() {
  impl_->Log("Present");
  impl_->backend->Present();
}

// Writes width * 3 bytes to bgr. The whole frame is read back on the first row asked for and later
// rows come from that copy, so reading row by row costs one read-back. A row outside the frame is
// filled with zeros.
void Device::ReadFrameRow(long y, uint8_t* bgr) {
  Impl& d = *impl_;
  const std::size_t w = static_cast<std::size_t>(width_);
  if (y < 0 || y >= height_) {
    std::memset(bgr, 0, w * 3);
    return;
  }
  if (!d.frameValid) {
    Impl::Timed t(d);
    d.backend->ReadFrame(d.frame);
    // A frame of the wrong size is replaced by zeros, so the row below stays within the buffer. It
    // is not marked valid, so the next row asks the back end again.
    d.frameValid = d.frame.size() == w * static_cast<std::size_t>(height_) * 4;
    if (!d.frameValid) d.frame.assign(w * static_cast<std::size_t>(height_) * 4, 0);
  }
  const uint8_t* row = d.frame.data() + static_cast<std::size_t>(y) * w * 4;
  for (std::size_t x = 0; x < w; ++x) {
    // The frame is stored red first and the caller wants blue first, so those two change places
    // and alpha is dropped.
    bgr[3 * x] = row[4 * x + 2];
    bgr[3 * x + 1] = row[4 * x + 1];
    bgr[3 * x + 2] = row[4 * x];
  }
}

// Refuses, leaving rgba untouched, any rectangle that is empty or not wholly inside the frame. It
// asks for the drawn picture, not the copy that ReadFrameRow serves.
bool Device::ReadPixels(long x, long y, long w, long h, uint8_t* rgba) {
  if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > width_ || y + h > height_) return false;
  Impl::Timed t(*impl_);
  impl_->backend->ReadDrawn(x, y, w, h, rgba);
  return true;
}

// Returns the texture now holding the picture, which may differ from reuse, so the caller must go
// on with the returned id. On 0 the texture given as reuse has not been deleted here.
TexId Device::CopyFrameToTexture(long x, long y, long w, long h, TexId reuse, bool clear, bool half) {
  Impl& d = *impl_;
  if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > width_ || y + h > height_) {
    Report("frame copy %ldx%ld at %ld,%ld leaves the %ldx%ld frame", w, h, x, y, width_, height_);
    return 0;
  }
  // Halving a side of 1 would leave 0 texels.
  if (half && (w < 2 || h < 2)) {
    Report("half frame copy of %ldx%ld has no texel", w, h);
    return 0;
  }
  Impl::Timed t(d);
  const TexId id = d.backend->CopyToTexture(x, y, w, h, reuse, half);
  d.Log("CopyFrameToTexture %ld %ld %ld %ld%s -> %u", x, y, w, h, half ? " half" : "", id);
  // A texture of another size takes the place of the one given to reuse,
  // which would otherwise be lost each time the copy's size changes (a
  // movie's picture and the post effects' half copies take turns).
  if (id && reuse && id != reuse) DeleteTexture(reuse);
  if (d.observer) d.observer->Copied(x, y, w, h, half, id);
  // Clears just the copied rectangle, and after the copy, so that the texture holds the drawn
  // picture.
  if (clear) {
    const long rect[4] = {x, y, w, h};
    if (d.observer) d.observer->Cleared(d.clearColor, d.clearDepth, rect);
    d.backend->Clear(d.clearColor, d.clearDepth, rect);
  }
  return id;
}

void Device::Flush() {
  Impl::Timed t(*impl_);
  impl_->backend->Flush();
}

void Device::DrawDone() {
  impl_->Log("DrawDone");
  Impl::Timed t(*impl_);
  impl_->backend->Finish();
}

// As in the setters below, codes are cut to the bits they may use, so later table lookups or
// switches see no larger value; the log has the value as given.
void Device::SetZMode(bool enable, uint8_t func, bool update) {
  impl_->Log("SetZMode %d %u %d", enable, func, update);
  impl_->st.zEnable = enable, impl_->st.zFunc = func & 7, impl_->st.zUpdate = update;
}

void Device::SetZCompLoc(bool before) {
  impl_->Log("SetZCompLoc %d", before);
  impl_->st.zBeforeTex = before;
}

void Device::SetZScaleOffset(float scale, float offset) {
  impl_->Log("SetZScaleOffset %g %g", scale, offset);
  impl_->st.zScale = scale, impl_->st.zOffset = offset;
}

void Device::SetAlphaCompare(uint8_t c0, uint8_t r0, uint8_t op, uint8_t c1, uint8_t r1) {
  impl_->Log("SetAlphaCompare %u %u %u %u %u", c0, r0, op, c1, r1);
  PixelState& s = impl_->st;
  s.alphaComp[0] = c0 & 7, s.alphaRef[0] = r0, s.alphaOp = op & 3, s.alphaComp[1] = c1 & 7, s.alphaRef[1] = r1;
}

void Device::SetBlendMode(uint8_t mode, uint8_t src, uint8_t dst, uint8_t logicOp) {
  impl_->Log("SetBlendMode %u %u %u %u", mode, src, dst, logicOp);
  PixelState& s = impl_->st;
  s.blendMode = mode & 3, s.blendSrc = src & 7, s.blendDst = dst & 7, s.logicOp = logicOp & 15;
}

void Device::SetCullMode(uint8_t cull) {
  impl_->Log("SetCullMode %u", cull);
  impl_->st.cull = cull & 3;
}

void Device::SetColorUpdate(bool on) {
  impl_->Log("SetColorUpdate %d", on);
  impl_->st.colorUpdate = on;
}

void Device::SetAlphaUpdate(bool on) {
  impl_->Log("SetAlphaUpdate %d", on);
  impl_->st.alphaUpdate = on;
}

void Device::SetDstAlpha(bool enable, uint8_t alpha) {
  impl_->Log("SetDstAlpha %d %u", enable, alpha);
  impl_->st.dstAlphaEnable = enable, impl_->st.dstAlpha = alpha;
}

void Device::SetDither(bool on) {
  impl_->Log("SetDither %d", on);
  impl_->st.dither = on;
}

// Leaves a log line and changes no state.
void Device::SetClipMode(bool on) { impl_->Log("SetClipMode %d", on); }

void Device::SetChanMatColor(Rgba8 c) {
  SetChanMatColor(kColor0A0, c);
}

namespace {

// The channel records a channel id names: colour 0 → 0, alpha 0 → 1,
// colour 1 → 2, alpha 1 → 3; both for the colour-and-alpha ids.
int ChanFirst(uint8_t chan) {
  switch (chan) {
    case kColor0: case kColor0A0: return 0;
    case kAlpha0: return 1;
    case kColor1: case kColor1A1: return 2;
    case kAlpha1: return 3;
    default: return -1;
  }
}
// Gives 1 for unknown ids too, so ChanFirst must have ruled those out first.
int ChanCount(uint8_t chan) { return chan == kColor0A0 || chan == kColor1A1 ? 2 : 1; }

// Writes the part of the register the id names: alpha alone, colour alone, or both. The other part
// keeps its earlier value.
void SetColorPart(Rgba8& reg, uint8_t chan, Rgba8 c) {
  if (chan == kAlpha0 || chan == kAlpha1) {
    reg.a = c.a;
  } else if (chan == kColor0 || chan == kColor1) {
    reg.r = c.r, reg.g = c.g, reg.b = c.b;
  } else {
    reg = c;
  }
}

}  // namespace

void Device::SetNumChans(uint8_t n) {
  impl_->Log("SetNumChans %u", n);
  impl_->comb.numChans = n > 2 ? 2 : n;
}

void Device::SetChanCtrl(uint8_t chan, bool lighting, uint8_t ambSrc, uint8_t matSrc, uint8_t lightMask, uint8_t diffFn,
                         uint8_t attnFn) {
  impl_->Log("SetChanCtrl %u %d %u %u %u %u %u", chan, lighting, ambSrc, matSrc, lightMask, diffFn, attnFn);
  // For example, kColor1A1 starts at record 2 and covers two, so records 2 and 3 get the same
  // settings.
  const int first = ChanFirst(chan);
  if (first < 0) return;
  for (int i = first; i < first + ChanCount(chan); ++i)
    impl_->comb.chans[i] = ChanCtrl{lighting, static_cast<uint8_t>(ambSrc & 1), static_cast<uint8_t>(matSrc & 1),
                                    lightMask, static_cast<uint8_t>(diffFn & 3), static_cast<uint8_t>(attnFn & 3)};
}

void Device::SetChanAmbColor(uint8_t chan, Rgba8 c) {
  impl_->Log("SetChanAmbColor %u %u %u %u %u", chan, c.r, c.g, c.b, c.a);
  const int first = ChanFirst(chan);
  // Four records share two registers: records 0 and 1 halve to register 0, records 2 and 3 to
  // register 1.
  if (first >= 0) SetColorPart(impl_->comb.amb[first / 2], chan, c);
}

void Device::SetChanMatColor(uint8_t chan, Rgba8 c) {
  impl_->Log("SetChanMatColor %u %u %u %u %u", chan, c.r, c.g, c.b, c.a);
  const int first = ChanFirst(chan);
  if (first < 0) return;
  SetColorPart(impl_->comb.mat[first / 2], chan, c);
  // The pixel state holds its own copy of the first material colour, which has to follow every
  // change to it.
  if (first / 2 == 0) impl_->st.matColor = impl_->comb.mat[0];
}

void Device::LoadLight(const LightObj& l, uint8_t lightBit) {
  impl_->Log("LoadLight %u pos %.4g %.4g %.4g dir %.4g %.4g %.4g color %u %u %u %u a %.4g %.4g %.4g k %.4g %.4g %.4g",
             lightBit, l.pos[0], l.pos[1], l.pos[2], l.dir[0], l.dir[1], l.dir[2], l.color.r, l.color.g, l.color.b,
             l.color.a, l.a[0], l.a[1], l.a[2], l.k[0], l.k[1], l.k[2]);
  // Takes exactly one bit: 0x04 sets light 2, while 0x03 matches no light and stores nothing.
  for (int i = 0; i < kNbLights; ++i)
    if (lightBit == (1u << i)) impl_->comb.lights[i] = l;
}

void Device::SetNumTexGens(uint8_t n) {
  impl_->Log("SetNumTexGens %u", n);
  impl_->comb.numTexGens = n > kNbTexGens ? kNbTexGens : n;
}

void Device::SetTexCoordGen(uint8_t coord, uint8_t src, uint32_t mtx) {
  impl_->Log("SetTexCoordGen %u %u %u", coord, src, mtx);
  if (coord >= kNbTexGens) return;
  // A matrix that does not fit the matrix memory reads as none.
  impl_->comb.texGens[coord] = TexGen{src, mtx == kIdentityMtx || mtx + 3 <= kIdentityMtx ? mtx : kIdentityMtx};
}

void Device::SetNumTevStages(uint8_t n) {
  impl_->Log("SetNumTevStages %u", n);
  // At least one stage is kept, so 0 reads as 1.
  impl_->comb.numStages = n < 1 ? 1 : n > kNbTevStages ? kNbTevStages : n;
}

void Device::SetTevOrder(uint8_t stage, uint8_t coord, uint8_t map, uint8_t chan) {
  impl_->Log("SetTevOrder %u %u %u %u", stage, coord, map, chan);
  if (stage >= kNbTevStages) return;
  TevStage& t = impl_->comb.stages[stage];
  t.coord = coord, t.map = map, t.chan = chan;
}

void Device::SetTevColorIn(uint8_t stage, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  impl_->Log("SetTevColorIn %u %u %u %u %u", stage, a, b, c, d);
  if (stage >= kNbTevStages) return;
  uint8_t* in = impl_->comb.stages[stage].colorIn;
  // Colour inputs keep four bits, the alpha inputs below three.
  in[0] = a & 15, in[1] = b & 15, in[2] = c & 15, in[3] = d & 15;
}

void Device::SetTevAlphaIn(uint8_t stage, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  impl_->Log("SetTevAlphaIn %u %u %u %u %u", stage, a, b, c, d);
  if (stage >= kNbTevStages) return;
  uint8_t* in = impl_->comb.stages[stage].alphaIn;
  in[0] = a & 7, in[1] = b & 7, in[2] = c & 7, in[3] = d & 7;
}

void Device::SetTevColorOp(uint8_t stage, uint8_t op, uint8_t bias, uint8_t scale, bool clamp, uint8_t reg) {
  impl_->Log("SetTevColorOp %u %u %u %u %d %u", stage, op, bias, scale, clamp, reg);
  if (stage >= kNbTevStages) return;
  TevStage& t = impl_->comb.stages[stage];
  // Bias has three values, so a 3 wraps to 0 where a mask would let it through.
  t.colorOp = op & 1, t.colorBias = bias % 3, t.colorScale = scale & 3, t.colorClamp = clamp, t.colorReg = reg & 3;
}

void Device::SetTevAlphaOp(uint8_t stage, uint8_t op, uint8_t bias, uint8_t scale, bool clamp, uint8_t reg) {
  impl_->Log("SetTevAlphaOp %u %u %u %u %d %u", stage, op, bias, scale, clamp, reg);
  if (stage >= kNbTevStages) return;
  TevStage& t = impl_->comb.stages[stage];
  t.alphaOp = op & 1, t.alphaBias = bias % 3, t.alphaScale = scale & 3, t.alphaClamp = clamp, t.alphaReg = reg & 3;
}

void Device::SetTevColor(uint8_t reg, Rgba8 c) {
  impl_->Log("SetTevColor %u %u %u %u %u", reg, c.r, c.g, c.b, c.a);
  impl_->comb.regs[reg & 3] = c;
}

void Device::SetYuvCombine(bool on) {
  impl_->Log("SetYuvCombine %d", on);
  impl_->comb.yuv = on;
}

void Device::SetFog(uint8_t type, float start, float end, float n, float f, Rgba8 c) {
  impl_->Log("SetFog %u %g %g %g %g %u %u %u", type, start, end, n, f, c.r, c.g, c.b);
  Combiner& k = impl_->comb;
  k.fogType = type, k.fogStart = start, k.fogEnd = end, k.fogNear = n, k.fogFar = f, k.fogColor = c;
}

void Device::SetFogRangeAdj(bool enable, uint16_t center) {
  impl_->Log("SetFogRangeAdj %d %u", enable, center);
  impl_->comb.fogRangeAdj = enable;
}

void Device::SetPixelFmt(uint8_t pixelFmt, uint8_t zFmt) { impl_->Log("SetPixelFmt %u %u", pixelFmt, zFmt); }

void Device::SetSwapInterval(int interval) {
  // Returns ahead of the log, so asking for the same interval again counts as no state call.
  if (interval == impl_->swapInterval) return;
  impl_->swapInterval = interval;
  impl_->Log("SetSwapInterval %d", interval);
  impl_->backend->SetSwapInterval(interval);
}

// A reference to the live state: later setters show through it, and it ends with the device.
const Combiner& Device::GetCombiner() const { return impl_->comb; }

// Fills a quadratic in the cosine of the angle to the light's axis. For a cutoff of 60 degrees c =
// 0.5 and u = 2, giving a = -3, 8, -4: on the axis -3 + 8 - 4 = 1, and at the cutoff -3 + 4 - 1 =
// 0.
void InitLightSpot(LightObj& l, float cutoff, uint8_t fn) {
  // Written as a negated comparison so that a NaN cutoff also ends here. The result 1, 0, 0 is
  // constant at every angle.
  if (fn == kSpOff || !(cutoff > 0.0f) || cutoff > 90.0f) {
    l.a[0] = 1, l.a[1] = l.a[2] = 0;
    return;
  }
  // t = (x − c)/(1 − c) in the cosine x; 2t − t² expanded in x.
  const float c = std::cos(cutoff * 3.14159265358979f / 180.0f);
  const float u = 1.0f / (1.0f - c);
  l.a[0] = -2.0f * c * u - c * c * u * u;
  l.a[1] = 2.0f * u + 2.0f * c * u * u;
  l.a[2] = -u * u;
}

// Chooses k so that 1 / (k0 + k1 d + k2 d²) equals refBright at refDist. For 100 and 0.5 the
// excess is 1: gentle gives k1 = 0.01, medium gives 0.005 and 0.00005, and both make the divisor 2
// at distance 100.
void InitLightDistAttn(LightObj& l, float refDist, float refBright, uint8_t fn) {
  // A brightness of 1 or more, one of 0 or less, or a distance that is not positive has no such
  // curve, so the light does not fade at all.
  if (fn == kDaOff || !(refDist > 0.0f) || !(refBright > 0.0f) || !(refBright < 1.0f)) {
    l.k[0] = 1, l.k[1] = l.k[2] = 0;
    return;
  }
  const float excess = 1.0f / refBright - 1.0f;
  l.k[0] = 1;
  switch (fn) {
    case kDaGentle: l.k[1] = excess / refDist, l.k[2] = 0; break;
    case kDaMedium: l.k[1] = 0.5f * excess / refDist, l.k[2] = 0.5f * excess / (refDist * refDist); break;
    default: l.k[1] = 0, l.k[2] = excess / (refDist * refDist); break;
  }
}

void Device::LoadPosMtx(const float m[3][4], uint32_t index) {
  impl_->Log("LoadPosMtx %u", index);
  // index names a row and three rows are written, so all three must lie below kIdentityMtx. A load
  // that does not fit is dropped and the old rows stay.
  if (index + 3 > kIdentityMtx) return;
  for (int r = 0; r < 3; ++r) std::memcpy(impl_->mtx[index + r], m[r], sizeof(float) * 4);
}

void Device::LoadNrmMtx(const float m[3][3], uint32_t index) {
  impl_->Log("LoadNrmMtx %u", index);
  // Normals have their own memory but use the position matrix's index, since Send picks both with
  // current.
  if (index + 3 > kIdentityMtx) return;
  for (int r = 0; r < 3; ++r) std::memcpy(impl_->nrm[index + r], m[r], sizeof(float) * 3);
}

void Device::LoadTexMtx(const float* m, uint32_t index, bool rows3) {
  impl_->Log("LoadTexMtx %u %d", index, rows3);
  // Two or three rows of four floats are read from m, and the bound follows the number asked for.
  const uint32_t rows = rows3 ? 3 : 2;
  if (index + rows > kIdentityMtx) return;
  for (uint32_t r = 0; r < rows; ++r) std::memcpy(impl_->mtx[index + r], m + 4 * r, sizeof(float) * 4);
}

void Device::SetCurrentMtx(uint32_t index) {
  impl_->Log("SetCurrentMtx %u", index);
  // An index whose three rows do not fit is ignored and the earlier matrix stays in force, so Send
  // can read its rows without a check.
  if (index == kIdentityMtx || index + 3 <= kIdentityMtx) impl_->current = index;
}

void Device::SetProjection(const float m[4][4], bool orthographic) {
  impl_->Log("SetProjection %d", orthographic);
  std::memcpy(impl_->proj, m, sizeof impl_->proj);
  impl_->ortho = orthographic;
}

void Device::ClearVtxDesc() {
  impl_->Log("ClearVtxDesc");
  // Resets which attributes a vertex carries; formats and arrays stay as they were.
  std::memset(impl_->desc, 0, sizeof impl_->desc);
}

void Device::SetVtxDesc(uint8_t attr, uint8_t kind) {
  impl_->Log("SetVtxDesc %u %u", attr, kind);
  const int a = Slot(attr);
  if (a >= 0) impl_->desc[a] = kind & 3;
}

void Device::SetVtxAttrFmt(uint8_t format, uint8_t attr, uint8_t count, uint8_t type, uint8_t frac) {
  impl_->Log("SetVtxAttrFmt %u %u %u %u %u", format, attr, count, type, frac);
  const int a = Slot(attr);
  if (a < 0 || format >= kNbVtxFormats) return;
  // Count and type are stored unchecked. A combination that cannot be read shows up later, when
  // VertexSize gives 0 for a stream that uses it.
  impl_->fmt[format][a] = AttrFmt{count, type, frac};
}

void Device::SetArray(uint8_t attr, const void* base, uint32_t stride, std::size_t bytes) {
  impl_->Log("SetArray %u %u %zu", attr, stride, bytes);
  const int a = Slot(attr);
  // The array is referenced, not copied, so it must stay readable for as long as draws may index
  // it. A null base is given 0 bytes, whatever size was claimed.
  if (a >= 0) impl_->arrays[a] = Array{static_cast<const uint8_t*>(base), stride, base ? bytes : 0};
}

void Device::InvalidateVtxCache() {
  // Matters just inside a list being recorded, where it leaves a command byte that the readers
  // skip.
  if (impl_->dl) impl_->Put(kCmdInvalidateVtx);
}

// Writes the three-byte header that Run expects: command with format, then the count, high byte
// first, so 300 is written as 0x01 0x2C. The caller must follow with that many vertices and then
// End.
void Device::Begin(uint8_t primitive, uint8_t format, uint16_t count) {
  Impl& d = *impl_;
  d.inBegin = true;
  // Drops bytes left over from an earlier primitive. While a list is recorded the header joins the
  // list instead.
  if (!d.dl) d.imm.clear();
  d.Put(static_cast<uint8_t>((primitive & 0xF8) | (format & 7)));
  d.Put(static_cast<uint8_t>(count >> 8));
  d.Put(static_cast<uint8_t>(count));
}

void Device::WriteU8(uint8_t v) { impl_->Put(v); }
// High byte first, to match how Gather reads values and indexes in a stream.
void Device::WriteU16(uint16_t v) {
  impl_->Put(static_cast<uint8_t>(v >> 8));
  impl_->Put(static_cast<uint8_t>(v));
}
void Device::WriteU32(uint32_t v) {
  WriteU16(static_cast<uint16_t>(v >> 16));
  WriteU16(static_cast<uint16_t>(v));
}
// Sends the bit pattern of the float, in the same byte order as any 32-bit value; Component puts
// it together again.
void Device::WriteF32(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  WriteU32(u);
}

void Device::End() {
  Impl& d = *impl_;
  if (!d.inBegin) return;
  d.inBegin = false;
  // In a recorded list nothing is drawn yet and the length is not compared; faults show when the
  // list is called.
  if (d.dl) return;
  // The stream must hold exactly its vertices: a short or long one was written
  // against another vertex description.
  if (d.imm.size() >= 3) {
    const unsigned vsize = d.VertexSize(d.imm[0] & 7);
    const std::size_t count = (static_cast<std::size_t>(d.imm[1]) << 8) | d.imm[2];
    // With 3 vertices of 12 bytes the buffer must hold 3 + 36 = 39 bytes. An unreadable format has
    // size 0, so it passes here only with no vertex bytes, and Run then reports it.
    if (d.imm.size() != 3 + count * vsize) {
      d.Log("Dropped immediate");
      Report("an immediate primitive of %zu vertices of %u bytes was written with %zu bytes; not drawn", count, vsize,
             d.imm.size() - 3);
      return;
    }
  }
  // The null key means no memory of earlier reports, as the buffer is the same for every
  // primitive.
  d.Run(d.imm.data(), d.imm.size(), nullptr, "immediate primitive");
}

// From here primitives go to the buffer instead of being drawn. State setters are not recorded and
// still act at once. With a null buffer recording does not start, and primitives are drawn as
// usual.
void Device::BeginDisplayList(void* buffer, std::size_t size) {
  impl_->Log("BeginDisplayList %zu", size);
  impl_->dl = static_cast<uint8_t*>(buffer);
  impl_->dlSize = buffer ? size : 0;
  impl_->dlUsed = 0;
  impl_->dlOverflow = false;
}

std::size_t Device::EndDisplayList(bool* overflow) {
  Impl& d = *impl_;
  if (overflow) *overflow = false;
  if (!d.dl) return 0;
  while (d.dlUsed % 32) d.Put(kCmdNop);
  // A list that did not fit counts as empty, so no list cut off in mid-command is handed back.
  // CallDisplayList ignores a size of 0.
  const std::size_t used = d.dlOverflow ? 0 : d.dlUsed;
  if (d.dlOverflow) Report("a display list ran past its buffer of %zu bytes; it is empty", d.dlSize);
  if (overflow) *overflow = d.dlOverflow;
  // Puts Put and End back into immediate mode.
  d.dl = nullptr;
  d.dlSize = d.dlUsed = 0;
  d.Log("EndDisplayList %zu", used);
  return used;
}

// The list is decoded with the vertex description, formats and arrays in force now, not those of
// the time it was recorded.
void Device::CallDisplayList(const void* list, std::size_t size) {
  impl_->Log("CallDisplayList %zu", size);
  if (!list || !size) return;
  const auto* p = static_cast<const uint8_t*>(list);
  if (!impl_->RunKept(p, size)) impl_->Run(p, size, list, "display list");
}

// Checks the size and the data, converts to a form the back end takes, and uploads. Each refusal
// gives a report and returns 0, the id that stands for no texture.
TexId Device::CreateTexture(const TexDesc& t) {
  Impl& d = *impl_;
  const std::size_t need = TexBufferSize(t.format, t.width, t.height);
  if (!need || t.width > 1024 || t.height > 1024) {
    Report("a texture of %ux%u in format %u cannot be made", t.width, t.height, t.format);
    return 0;
  }
  if (!t.data || t.bytes < need) {
    Report("a %ux%u texture of format %u needs %zu bytes and has %zu; not uploaded", t.width, t.height, t.format, need,
           t.bytes);
    return 0;
  }
  TexUpload up;
  up.width = t.width, up.height = t.height;
  up.wrapS = t.wrapS, up.wrapT = t.wrapT, up.minFilter = t.minFilter, up.magFilter = t.magFilter;
  up.format = t.format;
  // Compressed data stays compressed when the back end can take it; otherwise it is decoded to
  // RGBA below like the other formats.
  if (t.format == kTexCMPR && d.backend->HasS3tc()) {
    d.texels.resize(Dxt1Size(t.width, t.height));
    CmprToDxt1(t.data, t.bytes, t.width, t.height, d.texels.data());
    up.dxt1 = true;
  } else {
    uint8_t palette[256][4];
    const bool ci = t.format == kTexC4 || t.format == kTexC8;
    // A 4-bit index reaches 16 entries and an 8-bit one 256. A palette that is short of that is
    // refused before any texel is decoded.
    if (ci && !DecodeTlut(t.tlut, t.tlutBytes, t.tlutFormat, t.format == kTexC4 ? 16 : 256, palette)) {
      Report("a %ux%u colour-index texture has no whole palette; not uploaded", t.width, t.height);
      return 0;
    }
    d.texels.resize(static_cast<std::size_t>(t.width) * t.height * 4);
    DecodeToRgba8(t.format, t.data, t.bytes, t.width, t.height, ci ? palette : nullptr, d.texels.data());
  }
  // Points into the shared scratch, which the next texture overwrites, so the upload must be done
  // with it when the call below returns.
  up.data = d.texels.data();
  up.bytes = d.texels.size();
  TexId id = 0;
  {
    // The inner block ends the timing with the upload, leaving out the decoding and the log.
    Impl::Timed timed(d);
    id = d.backend->CreateTexture(up);
  }
  d.Log("CreateTexture %u %ux%u format %u", id, t.width, t.height, t.format);
  return id;
}

// Uploads one byte per texel, as the byte count below shows, and straight from the caller's
// memory. Arguments that are refused leave reuse untouched.
TexId Device::CreatePlane(const uint8_t* texels, long width, long height, TexId reuse) {
  Impl& d = *impl_;
  if (!texels || width <= 0 || height <= 0 || width > 4096 || height > 4096) {
    Report("a plane of %ldx%ld cannot be made", width, height);
    return 0;
  }
  TexUpload up;
  up.width = width, up.height = height;
  up.plane = true;
  up.wrapS = up.wrapT = kClamp;
  up.data = texels;
  up.bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Updating in place keeps the id. If the back end declines, the old texture is deleted and a new
  // one made, so the caller must keep the id that is returned.
  if (reuse && d.backend->UpdateTexture(reuse, up)) {
    d.Log("UpdatePlane %u %ldx%ld", reuse, width, height);
    return reuse;
  }
  DeleteTexture(reuse);
  const TexId id = d.backend->CreateTexture(up);
  d.Log("CreatePlane %u %ldx%ld", id, width, height);
  return id;
}

void Device::BindTexture(TexId id, uint8_t unit) {
  impl_->Log("BindTexture %u %u", id, unit);
  if (unit < 8) impl_->units[unit] = id;
}

void Device::DeleteTexture(TexId id) {
  if (!id) return;
  impl_->Log("DeleteTexture %u", id);
  // A deleted id is taken off every unit first, so that later draws do not name a texture that is
  // gone.
  for (TexId& u : impl_->units)
    if (u == id) u = 0;
  impl_->backend->DeleteTexture(id);
}

void Device::LoadTlut(uint8_t slot, uint16_t entries) { impl_->Log("LoadTlut %u %u", slot, entries); }

void Device::BeginVisibleCount(uint32_t slot) {
  impl_->Log("BeginVisibleCount %u", slot);
  Impl::Timed t(*impl_);
  impl_->backend->BeginQuery(slot);
}

void Device::EndVisibleCount() {
  impl_->Log("EndVisibleCount");
  Impl::Timed t(*impl_);
  impl_->backend->EndQuery();
}

void Device::GetCounts(uint64_t& draws, uint64_t& stateCalls) const {
  // Totals since the device was opened; nothing sets them back, so a caller measuring a frame
  // takes the difference.
  draws = impl_->draws;
  stateCalls = impl_->stateCalls;
}

uint32_t Device::ReadVisibleCount(uint32_t slot) {
  Impl::Timed t(*impl_);
  return impl_->backend->QueryResult(slot);
}

// While an observer is set RunKept stands aside, so called lists are decoded again each time. Null
// ends the observing.
void Device::SetObserver(FrameObserver* observer) { impl_->observer = observer; }

// The sum starts again from 0 whether timing is switched on or off, so read BackendSeconds before
// switching.
void Device::SetBackendTiming(bool on) {
  impl_->timing = on;
  impl_->backendSeconds = 0;
}

double Device::BackendSeconds() const { return impl_->backendSeconds; }

// Makes the back end first and the device after it, so a failure leaves no device behind. The
// caller owns the result, and its destructor takes it out of the list that Current reads.
std::unique_ptr<Device> Open(const OpenParams& p, std::string* error) {
  if (p.width <= 0 || p.height <= 0 || p.width > 4096 || p.height > 4096) {
    if (error) *error = "a frame of that size cannot be made";
    return nullptr;
  }
  std::unique_ptr<Backend> backend;
  if (p.kind == Kind::Recording)
    backend = std::make_unique<RecordingBackend>(p.width, p.height);
  else
    backend = OpenGlBackend(p.kind, p.width, p.height, p.title, error);
  if (!backend) return nullptr;
  return std::unique_ptr<Device>(new Device(p.kind, p.width, p.height, std::move(backend)));
}

// The device opened last among those still alive, or null when there is none.
Device* Current() { return gLive.empty() ? nullptr : gLive.back(); }

void SetReporter(void (*report)(const char*)) { gReport = report; }

// The kind is copied, so the pointer need not outlive the call. Null withdraws the choice and lets
// the options decide again.
void SetProgramKind(const Kind* kind) {
  gHasProgramKind = kind != nullptr;
  if (kind) gProgramKind = *kind;
}

Kind ProgramKind() {
  if (gHasProgramKind) return gProgramKind;
  return GetOptions().headless ? Kind::Headless : Kind::Window;
}

}  // namespace host::gfx
