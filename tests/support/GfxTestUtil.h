#pragma once
// Helpers for tests of the graphics device: opening one (a GL device that
// cannot be opened fails the test with the reason, never skips it), a
// screen-space projection and textured or coloured quads in pixels, and
// reading rectangles of the frame back as R, G, B, A.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/gfx/Gfx.h"

namespace gfxtest {

inline std::unique_ptr<host::gfx::Device> OpenDevice(host::gfx::Kind kind, long w = 64, long h = 64) {
  std::string error;
  host::gfx::OpenParams p;
  p.kind = kind;
  p.width = w;
  p.height = h;
  auto d = host::gfx::Open(p, &error);
  if (!d) ADD_FAILURE() << "the graphics device cannot be opened: " << error;
  return d;
}

// Pixels with the origin at the top left; the depth is z + 1, as the
// console's projections leave z from -1 (near) to 0 (far).
inline void ScreenProjection(host::gfx::Device& d) {
  const float w = static_cast<float>(d.FrameWidth()), h = static_cast<float>(d.FrameHeight());
  const float m[4][4] = {{2 / w, 0, 0, -1}, {0, -2 / h, 0, 1}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  d.SetProjection(m, true);
  d.SetCurrentMtx(host::gfx::kIdentityMtx);
  d.SetViewport(0, 0, w, h, 0, 1);
  d.SetScissor(0, 0, d.FrameWidth(), d.FrameHeight());
}

// Vertex format 7 with a direct position, colour 0 and texture coordinate 0.
inline void DirectFormat(host::gfx::Device& d, bool color, bool tex) {
  using namespace host::gfx;
  d.ClearVtxDesc();
  d.SetVtxDesc(kPos, kDirect);
  if (color) d.SetVtxDesc(kClr0, kDirect);
  if (tex) d.SetVtxDesc(kTex0, kDirect);
  d.SetVtxAttrFmt(7, kPos, kPosXYZ, kF32, 0);
  d.SetVtxAttrFmt(7, kClr0, kClrRGBA, kRGBA8, 0);
  d.SetVtxAttrFmt(7, kTex0, kTexST, kF32, 0);
}

// A quad over pixels x to x + w, y to y + h (clockwise on the screen) at
// depth z (0 near, -1 far), the whole texture over it.
inline void TexturedQuad(host::gfx::Device& d, float x, float y, float w, float h, float z = -0.5f) {
  DirectFormat(d, false, true);
  d.Begin(host::gfx::kQuads, 7, 4);
  d.Position3f(x, y, z), d.TexCoord2f(0, 0);
  d.Position3f(x + w, y, z), d.TexCoord2f(1, 0);
  d.Position3f(x + w, y + h, z), d.TexCoord2f(1, 1);
  d.Position3f(x, y + h, z), d.TexCoord2f(0, 1);
  d.End();
}

inline void ColorQuad(host::gfx::Device& d, float x, float y, float w, float h, host::gfx::Rgba8 c, float z = -0.5f,
                      bool clockwise = true) {
  DirectFormat(d, true, false);
  const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
  d.Begin(host::gfx::kQuads, 7, 4);
  for (int i = 0; i < 4; ++i) {
    const int k = clockwise ? i : 3 - i;
    d.Position3f(xs[k], ys[k], z), d.Color4u8(c.r, c.g, c.b, c.a);
  }
  d.End();
}

inline std::vector<uint8_t> Read(host::gfx::Device& d, long x, long y, long w, long h) {
  std::vector<uint8_t> out(static_cast<std::size_t>(w * h) * 4);
  d.DrawDone();
  EXPECT_TRUE(d.ReadPixels(x, y, w, h, out.data()));
  return out;
}

// The first texel where two pictures differ by more than tolerance, as text; empty when none does.
inline std::string FirstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, long width,
                                   int tolerance = 0) {
  if (got.size() != want.size()) return "sizes differ";
  for (std::size_t i = 0; i < got.size(); ++i) {
    const int d = static_cast<int>(got[i]) - static_cast<int>(want[i]);
    if (d > tolerance || d < -tolerance) {
      const std::size_t t = i / 4;
      return "texel (" + std::to_string(t % static_cast<std::size_t>(width)) + ", " +
             std::to_string(t / static_cast<std::size_t>(width)) + ") channel " + std::to_string(i % 4) + ": " +
             std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
    }
  }
  return "";
}

}  // namespace gfxtest
