#pragma once
// The objects that exist once per game: ObjectGame_K, their base, knows the
// game and the viewports it shows; ObjectsGame_K is the game's registry of
// movers, animation players, particle players and nodes; ObjectsGameClip_K
// is the game's activity clipper. For now the registry keeps its lists and
// resets and stops what it holds; the mover loop, the skeleton collisions
// and the clipper's activity pass come with the movers' collision.
#include <cstdint>

#include "engine/agents/AgentSeams_K.h"
#include "engine/agents/ObjectMove_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"

class ObjectGame_K;
class ObjectsGame_K;
using ObjectGame_KHdl = AgentHdl_K<ObjectGame_K>;
using ObjectsGame_KHdl = AgentHdl_K<ObjectsGame_K>;
using PlayParticles_KHdl = AgentHdl_K<Manipulator_K>;

class ObjectGame_K : public Manipulator_K {
 public:
  void Init() override;
  void Update(float) override {}
  virtual void AddGameObject(const ObjectMove_KHdl&) {}
  virtual void RemoveGameObject(const ObjectMove_KHdl&) {}
  virtual void UnregistredFromGame(const Agent_KHdl&) {}
  virtual void SetGame(const Game_KHdl& game) { game_ = game; }
  const Game_KHdl& GetGame() const { return game_; }

  long nbVp = 0;
  long firstVp = -1;

 protected:
  Game_KHdl game_;
};

class ObjectsGame_K : public ObjectGame_K {
 public:
  static BaseObject_K* NewObject();
  void Init() override;
  void Reset() override;
  void ActionOnDeactivate() override;
  bool MarkHandles() override;
  void AddGameObject(const ObjectMove_KHdl& mover) override;
  void RemoveGameObject(const ObjectMove_KHdl& mover) override;

  void AddGamePlayerObject(const ObjectMove_KHdl& mover) { AddGameObject(mover); }
  void AddGamePlayAnim(const PlayAnim_KHdl& anim);
  void RemoveGamePlayAnim(const PlayAnim_KHdl& anim);
  void AddGameNode(const BaseObject_KHdl& node);
  void RemoveGameNode(const BaseObject_KHdl& node);
  void AddGamePlayParticles(const PlayParticles_KHdl& player);
  void RemoveGamePlayParticles(const PlayParticles_KHdl& player);

  using HdlList = DynArray_K<BaseObject_KHdl, 16, 1, 1, 4>;
  const HdlList& GetMovers() const { return movers_; }
  const HdlList& GetPlayAnims() const { return anims_; }
  const HdlList& GetNodes() const { return nodes_; }
  const HdlList& GetPlayParticles() const { return particles_; }

 private:
  HdlList movers_;
  HdlList particles_;
  HdlList nodes_;
  HdlList anims_;
};

class ObjectsGameClip_K : public ObjectGame_K {
 public:
  static BaseObject_K* NewObject();
  void Init() override;
  bool MarkHandles() override;
  void SetObjectsGame(const ObjectsGame_KHdl& registry) { objectsGame_ = registry; }
  const ObjectsGame_KHdl& GetObjectsGame() const { return objectsGame_; }

 private:
  ObjectsGame_KHdl objectsGame_;
};
