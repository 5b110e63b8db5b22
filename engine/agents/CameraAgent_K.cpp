#include "engine/agents/CameraAgent_K.h"

#include <cstdio>

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/scene/CameraEngineZone_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/SceneGames_K.h"
#include "engine/scene/World_K.h"

ABC_CategoryList CameraAgent_K::categories;

namespace {

Manipulator_K* AsManipulator(const BaseObject_KHdl& h) { return dynamic_cast<Manipulator_K*>(ResolveHandle_K(h)); }

}  // namespace

BaseObject_K* CameraAgent_K::NewObject() { return NewObjectOf<CameraAgent_K>(); }

void CameraAgent_K::InitClass() {
  Agent_K::InitClass();
  CameraAgent_K temp;
  temp.DeclareBehavior(Behavior_K(&CameraAgent_K::CameraAgentSuspend));
}

CameraAgent_K::CameraAgent_K() { classFlags |= CAF_OWN_MANIPULATOR; }

CameraAgent_K::~CameraAgent_K() { effects_.Flush(); }

void CameraAgent_K::Init() {
  Agent_K::Init();
  ClassManager_K* cm = gCore->ClassMgr;
  if (!(classFlags & CAF_OWN_MANIPULATOR) || !cm) return;
  // Until the camera engine can be built the agent runs without a
  // manipulator, quietly: every game's cameras would report it.
  const Name_K engine("CameraEngineZone_K");
  const long i = cm->GetClassIndex(engine);
  if (i >= 0 && cm->GetClassDesc(i).factory) cameraManip_ = cm->NewObject(engine);
}

void CameraAgent_K::SetViewport(long viewport) {
  viewport_ = viewport;
  if (auto* engine = dynamic_cast<CameraEngine_K*>(ResolveHandle_K(cameraManip_))) engine->SetViewport(viewport);
}

void CameraAgent_K::SetLodMove(LodMove_KHdl& mover) {
  lodMove_ = mover;
  if (auto* engine = dynamic_cast<CameraEngine_K*>(ResolveHandle_K(cameraManip_))) engine->SetLodMove(mover);
}

void CameraAgent_K::InterpMessage(int msg, float param) {
  if (auto* engine = dynamic_cast<CameraEngineZone_K*>(ResolveHandle_K(cameraManip_))) engine->InterpMessage(msg, param);
}

bool CameraAgent_K::MarkHandles() {
  if (!Agent_K::MarkHandles()) return false;
  for (long i = 0; i < effects_.GetSize(); ++i)
    if (ParticlesAgent_K* fx = effects_[i].GetPtr()) fx->MarkHandles();
  if (BaseObject_K* m = ResolveHandle_K(cameraManip_)) m->MarkHandles();
  return true;
}

void CameraAgent_K::Reset() {
  if (Manipulator_K* m = AsManipulator(cameraManip_)) m->Reset();
}

void CameraAgent_K::RegisterWithGame(Game_KHdl& game) {
  Agent_K::RegisterWithGame(game);
  auto* engine = dynamic_cast<CameraEngine_K*>(ResolveHandle_K(cameraManip_));
  if (!engine) return;
  engine->SetGame(game);
  SceneGames_K* games = SceneGames_K::Get();
  SystemDatas_K* sd = gCore->SystemDatas;
  if (!games || game.IsNull() || !sd) return;
  for (long n = 0; n < kNbEffects; ++n) {
    char text[32];
    std::snprintf(text, sizeof text, "FX_VP_%ld", n);
    const Name_K name(text);
    if (!sd->GetObjectByName(name, OBJ_TYPE_PARTICLES).IsValid()) continue;
    const ParticlesAgent_KHdl h(games->CreateAgentForSystemObject(game, name, Name_K("ParticlesAgent_K"),
                                                                  BaseObject_KHdl(), kEffectNodeFlag, 0));
    ParticlesAgent_K* fx = h.GetPtr();
    if (!fx) continue;
    effects_.Add(h);
    fx->Suspend();
    // The game's own suspension and restoration pass the effect by: it
    // follows its camera.
    fx->classFlags |= CAF_NEVER_SUSPENDED | CAF_NEVER_RESTORED;
    if (World_K* w = games->GetWorld(game).GetPtr()) w->NoFrustrumClipping(fx->GetNode(), true);
    if (Node_K* node = fx->GetNode().GetPtr()) node->Hide(false);
  }
}

void CameraAgent_K::UnRegisterFromGame(Game_KHdl& game) {
  Agent_K::UnRegisterFromGame(game);
  if (SceneGames_K* games = SceneGames_K::Get(); games && !game.IsNull())
    for (long i = 0; i < effects_.GetSize(); ++i) games->DeleteAgentOfSystemObject(game, effects_[i]);
  effects_.Flush();
}

void CameraAgent_K::FxPause() {
  for (long i = 0; i < effects_.GetSize(); ++i)
    if (ParticlesAgent_K* fx = effects_[i].GetPtr()) fx->Pause();
}

void CameraAgent_K::FxResume() {
  for (long i = 0; i < effects_.GetSize(); ++i)
    if (ParticlesAgent_K* fx = effects_[i].GetPtr()) fx->Resume();
}

void CameraAgent_K::FxRestore(bool show) {
  for (long i = 0; i < effects_.GetSize(); ++i) {
    ParticlesAgent_K* fx = effects_[i].GetPtr();
    if (!fx) continue;
    fx->classFlags = (fx->classFlags | CAF_NEVER_SUSPENDED) & ~static_cast<uint32_t>(CAF_NEVER_RESTORED);
    fx->Restore();
    fx->Resume();
    Node_K* node = fx->GetNode().GetPtr();
    if (!node) continue;
    if (ObjectDatas_K* d = node->GetObjectDatas()) {
      uint32_t flags = d->GetFlags() | kHiddenInViewports;
      // Shown in this camera's viewport only; a camera of no viewport (or of
      // one the bits cannot name) shows it nowhere.
      if (viewport_ >= 0 && viewport_ < 32) flags &= ~(kHiddenInViewport << viewport_);
      d->SetFlags(flags);
    }
    if (show) node->UnHide(false);
  }
}

void CameraAgent_K::Suspend() {
  if (classFlags & CAF_NEVER_SUSPENDED) return;
  if (Manipulator_K* m = AsManipulator(cameraManip_)) m->Deactivate();
  for (long i = 0; i < effects_.GetSize(); ++i) {
    ParticlesAgent_K* fx = effects_[i].GetPtr();
    if (!fx) continue;
    fx->classFlags = (fx->classFlags | CAF_NEVER_RESTORED) & ~static_cast<uint32_t>(CAF_NEVER_SUSPENDED);
    fx->Suspend();
    if (Node_K* node = fx->GetNode().GetPtr()) node->Hide(false);
  }
  Deactivate();
}

void CameraAgent_K::Restore() {
  if (classFlags & CAF_NEVER_RESTORED) return;
  if (Manipulator_K* m = AsManipulator(cameraManip_)) m->Activate();
  FxRestore(true);
  Activate();
}

long CameraAgent_K::CameraAgentSuspend(behavior_state_type code, ABC_Behavior* rec) {
  return BehaviorFrame(Behavior_K(&CameraAgent_K::CameraAgentSuspend), code, rec, {}, nullptr, 0,
                       [&](long c) -> long {
                         switch (c) {
                           case BS_CAN_START: return 2;
                           case BS_IS_FINISHED: return 2;
                           case BS_STEP_WAIT: return Message(MSG_RTC_STARTED) ? 1 : 0;
                           case BS_STEP_DO: {
                             // The viewport is the parameter truncated; one
                             // that no viewport number can be names none.
                             const float p = GetMsgParam();
                             if (!(p > -2147483648.0f && p < 2147483648.0f)) return kBehaviorUnhandled;
                             if (static_cast<long>(p) != viewport_) return kBehaviorUnhandled;
                             const auto* sender = dynamic_cast<ABC_Agent*>(ResolveHandle_K(GetMsgSender()));
                             if (sender && (sender->GetClassFlags() & CAF_SENDER_NO_CAMERA)) return kBehaviorUnhandled;
                             Suspend();
                             return kBehaviorUnhandled;
                           }
                           default: return kBehaviorUnhandled;
                         }
                       });
}
