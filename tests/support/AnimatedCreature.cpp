/*
 * Builds a creature mover with its agent, skeleton and numbered clips, without a loaded world. The
 * constructor registers the classes, loads the clips, binds them to the object by a class table,
 * then makes the skeleton, node, agent and mover in turn. A step that fails returns early and
 * leaves pointers null, which Ready reports.
 */
#include "tests/support/AnimatedCreature.h"

#include <algorithm>

#include "engine/animation/PlayAnim_K.h"
#include "engine/animation/SequenceAnim_K.h"
#include "engine/core/ClassManager_K.h"

namespace {

// Serves the marks as well as the hit windows: one key holding one message.
MessageKeyRecord HitKey(float time, int32_t id) {
  MessageKeyRecord k;
  k.time = time;
  MessageRecord m;
  m.id = id;
  k.messages.push_back(m);
  return k;
}

}  // namespace

AnimatedCreature::AnimatedCreature(std::initializer_list<std::pair<uint32_t, float>> clips,
                                   std::initializer_list<HitWindow> windows, long bones,
                                   std::initializer_list<Mark> marks) {
  ClassManager_K& cm = anims.cm();
  cm.RegisterClass("Manipulator_K", "BaseObject_K", nullptr);
  cm.RegisterClass("PlayAnim_K", "Manipulator_K", PlayAnim_K::NewObject);
  cm.RegisterClass("SequenceAnim_K", "BaseObject_K", SequenceAnim_K::NewObject);
  cm.RegisterClass("AnimatedAgent_K", "Agent_K", AnimatedAgent_K::NewObject);
  cm.RegisterClass("CreaturesMove_G", "Manipulator_K", CreaturesMove_G::NewObject);
  std::vector<std::pair<uint32_t, const char*>> table;
  // The table keeps c_str pointers into these strings. Without the reserve, growth could move
  // short strings and leave those pointers dangling.
  names_.reserve(clips.size());
  for (const auto& [number, duration] : clips) {
    AnimationRecord r;
    r.duration = duration;
    for (const HitWindow& w : windows) {
      if (w.clip != number) continue;
      r.node.messages.push_back(HitKey(w.open, 213));
      r.node.messages.push_back(HitKey(w.close, 214));
    }
    for (const Mark& k : marks)
      if (k.clip == number) r.node.messages.push_back(HitKey(k.time, k.id));
    // The keys in time order, as a clip stores them.
    std::sort(r.node.messages.begin(), r.node.messages.end(),
              [](const MessageKeyRecord& a, const MessageKeyRecord& b) { return a.time < b.time; });
    if (!r.node.messages.empty()) {
      NodeTrackRecord root;
      root.name = Name_K("ROOT").id;
      // The root's track spans the clip's whole key list: a hit window and one mark give {0, 3}.
      root.messages = {0, static_cast<uint16_t>(r.node.messages.size())};
      r.nodeTracks = {root};
    }
    names_.push_back("CLIP" + std::to_string(number));
    if (!anims.LoadAnimation(names_.back().c_str(), r)) return;
    table.emplace_back(number, names_.back().c_str());
  }
  if (!anims.LoadAnimClass("ANIMATED", table)) return;
  SkelRecord skel;
  skel.AddBone(Name_K("ROOT").id, -1);
  // Each bone's parent is the one before it: with three bones, ROOT has -1, BONE1 has 0 and BONE2
  // has 1.
  for (long b = 1; b < bones; ++b) skel.AddBone(Name_K(("BONE" + std::to_string(b)).c_str()).id, static_cast<int>(b - 1));
  Skel_K* s = anims.Load("ANIMATED_SKEL", skel);
  if (!s) return;
  Node_K* n = anims.scene().NewNode("ANIMATED_NODE");
  n->SetObject(anims.scene().NewObject("ANIMATED", OBJ_TYPE_SKIN));
  n->SetObjectDatas(s->GetHandle());
  n->EnableFlag(AnimatedAgent_K::kAnimatedNode);
  agent = dynamic_cast<AnimatedAgent_K*>(agents.sm().NewAgent("AnimatedAgent_K").GetPtr());
  if (!agent) return;
  Node_KHdl h = n->GetNodeHdl();
  agent->UseNode(h);
  player = agent->GetPlayAnim().GetPtr();
  m = dynamic_cast<CreaturesMove_G*>(cm.GetPtr(cm.NewObject("CreaturesMove_G")));
  if (!m) return;
  m->SetNodeObject(h, 0);
  // Filled in by hand, as no update of the mover has run to do it.
  m->agentPtr = agent;
  m->nodePtr = n;
  m->isSkelKnown = 1;
  m->isSkel = 1;
}

// Needs a Ready creature, since player is used unchecked. The blend flag is cleared so that the
// slot stands in its clip and not in a blend.
void AnimatedCreature::At(float t) {
  MixAnim_K& s = player->GetSlot(0);
  s.flags &= ~MixAnim_K::IN_BLEND;
  s.time = t;
}
