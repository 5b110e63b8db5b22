#pragma once
// The sky box of a world: eight corners around the camera, six faces drawn
// with the materials of their face objects, and a small scene of its own
// drawn inside the box. The world updates, animates and draws it before
// everything else. The faces' display lists belong to the renderer's warp
// class; this one holds the record, the face test and the scene.
#include <cstdint>

#include "engine/animation/AnimFrame_K.h"
#include "engine/core/BaseObject_K.h"
#include "engine/render/Material_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Node_K.h"

class DrawInfo_K;
class Warp_K;
class DrawInfo_K;

class Warp_KHdl : public BaseObject_KHdl {
 public:
  Warp_KHdl() = default;
  Warp_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Warp_K* GetPtr() const;
};

// The warp block of the record, as it is kept.
struct WarpBlock_K {
  enum : uint32_t { WF_HIDE_ALL_FACES = 0x80, WF_NO_SCENE = 0x100 };
  uint32_t flags = 0;  // bits 0 to 5 hide faces 0 to 5
  Vec3f corners[8] = {};
  float values[3] = {1.0f, 0.0f, 50.0f};
};

class Warp_K : public ResourceObject_K {
 public:
  static constexpr int kNbFaces = 6;
  static constexpr unsigned long kBlockSize = 112;
  // The four corners of each face.
  static const uint8_t Faces[kNbFaces][4];

  static BaseObject_K* NewObject();
  ~Warp_K() override;

  // Six face links, the scene root link, the animations, the warp block.
  void Load(void** cursor) override;
  void EndLoad() override;
  // Face material i is the material face object i holds.
  void AfterEndLoad() override;
  // Marks the scene root for relighting and an update, then updates.
  void LoadDone() override;
  bool MarkHandles() override;

  virtual void Draw(DrawInfo_K& info);
  virtual BaseObject_K* GetUser3D(unsigned long viewport);

  virtual void Update();
  virtual void UpdateAnims(float dt);
  virtual void ResetAnimFrames();

  // Whether the face can be seen through the frustum: its corners, moved to
  // the camera node's position, turned into camera space by the view.
  bool TestFaceVsFrustrum(const Frustrum_K& frustum, const Mat4x4& cameraWorld, const Mat4x4& view,
                          long face) const;
  // Whether the warp's scene draws the node in that viewport: not hidden, not
  // carrying the exclusion bit (1-based, 0 for none), with an object, and
  // neither the object data hidden there nor everywhere, and one of the two
  // drawing itself.
  static bool DrawsSceneNode(const Node_K& node, long viewport, long exclusionBit);
  // Lets every node of the scene that DrawsSceneNode accepts draw.
  void DrawScene(DrawInfo_K& info, long viewport = 0, long exclusionBit = 0);

  const Node_KHdl& GetSceneRoot() const { return root_; }
  void SetSceneRoot(const Node_KHdl& root) { root_ = root; }
  DynArray_K<AnimFrame_KHdl, 32>& GetAnimations() { return anims_; }
  const NodeArray_K& GetSceneNodes() const { return sceneNodes_; }
  WarpBlock_K& GetBlock() { return block_; }
  const BaseObject_KHdl& GetFaceLink(int i) const { return faceLinks_[i]; }
  const Material_KHdl& GetFaceMaterial(int i) const { return faceMaterials_[i]; }

 private:
  BaseObject_KHdl faceLinks_[kNbFaces];
  Material_KHdl faceMaterials_[kNbFaces];
  Node_KHdl root_;
  DynArray_K<AnimFrame_KHdl, 32> anims_;
  WarpBlock_K block_;
  NodeArray_K sceneNodes_;
};
