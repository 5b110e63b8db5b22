/*
 * Sets up a skinned node with a four-bone skeleton and makes players, queues and animations to run
 * on it. The constructor registers the classes first, because NewPlayer and NewQueue create their
 * objects by class name. A queue is driven onto a player, and a player onto the shared node, so
 * they are made in that order.
 */
#include "tests/support/PlayerScope.h"

#include "engine/animation/DynamicAnim2_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/platform/Sound_K.h"

namespace {

uint32_t Id(const char* s) { return Name_K(s).id; }

// AddBone's result serves as the parent index of the next bone, so bones must be added from the
// root down; -1 marks the root.
SkelRecord Chain() {
  SkelRecord r;
  const int sol = r.AddBone(Id("SOL"), -1);
  const int hips = r.AddBone(Id("HIPS"), sol, 0, 1, 0);
  const int back = r.AddBone(Id("MILDOS"), hips, 0, 0.4f, 0);
  r.AddBone(Id("TETE"), back, 0, 0.4f, 0);
  return r;
}

}  // namespace

MessageKeyRecord MsgKey(float time, int32_t id, uint32_t param, uint32_t param2, float value, uint32_t name) {
  MessageKeyRecord k;
  k.time = time;
  MessageRecord m;
  m.id = id;
  m.param = param;
  m.param2 = param2;
  m.value = value;
  m.name = name;
  k.messages.push_back(m);
  return k;
}

PlayerScope::PlayerScope() {
  cm().RegisterClass("PlayAnim_K", "Manipulator_K", PlayAnim_K::NewObject);
  cm().RegisterClass("SequenceAnim_K", "BaseObject_K", SequenceAnim_K::NewObject);
  cm().RegisterClass("SequenceMixAnim_K", "SequenceAnim_K", SequenceMixAnim_K::NewObject);
  cm().RegisterClass("DynamicAnim2_K", "Manipulator_K", DynamicAnim2_K::NewObject);
  cm().RegisterClass("Sound_K", "ResourceObject_K", Sound_K::NewObject);
  agents_ = std::make_unique<AgentScope>();
  skel = Load("CHAIN", Chain());
  node = scene().NewNode("CHARACTER");
  Object_K* skin = scene().NewObject("CHAIN_SKIN", OBJ_TYPE_SKIN);
  node->SetObject(skin);
  node->SetObjectDatas(ObjectDatas_KHdl(skel->GetHandle()));
}

// The agents' scope ends while the base scopes are still whole.
PlayerScope::~PlayerScope() { agents_.reset(); }

PlayAnim_K* PlayerScope::NewPlayer() {
  auto* p = dynamic_cast<PlayAnim_K*>(cm().GetPtr(cm().NewObject("PlayAnim_K")));
  if (!p) return nullptr;
  // The handle is rooted before binding, so the player is held for the rest of the test.
  ObjectSystemScope::Roots().push_back(p->GetHandle());
  p->SetNode(node->GetNodeHdl());
  return p;
}

SequenceAnim_K* PlayerScope::NewQueue(PlayAnim_K* player, const char* cls) {
  auto* q = dynamic_cast<SequenceAnim_K*>(cm().GetPtr(cm().NewObject(cls)));
  if (!q) return nullptr;
  ObjectSystemScope::Roots().push_back(q->GetHandle());
  // The player is dereferenced here and must not be null, so check NewPlayer's result first.
  q->SetResourceManipulator(Manipulator_KHdl(player->GetHandle()));
  return q;
}

Animation_K* PlayerScope::Anim(const char* name, float duration, uint16_t flags,
                               const std::vector<MessageKeyRecord>& hipsMessages, float blendFactor) {
  AnimationRecord r;
  r.duration = duration;
  r.flags = flags;
  r.blendFactor = blendFactor;
  // HIPS rises from y = 1 to y = 2 over the duration, with the same identity rotation at both
  // keys.
  const int t = r.AddBoneTrack(Id("HIPS"), {{0, {0, 1, 0}, {0, 0, 0, 1}}, {duration, {0, 2, 0}, {0, 0, 0, 1}}});
  if (!hipsMessages.empty()) {
    // The track stores a start index and a count into the node's shared message list. The start is
    // the list's size before the keys are appended, so this must come before the loop: three keys
    // on an empty list give {0, 3}.
    r.nodeTracks[t].messages = {static_cast<uint16_t>(r.node.messages.size()),
                                static_cast<uint16_t>(hipsMessages.size())};
    for (const MessageKeyRecord& k : hipsMessages) r.node.messages.push_back(k);
  }
  return LoadAnimation(name, r);
}

std::vector<std::pair<int, float>> PlayerScope::Incoming(const ABC_Agent* agent) {
  std::vector<std::pair<int, float>> out;
  // Walks the linked list without removing anything, so it can be called repeatedly; an agent with
  // no messages gives an empty vector.
  for (const ABC_Message* m = agent->GetIncomingMessages(); m; m = m->next) out.emplace_back(m->id, m->param);
  return out;
}
