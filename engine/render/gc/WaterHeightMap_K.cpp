/*
 * Fills two vertex buffers in turn with a periodic wave field and the normals derived from it.
 * Update computes all heights first, because each normal needs the heights on both sides of its
 * point, and only then writes the records into the locked buffer. Without a renderer both buffers
 * stay null and Update writes nothing.
 */
#include "engine/render/gc/WaterHeightMap_K.h"

#include "engine/core/Math3D_K.h"
#include "engine/core/Timer_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/VertexBuffer_K.h"

namespace {

WaterHeightRecord_K* Records(VertexBuffer_K* b) {
  void* p = nullptr;
  if (!b || !b->Lock(0, WaterHeightMap_K::kBufferSize, &p, 0)) return nullptr;
  return static_cast<WaterHeightRecord_K*>(p);
}

}  // namespace

MaterialUser_K* WaterHeightMap_K::NewObject() { return new ("Anonymous New", "WaterHeightMap_K", __LINE__) WaterHeightMap_K; }

WaterHeightMap_K::WaterHeightMap_K() {
  owner_ = gCore->MainRdr;
  if (!owner_) return;
  for (VertexBuffer_K*& b : buffers_) {
    b = owner_->CreateVertexBuffer(kBufferSize);
    Flatten(b);
  }
}

void WaterHeightMap_K::Flatten(VertexBuffer_K* buffer) {
  WaterHeightRecord_K* r = Records(buffer);
  if (!r) return;
  for (long k = 0; k < kNbRecords; ++k) r[k] = WaterHeightRecord_K{{0.0f, 1.0f, 0.0f}, 0.0f};
  buffer->Unlock();
}

void WaterHeightMap_K::Release() {
  // A renderer that went (or was replaced) took its buffers with it.
  if (gCore->MainRdr && gCore->MainRdr == owner_)
    for (VertexBuffer_K* b : buffers_)
      if (b) owner_->DeleteVertexBuffer(b);
  buffers_[0] = buffers_[1] = nullptr;
  owner_ = nullptr;
}

void WaterHeightMap_K::Update(Material_K* material) {
  // The frame is marked as done before the material is looked at, so a second call in one frame
  // cannot swap the buffers again. The initial -1 lets frame 0 through.
  if (lastFrame_ == static_cast<int64_t>(gCore->FrameCount)) return;
  lastFrame_ = gCore->FrameCount;
  if (!material) return;
  const float t = GetAbsoluteTime() * material->GetParams().y;
  const float s = 10.0f * material->GetParamsA().z;
  const float amplitude = material->GetParams().x;

  current_ = current_ == 0 ? 1 : 0;
  WaterHeightRecord_K* rec = Records(buffers_[current_]);
  if (!rec) return;

  constexpr float kStep = 0.785f;
  constexpr float kStep2 = 2.0f * kStep;
  float h[kSide][kSide];
  for (long r = 0; r < kSide; ++r) {
    // Step 8 takes the phase of step 0 to make the edges equal exactly: 8 * 0.785 = 6.28 only
    // nearly closes the period, and the column term with 0.25 * cc would not close at all.
    const float rr = static_cast<float>(r == 8 ? 0 : r);
    const float hr = 0.2f * O_Sin(kStep * rr - t) + 0.3f * O_Sin(kStep2 * rr + t);
    for (long c = 0; c < kSide; ++c) {
      const float cc = static_cast<float>(c == 8 ? 0 : c);
      const float w = 0.5f * O_Sin(kStep * cc + t) + 0.5f;
      const float hc = w * w * 0.25f * (1.0f + 0.25f * O_Sin(0.25f * cc)) + 0.15f * O_Sin(kStep2 * cc - 2.0f * t);
      h[r][c] = amplitude * (hc + hr);
    }
  }
  for (long r = 0; r < kSide; ++r) {
    // Point 8 repeats point 0, so the neighbour before 0 is 7 and the one after 8 is 1. Opposite
    // edges therefore get equal normals as well as equal heights.
    const long up = r == 0 ? 7 : r - 1, down = r == 8 ? 1 : r + 1;
    for (long c = 0; c < kSide; ++c) {
      const long left = c == 0 ? 7 : c - 1, right = c == 8 ? 1 : c + 1;
      const float dx = s * (h[r][right] - h[r][left]);
      const float dz = s * (h[down][c] - h[up][c]);
      const float inv = RSqrt(dx * dx + 1.0f + dz * dz);
      WaterHeightRecord_K& out = rec[r * kSide + c];
      out.normal[0] = dx * inv;
      // The vector being normalised is (dx, 1, dz), so its y is just the inverse length; with
      // equal neighbours it is (0, 1, 0).
      out.normal[1] = inv;
      out.normal[2] = dz * inv;
      out.height = h[r][c];
    }
  }
  buffers_[current_]->Unlock();
}
