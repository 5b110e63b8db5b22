/*
 * Follows messages from sending to delivery and removal. A message sent to an agent waits in its
 * incoming list, becomes current when the lists are swapped for a pass, and is gone after that
 * pass. Timed messages wait in the script manager's own list until their delay runs out in Update,
 * then reach the agent and wake it. Most tests tell messages apart by their parameter, so the
 * expected lists of numbers show which ones arrived or stayed, and in what order.
 */
#include <gtest/gtest.h>

#include "engine/program/Globals.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/ToyAgents.h"

namespace abc_messagetest {

namespace {

class ABC_MessageTest : public ::testing::Test {
 protected:
  ObjectSystemScope objects;
  AgentScope agents;
  ABC_ScriptManager& sm() { return agents.sm(); }
  // A toy whose behaviour A records the parameter of each pass's kPing.
  ToyAgent_K* Listener(std::vector<float>& seen) {
    ToyAgent_K* t = agents.NewToy();
    t->DeactivateAllBehaviors();
    t->_ActivateBehavior(ToyAgent_K::RefA(), -1);
    t->a.waitMsg = kPing;
    t->a.action = [t, &seen] { seen.push_back(t->GetMsgParam()); };
    return t;
  }
};

TEST_F(ABC_MessageTest, OldestMatchWinsAndFlushingRevealsTheNext) {
  ToyAgent_K* t = agents.NewToy();
  t->Receive(kPing, BaseObject_KHdl(), 1.0f);
  t->Receive(kPing, BaseObject_KHdl(), 2.0f);
  EXPECT_FALSE(t->Message(kPing)) << "incoming messages are not current before the pass";
  // Done by hand, with no update: the current list is given back first, then the incoming messages
  // take its place.
  t->ReleaseMessageList();
  t->SwapMessageList();
  ASSERT_TRUE(t->Message(kPing));
  EXPECT_EQ(t->GetMsgParam(), 1.0f);
  EXPECT_TRUE(t->FlushMessage(kPing));
  ASSERT_TRUE(t->Message(kPing));
  EXPECT_EQ(t->GetMsgParam(), 2.0f);
  EXPECT_FALSE(t->FlushMessage(kPong));
}

TEST_F(ABC_MessageTest, FlushMessagePrefersTheCurrentList) {
  ToyAgent_K* t = agents.NewToy();
  t->Receive(kPing, BaseObject_KHdl(), 1.0f);
  t->ReleaseMessageList();
  t->SwapMessageList();
  // One kPing now lies in each list; the flush must take the current one, 1, and leave the
  // incoming one, 2.
  t->Receive(kPing, BaseObject_KHdl(), 2.0f);
  EXPECT_TRUE(t->FlushMessage(kPing));
  EXPECT_EQ(t->GetCurrentMessages(), nullptr);
  ASSERT_NE(t->GetIncomingMessages(), nullptr);
  EXPECT_EQ(t->GetIncomingMessages()->param, 2.0f);
}

TEST_F(ABC_MessageTest, FlushEveryMessageOfOneSenderKeepsTheOthers) {
  ToyAgent_K* t = agents.NewToy();
  ToyAgent_K* s1 = agents.NewToy();
  ToyAgent_K* s2 = agents.NewToy();
  // This sender is destroyed after sending; its message stays, and must not be taken for one of
  // s1's.
  const BaseObject_KHdl gone = agents.sm().NewAgent("ToyAgent_K");
  s1->Send(kPing, t, 1.0f);
  s2->Send(kPing, t, 2.0f);
  gData.ClassMgr->GetPtr(gone)->Send(kPing, t, 3.0f);
  gData.ClassMgr->DeleteHandle(gone);
  s1->Send(kPing, t, 4.0f);
  s1->Send(kPong, t, 5.0f);
  EXPECT_TRUE(t->FlushEveryMessage(kPing, s1));
  std::vector<float> left;
  for (const ABC_Message* m = t->GetIncomingMessages(); m; m = m->next) left.push_back(m->param);
  // Messages 1 and 4 were s1's kPing. What stays is s2's, the destroyed sender's, and s1's own
  // kPong, which has another id.
  EXPECT_EQ(left, (std::vector<float>{2.0f, 3.0f, 5.0f}));
  // With no sender given, the kPing of every sender goes, here 2 and 3, so a second call finds
  // none and says so.
  EXPECT_TRUE(t->FlushEveryMessage(kPing));
  EXPECT_FALSE(t->FlushEveryMessage(kPing));
  EXPECT_TRUE(t->FlushAllMessages(false));
  EXPECT_EQ(t->GetIncomingMessages(), nullptr);
}

TEST_F(ABC_MessageTest, AMessageLivesOnePassAndOneSentDuringThePassIsSeenInTheNext) {
  std::vector<float> seen;
  ToyAgent_K* t = Listener(seen);
  t->a.action = [t, &seen] {
    seen.push_back(t->GetMsgParam());
    // Sent from the first pass only; otherwise each pass would wake the toy for another and it
    // would never fall asleep.
    if (seen.size() == 1) t->Receive(kPing, BaseObject_KHdl(), 9.0f);
  };
  t->Receive(kPing, BaseObject_KHdl(), 1.0f);
  sm().Update(0.02f);
  EXPECT_EQ(seen, (std::vector<float>{1.0f})) << "the message sent in the pass waits";
  EXPECT_EQ(t->GetState(), ABC_Agent::WOKEN);
  sm().Update(0.02f);
  EXPECT_EQ(seen, (std::vector<float>{1.0f, 9.0f}));
  sm().Update(0.02f);
  EXPECT_EQ(seen.size(), 2u) << "no message lives past its pass";
  EXPECT_EQ(t->GetState(), ABC_Agent::ASLEEP);
}

TEST_F(ABC_MessageTest, TimedMessagesArriveWhenTheirDelayRunsOutNewestFirst) {
  std::vector<float> seen;
  ToyAgent_K* t = Listener(seen);
  // Walks the whole current list instead of reading one parameter, so that the order of messages
  // due together shows.
  t->a.action = [t, &seen] {
    for (const ABC_Message* m = t->GetCurrentMessages(); m; m = m->next) seen.push_back(m->param);
  };
  // With steps of 0.02, two updates leave about 0.01 of this delay and 0.005 of the next one, so
  // both run out in the third update.
  sm().SendTimed(kPing, t, 0.05f, 1.0f);
  sm().SendTimed(kPing, t, 0.045f, 2.0f);
  t->SendTimed(kPing, t, 0.0f, 3.0f);
  sm().Update(0.02f);
  EXPECT_EQ(seen, (std::vector<float>{3.0f})) << "a delay of 0 comes at the next update";
  seen.clear();
  sm().Update(0.02f);
  EXPECT_TRUE(seen.empty());
  sm().Update(0.02f);
  EXPECT_EQ(seen, (std::vector<float>{2.0f, 1.0f})) << "due together: the newest first";
  EXPECT_EQ(sm().GetTimedMessages(), nullptr);
}

TEST_F(ABC_MessageTest, WhilePausedOnlyThePauseGroupsTimedMessagesAge) {
  ToyAgent_K* normal = agents.NewToy();
  ToyAgent_K* paused = agents.NewToy("PausedToy_K");
  sm().SendTimed(kPing, normal, 0.03f);
  sm().SendTimed(kPing, paused, 0.03f);
  sm().paused = true;
  // Five updates make 0.1 s, well past the delay of 0.03, yet only the message to the pause
  // group's toy may arrive.
  for (int i = 0; i < 5; ++i) sm().Update(0.02f);
  ASSERT_NE(sm().GetTimedMessages(), nullptr);
  EXPECT_EQ(sm().GetTimedMessages()->next, nullptr) << "one is left";
  EXPECT_EQ(sm().GetTimedMessages()->time, 0.03f) << "its delay did not run down";
  EXPECT_EQ(paused->passes(), 1);
  sm().paused = false;
  // The held delay starts to run only now: 0.01 is left after this update, and the next one
  // delivers.
  sm().Update(0.02f);
  sm().Update(0.02f);
  EXPECT_EQ(sm().GetTimedMessages(), nullptr);
  EXPECT_EQ(normal->passes(), 1);
}

TEST_F(ABC_MessageTest, FlushTimedMessagesToDropsByIdOrAll) {
  ToyAgent_K* t = agents.NewToy();
  ToyAgent_K* other = agents.NewToy();
  auto count = [this] {
    long n = 0;
    for (const ABC_Message* m = sm().GetTimedMessages(); m; m = m->next) ++n;
    return n;
  };
  sm().SendTimed(kPing, t, 1.0f);
  sm().SendTimed(kPong, t, 1.0f);
  sm().SendTimed(kPing, other, 1.0f);
  sm().FlushTimedMessagesTo(t, kPing);
  EXPECT_EQ(count(), 2);
  // With true the flush reaches the timed messages as well, but only those addressed to t; the
  // other toy's kPing stays.
  t->FlushAllMessages(true);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(sm().GetTimedMessages()->id, kPing);
}

TEST_F(ABC_MessageTest, ADestroyedAgentTakesItsTimedMessagesAndListPlaceWithIt) {
  ToyAgent_K* keep = agents.NewToy();
  const BaseObject_KHdl h = sm().NewAgent("ToyAgent_K");
  ToyAgent_K* doomed = dynamic_cast<ToyAgent_K*>(gData.ClassMgr->GetPtr(h));
  // The doomed agent is given both a timed message and a place among the woken agents, so its
  // deletion has two lists to leave.
  sm().SendTimed(kPing, doomed, 0.01f);
  doomed->Activate();
  keep->Activate();
  const long used = sm().MessageReserve().GetNbUsed();
  gData.ClassMgr->DeleteHandle(h);
  EXPECT_EQ(sm().GetTimedMessages(), nullptr);
  EXPECT_EQ(sm().MessageReserve().GetNbUsed(), used - 1);
  // The walk over the woken agents must still reach keep after its neighbour has gone.
  sm().Update(0.02f);
  EXPECT_EQ(keep->passes(), 1);
  EXPECT_EQ(sm().GetFirstAgent(1, ABC_Agent::ASLEEP), keep);
}

}  // namespace

}  // namespace abc_messagetest
