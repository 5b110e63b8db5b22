#pragma once
// What the creatures ask of the missions, which stand above them: whether a
// mission of a kind runs, and the events of a creature that the running
// missions are told of. The missions install their answers at start-up;
// until then no mission runs and no one is told.
#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"

class Creatures_G;
class CreaturesMove_G;
class MissionTemplate_G;
class ObjectThrow_K;
class Node_K;

// The running control-panel station as its states see it: the standing
// position the hero is at, the nodes of the positions, the speed of a strafe
// and the switches pulled at each position (2k on the left, 2k + 1 on the
// right).
class CreatureControlPanel_G {
 public:
  virtual ~CreatureControlPanel_G() = default;
  virtual unsigned char GetCurrentPosition() const = 0;
  virtual void SetCurrentPosition(unsigned char index) = 0;
  virtual long GetPositionCount() const = 0;
  // Null outside the positions or for a node that does not resolve.
  virtual Node_K* GetPositionNode(long index) const = 0;
  // The horizontal speed that takes the hero from the current position to
  // the target in `time` seconds.
  virtual void GetStrafSpeed(unsigned char target, float time, Vec3f* speed) const = 0;
  // Marks a switch pulled and makes the switch at that index act.
  virtual void PullSwitch(long index) = 0;
};

class CreatureMissionServices_G {
 public:
  virtual ~CreatureMissionServices_G() = default;

  // Whether a mission of the kind (a mission kind number) is listed and
  // started; the first such mission is written to `mission` when given.
  virtual bool IsMissionActive(long kind, MissionTemplate_G** mission) const;
  // Whether a listed mission cancels the creature's return to the checkpoint.
  virtual bool CancelCheckPoint(Creatures_G* creature) const;
  virtual void CarryingEaten(ObjectThrow_K* carried, CreaturesMove_G* mover) const;
  virtual void PlayerDied(Creatures_G* creature) const;
  virtual void PlayerToCheckPoint(Creatures_G* creature) const;
  virtual void StaticActionEnded(Creatures_G* creature) const;
  // Whether the level's mission of that name exists and is won, and whether
  // the level is the current one.
  virtual bool IsMissionWon(const char*, const char*) const { return false; }
  virtual bool IsCurrentLevel(const char*) const { return false; }

  // The active control-panel station (kind 30), null without one.
  virtual CreatureControlPanel_G* GetActiveControlPanel() const { return nullptr; }
  // An active chase mission (kind 8) hears that the death cut-scene is about
  // to start, and that it ends.
  virtual void ChaseDeathRTCWillStart() const {}
  virtual void ChaseDeathRTCWillEnd() const {}
  // The push-lift mission's progress: the effort ratio (0 to 1, how fast
  // the button is pressed against the rate asked), whether the lift
  // started, was raised and was let go. False while no push-lift mission
  // runs.
  struct PushLift {
    float effort = 0.0f;
    bool started = false, raised = false, letGo = false;
  };
  virtual bool GetPushLift(PushLift&) const { return false; }
  // The multiplayer race's spline node, while a race mission is active.
  virtual bool GetRaceSpline(Node_KHdl&) const { return false; }

  static const CreatureMissionServices_G& Get();
  // Null puts the empty answers back.
  static void Install(const CreatureMissionServices_G* services);
};
