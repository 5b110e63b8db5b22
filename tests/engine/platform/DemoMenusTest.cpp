// The demo disc's described interface in the real program on the GL device:
// the menu "DEMO.MNU" drawn in viewport 0 with its title from the language
// texts and its lives line filled in by an agent, the interface items of
// "DEMO.ITM" with their glyphs, and a window of in-game objects showing the
// player's model turning; "ScreenShot" writes the frame ImageMagick reads.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/agents/Agent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/platform/InGameDatas_K.h"
#include "engine/platform/InGameObjects_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/Menu2D_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/scene/CameraZone_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Omni_K.h"
#include "engine/scene/LightData_K.h"
#include "engine/render/Fonts_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/render/Viewport_K.h"
#include "engine/scene/World_K.h"
#include "engine/scene/Warp_K.h"
#include "tests/support/GlDemoFixture.h"
#include "engine/core/Txt_K.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoMenus.h"
#include "tools/demodisc/DemoTexts.h"

namespace demomenustest {

namespace {

constexpr long kLives = 3;

class LivesAgent_K : public Agent_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<LivesAgent_K>(); }
  long GetDisplayValue(Name_K keyword, Name_K param) override {
    return keyword == Name_K("PLAYER") && param == Name_K(DemoMenus::kLivesParam) ? kLives : 0;
  }
};

class DemoMenusTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartOnGl("menus", false);
    if (HasFatalFailure()) return;
    RunUntilShown();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(gData.Cons->InterpCommand("SetLanguage 1"));
    for (int f = 0; f < 60 && std::strcmp(TT(DemoTexts::kTitleText), DemoTexts::kEnglishTexts[0]); ++f)
      _CoreMainLoop();
    // The level's picture is kept out of the shot: what is drawn shows over
    // the black frame.
    world->GetRoot().GetPtr()->Hide(true);
    if (Warp_K* sky = world->GetWarp().GetPtr()) sky->GetBlock().flags |= WarpBlock_K::WF_HIDE_ALL_FACES;
  }
  void TearDown() override {
    Language_K::Reset();
    GlDemoFixture::TearDown();
  }
  ClassManager_K& cm() { return *gData.ClassMgr; }
  // The largest value ImageMagick finds in a channel of a rectangle of the
  // shot (-1 when it cannot read it).
  static int MaxIn(const std::string& tga, const char* channel, int x, int y, int w, int h) {
    return Measure(tga, channel, x, y, w, h, "maxima");
  }
  // Its mean, in thousandths of full scale.
  static int MeanIn(const std::string& tga, const char* channel, int x, int y, int w, int h) {
    return Measure(tga, channel, x, y, w, h, "mean*1000/255");
  }
  static int Measure(const std::string& tga, const char* channel, int x, int y, int w, int h, const char* what) {
    const std::string out =
        Capture("convert '" + tga + "' -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                std::to_string(x) + "+" + std::to_string(y) + " +repage -channel " + channel +
                " -separate -format '%[fx:int(255*" + what + ")]' info: 2>&1");
    int v = -1;
    return std::sscanf(out.c_str(), "%d", &v) == 1 ? v : -1;
  }
};

TEST_F(DemoMenusTest, TheMenuAndTheTurningPlayerDrawOverTheGame) {
  cm().RegisterClass("LivesAgent_K", "Manipulator_K", LivesAgent_K::NewObject);
  auto* menu = dynamic_cast<Menu2D_K*>(cm().GetPtr(cm().NewObject("Menu2D_K")));
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->LoadMenuDesc(DemoMenus::kMenuPath, 0));
  ASSERT_EQ(menu->GetNbItems(), 4);
  EXPECT_NE(menu->GetFont(), 255);  // the demo font
  EXPECT_EQ(menu->GetCurrent(), 1);  // the title cannot be chosen
  const BaseObject_KHdl agent = cm().NewObject("LivesAgent_K");
  menu->SetAgent(agent);
  char text[MenuItem::kTextSize];
  menu->MakeString(0, text);
  EXPECT_STREQ(text, DemoTexts::kEnglishTexts[0]);
  menu->MakeString(1, text);
  EXPECT_STREQ(text, "Lives 3");
  menu->ActivateMenu(0);

  auto* items = dynamic_cast<InGameDatas_K*>(cm().GetPtr(cm().NewObject("InGameDatas_K")));
  ASSERT_NE(items, nullptr);
  ASSERT_TRUE(items->LoadDataDesc(DemoMenus::kItemsPath));
  ASSERT_EQ(items->GetNbItems(), 2);
  EXPECT_STREQ(items->GetItem(0).text, "PRESS \x80 TO JUMP");
  EXPECT_STREQ(items->GetItem(1).text, "\x87 \x88 TO TURN");
  EXPECT_NE(items->GetItem(0).font, 255);
  // The demo font has a shape for the button bytes, as wide as a letter.
  ASSERT_NE(gCore->SystemDatas, nullptr);
  ASSERT_LT(items->GetItem(0).font, gCore->SystemDatas->GetFonts().GetSize());
  const Fonts_K* font = gCore->SystemDatas->GetFonts()[items->GetItem(0).font].GetPtr();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetSizeChar("\x80"), font->GetSizeChar("A"));
  EXPECT_EQ(font->GetSizeStr("\x87 \x88"), 3 * font->GetSizeChar("A"));

  // The player's model in a window of the lower right quarter, seen from
  // 4 units ahead, turned by its turner.
  auto* window = dynamic_cast<InGameObjects_K*>(cm().GetPtr(cm().NewObject("InGameObjects_K")));
  ASSERT_NE(window, nullptr);
  Node_K* player = NodeOf(DemoLevel::kPlayer);
  ASSERT_NE(player, nullptr);
  Node_KHdl model;
  player->Clone(model, false);
  ASSERT_NE(model.GetPtr(), nullptr);
  // The copy of the player, hidden with the level's root, is shown.
  model.GetPtr()->UnHide(true);
  window->SetRoot(model);
  window->GetAllNodes();
  window->SetPosAndSize(0.5f, 0.5f, 0.45f, 0.45f);
  Node_K* eye = window->GetCameraNode().GetPtr();
  ASSERT_NE(eye, nullptr);
  eye->SetTranslation(Vec3f(0, 1.0f, 4.0f));
  eye->Changed();
  eye->InitNode(false);
  window->GetCamera().GetPtr()->SetTarget(Vec3f(0, 1.0f, 0));
  window->ActivateDatas(0);
  auto* turner = dynamic_cast<InGameObjectsManipulator_K*>(cm().GetPtr(cm().NewObject("InGameObjectsManipulator_K")));
  ASSERT_NE(turner, nullptr);
  BaseObject_KHdl target = window->GetHandle();
  turner->SetTarget(target);
  turner->Activate();
  for (int f = 0; f < 30; ++f) _CoreMainLoop();
  EXPECT_GT(turner->GetAngle(), 0.0f);

  const std::string tga = Shot();
  ASSERT_EQ(system(("convert '" + tga + "' /tmp/kalvu-demo-menus.png").c_str()), 0);
  // The title, white, on the first line (16 to 24, the font's line), the
  // chosen lives line green below it, the prompt white on the third.
  EXPECT_GE(MaxIn(tga, "R", 240, 16, 160, 7), 200);
  EXPECT_GE(MaxIn(tga, "G", 240, 25, 160, 6), 200);
  EXPECT_LE(MaxIn(tga, "R", 240, 25, 160, 6), 20);
  EXPECT_GE(MaxIn(tga, "R", 240, 33, 160, 6), 200);
  // The player in its window, nothing outside it but the menu.
  EXPECT_GE(MaxIn(tga, "RGB", 320, 240, 288, 216), 30);
  EXPECT_LE(MaxIn(tga, "RGB", 20, 300, 280, 160), 5);

  // A red point light of the window's own, beside the model, reddens it and
  // nothing else (the level's own characters, drawn in the same quarter, are
  // not lit by it); the viewport keeps its camera.
  const BaseObject_KHdl viewCamera = gCore->MainRdr->GetViewport(0)->GetCamera();
  auto* omni = dynamic_cast<Omni_K*>(cm().GetPtr(cm().NewObject(Name_K("Omni_K"), Name_K("WINDOW_LIGHT"))));
  ASSERT_NE(omni, nullptr);
  omni->color = Vec3f(1, 0, 0);
  omni->intensity = 1.0f;
  omni->Changed();
  omni->start = 4.0f;
  omni->SetEnd(10.0f);
  omni->EnableFlags(Omni_K::OMNI_ON);
  Node_KHdl lamp = cm().NewObject(Name_K("Node_K"), Name_K("WINDOW_LAMP"));
  ASSERT_NE(lamp.GetPtr(), nullptr);
  lamp.GetPtr()->SetObject(omni);
  lamp.GetPtr()->SetTranslation(Vec3f(0, 1.0f, 2.0f));
  lamp.GetPtr()->Changed();
  lamp.GetPtr()->InitNode(false);
  // A dim ambient light of the window's own, so that the red is not lost
  // in a channel already full.
  Node_KHdl dim = cm().NewObject(Name_K("Node_K"), Name_K("WINDOW_AMBIENT"));
  auto* dimLight =
      dynamic_cast<LightData_K*>(cm().GetPtr(cm().NewObject(Name_K("LightData_K"), Name_K("WINDOW_AMBIENT_D"))));
  ASSERT_NE(dim.GetPtr(), nullptr);
  ASSERT_NE(dimLight, nullptr);
  dimLight->SetAmbiant(Vec3f(0.2f, 0.2f, 0.2f));
  dimLight->SetColor(Vec3f(0, 0, 0));
  dim.GetPtr()->SetObjectDatas(ObjectDatas_KHdl(dimLight->GetHandle()));
  Node_KHdl none;
  window->SetLights(dim, none, none, none);
  // The model holds still from here, so that only the light differs between
  // the two shots (its turn follows the clock, which a loaded machine runs
  // ahead between them).
  turner->Deactivate();
  for (int f = 0; f < 2; ++f) _CoreMainLoop();
  const std::string dark = Shot();
  const int redBefore = MeanIn(dark, "R", 320, 240, 288, 216), greenBefore = MeanIn(dark, "G", 320, 240, 288, 216);
  window->SetLights(dim, lamp, none, none);
  for (int f = 0; f < 2; ++f) _CoreMainLoop();
  const std::string lit = Shot();
  ASSERT_EQ(system(("convert '" + lit + "' /tmp/kalvu-demo-menus-lit.png").c_str()), 0);
  EXPECT_GT(MeanIn(lit, "R", 320, 240, 288, 216), redBefore + redBefore / 4);
  EXPECT_LE(MeanIn(lit, "G", 320, 240, 288, 216), greenBefore + 1);
  EXPECT_LE(MaxIn(lit, "RGB", 20, 300, 280, 160), 5);
  EXPECT_TRUE(gCore->MainRdr->GetViewport(0)->GetCamera() == viewCamera);

  menu->DeactivateMenu();
  window->DeactivateDatas();
}

// A menu over the hill's surface: its rectangle is the box of the surface's
// corners on the screen, seen through the level's camera zone for the hill's
// node; the hill drawn alone from that camera lies over it.
TEST_F(DemoMenusTest, AMenuOverTheHillFitsItsRectangleToTheSurface) {
  const std::string text = std::string("WORLD \"") + DemoLevel::kWorld + "\" OBJECT \"HILL\" ITEM { NAME { HILL } }";
  auto* t = dynamic_cast<Txt_K*>(cm().GetPtr(cm().NewResource(Name_K("Txt_K"), Name_K("DB:>MENUS>HILL.MNU"))));
  ASSERT_NE(t, nullptr);
  std::vector<uint8_t> bytes = BigFileWriter::TextData(text);
  void* cursor = bytes.data();
  t->Load(&cursor);
  auto* menu = dynamic_cast<Menu2D_K*>(cm().GetPtr(cm().NewObject("Menu2D_K")));
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->LoadMenuDesc("DB:\\MENUS\\HILL.MNU", 0));
  ASSERT_FALSE(menu->GetWorld().IsNull());
  ASSERT_NE(menu->GetObjectNode().GetPtr(), nullptr);
  menu->ActivateMenu(0);
  const float r[4] = {menu->GetRect()[0], menu->GetRect()[1], menu->GetRect()[2], menu->GetRect()[3]};
  menu->DeactivateMenu();
  // The hill alone drawn from that camera: its pixels' box is the rectangle.
  CameraZoneInterpolData_K cam;
  ASSERT_TRUE(world->GetCameraFromNode(menu->GetObjectNode(), Vec3f(0, 0, 0), cam));
  Node_K* hill = NodeOf("HILL");
  ASSERT_NE(hill, nullptr);
  hill->UnHide(false);
  auto* gc = dynamic_cast<GCRenderer_K*>(gData.MainRdr);
  ASSERT_NE(gc, nullptr);
  Node_K* eye = Node_KHdl(gc->viewports[0].GetCamera()).GetPtr();
  auto* vpCamera = eye ? dynamic_cast<Camera_K*>(eye->GetObject()) : nullptr;
  ASSERT_NE(vpCamera, nullptr);
  vpCamera->SetFov(cam.fov);
  const std::vector<uint8_t> px = DrawFrom(cam.position, cam.target);
  ASSERT_EQ(px.size(), static_cast<std::size_t>(vw * vh * 4));
  long box[4] = {vw, vh, -1, -1};
  for (long y = 0; y < vh; ++y)
    for (long x = 0; x < vw; ++x) {
      const uint8_t* p = &px[static_cast<std::size_t>((y * vw + x) * 4)];
      if (p[0] + p[1] + p[2] == 0) continue;
      box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
      box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
    }
  ASSERT_GE(box[2], box[0]) << "the hill is not in view";
  // The surface's corners bound it where it meets the ground: the same
  // centre and bottom; the hill's ends thin out to nothing at its corners
  // and its middle rises above them.
  EXPECT_NEAR((r[0] + r[2]) / 2.0f, static_cast<float>(box[0] + box[2]) / 2.0f, 4.0f);
  EXPECT_NEAR(r[3], static_cast<float>(box[3]), 3.0f);
  EXPECT_LE(r[0], static_cast<float>(box[0]));
  EXPECT_GE(r[2], static_cast<float>(box[2]));
  EXPECT_GE(r[1], static_cast<float>(box[1]));
  EXPECT_GT(r[2] - r[0], 200.0f);  // not the default rectangle's 576 nor a point
}

}  // namespace

}  // namespace demomenustest
