/*
 * Turns animation numbers into playback on the node's skeleton. UseNode makes the player and, if
 * flagged, a sequence player that drives it, then finds the animation class. A number is looked up
 * in that class by GetAnimation, wrapped by Request and handed to the sequence player, or by Play
 * straight to the player when there is none. UseNode has to run before RegisterWithGame, which
 * starts animation 0 and declares the player to the scene's games. UnRegisterFromGame withdraws
 * both and drops the handles.
 */
#include "engine/agents/AnimatedAgent_K.h"

#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/scene/SceneGames_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/Material_K.h"

ABC_CategoryList AnimatedAgent_K::categories;

BaseObject_K* AnimatedAgent_K::NewObject() { return NewObjectOf<AnimatedAgent_K>(); }

void AnimatedAgent_K::InitClass() {
  AnimatedMsgAgent_K::InitClass();
  AnimatedAgent_K temp;
}

// AF_MIX_SEQUENCE is left out, so the default is a plain SequenceAnim_K. kSoundClassFromNode makes
// Agent_K::UseNode look up the sound class as well.
AnimatedAgent_K::AnimatedAgent_K() { classFlags |= AF_PLAYS_ANIMATIONS | AF_SEQUENCE | AF_SKEL_COLLISION | kSoundClassFromNode; }

AnimatedAgent_K::~AnimatedAgent_K() = default;

void AnimatedAgent_K::Init() {
  AnimatedMsgAgent_K::Init();
  collisionAction_ = 0;
}

bool AnimatedAgent_K::MarkHandles() {
  if (!AnimatedMsgAgent_K::MarkHandles()) return false;
  if (PlayAnim_K* p = playAnim_.GetPtr()) p->MarkHandles();
  if (SequenceAnim_K* s = sequence_.GetPtr()) s->MarkHandles();
  return true;
}

// Only the player is switched off; the sequence player and its requests are left as they are.
void AnimatedAgent_K::Suspend() {
  if (classFlags & AF_KEEP_PLAYER_ON_SUSPEND) return;
  if (PlayAnim_K* p = playAnim_.GetPtr()) p->Deactivate();
}

void AnimatedAgent_K::Restore() {
  if (classFlags & AF_NO_PLAYER_ON_RESTORE) return;
  if (PlayAnim_K* p = playAnim_.GetPtr()) p->Activate();
}

// The default animation is started last, after the sequence player and the player have been reset,
// so that neither reset acts on the new request.
void AnimatedAgent_K::Reset() {
  AnimatedMsgAgent_K::Reset();
  SetCollisionMessageAction(0);
  if (SequenceAnim_K* s = sequence_.GetPtr()) s->ResetSeqMan(-1, true);
  if (PlayAnim_K* p = playAnim_.GetPtr()) p->Reset();
  PlayDefault();
}

void AnimatedAgent_K::UseNode(Node_KHdl& node) {
  // The base call stores the node in node_, which the lines below read back.
  AnimatedMsgAgent_K::UseNode(node);
  Node_K* n = node_.GetPtr();
  if (!(classFlags & AF_PLAYS_ANIMATIONS) || !n || !(n->GetFlag() & kAnimatedNode) || !gCore->ClassMgr) return;
  // A second node makes new players; the old ones go with the next sweep.
  playAnim_ = gCore->ClassMgr->NewObject("PlayAnim_K");
  sequence_ = SequenceAnim_KHdl();
  // 0x200 alone gives SequenceAnim_K, 0x300 gives SequenceMixAnim_K, and 0x100 without 0x200 gives
  // no sequence player at all.
  if (classFlags & AF_SEQUENCE) {
    sequence_ = gCore->ClassMgr->NewObject((classFlags & AF_MIX_SEQUENCE) ? "SequenceMixAnim_K" : "SequenceAnim_K");
    if (SequenceAnim_K* s = sequence_.GetPtr()) {
      s->SetResourceManipulator(playAnim_);
      s->SetAgent(GetHandle());
    }
  }
  if (const Object_K* object = n->GetObject(); object && gCore->AnimationMgr) {
    long row = -1;
    // The row is stored only when the lookup succeeds, so a class set earlier through SetAnimClass
    // survives a failed one.
    if (gCore->AnimationMgr->GetClassID(object->GetName(), gCore->ClassMgr->GetRecName(object->GetHandle()), row,
                                       false))
      animClass_ = row;
  }
  if (PlayAnim_K* p = playAnim_.GetPtr()) p->SetNode(node_);
}

void AnimatedAgent_K::RegisterWithGame(Game_KHdl& game) {
  AnimatedMsgAgent_K::RegisterWithGame(game);
  // Played before the game is tested, so the default animation starts even when there is no game
  // to declare to.
  PlayDefault();
  SceneGames_K* games = SceneGames_K::Get();
  if (!games || game.IsNull()) return;
  if (playAnim_.IsValid()) games->DeclareSkelManipulator(game, playAnim_, true);
  games->DeclareNodeManipulator(game, node_, true);
}

void AnimatedAgent_K::UnRegisterFromGame(Game_KHdl& game) {
  // Withdrawn before the base call, because that call clears node_ and the games need the same
  // handles that were declared.
  if (SceneGames_K* games = SceneGames_K::Get(); games && !game.IsNull()) {
    if (playAnim_.IsValid()) games->DeclareSkelManipulator(game, playAnim_, false);
    games->DeclareNodeManipulator(game, node_, false);
  }
  AnimatedMsgAgent_K::UnRegisterFromGame(game);
  playAnim_ = PlayAnim_KHdl();
  sequence_ = SequenceAnim_KHdl();
}

// Zero stands for no message: the answer is then false and id keeps the caller's value.
bool AnimatedAgent_K::GetCollisionMessageAction(int& id) {
  if (collisionAction_ == 0) return false;
  id = collisionAction_;
  return true;
}

// Gives a null handle when no class was found (-1), when there is no manager, or when the class
// has no valid animation at that index. Callers test only IsValid.
Animation_KHdl AnimatedAgent_K::GetAnimation(long index) const {
  if (animClass_ == -1 || !gCore->AnimationMgr) return Animation_KHdl();
  const Animation_KHdl anim(gCore->AnimationMgr->GetObjectInClass(animClass_, static_cast<int32_t>(index)));
  return anim.IsValid() ? anim : Animation_KHdl();
}

SeqAnim_K AnimatedAgent_K::Request(const Animation_KHdl& anim, long msgId, float param, bool blend) {
  SeqAnim_K r;
  r.animation = anim;
  r.endMessage = static_cast<int32_t>(msgId);
  r.endParam = param;
  r.blend = blend ? 1 : 0;
  return r;
}

// SetAnim(3, 1) sends animation 3 to slot 1 of the sequence player, blended and with end message
// 0. Without a sequence player the same call plays it on slot 0 of the player. An unknown index
// changes nothing, so the current animation goes on.
void AnimatedAgent_K::Play(long index, long slot, bool blend) {
  const Animation_KHdl anim = GetAnimation(index);
  if (!anim.IsValid()) return;
  if (SequenceAnim_K* s = sequence_.GetPtr()) {
    s->SetSeq(Request(anim, 0, 0.0f, blend), slot);
  } else if (PlayAnim_K* p = playAnim_.GetPtr()) {
    // The player alone plays on its base slot whatever slot was asked.
    p->SetAnim(anim, 0, blend, 0.0f);
  }
}

void AnimatedAgent_K::PlayDefault() { Play(0, 0, true); }

void AnimatedAgent_K::SetAnim(long index, long slot) { Play(index, slot, true); }

void AnimatedAgent_K::SetAnimNoSmooth(long index, long slot) { Play(index, slot, false); }

long AnimatedAgent_K::SetAnimAndMsg(long index, long msgId, long slot, float param) {
  return SetAnimHdlAndMsg(GetAnimation(index), msgId, slot, param);
}

// Unlike Play, this has no fallback to the bare player, since the end message travels in the
// sequence request. It answers 0 when nothing was requested, and then no end message comes from
// this call.
long AnimatedAgent_K::SetAnimHdlAndMsg(const Animation_KHdl& anim, long msgId, long slot, float param) {
  SequenceAnim_K* s = sequence_.GetPtr();
  if (!s || !anim.IsValid()) return 0;
  s->SetSeq(Request(anim, msgId, param, true), slot);
  return 1;
}

void AnimatedAgent_K::AddAnim(long index, long slot) { AddAnimAndMsg(index, 0, slot, 0.0f); }

long AnimatedAgent_K::AddAnimAndMsg(long index, long msgId, long slot, float param) {
  SequenceAnim_K* s = sequence_.GetPtr();
  const Animation_KHdl anim = GetAnimation(index);
  if (!s || !anim.IsValid()) return 0;
  s->AddSeq(Request(anim, msgId, param, true), slot);
  return 1;
}

// Message 0 and parameter 0 are passed, so a caller that needs an end message has to use
// AddAnimAndMsg or SetAnimAndMsg.
long AnimatedAgent_K::SetNextAnim(long index, long slot) {
  SequenceAnim_K* s = sequence_.GetPtr();
  const Animation_KHdl anim = GetAnimation(index);
  if (!s || !anim.IsValid()) return 0;
  s->SetNextSeq(Request(anim, 0, 0.0f, true), slot);
  return 1;
}

// The caller's request goes through unchecked: here 1 means only that a sequence player exists,
// not that the animation is valid.
long AnimatedAgent_K::SetSeq(const SeqAnim_K& request, long slot) {
  SequenceAnim_K* s = sequence_.GetPtr();
  if (!s) return 0;
  s->SetSeq(request, slot);
  return 1;
}

void AnimatedAgent_K::ClearAnim(long slot, bool flag) {
  if (SequenceAnim_K* s = sequence_.GetPtr()) s->ResetSeqMan(slot, flag);
}

// Slot -1 addresses all slots, as in Reset.
void AnimatedAgent_K::ClearAllAnims(bool flag) { ClearAnim(-1, flag); }

// The colour is written into the material object the skeleton refers to, not into this agent. A
// missing player or skeleton, or an index outside the material list, leaves everything unchanged.
void AnimatedAgent_K::SetMaterialDefColor(const Vec3f& color, long index) {
  PlayAnim_K* p = playAnim_.GetPtr();
  if (!p || !gCore->ClassMgr) return;
  auto* skel = dynamic_cast<Skel_K*>(gCore->ClassMgr->GetPtr(p->GetSkel()));
  if (!skel || index < 0 || index >= skel->GetMaterials().GetSize()) return;
  if (auto* m = dynamic_cast<Material_K*>(gCore->ClassMgr->GetPtr(skel->GetMaterials()[index]))) m->SetDiffuse(color);
}
