#pragma once
// The engine's per-frame updater. Every object that acts each frame is a
// manipulator; the manipulator manager keeps it in its group's list while it
// is active and runs the groups in order once a frame.
#include <cstdint>

#include "engine/core/BaseObject_K.h"

class DrawInfo_K;
class Viewport_K;

// Update groups; the manager runs 0 to 27 in order.
enum ActivableGroup_K : int32_t {
  ag_first_group = 0,
  ag_no_group = 18,
  ag_scene_draw = 19,
  ag_draw = 23,
  ag_last_group = 27,
  ag_nb_groups = 28,
};

class Manipulator_K : public BaseObject_K {
 public:
  Manipulator_K() = default;
  ~Manipulator_K() override;
  void Init() override;

  virtual void Reset();
  virtual void ActionOnActivate();
  virtual void ActionOnDeactivate();
  virtual void Update(float dt) = 0;

  void Activate();
  void Deactivate();
  void SetGroup(ActivableGroup_K g);
  // Counts the time step, then updates; the manager calls this, never Update.
  void Heartbeat(float dt) {
    time_ += dt;
    Update(dt);
  }

  bool IsActive() const { return bActive; }
  ActivableGroup_K GetGroup() const { return Group; }
  float GetTime() const { return time_; }
  // Neighbours in the list that holds the manipulator.
  const Manipulator_K* GetNext() const { return next_; }
  const Manipulator_K* GetPrev() const { return prev_; }

 protected:
  // For the drawing kinds, whose Init links them without the group check.
  void InitLinked();
  // Sets the running clock back (a replaying manipulator restarts it).
  void SetTime(float t) { time_ = t; }
  // Sets the group before Init links the manipulator.
  void SetInitialGroup(ActivableGroup_K g) { Group = g; }

 private:
  friend class ManipulatorManager_K;
  friend struct ManipulatorList_K;

  Manipulator_K* prev_ = nullptr;
  Manipulator_K* next_ = nullptr;
  ActivableGroup_K Group = ag_no_group;
  bool bActive = false;
  float time_ = 0.0f;
  // The list that holds the manipulator (-1 when in none), so that unlinking
  // never trusts the active flag while a change is pending.
  int8_t list_ = -1;
  // A change is pending in the manager's deferred buffer; with the group it
  // will take (-1 for none).
  bool deferred_ = false;
  int32_t pendingGroup_ = -1;
};

class Manipulator_KHdl : public BaseObject_KHdl {
 public:
  Manipulator_KHdl() = default;
  Manipulator_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Manipulator_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

// A manipulator that draws over a viewport.
class ManipulatorDraw_K : public Manipulator_K {
 public:
  ManipulatorDraw_K() { SetInitialGroup(ag_draw); }
  void Init() override;
  virtual void Draw(const Viewport_K* viewport);
  virtual void Draw(const DrawInfo_K& info);

  void VpRegister();
  void VpRegister(long index);
  void VpUnRegister();
  long GetViewportIndex() const { return viewport_; }

 protected:
  // Chooses the viewport without registering (a later VpRegister does).
  void SetViewportIndex(long index) { viewport_ = index; }

 private:
  long viewport_ = 6;
};

class ManipulatorDraw_KHdl : public BaseObject_KHdl {
 public:
  ManipulatorDraw_KHdl() = default;
  ManipulatorDraw_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  ManipulatorDraw_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

// A manipulator drawn with the 3D scene.
class ManipulatorSceneDraw_K : public Manipulator_K {
 public:
  ManipulatorSceneDraw_K() { SetInitialGroup(ag_scene_draw); }
  void Init() override;
  void Update(float dt) override;
  virtual void BeforeDraw(const DrawInfo_K& info);
  virtual void Draw(const DrawInfo_K& info);
};
