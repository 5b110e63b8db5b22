/*
 * Lends out effect agents from a pool instead of making one for each request. GetParticlesAgent
 * first looks for the record that already serves the same asker, then for a free one of the
 * effect, and only then makes an agent; the play calls reach it through Start, after Running where
 * a restart is not wanted. Update ages the records in use and frees those not renewed in time, so
 * a lasting effect must be asked for repeatedly. Freeing parks the agent and clears the asker but
 * leaves the record in place, so indexes stay valid.
 */
#include "game/core/GameParticleMgr_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/Random_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/program/Game_K.h"

const GameParticlesEffect_G effects[] = {
    {"FX_RunGrass", {}}, {"FX_Slide", {}}, {"FX_RunEarth", {}}, {"FX_RunEarthMouse", {}}, {nullptr, {}}};

const long GameParticleMgr_G::RandNodes[15] = {81, 77, 80, 76, 79, 75, 88, 84, 89, 85, 90, 86, 70, 71, 83};

namespace {

// A free agent waits paused, following nothing.
void Park(ParticlesAgent_K* a) {
  a->Follow(nullptr, nullptr, -1);
  a->Pause();
}

}  // namespace

BaseObject_K* GameParticleMgr_G::NewObject() { return NewObjectOf<GameParticleMgr_G>(); }

GameParticleMgr_G::~GameParticleMgr_G() {
  records_.Flush();
  failed_.Flush();
}

void GameParticleMgr_G::SetGame(const Game_KHdl& game) {
  ObjectGame_K::SetGame(game);
  failed_.Flush();
  if (records_.GetSize() > 0) {
    FreeAll();
    return;
  }
  // Four names in three copies make 12 parked agents when all succeed. After a first failure the
  // other copies of that name return at once.
  for (const GameParticlesEffect_G* e = effects; e->name; ++e)
    for (long i = 0; i < kPreloadCopies; ++i) AddParticlesAgent(Name_K(e->name));
}

void GameParticleMgr_G::Reset() {
  failed_.Flush();
  FreeAll();
}

void GameParticleMgr_G::FreeAll() {
  for (long i = 0; i < records_.GetSize(); ++i) FreeParticle(i, false);
}

// Makes an agent for the effect and parks it in a new record. A name that fails, even for want of
// a game, is remembered and not tried again until SetGame or Reset empties the list.
long GameParticleMgr_G::AddParticlesAgent(const Name_K& name) {
  for (long i = 0; i < failed_.GetSize(); ++i)
    if (failed_[i] == name) return -1;
  Game_K* game = Game_KHdl(game_).GetPtr();
  const Agent_KHdl made = game ? game->CreateAgentForSystemObject(name, Name_K("ParticlesAgent_K"), Node_KHdl(),
                                                                  0x4000000, 0)
                               : Agent_KHdl();
  auto* a = dynamic_cast<ParticlesAgent_K*>(made.GetPtr());
  if (!a) {
    // An agent of another class made under that name is given back.
    if (game && made.GetPtr()) game->DeleteAgentOfSystemObject(made);
    failed_.Add(name);
    return -1;
  }
  ParticlesBuffer_K r;
  r.agent = ParticlesAgent_KHdl(a->GetHandle());
  const long index = records_.Add(r);
  // The keep-player flag is off for this first suspend alone and set again for the later ones.
  a->classFlags &= ~ParticlesAgent_K::PAF_KEEP_PLAYER_ON_SUSPEND;
  a->Suspend();
  a->classFlags |= ParticlesAgent_K::PAF_KEEP_PLAYER_ON_SUSPEND | ParticlesAgent_K::PAF_NO_PLAYER_ON_RESTORE;
  Park(a);
  return index;
}

bool GameParticleMgr_G::Plays(const ParticlesBuffer_K& r, const Name_K& name) {
  const ParticlesAgent_K* a = r.agent.GetPtr();
  return a && a->GetParticlesName().id == name.id;
}

// The message is not compared, so stopping an effect frees the asker's records under every
// message; FindParticlesAgent tests it separately.
bool GameParticleMgr_G::SameAsker(const ParticlesBuffer_K& r, const ParticlesRequest_G& q) {
  return r.node == q.node && r.skel == q.skel && r.bone == q.bone && r.randomBone == q.randomBone;
}

void GameParticleMgr_G::Take(ParticlesBuffer_K& r, const ParticlesRequest_G& q) {
  r.node = q.node;
  r.skel = q.skel;
  r.bone = q.bone;
  r.randomBone = q.randomBone;
  r.message = q.message;
  r.timer = 0.0f;
}

// Also claims what it finds. The asker's own record is searched for through the whole pool first:
// with record 0 free and record 3 already serving this request, 3 is renewed and 0 stays free.
ParticlesAgent_KHdl GameParticleMgr_G::FindParticlesAgent(const ParticlesRequest_G& q) {
  for (long i = 0; i < records_.GetSize(); ++i) {
    ParticlesBuffer_K& r = records_[i];
    if (SameAsker(r, q) && r.message == q.message && Plays(r, q.name)) {
      r.timer = 0.0f;
      return r.agent;
    }
  }
  for (long i = 0; i < records_.GetSize(); ++i) {
    ParticlesBuffer_K& r = records_[i];
    if (r.IsFree() && Plays(r, q.name)) {
      Take(r, q);
      return r.agent;
    }
  }
  return ParticlesAgent_KHdl();
}

ParticlesAgent_KHdl GameParticleMgr_G::GetParticlesAgent(const ParticlesRequest_G& q) {
  const ParticlesAgent_KHdl found = FindParticlesAgent(q);
  if (found.GetPtr()) return found;
  const long i = AddParticlesAgent(q.name);
  if (i < 0) return ParticlesAgent_KHdl();
  Take(records_[i], q);
  return records_[i].agent;
}

// Accepts only records without skeleton, bone or message, the kind Start makes. Finding one
// restarts its timer, so a caller that repeats its request keeps the effect alive.
ParticlesAgent_K* GameParticleMgr_G::Running(const Name_K& effect, Node_K* node) {
  for (long i = 0; i < records_.GetSize(); ++i) {
    ParticlesBuffer_K& r = records_[i];
    if (r.node == node && !r.skel && !r.bone && !r.randomBone && r.message == 0 && Plays(r, effect)) {
      r.timer = 0.0f;
      return r.agent.GetPtr();
    }
  }
  return nullptr;
}

ParticlesAgent_K* GameParticleMgr_G::Start(const Name_K& effect, Node_K* node) {
  ParticlesRequest_G q;
  q.node = node;
  q.name = effect;
  ParticlesAgent_K* a = GetParticlesAgent(q).GetPtr();
  if (!a) return nullptr;
  // The flag is lifted just for this Restore, which would otherwise bring the agent back without
  // its player.
  a->classFlags &= ~ParticlesAgent_K::PAF_NO_PLAYER_ON_RESTORE;
  a->Restore();
  a->classFlags |= ParticlesAgent_K::PAF_KEEP_PLAYER_ON_SUSPEND | ParticlesAgent_K::PAF_NO_PLAYER_ON_RESTORE;
  return a;
}

bool GameParticleMgr_G::PlayParticle(const Name_K& effect, Node_K* node, bool restart, const Vec3f* position,
                                     long boneIndex, Skel_K* skel) {
  if (!restart) {
    if (ParticlesAgent_K* a = Running(effect, node)) {
      if (position) a->SetPos(*position);
      return true;
    }
  }
  ParticlesAgent_K* a = Start(effect, node);
  if (!a) return false;
  // A position wins over a bone, and a bone index counts only with a skeleton. Neither is stored
  // in the record, which knows just the node.
  if (position)
    a->SetPos(*position);
  else if (boneIndex >= 0 && skel)
    a->Follow(node, skel, boneIndex);
  else
    a->Follow(node, nullptr, -1);
  a->Replay();
  return true;
}

bool GameParticleMgr_G::PlayParticleOriented(const Name_K& effect, Node_K* node, bool restart,
                                             const Vec3f* position, const Quat* rotation) {
  ParticlesAgent_K* a = restart ? nullptr : Running(effect, node);
  const bool running = a != nullptr;
  if (!a) a = Start(effect, node);
  if (!a) return false;
  // A running agent is moved only when a position is given, and a rotation without a position has
  // no effect.
  if (position) {
    if (rotation)
      a->SetPosAndRot(*position, *rotation);
    else
      a->SetPos(*position);
  } else if (!running) {
    a->Follow(node, nullptr, -1);
  }
  if (!running) a->Replay();
  return true;
}

// The result must match the record's asker exactly: effects begun by PlayParticle are found with a
// null skeleton, since their records hold none.
ParticlesRequest_G GameParticleMgr_G::ByName(const Name_K& effect, Node_K* node, Skel_K* skel,
                                             long boneIndex) const {
  ParticlesRequest_G q;
  q.node = node;
  q.skel = skel;
  q.name = effect;
  if (skel && boneIndex != -1) q.bone = skel->GetBoneNode(boneIndex);
  return q;
}

void GameParticleMgr_G::KillParticle(const Name_K& effect, Node_K* node, Skel_K* skel, long boneIndex) {
  KillParticlesAgent(ByName(effect, node, skel, boneIndex));
}

void GameParticleMgr_G::StopParticle(const Name_K& effect, Node_K* node, Skel_K* skel, long boneIndex) {
  FreeParticlesAgent(ByName(effect, node, skel, boneIndex));
}

// A record whose agent is gone is left as it is; Plays refuses it, so no request can receive it.
void GameParticleMgr_G::FreeParticle(long index, bool reset) {
  if (index < 0 || index >= records_.GetSize()) return;
  ParticlesBuffer_K& r = records_[index];
  ParticlesAgent_K* a = r.agent.GetPtr();
  if (!a) return;
  r.node = nullptr;
  r.skel = nullptr;
  r.bone = nullptr;
  r.randomBone = false;
  r.message = 0;
  Park(a);
  if (reset) a->Reset();
}

void GameParticleMgr_G::KillParticleOnNode(Node_K* node) {
  for (long i = 0; i < records_.GetSize(); ++i)
    if (records_[i].node == node && records_[i].agent.GetPtr()) FreeParticle(i, true);
}

void GameParticleMgr_G::FreeMatching(const ParticlesRequest_G& q, bool reset) {
  for (long i = 0; i < records_.GetSize(); ++i)
    if (SameAsker(records_[i], q) && Plays(records_[i], q.name)) FreeParticle(i, reset);
}

void GameParticleMgr_G::KillParticlesAgent(const ParticlesRequest_G& q) { FreeMatching(q, true); }

void GameParticleMgr_G::FreeParticlesAgent(const ParticlesRequest_G& q) { FreeMatching(q, false); }

void GameParticleMgr_G::FreeParticlesFrom(const RegMessage_K& m) {
  for (long i = 0; i < records_.GetSize(); ++i)
    if (records_[i].node == m.node && records_[i].agent.GetPtr()) FreeParticle(i, false);
}

void GameParticleMgr_G::Update(float dt) {
  for (long i = 0; i < records_.GetSize(); ++i) {
    ParticlesBuffer_K& r = records_[i];
    ParticlesAgent_K* a = r.agent.GetPtr();
    if (r.IsFree() || !a) continue;
    r.timer += dt;
    // For an emission range of 2 the limit is 6: a record whose timer is at 6 is kept, one at 6.1
    // is freed.
    if (r.timer > kFreeAfterRanges * a->GetEmitRange(0)) {
      FreeParticle(i, false);
      continue;
    }
    if (!r.randomBone) continue;
    // When the skeleton lacks the drawn bone, or there is no skeleton, the agent follows with
    // index -1 until the next draw.
    const long id = RandNodes[Alea(0, 14)];
    if (r.skel && r.skel->GetBoneNode(id))
      a->Follow(r.node, r.skel, id);
    else
      a->Follow(r.node, r.skel, -1);
  }
}
