/*
 * Plays keyframe tracks onto one material. Load reads the tracks and the material link, EndLoad
 * resolves the links, and AfterEndLoad registers the animation with the material manager. From
 * then on Update advances the clock and passes it to SetAnimTime, which samples the tracks that
 * have keys and writes the results into the material. DoStart, Reset and Update share the clock
 * and the playing and finished bits in flags_.
 */
#include "engine/render/MaterialAnim_K.h"

#include <cmath>

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/MaterialManager_K.h"
#include "engine/scene/RecordCursor_K.h"

// Null for a null handle, without a class manager, or when the object is of another class.
MaterialAnim_K* MaterialAnim_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<MaterialAnim_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* MaterialAnim_K::NewObject() { return NewObjectOf<MaterialAnim_K>(); }

MaterialAnim_K::~MaterialAnim_K() { FlushTracks(); }

void MaterialAnim_K::FlushTracks() {
  texture_.Flush();
  offset_.Flush();
  scale_.Flush();
  angle_.Flush();
  color_.Flush();
  color2_.Flush();
  alpha_.Flush();
  paramsA_.Flush();
  paramsB_.Flush();
  wordA_.Flush();
  renderFlags_.Flush();
  wordB_.Flush();
}

// The read order is the record's layout: flags byte, length, twelve tracks, then the material
// link. The chained && stops at the first track that refuses.
void MaterialAnim_K::Load(void** cursor) {
  ResourceObject_K::Load(cursor);
  RecordCursor_K in(cursor);
  flags_ = in.U8();
  duration_ = in.F32();
  const char* owner = GetDebugRscName();
  // Each track reports its own refusal; the rest of the record is then
  // of unknown shape and is not read.
  bool ok = in.ok && texture_.Load(cursor, owner) && offset_.Load(cursor, owner) && scale_.Load(cursor, owner) &&
            angle_.Load(cursor, owner) && color_.Load(cursor, owner) && color2_.Load(cursor, owner) &&
            alpha_.Load(cursor, owner) && paramsA_.Load(cursor, owner) && paramsB_.Load(cursor, owner) &&
            wordA_.Load(cursor, owner) && renderFlags_.Load(cursor, owner) && wordB_.Load(cursor, owner);
  if (ok) {
    material_ = in.Link();
    ok = in.ok;
  }
  if (ok) return;
  ConsoleSink_K::PrintErrorString(0, "MaterialAnim_K %s: the record does not hold together; the animation is left without tracks",
                              owner);
  // Tracks that did load are dropped too, so a half-read animation never plays.
  FlushTracks();
  material_ = Material_KHdl();
  const unsigned long left = in.Room();
  // Moves past the unread remainder so that the cursor does not stay in the middle of a broken
  // record; ~0ul is no usable distance, and the cursor is then left alone.
  if (left != ~0ul) *cursor = static_cast<unsigned char*>(*cursor) + left;
}

void MaterialAnim_K::EndLoad() {
  ResourceObject_K::EndLoad();
  texture_.UpdateLinks();
  if (gCore->ClassMgr)
    gCore->ClassMgr->UpdateLink(material_);
  else
    material_.SetNull();
}

void MaterialAnim_K::AfterEndLoad() {
  if (gCore->MaterialMgr) gCore->MaterialMgr->AddMaterialAnim(GetHandle());
}

bool MaterialAnim_K::MarkHandles() {
  if (!ResourceObject_K::MarkHandles()) return false;
  texture_.MarkHandles();
  if (!material_.IsNull() && gCore->ClassMgr) gCore->ClassMgr->MarkHandles(material_);
  return true;
}

void MaterialAnim_K::Clone(MaterialAnim_KHdl& out) {
  // Cleared first, so that a failure below hands back a null handle.
  out = MaterialAnim_KHdl();
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return;
  MaterialAnim_K* copy = MaterialAnim_KHdl(cm->NewObject(Name_K("MaterialAnim_K"), GetName())).GetPtr();
  if (!copy) return;
  out = copy->GetHandle();
  copy->SetName(GetName(), false);
  // The copy gets its own clone of the material, so that playing one animation does not write into
  // the other's target.
  if (Material_K* m = material_.GetPtr()) m->Clone(copy->material_);
  copy->offset_ = offset_;
  copy->scale_ = scale_;
  copy->angle_ = angle_;
  copy->color_ = color_;
  copy->color2_ = color2_;
  copy->alpha_ = alpha_;
  copy->paramsA_ = paramsA_;
  copy->paramsB_ = paramsB_;
  copy->wordA_ = wordA_;
  copy->renderFlags_ = renderFlags_;
  copy->wordB_ = wordB_;
  copy->flags_ = flags_;
  // Clock and flags go along: a copy of a playing animation carries on from the same point.
  copy->time_ = time_;
  copy->duration_ = duration_;
}

// Writes the tracks' values at time t into the material without touching the clock or the flags. A
// track without keys leaves its property alone, and the others hand the current value to GetValue
// as the starting one.
void MaterialAnim_K::SetAnimTime(float t) {
  Material_K* m = material_.GetPtr();
  if (!m) return;  // a target missing from the data: nothing to write to
  if (offset_.GetNbKeys()) {
    Vec2f v = m->GetTexOffset();
    offset_.GetValue(t, v, 1);
    m->SetTexOffset(v);
  }
  if (scale_.GetNbKeys()) {
    Vec2f v = m->GetTexScale();
    scale_.GetValue(t, v, 1);
    m->SetTexScale(v);
  }
  if (angle_.GetNbKeys()) {
    float a = m->GetTexAngle();
    angle_.GetValue(t, a, 1);
    m->SetTexAngle(a);
  }
  if (color_.GetNbKeys()) {
    Vec3f c = m->GetDiffuse();
    color_.GetValue(t, c, 1);
    m->SetDiffuse(c);
  }
  if (color2_.GetNbKeys()) {
    Vec3f c = m->GetEmissive();
    color2_.GetValue(t, c, 1);
    m->SetEmissive(c);
  }
  if (paramsA_.GetNbKeys()) paramsA_.GetValue(t, m->GetParamsA(), 1);
  if (paramsB_.GetNbKeys()) {
    paramsB_.GetValue(t, m->GetParams(), 1);
    // The keys hold x in hundredths: 50 becomes 0.5. The division is done in place, so it relies
    // on GetValue having just written x; otherwise each call would shrink it again.
    m->GetParams().x /= 100.0f;
  }
  if (wordA_.GetNbKeys()) {
    unsigned long w = m->GetWordA();
    wordA_.GetValue(t, w, 1);
    m->SetWordA(static_cast<uint32_t>(w));
  }
  if (wordB_.GetNbKeys()) {
    unsigned long w = m->GetWordB();
    wordB_.GetValue(t, w, 1);
    m->SetWordB(static_cast<uint32_t>(w));
  }
  // The texture, the opacity and the render flags change what the material
  // derives from them.
  bool changed = false;
  if (texture_.GetNbKeys()) {
    BaseObject_KHdl h = m->GetBitmap(0);
    texture_.GetValue(t, h, 1);
    m->StoreBitmap(h, 0);
    changed = true;
  }
  if (alpha_.GetNbKeys()) {
    float a = m->GetOpacity();
    alpha_.GetValue(t, a, 1);
    m->StoreOpacity(a);
    changed = true;
  }
  if (renderFlags_.GetNbKeys()) {
    unsigned long f = m->GetRenderFlags();
    renderFlags_.GetValue(t, f, 1);
    m->SetRenderFlags(static_cast<uint32_t>(f));
    changed = true;
  }
  // One call covers all three, after the last of them is stored.
  if (changed) m->Changed();
  m->UpdateTMatrix();
}

void MaterialAnim_K::Update(float dt) {
  if (!IsPlaying()) return;
  time_ += dt;
  // With a length of 2, a time of 1.9 and a step of 0.3, the clock reaches 2.2: a play-once
  // animation stops at 2 and still writes its last values below, a looping one goes on from 0.2.
  if (time_ > duration_ && (flags_ & MA_PLAY_ONCE)) {
    time_ = duration_;
    flags_ = static_cast<uint8_t>((flags_ | MA_FINISHED) & ~MA_PLAYING);
  } else if (!(duration_ > 0.0f)) {
    // Without a length there is no pass to wrap around: the time stays at
    // the start.
    time_ = 0.0f;
  } else if (time_ > duration_) {
    // As many whole passes as fit are taken off; an exact multiple ends at
    // the end of a pass, as subtracting one pass at a time would.
    time_ = std::fmod(time_, duration_);
    // A time of 4 with a length of 2 leaves a remainder of 0 and becomes 2, not 0.
    if (time_ == 0.0f) time_ = duration_;
  }
  SetAnimTime(time_);
  // The user is told only after the material holds the new values.
  if (Material_K* m = material_.GetPtr())
    if (MaterialUser_K* user = m->GetUser()) user->Update(m);
}

void MaterialAnim_K::DoStart() {
  // A finished play-once animation restarts only without the no-restart
  // bit; any other restarts only when stopped.
  const bool restart = (flags_ & 0xE) == 6 || (!IsPlaying() && (flags_ & 0x6) != 6);
  if (!restart) return;
  time_ = 0.0f;
  flags_ = static_cast<uint8_t>((flags_ | MA_PLAYING) & ~MA_FINISHED);
}

// Puts the material back to the values at time 0 and keeps only the three setting bits, which
// drops playing and finished. An auto-start animation then plays again at once, unless its length
// is zero.
void MaterialAnim_K::Reset() {
  SetAnimTime(0.0f);
  time_ = 0.0f;
  const bool autoStart = (flags_ & MA_AUTO_START) != 0;
  flags_ &= MA_PLAY_ONCE | MA_NO_RESTART | MA_AUTO_START;
  if (autoStart && duration_ != 0.0f) flags_ |= MA_PLAYING;
}
