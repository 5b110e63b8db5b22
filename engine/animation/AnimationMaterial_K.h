#pragma once
// The material tracks of a skeletal animation: per animation one data record
// with the keys of every material track, per track a record naming the
// material and giving its range in each keyframer. The evaluator writes one
// track's texture offsets, colours and texture rotation into its material.
//
// The five channels come in three orders: the data's members, its stream
// form (which is also the order of writing), and the track record's ranges
// with the player's hints. One table of channels ties them together.
#include <cstdint>

#include "engine/animation/KeyframerFloatComp_K.h"
#include "engine/animation/KeyframerVec3fComp_K.h"
#include "engine/core/Name_K.h"

class Material_K;

// The keys of every material track of one animation.
struct AnimationMtlData_K {
  KeyframerFloatComp_K offsetU;
  KeyframerFloatComp_K offsetV;
  KeyframerVec3fComp_K secondColor;
  KeyframerVec3fComp_K defaultColor;
  KeyframerFloatComp_K rotation;  // radians
};

// A track's ranges, in the record's order.
enum AnimationMtlPair_K : int { MTL_OFFSET_U, MTL_SECOND_COLOR, MTL_DEFAULT_COLOR, MTL_ROTATION, MTL_OFFSET_V };

// One material track, 28 bytes in the animation's stream.
struct AnimationConcatMtl_K {
  struct Range {
    int16_t first = 0;
    int16_t count = 0;
  };
  Name_K name;
  int16_t materialId = 0;  // the animation manager's id for the name, once bound
  Range ranges[5];         // indexed by AnimationMtlPair_K
};

// A player's search hints for one material track, in the record's order.
struct AnimationMaterialKeyId_K {
  int16_t hints[5] = {1, 1, 1, 1, 1};
};

class AnimationMaterial_K {
 public:
  // Reads the data's stream form: offset U, offset V, default colour, second
  // colour, rotation. A refused keyframer leaves the data empty; false then.
  static bool Load(AnimationMtlData_K& data, void** cursor, const char* owner = nullptr);
  // At time t, each range with keys from its hint (the hint stored back), in
  // the order offset U, offset V, default colour, second colour, rotation;
  // then the material's texture matrix is rebuilt in every case.
  static void UpdateCct(float t, const AnimationMtlData_K& data, const AnimationConcatMtl_K& track,
                        AnimationMaterialKeyId_K& hints, Material_K* material);
};
