/*
 * Deforms skinned meshes on the processor, to draw them, to cast their shadow volumes and to refit
 * their bounding spheres. Draw and DrawCastingShadow first have the skeleton bring its matrices up
 * to date, then call CalcSkin for one piece after another. CalcSkin clears its output, adds each
 * bone's weighted share through the Transform functions and, for Draw, packs the float sums to 16
 * bits. Those sums build up in the one scratch array gVertexSkinning, so two CalcSkin calls with
 * normals must not overlap. UpdateBSphere takes its own path, with the skeleton's transforms and a
 * local array.
 */
#include "engine/render/gc/SkinGC_K.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/render/gc/MeshDataGC_K.h"
#include "engine/render/gc/MeshGC_K.h"
#include "engine/render/gc/SkelGC_K.h"

namespace {

constexpr float kPosIn = 1.0f / 1024.0f;  // the pieces' positions
constexpr float kPosOut = 4096.0f;        // the skin's positions

// The scratch the positions of one piece accumulate in; whole 32-byte
// blocks are cleared, so it ends on one.
alignas(32) Vec3f gVertexSkinning[(kMaxSkinVertices * 12 + 31) / 32 * 32 / 12 + 8];

// Rounded to nearest (halves away from zero) and saturated, without the
// library's rounding call, which the skinning loops cannot afford.
inline float Rounded(float f) { return f + std::copysign(0.5f, f); }

// With 12 fraction bits the range is -8 to just under 8: 0.5 becomes 2048, while 8.0 scales to
// 32768 and is held at 32767.
inline int16_t ToPosition(float v) {
  // Not-a-number goes to the least value, as the comparison fails.
  const float f = Rounded(v * kPosOut);
  if (!(f > -32768.0f)) return -32768;
  // The upper bound is applied while the value is still a float, because converting a float that
  // int cannot hold is undefined.
  return static_cast<int16_t>(static_cast<int>(std::min(32767.0f, f)));
}

inline Vec3f Apply(const float X[3][4], float x, float y, float z) {
  return Vec3f(X[0][0] * x + X[0][1] * y + X[0][2] * z + X[0][3], X[1][0] * x + X[1][1] * y + X[1][2] * z + X[1][3],
               X[2][0] * x + X[2][1] * y + X[2][2] * z + X[2][3]);
}

}  // namespace

// Adds to out and never clears it, so the caller zeroes it before the first bone. The w of each
// output is left alone, and no index is checked here.
void TransformVertices(const float M[3][4], const BlendVtx_K* blends, const Vec3f_S16_K* positions, Vec4f* out,
                       long count) {
  // A copy the output's stores cannot alias, taking the positions' scale.
  float X[3][4];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) X[r][c] = M[r][c] * kPosIn;
    // The translation is already in output units and stays unscaled. With a row of (1, 0, 0, 2), a
    // stored x of 1024 reads as 1.0 and gives 3.0; a weight of 0.25 then adds 0.75.
    X[r][3] = M[r][3];
  }
  for (long i = 0; i < count; ++i) {
    const BlendVtx_K& b = blends[i];
    const Vec3f_S16_K& p = positions[b.vertex];
    const Vec3f q = Apply(X, p.x, p.y, p.z);
    Vec4f& o = out[b.vertex];
    o.x += b.weight * q.x;
    o.y += b.weight * q.y;
    o.z += b.weight * q.z;
  }
}

namespace {

// The three bytes at p, sign-extended into the low lanes (the fourth 0).
inline __m128 LoadBytes3(const int8_t* p) {
  // Two bytes and then one are read, so the last normal of an array is not read past its end.
  uint16_t lo;
  std::memcpy(&lo, p, 2);
  const uint32_t word = lo | static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16;
  __m128i v = _mm_cvtsi32_si128(static_cast<int>(word));
  // Doubling the bytes and then the words fills each 32-bit lane with four copies of its byte; the
  // arithmetic shift by 24 leaves it sign-extended. 0xC0 becomes 0xC0C0C0C0 and then -64.
  v = _mm_unpacklo_epi8(v, v);
  v = _mm_unpacklo_epi16(v, v);
  return _mm_cvtepi32_ps(_mm_srai_epi32(v, 24));
}

// The three 16-bit values at p as floats in the low lanes.
inline __m128 LoadShorts3(const Vec3f_S16_K& p) {
  int xy;
  // One four-byte copy takes x and y together, which relies on y lying directly after x in
  // Vec3f_S16_K.
  std::memcpy(&xy, &p.x, 4);
  __m128i v = _mm_insert_epi16(_mm_cvtsi32_si128(xy), p.z, 2);
  v = _mm_unpacklo_epi16(v, v);
  return _mm_cvtepi32_ps(_mm_srai_epi32(v, 16));
}

// Halves away from zero, as Rounded.
inline __m128 RoundedPs(__m128 f) {
  // Giving 0.5 the sign of f does the work of copysign; the truncating conversion that follows
  // then completes the rounding.
  const __m128 sign = _mm_and_ps(f, _mm_set1_ps(-0.0f));
  return _mm_add_ps(f, _mm_or_ps(_mm_set1_ps(0.5f), sign));
}

// c0 x + c1 y + c2 z (+ c3), summed in the order Apply sums a row.
inline __m128 Columns(const __m128 c[4], __m128 v, bool translate) {
  const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
  const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
  const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
  // Float addition is not associative, so regrouping these sums could change the last bits and
  // part the results from the scalar path.
  __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c[0], x), _mm_mul_ps(c[1], y)), _mm_mul_ps(c[2], z));
  return translate ? _mm_add_ps(r, c[3]) : r;
}

}  // namespace

// Both outputs are added to, so the caller clears them before the first bone. The normals' running
// sum is itself a byte, rounded after each blend: 64 with weights 0.3 and 0.7 goes 0, 19, 64. The
// order of the blends can therefore affect the result.
void TransformVerticesAndNormals(const float M[3][4], const BlendVtx_K* blends, const Vec3f_S16_K* positions,
                                 Vec3f* out, long count, const BlendVtx_K* normalBlends, const int8_t* normals,
                                 int8_t* normalsOut, long normalCount) {
  // The matrix by columns, lane r holding row r: positions take their scale
  // in it; normals are read and written in units of 1/64, which the
  // rotation keeps. Each lane sums as the scalar rows would, so the results
  // are the same to the bit.
  __m128 X[4], R[4];
  for (int c = 0; c < 4; ++c) {
    const float f = c < 3 ? kPosIn : 1.0f;
    X[c] = _mm_set_ps(0.0f, M[2][c] * f, M[1][c] * f, M[0][c] * f);
    R[c] = _mm_set_ps(0.0f, M[2][c], M[1][c], M[0][c]);
  }
  for (long i = 0; i < count; ++i) {
    const BlendVtx_K& b = blends[i];
    const __m128 q = _mm_mul_ps(Columns(X, LoadShorts3(positions[b.vertex]), true), _mm_set1_ps(b.weight));
    float* o = &out[b.vertex].x;
    // Twelve bytes: the output's stride leaves no room for a fourth lane.
    __m128 acc = _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(o)), _mm_load_ss(o + 2));
    acc = _mm_add_ps(acc, q);
    _mm_storel_pi(reinterpret_cast<__m64*>(o), acc);
    // The third lane is moved down and stored alone, so the x of the next vertex is not
    // overwritten.
    _mm_store_ss(o + 2, _mm_movehl_ps(acc, acc));
  }
  const __m128 lo = _mm_set1_ps(-128.0f), hi = _mm_set1_ps(127.0f);
  for (long i = 0; i < normalCount; ++i) {
    const int32_t k = normalBlends[i].vertex;
    int8_t* o = normalsOut + 3 * k;
    const __m128 r = Columns(R, LoadBytes3(normals + 3 * k), false);
    __m128 f = RoundedPs(_mm_add_ps(LoadBytes3(o), _mm_mul_ps(_mm_set1_ps(normalBlends[i].weight), r)));
    // Saturated to a byte before the conversion; not-a-number goes to the
    // least value, as max takes its second operand then.
    f = _mm_min_ps(_mm_max_ps(f, lo), hi);
    const __m128i n = _mm_cvttps_epi32(f);
    // The values already fit a byte, so both packs only narrow them; x, y and z end up in the low
    // three bytes of word.
    const int word = _mm_cvtsi128_si32(_mm_packs_epi16(_mm_packs_epi32(n, n), n));
    const uint16_t first = static_cast<uint16_t>(word);
    // Three bytes are written, as two and one, because the next normal starts right behind them.
    std::memcpy(o, &first, 2);
    o[2] = static_cast<int8_t>(word >> 16);
  }
}

// The rounding up writes past bytes, so out needs room to the next multiple of 32: a full piece of
// 2450 positions takes 29400 bytes in the scratch and 29408 are cleared.
void ClearArray(void* out, unsigned long bytes) {
  if (out) std::memset(out, 0, (bytes + 31) / 32 * 32);
}

void PackVertex(const Vec3f* in, int16_t* out, long count) {
  // Eight values at a time over the floats as one run; saturated before
  // the conversion, not-a-number to the least value as in ToPosition.
  static_assert(sizeof(Vec3f) == 12);
  const float* f = &in[0].x;
  const long n = 3 * count;
  const __m128 scale = _mm_set1_ps(kPosOut), lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
  long i = 0;
  // Blocks of eight floats ignore vertex borders, which works because Vec3f has no padding. Five
  // vertices make 15 floats: one block, then seven through ToPosition, which rounds and saturates
  // the same way.
  for (; i + 8 <= n; i += 8) {
    const __m128 a = _mm_min_ps(_mm_max_ps(RoundedPs(_mm_mul_ps(_mm_loadu_ps(f + i), scale)), lo), hi);
    const __m128 b = _mm_min_ps(_mm_max_ps(RoundedPs(_mm_mul_ps(_mm_loadu_ps(f + i + 4), scale)), lo), hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b)));
  }
  for (; i < n; ++i) out[i] = ToPosition(f[i]);
}

Sphere_K SphereUnion(const Sphere_K& A, const Sphere_K& B) {
  const Vec3f ab = B.center - A.center;
  const float d2 = ab.GetNorm2();
  // Centres that practically coincide would make the division by d below meaningless, so the
  // larger radius is taken at A's centre.
  if (d2 <= 1e-12f) return Sphere_K(A.center, A.radius > B.radius ? A.radius : B.radius);
  const float d = std::sqrt(d2);
  if (A.radius > d + B.radius) return A;
  if (B.radius > A.radius + d) return B;
  // Neither sphere holds the other, so the new one spans both far ends. With radius 1 at x = 0 and
  // radius 2 at x = 4, r is 3.5 and the centre moves to 2.5, covering -1 to 6.
  const float r = (A.radius + d + B.radius) * 0.5f;
  return Sphere_K(A.center + ab * ((r - A.radius) / d), r);
}

BaseObject_K* SkinGC_K::NewObject() { return NewObjectOf<SkinGC_K>(); }

SkinGC_K::SkinGC_K() { DisableFlags(0x100000); }

SkinGC_K::~SkinGC_K() = default;

// Null both for an index out of range and for a vertex set that is not a MeshGC_K, so callers test
// the result before using it.
MeshGC_K* SkinGC_K::GetPiece(long m) const {
  auto& sets = const_cast<SkinGC_K*>(this)->GetVertexSets();
  if (m < 0 || m >= sets.GetSize()) return nullptr;
  return dynamic_cast<MeshGC_K*>(Object_KHdl(sets[m]).GetPtr());
}

// Searches in order and returns the first entry for the piece, as a pointer into the bone's own
// array.
const ObjectBlend* SkinGC_K::BlendOf(const Bone_K& bone, long m) const {
  for (long j = 0; j < bone.blends.GetSize(); ++j)
    if (bone.blends[j].vertexSet == m) return &bone.blends[j];
  return nullptr;
}

bool SkinGC_K::Inside(long k, long n, const char* what) {
  if (k >= 0 && k < n) return true;
  // One flag serves positions, normals and bones alike, so the first bad index of any kind
  // silences the later reports of this skin.
  if (!reported_) {
    reported_ = true;
    ConsoleSink_K::PrintErrorString(0, "Skin_K %s: a weight names %s %ld of %ld; such weights are skipped",
                                GetDebugRscName(), what, k, n);
  }
  return false;
}

// A non-null normals selects the packed output, even for a piece that has no normals; null with a
// stride of 16 adds up floats directly in positions.
bool SkinGC_K::CalcSkin(DrawInfo_K&, SkelGC_K* skel, long m, void* positions, int8_t* normals, long stride) {
  MeshGC_K* M = GetPiece(m);
  if (!M || !skel || !positions) return false;
  const auto& P = M->GetColVertices();
  const long n = P.GetSize();
  // The scratch array is sized for kMaxSkinVertices, so a larger piece has to be refused before
  // anything is cleared or written.
  if (n > kMaxSkinVertices) return false;
  const Vec3f_S16_K* pos = n ? &P[0] : nullptr;
  const long nbNormals = M->GetNormals8().GetSize() / 3;
  const int8_t* nrm = nbNormals ? &M->GetNormals8()[0] : nullptr;
  if (normals) {
    ClearArray(gVertexSkinning, static_cast<unsigned long>(n) * 12);
    ClearArray(normals, static_cast<unsigned long>(M->GetNormals8().GetSize()));
  } else {
    ClearArray(positions, static_cast<unsigned long>(n * stride));
  }
  auto& bones = GetBones();
  // The sums are not divided by the total weight: a vertex whose weights add to 0.5 lands halfway
  // to the origin, and one that no bone names stays at the origin.
  for (long g = 0; g < bones.GetSize(); ++g) {
    const ObjectBlend* r = BlendOf(bones[g], m);
    if (!r) continue;
    const long slot = skel->GetSlot(bones[g].node);
    const SkinMatrix_K* X = skel->GetMatrix(slot);
    if (!X) {
      // A bone the skeleton has but gave no matrix passes this test and is skipped silently; only
      // an index outside the skeleton is reported.
      Inside(bones[g].node, skel->GetNbNodes(), "the bone");
      continue;
    }
    const long nv = r->vertices.GetSize(), nn = normals ? r->normals.GetSize() : 0;
    const BlendVtx_K* vb = nv ? &r->vertices[0] : nullptr;
    const BlendVtx_K* nb = nn ? &r->normals[0] : nullptr;
    bool good = true;
    // The transform loops do not check their indices, so both lists are scanned first and the fast
    // path runs only when every entry is in range.
    for (long i = 0; i < nv && good; ++i) good = Inside(vb[i].vertex, n, "the position");
    for (long i = 0; i < nn && good; ++i) good = Inside(nb[i].vertex, nbNormals, "the normal");
    if (good) {
      if (normals)
        TransformVerticesAndNormals(X->m, vb, pos, gVertexSkinning, nv, nb, nrm, normals, nn);
      else if (stride == 16)
        TransformVertices(X->m, vb, pos, static_cast<Vec4f*>(positions), nv);
      continue;
    }
    // Some weights are bad: the good ones one by one.
    for (long i = 0; i < nv; ++i) {
      if (vb[i].vertex < 0 || vb[i].vertex >= n) continue;
      if (normals)
        TransformVerticesAndNormals(X->m, vb + i, pos, gVertexSkinning, 1, nullptr, nrm, normals, 0);
      else if (stride == 16)
        TransformVertices(X->m, vb + i, pos, static_cast<Vec4f*>(positions), 1);
    }
    // The position count is 0 here, so the positions added by the loop above are not added a
    // second time.
    for (long i = 0; i < nn; ++i)
      if (nb[i].vertex >= 0 && nb[i].vertex < nbNormals)
        TransformVerticesAndNormals(X->m, vb, pos, gVertexSkinning, 0, nb + i, nrm, normals, 1);
  }
  // Packing waits until every bone has added its share, since rounding partial sums to 16 bits
  // would build up error.
  if (normals) PackVertex(gVertexSkinning, static_cast<int16_t*>(positions), n);
  return true;
}

void SkinGC_K::Draw(DrawInfo_K& info, ObjectDatas_K* datas) {
  auto* skel = dynamic_cast<SkelGC_K*>(datas);
  GCRenderer_K* rdr = MeshGC_K::Renderer();
  if (!skel || !rdr) return;
  // Has to come before CalcSkin, which reads the matrices computed here.
  skel->Draw(info);
  rdr->SetLocal2Cam(info.modelView, 0);
  MeshGC_K::ChooseOmnis(info, GetBBox(), 0xFFFFFFFF);
  const bool translucent = rdr->SetLights(info, skel->GetDfltColor());
  rdr->PushOrder(info.clipSphere.center.z + info.clipSphere.radius);
  SkinStreamList_K declare;
  declare.SetVtxDesc();
  rdr->SetRenderContext(GCRenderer_K::RC_LIT_TEX);
  auto& subs = skel->GetSubObjects();
  for (long m = 0; m < GetVertexSets().GetSize(); ++m) {
    MeshGC_K* M = GetPiece(m);
    SkinStreamList_K* stream = skel->GetStreamList(m);
    if (!M || !stream) continue;
    // A piece without a sub-object is still drawn; only an existing one can hide it.
    ObjectDatas_K* sub = m < subs.GetSize() ? subs[m].GetPtr() : nullptr;
    if (sub && (sub->GetFlags() & ObjectDatas_K::DF_HIDDEN)) continue;
    const long n = M->GetColVertices().GetSize();
    if (n > kMaxSkinVertices || n == 0) continue;
    const long nrmBytes = M->GetNormals8().GetSize();
    const int16_t b1 = rdr->AllocBlock(6 * n);
    const int16_t b2 = rdr->AllocBlock(nrmBytes);
    // A piece without normals needs no second block, so b2 counts only when there are bytes to
    // store. If a needed block is missing, the piece is left out of this draw.
    if (b1 < 0 || (nrmBytes > 0 && b2 < 0)) {
      rdr->FreeBlock(b1);
      rdr->FreeBlock(b2);
      continue;
    }
    void* pos = rdr->GetBlockPtr(b1);
    auto* nrm = static_cast<int8_t*>(rdr->GetBlockPtr(b2));
    stream->positions.Set(pos, static_cast<std::size_t>(6 * n));
    stream->normals.Set(nrm, static_cast<std::size_t>(nrmBytes));
    stream->tex0.Set(M->GetUVs16().GetSize() ? &M->GetUVs16()[0] : nullptr,
                     static_cast<std::size_t>(M->GetUVs16().GetSize()) * 2);
    // Stands in when there is no normal block, because a null pointer would switch CalcSkin away
    // from the 16-bit output. Nothing is written to it, as the piece then has no normals.
    static int8_t noNormals[32];
    CalcSkin(info, skel, m, pos, nrm ? nrm : noNormals, 6);
    // Keeps the writes of the deformed vertices ahead of the stores made by the draw that follows.
    std::atomic_thread_fence(std::memory_order_release);
    // The blocks stay until the renderer releases them after the transparent pass.
    M->DrawWithMaterials(info, *stream, skel->GetMaterials(), GetFlags() | OF_SKIN_PIECE, translucent);
  }
}

void SkinGC_K::DrawCastingShadow(DrawInfo_K& info, ObjectDatas_K* datas) {
  auto* skel = dynamic_cast<SkelGC_K*>(datas);
  GCRenderer_K* rdr = MeshGC_K::Renderer();
  if (!skel || !rdr) return;
  skel->Draw(info);
  rdr->SetLocal2Cam(info.modelView, 0);
  MeshGC_K::ChooseOmnis(info, GetBBox(), 0x400000);
  // Without a chosen light there is no direction to extrude along, so no render state is touched
  // either.
  if (info.nbCurrentOmnis == 0) return;
  // The extrusion depends on the draw's lights alone.
  const Vec4f e = MeshVolume_K().GetExtrusionDir(info);
  const Vec3f L(-e.x, -e.y, -e.z);
  rdr->PushOrder(info.clipSphere.center.z + info.clipSphere.radius);
  rdr->PushDo(9);
  rdr->SetActiveMaterial(nullptr);
  rdr->DisableFog();
  rdr->NoOmnis();
  rdr->SetRenderContext(GCRenderer_K::RC_KONST_C1);
  auto& subs = skel->GetSubObjects();
  // Each DrawVolume call takes the value the previous one returned, starting from -1; a skipped
  // piece leaves it unchanged, so the chain runs on past it.
  long link = -1;
  for (long m = 0; m < GetVertexSets().GetSize(); ++m) {
    MeshGC_K* M = GetPiece(m);
    // Unlike in Draw, a missing sub-object skips the piece, because the sub-object owns both the
    // volume and the array of deformed positions.
    auto* sub = m < subs.GetSize() ? dynamic_cast<MeshDataGC_K*>(subs[m].GetPtr()) : nullptr;
    if (!M || !sub || (sub->GetFlags() & ObjectDatas_K::DF_HIDDEN)) continue;
    if (sub->GetVolume().GetPoints().GetSize() == 0) continue;
    const long n = M->GetColVertices().GetSize();
    if (n > kMaxSkinVertices || n == 0) continue;
    const long N = M->GetTree().GetFaces().GetSize();
    // Truncating before multiplying keeps the two limits multiples of 4 and 6. For 101 faces, 70.7
    // becomes 70, giving 280 and 420 entries of 12 bytes.
    const long silhouetteMax = 4 * static_cast<long>(std::trunc(0.7 * static_cast<double>(N)));
    const long capsMax = 6 * static_cast<long>(std::trunc(0.7 * static_cast<double>(N)));
    const int16_t b1 = rdr->AllocBlock(12 * silhouetteMax);
    const int16_t b2 = rdr->AllocBlock(12 * capsMax);
    if (b1 < 0 || b2 < 0) {
      rdr->FreeBlock(b1);
      rdr->FreeBlock(b2);
      continue;
    }
    auto& shadow = sub->GetShadowVertices();
    if (!shadow.SetSize(n, false)) continue;
    CalcSkin(info, skel, m, &shadow[0], nullptr, 16);
    link = sub->DrawVolume(info, L, link, b1, silhouetteMax, b2, capsMax, &shadow[0], n);
  }
}

// Deforms the positions with weights as CalcSkin does, but has no kMaxSkinVertices limit, since
// its sums go to an array sized for the piece.
void SkinGC_K::UpdateBSphere(const ObjectDatas_KHdl& datas) {
  auto* skel = dynamic_cast<SkelGC_K*>(datas.GetPtr());
  if (!skel) return;
  auto& bones = GetBones();
  for (long m = 0; m < GetVertexSets().GetSize(); ++m) {
    MeshGC_K* M = GetPiece(m);
    if (!M) continue;
    const long n = M->GetColVertices().GetSize();
    if (n == 0) continue;
    DynArray_K<Vec3f, 32, 0, 0, 32> acc;
    if (!acc.SetSize(n, false)) continue;
    for (long i = 0; i < n; ++i) acc[i] = Vec3f(0, 0, 0);
    const auto& P = M->GetColVertices();
    for (long g = 0; g < bones.GetSize(); ++g) {
      const ObjectBlend* r = BlendOf(bones[g], m);
      Mat4x4 X;
      if (!r || !skel->GetSkinTransform(bones[g].node, X)) continue;
      for (long i = 0; i < r->vertices.GetSize(); ++i) {
        const BlendVtx_K& b = r->vertices[i];
        if (!Inside(b.vertex, n, "the position")) continue;
        const Vec3f p(P[b.vertex].x * kPosIn, P[b.vertex].y * kPosIn, P[b.vertex].z * kPosIn);
        acc[b.vertex] += X.TransformPoint(p) * b.weight;
      }
    }
    Sphere_K S;
    S.Set(&acc[0], n);
    // With OF_BSPHERE_STATE set the new sphere replaces the old one; with it clear the two are
    // merged. As the flag is cleared below, repeated calls can only grow the sphere until
    // something sets it again.
    if (!(M->GetFlags() & OF_BSPHERE_STATE)) S = SphereUnion(M->GetBSphere(), S);
    M->SetBSphere(S);
    M->DisableFlags(OF_BSPHERE_STATE);
    Sphere_K T = S;
    // The same rule for the whole skin: if the flag was set, the first piece replaces the sphere
    // and clears the flag, so the later pieces extend it.
    if (!(GetFlags() & OF_BSPHERE_STATE)) T = SphereUnion(GetBSphere(), S);
    SetBSphere(T);
    DisableFlags(OF_BSPHERE_STATE);
  }
  skel->UpdateBSphere();
  SetBSphere(SphereUnion(GetBSphere(), skel->GetBSphere()));
}
