#include "engine/render/MaterialAnim_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

MaterialAnim_K* MaterialAnim_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<MaterialAnim_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* MaterialAnim_K::NewObject() { return NewObjectOf<MaterialAnim_K>(); }

bool MaterialAnim_K::MarkHandles() {
  if (!ResourceObject_K::MarkHandles()) return false;
  if (!material_.IsNull()) gCore->ClassMgr->MarkHandles(material_);
  return true;
}

void MaterialAnim_K::DoStart() {
  constexpr uint8_t kFinishedOnce = MA_FINISHED | MA_PLAY_ONCE;
  // A finished play-once animation restarts only without the no-restart
  // bit; any other restarts only when stopped.
  const bool finishedOnce = (flags_ & kFinishedOnce) == kFinishedOnce;
  const bool restart = finishedOnce ? !(flags_ & MA_NO_RESTART) : !IsPlaying();
  if (!restart) return;
  time_ = 0.0f;
  flags_ = static_cast<uint8_t>((flags_ | MA_PLAYING) & ~MA_FINISHED);
}

void MaterialAnim_K::Reset() {
  time_ = 0.0f;
  flags_ &= MA_PLAY_ONCE | MA_NO_RESTART | MA_AUTO_START;
  if ((flags_ & MA_AUTO_START) && duration_ != 0.0f) flags_ |= MA_PLAYING;
}
