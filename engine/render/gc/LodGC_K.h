#pragma once
// The console's level of detail, bound to "Lod_K" at start-up: the engine's
// object chooses the level and the distance fade, then the chosen level's
// object draws with its own per-node data. A level of detail that carries
// object flag 0x100 lends it to the level it draws for that draw, so that a
// skin defers its opaque groups.
#include "engine/scene/Lod_K.h"

class LodGC_K : public Lod_K {
 public:
  static BaseObject_K* NewObject();
  ~LodGC_K() override = default;
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;
  void DrawReceiveShadow(DrawInfo_K&, ObjectDatas_K*, long) override {}
};
