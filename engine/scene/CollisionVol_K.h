#pragma once
// A trigger volume hung on a scene node: a list of boxes, each the unit cube
// placed by its own matrix in the node's space. The world's swept-sphere
// query reports the first box a sphere touches when it asks for volumes, the
// movers send the volume's enter and leave messages to the agents that cross
// it, and the volume's agent reads its parameters and starts or resets the
// animations it lists. It draws nothing.
#include <cstdint>

#include "engine/animation/AnimFrame_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Name_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/render/MaterialAnim_K.h"
#include "engine/scene/Node_K.h"

// One box: the placement of the unit cube (centre 0, half-size 0.5) in the
// node's space, and the bytes the record carries with it, kept as read.
struct CollisionVolBox_K {
  Mat4x4 placement;
  uint8_t carried[64];
};

class CollisionVol_K : public Object_K {
 public:
  static constexpr long kNbParams = 12;
  static constexpr unsigned long kBoxSize = 128;

  static BaseObject_K* NewObject();
  CollisionVol_K();

  // A count that cannot fit in what the record holds, or a record that ends
  // early, is reported with the resource's name and leaves the volume empty.
  void Load(void** cursor) override;
  void EndLoad() override;
  void Clean() override;
  bool MarkHandles() override;
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;

  // One record at most: the first box, in order, that the sphere touches.
  // Only a query whose wanted mask has the volume bit in its high word asks.
  long GetCollisions(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere, const Vec3f& direction,
                     float length, ColLineResult_K* results, long capacity, uint64_t wanted,
                     uint64_t excluded) override;

  // True with the id when the volume has one (0 is none).
  bool GetInMessage(int& id) const;
  bool GetOutMessage(int& id) const;
  // True with the agent class the volume names, when it names one.
  bool HasAgentClass(Name_K& className) const;
  // The world box of box index on the node, scale kept per axis. False for
  // an index outside the list.
  bool GetVolumeBox(Node_K* node, long index, Box_K& box) const;
  // A point of box index's space in world space (the point as it is for an
  // index outside the list).
  Vec3f GetWorldFromLocal(Node_K* node, const Vec3f& point, long index) const;

  void StartNodeAnims();
  void StartMatAnims();
  void ResetNodeAnims();
  void ResetMatAnims() {}

  long GetNbBoxes() const { return boxes_.GetSize(); }
  const CollisionVolBox_K& GetBox(long i) const { return boxes_[i]; }
  // Null handles, and 0, outside the lists.
  Node_KHdl GetNodeParam(long index) const;
  float GetFloatParam(long index) const;
  long GetNbNodeAnim() const { return nodeAnims_.GetSize(); }
  AnimFrame_KHdl GetNodeAnim(long index) const;
  long GetNbMatAnim() const { return matAnims_.GetSize(); }
  MaterialAnim_KHdl GetMatAnim(long index) const;
  float GetStartTime() const { return startTime_; }

 private:
  void Empty();
  bool ReadRecord(void** cursor, const char*& why);

  DynArray_K<CollisionVolBox_K, 32, 0, 0, 16> boxes_;
  uint32_t inMessage_ = 0;
  uint32_t outMessage_ = 0;
  Node_KHdl nodeParams_[kNbParams];
  float floatParams_[kNbParams] = {};
  DynArray_K<AnimFrame_KHdl, 32, 0, 0, 4> nodeAnims_;
  DynArray_K<MaterialAnim_KHdl, 32, 0, 0, 4> matAnims_;
  Name_K agentClass_;
  float startTime_ = 0.0f;
};
