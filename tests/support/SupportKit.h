#pragma once
// Test support for the point-jump, bumper, pole and ball states: doubles of a
// bumper pad (its kind, compression time, link point and the child nodes it
// has, recording the animations it is told to start), of a walking ball (a
// centre, radius and motion the test sets, recording what it is told), and
// of the objects' services, which find them (and poles, as the rope kit's
// services find ropes) and place jump points where the test says.
#include <map>
#include <string>
#include <vector>

#include "game/creatures/CreatureSupports_G.h"
#include "tests/support/RopeKit.h"

class FakeBumper : public CreatureBumper_G {
 public:
  float GetCompressionDuration() override { return compression; }
  bool GetLinkInfos(Vec3f& pos, Quat& rot) override;
  bool IsPlayerEjected() override { return ejected; }
  void StartCompression() override { calls.push_back("compression"); }
  void StartEjection() override { calls.push_back("ejection"); }
  void StartCancel() override { calls.push_back("cancel"); }
  bool GetDestinationPos(Vec3f& pos) override;
  bool GetCancelPos(Vec3f& pos) override;
  Node_KHdl GetPadNode() override { return node; }

  float compression = 0.5f;
  bool hasLink = true, hasDestination = true, hasCancel = true;
  Vec3f link{0, 0, 0}, destination{5, 0, 0}, cancelAt{-2, 0, 0};
  bool ejected = false;
  Node_KHdl node;
  std::vector<std::string> calls;
};

class FakeBall : public CreatureBall_G {
 public:
  Vec3f GetBallCentre() override { return centre; }
  float GetBallRadius() override { return radius; }
  Vec3f GetRollingVector() override { return rolling; }
  float GetRollingSpeed() override { return rollingSpeed; }
  Vec3f GetBallSpeed() override { return speed; }
  Node_KHdl GetBallNode() override { return node; }
  void SetBallCompanionNode(const Node_KHdl& n) override { companion = n; }
  void SetCreature(CreaturesMove_G* c) override {
    rider = c;
    calls.push_back("set");
  }
  void UnSetCreature() override {
    rider = nullptr;
    calls.push_back("unset");
  }
  void SetTurbo() override { calls.push_back("turbo"); }

  Vec3f centre{0, 0, 0};
  float radius = 1.0f;
  Vec3f rolling{0, 0, 0};
  float rollingSpeed = 0.0f;
  Vec3f speed{0, 0, 0};
  Node_KHdl node, companion;
  CreaturesMove_G* rider = nullptr;
  // Whether a landing at a position is accepted.
  bool accepts = true;
  std::vector<std::string> calls;
};

class SupportServices : public RopeServices {
 public:
  // Jump points: the position the test gives each (by address), "landed",
  // "jumped", "hide", "show" and "mission" logged in order.
  bool GetPointJumpPos(ObjPointJump_G& point, Vec3f& pos) const override;
  void PointJumpPlayerJustLanded(ObjPointJump_G&, Agent_K&) const override { log.push_back("landed"); }
  void PointJumpPlayerJustJump(ObjPointJump_G&, Agent_K&) const override { log.push_back("jumped"); }
  void HidePointJumpHelpers(ObjPointJump_G&, bool hide) const override { log.push_back(hide ? "hide" : "show"); }
  void CheckPlayerPointJump(Agent_K&) const override { log.push_back("mission"); }
  // The pad whose node is the ground node.
  CreatureBumper_G* GetBumperOfNode(const Node_KHdl& node) const override;
  // The balls are known by the handle words 1, 2, ... in list order; a ball
  // taken out of the list no longer resolves.
  BaseObject_KHdl FindLandingBall(const Vec3f& pos, const Node_KHdl& node) const override;
  CreatureBall_G* GetBall(const BaseObject_KHdl& h) const override;

  // A jump point double the services place at the position.
  ObjPointJump_G* PointAt(const Vec3f& pos);
  void Move(ObjPointJump_G* point, const Vec3f& pos) { points[point] = pos; }

  std::map<ObjPointJump_G*, Vec3f> points;
  std::vector<FakeBumper*> bumpers;
  std::vector<FakeBall*> balls;
  mutable std::vector<std::string> log;

 private:
  // Storage whose addresses stand for jump points.
  char pointStorage_[8] = {};
};
