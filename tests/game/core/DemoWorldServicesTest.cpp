// The demo disc played with the game layer: nothing is ranked during its
// cut-scene, whose character takes the second pair of lights; once the
// start-up's save has been loaded back and the cut-scene, played again after
// the load's reset, is over, the creature manager ranks CREATURE02 (in view,
// 20 units beyond the player) before FRIEND01 and CREATURE01 (out of view,
// nearer in that order), the player carries its own back and top lights,
// Box2 is listed among the volume-lit objects, and tufts stand on the turf
// terrace beside the camera, faded by distance, withdrawn when the camera
// leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/agents/RtcAgent_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/Omni_K.h"
#include "engine/scene/World_K.h"
#include "game/core/CreaturesMgr_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/PersoLight_G.h"
#include "game/core/ProGroundMgr_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"
#include "game/menus/GameLayer_G.h"
#include "tests/support/DemoLoad.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoCreatures.h"
#include "tools/demodisc/DemoGround.h"
#include "tools/demodisc/DemoLedge.h"

namespace demoworldservicestest {

namespace {

class DemoWorldServicesTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    saved_ = GetGameLayer();
    SetGameLayer(GameLayer_G());
    StartOnGl("worldservices", false);
    if (HasFatalFailure()) return;
    gData.FixedFrames = 1.0f;
    RunUntilShown();
    if (HasFatalFailure()) return;
    game = gData.GameMgr->GetGame(0);
  }
  // Frames until the start-up's "Load" has read its slot back (the level
  // agent is then told to put the player where the save left it) and the
  // cut-scene, played again after the load's reset, is over, so that the
  // game camera shows the player; meanwhile the creatures are not ranked.
  void PastTheCutScene() {
    CreaturesMgr_G* mgr = Manager<CreaturesMgr_G>();
    ASSERT_NE(mgr, nullptr);
    for (int f = 0; f < 300 && !Loaded(); ++f) _CoreMainLoop();
    ASSERT_TRUE(Loaded());
    for (int f = 0; f < 60 && !game->IsRtcActive(-1); ++f) _CoreMainLoop();
    ASSERT_TRUE(game->IsRtcActive(-1)) << "the cut-scene plays again after the load";
    const float timer = mgr->GetRankingTimer();
    for (int f = 0; f < 600 && game->IsRtcActive(-1); ++f) {
      EXPECT_EQ(mgr->GetRankingTimer(), timer) << "frame " << f;
      _CoreMainLoop();
    }
    ASSERT_FALSE(game->IsRtcActive(-1));
    for (int f = 0; f < 10; ++f) _CoreMainLoop();
    camera = game->GetCameraNode(0).GetPtr();
    ASSERT_NE(camera, nullptr);
  }
  void TearDown() override {
    GlDemoFixture::TearDown();
    SetGameLayer(saved_);
  }
  static bool Loaded() { return DemoSaveLoaded(); }
  template <class T>
  T* Manager() const {
    for (long i = 0; i < game->GetObjectGameCount(); ++i)
      if (auto* m = dynamic_cast<T*>(game->GetObjectGame(i).GetPtr())) return m;
    return nullptr;
  }
  CreaturesMove_G* MoverOf(const char* name) const {
    Node_K* node = world->GetNodeByName(Name_K(name)).GetPtr();
    auto* creature = node ? dynamic_cast<Creatures_G*>(node->GetAgent().GetPtr()) : nullptr;
    return creature ? dynamic_cast<CreaturesMove_G*>(creature->GetMover().GetPtr()) : nullptr;
  }
  Vec3f PlayerAt() const { return game->GetPlayer(0).GetPtr()->GetNode().GetPtr()->GetWorldTranslation(); }

  Game_K* game = nullptr;
  Node_K* camera = nullptr;

 private:
  GameLayer_K saved_;
};

float Distance(const Vec3f& a, const Vec3f& b) { return std::sqrt((a - b).GetNorm2()); }

TEST_F(DemoWorldServicesTest, TheCreatureInViewRanksFirstAndAHiddenOneKeepsItsRank) {
  PastTheCutScene();
  if (HasFatalFailure()) return;
  CreaturesMgr_G* mgr = Manager<CreaturesMgr_G>();
  ASSERT_NE(mgr, nullptr);
  CreaturesMove_G* first = MoverOf(DemoCreatures::kCreature);
  CreaturesMove_G* second = MoverOf(DemoGround::kCreature2);
  CreaturesMove_G* buddy = MoverOf(DemoCreatures::kFriend);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(buddy, nullptr);
  Node_K* firstNode = first->agentPtr->GetNode().GetPtr();
  Node_K* secondNode = second->agentPtr->GetNode().GetPtr();
  const Vec3f player = PlayerAt();
  // The characters walk their programs: a pass now ranks them where they
  // stand. A friend is a creature that is not a player: it is ranked too;
  // the one in view comes first, the two out of view after it by distance.
  mgr->SortCreatureDist(0);
  EXPECT_EQ(second->distanceRank, 1);
  const bool buddyNearer = buddy->distanceKey < first->distanceKey;
  EXPECT_EQ(buddy->distanceRank, buddyNearer ? 2 : 3);
  EXPECT_EQ(first->distanceRank, buddyNearer ? 3 : 2);
  EXPECT_NEAR(second->distanceKey, Distance(secondNode->GetWorldTranslation(), player), 1e-3f) << "in view";
  EXPECT_NEAR(first->distanceKey, Distance(firstNode->GetWorldTranslation(), player) + 25.0f, 1e-3f)
      << "out of view";
  EXPECT_NEAR(buddy->distanceKey,
              Distance(buddy->agentPtr->GetNode().GetPtr()->GetWorldTranslation(), player) + 25.0f, 1e-3f)
      << "out of view";
  std::printf("ranks: %s %d (%.2f), %s %d (%.2f), %s %d (%.2f)\n", DemoGround::kCreature2, second->distanceRank,
              second->distanceKey, DemoCreatures::kFriend, buddy->distanceRank, buddy->distanceKey,
              DemoCreatures::kCreature, first->distanceRank, first->distanceKey);

  // Six units above the player, out of view: still farther than the
  // creature 20 units away in view.
  const Vec3f kept = firstNode->GetWorldTranslation();
  firstNode->SetFromWorldTrans(Vec3f(10, 6, 10));
  firstNode->Changed();
  firstNode->Update();
  mgr->SortCreatureDist(0);
  EXPECT_NEAR(first->distanceKey, Distance(Vec3f(10, 6, 10), player) + 25.0f, 1e-3f);
  EXPECT_EQ(first->distanceRank, 2) << first->distanceKey;
  EXPECT_EQ(second->distanceRank, 1);
  EXPECT_EQ(buddy->distanceRank, 3);
  // A hidden creature is passed over: its rank stays, the others move up.
  secondNode->Hide(false);
  mgr->SortCreatureDist(0);
  EXPECT_EQ(first->distanceRank, 1);
  EXPECT_EQ(buddy->distanceRank, 2);
  EXPECT_EQ(second->distanceRank, 1);
  secondNode->UnHide(false);
  firstNode->SetFromWorldTrans(kept);
  firstNode->Changed();
  firstNode->Update();
}

TEST_F(DemoWorldServicesTest, ThePlayerCarriesItsOwnBackAndTopLights) {
  PastTheCutScene();
  if (HasFatalFailure()) return;
  auto* lights = dynamic_cast<PersoLight_G*>(ResolveHandle_K(
      dynamic_cast<ScriptManager_G*>(gData.ScriptMgr)->GetSingleton(ScriptManager_G::kPersoLight)));
  ASSERT_NE(lights, nullptr);
  ASSERT_TRUE(lights->IsActive());
  ASSERT_EQ(lights->GetNbVolumeLit(), 1);
  EXPECT_EQ(lights->GetVolumeLit(0).node, world->GetNodeByName(Name_K("Box2")).GetPtr());

  Omni_K* back = lights->GetOmniPtr(0, OMNI_BACK);
  Omni_K* top = lights->GetOmniPtr(0, OMNI_TOP);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(top, nullptr);
  EXPECT_NE(back->GetFlags() & PersoLight_G::kLit, 0u);
  EXPECT_NE(top->GetFlags() & PersoLight_G::kLit, 0u);
  EXPECT_EQ(lights->GetOmniPtr(1, OMNI_BACK)->GetFlags() & PersoLight_G::kLit, 0u) << "no cut-scene character";
  // Behind the player as seen from the camera, 3 up and 1.8 aside.
  const Vec3f player = PlayerAt(), eye = camera->GetWorldTranslation();
  Vec3f dir = player - eye;
  dir = dir * (1.0f / std::sqrt(dir.GetNorm2()));
  Vec3f a = dir ^ Vec3f(0, 1, 0);
  a = a * (1.0f / std::sqrt(a.GetNorm2()));
  const Vec3f b = a ^ dir;
  const Vec3f want = player + b * 3.0f + a * 1.8f + dir * 1.5f;
  const Vec3f at = lights->GetOmni(0, OMNI_BACK).node.GetPtr()->GetWorldTranslation();
  EXPECT_NEAR(at.x, want.x, 1e-3f);
  EXPECT_NEAR(at.y, want.y, 1e-3f);
  EXPECT_NEAR(at.z, want.z, 1e-3f);
  const Vec3f above = lights->GetOmni(0, OMNI_TOP).node.GetPtr()->GetWorldTranslation();
  EXPECT_NEAR(above.y, player.y + 6.0f, 1e-4f);
  const uint32_t flags = game->GetPlayer(0).GetPtr()->GetNode().GetPtr()->GetObject()->GetFlags();
  EXPECT_EQ(flags & PersoLight_G::kAllSlots, PersoLight_G::kAllSlots & ~PersoLight_G::kSlotBit);
  const std::string png = shots + "/lights.png";
  EXPECT_EQ(std::system(("convert " + Shot() + " " + png).c_str()), 0);
  std::printf("shot: %s\n", png.c_str());

  ASSERT_TRUE(gData.Cons->InterpCommand("NoBackOmniInRtc"));
  _CoreMainLoop();
  EXPECT_EQ(back->GetFlags() & PersoLight_G::kLit, 0u);
  EXPECT_EQ(top->GetFlags() & PersoLight_G::kLit, 0u);
  ASSERT_TRUE(gData.Cons->InterpCommand("NoBackOmniInRtc"));
  _CoreMainLoop();
  EXPECT_NE(back->GetFlags() & PersoLight_G::kLit, 0u);
}

// The cut-scene's character, given for one update the crate's level of
// detail (whose sphere tree gives a shadow sphere), takes slot 1; a line
// "nopersolight" in any case keeps it unlit.
TEST_F(DemoWorldServicesTest, ACutSceneCharacterTakesSlotOneUnlessItsLinesSayNoPersoLight) {
  for (int f = 0; f < 120 && !game->IsRtcActive(-1); ++f) _CoreMainLoop();
  ASSERT_TRUE(game->IsRtcActive(-1));
  _CoreMainLoop();
  auto* agent = dynamic_cast<RtcAgent_K*>(game->GetRtcAgent(0).GetPtr());
  ASSERT_NE(agent, nullptr);
  ASSERT_NE(agent->GetPlayer(), nullptr);
  ASSERT_NE(agent->GetRtcName(), nullptr);
  ASSERT_EQ(agent->GetRtcName()->GetPersos().GetSize(), 1);
  Node_K* actor = agent->GetPlayer()->GetNode(agent->GetRtcName()->GetPersos()[0].nodeIndex).GetPtr();
  ASSERT_NE(actor, nullptr);
  Node_K* crate = world->GetNodeByName(Name_K(DemoLedge::kCrate)).GetPtr();
  ASSERT_NE(crate, nullptr);
  auto* lights = dynamic_cast<PersoLight_G*>(ResolveHandle_K(
      dynamic_cast<ScriptManager_G*>(gData.ScriptMgr)->GetSingleton(ScriptManager_G::kPersoLight)));
  ASSERT_NE(lights, nullptr);
  auto* text = dynamic_cast<UserDefine_K*>(ResolveHandle_K(gData.ClassMgr->NewObject("UserDefine_K")));
  ASSERT_NE(text, nullptr);
  const char line[] = "nopersolight";
  ASSERT_TRUE(text->GetCmd().SetText(line, sizeof line - 1));

  Object_K* kept = actor->GetObject();
  UserDefine_K* keptText = actor->GetUserDefine();
  actor->SetObject(crate->GetObject());
  actor->SetUserDefine(nullptr);
  lights->Update(1.0f / 60);
  Omni_K* back = lights->GetOmniPtr(1, OMNI_BACK);
  ASSERT_NE(back, nullptr);
  const bool litPlain = (back->GetFlags() & PersoLight_G::kLit) != 0;
  const Vec3f above = lights->GetOmni(1, OMNI_TOP).node.GetPtr()->GetWorldTranslation();
  const uint32_t objectFlags = crate->GetObject()->GetFlags();
  actor->SetUserDefine(text);
  lights->Update(1.0f / 60);
  const bool litTagged = (back->GetFlags() & PersoLight_G::kLit) != 0;
  actor->SetObject(kept);
  actor->SetUserDefine(keptText);

  EXPECT_TRUE(litPlain);
  EXPECT_NEAR(above.y, actor->GetWorldTranslation().y + 6.0f, 1e-3f) << "over the shadow sphere's centre";
  EXPECT_EQ(objectFlags & PersoLight_G::kAllSlots, PersoLight_G::kAllSlots & ~(PersoLight_G::kSlotBit << 1));
  EXPECT_FALSE(litTagged);
  EXPECT_NE(lights->GetOmniPtr(0, OMNI_BACK)->GetFlags() & PersoLight_G::kLit, 0u) << "the player keeps slot 0";
}

TEST_F(DemoWorldServicesTest, TuftsStandOnTheTurfBeforeTheCameraFadedAndLeaveWithIt) {
  PastTheCutScene();
  if (HasFatalFailure()) return;
  ProGroundMgr_G* ground = Manager<ProGroundMgr_G>();
  ASSERT_NE(ground, nullptr);
  ASSERT_EQ(ground->GetNbCopies(), 128) << "only PROCEDURAL_1 is on the disc";
  const Vec3f eye = camera->GetWorldTranslation();
  long placed = 0, faded = 0;
  for (long i = 0; i < ground->GetNbCopies(); ++i) {
    const ProGroundCopy_G& c = ground->GetCopy(i);
    Node_K* node = c.node.GetPtr();
    ASSERT_NE(node, nullptr);
    if (!c.placed) {
      EXPECT_NE(node->GetFlag() & Node_K::NF_HIDDEN, 0u);
      continue;
    }
    ++placed;
    EXPECT_EQ(node->GetFlag() & Node_K::NF_HIDDEN, 0u);
    const Vec3f at = node->GetWorldTranslation();
    EXPECT_NEAR(at.y, DemoGround::kTurfTop, 1e-3f);
    // Inside the terrace by more than the side probes' 0.8.
    EXPECT_GT(at.x, DemoGround::kTurfX + 0.8f);
    EXPECT_LT(at.x, DemoGround::kTurfX + DemoGround::kTurfSideX - 0.8f);
    EXPECT_GT(at.z, DemoGround::kTurfZ + 0.8f);
    EXPECT_LT(at.z, DemoGround::kTurfZ + DemoGround::kTurfSideZ - 0.8f);
    const float d = Distance(at, eye);
    EXPECT_LE(d, 4.5f);
    faded += d > ProGroundMgr_G::kOpaqueUpTo;
    EXPECT_NEAR(node->GetObjectDatas()->GetDfltColor().a, ProGroundMgr_G::FadeAlpha(d), 1e-4f);
    std::printf("tuft at (%.2f, %.2f, %.2f), %.2f from the camera, alpha %.2f\n", at.x, at.y, at.z, d,
                node->GetObjectDatas()->GetDfltColor().a);
  }
  EXPECT_GT(placed, 1);
  EXPECT_GT(faded, 0);

  // The camera fourteen units off: every tuft is withdrawn.
  camera->SetFromWorldTrans(eye + Vec3f(10, 0, 10));
  camera->Changed();
  camera->Update();
  ground->Update(1.0f / 60);
  for (long i = 0; i < ground->GetNbCopies(); ++i) {
    const ProGroundCopy_G& c = ground->GetCopy(i);
    EXPECT_EQ(c.placed, 0);
    EXPECT_NE(c.node.GetPtr()->GetFlag() & Node_K::NF_HIDDEN, 0u);
  }
}

}  // namespace

}  // namespace demoworldservicestest
