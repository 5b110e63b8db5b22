// The screen effects of GCRenderer_K: the copy of the frame into the
// frame-buffer texture, the quad drawn at once, the shadow resolve, the warp
// zone, the radial blur and the bloom, and the Gaussian table of blurs made
// of mip levels.
#include <cmath>

#include "engine/render/SystemDatas_K.h"
#include "engine/core/Timer_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/render/gc/GCEffectFlags_K.h"

namespace gx = host::gfx;

namespace {

using gc_effect_flags_k::kWarpZone;
using gc_effect_flags_k::kRadialBlur;

constexpr uint8_t kScreenFormat = 4;  // position, colour 0, texture 0
constexpr float kTwoPi = 6.28318530717958647692f;

// A byte of 128·v (the doubling combiner's 1.0), within 0 to 255.
uint8_t Half(float v) {
  // 1.0 gives 128 and 2.0 would give 256, held at 255. The negated test also sends NaN to 0, which
  // keeps the conversion defined.
  const float x = 128.0f * v;
  if (!(x > 0.0f)) return 0;
  return x >= 255.0f ? 255 : static_cast<uint8_t>(x);
}

uint32_t U32Of(float v) { return v > 0.0f ? static_cast<uint32_t>(v) : 0u; }

uint8_t Trunc(float v) {
  if (!(v > 0.0f)) return 0;
  return v >= 255.0f ? 255 : static_cast<uint8_t>(v);
}

}  // namespace

// Copies the viewport's rectangle of the frame into frameTexture_ and leaves it bound on map 0.
// The wait that follows makes sure the copy is complete before it is sampled.
void GCRenderer_K::RetreiveFrameBuffer(DrawInfo_K& info, bool half) {
  if (!device_) return;
  const long x = static_cast<long>(info.x), y = static_cast<long>(info.y);
  const long w = static_cast<long>(info.width), h = static_cast<long>(info.height);
  const gx::TexId id = device_->CopyFrameToTexture(x, y, w, h, frameTexture_, false, half);
  device_->DrawDone();
  // On failure the previous texture and its size stay as they were.
  if (!id) return;
  frameTexture_ = id;
  // Half a size is rounded down: 640 x 480 gives 320 x 240, and an odd 241 gives 120.
  frameTexSize_[0] = half ? w / 2 : w;
  frameTexSize_[1] = half ? h / 2 : h;
  ++frameCopies_;
  device_->BindTexture(frameTexture_, 0);
  // Map 0 no longer holds the bound material's texture.
  material_ = nullptr;
  SetActiveTextureSlot(0, nullptr);
}

// Draws a quad at once, bypassing the batches. The texture coordinates come in texels and are
// divided by size, so 160 in a size of 320 becomes 0.5. Blend, context, draw state and texture are
// the caller's to set beforehand.
void GCRenderer_K::ImmediatQuad(const Vec2f& uv0, const Vec2f& uv1, const Vec2f& p0, const Vec2f& p1,
                                const Vec2f& size, const Color& c, float z) {
  if (!device_ || !(size.x > 0.0f) || !(size.y > 0.0f)) return;
  gx::Device& d = *device_;
  d.SetCurrentMtx(gx::kIdentityMtx);
  SetOrthographic();
  d.ClearVtxDesc();
  d.SetVtxDesc(gx::kPos, gx::kDirect);
  d.SetVtxDesc(gx::kClr0, gx::kDirect);
  d.SetVtxDesc(gx::kTex0, gx::kDirect);
  // Quads want their corners around the edge, unlike the strip order of the 2D drawer.
  const float xs[4] = {p0.x, p1.x, p1.x, p0.x}, ys[4] = {p0.y, p0.y, p1.y, p1.y};
  const float us[4] = {uv0.x, uv1.x, uv1.x, uv0.x}, vs[4] = {uv0.y, uv0.y, uv1.y, uv1.y};
  const uint8_t r = ToByte(c.r), g = ToByte(c.g), b = ToByte(c.b), a = ToByte(c.a);
  d.Begin(gx::kQuads, kScreenFormat, 4);
  for (int i = 0; i < 4; ++i) {
    d.Position3f(xs[i], ys[i], -z);
    d.Color4u8(r, g, b, a);
    d.TexCoord2f(us[i] / size.x, vs[i] / size.y);
  }
  d.End();
  // SetOrthographic replaced the projection, so the viewport's perspective is put back for the
  // draws that follow.
  d.SetProjection(projection_, false);
}

// Darkens the picture by a subtracting quad over the whole viewport: 0.1 in each channel becomes
// 25 of 255. The quad's alpha comes from a full-size copy of the frame, so each pixel of it reads
// its own spot in that copy.
void GCRenderer_K::ResolveShadows(DrawInfo_K& info) {
  if (!device_) return;
  SetActiveMaterial(nullptr);
  SetRenderContext(RC_VTX_TEXA);
  SetRenderBlendOp(0x2000);
  blendOp_ = 0xFFFFFFFF;
  // This comes after SetRenderBlendOp, which changes the culling bits and would otherwise spoil
  // the word.
  ForceDrawState(92);
  NoFog();
  NoOmnis();
  RetreiveFrameBuffer(info, false);
  const float x = info.x, y = info.y, w = info.width, h = info.height;
  ImmediatQuad(Vec2f(0, 0), Vec2f(w, h), Vec2f(x, y), Vec2f(x + w, y + h), Vec2f(w, h), Color(0.1f, 0.1f, 0.1f, 1.0f),
               1.0f);
  ReleaseFrameTexture();
}

// A forgotten draw state leaves some of its groups unknown: the effects
// quads set every group, so that none writes depth by what came before.
void GCRenderer_K::ForceDrawState(unsigned short word) {
  // The complement differs from the word in every bit, so DrawState finds each group changed and
  // programs them all.
  drawState_ = static_cast<unsigned short>(~word);
  DrawState(word);
}

// A material without a texture binds nothing on map 0: what follows the
// effects must not sample the copy.
void GCRenderer_K::ReleaseFrameTexture() {
  if (device_) device_->BindTexture(0, 0);
  material_ = nullptr;
}

// One half-size copy, taken before the first effect, serves all three: the bloom reads the picture
// as it was before the warp and blur fans were drawn over it.
void GCRenderer_K::PostEffects(DrawInfo_K& info) {
  if (!device_) return;
  SetActiveMaterial(nullptr);
  RetreiveFrameBuffer(info, true);
  if (IsEffectFlag(kWarpZone)) SpecialWarpZone(info);
  if (IsEffectFlag(kRadialBlur)) RadialMBlur(info);
  if (IsEffectFlag(kBloom)) {
    SetRenderBlendOp(0x1000);
    SetRenderContext(RC_BLOOM);
    NoFog();
    NoOmnis();
    ForceDrawState(44);
    device_->BindTexture(frameTexture_, 0);
    const float x = info.x, y = info.y, w = info.width, h = info.height;
    // The same rounding as in RetreiveFrameBuffer, so that the coordinates run exactly from 0 to 1
    // over the copy.
    const Vec2f half(static_cast<float>(static_cast<long>(w) / 2), static_cast<float>(static_cast<long>(h) / 2));
    ImmediatQuad(Vec2f(0, 0), half, Vec2f(x, y), Vec2f(x + w, y + h), half, Color(0.5f, 0.5f, 0.5f, 1.0f), 1.0f);
  }
  ReleaseFrameTexture();
}

// Four fans from the screen's centre out past its corners, each a slightly
// zoomed copy of the frame texture, clear at the centre and more opaque at
// the rim.
void GCRenderer_K::EffectFans(const Material_K* m, long segments, const float* wobble, const float scales[4]) {
  // The caller must have checked device and material. segments may be 30 at most, as dirs holds 31
  // entries, and wobble needs at least segments values or may be null.
  gx::Device& d = *device_;
  const Vec3f& c0 = m->GetDiffuse();
  const Vec3f& c1 = m->GetEmissive();
  const uint8_t centre[3] = {Half(c0.x), Half(c0.y), Half(c0.z)};
  const uint8_t rim[3] = {Half(c1.x), Half(c1.y), Half(c1.z)};
  const Vec4f& B = m->GetParams();
  const float params[4] = {B.x, B.y, B.z, B.w};

  d.BindTexture(frameTexture_, 0);
  SetRenderContext(RC_VTX_TEX_KONST);
  NoOmnis();
  SetRenderBlendOp(0x20);
  ForceDrawState(60);
  d.SetCurrentMtx(gx::kIdentityMtx);
  SetOrthographic();
  d.ClearVtxDesc();
  d.SetVtxDesc(gx::kPos, gx::kDirect);
  d.SetVtxDesc(gx::kClr0, gx::kDirect);
  d.SetVtxDesc(gx::kTex0, gx::kDirect);

  Vec2f dirs[31];  // (sine, cosine); the last closes the circle
  for (long i = 0; i <= segments; ++i) O_SinCos(dirs[i], static_cast<float>(i) * kTwoPi / static_cast<float>(segments));
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  const Vec2f c(W / 2.0f, H / 2.0f);
  // Half the diagonal is the radius that reaches the corners: 400 for 640 x 480. ax and ay are
  // then 0.8 and 0.6, the parts of the radius at which the screen's edges lie.
  const float R = Sqrt(W * W + H * H) / 2.0f;
  if (!(R > 0.0f)) return;
  const float ax = W / (2.0f * R), ay = H / (2.0f * R);
  static constexpr int kShift[4] = {6, 12, 18, 24};
  static constexpr float kSign[4] = {1.0f, -1.0f, -1.0f, -1.0f};
  for (int f = 0; f < 4; ++f) {
    // The parameters are on the scale of an alpha byte: 40 at opacity 0.5 gives 40, and at opacity
    // 1 it gives 80.
    const uint8_t alpha = Trunc(2.0f * m->GetOpacity() * params[f]);
    // One centre and segments + 1 rim vertices, the last of them repeating the first to close the
    // circle.
    d.Begin(gx::kTriangleFan, kScreenFormat, static_cast<uint16_t>(segments + 2));
    d.Position3f(c.x, c.y, -1.0f);
    d.Color4u8(centre[0], centre[1], centre[2], 0);
    d.TexCoord2f(0.5f, 0.5f);
    for (long j = 0; j <= segments; ++j) {
      const float s = dirs[j].x, k = dirs[j].y;
      float q = scales[f];
      // The shifts keep the four fans from rippling together. The modulo gives the closing vertex
      // the same wobble as the first, so no seam opens: with 30 segments, j = 0 and j = 30 both
      // read entry 6 in the first fan.
      if (wobble) q += kSign[f] * wobble[(j + kShift[f]) % segments];
      d.Position3f(c.x + R * k, c.y + R * s, -1.0f);
      d.Color4u8(rim[0], rim[1], rim[2], alpha);
      // With q = 1 the screen's edges would map exactly to 0 and 1. At 0.975 the right edge reads
      // 0.9875, a slight enlargement of the copy.
      d.TexCoord2f(0.5f + 0.5f * q * k / ax, 0.5f + 0.5f * q * s / ay);
    }
    d.End();
  }
  d.SetProjection(projection_, false);
}

void GCRenderer_K::SpecialWarpZone(DrawInfo_K&) {
  const Material_K* m = gCore->SystemDatas ? gCore->SystemDatas->GetSonarMaterial().GetPtr() : nullptr;
  if (!device_ || !m) return;
  const float t = GetAbsoluteTime();
  float wobble[31];
  // Four full waves run round the circle and move with time, changing the zoom by at most 0.005.
  for (int i = 0; i <= 30; ++i)
    wobble[i] = 0.005f * O_Sin(2.0f * t + 4.0f * static_cast<float>(i) * kTwoPi / 30.0f);
  static constexpr float kScales[4] = {0.975f, 0.95f, 0.925f, 0.9f};
  EffectFans(m, 30, wobble, kScales);
}

void GCRenderer_K::RadialMBlur(DrawInfo_K&) {
  const Material_K* m = gCore->SystemDatas ? gCore->SystemDatas->GetRadialMBlurMaterial().GetPtr() : nullptr;
  if (!device_ || !m) return;
  static constexpr float kScales[4] = {0.975f, 0.95f, 0.925f, 0.9f};
  // Ten segments are enough for a rim without ripples, and no wobble is passed.
  EffectFans(m, 10, nullptr, kScales);
}

// ------------------------------------------------------------------ Gaussian table

long GaussianNormSequence(float* out, float sigma, bool normalise) {
  // One side of the bell only, from offset 0 up to 4 sigma: sigma 3.75 gives 15 entries, which out
  // must be able to hold. A sigma of 0 or less, or a null out, writes nothing and returns 0.
  const long n = sigma <= 0.0f ? 0 : static_cast<long>(std::ceil(4.0f * sigma));
  if (n <= 0 || !out) return 0;
  float sum = 0.0f;
  for (long i = 0; i < n; ++i) {
    const float x = static_cast<float>(i);
    out[i] = std::exp(-(x * x) / (2.0f * sigma * sigma));
    sum += out[i];
  }
  // The sum covers this one side, so the entries written add up to 1 by themselves.
  if (normalise && sum > 0.0f)
    for (long i = 0; i < n; ++i) out[i] /= sum;
  return n;
}

// Approximates a wide Gaussian by stacking mip levels, each standing for a box twice as wide as
// the one before. levels must have room for levels 0 to L. Returns how many levels above 0 are
// worth blending, or 0 when the blur is too narrow, too wide or the picture too small.
long Compute_MipmapedGaussConvol(MipmapGC* levels, int width, int height, float radius, float threshold) {
  const float sigma = 0.25f * (1.0f + radius);
  const long n = sigma <= 0.0f ? 0 : static_cast<long>(std::ceil(4.0f * sigma));
  if (!levels || n < 2 || n > 128) return 0;
  float g[128];
  GaussianNormSequence(g, sigma, true);
  const long m = width < height ? width : height;
  long L = 0;
  while (L < 16 && (m >> (L + 1)) >= 8) ++L;
  // L is the last level whose shorter side is still at least 8: from 480, level 5 has 15 and level
  // 6 would have 7, so L is 5.
  if (L == 0 || L >= 16) return 0;
  float acc[17] = {};
  float meanNext = 0.0f;
  for (long k = L; k >= 0; --k) {
    const long p = 1L << k;
    // Level k stands for the offsets from p/2 to p - 1, cut at n. With n = 15, level 3 averages 4
    // to 7, level 4 averages 8 to 14 and level 5 has none, so its mean is 0.
    const long hi = p < n ? p : n, lo = p / 2 < n ? p / 2 : n;
    float mean = 0.0f;
    if (hi > lo) {
      for (long i = lo; i < hi; ++i) mean += g[i];
      mean /= static_cast<float>(hi - lo);
    }
    // Only the step above the next coarser mean is added here, because the wider boxes already
    // cover these offsets as well. The walk from coarse to fine gives that mean and the running
    // sum in acc.
    levels[k].weight = (mean - meanNext) * static_cast<float>(p);
    levels[k].nearFlag = 1.0f / static_cast<float>(p) <= threshold ? 1 : 0;
    acc[k] = levels[k].weight + acc[k + 1];
    meanNext = mean;
  }
  long count = L;
  levels[0].blend = U32Of(128.0f * acc[0]);
  for (long k = L; k >= 1; --k) {
    // The coarser levels' share of the sum so far, in 128ths. A share that truncates to 0 cuts the
    // count to the levels below it, and its blend is left unwritten.
    const float r = acc[k] != 0.0f && acc[k - 1] != 0.0f ? acc[k] / acc[k - 1] : 0.0f;
    const uint32_t b = U32Of(128.0f * r);
    if (b)
      levels[k].blend = b;
    else
      count = k - 1;
  }
  return count;
}
