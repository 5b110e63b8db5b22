#pragma once
// The console's mesh, bound to the name "Mesh_K" at start-up: beside the
// engine's mesh it holds what the graphics processor draws from (normals as
// bytes, texture coordinates as 16-bit values, one recorded display list per
// material group with the material index of each group, and the stream list
// over those arrays and the compressed positions). It draws group by group,
// at once when opaque or as deferred records when translucent, and casts a
// shadow volume from its node's data (MeshDataGC_K). Pieces of a skinned
// character (object flag 0x2) are drawn only through their skin, which hands
// its own deformed stream list to DrawWithMaterials.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/geometry/Mesh_K.h"
#include "engine/render/DisplayList_K.h"
#include "engine/render/StreamList_K.h"

class GCRenderer_K;

class MeshGC_K : public Mesh_K {
 public:
  using GroupMaterialArray_K = DynArray_K<int32_t, 32, 0, 0, 4>;
  using DisplayListArray_K = DynArray_K<DisplayList_K, 8, 1, 1, 4>;

  static BaseObject_K* NewObject();
  ~MeshGC_K() override;

  // The engine's record, then the console's: texture coordinates, normals,
  // one display list per group and the group materials. A record that ends
  // with the engine's part carries no console data (nothing is drawn); one
  // whose console part does not hold together (a count past the record, a
  // bad list, lists and materials of different counts) is reported and its
  // console part dropped.
  void Load(void** cursor) override;
  // For a skinned piece the group materials become the animation manager's
  // material ids; then the stream list takes its arrays.
  void AfterEndLoad() override;
  void Clean() override;
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;
  void DrawReceiveShadow(DrawInfo_K&, ObjectDatas_K*, long) override {}
  void DrawCastingShadow(DrawInfo_K& info, ObjectDatas_K* datas) override;
  // Draws every group of the mesh over the stream list with the materials
  // the group indices pick; true when a group was deferred by the blended
  // path or by flag 0x100. A group whose index lies outside the array, or
  // whose entry is no material, is skipped (reported once per mesh).
  virtual bool DrawWithMaterials(DrawInfo_K& info, StreamList_K& stream, ColMaterialArray_K& materials,
                                 unsigned long flags, bool translucent);

  const DynArray_K<int8_t, 32, 0, 0, 32>& GetNormals8() const { return normals8_; }
  const DynArray_K<int16_t, 32, 0, 0, 32>& GetUVs16() const { return uvs16_; }
  GroupMaterialArray_K& GetGroupMaterials() { return groupMaterials_; }
  DisplayListArray_K& GetDisplayLists() { return lists_; }
  MeshStreamList_K& GetStreamList() { return stream_; }
  // The renderer meshes draw through: the main renderer when it is the
  // console's, else null.
  static GCRenderer_K* Renderer();
  // Chooses the omni lights of the draw's node for a local box (include and
  // exclude masks as Omni_K takes them) into the draw's current omnis.
  static void ChooseOmnis(DrawInfo_K& info, const Box_K& box, uint32_t include);

 private:
  bool LoadConsole(void** cursor, const char*& why);
  void FreeConsole();
  void PointStreams();

  DynArray_K<int8_t, 32, 0, 0, 32> normals8_;
  DynArray_K<int16_t, 32, 0, 0, 32> uvs16_;
  GroupMaterialArray_K groupMaterials_;
  DisplayListArray_K lists_;
  MeshStreamList_K stream_;
  bool reportedGroup_ = false;
  bool reportedNoLists_ = false;
};
