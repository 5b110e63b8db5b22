#pragma once
// The mover of a walking ball: it rolls the ball the way the player standing
// on it pushes the stick (faster for a while after a boost), slows it to a
// stop without a rider, and carries the rider on the ball's top. It moves
// the ball's node itself, without meeting the world.
#include "engine/agents/LodMove_K.h"
#include "game/creatures/CreatureSupports_G.h"

class CreaturesMove_G;

class IT_BallWalkMove_G : public LodMove_K, public CreatureBall_G {
 public:
  static BaseObject_K* NewObject();
  // The world's mover pass rolls the ball (it meets nothing).
  void Update(SeadZone_K& zone, const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, float dt,
              long piece) override;
  using LodMove_K::Update;
  // One step of the rolling.
  void Roll(float dt);

  Vec3f GetBallCentre() override;
  float GetBallRadius() override { return radius; }
  Vec3f GetRollingVector() override { return velocity; }
  float GetRollingSpeed() override;
  Vec3f GetBallSpeed() override { return velocity; }
  Node_KHdl GetBallNode() override;
  void SetBallCompanionNode(const Node_KHdl& node) override { SetInteractionNode(node); }
  void SetCreature(CreaturesMove_G* creature) override;
  // Gives the creature back: the ball stops and refuses landings for 5 s.
  void UnSetCreature() override;
  // A boost along the rider's facing, at most once in 1.3 s.
  void SetTurbo() override;
  bool HasRider();

  float radius = 0.5f;
  Vec3f velocity{0, 0, 0};
  float landTimer = 0.0f, turboTimer = 0.0f;

 private:
  CreaturesMove_G* Rider();
  BaseObject_KHdl rider_;
};
