#pragma once
// A throwable object that can break: beside its own mover it owns a breaking
// mover ("ObjectsBreak_K") made from its object's fragments. While it is
// whole the own mover runs; once broken (class flag 0x10000000, set by the
// code that breaks it) its own mover and animation player stay off and the
// breaking mover runs for as long as any fragment is in flight. Reset makes
// it whole again.
#include "engine/agents/ObjectsBreak_K.h"
#include "engine/agents/Throwable_K.h"

class Breakable_K : public Throwable_K {
  ABC_AGENT_CLASS(Throwable_K)

 public:
  enum : uint32_t {
    AF_MAKES_BREAKER = 0x8000000,
    AF_BROKEN = 0x10000000,
  };

  static BaseObject_K* NewObject();
  static void InitClass();

  Breakable_K();
  ~Breakable_K() override;

  void Init() override;
  bool MarkHandles() override;
  void Suspend() override;
  void Restore() override;
  void Reset() override;
  void UseNode(Node_KHdl& node) override;
  void RegisterWithGame(Game_KHdl& game) override;
  void UnRegisterFromGame(Game_KHdl& game) override;

  const ObjectsMove_KHdl& GetBreakMover() const { return breaker_; }
  ObjectsBreak_K* GetBreaker() const;

 private:
  // The breaking mover on while a fragment is in use, off otherwise.
  void RunBreaker();

  ObjectsMove_KHdl breaker_;
};
