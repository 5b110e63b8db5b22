#pragma once
// The skeleton of an animated object, the per-node data of a skinned mesh: a
// bone list indexed by the animation manager's node ids, the data of the mesh
// pieces hung on it (which can be hidden by name) with the node ids of the
// bones that carry each, and its morph targets reached by mesh id. For now it
// holds what animation tracks drive; loading, volumes, materials, drawing and
// cloning come with the skeleton resources.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Name_K.h"
#include "engine/geometry/BoneNode_K.h"
#include "engine/geometry/Object_K.h"

// The weight of one morph mesh.
struct MorphTarget_K {
  Name_K name;
  float weight = 0.0f;
};

class Skel_K : public ObjectDatas_K {
 public:
  using BoneIds = DynArray_K<short, 32, 0, 0, 4>;

  // Bones: entry i is the bone of node id i, null where there is none.
  BoneArray_K& GetBones() { return bones_; }
  long GetNbNodes() const { return bones_.GetSize(); }
  // Null outside the list.
  BoneNode_K* GetBoneNode(long id) const { return id >= 0 && id < bones_.GetSize() ? bones_[id] : nullptr; }

  // Mesh pieces, each with the node ids of the bones that carry it.
  long AddSubObject(const ObjectDatas_KHdl& data);
  long GetNbSubObjects() const { return subObjects_.GetSize(); }
  const ObjectDatas_KHdl& GetSubObject(long i) const { return subObjects_[i]; }
  BoneIds& GetSubObjectBones(long i) { return subBones_[i]; }
  // Hides (shows) the first piece whose data is named so. Unforced, a piece
  // hidden by request stays as it is; forced, it is hidden by request too,
  // which locks it against unforced calls. When the piece's flags change,
  // its bones lose bone flag 0x20. 0 when no piece has the name, else 1.
  long HideObjectNamed(const Name_K& name, bool forced);
  long UnhideObjectNamed(const Name_K& name, bool forced);

  // Morph targets, reached by mesh id through the morph map (entry m: the
  // target of mesh id m, -1 for none).
  long AddMorphTarget(const Name_K& name);
  long GetNbMorphTarget() const { return morphTargets_.GetSize(); }
  MorphTarget_K& GetMorphTarget(long i) { return morphTargets_[i]; }
  BoneIds& GetMorphMap() { return morphMap_; }
  // The target of the mesh id, or the class-wide default target (name 0,
  // weight 0) when the map has none. The default is handed back with its
  // weight at 0 every time, whatever a caller wrote into it before.
  MorphTarget_K& GetMorphTargetObject(short meshId);

 private:
  ObjectDatas_K* FindSubObject(const Name_K& name, long& index) const;
  void ClearBoneFlags(long index);

  BoneArray_K bones_;
  DynArray_K<ObjectDatas_KHdl, 8, 1, 1, 4> subObjects_;
  DynArray_K<BoneIds, 32, 1, 1, 4> subBones_;
  DynArray_K<MorphTarget_K, 64, 1, 1, 4> morphTargets_;
  BoneIds morphMap_;
};
