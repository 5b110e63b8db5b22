#pragma once
// A level of detail: what most drawable things of a level carry. A list of
// level objects (level 0 the finest) with the collision primitives that stand
// for them, a bounding sphere and a sphere tree, and distances that fade the
// object in and out and pick the level to draw. Collision queries are
// answered by the primitives, in the node's local space.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Name_K.h"
#include "engine/geometry/ColPrimitives_K.h"
#include "engine/geometry/Object_K.h"

class UserDefine_K;

class Lod_K : public Object_K {
 public:
  enum : uint32_t {
    OF_SKINNED = 0x100000,  // collision and shadow go through the skeleton
    OF_WANTS_LIGHTING = 0x200000,
    OF_NO_LIGHTING_RECORD = 0xC00000,  // both bits together
  };
  // Kinds in the high word of the masks.
  enum : uint32_t {
    KIND_CYLINDERS = 0x100,
    KIND_BOXES = 0x200,
    KIND_SPHERES = 0x400,
    KIND_SKINNED = 0x1800,
    KIND_PRIMITIVES = 0x700,
    KIND_LINES = 0x1f00,
  };
  // Bit of the wanted low word that the swept query requires.
  static constexpr uint32_t kCollisionsBit = 0x20000;

  static BaseObject_K* NewObject();
  Lod_K();
  ~Lod_K() override;

  // A record whose counts do not fit, or whose manager tables are corrupt, is
  // reported and dropped: the object keeps no primitive and no level.
  void Load(void** cursor) override;
  void EndLoad() override;
  void Clean() override;
  bool MarkHandles() override;
  void VisitLinks(LinkVisitor_K& visitor) override;
  // The keyword lines of the object itself, read when a node carrying it has
  // none of its own (not owned).
  UserDefine_K* GetUserDefine() const { return userDefine_; }
  void SetUserDefine(UserDefine_K* text) { userDefine_ = text; }
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;

  long GetCollisionLines(Node_K* node, ObjectDatas_K* datas, const Segment_K& segment, ColLineResult_K& result,
                         uint64_t wanted, uint64_t excluded) override;
  long GetCollisionSphere(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere,
                          ColSphereResultArray_K& results, uint64_t wanted, uint64_t excluded) override;
  long GetCollisionMovingSphere(Node_K* node, ObjectDatas_K* datas, const Capsule_K& capsule,
                                ColLineResult_K& result, uint64_t wanted, uint64_t excluded) override;
  long GetCollisionBoxes(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere, BoxFlagArray_K& out,
                         uint64_t wanted, uint64_t excluded) override;
  long GetCollisionSpheres(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere, SphereFlagArray_K& out,
                           uint64_t wanted, uint64_t excluded) override;
  long GetCollisions(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere, const Vec3f& direction,
                     float length, ColLineResult_K* results, long capacity, uint64_t wanted,
                     uint64_t excluded) override;

  // From the cursor on, the next primitive with the name (or whose flags share
  // a bit with wanted and none with excluded); the cursor moves past it.
  SphereCol_K* ItSphere(long& cursor, const Name_K& name);
  BoxCol_K* ItBox(long& cursor, const Name_K& name);
  SphereCol_K* ItSphere(long& cursor, unsigned long wanted, unsigned long excluded);
  BoxCol_K* ItBox(long& cursor, unsigned long wanted, unsigned long excluded);

  void UpdateBSphere(const ObjectDatas_KHdl& datas);
  bool GetWorldShadowSphere(Node_K* node, Sphere_K& out);

  // The level Draw chooses for these inputs (see Draw).
  static long ChooseLevel(float distance, float scale, long levels);

  SphereColArray_K& GetSpheres() { return spheres_; }
  BoxColArray_K& GetBoxes() { return boxes_; }
  CylindreColArray_K& GetCylinders() { return cylinders_; }
  DynArray_K<Object_KHdl, 32, 1, 1, 4>& GetLevels() { return levels_; }
  const Object_KHdl& GetFurther() const { return further_; }
  void SetFurther(const Object_KHdl& h) { further_ = h; }
  SphereColNode_K* GetSphereTree() { return tree_; }
  // The object owns the tree it is given.
  void SetSphereTree(SphereColNode_K* tree);
  float GetNearFade() const { return nearFade_; }
  float GetFarCut() const { return farCut_; }
  float GetLevelFactor() const { return levelFactor_; }
  void SetDistances(float nearFade, float farCut, float levelFactor) {
    nearFade_ = nearFade;
    farCut_ = farCut;
    levelFactor_ = levelFactor;
  }

 private:
  bool LoadRecord(void** cursor);
  void RemoveManagerRows();
  // Level object 0 with level data 0, when both exist.
  bool Level0(ObjectDatas_K* datas, Object_K*& object, ObjectDatas_K*& levelDatas) const;
  // The bounding sphere in local space touches the sphere (strictly).
  bool TouchesBSphere(const Sphere_K& local) const;

  SphereColArray_K spheres_;
  BoxColArray_K boxes_;
  CylindreColArray_K cylinders_;
  SphereColNode_K* tree_ = nullptr;
  float nearFade_ = 0.0f;
  float farCut_ = 0.0f;
  float levelFactor_ = 1.0f;
  BaseObject_KHdl resourceLink_;
  DynArray_K<Object_KHdl, 32, 1, 1, 4> levels_;
  Object_KHdl further_;
  // The pair under which the animation and sound managers keep this object's rows.
  Name_K rowResource_;
  bool animRow_ = false;
  bool soundRow_ = false;
  UserDefine_K* userDefine_ = nullptr;
};
