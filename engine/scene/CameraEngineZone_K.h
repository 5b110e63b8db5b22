#pragma once
// The engine's own camera: follows a player's mover and takes its set-up
// from the world's camera zones, smoothing its moves so that they look the
// same at any frame rate, and blending over five seconds when the mover asks
// the zone's fixed or focus set-ups off. Also holds the development capture
// of the zone set-ups (its state and file names; the picture itself needs
// the renderer's bitmaps and is not drawn yet).
#include <cstdint>

#include "engine/core/String_K.h"
#include "engine/scene/CameraEngine_K.h"

class World_K;

class CameraEngineZone_K : public CameraEngine_K {
 public:
  // Messages understood by InterpMessage.
  enum : int {
    MSG_CAPTURE_START_0 = 78,  // .. 80
    MSG_CAPTURE_END = 81,
    MSG_CAPTURE_PARAM_0 = 82,  // .. 84
    MSG_CAMERA_SNAP = 85,
  };
  static constexpr float kBlendDuration = 5.0f;
  static constexpr float kFrameStep = 0.033f;

  static BaseObject_K* NewObject();
  void Init() override;
  void Reset() override;
  void Update(float dt) override;

  virtual void InterpMessage(const int& msg, float f);
  // Places the camera node agent's particle effects in front of the camera.
  virtual void UpdateFX(float dt);
  virtual void CaptureInit();
  virtual void CaptureDo(float dt);
  virtual void CaptureEnd();
  virtual void CaptureParams(long kind, float value);
  virtual void CaptureStart(long kind);
  // Where a game may push the camera out of the level's geometry.
  virtual Vec3f CameraGameColl(const World_K* world, Vec3f target, Vec3f position, float dt);

  // from moved toward to by 1 - 1 / base^(dt / 0.033): the same path at
  // any frame rate; within 0.001 of to it lands on to.
  static void Smooth(const Vec3f& from, const Vec3f& to, float base, float dt, Vec3f& out);

  const Vec3f& GetTarget() const { return target_; }
  bool IsBlending() const { return blending_ != 0; }
  float GetBlendTime() const { return blendTime_; }
  float GetBlendBase() const { return blendBase_; }
  const Vec3f& GetFocus() const { return focus_; }
  const Vec3f& GetDistance() const { return distance_; }
  bool IsFirstFrame() const { return firstFrame_ != 0; }
  bool IsCapturing() const { return capturing_ != 0; }
  long GetCaptureKind() const { return captureKind_; }
  long GetCaptureFrame() const { return captureFrame_; }
  float GetCaptureTime() const { return captureTime_; }
  float GetCaptureParam(int i) const { return captureParams_[i]; }
  // The file the last capture was saved as.
  const char* GetCaptureFile() const { return captureFile_; }

 private:
  void InitialValues();

  Vec3f target_{0, 0, 0};
  uint8_t blending_ = 0;
  float blendTime_ = 0.0f;
  float blendBase_ = 8.0f;
  Vec3f focus_{0, 1, 1};
  Vec3f distance_{0, 0, 0};
  uint8_t firstFrame_ = 1;
  uint8_t capturing_ = 0;
  float captureTime_ = 0.0f;
  float captureParams_[3] = {1.0f, 250.0f, 60.0f};
  long captureKind_ = 0;
  long captureFrame_ = 0;
  String_K<256> captureFile_;
};
