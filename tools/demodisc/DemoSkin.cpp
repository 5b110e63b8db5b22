#include "tools/demodisc/DemoSkin.h"

#include <array>
#include <cmath>
#include <vector>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/MeshRecordWriter.h"
#include "tools/bigfile/SkinRecordWriter.h"
#include "tools/demodisc/DemoAnimations.h"
#include "tools/demodisc/DemoCarry.h"
#include "tools/demodisc/DemoCreatureGround.h"
#include "tools/demodisc/DemoJumpAnimations.h"
#include "tools/demodisc/DemoRopes.h"
#include "tools/demodisc/DemoMovers.h"
#include "tools/demodisc/DemoSkeleton.h"

namespace DemoSkin {

namespace {

uint32_t Id(const char* s) { return BigFileWriter::Id(s); }

// A skinned piece: a box of the given half size around (0, y, 0), its
// instance data named `datas`, drawn with the skeleton's material.
void AddPiece(BigFileWriter& w, const char* name, const char* datas, float y, float half) {
  MeshRecord m = MakeCubeMesh(half, {Id(DemoSkeleton::kMaterial)});
  m.skinPiece = true;
  for (auto& p : m.points.vertices) p[1] += y;
  m.colVertices.clear();
  for (const auto& p : m.points.vertices) m.colVertices.push_back(ColVertex(p));
  BuildMeshGC(m);
  // The piece is seen, not collided with: its collision is the skeleton's.
  m.faces.clear();
  m.nodes.clear();
  const ObjectHeaderRecord h = MeshHeader(m, Id(name), Id(datas));
  w.AddRawRecord(Id("Mesh_K"), Id(name), WriteObjectHeader(h), WriteMeshRecord(m));
  w.AddRecord("MeshData_K", datas, {}, WriteMeshDataRecord(MeshDataRecord{}));
}

// A box's 24 vertices and normals.
constexpr int32_t kPieceVertices = 24;

SkinBoneRecord Moves(const char* bone, int16_t set) {
  SkinBoneRecord b;
  b.name = Id(bone);
  SkinBlendRecord blend;
  blend.vertexSet = set;
  for (int32_t i = 0; i < kPieceVertices; ++i) {
    blend.vertices.push_back({i, 1.0f});
    blend.normals.push_back({i, 1.0f});
  }
  b.blends.push_back(blend);
  return b;
}

}  // namespace

void AddPlayerSkin(BigFileWriter& w) {
  AddPiece(w, kBodyMesh, DemoSkeleton::kBody, 1.0f, 0.4f);
  AddPiece(w, kHeadMesh, DemoSkeleton::kHead, 1.85f, 0.2f);

  SkinRecord skin;
  skin.vertexSets = {Id(kBodyMesh), Id(kHeadMesh)};
  skin.bones = {Moves("HIPS", 0), Moves("TETE", 1)};
  const ObjectHeaderRecord skinHeader = SkinHeader(Id(kSkin), Id(DemoSkeleton::kSkeleton), kSphere);
  w.AddRawRecord(Id("Skin_K"), Id(kSkin), WriteObjectHeader(skinHeader), WriteSkinRecord(skin));

  // The level of detail: skinned (its collision and shadow go through the
  // skeleton), no primitives of its own, the skin as its only level.
  ObjectHeaderRecord lodHeader;
  lodHeader.name = Id(kLod);
  lodHeader.templateData = Id(kLodData);
  lodHeader.type = 5;
  lodHeader.flags |= 0x100000;
  for (int i = 0; i < 4; ++i) lodHeader.sphere[i] = kSphere[i];
  LodRecord lod;
  lod.levels = {Id(kSkin)};
  // The further handle is the level of detail itself, so that its class
  // tables' rows are keyed by the pair agents look up: the object's name and
  // the name its handle is registered under. The animation table holds the
  // player's idle (also the states' wait), wave and gait clips.
  lod.further = Id(kLod);
  lod.withAnimTable = true;
  lod.anims = {{DemoAnimations::kIdleId, Id(DemoAnimations::kIdle)},
               {DemoAnimations::kWaitId, Id(DemoAnimations::kIdle)},
               {DemoAnimations::kWaveId, Id(DemoAnimations::kWave)}};
  for (const auto& [number, name] : DemoJumpAnimations::Rows()) lod.anims.push_back({static_cast<uint32_t>(number), Id(name)});
  for (const auto& [number, name] : DemoRopes::AnimationRows()) lod.anims.push_back({static_cast<uint32_t>(number), Id(name)});
  for (const auto& [number, name] : DemoCreatureGround::Rows()) lod.anims.push_back({static_cast<uint32_t>(number), Id(name)});
  for (const auto& [number, name] : DemoCarry::Rows()) lod.anims.push_back({static_cast<uint32_t>(number), Id(name)});
  for (const DemoAnimations::Gait& g : DemoAnimations::kGaits) lod.anims.push_back({static_cast<uint32_t>(g.id), Id(g.name)});
  // The mover's ground and volume spheres.
  DemoMovers::AddPlayerBody(lod);
  w.AddRawRecord(Id("Lod_K"), Id(kLod), WriteObjectHeader(lodHeader), WriteLodRecord(lod));
  LodDataRecord data;
  data.levels = {Id(DemoSkeleton::kSkeleton)};
  w.AddRecord("LodData_K", kLodData, {}, WriteLodDataRecord(data));
}

}  // namespace DemoSkin
