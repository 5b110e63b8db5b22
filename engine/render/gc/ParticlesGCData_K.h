#pragma once
// The per-node data of a particle effect on the console: what draws it. Each
// frame every visible emitter gets one display list, written directly as
// bytes, with one quad per live particle in camera space (facing the screen,
// upright, or lying in the world's horizontal plane), called at once when
// opaque or handed to the depth-sorted translucent pass. The lists live in
// the platform's display-list cache: one entry per emitter.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/geometry/FrustrumPlane_K.h"
#include "engine/render/DisplayList_K.h"
#include "engine/render/ParticlesData_K.h"
#include "engine/render/StreamList_K.h"

struct ParticlesGDL_K;

// Position, colour 0 and texture coordinate 0, given directly in the lists.
class ParticleStreamList_K : public StreamList_K {
 public:
  void SetStream() override {}
  void SetVtxDesc() override;
};

class ParticlesGCData_K : public ParticlesData_K {
 public:
  // One vertex of a list: position (3 floats), colour (4 bytes), texture
  // coordinates (2 floats); four per particle.
  static constexpr long kVertexSize = 24;
  static constexpr long kParticleSize = 4 * kVertexSize;
  static constexpr uint8_t kQuadsFormat4 = 0x84;
  // The draw state and the render context of the particles' records.
  static constexpr unsigned short kDeferredState = 29;
  static constexpr unsigned long kRenderContext = 0x2000;
  // A material of this kind is not drawn by particles.
  static constexpr uint32_t kSkippedKind = 10;

  // The buffer of a list made for a pool of n particles, and the bytes a
  // list of n particles takes (both multiples of 32).
  static long ListBufferSize(long n) { return (kParticleSize * n + 66) & ~31L; }
  static long ListSize(long n) { return (kParticleSize * n + 34) & ~31L; }

  static BaseObject_K* NewObject();
  ~ParticlesGCData_K() override;

  // The links, then one display-list entry per element.
  void EndLoad() override;
  void CloneEle(const ParticlesEleArray_K& emitters, const Sphere_K& sphere) override;
  // The distance fade, then each emitter's list.
  void Draw(DrawInfo_K& info) override;

  const DynArray_K<int32_t, 4, 0, 0, 4>& GetListHandles() const { return lists_; }

  static ParticleStreamList_K ParticleStreamList;
  static const Vec2f ShapeXY[4];
  static const Vec2f ShapeUV[4];

  // Writes the quads of an element's live particles from byte 3 of out (room
  // for at most maxParticles), in camera space through C: X and Y are the
  // quad's axes, c the colour factors (red, green, blue, alpha) and the
  // frustum culls per cluster (null: none). The number of particles written.
  static long WriteParticles(uint8_t* out, long maxParticles, const ParticlesDataEle_K& ele, const Mat4x4& C,
                             const Vec3f& X, const Vec3f& Y, bool alongVelocity, const float c[4],
                             const Frustrum_K* frustum, float* order);
  // Writes the header and the zero padding of a list of n particles; its size.
  static long CloseList(uint8_t* out, long n);

 private:
  // One display-list entry per element; the old ones are given back.
  void RequestLists();
  void ReleaseLists();
  // The item of an element's entry, with a list that holds its pool; null
  // when the entry has none or no memory.
  ParticlesGDL_K* GetListItem(long i);

  DynArray_K<int32_t, 4, 0, 0, 4> lists_;
};
