#pragma once
// The console's warp, bound to the name "Warp_K" at start-up: the sky box
// drawn around the camera before anything else in every viewport. Each of its
// six faces is a four-vertex strip recorded once after loading into a display
// list of its own, which indexes the warp's corners, a colour per face and
// four texture coordinates; then the warp's own scene is drawn inside it.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "engine/render/DisplayList_K.h"
#include "engine/scene/Warp_K.h"

class WarpGC_K : public Warp_K {
 public:
  static constexpr long kListSize = 64;
  // The three index bytes (corner, face, coordinate) of each face's strip.
  static const uint8_t FaceStrips[kNbFaces][4][3];

  static BaseObject_K* NewObject();
  WarpGC_K();
  ~WarpGC_K() override;

  // Resolves the links, then records the face lists.
  void EndLoad() override;
  void BuildDisplayList();
  void Draw(DrawInfo_K& info) override;

  const DisplayList_K& GetFaceList(int face) const { return lists_[face]; }
  const uint8_t* GetFaceColor(int face) const { return colors_[face]; }

 private:
  Vec2f uvs_[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  uint8_t colors_[kNbFaces][4] = {};
  DisplayList_K lists_[kNbFaces];
};
