#pragma once
// Records the path of a node frame by frame, keeps a best run, plays a run
// back on another node (a ghost repeating an earlier attempt) and saves or
// loads the best run. Recording and playback run on the manipulator's own
// clock. Ghost files are big-endian: a sample count, then per sample its
// time, world position and world rotation (eight floats).
#include <cstdint>

#include "engine/animation/PlayAnim_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"

class File_K;

class Ghost_K : public Manipulator_K {
 public:
  // One sample of a run.
  struct NodeState {
    float time = 0.0f;
    Vec3f pos{0, 0, 0};
    Quat rot{0, 0, 0, 1};
  };
  using Run_K = DynArray_K<NodeState, 64, 1, 1, 4>;
  // The bits of the mode.
  enum : uint8_t { MODE_PLAYING = 0x1, MODE_RECORDING = 0x2 };
  static constexpr unsigned long kSampleBytes = 32;

  static BaseObject_K* NewObject();
  Ghost_K();
  ~Ghost_K() override;

  bool MarkHandles() override;
  void Reset() override;
  void Update(float dt) override;

  virtual void ResetGhost();
  virtual void UpdateBestGhost();
  virtual long GetPlayerState(float) { return 0; }
  virtual void Save(float dt);
  virtual void Play(float dt);
  virtual bool StartSave(const Node_KHdl& node);
  virtual bool SaveToFile(File_K& file);
  // A file whose count passes what it holds is reported and loads nothing.
  virtual bool LoadFromFile(File_K& file);

  const Run_K& GetCurrentRun() const { return current_; }
  const Run_K& GetBestRun() const { return best_; }
  uint8_t GetMode() const { return mode_; }
  const PlayAnim_KHdl& GetPlayAnim() const { return anim_; }

 protected:
  long cursor_ = 0;
  Node_KHdl recorded_;
  Node_KHdl played_;
  uint8_t mode_ = 0;
  uint8_t playerState_ = 0;
  PlayAnim_KHdl anim_;
  Run_K current_;
  Run_K best_;
};
