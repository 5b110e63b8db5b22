// The console skin and skeleton: skinning matrices once a frame, pieces
// deformed into the compressed formats (checked against GLM), the size limit
// of a drawn piece, and the union of bounding spheres.
#include "engine/render/gc/SkinGC_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/gc/MeshDataGC_K.h"
#include "engine/render/gc/MeshGC_K.h"
#include "engine/render/gc/SkelGC_K.h"
#include "host/gfx/RecordingBackend.h"
#include "tests/support/GlmBridge.h"
#include "tests/support/LoggingGCRenderer.h"
#include "tests/support/MeshScope.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/ProgramFixture.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/MeshRecordWriter.h"
#include "tools/bigfile/SkelRecordWriter.h"
#include "tools/bigfile/SkinRecordWriter.h"

namespace skingc_ktest {

namespace {

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

const float kSphere[4] = {0, 0, 0, 3};

// The weights need not add up to one. A weight of 0 means that LoadSkin writes no blend entry for
// that bone.
struct Vertex {
  std::array<float, 3> pos, nrm;
  // Weights on ROOT and ARM.
  float root, arm;
};

// ROOT at the origin, ARM one unit along x under it.
SkelRecord TwoBones() {
  SkelRecord r;
  r.AddBone(Id("ROOT"), -1);
  r.AddBone(Id("ARM"), 0, 1, 0, 0);
  // AddBone took the offset from the parent, while the reference world matrix is filled in
  // separately. Element 12 is its x translation, and with ROOT at the origin both values are 1.
  r.bones[1].world[12] = 1;
  return r;
}

// Loads a skeleton and skins built from short vertex lists, then either draws them through a
// logging renderer or reads the deformed arrays directly.
class SkinGC_KTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    scope = std::make_unique<MeshScope>();
    cm().RegisterClass("MeshGC_K", "Points_K", MeshGC_K::NewObject);
    cm().RegisterClass("MeshDataGC_K", "ObjectData_K", MeshDataGC_K::NewObject);
    cm().RegisterClass("SkinGC_K", "Object_K", SkinGC_K::NewObject);
    cm().RegisterClass("SkelGC_K", "ObjectData_K", SkelGC_K::NewObject);
    rdr = std::make_unique<LoggingGCRenderer>();
    gData.MainRdr = rdr.get();
    ASSERT_TRUE(rdr->Init(64, 64));
    rdr->BeginRender();
  }
  void TearDown() override {
    // The global is cleared before the renderer is destroyed, so it never points at a dead object.
    gData.MainRdr = nullptr;
    rdr.reset();
    ObjectSystemScope::Roots().clear();
    scope.reset();
    HostFixture::TearDown();
  }
  ClassManager_K& cm() { return scope->cm(); }

  // Writes a big file holding one record and loads it through the class manager. Returns null if
  // the load fails or the object is not a SkelGC_K.
  SkelGC_K* LoadSkel(const SkelRecord& r) {
    BigFileWriter w;
    w.AddRecord("SkelGC_K", "SKEL", {}, WriteSkelRecord(r));
    BigFileWriter::Layout layout;
    // The resource header points into these bytes, so the fixture keeps them for the whole test.
    // Adding another file moves the inner vectors but not their buffers.
    files.push_back(w.Build(&layout));
    const std::vector<uint8_t>& file = files.back();
    BigFileRsc_K rsc;
    rsc.header = file.data() + layout.blocks[0].records[0];
    rsc.end = file.data() + file.size();
    rsc.fileName = "SKELS.DRV";
    if (!cm().LoadResource(rsc) || !rsc.object) return nullptr;
    ObjectSystemScope::Roots().push_back(rsc.object->GetHandle());
    rsc.object->EndLoad();
    rsc.object->AfterEndLoad();
    return dynamic_cast<SkelGC_K*>(rsc.object);
  }
  // A skinned piece of the vertices (padded to `total` positions with more
  // of the first), in one group of triangles (0, 1, 2), (0, 2, 3), ... and
  // its skin on ROOT and ARM.
  SkinGC_K* LoadSkin(const std::vector<Vertex>& vertices, std::size_t total = 0) {
    // Padding copies the first vertex's position and normal but adds no faces and no blend
    // entries, so it raises the position count and nothing else.
    MeshRecord m;
    m.skinPiece = true;
    for (std::size_t i = 0; i < std::max(total, vertices.size()); ++i) {
      const Vertex& v = vertices[i < vertices.size() ? i : 0];
      m.points.vertices.push_back(v.pos);
      m.colVertices.push_back(ColVertex(v.pos));
      m.normals.push_back(v.nrm);
      m.uvs.push_back({0, 0});
    }
    // A fan around vertex 0: four vertices give two triangles, and two vertices give none, which
    // is enough for tests that only call CalcSkin.
    for (uint16_t i = 1; i + 1u < vertices.size(); ++i) m.faces.push_back({{0, i, static_cast<uint16_t>(i + 1)}, 0});
    m.materials = {Id("SKIN_MAT")};
    BuildMeshGC(m);
    // The counter keeps names distinct when one test loads several skins; the piece and its skin
    // share the number.
    const std::string piece = "PIECE" + std::to_string(++made);
    const ObjectHeaderRecord h = MeshHeader(m, Id(piece));
    // Skinned sizes its buffers from pieceMesh, so it has to be given the skin loaded last. The
    // piece is loaded before the skin, which names it by id.
    pieceMesh = scope->Load<MeshGC_K>("MeshGC_K", piece.c_str(), &h, WriteMeshRecord(m));
    SkinRecord r;
    r.vertexSets = {Id(piece)};
    SkinBoneRecord root, arm;
    root.name = Id("ROOT");
    arm.name = Id("ARM");
    SkinBlendRecord rb, ab;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      const int32_t k = static_cast<int32_t>(i);
      // Normal k belongs to vertex k, so both lists get the same index and weight.
      if (vertices[i].root != 0) rb.vertices.push_back({k, vertices[i].root}), rb.normals.push_back({k, vertices[i].root});
      if (vertices[i].arm != 0) ab.vertices.push_back({k, vertices[i].arm}), ab.normals.push_back({k, vertices[i].arm});
    }
    // A bone gets its blend record even when no vertex uses it, so there is one record per bone
    // for the single vertex set.
    root.blends.push_back(rb);
    arm.blends.push_back(ab);
    r.bones = {root, arm};
    const std::string name = "SKIN" + std::to_string(made);
    const ObjectHeaderRecord sh = SkinHeader(Id(name), 0, kSphere);
    return scope->Load<SkinGC_K>("SkinGC_K", name.c_str(), &sh, WriteSkinRecord(r));
  }
  // Turns ARM by a quarter turn about z and lifts the skeleton's pose.
  void Pose(SkelGC_K* skel) {
    BoneNode_K* arm = skel->FindNodeByName(Name_K("ARM"));
    ASSERT_NE(arm, nullptr);
    // A quaternion holds the half angle: sin 45 and cos 45 degrees are both the root of 0.5, which
    // makes a turn of 90 degrees.
    arm->SetRotation(Quat(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    arm->SetTranslation(Vec3f(1, 0.5f, 0));
    skel->Update();
    // Skinning matrices are computed once a frame, so a new pose needs a new frame number to take
    // effect.
    ++gData.FrameCount;
  }
  // The skinned positions of the piece, decoded.
  std::vector<Vec3f> Skinned(SkinGC_K* skin, SkelGC_K* skel, std::vector<int8_t>* normals = nullptr) {
    const long n = pieceMesh->GetColVertices().GetSize();
    std::vector<int16_t> pos(3 * n + 16);
    std::vector<int8_t> nrm(pieceMesh->GetNormals8().GetSize() + 32);
    skel->Draw(info);
    EXPECT_TRUE(skin->CalcSkin(info, skel, 0, pos.data(), nrm.data(), 6));
    if (normals) *normals = nrm;
    std::vector<Vec3f> out;
    // Packed positions have 12 fraction bits, so 4096 stands for 1.0.
    for (long i = 0; i < n; ++i) out.push_back(Vec3f(pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]) * (1.0f / 4096.0f));
    return out;
  }

  std::unique_ptr<MeshScope> scope;
  std::unique_ptr<LoggingGCRenderer> rdr;
  std::vector<std::vector<uint8_t>> files;
  MeshGC_K* pieceMesh = nullptr;
  DrawInfo_K info;
  int made = 0;
};

TEST_F(SkinGC_KTest, DeformedPositionsAndNormalsMatchAFloatReference) {
  SkelGC_K* skel = LoadSkel(TwoBones());
  ASSERT_NE(skel, nullptr);
  // One vertex on each bone alone and two shared between them, so single and summed blends are
  // both covered.
  const std::vector<Vertex> vertices = {
      {{0.5f, 0, 0}, {0, 1, 0}, 1, 0},
      {{1.5f, 0.25f, 0}, {1, 0, 0}, 0, 1},
      {{1, 0.5f, -0.25f}, {0, 0.6f, 0.8f}, 0.5f, 0.5f},
      {{1.25f, -0.5f, 0.75f}, {0.6f, 0, -0.8f}, 0.25f, 0.75f},
  };
  SkinGC_K* skin = LoadSkin(vertices);
  ASSERT_NE(skin, nullptr);
  ASSERT_EQ(skel->GetNbMatrices(), 2);
  Pose(skel);
  std::vector<int8_t> normals;
  const std::vector<Vec3f> got = Skinned(skin, skel, &normals);

  // GLM: each bone's current world matrix after the inverse of its
  // reference world matrix, weighted.
  const long root = skel->GetNodeIndex(skel->FindNodeByName(Name_K("ROOT")));
  const long arm = skel->GetNodeIndex(skel->FindNodeByName(Name_K("ARM")));
  glm::mat4 M[2];
  const long bones[2] = {root, arm};
  for (int b = 0; b < 2; ++b)
    M[b] = G(*skel->GetBoneNode(bones[b])->GetWorldMatrixPtr()) *
           glm::inverse(G(*skel->GetOrgBoneNode(bones[b])->GetWorldMatrixPtr()));
  // Guards against a pose that changes nothing, which would make the comparison below trivial. The
  // vertex lies (0.5, 0.25) from ARM; the quarter turn makes that (-0.25, 0.5), and ARM's new
  // place (1, 0.5) brings y from 0.25 to 1.
  EXPECT_GT(std::abs(got[1].y - 0.25f), 0.5f) << "the arm's vertex moves";
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    SCOPED_TRACE(i);
    const Vertex& v = vertices[i];
    // The reference starts from the same 1/1024 steps as the stored piece, so input rounding does
    // not count as an error and the tolerance can be a single output step.
    const auto q = ColVertex(v.pos);
    const glm::vec4 p(q[0] / 1024.0f, q[1] / 1024.0f, q[2] / 1024.0f, 1.0f);
    const glm::vec4 want = v.root * (M[0] * p) + v.arm * (M[1] * p);
    EXPECT_NEAR(got[i].x, want.x, 1.0f / 4096);
    EXPECT_NEAR(got[i].y, want.y, 1.0f / 4096);
    EXPECT_NEAR(got[i].z, want.z, 1.0f / 4096);
    // Normals: each weighted step rounds to 1/64.
    glm::vec3 n(0);
    for (int b = 0; b < 2; ++b) {
      const float w = b == 0 ? v.root : v.arm;
      if (w == 0) continue;
      // The input normals are rounded to 1/64 as well: 0.6 x 64 = 38.4 is taken as 38.
      const glm::vec3 in(std::lround(v.nrm[0] * 64) / 64.0f, std::lround(v.nrm[1] * 64) / 64.0f,
                         std::lround(v.nrm[2] * 64) / 64.0f);
      n += w * (glm::mat3(M[b]) * in);
    }
    // Two blends round by at most half a step each, one step together; the limit of 1.5 steps
    // leaves a little room.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(normals[3 * i + c] / 64.0f, n[c], 1.5f / 64);
  }
}

// Halving a float is exact, so two half contributions through equal matrices add up to the full
// one and the positions can be compared without a tolerance.
TEST_F(SkinGC_KTest, HalfWeightsOnBonesThatMoveAlikeGiveTheOneBoneResult) {
  SkelGC_K* skel = LoadSkel(TwoBones());
  ASSERT_NE(skel, nullptr);
  SkinGC_K* skin = LoadSkin({{{0.75f, 0.3f, -0.2f}, {0, 1, 0}, 0.5f, 0.5f}, {{0.75f, 0.3f, -0.2f}, {0, 1, 0}, 1, 0}});
  ASSERT_NE(skin, nullptr);
  // Both bones in their reference pose, the whole skeleton moved alike.
  skel->GetRoot()->SetTranslation(Vec3f(0.5f, -0.25f, 1));
  skel->GetRoot()->InitNode();
  ++gData.FrameCount;
  const std::vector<Vec3f> got = Skinned(skin, skel);
  EXPECT_EQ(got[0], got[1]);
}

// At 64 per unit, 1.5 is stored as 96. Two blends of weight 1 sum to 192 and -192, which must stop
// at 127 and -128 instead of wrapping around. The other two vertices only complete a triangle.
TEST_F(SkinGC_KTest, ANormalPastTheByteRangeSaturates) {
  SkelGC_K* skel = LoadSkel(TwoBones());
  ASSERT_NE(skel, nullptr);
  // 1.5 + 1.5 along y and -1.5 - 1.5 along z, on bones that do not move.
  SkinGC_K* skin = LoadSkin({{{0, 0, 0}, {0, 1.5f, -1.5f}, 1, 1}, {{1, 0, 0}, {0, 0, 1}, 1, 0}, {{0, 1, 0}, {0, 0, 1}, 1, 0}});
  ASSERT_NE(skin, nullptr);
  std::vector<int8_t> normals;
  Skinned(skin, skel, &normals);
  EXPECT_EQ(normals[1], 127);
  EXPECT_EQ(normals[2], -128);
}

TEST_F(SkinGC_KTest, SkinningMatricesAreComputedOnceAFrame) {
  SkelGC_K* skel = LoadSkel(TwoBones());
  SkinGC_K* skin = LoadSkin({{{0, 0, 0}, {0, 1, 0}, 1, 0}, {{1, 0, 0}, {0, 1, 0}, 0, 1}, {{0, 1, 0}, {0, 1, 0}, 1, 0}});
  ASSERT_NE(skin, nullptr);
  // A new frame makes the first draw below compute the matrices, whatever loading did before. The
  // second viewport of that frame must reuse them.
  ++gData.FrameCount;
  const uint32_t before = skel->GetNbComputes();
  for (long viewport = 0; viewport < 2; ++viewport) {
    info.viewportIndex = viewport;
    skin->Draw(info, skel);
  }
  EXPECT_EQ(skel->GetNbComputes(), before + 1);
  ++gData.FrameCount;
  skin->Draw(info, skel);
  EXPECT_EQ(skel->GetNbComputes(), before + 2);
}

TEST_F(SkinGC_KTest, APieceOfMoreThan2450PositionsIsNotDrawn) {
  SkelGC_K* skel = LoadSkel(TwoBones());
  ASSERT_NE(skel, nullptr);
  Material_K* material = scope->AddMaterial("SKIN_MAT", 0);
  // Both sizes share this one triangle, so a difference in the number of draws can come only from
  // the count of positions.
  const std::vector<Vertex> three = {{{0, 0, 0}, {0, 1, 0}, 1, 0}, {{1, 0, 0}, {0, 1, 0}, 1, 0}, {{0, 1, 0}, {0, 1, 0}, 1, 0}};
  for (const auto& [total, drawn] : {std::pair<std::size_t, bool>{2450, true}, {2451, false}}) {
    SCOPED_TRACE(total);
    SkinGC_K* skin = LoadSkin(three, total);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(pieceMesh->GetColVertices().GetSize(), static_cast<long>(total));
    // The group's material index is the animation manager's id of its name,
    // which picks the skeleton's material.
    const long id = pieceMesh->GetGroupMaterials()[0];
    ASSERT_GE(id, 0);
    // The table is only ever grown, and the id is known to be non-negative before it is used as an
    // index.
    if (skel->GetMaterials().GetSize() <= id) skel->GetMaterials().SetSize(id + 1);
    skel->GetMaterials()[id] = material->GetHandle();
    // Forgets the draws of the previous size, so the count below belongs to this skin alone.
    rdr->GetDevice()->Recording()->draws.clear();
    ++gData.FrameCount;
    skin->Draw(info, skel);
    EXPECT_EQ(rdr->GetDevice()->Recording()->draws.size(), drawn ? 1u : 0u);
  }
}

// The deformation's rules step by step in plain floats: each weighted
// normal step rounded (halves away from zero) and saturated to a byte, each
// position packed with 12 fraction bits, saturated, not-a-number lowest.
int8_t NormalStep(float f) {
  // Written as a negated comparison because any comparison with not-a-number is false; such a
  // value therefore takes this branch too.
  if (!(f > -128.0f)) return -128;
  // The cast below cuts towards zero, so adding a half with the value's own sign rounds halves
  // outwards: 2.5 becomes 3 and -2.5 becomes -3.
  const float r = f + std::copysign(0.5f, f);
  return static_cast<int8_t>(static_cast<int>(std::max(-128.0f, std::min(127.0f, r))));
}
int16_t PositionOf(float v) {
  // 1/8192 is half a step: 0.5 + 0.5 gives 1, and its negative gives -1. The limits are applied
  // after rounding, so 7.9999 reaches 32768.09 and is held at 32767.
  const float f = v * 4096.0f + std::copysign(0.5f, v * 4096.0f);
  if (!(f > -32768.0f)) return -32768;
  return static_cast<int16_t>(static_cast<int>(std::min(32767.0f, f)));
}

// Calls the deformation and packing loops directly, without loading objects, and compares them
// with the plain rules above.
TEST(SkinningLoopsTest, BlendsFollowTheStepRulesWhereverTheyPointAndWhateverTheyWeigh) {
  const float M[3][4] = {{0.8f, -0.6f, 0, 0.25f}, {0.6f, 0.8f, 0, -1}, {0, 0, 1, 0.5f}};
  const std::vector<Vec3f_S16_K> positions = {{1024, -2048, 512}, {-32768, 32767, 7}, {300, 0, -300}, {0, 0, 0}};
  // Normals 0..3, then a guard byte the last must not reach.
  std::vector<int8_t> normals = {64, 0, 0, -128, 127, 5, 3, -3, 1, 127, 127, -128, 0x5A};
  // Out of order, one vertex twice (its second step reads the first's
  // result), the last vertex, weights that saturate, halves, not-a-number.
  const std::vector<BlendVtx_K> blends = {{2, 0.5f}, {0, 1.0f}, {3, 2.0f}, {0, 0.25f}, {1, 100.0f}, {2, NAN}};
  // Order matters because each step is stored as a byte. For the first byte of normal 1, starting
  // at -19, weight 3 adds -535.8 and saturates to -128; weight -0.5 then adds 89.3 and leaves -39.
  // Summing everything first would have ended at -128.
  const std::vector<BlendVtx_K> normalBlends = {{3, 1.0f}, {0, 0.5f / 51.2f}, {1, 3.0f}, {1, -0.5f},
                                                {2, 0.5f / 3.0f}, {3, NAN}, {0, 1.0f}, {2, -1e9f}};
  // The outputs start at values other than zero, so a loop that overwrites instead of adding is
  // noticed.
  std::vector<Vec3f> out(4, Vec3f(0.125f, -0.5f, 2.0f)), want = out;
  std::vector<int8_t> got(13, 0x5A), wantNormals = got;
  // Only twelve bytes are filled; the thirteenth keeps 0x5A, and the last comparison checks that
  // it is still there.
  for (int i = 0; i < 12; ++i) got[i] = wantNormals[i] = static_cast<int8_t>(i * 7 - 40);
  TransformVerticesAndNormals(M, blends.data(), positions.data(), out.data(), static_cast<long>(blends.size()),
                              normalBlends.data(), normals.data(), got.data(), static_cast<long>(normalBlends.size()));
  for (const BlendVtx_K& b : blends) {
    const Vec3f_S16_K& p = positions[b.vertex];
    float* o = &want[b.vertex].x;
    for (int r = 0; r < 3; ++r)
      o[r] += (M[r][0] / 1024 * p.x + M[r][1] / 1024 * p.y + M[r][2] / 1024 * p.z + M[r][3]) * b.weight;
  }
  for (const BlendVtx_K& b : normalBlends) {
    const int8_t* n = &normals[3 * b.vertex];
    int8_t* o = &wantNormals[3 * b.vertex];
    int8_t step[3];
    for (int r = 0; r < 3; ++r)
      step[r] = NormalStep(o[r] + b.weight * (M[r][0] * n[0] + M[r][1] * n[1] + M[r][2] * n[2]));
    for (int r = 0; r < 3; ++r) o[r] = step[r];
  }
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE(v);
    // Vertex 2 had a not-a-number weight, which spreads to all three coordinates. Not-a-number
    // never equals itself, so it needs its own check.
    if (v == 2) {
      EXPECT_TRUE(std::isnan(out[v].x) && std::isnan(out[v].y) && std::isnan(out[v].z));
      continue;
    }
    EXPECT_FLOAT_EQ(out[v].x, want[v].x);
    EXPECT_FLOAT_EQ(out[v].y, want[v].y);
    EXPECT_FLOAT_EQ(out[v].z, want[v].z);
  }
  for (int i = 0; i < 13; ++i) EXPECT_EQ(got[i], wantNormals[i]) << "byte " << i;

  // Packing: every count's tail, past both limits, halves, not-a-number.
  const float values[] = {0.0f, 1.0f / 8192, -1.0f / 8192, 3.5f / 4096, -3.5f / 4096, 7.99f, 8.5f, -8.0f,
                          -9.0f, NAN, 1e30f, -1e30f, 0.3f, -0.7f, 2.25f, -1.0f / 4096, 5.0f, -5.0f,
                          0.001f, 1.0f, -2.0f, 7.9999f, -7.9999f, 0.5f};
  // Counts 1 to 8 pack 3 to 24 numbers, so the largest count uses the whole table and the smaller
  // ones end at different remainders.
  for (long count = 1; count <= 8; ++count) {
    SCOPED_TRACE(count);
    std::vector<Vec3f> in(count);
    for (long i = 0; i < count; ++i) in[i] = Vec3f(values[3 * i], values[3 * i + 1], values[3 * i + 2]);
    // One more element than needed, holding a mark that a write past the end would change.
    std::vector<int16_t> packed(3 * count + 1, 0x1234);
    PackVertex(in.data(), packed.data(), count);
    for (long i = 0; i < 3 * count; ++i) EXPECT_EQ(packed[i], PositionOf(values[i])) << "value " << i;
    EXPECT_EQ(packed[3 * count], 0x1234) << "nothing written past the last";
  }
}

// In the case of spheres apart, the union spans x from -1 to 5, so its radius is 3 and its centre
// 2. When one sphere holds the other, the larger must come back unchanged: a distance of 2 plus
// radius 1 still fits within 4. Equal centres are a case of their own, since they give no
// direction between them.
TEST(SphereUnionTest, TheUnionHoldsBothSpheres) {
  struct Case {
    Sphere_K a, b, want;
  } cases[] = {
      {{{1, 2, 3}, 1}, {{1, 2, 3}, 4}, {{1, 2, 3}, 4}},        // one centre: the larger radius
      {{{0, 0, 0}, 5}, {{1, 0, 0}, 1}, {{0, 0, 0}, 5}},        // b inside a
      {{{0, 0, 0}, 1}, {{0, 2, 0}, 4}, {{0, 2, 0}, 4}},        // a inside b
      {{{0, 0, 0}, 1}, {{4, 0, 0}, 1}, {{2, 0, 0}, 3}},        // apart
  };
  for (const Case& c : cases) {
    const Sphere_K u = SphereUnion(c.a, c.b);
    EXPECT_FLOAT_EQ(u.radius, c.want.radius);
    EXPECT_FLOAT_EQ(u.center.x, c.want.center.x);
    EXPECT_FLOAT_EQ(u.center.y, c.want.center.y);
    EXPECT_FLOAT_EQ(u.center.z, c.want.center.z);
  }
}

}  // namespace

}  // namespace skingc_ktest
