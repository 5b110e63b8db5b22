/*
 * Works out one fragment's colour on the CPU from a combiner's state. Up to two lit channels are
 * computed first, then the stages run in order over four shared registers, and fog and a final
 * clamp finish the colour. A stage sees what earlier stages left in the registers, so their order
 * matters. The combiner needs at least one stage, because the result is taken from the registers
 * the last one writes.
 */
#include "tests/support/TevEvaluator.h"

#include <algorithm>
#include <cmath>

namespace tevtest {

namespace {

using namespace host::gfx;
using V4 = std::array<float, 4>;

V4 Of(Rgba8 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }
float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// One component of a channel: material × clamp(ambient + Σ lights).
float ChannelPart(const Combiner& k, int idx, int comp, const Fragment& f) {
  // Controls come in pairs, colour then alpha: idx 2 and 3 are the two halves of channel 1, and
  // idx / 2 finds the material and ambient colours they share.
  const ChanCtrl& c = k.chans[idx];
  const int ch = idx / 2;
  const bool vtx = ch == 0 && f.hasColor;  // colour 1 never comes with the vertices here
  const V4 vc = Of(f.vertexColor);
  // A vertex source falls back to the material register when the fragment has no colour or the
  // channel is 1.
  const float mat = (c.matSrc == kSrcVtx && vtx ? vc : Of(k.mat[ch]))[comp];
  // Without lighting the ambient colour plays no part.
  if (!c.lighting) return mat;
  float sum = (c.ambSrc == kSrcVtx && vtx ? vc : Of(k.amb[ch]))[comp];
  for (int i = 0; i < kNbLights; ++i) {
    if (!(c.lightMask & (1u << i))) continue;
    const LightObj& l = k.lights[i];
    float L[3] = {l.pos[0] - f.eye[0], l.pos[1] - f.eye[1], l.pos[2] - f.eye[2]};
    // The distance is kept from before normalising because the attenuation below needs it.
    const float d = std::sqrt(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]);
    // A light exactly at the fragment gets a zero direction instead of a division by zero.
    for (float& x : L) x = d > 0 ? x / d : 0;
    const float nl = f.normal[0] * L[0] + f.normal[1] * L[1] + f.normal[2] * L[2];
    // The signed form lets a light behind the surface subtract from the sum; the clamped form
    // stops at 0.
    const float diff = c.diffFn == kDfNone ? 1.0f : c.diffFn == kDfSign ? nl : std::max(nl, 0.0f);
    float attn = 1.0f;
    if (c.attnFn == kAfSpot) {
      const float dl = std::sqrt(l.dir[0] * l.dir[0] + l.dir[1] * l.dir[1] + l.dir[2] * l.dir[2]);
      // L runs towards the light and l.dir away from it, hence the minus: a fragment on the
      // light's axis gets cs = 1.
      const float cs = dl > 0 ? -(L[0] * l.dir[0] + L[1] * l.dir[1] + L[2] * l.dir[2]) / dl : 0.0f;
      const float a = std::max(l.a[0] + l.a[1] * cs + l.a[2] * cs * cs, 0.0f);
      const float kd = l.k[0] + l.k[1] * d + l.k[2] * d * d;
      attn = kd > 0 ? a / kd : 0.0f;
    }
    sum += diff * attn * Of(l.color)[comp];
  }
  // The clamp comes after all lights are added, so a negative term can still offset a bright one:
  // 0.2 + 1.1 - 0.5 gives 0.8, not 0.5.
  return mat * Clamp01(sum);
}

}  // namespace

V4 Evaluate(const Combiner& k, const Fragment& f) {
  V4 ch[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
  for (int c = 0; c < k.numChans && c < 2; ++c)
    for (int comp = 0; comp < 4; ++comp) ch[c][comp] = ChannelPart(k, 2 * c + (comp == 3 ? 1 : 0), comp, f);
  // Register 0 is the "previous" value the stages read; 1 to 3 are C0 to C2. All four start from
  // the combiner's own values.
  V4 reg[4];
  for (int i = 0; i < 4; ++i) reg[i] = Of(k.regs[i]);
  const V4 white{1, 1, 1, 1};
  static const float kScale[4] = {1, 2, 4, 0.5f};
  static const float kBias[3] = {0, 0.5f, -0.5f};
  for (int s = 0; s < k.numStages; ++s) {
    const TevStage& t = k.stages[s];
    // The map < 8 test comes first so that the shift and the texel index stay in range. A map
    // without its mask bit or a generated coordinate reads white.
    const V4 tex = t.map < 8 && (f.texMask & (1u << t.map)) && t.coord < k.numTexGens ? Of(f.texel[t.map]) : white;
    const V4 zero{0, 0, 0, 0};
    const V4 ras = t.chan == kColor0A0 || t.chan == kColor0 || t.chan == kAlpha0   ? ch[0]
                   : t.chan == kColor1A1 || t.chan == kColor1 || t.chan == kAlpha1 ? ch[1]
                                                                                   : zero;
    auto colorArg = [&](uint8_t a, int comp) -> float {
      switch (a) {
        case kCcCPrev: return reg[0][comp];
        case kCcAPrev: return reg[0][3];
        case kCcC0: return reg[1][comp];
        case kCcA0: return reg[1][3];
        case kCcC1: return reg[2][comp];
        case kCcA1: return reg[2][3];
        case kCcC2: return reg[3][comp];
        case kCcA2: return reg[3][3];
        case kCcTexC: return tex[comp];
        case kCcTexA: return tex[3];
        case kCcRasC: return ras[comp];
        case kCcRasA: return ras[3];
        case kCcOne: case kCcKonst: return 1.0f;
        case kCcHalf: return 0.5f;
        default: return 0.0f;
      }
    };
    auto alphaArg = [&](uint8_t a) -> float {
      switch (a) {
        case kCaAPrev: return reg[0][3];
        case kCaA0: return reg[1][3];
        case kCaA1: return reg[2][3];
        case kCaA2: return reg[3][3];
        case kCaTexA: return tex[3];
        case kCaRasA: return ras[3];
        case kCaKonst: return 1.0f;
        default: return 0.0f;
      }
    };
    float out[4];
    for (int comp = 0; comp < 3; ++comp) {
      const float a = colorArg(t.colorIn[0], comp), b = colorArg(t.colorIn[1], comp);
      const float c = colorArg(t.colorIn[2], comp), d = colorArg(t.colorIn[3], comp);
      // c blends from a to b, then bias is applied before scale. With a = 1, b = 0, c = 0.25 and d
      // = 0.5, adding gives 1.25; a bias of -0.5 makes 0.75 and a scale of 2 makes 1.5. That is
      // stored as 1 when clamped and as 1.5 when not.
      const float m = (1 - c) * a + c * b;
      float v = (t.colorOp == kTevSub ? d - m : d + m) + kBias[t.colorBias % 3];
      v *= kScale[t.colorScale & 3];
      out[comp] = t.colorClamp ? Clamp01(v) : std::min(4.0f, std::max(-4.0f, v));
    }
    {
      const float a = alphaArg(t.alphaIn[0]), b = alphaArg(t.alphaIn[1]);
      const float c = alphaArg(t.alphaIn[2]), d = alphaArg(t.alphaIn[3]);
      const float m = (1 - c) * a + c * b;
      float v = (t.alphaOp == kTevSub ? d - m : d + m) + kBias[t.alphaBias % 3];
      v *= kScale[t.alphaScale & 3];
      out[3] = t.alphaClamp ? Clamp01(v) : std::min(4.0f, std::max(-4.0f, v));
    }
    // Registers are written once all four components are known, so the alpha half still reads the
    // values from before this stage. Colour and alpha may go to different registers.
    for (int comp = 0; comp < 3; ++comp) reg[t.colorReg & 3][comp] = out[comp];
    reg[t.alphaReg & 3][3] = out[3];
  }
  const TevStage& last = k.stages[k.numStages - 1];
  V4 c{reg[last.colorReg & 3][0], reg[last.colorReg & 3][1], reg[last.colorReg & 3][2], reg[last.alphaReg & 3][3]};
  if (k.fogType == kFogPerspLin) {
    const float range = k.fogEnd - k.fogStart;
    // The camera looks down negative z, so plain depth is -eye z; the range adjustment uses the
    // distance in the x-z plane instead.
    const float z = k.fogRangeAdj ? std::hypot(f.eye[0], f.eye[2]) : -f.eye[2];
    // With fog from 10 to 30, a depth of 15 gives t = 0.25. An empty range counts as full fog, and
    // alpha is never fogged.
    const float t = range != 0 ? Clamp01((z - k.fogStart) / range) : 1.0f;
    const V4 fc = Of(k.fogColor);
    for (int i = 0; i < 3; ++i) c[i] = c[i] * (1 - t) + fc[i] * t;
  }
  // An unclamped stage can leave values from -4 to 4, which would not fit a byte.
  for (float& v : c) v = Clamp01(v);
  return c;
}

Rgba8 EvaluateBytes(const Combiner& k, const Fragment& f) {
  const V4 c = Evaluate(k, f);
  // Rounds to the nearest byte, halves upwards: 0.5 becomes 127.5 and then 128.
  auto b = [](float v) { return static_cast<uint8_t>(std::lround(v * 255.0f)); };
  return Rgba8{b(c[0]), b(c[1]), b(c[2]), b(c[3])};
}

}  // namespace tevtest
