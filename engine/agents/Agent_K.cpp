#include "engine/agents/Agent_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/platform/SoundManager_K.h"

float User_DefaultAgentMaxSqrDistActive = 25.0f;
float User_DefaultAgentMinSqrDistActive = -1.0f;

ABC_CategoryList Agent_K::categories;

namespace {
// The flag set by a throw and cleared by a reset.
constexpr uint32_t kFlying = 0x10000;
}  // namespace

BaseObject_K* Agent_K::NewObject() { return NewObjectOf<Agent_K>(); }

void Agent_K::InitClass() {
  // No behaviour of its own: the temporary instance only makes sure the class
  // can be built.
  Agent_K temp;
}

Agent_K::Agent_K()
    : suspendDist(User_DefaultAgentMaxSqrDistActive), wakeDist(User_DefaultAgentMinSqrDistActive) {
  classFlags |= AGF_IS_AGENT_K;
}

Agent_K::~Agent_K() = default;

void Agent_K::Init() { ActivateCategory(0); }

void Agent_K::Reset() {
  FlushAllMessages(true);
  ResetAllBehaviorsExceptCategories(keptCategories_);
  classFlags &= ~kFlying;
  ActivateCategory(0);
}

void Agent_K::UseNode(Node_KHdl& node) {
  node_ = node;
  Node_K* n = node_.GetPtr();
  if (n) n->SetAgent(GetHandle());
  if (!(classFlags & kSoundClassFromNode) || !n || !gCore->SoundMgr || !gCore->ClassMgr) return;
  // The sound class is the registry row of the node's object: its name and
  // the resource name its record is known by.
  if (const Object_K* object = n->GetObject()) {
    long row = -1;
    gCore->SoundMgr->GetClassID(object->GetName(), gCore->ClassMgr->GetRecName(object->GetHandle()), row, false);
    soundClass_ = row;
  }
}

void Agent_K::UnRegisterFromGame(Game_KHdl&) {
  StopSoundOnNode(node_, false);
  if (Node_K* n = node_.GetPtr()) n->SetAgent(Agent_KHdl());
  node_ = Node_KHdl();
  game_.SetNull();
  FlushAllMessages(true);
}

const PlayAnim_KHdl& Agent_K::GetPlayAnim() const {
  static const PlayAnim_KHdl none;
  return none;
}

unsigned long long Agent_K::AuthorizeInteractionWith(Agent_KHdl&, unsigned long long) { return 2; }

namespace {
// The node a sound call names: the agent's own unless one is given.
Node_KHdl SoundNode(const Node_KHdl& own, Node_K* given) { return given ? given->GetNodeHdl() : own; }
}  // namespace

long Agent_K::SetSound(long soundId, unsigned long flags, Node_K* node, BoneNode_K* bone) {
  if (!gCore->SoundMgr) return -1;
  return gCore->SoundMgr->PlaySoundInClass(SoundNode(node_, node), soundClass_, soundId, flags, bone);
}

void Agent_K::SetSoundPitchRatio(long soundId, float ratio, Node_K* node, BoneNode_K* bone) {
  if (gCore->SoundMgr) gCore->SoundMgr->SetPitchRatioInClass(SoundNode(node_, node), soundClass_, soundId, ratio, bone);
}

void Agent_K::SetSoundVolumeFactor(long soundId, float factor, Node_K* node, BoneNode_K* bone) {
  if (gCore->SoundMgr)
    gCore->SoundMgr->SetVolumeFactorInClass(SoundNode(node_, node), soundClass_, soundId, factor, bone);
}

void Agent_K::StopSound(long soundId, Node_K* node) {
  if (gCore->SoundMgr) gCore->SoundMgr->StopSoundInClass(SoundNode(node_, node), soundClass_, soundId);
}

bool Agent_K::GetSoundIsPlaying(long soundId, Node_K* node, BoneNode_K* bone) {
  return gCore->SoundMgr && gCore->SoundMgr->GetSoundIsPlayingInClass(SoundNode(node_, node), soundClass_, soundId, bone);
}

void Agent_K::StopSoundOnNode(const Node_KHdl& node, bool all) {
  if (gCore->SoundMgr) gCore->SoundMgr->StopSoundOnNode(node, all);
}

void Agent_K::RecurseMsg(Node_K* node, int msg, float param, unsigned long excludedTypes, bool siblings) {
  // Walked without recursion: down through the sons, along the brothers, back
  // up through the parents, so neither a long brother list nor a deep tree
  // costs stack.
  for (Node_K* top = node; top; top = siblings ? top->GetNext() : nullptr) {
    Node_K* cur = top;
    while (cur) {
      if (ABC_Agent* agent = ABC_AgentHdl(cur->GetAgent()).GetPtr()) {
        const Object_K* object = cur->GetObject();
        const unsigned type = object ? object->GetType() : 32u;
        if (type >= 32 || !(excludedTypes & (1ul << type))) Send(msg, agent, param);
      }
      if (cur->GetHeadSon()) {
        cur = cur->GetHeadSon();
        continue;
      }
      while (cur && cur != top && !cur->GetNext()) cur = cur->GetParent();
      cur = !cur || cur == top ? nullptr : cur->GetNext();
    }
  }
}
