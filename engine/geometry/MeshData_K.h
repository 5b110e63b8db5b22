#pragma once
// The per-node data of a mesh: beside the base data it holds the node's own
// shadow volume, read from the node's data resource or copied from the
// mesh's template data when the node is given its own.
#include "engine/geometry/FrustrumPlane_K.h"
#include "engine/geometry/MeshVolume_K.h"
#include "engine/geometry/Points_K.h"

class Node_K;

class MeshData_K : public PointsDatas_K {
 public:
  static BaseObject_K* NewObject();

  // The base data, then the volume; a volume that does not hold together is
  // reported and left empty.
  void Load(void** cursor) override;
  // Creates the target as a new "MeshData_K" under this data's name, with
  // this data's flags as they are (the colour stays the default) and a copy
  // of the volume.
  void Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) override;
  virtual bool IsBSphere(Node_K* node, const Frustrum_K& frustum, DrawInfo_K& info);

  MeshVolume_K& GetVolume() { return volume_; }
  const MeshVolume_K& GetVolume() const { return volume_; }

 private:
  MeshVolume_K volume_;
};
