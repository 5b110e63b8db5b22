#pragma once
// A camera zone: a zone map of the level whose zones each list up to four
// camera triggers. A trigger holds the settings and reference points of one
// camera set-up; the zone-driven camera asks the zone under the followed
// point for its triggers and blends them into one camera.
#include <cstdint>

#include "engine/core/BaseObject_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/scene/SplineZone_K.h"

class CameraZone_K;

class CameraZone_KHdl : public BaseObject_KHdl {
 public:
  CameraZone_KHdl() = default;
  CameraZone_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  CameraZone_K* GetPtr() const;
};

// One camera set-up (68 bytes in the record).
struct Trigger_K {
  enum : uint16_t {
    TF_FOCUS = 0x2,
    TF_FIXED = 0x4,
    // Run-time marks of the camera engine: they switch the fixed and the
    // focus behaviour off until the zone's next reset.
    TF_FIXED_OFF = 0x4000,
    TF_FOCUS_OFF = 0x8000,
    TF_MARKS = TF_FIXED_OFF | TF_FOCUS_OFF,
  };
  static constexpr unsigned long kRecordSize = 68;
  static constexpr int kNbExtra = 5;

  float angle = 0.0f;  // turn of the rail direction, plain triggers
  float fov = 0.0f;
  float height = 0.0f;    // camera above the look-at point
  float distance = 0.0f;  // camera from the followed point
  float spare = 0.0f;
  float farClip = 0.0f;
  float extra[kNbExtra] = {};  // blended through as they are
  uint16_t flags = 0;
  uint16_t rail = 0;    // an edge of the zone map
  uint16_t target = 0;  // a corner of the zone map
  uint16_t third = 0;   // a corner, kept as loaded
  float railLength = 0.0f;
  Vec3f railDir{0, 0, 0};
};

// The triggers of one zone: where its numbers start in the index list.
struct ZoneTriggers_K {
  uint16_t count = 0;
  uint16_t first = 0;
};

// What a camera zone answers for a position.
struct CameraZoneData_K {
  static constexpr long kMaxTriggers = 4;
  long index = -1;
  CameraZone_KHdl zone;
  long nbTriggers = 0;
  uint16_t triggerIds[kMaxTriggers] = {};
  Trigger_K triggers[kMaxTriggers];
};

// The camera a zone gives for a followed point and its look-at point.
struct CameraZoneInterpolData_K {
  uint8_t flag = 0;  // set when the triggers were blended
  Vec3f target{0, 0, 0};
  Vec3f position{0, 0, 0};
  float fov = 0.0f;
  float farClip = 0.0f;
  float extra[Trigger_K::kNbExtra] = {};
  float height = 0.0f;
  float distance = 0.0f;
};

class CameraZone_K : public SplineZone_K {
 public:
  static BaseObject_K* NewObject();
  CameraZone_K();

  // After the zone map: the triggers, the per-zone lists and the trigger
  // numbers. A record whose counts pass its end or whose numbers name no
  // trigger, zone, edge or corner is reported and leaves the zone empty.
  void Load(void** cursor) override;
  void Clean() override;
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;
  // Clears the engine's marks on every trigger.
  void Reset() override;

  uint16_t GetTriggerFlag(long trigger) const;
  void EnableTriggerFlag(long trigger, unsigned short bits);

  virtual bool GetCameraZoneData(const Vec3f& pos, CameraZoneData_K& data);
  virtual bool GetCameraZoneInterpol(const Vec3f& pos, const Vec3f& lookAt, const CameraZoneData_K& data,
                                     CameraZoneInterpolData_K& out);
  // The camera of a map of two zones, one of them a triangle.
  bool NoInterpol(const Vec3f& pos, const CameraZoneData_K& data, CameraZoneInterpolData_K& out);
  // The blend of the zone's triggers for a map of more than two zones.
  bool Interpol(const Vec3f& pos, const Vec3f& lookAt, const CameraZoneData_K& data, CameraZoneInterpolData_K& out);

  const Sphere_K& GetBoundingSphere() const { return bSphere_; }
  void SetBoundingSphere(const Sphere_K& s) { bSphere_ = s; }
  const DynArray_K<Trigger_K, 8, 0, 0, 4>& GetTriggers() const { return triggers_; }
  const DynArray_K<ZoneTriggers_K, 8, 0, 0, 4>& GetZoneTriggers() const { return zoneTriggers_; }
  const DynArray_K<uint16_t, 8, 0, 0, 4>& GetTriggerIndices() const { return triggerIndices_; }

 private:
  void EmptyTriggers();

  DynArray_K<Trigger_K, 8, 0, 0, 4> triggers_;
  DynArray_K<ZoneTriggers_K, 8, 0, 0, 4> zoneTriggers_;
  DynArray_K<uint16_t, 8, 0, 0, 4> triggerIndices_;
};
