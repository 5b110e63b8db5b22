#pragma once
// The dynamic bones of a skeleton: chosen bones that swing after the
// animation has posed the skeleton. For now it holds the tests that name a
// bone, and a skeleton, dynamic; skeletons mark their dynamic bones with them
// when they register.
class BoneNode_K;
class Skel_K;

class DynamicAnim2_K {
 public:
  // A bone whose user-define text has a command beginning with "DYNAMICON",
  // or else whose node id is one of DYN1 to DYN16; a null bone is not.
  static bool IsNodeDynamic(BoneNode_K* bone, long nodeId);
  // Whether any bone of the skeleton is dynamic.
  static bool IsSkelDynamic(Skel_K* skel);
};
