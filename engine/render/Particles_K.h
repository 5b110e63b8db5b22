#pragma once
// A particle effect hung on a node: a list of emitters, each describing how
// its particles are born, how they evolve over their life and which material
// draws them, and the frames of the planes that particles may bounce on. The
// node's ParticlesData_K holds what each instance of the effect owns (its
// records in the particle pool, its cluster spheres, its world planes); the
// players move the particles, the platform's data class draws them.
#include <cstdint>

#include "engine/animation/KeyframerFloatLinearComp_K.h"
#include "engine/animation/KeyframerVec2fLinearComp_K.h"
#include "engine/animation/KeyframerVec3fLinear_K.h"
#include "engine/animation/KeyframerVec4fLinearComp_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/MaterialAnim_K.h"

class ParticlesData_K;
class ParticlesDataEle_K;

// One emitter.
class ParticlesEle_K {
 public:
  enum : uint32_t {
    PEF_LOOP = 0x1,
    PEF_HORIZONTAL = 0x2,
    PEF_UPRIGHT = 0x4,
    PEF_BURST = 0x8,
    PEF_START_PAUSED = 0x10,
    PEF_ALONG_VELOCITY = 0x20,
    PEF_CONE = 0x40,
    PEF_RECTANGLE = 0x80,
    PEF_NEVER_SUSPENDED = 0x100,
    PEF_LOCAL = 0x200,
    PEF_BOUNCE = 0x400,
  };
  // Bytes of the fixed part of an emitter record.
  static constexpr unsigned long kHeaderSize = 76;
  // The least an emitter record takes: its header, seven empty keyframers
  // (flag word and count) and its material animation link.
  static constexpr unsigned long kMinRecordSize = kHeaderSize + 7 * 6 + 4;

  ParticlesEle_K();

  // The header field by field, the keyframers, the link id; false when the
  // record is cut short.
  bool Load(void** cursor, const char* owner);
  void EndLoad();
  void AfterEndLoad();
  void MarkHandles();
  // Frees the keyframers' keys.
  void Clean();

  uint32_t HasFlag(uint32_t mask) const { return Flag & mask; }
  uint32_t GetFlag() const { return Flag; }
  short GetMaxQuantity() const { return MaxQuantity; }
  float GetReflex0() const { return Reflex0; }
  float GetReflex1() const { return Reflex1; }
  const KeyframerVec4fLinearComp_K& GetPartSxRVA() const { return PartSxRVA; }
  const KeyframerFloatLinearComp_K& GetPartSy() const { return PartSy; }
  const KeyframerFloatLinearComp_K& GetPartGravity() const { return PartGravity; }
  const KeyframerVec3fLinear_K& GetPartColor() const { return PartColor; }

  int16_t MaxQuantity = 256;
  int16_t EmitRate = 0;
  uint8_t Unused[4] = {0, 0, 0, 0};  // kept as read
  float Speed = 1.0f;
  float RotSpeed = 0.0f;
  float Shape0 = 0.0f, Shape1 = 0.0f, Shape2 = 0.0f, Shape3 = 0.0f;
  float EmitRange = 1.0f;
  float Life = 1.0f;
  float SizeX = 1.0f, SizeY = 1.0f;
  float WobbleAmp = 0.0f;
  float WobblePeriod = 0.0f;
  float RandomPercent = 0.0f;
  float Gravity = 1.0f;
  float Reflex0 = 0.0f;
  float Reflex1 = 0.0f;
  uint32_t Flag = PEF_LOOP;

  KeyframerVec2fLinearComp_K EmitLifeSpeed{2};
  KeyframerVec4fLinearComp_K EmitFactors{2};
  KeyframerVec4fLinearComp_K PartSxRVA{2};
  KeyframerFloatLinearComp_K PartSy{2};
  KeyframerFloatLinearComp_K PartGravity{2};
  KeyframerVec3fLinear_K EmitColor{2};
  KeyframerVec3fLinear_K PartColor{2};

  Material_KHdl Material;
  MaterialAnim_KHdl MaterialAnim;
};

using ParticlesEleArray_K = DynArray_K<ParticlesEle_K, 4, 1, 1, 4>;

class Particles_K : public Object_K {
 public:
  static BaseObject_K* NewObject();
  Particles_K();
  ~Particles_K() override;

  // The emitters, the plane frames and the word after them. Counts the
  // record cannot hold are reported and leave the object empty.
  void Load(void** cursor) override;
  // Resolves every emitter's material animation.
  void EndLoad() override;
  // Every emitter takes the material its animation drives.
  void AfterEndLoad() override;
  void Clean() override;
  bool MarkHandles() override;
  // The effect's bounding sphere from its cluster spheres, and its planes in
  // world space.
  void UpdateObject(SpatialNode_K* spatial, ObjectDatas_K* datas) override;
  // Whether the query sphere touches a cluster of an emitter whose material
  // the masks accept; the first one found fills results[0].
  long GetCollisions(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere, const Vec3f& direction, float length,
                     ColLineResult_K* results, long capacity, uint64_t wanted, uint64_t excluded) override;

  // The plane frames through the world matrix as (point, unit normal) pairs;
  // without frames the pairs keep what they held.
  static void UpdatePlane(const Mat4x4& world, const DynArray_K<Mat4x4, 4, 0, 0, 16>& frames,
                          DynArray_K<Vec3f, 8, 0, 0, 32>& pairs);

  // Whether some emitter's flag word has one of the bits.
  bool HasEmittersFlag(unsigned long mask) const;

  ParticlesEleArray_K& GetEmitters() { return emitters_; }
  const ParticlesEleArray_K& GetEmitters() const { return emitters_; }
  DynArray_K<Mat4x4, 4, 0, 0, 16>& GetPlanes() { return planes_; }
  uint32_t GetExtraWord() const { return extra_; }

 private:
  ParticlesEleArray_K emitters_;
  DynArray_K<Mat4x4, 4, 0, 0, 16> planes_;
  uint32_t extra_ = 0;
};
