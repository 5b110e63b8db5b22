#pragma once
// The console's skin, bound to "Skin_K" at start-up. Each frame it deforms
// each of its pieces on the processor with the skeleton's skinning matrices
// into vertex blocks of the renderer (positions as 16-bit values with 12
// fraction bits, normals as bytes with 6), and draws them with the piece's
// own material groups; it casts shadow volumes from the deformed pose, and
// recomputes its bounding spheres from it on request.
//
// The pieces keep their positions as 16-bit values with 10 fraction bits;
// skinning reads them at that scale and writes the skin's own format, so a
// skinned piece and an unskinned copy of it stand in the same place.
#include <cstdint>

#include "engine/core/BoundingVolume_K.h"
#include "engine/geometry/Skin_K.h"
#include "engine/geometry/Vec3f_S16_K.h"

class MeshGC_K;
class SkelGC_K;
struct SkinMatrix_K;

// The most positions a skinned piece may have to be drawn.
inline constexpr long kMaxSkinVertices = 2450;

// out[k] += w × (X · p) for each blend (k, w), p the compressed position k
// read at 1/1024 with w 1; out is floats at a stride of 16 bytes.
void TransformVertices(const float X[3][4], const BlendVtx_K* blends, const Vec3f_S16_K* positions, Vec4f* out,
                       long count);
// The positions as above into floats at a stride of 12 bytes, then for each
// normal blend (k, w): out[k] += w × (X3 · n), n the byte normal k, read and
// written as bytes with 6 fraction bits, saturating at each step.
void TransformVerticesAndNormals(const float X[3][4], const BlendVtx_K* blends, const Vec3f_S16_K* positions,
                                 Vec3f* out, long count, const BlendVtx_K* normalBlends, const int8_t* normals,
                                 int8_t* normalsOut, long normalCount);
// Zeroes whole 32-byte blocks: bytes rounded up to a multiple of 32.
void ClearArray(void* out, unsigned long bytes);
// Each float position as three 16-bit values with 12 fraction bits (6
// bytes), rounded to nearest and saturated.
void PackVertex(const Vec3f* in, int16_t* out, long count);
// The sphere holding both.
Sphere_K SphereUnion(const Sphere_K& a, const Sphere_K& b);

class SkinGC_K : public Skin_K {
 public:
  static BaseObject_K* NewObject();
  SkinGC_K();
  ~SkinGC_K() override;

  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;
  void DrawReceiveShadow(DrawInfo_K&, ObjectDatas_K*, long) override {}
  void DrawCastingShadow(DrawInfo_K& info, ObjectDatas_K* datas) override;
  void UpdateBSphere(const ObjectDatas_KHdl& datas) override;

  // Deforms piece m: with normals into 16-bit positions (stride 6) and byte
  // normals, without into float positions at the given stride (12 or 16).
  // Blends that name a vertex, normal or bone that is not there are skipped,
  // reported once per skin. False when the piece cannot be deformed.
  bool CalcSkin(DrawInfo_K& info, SkelGC_K* skel, long m, void* positions, int8_t* normals, long stride);

  // The piece m as a console mesh, or null.
  MeshGC_K* GetPiece(long m) const;

 private:
  // Whether blend (k) stays inside an array of n entries; a bad one is
  // reported once.
  bool Inside(long k, long n, const char* what);
  // The blend lists of bone b for piece m; null when the bone touches none.
  const ObjectBlend* BlendOf(const Bone_K& bone, long m) const;

  bool reported_ = false;
};
