/*
 * Holds one image with its optional palette, and turns plain row-by-row pixels into the tiles the
 * graphics processor reads. Pixels arrive through InitBmap, which tiles the ones it is given or
 * sets up a zeroed linear buffer to draw in, or through Load, which takes a record's data as
 * already tiled; linear_ tells the two layouts apart. The drawing and reading calls address pixels
 * by rows and take their bounds from LinearFits. Data, palette and texture slot are released by
 * Invalidate, FreeData and FreePalette, which must run before Init, since Init merely forgets
 * them.
 */
#include "engine/render/Bitmap_K.h"

#include <cmath>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/File_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/RecordCursor_K.h"

namespace {

// A colour component as the pixel operations store it: times 255, truncated.
int PixelByte(float c) {
  // Written so that NaN fails too; the bound keeps the conversion to int defined. Values outside 0
  // to 1 wrap instead of saturating: 0.5 gives 127, but 2.0 gives 510 & 0xFF = 254.
  if (!(c > -1e6f && c < 1e6f)) return 0;
  return static_cast<int>(c * 255.0f) & 0xFF;
}

// The graphics processor's tile of a format that SetUniversal converts.
struct Tile {
  int w, h;
};
Tile TileOf(unsigned char format) {
  switch (format) {
    case Bitmap_K::FMT_C4: return {8, 8};
    case Bitmap_K::FMT_C8:
    case Bitmap_K::FMT_I8: return {8, 4};
    case Bitmap_K::FMT_CMPR: return {8, 8};
    default: return {4, 4};
  }
}

// Bytes of the tiled form of a base level, whole tiles; 0 for a format
// without a graphics-processor form.
unsigned long TiledBytes(unsigned char format, long w, long h) {
  // A tile takes 32 bytes, or 64 for the two formats stored at 4 bytes a texel. A 10x5 FMT_C8
  // image needs 2 by 2 tiles of 8x4, so 128 bytes although it has just 50 pixels.
  unsigned long tileBytes = 32;
  switch (format) {
    case Bitmap_K::FMT_C4:
    case Bitmap_K::FMT_C8:
    case Bitmap_K::FMT_16BIT:
    case Bitmap_K::FMT_R5G6B5:
    case Bitmap_K::FMT_A4R4G4B4:
    case Bitmap_K::FMT_CMPR:
    case Bitmap_K::FMT_I8: break;
    case Bitmap_K::FMT_BGRA:
    case Bitmap_K::FMT_BGR: tileBytes = 64; break;
    default: return 0;
  }
  const Tile t = TileOf(format);
  return static_cast<unsigned long>((w + t.w - 1) / t.w) * static_cast<unsigned long>((h + t.h - 1) / t.h) * tileBytes;
}

void PutBe16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}

uint16_t Be16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

}  // namespace

// Null for a null handle, before the class manager exists, and for a handle whose object is not a
// bitmap (the cast fails).
Bitmap_K* Bitmap_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<Bitmap_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* Bitmap_K::NewObject() { return NewObjectOf<Bitmap_K>(); }

Bitmap_K::Bitmap_K() { Init(); }

// The result of InitBmap is dropped here: a refused size or format simply leaves a bitmap without
// data.
Bitmap_K::Bitmap_K(long width, long height, unsigned char format, const unsigned char* pixels) {
  Init();
  InitBmap(width, height, format, pixels, nullptr);
}

Bitmap_K::~Bitmap_K() { Reset(); }

// Sets pointers and the texture slot to "none" without releasing anything, so on a live bitmap it
// must follow the frees, as in Reset. format_ is left as it was.
void Bitmap_K::Init() {
  flags_ = 0x14;
  data_ = nullptr;
  palette_ = nullptr;
  dataBytes_ = 0;
  SizeX = SizeY = 0;
  formatCopy_ = 0;
  reserved_ = 4;
  textureId_ = -1;
  transparency_ = 255;
  mipLevels_ = 0;
  fileDataSize_ = 0;
  palFormat_ = 3;
  linear_ = true;
}

float Bitmap_K::GetBytePerPixel() const {
  switch (format_) {
    case FMT_C4: return 0.5f;
    case FMT_C8:
    case FMT_I8: return 1.0f;
    case FMT_16BIT:
    case FMT_R5G6B5:
    case FMT_A4R4G4B4:
    case FMT_R5G5B5A1: return 2.0f;
    case FMT_BGRA: return 4.0f;
    case FMT_BGR: return 3.0f;
    // Blocks have no per-pixel size. The 0 makes InitBmap refuse the format and GetDataSize come
    // out as 0, so Load insists on a stated data size for it.
    case FMT_CMPR: return 0.0f;
    default: ExceptionFonc_K("FALSE", "Bitmap_K", __LINE__, "Bitmap_K::GetBytePerPixel"); return 0.0f;
  }
}

long Bitmap_K::GetPalSize() const {
  switch (format_) {
    case FMT_C4: return 16;
    case FMT_C8: return 256;
    case FMT_16BIT:
    case FMT_R5G6B5:
    case FMT_A4R4G4B4:
    case FMT_R5G5B5A1:
    case FMT_BGRA:
    case FMT_BGR:
    case FMT_CMPR:
    case FMT_I8: return 0;
    default: ExceptionFonc_K("FALSE", "Bitmap_K", __LINE__, "Bitmap_K::GetPalSize"); return 0;
  }
}

// The same counts as GetPalSize, but an unknown format gives 0 without a report.
long Bitmap_K::GetNbEntries() const { return format_ == FMT_C4 ? 16 : format_ == FMT_C8 ? 256 : 0; }

long Bitmap_K::GetDataSize() const {
  // Format 13 is held with 4 bytes a texel once tiled, so its data is sized by 4.
  const float bpp = format_ == FMT_BGR ? 4.0f : GetBytePerPixel();
  const long base = static_cast<long>(static_cast<float>(SizeX) * static_cast<float>(SizeY) * bpp);
  long total = base;
  long s = base;
  // mipLevels_ counts the levels below the base. Each has a quarter of the bytes of the one above,
  // and its share is rounded up to 128: a 16x16 FMT_C8 image with 2 levels takes 256 + 128 + 128 =
  // 512 bytes, the levels themselves being 64 and 16.
  for (int i = 0; i < mipLevels_; ++i) {
    s >>= 2;
    total += (s + 127) & ~127L;
  }
  return total;
}

void Bitmap_K::FreeData() {
  if (data_) K_FreeContiguous(data_);
  data_ = nullptr;
  dataBytes_ = 0;
}

void Bitmap_K::FreePalette() {
  if (palette_) K_Free(palette_);
  palette_ = nullptr;
}

// Takes ownership of data, which must come from K_AllocContiguous because FreeData gives it back
// to K_FreeContiguous. Passing the current pointer again changes just the byte count; passing null
// empties the bitmap's data.
void Bitmap_K::SetDatas(unsigned char* data, unsigned long bytes) {
  if (data != data_) {
    FreeData();
    data_ = data;
  }
  dataBytes_ = data_ ? bytes : 0;
}

// Sizes the palette from format_, which must be set first. An entry has room for 4 bytes whatever
// palFormat_ says, so source must supply 64 bytes for FMT_C4 or 1024 for FMT_C8. palette_ is null
// afterwards if the format has no palette or memory ran out.
void Bitmap_K::MakePalette(const unsigned char* source) {
  FreePalette();
  const long entries = GetNbEntries();
  if (!entries) return;
  const auto bytes = static_cast<unsigned long>(entries * 4);
  palette_ = static_cast<unsigned char*>(K_Alloc(bytes, "BITMAP_PAL_ALLOC", __FILE__, __LINE__, 128));
  if (!palette_) return;
  if (source)
    std::memcpy(palette_, source, bytes);
  else
    std::memset(palette_, 0, bytes);
}

bool Bitmap_K::InitBmap(long width, long height, unsigned char format, const unsigned char* pixels,
                        const unsigned char* palette) {
  // A slot held for the old pixels would show them again: it is given up.
  Invalidate();
  // The old buffers go before the new input is read, so pixels and palette must not point into
  // this bitmap's own data. The sizes are zeroed here so that a refusal below leaves an empty
  // bitmap.
  FreeData();
  SizeX = SizeY = 0;
  format_ = formatCopy_ = format;
  mipLevels_ = 0;
  fileDataSize_ = 0;
  linear_ = true;
  MakePalette(palette);
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  // Turns away block-compressed and unknown formats, which have no linear layout to start from.
  if (GetBytePerPixel() == 0.0f) return false;
  SizeX = static_cast<int32_t>(width);
  SizeY = static_cast<int32_t>(height);
  if (pixels) {
    SetUniversal(pixels);
    return data_ != nullptr;
  }
  // Without pixels the buffer stays linear and zeroed, ready for Clear, SetPoint and the other
  // drawing calls.
  const auto bytes = static_cast<unsigned long>(GetDataSize());
  auto* d = static_cast<unsigned char*>(K_AllocContiguous(bytes, "BITMAP_DATA_ALLOC", __FILE__, __LINE__, 128));
  if (!d) return false;
  std::memset(d, 0, bytes);
  SetDatas(d, bytes);
  return true;
}

// Expects SizeX, SizeY and format_ to be set and pixels to hold the whole image in rows. The tiles
// are built in a new buffer that replaces data_ at the end; on failure data_ ends up null, which
// is what InitBmap tests.
void Bitmap_K::SetUniversal(const unsigned char* pixels) {
  const long w = SizeX, h = SizeY;
  unsigned long bytes = 0;
  switch (format_) {
    case FMT_C4:
    case FMT_C8:
    case FMT_R5G6B5:
    case FMT_A4R4G4B4:
    case FMT_BGRA:
    case FMT_BGR: bytes = TiledBytes(format_, w, h); break;
    default: break;
  }
  // Formats outside the list above have no conversion here: they are reported and the bitmap loses
  // its data.
  if (!bytes || !pixels) {
    ExceptionFonc_K("(Bool) (0==1)", "Bitmap_K", __LINE__, "");
    SetDatas(nullptr);
    return;
  }
  auto* out = static_cast<unsigned char*>(K_AllocContiguous(bytes, "BITMAP_DATA_ALLOC", __FILE__, __LINE__, 128));
  if (!out) {
    SetDatas(nullptr);
    return;
  }
  // The zero fill is needed for FMT_C4 as well, whose half-bytes are ORed in one at a time.
  std::memset(out, 0, bytes);
  const Tile t = TileOf(format_);
  const long tilesX = (w + t.w - 1) / t.w, tilesY = (h + t.h - 1) / t.h;
  const unsigned long tileBytes = bytes / static_cast<unsigned long>(tilesX * tilesY);
  // Texels of a tile that fall outside the image stay zero.
  for (long ty = 0; ty < tilesY; ++ty)
    for (long tx = 0; tx < tilesX; ++tx) {
      // Tiles are stored left to right, then top to bottom. In a 10x5 FMT_C8 image, pixel (9,4)
      // lies in tile (1,1), the fourth one, at r = 0, c = 1, and so lands at byte 3 * 32 + 1 = 97.
      unsigned char* tile = out + static_cast<unsigned long>(ty * tilesX + tx) * tileBytes;
      for (int r = 0; r < t.h; ++r)
        for (int c = 0; c < t.w; ++c) {
          const long x = tx * t.w + c, y = ty * t.h + r;
          if (x >= w || y >= h) continue;
          // Source rows follow each other without padding, so a 4-bit row of odd width can start
          // in mid-byte: at width 5, the second row starts at p = 5, the high half of byte 2.
          const long p = x + y * w;
          const int i = r * t.w + c;
          switch (format_) {
            case FMT_C4: {
              // Linear pixels keep the first of a pair in the low half of the
              // byte, the graphics processor in the high half.
              const unsigned char v = (p & 1) ? pixels[p >> 1] >> 4 : pixels[p >> 1] & 0xF;
              tile[i >> 1] |= static_cast<unsigned char>((c & 1) ? v : v << 4);
              break;
            }
            case FMT_C8: tile[i] = pixels[p]; break;
            case FMT_R5G6B5:
            case FMT_A4R4G4B4: {
              uint16_t v;
              std::memcpy(&v, pixels + 2 * p, 2);
              // The processor's form has the top bit clear, then 3 bits of alpha, then 4 each of
              // red, green and blue. Alpha loses its lowest bit: 0xF123 and 0xE123 both become
              // 0x7123.
              if (format_ == FMT_A4R4G4B4) v = static_cast<uint16_t>(((v >> 1) & 0x7000) | (v & 0x0FFF));
              PutBe16(tile + 2 * i, v);
              break;
            }
            default: {
              const bool bgra = format_ == FMT_BGRA;
              const unsigned char* s = pixels + p * (bgra ? 4 : 3);
              // The 64-byte tile is split: alpha and red pairs fill the first 32 bytes, green and
              // blue pairs the second. Texel 5 goes to bytes 10, 11, 42 and 43. Three-byte pixels
              // get full alpha.
              tile[2 * i] = bgra ? s[3] : 255;
              tile[2 * i + 1] = s[2];
              tile[32 + 2 * i] = s[1];
              tile[32 + 2 * i + 1] = s[0];
            }
          }
        }
    }
  SetDatas(out, bytes);
  linear_ = false;
}

// Packs a colour into the bits of a 16-bit format, dropping low bits, or looks up its palette
// index. In FMT_R5G6B5, red 1, green 0.5, blue 0 gives 31 << 11 | 31 << 5 = 0xFBE0. The 24- and
// 32-bit formats answer 0, as their pixels are written by SetPoint.
unsigned long Bitmap_K::GetColor(const Color& col) const {
  const unsigned r = static_cast<unsigned>(PixelByte(col.r)), g = static_cast<unsigned>(PixelByte(col.g));
  const unsigned b = static_cast<unsigned>(PixelByte(col.b)), a = static_cast<unsigned>(PixelByte(col.a));
  switch (format_) {
    case FMT_16BIT: return ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case FMT_R5G6B5: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case FMT_A4R4G4B4: return ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
    case FMT_R5G5B5A1: return ((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7);
    case FMT_C4:
    case FMT_C8:
      return GetBestPalEntry(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                             static_cast<unsigned char>(b), static_cast<unsigned char>(a));
    default: return 0;
  }
}

// Nearest entry by squared distance over all four components, alpha weighing as much as a colour.
// On a tie the lowest index stays, as the comparison is strict. Without a palette, or with no
// entries, the answer is 255.
unsigned char Bitmap_K::GetBestPalEntry(unsigned char r, unsigned char g, unsigned char b, unsigned char a) const {
  unsigned char best = 255;
  int64_t bestDist = int64_t{1} << 40;
  if (!palette_) return best;
  const long n = GetNbEntries();
  for (long i = 0; i < n; ++i) {
    int er, eg, eb, ea;
    if (palFormat_ == 3) {
      const unsigned char* e = palette_ + 4 * i;
      er = e[0], eg = e[1], eb = e[2], ea = e[3];
    } else {
      const unsigned v = Be16(palette_ + 2 * i);
      if (palFormat_ == 2) {
        // Components are widened without filling their low bits, so a stored white of 0xFFFF reads
        // as 248, 252, 248 and is not an exact match for 255, 255, 255.
        er = (v >> 8) & 0xF8, eg = (v >> 3) & 0xFC, eb = (v << 3) & 0xF8, ea = 255;
      } else {
        // Three alpha bits and four bits a colour, each moved to the top of its byte: 0x7F00 reads
        // as red 240, green 0, blue 0, alpha 224.
        er = (v >> 4) & 0xF0, eg = v & 0xF0, eb = (v << 4) & 0xF0, ea = (v >> 7) & 0xE0;
      }
    }
    const int64_t dr = er - r, dg = eg - g, db = eb - b, da = ea - a;
    const int64_t d = dr * dr + dg * dg + db * db + da * da;
    if (d < bestDist) {
      bestDist = d;
      best = static_cast<unsigned char>(i);
    }
  }
  return best;
}

// True when data_ holds at least the bytes that row-by-row access to the base level touches. It
// also ensures both sides are at least 1, which the clamping in GetPoint depends on.
bool Bitmap_K::LinearFits() const {
  if (!data_ || SizeX <= 0 || SizeY <= 0 || format_ == FMT_CMPR) return false;
  const float bpp = GetBytePerPixel();
  const double need = static_cast<double>(SizeX) * static_cast<double>(SizeY) * bpp;
  return bpp > 0.0f && need <= static_cast<double>(dataBytes_);
}

void Bitmap_K::Clear(Color c) {
  if (!LinearFits()) return;
  const long n = static_cast<long>(SizeX) * SizeY;
  switch (format_) {
    // Multiplying by 17 puts the index in both halves of the byte: index 5 gives 85, which is
    // 0x55.
    case FMT_C4: std::memset(data_, (GetColor(c) & 0xF) * 17, static_cast<std::size_t>(n / 2)); break;
    case FMT_C8: std::memset(data_, static_cast<int>(GetColor(c) & 0xFF), static_cast<std::size_t>(n)); break;
    case FMT_16BIT:
    case FMT_R5G6B5:
    case FMT_A4R4G4B4:
    case FMT_R5G5B5A1: {
      const auto v = static_cast<uint16_t>(GetColor(c));
      for (long i = 0; i < n; ++i) std::memcpy(data_ + 2 * i, &v, 2);
      break;
    }
    case FMT_BGRA:
    case FMT_BGR: {
      const long step = format_ == FMT_BGRA ? 4 : 3;
      // The pointer is already moved to the pixel, so the coordinates passed are zeros that the
      // callee ignores.
      for (long i = 0; i < n; ++i) SetPoint(data_ + i * step, format_, 0, 0, c);
      break;
    }
    default: break;
  }
}

// Writes at p itself, in the order blue, green, red, alpha; the caller has applied the offset.
// Formats other than the two named are left untouched, so the coordinate version of SetPoint draws
// nothing in palette or 16-bit bitmaps.
void Bitmap_K::SetPoint(unsigned char* p, unsigned char format, long, long, const Color& c) {
  if (format != FMT_BGRA && format != FMT_BGR) return;
  p[0] = static_cast<unsigned char>(PixelByte(c.b));
  p[1] = static_cast<unsigned char>(PixelByte(c.g));
  p[2] = static_cast<unsigned char>(PixelByte(c.r));
  if (format == FMT_BGRA) p[3] = static_cast<unsigned char>(PixelByte(c.a));
}

void Bitmap_K::SetPoint(long x, long y, const Color& c) {
  if (x < 0 || x >= SizeX || y < 0 || y >= SizeY || !LinearFits()) return;
  const auto offset = static_cast<long>(static_cast<float>(x + y * SizeX) * GetBytePerPixel());
  SetPoint(data_ + offset, format_, x, y, c);
}

// A point outside is moved to the nearest edge and its colour still delivered, with false as the
// result: at width 4, x = 7 reads column 3. False also comes back, with c untouched, when the data
// or format cannot be read. FMT_BGR leaves c.a as the caller set it.
bool Bitmap_K::GetPoint(long x, long y, Color& c) const {
  if (!LinearFits()) return false;
  bool inside = true;
  if (x < 0) x = 0, inside = false;
  if (x >= SizeX) x = SizeX - 1, inside = false;
  if (y < 0) y = 0, inside = false;
  if (y >= SizeY) y = SizeY - 1, inside = false;
  if (format_ != FMT_BGRA && format_ != FMT_BGR) return false;
  const unsigned char* p = data_ + (x + y * SizeX) * (format_ == FMT_BGRA ? 4 : 3);
  c.b = p[0] / 255.0f;
  c.g = p[1] / 255.0f;
  c.r = p[2] / 255.0f;
  if (format_ == FMT_BGRA) c.a = p[3] / 255.0f;
  return inside;
}

void Bitmap_K::DrawRec(const Vec2f& from, const Vec2f& to, const Color& c) {
  // The corners are truncated first, then tested: a corner just left of or
  // above the bitmap truncates onto its first column or row.
  auto inside = [&](long x, long y) { return x >= 0 && y >= 0 && x < SizeX && y < SizeY; };
  // Infinite, NaN and huge values become -1, which the test below rejects, so the conversion to
  // long stays in range.
  const auto whole = [](float f) { return std::isfinite(f) && std::fabs(f) < 1e9f ? static_cast<long>(f) : -1L; };
  const long x0 = whole(from.x), y0 = whole(from.y);
  const long x1 = whole(to.x), y1 = whole(to.y);
  if (!inside(x0, y0) || !inside(x1, y1)) return;
  // The far corner is excluded from the fill, yet must itself lie inside: on an 8x8 bitmap, (0,0)
  // to (7,7) fills columns and rows 0 to 6, while a far corner of (8,8) draws nothing.
  for (long y = y0; y < y1; ++y)
    for (long x = x0; x < x1; ++x) SetPoint(x, y, c);
}

void Bitmap_K::DrawLine(const Vec2f& from, const Vec2f& to, const Color& c) {
  if (format_ != FMT_16BIT && format_ != FMT_R5G6B5 && format_ != FMT_A4R4G4B4 && format_ != FMT_R5G5B5A1) return;
  if (!LinearFits()) return;
  // The segment is first cut to the bitmap (Liang-Barsky), so that a line
  // inside it is drawn as given and one reaching out only up to the edge.
  double ax = from.x, ay = from.y, bx = to.x, by = to.y;
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return;
  // Just short of the size, so that truncation lands on the last pixel: a width of 8 gives 7.999
  // and thus column 7.
  const double maxX = SizeX - 1e-3, maxY = SizeY - 1e-3;
  double t0 = 0.0, t1 = 1.0;
  const double dx = bx - ax, dy = by - ay;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax, maxX - ax, ay, maxY - ay};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge: it is either wholly beyond it or not limited by it.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return;
      continue;
    }
    const double r = q[i] / p[i];
    // A negative p enters through the edge and raises t0, a positive one leaves and lowers t1;
    // once they cross, the segment misses the bitmap. At width 8, a line from x = -4 to 12 gets t0
    // = 4/16 = 0.25 and t1 = 11.999/16, so it runs from x = 0 to 7.999.
    if (p[i] < 0.0) {
      if (r > t1) return;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return;
      if (r < t1) t1 = r;
    }
  }
  // The start is kept because ax and ay may change before the far end is computed from it.
  const double sx = ax, sy = ay;
  if (t0 > 0.0) ax = sx + t0 * dx, ay = sy + t0 * dy;
  if (t1 < 1.0) bx = sx + t1 * dx, by = sy + t1 * dy;

  const auto value = static_cast<uint16_t>(GetColor(c));
  auto plot = [&](long x, long y) {
    if (x >= 0 && x < SizeX && y >= 0 && y < SizeY) std::memcpy(data_ + 2 * (x + y * SizeX), &value, 2);
  };
  long x0 = static_cast<long>(ax), y0 = static_cast<long>(ay), x1 = static_cast<long>(bx), y1 = static_cast<long>(by);
  // The ends are swapped so that y always grows; x may then step either way.
  if (y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const long stepX = x1 >= x0 ? 1 : -1;
  const long ddx = x1 >= x0 ? x1 - x0 : x0 - x1;
  const long ddy = y1 - y0;
  long x = x0, y = y0;
  plot(x, y);
  // Steep lines step y and let the error term decide when x moves. From (0,0) to (2,4), e goes 0,
  // -4, 0, -4, 0 and the pixels after the first are (1,1), (1,2), (2,3), (2,4).
  if (ddy > ddx) {
    long e = 2 * ddx - ddy;
    for (long i = 0; i < ddy; ++i) {
      if (e < 0) {
        e += 2 * ddx;
      } else {
        e += 2 * (ddx - ddy);
        x += stepX;
      }
      ++y;
      plot(x, y);
    }
  } else {
    // Flat lines step x instead. From (0,0) to (4,1), e starts at -2 and the pixels after the
    // first are (1,0), (2,1), (3,1), (4,1). A single point skips the loop.
    long e = 2 * ddy - ddx;
    while (x != x1) {
      if (e < 0) {
        e += 2 * ddy;
      } else {
        e += 2 * (ddy - ddx);
        ++y;
      }
      x += stepX;
      plot(x, y);
    }
  }
}

// Gives the texture slot back to the renderer; when there is no renderer the slot number is just
// forgotten. Safe to repeat, as -1 marks no slot.
void Bitmap_K::Invalidate() {
  if (gCore->MainRdr && textureId_ != -1) gCore->MainRdr->FreeTexture(textureId_);
  textureId_ = -1;
}

void Bitmap_K::Reset() {
  Invalidate();
  FreeData();
  FreePalette();
  Init();
}

// Reset clears formatCopy_, so the format is put back in both fields; the emptied bitmap still
// knows its format.
void Bitmap_K::Clean() {
  const uint8_t format = format_;
  Reset();
  format_ = formatCopy_ = format;
}

void Bitmap_K::Load(void** cursor) {
  ResourceObject_K::Load(cursor);
  Reset();
  RecordCursor_K in(cursor);
  // Used for each refusal below: Reset also frees data already handed to SetDatas, so no half-read
  // bitmap remains.
  const auto bad = [&](const char* why) {
    ConsoleSink_K::PrintErrorString(0, "Bitmap_K %s: %s; the bitmap stays empty", GetDebugRscName(), why);
    Reset();
  };
  if (!in.Has(kHeaderSize)) return bad("the record is shorter than its 20-byte header");
  // Sizes stay in locals until checked. The fields must be read in this order: three 4-byte words,
  // six single bytes and one 2-byte word make up the 20 bytes.
  const auto sizeX = static_cast<int32_t>(in.U32());
  const auto sizeY = static_cast<int32_t>(in.U32());
  const auto dataSize = static_cast<int32_t>(in.U32());
  format_ = in.U8();
  formatCopy_ = in.U8();
  palFormat_ = in.U8();
  transparency_ = in.U8();
  mipLevels_ = in.U8();
  reserved_ = in.U8();
  flags_ = in.U16();
  if (format_ == 0 || format_ > FMT_I8 || format_ == 3 || format_ == 4 || format_ == 5 || format_ == 6 ||
      format_ == 9)
    return bad("its format code is not one of a bitmap");
  if (sizeX <= 0 || sizeY <= 0 || sizeX > kMaxSide || sizeY > kMaxSide)
    return bad("its size is not 1 to 1024 pixels a side");
  // A side of 1024 reaches 1 after ten halvings.
  if (mipLevels_ > 10) return bad("it claims more than 10 mip levels");
  if (dataSize < 0) return bad("its data size is negative");
  if (format_ == FMT_CMPR && dataSize == 0) return bad("a block-compressed bitmap without its data size");
  SizeX = sizeX;
  SizeY = sizeY;
  fileDataSize_ = dataSize;
  // A stated size of 0 means "work it out", which needs the sides, format and mip count set above.
  const unsigned long bytes = dataSize ? static_cast<unsigned long>(dataSize) : static_cast<unsigned long>(GetDataSize());
  const unsigned long tiles = TiledBytes(format_, SizeX, SizeY);
  // Keeps reads of whole tiles inside the buffer. A 10x5 FMT_C8 record with a stated size of 0
  // works out at 50 bytes, fewer than the 128 of its tiles, and is refused.
  if (bytes < tiles) return bad("its data does not fill the tiles of its size");
  const unsigned long palBytes = static_cast<unsigned long>(GetPalSize()) * 4;
  // The first test must come first: it ensures the subtraction in the second cannot go below zero.
  if (!in.Has(bytes) || in.Room() - bytes < palBytes) return bad("its data runs past the record");
  auto* d = static_cast<unsigned char*>(K_AllocContiguous(bytes ? bytes : 1, "BITMAP_DATA_ALLOC", __FILE__, __LINE__, 128));
  if (!d) return bad("no memory for its data");
  in.Bytes(d, bytes);
  SetDatas(d, bytes);
  linear_ = false;
  if (palBytes) {
    // Called without a source just to get the room; the entries, which follow the pixel data in
    // the record, are then read straight into it.
    MakePalette(nullptr);
    if (!palette_) return bad("no memory for its palette");
    in.Bytes(palette_, palBytes);
  }
}

// Writes the base level of a linear bitmap as a TGA file. Palette, intensity and block-compressed
// formats return without a message.
void Bitmap_K::Save(const char* path) {
  long bits = 0;
  switch (format_) {
    case FMT_BGRA: bits = 32; break;
    case FMT_BGR: bits = 24; break;
    case FMT_16BIT:
    case FMT_R5G6B5:
    case FMT_A4R4G4B4:
    case FMT_R5G5B5A1: bits = 16; break;
    default: return;
  }
  if (!linear_) {
    ConsoleSink_K::PrintErrorString(0, "Bitmap_K::Save %s: the pixels are tiled for the graphics processor; nothing written",
                                path ? path : "");
    return;
  }
  if (!LinearFits()) return;
  SaveTGA(path, data_, SizeX, SizeY, bits);
}

void Bitmap_K::SaveTGA(const char* path, const unsigned char* pixels, long width, long height, long bits) {
  // The header has 16 bits for each side, which sets the upper limit.
  if (!path || !pixels || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return;
  File_K f;
  if (!f.Open(path, 26)) return;
  unsigned char header[18] = {};
  // Type 2 is uncompressed true colour. The sides are stored low byte first (640 becomes 0x80,
  // 0x02), and 0x20 in the last byte marks the first row as the top one, so rows can be written in
  // memory order.
  header[2] = 2;
  header[12] = static_cast<unsigned char>(width & 0xFF);
  header[13] = static_cast<unsigned char>(width >> 8);
  header[14] = static_cast<unsigned char>(height & 0xFF);
  header[15] = static_cast<unsigned char>(height >> 8);
  header[16] = static_cast<unsigned char>(bits);
  header[17] = 0x20;
  f.Write(header, sizeof header);
  const auto row = static_cast<unsigned long>(width * bits / 8);
  for (long y = 0; y < height; ++y) f.Write(pixels + static_cast<unsigned long>(y) * row, row);
  f.Flush();
  f.Close();
}
