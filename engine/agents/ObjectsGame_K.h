#pragma once
// The objects that exist once per game. ObjectGame_K, their base, knows the
// game and the viewports it shows. ObjectsGame_K is the game's registry of
// its movers, animation players, particle players and nodes: once a frame it
// moves and collides every active mover, then lets the skeletons of touching
// animated agents message each other. ObjectsGameClip_K, the game's activity
// clipper, runs later in the frame: it applies the registrations asked for
// while the registry was busy, then suspends or restores every registered
// object by its distance to and visibility from the game's viewports.
#include <cstdint>

#include "engine/agents/AgentSeams_K.h"
#include "engine/agents/ObjectMove_K.h"
#include "engine/animation/AnimationManager_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/geometry/Skel_K.h"

class AnimatedAgent_K;
class ObjectsMove_K;
class ObjectGame_K;
class ObjectsGame_K;
using ObjectGame_KHdl = AgentHdl_K<ObjectGame_K>;
using ObjectsGame_KHdl = AgentHdl_K<ObjectsGame_K>;
using PlayParticles_KHdl = AgentHdl_K<Manipulator_K>;

class ObjectGame_K : public Manipulator_K {
 public:
  void Init() override;
  void Update(float) override {}
  void ActionOnActivate() override;
  void ActionOnDeactivate() override;
  virtual void AddGameObject(const ObjectMove_KHdl&) {}
  virtual void RemoveGameObject(const ObjectMove_KHdl&) {}
  virtual void UnregistredFromGame(const Agent_KHdl&) {}
  virtual void SetGame(const Game_KHdl& game) { game_ = game; }
  const Game_KHdl& GetGame() const { return game_; }

  long nbVp = 0;
  long firstVp = -1;

 protected:
  World_K* GameWorld() const;
  Game_KHdl game_;
};

// One registered mover. The pointers are resolved once, at registration; the
// handles beside them tell whether the objects still live.
struct ObjectsGameMover_K {
  ObjectMove_KHdl moverHdl;
  Node_KHdl nodeHdl;
  Agent_KHdl agentHdl;
  ObjectMove_K* mover = nullptr;
  // The same mover when it moves many pieces: the loop steps each piece.
  ObjectsMove_K* pieces = nullptr;
  Node_K* node = nullptr;
  Agent_K* agent = nullptr;
  uint32_t nameId = 0;
};

// One registered particle player, with what its node carries.
struct PlayParticlesGame_K {
  PlayParticles_KHdl playerHdl;
  Node_KHdl nodeHdl;
  Agent_KHdl agentHdl;
  Manipulator_K* player = nullptr;
  Node_K* node = nullptr;
  Agent_K* agent = nullptr;
  Object_K* object = nullptr;
  uint32_t nameId = 0;
};

class ObjectsGame_K : public ObjectGame_K {
 public:
  // At most this many touching sphere-bone pairs are reported per pair of
  // skeletons.
  static constexpr long kMaxSkelResults = 32;

  static BaseObject_K* NewObject();
  ~ObjectsGame_K() override;
  void Init() override;
  void Reset() override;
  void ActionOnActivate() override;
  void ActionOnDeactivate() override;
  void Update(float dt) override;
  bool MarkHandles() override;
  void AddGameObject(const ObjectMove_KHdl& mover) override;
  void RemoveGameObject(const ObjectMove_KHdl& mover) override;

  void AddGamePlayerObject(const ObjectMove_KHdl& mover);
  void AddGamePlayAnim(const PlayAnim_KHdl& anim);
  void RemoveGamePlayAnim(const PlayAnim_KHdl& anim);
  void AddGameNode(const BaseObject_KHdl& node);
  void RemoveGameNode(const BaseObject_KHdl& node);
  void AddGamePlayParticles(const PlayParticles_KHdl& player);
  void RemoveGamePlayParticles(const PlayParticles_KHdl& player);

  // The mover loop and the skeleton contacts, the two halves of Update.
  void UpdateObject(float dt);
  void UpdateSkelCollision();
  // The loop's steps for every piece in use of a multi-piece mover.
  void MovePieces(ObjectsMove_K& m, World_K* world, SeadZone_K& zone, struct SeadZoneData_K* entries, float dt);
  // Applies the registrations and withdrawals that waited.
  void UpdateBuffer();
  // The sphere-bones of a that touch those of b, b taken into a's node
  // space by the relative matrix; at most kMaxSkelResults go to out.
  static long GetCollisionSkelMsg(DynArray_K<SphereColBone_K, 8, 1, 1, 4>& a,
                                  DynArray_K<SphereColBone_K, 8, 1, 1, 4>& b, const Mat4x4& relative,
                                  SkelMessage_K* out);

  // Drops the records whose mover, player or node no longer lives (the
  // movers' too unless told not to), and refreshes the node and agent
  // pointers of the others.
  void DropDead(bool movers = true);

  long GetNbObjects() const { return movers_.GetSize(); }
  const ObjectsGameMover_K& GetObjectRecord(long i) const { return movers_[i]; }
  long GetNbPlayAnims() const { return anims_.GetSize(); }
  PlayAnim_K* GetPlayAnim(long i) const { return anims_[i].ptr; }
  long GetNbNodes() const { return nodes_.GetSize(); }
  Node_K* GetGameNode(long i) const { return nodes_[i].ptr; }
  long GetNbPlayParticles() const { return particles_.GetSize(); }
  const PlayParticlesGame_K& GetParticlesRecord(long i) const { return particles_[i]; }
  long GetNbPendingAdds() const { return pendingAdds_.GetSize(); }
  long GetNbPendingRemoves() const { return pendingRemoves_.GetSize(); }

  uint8_t updating = 0;
  uint8_t clipping = 0;

 private:
  friend class ObjectsGameClip_K;
  template <class T>
  struct Held_K {
    BaseObject_KHdl hdl;
    T* ptr = nullptr;
  };
  using MoverList = DynArray_K<ObjectsGameMover_K, 16, 1, 1, 4>;
  using PendingList = DynArray_K<BaseObject_KHdl, 16, 1, 1, 4>;

  bool Busy() const { return updating || clipping; }
  // Checks mover record i: false when it was dropped.
  bool Refresh(long i);
  long FindMover(const BaseObject_KHdl& h) const;
  long FindParticles(const BaseObject_KHdl& h) const;
  void InsertByGroup(const ObjectsGameMover_K& record);
  // Appends one skeleton message; false once the manager's list is full.
  bool PushSkelMessage(const SkelMessage_K& m, long& first, long& last);

  MoverList movers_;
  DynArray_K<PlayParticlesGame_K, 16, 1, 1, 4> particles_;
  DynArray_K<Held_K<Node_K>, 32, 1, 1, 4> nodes_;
  DynArray_K<Held_K<PlayAnim_K>, 32, 1, 1, 4> anims_;
  // Growable: a withdrawal that waits is never lost, or its record would
  // keep a mover that the next sweep frees.
  PendingList pendingAdds_;
  PendingList pendingParticleAdds_;
  PendingList pendingRemoves_;
  PendingList pendingParticleRemoves_;
  DynPtrArray_K<Skel_K*, 32, 4> skels_;
  DynPtrArray_K<Node_K*, 32, 4> skelNodes_;
  DynPtrArray_K<AnimatedAgent_K*, 32, 4> skelAgents_;
  uint32_t fullReportFrame_ = ~0u;
};

class ObjectsGameClip_K : public ObjectGame_K {
 public:
  static BaseObject_K* NewObject();
  void Init() override;
  void Update(float dt) override;
  bool MarkHandles() override;
  void SetObjectsGame(const ObjectsGame_KHdl& registry) { objectsGame_ = registry; }
  const ObjectsGame_KHdl& GetObjectsGame() const { return objectsGame_; }
  // Suspends or restores every registered mover, node and particle player.
  void UpdateObjectActivity(World_K* world);

 private:
  ObjectsGame_KHdl objectsGame_;
};
