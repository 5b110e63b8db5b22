#pragma once
// The per-node data of a level of detail: the object data of each level
// object, and, for actors lit on their own or casting a shadow, their
// lighting and shadow record.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/scene/ActorData_K.h"
#include "engine/scene/LightData_K.h"

class LodData_K : public ObjectDatas_K {
 public:
  // Data flag bits read by levels of detail.
  enum : uint32_t {
    LDF_NO_COLLISION = 0x2,
    LDF_REFLECT = 0x20,
    LDF_REFLECT2 = 0x40,
    LDF_LIGHTING_RECORD = 0x100,
    LDF_CLEAR_CONTEXT = 0x200,
    LDF_LIGHT_LINKED = 0x400,
    LDF_LEVEL0_ONLY = 0x10000,
  };
  static BaseObject_K* NewObject();
  LodData_K() = default;
  ~LodData_K() override;

  // A bad record is reported and dropped: the data keeps no level and no
  // record.
  void Load(void** cursor) override;
  void EndLoad() override;
  bool MarkHandles() override;
  void VisitLinks(LinkVisitor_K& visitor) override;
  void Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) override;
  void Draw(DrawInfo_K&) override {}
  void SetDfltColor(const Color& c) override;
  void SetDfltColorNoAlpha(const Color& c) override;
  void SetDfltColorAlpha(float a) override;
  void SetShadowData(Node_K* node, const Vec3f& pos, ColLineResult_K& ground, float size) override;
  void UpdateShadowData(Node_K* node, const Vec3f& pos, float size) override;
  void UpdateReflectData(Node_K* node, const Vec3f& pos) override;

  LightData_K* GetLightPtr() { return actor_ ? &actor_->light : nullptr; }
  void SetLightingData(const LightData_KHdl& light);
  long SetLightingData(const Vec3f& direction, const Vec3f& color, const Vec3f& ambient, bool);
  long SetLightingData(Node_K* actor, Node_K* from, float dt);
  void CopyLightningData(Node_K* source, Node_K* target);
  void HeritReflectData(Node_K* source, Node_K* target);
  void FlushShadowData();

  DynArray_K<ObjectDatas_KHdl, 32, 1, 1, 4>& GetLevels() { return levels_; }
  ObjectDatas_KHdl& GetFurther() { return further_; }
  ActorData_K* GetActorData() { return actor_; }
  // Gives the data a fresh record (or none); the data owns it.
  void SetActorData(ActorData_K* actor);

 private:
  void Drop();
  bool LoadRecord(void** cursor);

  DynArray_K<ObjectDatas_KHdl, 32, 1, 1, 4> levels_;
  ObjectDatas_KHdl further_;
  ActorData_K* actor_ = nullptr;
};
