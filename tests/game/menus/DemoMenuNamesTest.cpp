// The demo disc's front end: the start-up declares the player's two
// languages and chooses the console's, and the front end's menu manager
// holds its style tables, empty until a menu script fills them, ready to bind
// a bitmap look to a material animation of the disc.
#include <gtest/gtest.h>

#include <string>

#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "engine/platform/Language_K.h"
#include "engine/render/MaterialAnim_K.h"
#include "game/core/MenuLogicAgent_G.h"
#include "game/menus/MenuManager_G.h"
#include "host/os/Options.h"
#include "host/syscfg/SysCfg.h"
#include "tests/support/DemoDiscCopy.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoMeshes.h"

namespace demomenunamestest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

// The console's language, and the text and console languages the start-up
// chooses for it.
struct SystemCase {
  int system;
  int text;
  int console;
};

class DemoMenuNames : public GameLayerFixture, public testing::WithParamInterface<SystemCase> {
 protected:
  void SetUp() override {
    GameLayerFixture::SetUp();
    saved = host::GetOptions();
    consoleBoot = 1;
    mainMenuActivation = MENU_NONE;
  }
  void TearDown() override {
    consoleBoot = 1;
    mainMenuActivation = MENU_NONE;
    GameLayerFixture::TearDown();
    host::SetOptions(saved);
    Language_K::Reset();
  }
  // The front end's logic agent once it has its menu manager.
  static MenuLogicAgent_G* Front() {
    for (long i = 0; i < gData.GameMgr->GetGameCount(); ++i) {
      auto* front =
          dynamic_cast<MenuLogicAgent_G*>(Sm()->GetLogicAgent(Game_KHdl(gData.GameMgr->GetGame(i)->GetHandle())));
      if (front && front->GetMenuManager()) return front;
    }
    return nullptr;
  }
  host::Options saved;
  TempDisc disc;
};

TEST_P(DemoMenuNames, TheFrontEndKnowsTheDeclaredLanguagesAndHoldsEmptyStylesThatBindToTheDisc) {
  const SystemCase& c = GetParam();
  host::Options o = host::GetOptions();
  o.language = c.system;
  host::SetOptions(o);
  std::string error;
  ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
  Start();
  gData.FixedFrames = 1.0f;
  ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
  MenuLogicAgent_G* front = nullptr;
  for (int f = 0; f < 400 && !(front = Front()); ++f) _CoreMainLoop();
  ASSERT_NE(front, nullptr) << "the front end shows";

  const ArrayLang& langs = Sm()->GetArrayLang();
  ASSERT_EQ(langs.GetSize(), 2);
  EXPECT_EQ(langs[0].number, 1);
  EXPECT_EQ(langs[0].text, 1);
  EXPECT_EQ(langs[0].console, LANG_ENGLISH);
  EXPECT_EQ(langs[1].number, 2);
  EXPECT_EQ(langs[1].text, 3);
  EXPECT_EQ(langs[1].console, LANG_FRENCH);
  EXPECT_EQ(LangValid[LANG_ENGLISH].State, 2) << "the first declared is the default";
  EXPECT_EQ(LangValid[LANG_FRENCH].State, 1);
  EXPECT_EQ(GetLanguage(false), c.text);
  EXPECT_EQ(GetLanguage(true), c.console);

  auto* menu = dynamic_cast<MenuManager_G*>(front->GetMenuManager());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetStyleTextId(0), menu->GetNextEmptyStyleText());
  EXPECT_EQ(menu->GetIdStyleText(menu->GetNextEmptyStyleText()), 0);
  EXPECT_EQ(menu->GetIdStyleBox(menu->GetNextEmptyStyleBox()), 0);
  EXPECT_EQ(menu->GetIdStyleBitmap(menu->GetNextEmptyStyleBitmap()), 0);
  EXPECT_EQ(menu->GetIdStyleBitmapColor(menu->GetNextEmptyStyleBitmapColor()), 0);
  EXPECT_EQ(menu->GetIdSurroundingBitmapsStyle(menu->GetNextEmptySurroundingBitmapsStyle()), 0);
  EXPECT_EQ(menu->GetCyclicAnimStyleIdByName(Name_K()), -1);
  ASSERT_NE(menu->GetNextEmptyCyclicAnimStyle(), nullptr);

  // A look named here, bound to the scrolling ground of the disc's
  // material library, which the start-up loaded.
  styleBitmap* look = menu->GetNextEmptyStyleBitmap();
  look->SetAll(Name_K(DemoMeshes::kGroundScroll), 0.0f, 0.0f, 1.0f, 1.0f);
  look->SetMaterials();
  EXPECT_EQ(menu->GetStyleBitmapByName(Name_K(DemoMeshes::kGroundScroll)), look);
  MaterialAnim_K* anim = gData.SystemDatas->GetMaterialByName(Name_K(DemoMeshes::kGroundScroll)).GetPtr();
  ASSERT_NE(anim, nullptr);
  ASSERT_NE(look->slots[STYLE_SELECTED].material.GetPtr(), nullptr);
  EXPECT_EQ(look->slots[STYLE_SELECTED].material, anim->GetMaterial());
  EXPECT_TRUE(anim->IsPlaying());
  EXPECT_FLOAT_EQ(anim->GetTime(), 0.0f);
  look->slots[STYLE_BYDEFAULT].UpdateAnim(0.5f);
  EXPECT_FLOAT_EQ(anim->GetTime(), 0.5f);
}

// The console's own language when it is declared, else the first declared.
INSTANTIATE_TEST_SUITE_P(SystemLanguages, DemoMenuNames,
                         testing::Values(SystemCase{host::syscfg::kFrench, 3, LANG_FRENCH},
                                         SystemCase{host::syscfg::kGerman, 1, LANG_ENGLISH}));

}  // namespace

}  // namespace demomenunamestest
