#pragma once
// An agent whose object can be carried and thrown: its mover is an
// "ObjectThrow_K", and the behaviour CheckThrown follows a flight from the
// throw (message 65) to its end (message 66), keeping the agent from being
// suspended meanwhile. It names the messages its object exchanges with what
// it hits in flight.
#include "engine/agents/MovingAgent_K.h"
#include "engine/agents/ObjectThrow_K.h"

class Throwable_K : public MovingAgent_K {
  ABC_AGENT_CLASS(MovingAgent_K)

 public:
  // The flight's messages.
  enum : int { MSG_THROWN = 65, MSG_FLIGHT_ENDED = 66, MSG_MOVER_COLLISION = 69 };

  static BaseObject_K* NewObject();
  static void InitClass();

  Throwable_K();
  ~Throwable_K() override;

  void Init() override;
  void Reset() override;
  bool GetCollisionMessageContactActive(int& id) override;
  bool GetCollisionMessageContactPassive(int& id) override;
  void SetCollisionMessageContactActive(int id) override { contactActive_ = id; }
  void SetCollisionMessageContactPassive(int id) override { contactPassive_ = id; }

  long CheckThrown(behavior_state_type code, ABC_Behavior* rec);
  virtual void ResetCollisionMessages();
  // Hooks of the flight, for derived classes.
  virtual void UnLinked() {}
  virtual void ThrowBegin() {}
  virtual void ThrowEnd() {}
  // The parameters of a throw of this object.
  virtual void GetThrowParameters(ObjectMoveData_K* data);

 private:
  int contactActive_ = 0;
  int contactPassive_ = 0;
};
