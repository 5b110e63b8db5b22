/*
 * Tests the animation queues that feed a player's slots, first with one queue and then with one
 * queue for each layer. SetSeq starts a queue anew, AddSeq appends to it, SetNextSeq replaces what
 * has not yet played, and Next or the end of an animation moves on. The tests compare the queue's
 * contents with the slot of the same index on the PlayAnim_K, and the end messages with what the
 * agent received.
 */
#include "engine/animation/SequenceAnim_K.h"

#include <gtest/gtest.h>

#include "engine/animation/SequenceMixAnim_K.h"
#include "engine/core/Exception_K.h"
#include "tests/support/PlayerScope.h"

namespace sequenceanim_ktest {

namespace {

// With the default endMessage of 0 a request has no message to send when its animation ends.
SeqAnim_K Req(Animation_K* a, int32_t endMessage = 0, float endParam = 0) {
  SeqAnim_K r;
  r.animation = Animation_KHdl(a->GetHandle());
  r.endMessage = endMessage;
  r.endParam = endParam;
  return r;
}

// The animations of a queue's requests, in order.
std::vector<Animation_K*> Queued(const SequenceAnim_K::Queue& q) {
  std::vector<Animation_K*> out;
  for (long i = 0; i < q.GetSize(); ++i) out.push_back(q[i].animation.GetPtr());
  return out;
}

}  // namespace

TEST(SequenceAnim_KTest, BindsItselfToItsPlayer) {
  PlayerScope s;
  PlayAnim_K* p = s.NewPlayer();
  // Both queues are made on the same player, so the second pass also shows that a newer queue
  // takes the place of the one bound before.
  for (const char* cls : {"SequenceAnim_K", "SequenceMixAnim_K"}) {
    SequenceAnim_K* q = s.NewQueue(p, cls);
    ASSERT_NE(q, nullptr) << cls;
    EXPECT_EQ(p->GetSequenceManager().GetPtr(), q) << cls;
  }
  auto* lone = dynamic_cast<SequenceAnim_K*>(s.cm().GetPtr(s.cm().NewObject("SequenceAnim_K")));
  // The log is static and shared, so it is cleared for the count below. Echo is switched off only
  // around the two calls that are expected to fail.
  ExceptionLog_K::Clear();
  ExceptionLog_K::SetEcho(false);
  lone->SetResourceManipulator(Manipulator_KHdl());
  lone->SetSeq(SeqAnim_K{}, 0);  // made on no player: nothing happens
  ExceptionLog_K::SetEcho(true);
  // The null manipulator and the request without a player add one entry each.
  EXPECT_EQ(ExceptionLog_K::Count(), 2);
  EXPECT_STREQ(ExceptionLog_K::LastExpression(), "ResourceManipulatorHdl.IsValid()");
}

TEST(SequenceAnim_KTest, KeepsEightRequestsAndCutsBackToThePlayPosition) {
  PlayerScope s;
  PlayAnim_K* p = s.NewPlayer();
  SequenceAnim_K* q = s.NewQueue(p);
  std::vector<Animation_K*> a;
  for (int i = 0; i < 10; ++i) a.push_back(s.Anim(("Q" + std::to_string(i)).c_str(), 1.0f));

  q->SetSeq(Req(a[0]), 0);
  EXPECT_FALSE(q->Next(0)) << "nothing follows a lone request";
  // With a[0] already queued this makes nine requests for eight places. The queue ends as a[0] to
  // a[6] followed by a[8]; a[7] is lost and nothing before it moves.
  for (int i = 1; i < 9; ++i) q->AddSeq(Req(a[i]), 0);
  ASSERT_EQ(q->GetQueue().GetSize(), 8);
  EXPECT_EQ(q->GetQueue()[7].animation.GetPtr(), a[8]) << "the ninth replaced the eighth";

  q->SetSeq(Req(a[0]), 0);
  q->AddSeq(Req(a[1]), 0);
  q->AddSeq(Req(a[2]), 0);
  // Only a[0] has started, so the cut keeps it and drops a[1] and a[2] before a[3] is appended.
  // The slot goes on playing a[0] until Next is called.
  q->SetNextSeq(Req(a[3]), 0);
  EXPECT_EQ(Queued(q->GetQueue()), (std::vector<Animation_K*>{a[0], a[3]}));
  EXPECT_EQ(p->GetSlot(0).animation.GetPtr(), a[0]);
  EXPECT_TRUE(q->Next(0));
  EXPECT_EQ(p->GetSlot(0).animation.GetPtr(), a[3]);
  // The position is the index of the next request to start, not of the one playing: it is 1 after
  // SetSeq and 2 once a[3] has started.
  EXPECT_EQ(q->GetPosition(), 2);
}

TEST(SequenceAnim_KTest, ChainsRequestsAndSendsEachEndMessageOnce) {
  PlayerScope s;
  ToyAgent_K* toy = s.agents().NewToy();
  PlayAnim_K* p = s.NewPlayer();
  SequenceAnim_K* q = s.NewQueue(p);
  q->SetAgent(ABC_AgentHdl(toy->GetHandle()));
  Animation_K* once = s.Anim("ONCE", 0.5f);
  Animation_K* loop = s.Anim("LOOP", 0.5f, Animation_K::AF_LOOP);
  q->SetSeq(Req(once, 50, 1.5f), 0);
  q->AddSeq(Req(loop, 51, 2.5f), 0);
  // Thirty steps of 0.1 make 3 seconds: 0.5 for the first animation, then 2.5 for the loop of 0.5.
  for (int i = 0; i < 30; ++i) p->Update(0.1f);  // the loop goes round five times
  const std::vector<std::pair<int, float>> want = {{50, 1.5f}, {51, 2.5f}};
  EXPECT_EQ(PlayerScope::Incoming(toy), want);
  EXPECT_EQ(p->GetSlot(0).animation.GetPtr(), loop) << "a loop keeps playing until replaced";
  // The message in the queued request is zeroed once sent, which is why later rounds of the loop
  // do not send 51 again.
  EXPECT_EQ(q->GetQueue()[1].endMessage, 0);

  // The last request ends and leaves the slot idle; nothing is sent again.
  q->SetSeq(Req(once, 52), 0);
  // One second is twice the animation's length, which leaves time for a wrong second message to
  // show.
  for (int i = 0; i < 10; ++i) p->Update(0.1f);
  EXPECT_FALSE(p->GetSlot(0).animation.IsValid());
  // The agent's list still holds the first two messages, so message 52 brings it to three.
  EXPECT_EQ(PlayerScope::Incoming(toy).size(), 3u);
}

TEST(SequenceMixAnim_KTest, LayersKeepTheirOwnQueuesOnTheirOwnSlots) {
  PlayerScope s;
  PlayAnim_K* p = s.NewPlayer();
  auto* q = dynamic_cast<SequenceMixAnim_K*>(s.NewQueue(p, "SequenceMixAnim_K"));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->GetNbRsc(), 3);
  Animation_K* a = s.Anim("LA", 1.0f);
  Animation_K* b = s.Anim("LB", 1.0f);
  Animation_K* c = s.Anim("LC", 1.0f);
  q->SetSeq(Req(a), 0);
  q->AddSeq(Req(b), 0);
  q->SetSeq(Req(b), 1);
  q->AddSeq(Req(c), 1);
  q->SetSeq(Req(c), 2);
  // Layer 1 is playing b, so c, still waiting there, is replaced by a. The queues of layers 0 and
  // 2 must not change.
  q->SetNextSeq(Req(a), 1);
  EXPECT_EQ(Queued(q->GetQueue(0)), (std::vector<Animation_K*>{a, b}));
  EXPECT_EQ(Queued(q->GetQueue(1)), (std::vector<Animation_K*>{b, a}));
  EXPECT_EQ(Queued(q->GetQueue(2)), (std::vector<Animation_K*>{c}));
  // Each layer keeps its own position, and each has started exactly one request so far.
  for (long i = 0; i < 3; ++i) EXPECT_EQ(q->GetPosition(i), 1);
  EXPECT_EQ(p->GetSlot(0).animation.GetPtr(), a);
  EXPECT_EQ(p->GetSlot(1).animation.GetPtr(), b);
  EXPECT_EQ(p->GetSlot(2).animation.GetPtr(), c);
  // Layer 2 holds a single request, so there is nothing to move on to, although the other layers
  // still have requests waiting.
  EXPECT_FALSE(q->Next(2));
  EXPECT_TRUE(q->Next(1));
  EXPECT_EQ(p->GetSlot(1).animation.GetPtr(), a);
  EXPECT_EQ(p->GetSlot(0).animation.GetPtr(), a) << "the other layers untouched";

  // Layer -1 stands for all layers: the one call empties the three queues and stops the three
  // slots.
  q->ResetSeqMan(-1, true);
  for (long i = 0; i < 3; ++i) {
    EXPECT_FALSE(p->GetSlot(i).animation.IsValid()) << i;
    EXPECT_EQ(q->GetQueue(i).GetSize(), 0) << i;
  }
}

}  // namespace sequenceanim_ktest
