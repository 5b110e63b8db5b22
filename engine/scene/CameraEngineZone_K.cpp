/*
 * Drives a viewport's camera node from the world's camera zones. Each update finds the zone around
 * the followed point, lets it propose a position, target, field of view and far clip, eases toward
 * them and hands the result to the camera, the node and the mover. An all-zero target_ means that
 * no target has been taken yet, so the next one is taken without easing. InterpMessage steers the
 * capture; while one runs, Update only advances its clock and frame count and calls UpdateFX.
 */
#include "engine/scene/CameraEngineZone_K.h"

#include <cmath>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/scene/SceneGames_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/CameraZone_K.h"
#include "engine/scene/UpTurn_K.h"

namespace {

using up_turn_k::TurnAboutUp;

constexpr ActivableGroup_K kGroup = static_cast<ActivableGroup_K>(12);
constexpr float kOnTarget = 0.000001f;  // squared distance: 0.001

// The interpolated camera for a point, or false when no zone of the world
// holds it or the zone gives no camera.
bool ZoneCamera(World_K* world, const Vec3f& pos, const Vec3f& lookAt, long zoneId, CameraZoneInterpolData_K& out) {
  CameraZoneData_K data;
  if (!world || !world->GetCameraZone(pos, data, zoneId)) return false;
  CameraZone_K* zone = data.zone.GetPtr();
  return zone && zone->GetCameraZoneInterpol(pos, lookAt, data, out);
}

}  // namespace

BaseObject_K* CameraEngineZone_K::NewObject() { return NewObjectOf<CameraEngineZone_K>(); }

void CameraEngineZone_K::Init() {
  CameraEngine_K::Init();
  SetGroup(kGroup);
  // Called here but not in Reset, so a reset leaves a running capture and its parameters as they
  // are.
  CaptureInit();
  InitialValues();
  capturing_ = 0;
}

void CameraEngineZone_K::InitialValues() {
  target_ = Vec3f(0, 0, 0);
  blending_ = 0;
  blendTime_ = 0.0f;
  blendBase_ = 8.0f;
  focus_ = Vec3f(0, 1, 1);
  distance_ = Vec3f(0, 0, 0);
  firstFrame_ = 1;
}

void CameraEngineZone_K::Reset() {
  if (LodMove_K* m = lodMove_.GetPtr()) {
    // Raising both flags drops a pending off request, so the next Update marks no trigger and
    // starts no blend for it.
    m->fixCameraEnable = 1;
    m->focusCameraEnable = 1;
  }
  InitialValues();
}

void CameraEngineZone_K::Smooth(const Vec3f& from, const Vec3f& to, float base, float dt, Vec3f& out) {
  // Worked out before out is written, because callers pass the same vector as out and as from or
  // to.
  const Vec3f delta = to - from;
  if (delta.GetNorm2() < kOnTarget) {
    out = to;
    return;
  }
  // With base 1.1 and dt 0.033, k is 1 - 1 / 1.1 = 0.091; with dt 0 the power is 1 and k is 0.
  const float k = 1.0f - 1.0f / std::pow(base, dt / kFrameStep);
  out = from + delta * k;
}

Vec3f CameraEngineZone_K::CameraGameColl(const World_K*, Vec3f, Vec3f position, float) { return position; }

void CameraEngineZone_K::Update(float dt) {
  if (capturing_) {
    CaptureDo(dt);
    UpdateFX(dt);
    return;
  }
  Node_K* node = GetCameraNode().GetPtr();
  World_K* world = GetWorld().GetPtr();
  Camera_K* camera = GetCamera();
  LodMove_K* mover = lodMove_.GetPtr();

  if (!mover) {
    const Vec3f origin(0, 0, 0);
    CameraZoneInterpolData_K out;
    // A free camera has no point to follow, so it takes the zone at the world origin, with id -1
    // and no easing.
    if (node && ZoneCamera(world, origin, origin, -1, out)) {
      if (camera) {
        camera->SetTarget(out.target);
        camera->SetFov(out.fov);
        camera->SetFarClip(out.farClip);
      }
      node->SetFromWorldTrans(out.position);
      node->Update();
    }
    UpdateFX(dt);
    return;
  }
  if (!node) return;

  // The mover asked its zone's fixed or focus set-ups off: mark them and
  // blend toward what the zone gives without them.
  if (!mover->fixCameraEnable || !mover->focusCameraEnable) {
    Node_K* at = mover->GetCameraNodeDisable().GetPtr();
    CameraZoneData_K data;
    if (at && world && world->GetCameraZone(at->GetWorldTranslation(), data, mover->GetCameraId())) {
      // A flag of 0 turns into an off mark: only fixCameraEnable at 0 gives 0x4000, both at 0 give
      // 0xC000. EnableTriggerFlag writes to the zone's own triggers, not to the copies in data, so
      // the marks outlast this update.
      const uint16_t bits = static_cast<uint16_t>((mover->fixCameraEnable ? 0 : Trigger_K::TF_FIXED_OFF) |
                                                  (mover->focusCameraEnable ? 0 : Trigger_K::TF_FOCUS_OFF));
      if (CameraZone_K* zone = data.zone.GetPtr())
        for (long i = 0; i < data.nbTriggers; ++i) zone->EnableTriggerFlag(data.triggerIds[i], bits);
      blending_ = 1;
      blendTime_ = 0.0f;
    }
    // Left at 0, the flags would mark the triggers and restart the blend on the next update too.
    mover->fixCameraEnable = 1;
    mover->focusCameraEnable = 1;
  }

  const Vec3f followed = mover->GetPos(0) + mover->vehiculeDelta + mover->cameraDelta;
  // followed already holds the old cameraDelta, so the decay shows from the next update on. Every
  // 0.033 s divides it by 1.1.
  Smooth(mover->cameraDelta, Vec3f(0, 0, 0), 1.1f, dt, mover->cameraDelta);

  // Outside every zone the camera stays where it is, looking at its target.
  CameraZoneInterpolData_K out;
  out.position = node->GetWorldTranslation();
  out.target = target_;
  if (camera) {
    out.fov = camera->GetFov();
    out.farClip = camera->GetFarClip();
  }
  CameraZoneData_K data;
  if (world && world->GetCameraZone(followed, data, mover->GetCameraId())) {
    if (firstFrame_)
      focus_ = mover->cameraFocus;
    else
      Smooth(focus_, mover->cameraFocus, 1.1f, dt, focus_);
    Vec3f front(0, 0, 1);
    if (const Node_K* m = mover->GetNode(0).GetPtr()) front = m->GetRotInWorld() * VEC3F_FRONT;
    const Vec3f lookAt = followed + TurnAboutUp(O_Atan2(front.x, front.z)) * focus_;
    CameraZone_K* zone = data.zone.GetPtr();
    if (!zone || !zone->GetCameraZoneInterpol(followed, lookAt, data, out)) return;

    const bool targetSet = !(target_ == Vec3f(0, 0, 0));
    if (out.flag && targetSet) {
      // Only a blended camera with an earlier target gets the mover's distance; base 1.5 closes a
      // third of the gap every 0.033 s.
      Smooth(distance_, mover->cameraDistance, 1.5f, dt, distance_);
      out.position += distance_;
    }
    Vec3f view = out.target - out.position;
    view.Normalize();
    // Sent before the blend eases the position, so the mover gets the direction of the zone's
    // set-up, not of the lagging camera.
    mover->SetCameraDirFromZone(view);

    if (!out.flag || !targetSet) {
      target_ = out.target;
    } else {
      if (blending_) {
        const float t = blendTime_ / kBlendDuration;
        // The base grows with the square of the elapsed share: 1.01 at the start, 1.01 + 6.99 *
        // 0.25 = 2.76 halfway, 8 at the end. A 0.033 s step thus closes about 1% of the gap at
        // first and 87.5% at last, which keeps the jump small when the blend stops.
        blendBase_ = 1.01f + 6.99f * t * t;
        Smooth(node->GetWorldTranslation(), out.position, blendBase_, dt, out.position);
        blendTime_ += dt;
        if (blendTime_ >= kBlendDuration) {
          blendTime_ = kBlendDuration;
          blending_ = 0;
        }
      }
      Smooth(target_, out.target, 1.2f, dt, target_);
    }
  }

  Vec3f position = CameraGameColl(world, target_, out.position, dt);
  if (camera) {
    camera->SetTarget(target_);
    camera->SetFov(out.fov);
    camera->SetFarClip(out.farClip);
  }
  node->SetFromWorldTrans(position);
  mover->SetCameraPos(position);
  firstFrame_ = 0;
  node->Update();
  UpdateFX(dt);
}

void CameraEngineZone_K::UpdateFX(float dt) {
  if (dt == 0.0f) return;
  // The particle effects a camera node's agent lists arrive with the
  // particle agents; until then there is nothing to place.
}

void CameraEngineZone_K::InterpMessage(const int& msg, float f) {
  switch (msg) {
    case MSG_CAPTURE_START_0:
    case MSG_CAPTURE_START_0 + 1:
    case MSG_CAPTURE_START_0 + 2:
      CaptureStart(msg - MSG_CAPTURE_START_0);
      break;
    case MSG_CAPTURE_END:
      CaptureEnd();
      break;
    case MSG_CAPTURE_PARAM_0:
    case MSG_CAPTURE_PARAM_0 + 1:
    case MSG_CAPTURE_PARAM_0 + 2:
      CaptureParams(msg - MSG_CAPTURE_PARAM_0, f);
      break;
    case MSG_CAMERA_SNAP:
      target_ = Vec3f(0, 0, 0);
      break;
    default:
      break;
  }
}

// ------------------------------------------------------------------ capture

void CameraEngineZone_K::CaptureInit() {
  capturing_ = 0;
  captureTime_ = 0.0f;
  captureParams_[0] = 1.0f;
  captureParams_[1] = 250.0f;
  captureParams_[2] = 60.0f;
  captureKind_ = 0;
  captureFrame_ = 0;
  captureFile_.Empty();
}

void CameraEngineZone_K::CaptureStart(long kind) {
  if (capturing_) return;
  // Kind 1 goes on counting from the frame its predecessor reached; the other kinds start again at
  // 0.
  if (kind != 1) captureFrame_ = 0;
  captureKind_ = kind;
  capturing_ = 1;
}

void CameraEngineZone_K::CaptureParams(long kind, float value) {
  if (capturing_) return;
  if (kind == 0) {
    if (value > 0.000001f) captureParams_[0] = value;
  } else if (kind == 1) {
    // Cut to a whole number: 250.7 is kept as 250. Zero leaves the old value.
    if (value != 0.0f) captureParams_[1] = static_cast<float>(static_cast<long>(value));
  } else if (kind == 2) {
    if (value != 0.0f) captureParams_[2] = value;
  }
}

void CameraEngineZone_K::CaptureDo(float dt) {
  // The picture of the zone set-ups is drawn once the renderer's bitmaps can
  // draw and save; the capture keeps its clock and frame count meanwhile.
  captureTime_ += dt;
  ++captureFrame_;
}

void CameraEngineZone_K::CaptureEnd() {
  if (!capturing_) return;
  const char* prefix = captureKind_ == 1 ? "C:\\CAMFRAME" : (captureKind_ == 2 ? "C:\\CAMTEXT" : "C:\\CAMPATCH");
  SceneGames_K* games = SceneGames_K::Get();
  captureFile_.Sprintf("%s_%s.TGA", prefix, games ? games->GetGameName(game_) : "");
  // CaptureStart does not clear the clock, so it is wrapped here: 130 is kept as 10.
  captureTime_ = std::fmod(captureTime_, 60.0f);
  capturing_ = 0;
}
