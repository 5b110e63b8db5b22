#pragma once
// The per-frame updater of the particle effect on one node. It runs in update
// group 16, which stops while the program is paused, so effects freeze during
// a pause. SuperSpray_K is the implementation; the effect's agent makes one by
// name and drives it through this interface.
#include <cstdint>

#include "engine/core/Manipulator_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"

// The owner of an effect's player, met through the node's agent: before each
// frame's emission the player lets it move an effect that follows another
// node. The agents live above the players, hence this seam.
class ParticlesFollower_K {
 public:
  virtual ~ParticlesFollower_K() = default;
  virtual void DoFollow() = 0;
};

class PlayParticles_K : public Manipulator_K {
 public:
  static constexpr ActivableGroup_K kGroup = static_cast<ActivableGroup_K>(16);

  static BaseObject_K* NewObject();
  ~PlayParticles_K() override = default;

  void Init() override;
  bool MarkHandles() override;
  // Resume, then new pool entries for the node's data: every live particle is
  // dropped.
  void Reset() override;
  void Update(float) override {}

  virtual void Replay();
  virtual void SetNode(const Node_KHdl& node);
  // Kept only when the node's object is of type 2.
  virtual void SetNodeEmiter(const Node_KHdl& node);
  virtual float GetEmitRange(long) { return 0.0f; }
  virtual float GetEmitTime(long) { return 0.0f; }
  virtual void SetEmitColor(const Vec3f&, long) {}
  virtual void Pause() { Running = 0; }
  virtual void Resume();

  const Node_KHdl& GetNodeHdl() const { return node_; }
  const Node_KHdl& GetNodeEmiter() const { return emiter_; }
  uint8_t IsRunning() const { return Running; }

 protected:
  Node_KHdl node_;
  Node_KHdl emiter_;
  uint8_t Running = 0;
};
