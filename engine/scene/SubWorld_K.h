#pragma once
// A streamed piece of a level, loaded from its own packed resource file while
// the player moves: one or more roots (leaves), each hung under a node of the
// base world, and the animations that go with them. UnHide brings the piece
// into a running game (grids, lighting, agents); Remove takes it out again.
// While a piece is out of the game its nodes carry the no-agent flag 0x1000.
#include <cstdint>

#include "engine/agents/AgentSeams_K.h"
#include "engine/animation/AnimFrame_K.h"
#include "engine/core/BaseObject_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/scene/SubWorldLeaf_K.h"
#include "engine/scene/SubWorldRange_K.h"

class SubWorld_K;

class SubWorld_KHdl : public BaseObject_KHdl {
 public:
  SubWorld_KHdl() = default;
  SubWorld_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  SubWorld_K* GetPtr() const;
};

class SubWorld_K : public ResourceObject_K {
 public:
  // The node flag of nodes that get no agent.
  static constexpr uint32_t kNoAgent = 0x1000;

  static BaseObject_K* NewObject();
  ~SubWorld_K() override;

  void Load(void** cursor) override;
  void EndLoad() override;
  void AfterEndLoad() override;
  // A sub-world whose leaves' links do not form trees is refused whole.
  void LoadDone() override;
  bool MarkHandles() override;

  // Joins the game's world: animations, roots under their base-world nodes,
  // grids, lighting and agents.
  void UnHide(const Game_KHdl& game);
  // Leaves the game: agents released, nodes flagged 0x1000; when reading
  // packed files the roots are detached from the world and forgotten.
  void Remove(const Game_KHdl& game);

  DynArray_K<AnimFrame_KHdl, 32>& GetAnimations() { return anims_; }
  DynArray_K<SubWorldLeaf_K, 8>& GetLeaves() { return leaves_; }
  const uint32_t* GetRawWords() const { return raw_; }

  // What the world's debug map of the sub-worlds shows.
  static float SubWorldDisplayScale;
  static long SubWorldDisplayID;
  static uint8_t SubWorldDisplaySelection;

 private:
  uint32_t raw_[5] = {0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  DynArray_K<AnimFrame_KHdl, 32> anims_;
  DynArray_K<SubWorldLeaf_K, 8> leaves_;
  [[maybe_unused]] int32_t unused_ = -1;
};
