#pragma once
// The dynamic bones of a skeleton (tails, ears, hair): after the animation
// has posed the skeleton, the tip of each chosen bone is a point of unit mass
// pulled by springs toward where the animation puts it, damped, pushed by
// gravity, wind and outside forces, optionally kept above a ground plane; the
// bone is then turned toward the simulated tip. The tips live in a frame that
// follows the node's rotation but only part of its travel, so that a running
// character drags its tail rather than carrying it rigidly. The animation
// player creates it for a skeleton with dynamic bones and forwards forces and
// the ground normal to it.
#include <cstdint>

#include "engine/animation/DynamicAnim_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"

class BoneNode_K;
class Node_K;
class Skel_K;

// One dynamic bone and the state of its tip.
struct NodeDesc_K {
  Vec3f restOffset{0, 0, 0};  // the first child's bind translation, else the bone's own
  Vec3f restDirection{0, 0, 0};
  Vec3f restDirectionInParent{0, 0, 0};
  Vec3f restOffsetInParent{0, 0, 0};
  Vec3f tipPosition{0, 0, 0};  // in the reduced-motion frame
  Vec3f tipVelocity{0, 0, 0};
  Vec3f prevTipPosition{0, 0, 0};
  Vec3f prevTipVelocity{0, 0, 0};
  Vec3f target{0, 0, 0};      // the animated tip
  Vec3f restTarget{0, 0, 0};  // the tip at rest
  Mat4x4 reference;           // the node matrix, its translation scaled by 0.25 x move ratio
  Quat bindRotation{0, 0, 0, 1};
  Quat currentSwing{0, 0, 0, 1};
  Quat bindRotationCopy{0, 0, 0, 1};
  BoneNode_K* bone = nullptr;
  BoneNode_K* parentBone = nullptr;
  BoneNode_K* bindBone = nullptr;
  BoneNode_K* bindParent = nullptr;
  long parentDesc = -1;  // index of the parent bone's descriptor, -1 when the parent is not dynamic
  float length = 0.0f;
  float invLength = 0.0f;
  float tension = 0.1f;
  float parentTension = 0.0f;
  float moveTension = 1.0f;
  float moveRatio = 1.0f;
  float viscosity = 0.5f;
  float filter[3] = {1.0f, 1.0f, 1.0f};
  float windPower = 0.0f;
  float externalPower = 1.0f;
  float groundClearance = 0.0f;
  uint8_t staticRotation = 0;
  uint8_t tipInitialised = 0;
  uint8_t groundCollision = 0;

  // Reads one user-define command; false when it names no keyword.
  bool ReadCommand(const char* line, unsigned long length);
};

// A force pushing away from (or, with a negative power, toward) a sphere's
// centre, and one pulling along a cone toward its origin.
struct SphericForce_K {
  Vec3f center{0, 0, 0};
  float radius = 0.0f;
  float power = 0.0f;
};

struct ConicForce_K {
  Vec3f origin{0, 0, 0};
  Vec3f direction{0, 0, 0};
  float power = 0.0f;
  float innerCos = 0.0f;
  float outerCos = 0.0f;
  float nearDist = 0.0f;
  float farDist = 0.0f;
};

class DynamicAnim2_K : public DynamicAnim_K {
 public:
  static constexpr long kMaxForces = 4;
  static constexpr float kLongSubstep = 0.05f;
  static constexpr float kShortSubstep = 0.012f;  // chains of three bones or more

  static BaseObject_K* NewObject();
  DynamicAnim2_K();
  ~DynamicAnim2_K() override;

  // Every tip starts over from its target at the next update.
  void Reset() override;
  // One frame: the node's motion, the wind, then the substeps.
  void Update(float dt) override;

  void SetNode(Node_K* node) { node_ = node; }
  // Rebuilds the descriptors of the skeleton's dynamic bones.
  void SetSkel(Skel_K* skel);
  // Forces acting during the next update only; at most kMaxForces of each
  // kind, and none while the manipulator is inactive. The spheric force's
  // third value has no effect. Whether the force was taken.
  bool AddConicForce(const Vec3f& origin, const Vec3f& direction, float power, float innerCos, float outerCos,
                     float nearDist, float farDist);
  bool AddSphericForce(const Sphere_K& sphere, float power, float unused);
  void SetVColGroundNormal(const Vec3f& normal) { groundNormal_ = normal; }

  // A bone whose user-define text has a command beginning with "DYNAMICON",
  // or else whose node id is one of DYN1 to DYN16; a null bone is not.
  static bool IsNodeDynamic(BoneNode_K* bone, long nodeId);
  // Whether any bone of the skeleton is dynamic.
  static bool IsSkelDynamic(Skel_K* skel);

  // State, for the player and tests.
  long GetNbDynamicNodes() const { return dynamicCount_; }
  const DynArray_K<NodeDesc_K, 4, 0, 0, 4>& GetDescs() const { return descs_; }
  float GetSubstep() const { return substep_; }
  long GetLastSubsteps() const { return lastSubsteps_; }
  long GetNbConicForces() const { return nbConic_; }
  long GetNbSphericForces() const { return nbSpheric_; }
  const Vec3f& GetWind() const { return wind_; }
  const Vec3f& GetNodeVelocity() const { return nodeVelocity_; }
  const Vec3f& GetGroundNormal() const { return groundNormal_; }

 private:
  void BuildDescs();
  void StepBone(NodeDesc_K& d, float h);
  Vec3f ExternalForce(const Vec3f& p) const;

  Vec3f prevNodePosition_{0, 0, 0};
  Vec3f nodeVelocity_{0, 0, 0};
  Vec3f wind_{0, 0, 0};
  Mat3x3 nodeInvRotation_;
  Mat4x4 nodeMatrix_;
  SphericForce_K spheric_[kMaxForces];
  long nbSpheric_ = 0;
  ConicForce_K conic_[kMaxForces];
  long nbConic_ = 0;
  long dynamicCount_ = 0;
  DynArray_K<NodeDesc_K, 4, 0, 0, 4> descs_;
  Node_K* node_ = nullptr;
  Skel_K* skel_ = nullptr;
  uint32_t skelStamp_ = 0;  // the skeleton's bone block the descriptors point into
  float remaining_ = 0.0f;
  float windClock_ = 0.0f;
  float substep_ = kLongSubstep;
  long lastSubsteps_ = 0;
  uint8_t initialised_ = 0;
  uint8_t resetPending_ = 0;
  Vec3f groundNormal_{0, 0, 0};
};
