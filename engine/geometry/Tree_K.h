#pragma once
// A tree description hung on a node: the material animations its parts use,
// two header blocks and its branch records, each with a leaf part and an
// impostor part whose visibility per detail stage comes from the stage
// records. The system has no tree renderer: a tree loads, links and keeps
// its data alive, and is neither drawn nor collided. The branch images and
// the header words are held as the tool that writes trees laid them out.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Handle_K.h"
#include "engine/geometry/Object_K.h"

// One detail stage: twelve bytes of stage data, then whether leaves are
// seen as crossed quads, turned towards the camera and shown at all, and
// the same three for the impostor.
struct Tree_LodInfo {
  uint8_t bytes[20];
};

// The visibility of a branch's leaves at a stage. Each query returns the
// byte of stage record `stage` among `count` records, 0 for a stage beyond them.
class Tree_Leaf {
 public:
  virtual ~Tree_Leaf() = default;
  virtual uint8_t IsRotVisible(const Tree_LodInfo* records, long count, long stage) const;
  virtual uint8_t IsCrossVisible(const Tree_LodInfo* records, long count, long stage) const;
  virtual uint8_t IsStageVisible(const Tree_LodInfo* records, long count, long stage) const;

 protected:
  static uint8_t Byte(const Tree_LodInfo* records, long count, long stage, int byte);
};

// The same for a branch's impostor, three bytes further on.
class Tree_Impostor : public Tree_Leaf {
 public:
  uint8_t IsRotVisible(const Tree_LodInfo* records, long count, long stage) const override;
  uint8_t IsCrossVisible(const Tree_LodInfo* records, long count, long stage) const override;
  uint8_t IsStageVisible(const Tree_LodInfo* records, long count, long stage) const override;
};

// One branch: the stored 796-byte image, and its leaf and impostor parts.
struct GRO_Branch {
  static constexpr unsigned long kSize = 796;
  uint8_t image[kSize] = {};
  Tree_Leaf leaf;
  Tree_Impostor impostor;
};

class Tree_K : public Object_K {
 public:
  static BaseObject_K* NewObject();

  Tree_K();
  ~Tree_K() override;
  // A tree whose counts pass its record is reported and left empty.
  void Load(void** cursor) override;
  // The object's links and template first, as every kind, then the
  // material animations (null for a name that names nothing).
  void EndLoad() override;
  bool MarkHandles() override;

  DynArray_K<BaseObject_KHdl, 32, 1, 1, 4>& GetMaterials() { return materials_; }
  const DynArray_K<BaseObject_KHdl, 32, 1, 1, 4>& GetMaterials() const { return materials_; }
  uint32_t GetWord() const { return word_; }
  const uint32_t* GetBlock() const { return block_; }
  const DynArray_K<GRO_Branch, 4, 1, 1, 4>& GetBranches() const { return branches_; }

 private:
  void Empty();

  DynArray_K<BaseObject_KHdl, 32, 1, 1, 4> materials_;
  uint32_t word_ = 0;
  uint32_t block_[5] = {0, 0, 0, 0, 0};
  DynArray_K<GRO_Branch, 4, 1, 1, 4> branches_;
};
