// The human-sight page's answer to whether it is drawn: its first flash and
// the hero's sight gauge or seen byte want it, the caught hero and a display
// without its player never do, and a page not wanted forgets its timers.
#include "game/hud/PageHumanSight.h"

#include <gtest/gtest.h>

#include "game/characters/Player_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/hud/InGamePlayer_G.h"
#include "tests/support/PoolGameFixture.h"

namespace pagehumansighttest {

namespace {

class PageHumanSightTest : public PoolGameFixture {
 protected:
  void SetUp() override {
    PoolGameFixture::SetUp();
    ASSERT_EQ(game->GetPlayerCount(), 1);
    player = dynamic_cast<Player_G*>(cm().GetPtr(cm().NewObject(Name_K("Player_G"))));
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->MoveCache, nullptr);
    hud = dynamic_cast<InGamePlayer_G*>(cm().GetPtr(cm().NewObject(Name_K("InGamePlayer_G"))));
    ASSERT_NE(hud, nullptr);
  }

  Player_G* player = nullptr;
  InGamePlayer_G* hud = nullptr;
};

TEST_F(PageHumanSightTest, WantedWhileItFlashesOrTheHeroIsSeenAndNeverWithoutItsPlayerOrForTheCaughtHero) {
  struct Case {
    const char* what;
    bool bound;
    MOVE_STATES state;
    float timer, gauge;
    uint8_t seen;
    bool wanted, timersKept;
  } cases[] = {
      {"its first flash", true, WAIT, 0.1f, 0.0f, 0, true, true},
      {"the gauge up", true, WAIT, 0.5f, 0.3f, 0, true, true},
      {"the hero seen this frame", true, WAIT, 0.5f, 0.0f, 1, true, true},
      {"nobody looks", true, WAIT, 0.5f, 0.0f, 0, false, false},
      {"the hero caught", true, SEENBYHUMAN, 0.5f, 0.8f, 1, false, true},
      {"no player", false, WAIT, 0.1f, 0.8f, 1, false, false},
  };
  CreaturesMove_G* m = player->MoveCache;
  for (const Case& c : cases) {
    hud->SetPlayer(c.bound ? Agent_KHdl(player->GetHandle()) : Agent_KHdl(), 0, Game_KHdl(game->GetHandle()));
    m->currentState = c.state;
    m->sightLevel = c.gauge;
    m->sightPageByte = c.seen;
    PageHumanSight& page = hud->sightPage;
    page.sightTimer = page.sightTimer2 = c.timer;
    page.needToBeDrawn = c.wanted ? 0 : 1;
    hud->RefreshSightPage();
    EXPECT_EQ(page.needToBeDrawn, c.wanted ? 1 : 0) << c.what;
    EXPECT_EQ(page.sightTimer, c.timersKept ? c.timer : 0.0f) << c.what;
    EXPECT_EQ(page.sightTimer2, c.timersKept ? c.timer : 0.0f) << c.what;
  }
}

}  // namespace

}  // namespace pagehumansighttest
