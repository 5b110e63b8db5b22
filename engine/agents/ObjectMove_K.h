#pragma once
// The base of the movers that carry a node through the world. For now it
// keeps what the collision volumes need: each update asks the node's world
// which volumes the node's sphere is in, sends the node's agent a volume's
// leave message when the node has left it and its enter message when the
// node has come in, once each crossing. The move and collision steps come
// with the movers that use them.
#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/scene/Node_K.h"

class World_K;

class ObjectMove_K : public Manipulator_K {
 public:
  // Volumes one node can be inside at once; further ones are not seen.
  static constexpr long kMaxVolumes = 32;

  // The node's sphere is its world bounding sphere, or the point of its
  // position when it has none. A null world is the node's own world.
  void UpdateVolume(World_K* world, Node_K* node);
  // Forgets the volumes the node was in without sending anything.
  void FlushVolumes() { volumes_.Flush(); }
  // The nodes of the volumes the node was found in at the last update.
  const DynArray_K<Node_KHdl, 8, 0, 0, 4>& GetVolumesIn() const { return volumes_; }

 private:
  DynArray_K<Node_KHdl, 8, 0, 0, 4> volumes_;
};
