/*
 * Loads a mesh's console arrays, draws them group by group and casts the mesh's shadow volume.
 * Load reads the arrays, AfterEndLoad points stream_ at them, and only then can Draw use them.
 * Each group pairs the display list and the material index at the same position; DrawWithMaterials
 * calls an opaque list at once or queues it on the renderer. DrawCastingShadow reserves two vertex
 * blocks and leaves the geometry to MeshDataGC_K.
 */
#include "engine/render/gc/MeshGC_K.h"

#include <atomic>
#include <cmath>

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/BoundedCursor_K.h"
#include "engine/geometry/MeshServices_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/render/gc/MeshDataGC_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/Omni_K.h"

namespace {

const Color kWhite{1, 1, 1, 1};

// The processor's writes to the arrays reach memory before the device reads them.
void WrittenBack() { std::atomic_thread_fence(std::memory_order_release); }

}  // namespace

BaseObject_K* MeshGC_K::NewObject() { return NewObjectOf<MeshGC_K>(); }

MeshGC_K::~MeshGC_K() { FreeConsole(); }

GCRenderer_K* MeshGC_K::Renderer() { return dynamic_cast<GCRenderer_K*>(gCore->MainRdr); }

// SetOmnis returns a count and fills chosen with indices into info.omnis. Indices out of range are
// dropped and the rest packed, so currentOmnis has no gaps: chosen 3, -1, 5 with six omnis gives
// two pointers.
void MeshGC_K::ChooseOmnis(DrawInfo_K& info, const Box_K& box, uint32_t include) {
  long chosen[Omni_K::kMaxPerObject] = {};
  const long n = Omni_K::SetOmnis(box, info, true, include, 0, chosen);
  info.nbCurrentOmnis = 0;
  for (long i = 0; i < n && i < DrawInfo_K::kMaxCurrentOmnis; ++i)
    if (chosen[i] >= 0 && chosen[i] < info.nbOmnis) info.currentOmnis[info.nbCurrentOmnis++] = &info.omnis[chosen[i]];
}

void MeshGC_K::FreeConsole() {
  normals8_.Flush();
  uvs16_.Flush();
  groupMaterials_.Flush();
  lists_.Flush();
  stream_ = MeshStreamList_K();
}

void MeshGC_K::Load(void** cursor) {
  FreeConsole();
  reportedGroup_ = false;
  reportedNoLists_ = false;
  Mesh_K::Load(cursor);
  BoundedCursor_K in(cursor, gCore->ClassMgr);
  // A mesh written without the console's part draws nothing (said when it
  // is drawn: some are never drawn, only cast shadows).
  if (in.Room() == 0) return;
  const char* why = "";
  if (LoadConsole(cursor, why)) return;
  MeshServices_K::ReportRefused("MeshGC_K", *this, why);
  // A refused record keeps nothing: the arrays filled so far are freed, and the rest of the record
  // is skipped so that the next reader starts after it.
  FreeConsole();
  in.SkipRest();
}

// Reads four counted arrays in file order: texture coordinates, normals, display lists, group
// materials. Each count is checked against the room left before memory is sized from it, and the
// 64-bit products cannot wrap at 32 bits.
bool MeshGC_K::LoadConsole(void** cursor, const char*& why) {
  BoundedCursor_K in(cursor, gCore->ClassMgr);
  const uint32_t nbUV = in.U32();
  if (!in.ok || nbUV > kMaxElements || !in.Has(2ull * nbUV)) return why = "texture coordinates past the record", false;
  if (!uvs16_.SetSize(nbUV, false)) return why = "no memory for the texture coordinates", false;
  for (uint32_t i = 0; i < nbUV; ++i) uvs16_[i] = in.S16();
  const uint32_t nbNormals = in.U32();
  if (!in.ok || nbNormals > 3 * kMaxElements || !in.Has(nbNormals)) return why = "normals past the record", false;
  if (!normals8_.SetSize(nbNormals, false)) return why = "no memory for the normals", false;
  for (uint32_t i = 0; i < nbNormals; ++i) normals8_[i] = static_cast<int8_t>(in.U8());
  const uint32_t nbLists = in.U32();
  // Each list record holds at least its two size words.
  if (!in.ok || nbLists > kMaxElements || !in.Has(8ull * nbLists)) return why = "display lists past the record", false;
  if (!lists_.SetSize(nbLists, false)) return why = "no memory for the display lists", false;
  for (uint32_t i = 0; i < nbLists; ++i)
    if (!lists_[i].Load(cursor, GetDebugRscName())) return why = "a display list does not hold together", false;
  const uint32_t nbGroups = in.U32();
  if (!in.ok || !in.Has(4ull * nbGroups)) return why = "group materials past the record", false;
  if (nbGroups != nbLists) return why = "a group material for each display list is wanted", false;
  if (!groupMaterials_.SetSize(nbGroups, false)) return why = "no memory for the group materials", false;
  for (uint32_t i = 0; i < nbGroups; ++i) groupMaterials_[i] = static_cast<int32_t>(in.U32());
  return in.ok || (why = "the record is cut short", false);
}

void MeshGC_K::AfterEndLoad() {
  Mesh_K::AfterEndLoad();
  // A skin piece's record holds name IDs, replaced here in place by material indices; a second run
  // on the same load would take those indices for names.
  if (GetFlags() & OF_SKIN_PIECE) {
    const MeshServices_K& services = MeshServices_K::Get();
    for (long i = 0; i < groupMaterials_.GetSize(); ++i)
      groupMaterials_[i] =
          static_cast<int32_t>(services.GetMaterialId(Name_K::FromID(static_cast<uint32_t>(groupMaterials_[i]))));
  }
  PointStreams();
  WrittenBack();
}

// Set takes sizes in bytes: a normal component is one, a texture coordinate two. The streams are
// given raw pointers, so resizing an array calls for this again.
void MeshGC_K::PointStreams() {
  ColVertexArray_K& p = GetColVertices();
  stream_.positions.Set(p.GetArrayPtr(), static_cast<std::size_t>(p.GetSize()) * sizeof(Vec3f_S16_K));
  stream_.normals.Set(normals8_.GetArrayPtr(), static_cast<std::size_t>(normals8_.GetSize()));
  stream_.colors.Set(nullptr, 0);
  stream_.tex0.Set(uvs16_.GetArrayPtr(), static_cast<std::size_t>(uvs16_.GetSize()) * 2);
  stream_.tex1 = stream_.tex0;
}

void MeshGC_K::Clean() {
  Mesh_K::Clean();
  FreeConsole();
}

void MeshGC_K::Draw(DrawInfo_K& info, ObjectDatas_K* datas) {
  // When the node holds another object, such as a level of detail drawing this mesh as its level,
  // the inherited draw is skipped and info.factor is used as it stands.
  if (info.node && info.node->GetObject() == this) {
    Mesh_K::Draw(info, datas);
    if (info.factor < 0.01f) return;
  }
  if (GetFlags() & OF_SKIN_PIECE) return;
  GCRenderer_K* rdr = Renderer();
  if (!rdr) return;
  rdr->SetLocal2Cam(info.modelView, 0);
  ChooseOmnis(info, GetBBox(), 0xFFFFFFFF);
  const bool translucent = rdr->SetLights(info, datas ? datas->GetDfltColor() : kWhite);
  rdr->PushOrder(info.clipSphere.center.z + info.clipSphere.radius);
  stream_.SetVtxDesc();
  rdr->SetRenderContext(GCRenderer_K::RC_LIT_TEX);
  DrawWithMaterials(info, stream_, GetMaterials(), 0, translucent);
}

// Returns true once a group takes the blended or the OF_LOD_DRAWING branch. Draw passes flags 0,
// so its opaque groups are not deferred by that flag.
bool MeshGC_K::DrawWithMaterials(DrawInfo_K&, StreamList_K& stream, ColMaterialArray_K& materials,
                                 unsigned long flags, bool translucent) {
  GCRenderer_K* rdr = Renderer();
  if (!rdr) return false;
  if (lists_.GetSize() == 0 && !reportedNoLists_) {
    // Written without the console's part: there is nothing to draw it with.
    reportedNoLists_ = true;
    ConsoleSink_K::PrintErrorString(0, "MeshGC_K %s: no display lists of the console, the mesh is not drawn",
                                    GetDebugRscName());
  }
  stream.SetStream();
  bool deferred = false;
  long last = -1;
  bool first = true;
  Material_K* m = nullptr;
  uint32_t f = 0;
  const long n = lists_.GetSize() < groupMaterials_.GetSize() ? lists_.GetSize() : groupMaterials_.GetSize();
  for (long i = 0; i < n; ++i) {
    const long index = groupMaterials_[i];
    // Material state is set once per run of equal indices: 2, 2, 5 sets it twice. The first flag
    // lets an initial index of -1 enter too, as last also starts at -1.
    if (first || index != last) {
      first = false;
      last = index;
      m = index >= 0 && index < materials.GetSize() ? Material_KHdl(materials[index]).GetPtr() : nullptr;
      if (!m) {
        if (!reportedGroup_) {
          reportedGroup_ = true;
          ConsoleSink_K::PrintErrorString(0, "Mesh_K %s: group %ld names material %ld of %ld, which is none; not drawn",
                                      GetDebugRscName(), i, index, materials.GetSize());
        }
        continue;
      }
      f = m->GetRenderFlags();
      rdr->SetMaterial(m, host::gfx::kColor1A1);
    }
    if (!m || (f & Material_K::RF_NOT_DRAWN)) continue;
    const unsigned short s = (f & Material_K::RF_NO_CULLING) ? 0x0F : 0x8F;
    DisplayList_K* list = &lists_[i];
    if ((f & Material_K::RF_KIND) == 1) {
      rdr->SetRenderBlendOp(0x40);
      rdr->PushDo(2);
      rdr->PushDs(s);
      rdr->PushADraw(&stream, list, GCRenderer_K::RC_LIT_TEX_KONST);
    } else if (translucent || (f & Material_K::RF_BLENDED)) {
      rdr->PushDo((f & Material_K::RF_ORDER_11) ? 11 : 12);
      // -1 means no draw to follow. With a depth pass, its link ties the blended draw behind it.
      long link = -1;
      if (translucent && !(f & (Material_K::RF_ADDITIVE | Material_K::RF_SUBTRACTIVE))) {
        // A depth pass first, so that the blended pass shows only the nearest faces.
        rdr->PushDs(0x83);
        link = rdr->PushADraw(&stream, list, -1);
      }
      // A material may get here through translucent alone, so the blended bit is added to the
      // cached operation.
      rdr->SetRenderBlendOp(rdr->GetBlendOpCache() | Material_K::RF_BLENDED);
      rdr->PushDs(0x15);
      rdr->PushLinkedDraw(link, &stream, list);
      deferred = true;
    } else if (flags & Object_K::OF_LOD_DRAWING) {
      rdr->PushDo(10);
      rdr->PushDs(s);
      rdr->PushADraw(&stream, list, -1);
      deferred = true;
    } else {
      list->Call();
    }
  }
  return deferred;
}

void MeshGC_K::DrawCastingShadow(DrawInfo_K& info, ObjectDatas_K* datas) {
  auto* data = dynamic_cast<MeshDataGC_K*>(datas);
  GCRenderer_K* rdr = Renderer();
  if (!data || !rdr) return;
  rdr->SetLocal2Cam(info.modelView, 0);
  ChooseOmnis(info, GetBBox(), 0x400000);
  const Vec4f e = data->GetVolume().GetExtrusionDir(info);
  // L points against the extrusion, and DrawVolume subtracts it: e = (0, -10, 0) gives L = (0, 10,
  // 0), and P - L lies 10 below P.
  const Vec3f L(-e.x, -e.y, -e.z);
  rdr->PushOrder(info.clipSphere.center.z + info.clipSphere.radius);
  rdr->PushDo(9);
  rdr->SetActiveMaterial(nullptr);
  rdr->DisableFog();
  rdr->NoOmnis();
  rdr->SetRenderContext(GCRenderer_K::RC_KONST_C1);
  if (data->GetVolume().GetPoints().GetSize() == 0) return;
  const long N = GetTree().GetFaces().GetSize();
  // Room is taken for one quad per face for 70% of the faces, and for six cap vertices per face
  // for 80%: N = 101 gives 4 * 70 = 280 and 6 * 80 = 480. DrawVolume draws nothing if the
  // silhouette reaches its maximum, while the caps may fill theirs.
  const long silhouetteMax = 4 * static_cast<long>(std::trunc(0.7 * static_cast<double>(N)));
  const long capsMax = 6 * static_cast<long>(std::trunc(0.8 * static_cast<double>(N)));
  const int16_t b1 = rdr->AllocBlock(12 * silhouetteMax);
  const int16_t b2 = rdr->AllocBlock(12 * capsMax);
  // Both blocks are needed. On success they are not freed here, as the queued draws still read
  // them.
  if (b1 < 0 || b2 < 0) {
    rdr->FreeBlock(b1);
    rdr->FreeBlock(b2);
    return;
  }
  data->DrawVolume(info, L, -1, b1, silhouetteMax, b2, capsMax);
}
