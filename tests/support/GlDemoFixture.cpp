/*
 * Brings the demo up inside the test program, steps its main loop until the game can be looked at,
 * and then draws or photographs what it shows. A start writes the disc, starts the program and
 * feeds the start-up script to the console with the output captured. RunUntilShown then moves that
 * output into said and sets world, without which NodeOf returns null. Pictures come either from
 * DrawFrom, which reads pixels straight off the device, or from Shot, whose file is looked for in
 * the folder StartOnGl made.
 */
#include "tests/support/DemoDiscCopy.h"
#include "tests/support/GlDemoFixture.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/program/Console_K.h"
#include "engine/program/DebugCommands_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/World_K.h"
#include "host/gfx/Gfx.h"
#include "host/os/Options.h"
#include "tests/support/GfxTestUtil.h"
#include "tools/demodisc/DemoLevel.h"

namespace fs = std::filesystem;

namespace {
const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";
constexpr uint32_t kBloom = 0x800;  // the renderer's effect bit
}  // namespace

void GlDemoFixture::StartOnGl(const char* tag, bool bloom, bool errorsToo) {
  // mkdtemp replaces the six X's in place, so tmpl holds the real folder's name afterwards and two
  // runs with the same tag get different folders.
  std::string tmpl = (fs::temp_directory_path() / (std::string("kalvu-") + tag + "-XXXXXX")).string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  shots = tmpl;
  host::Options o = host::GetOptions();
  o.shots = shots;
  host::SetOptions(o);
  UseGlDevice();
  StartDemo(errorsToo);
  // A failed ASSERT inside StartDemo returns only from StartDemo, so the failure is checked here
  // before MainRdr is used.
  if (HasFatalFailure()) return;
  if (!bloom) gData.MainRdr->DisableEffectFlag(kBloom);
}

void GlDemoFixture::StartDemo(bool errorsToo) {
  std::string error;
  ASSERT_TRUE(WriteDemoDisc(disc.Root(), userScript.empty() ? kUserTsc : userScript, error)) << error;
  Start();
  testing::internal::CaptureStdout();
  capturing_ = true;
  if (errorsToo) {
    testing::internal::CaptureStderr();
    capturingErrors_ = true;
  }
  ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
}

void GlDemoFixture::RunUntilShown() {
  // The demo game: shown, with its player (the front end's game, shown
  // before it with the game layer, has none).
  const auto shown = [] {
    const Game_K* g = gData.GameMgr->GetGameCount() > 0 ? gData.GameMgr->GetGame(0) : nullptr;
    return g && g->IsActive() && g->GetPlayer(0).GetPtr();
  };
  for (int f = 0; f < 300 && !shown(); ++f) _CoreMainLoop();
  // The capture ends before the assertions, so that a demo that never appeared fails with the
  // console's output in the message.
  EndCapture();
  ASSERT_GT(gData.GameMgr->GetGameCount(), 0) << said;
  world = gData.GameMgr->GetGame(0)->GetWorldPtr();
  ASSERT_NE(world, nullptr);
}

// The flags let this be called twice: said and errors keep what the first call stored, and
// googletest is not asked for a capture that is not running.
void GlDemoFixture::EndCapture() {
  if (capturing_) said = testing::internal::GetCapturedStdout();
  if (capturingErrors_) errors = testing::internal::GetCapturedStderr();
  capturing_ = capturingErrors_ = false;
}

void GlDemoFixture::TearDown() {
  // A test that stopped before RunUntilShown still has its output captured here, and the next test
  // could not start a capture of its own.
  EndCapture();
  ProgramFixture::TearDown();
  if (!shots.empty()) {
    std::error_code ec;
    fs::remove_all(shots, ec);
  }
}

Node_K* GlDemoFixture::NodeOf(const char* name) const {
  return world ? world->GetNodeByName(Name_K(name)).GetPtr() : nullptr;
}

std::vector<uint8_t> GlDemoFixture::DrawFrom(const Vec3f& eye, const Vec3f& target) {
  auto* renderer = dynamic_cast<GCRenderer_K*>(gData.MainRdr);
  if (!renderer || !renderer->GetDevice()) {
    ADD_FAILURE() << "the program does not draw on the GL device";
    return {};
  }
  Viewport_K& vp = renderer->viewports[0];
  Node_K* camNode = Node_KHdl(vp.GetCamera()).GetPtr();
  auto* camera = camNode ? dynamic_cast<Camera_K*>(camNode->GetObject()) : nullptr;
  if (!camera) {
    ADD_FAILURE() << "viewport 0 has no camera";
    return {};
  }
  camNode->SetFromWorldTrans(eye);
  camNode->Changed();
  camNode->InitNode(false);
  camera->SetFarClip(200.0f);
  camera->SetTarget(target);
  camera->UpdateObject(camNode, nullptr);
  // The frustum is rebuilt only after the camera has its new place, far plane and target, since it
  // is derived from them.
  vp.UpdateFrustrum();
  camera->NoOcclusion();
  // A frame starts cleared (the end of the last one cleared it as it was
  // copied out): so does each of these, or what an earlier call drew would
  // show through, and its depths hide what this one draws.
  host::gfx::Device* device = renderer->GetDevice();
  device->SetCopyClear(host::gfx::Rgba8{0, 0, 0, 255}, 0xFFFFFF);
  device->ClearFrame();
  renderer->BeginRender();
  renderer->Draw(0, 0.0f);
  vp.GetPosAndSize(vx, vy, vw, vh);
  return gfxtest::Read(*renderer->GetDevice(), vx, vy, vw, vh);
}

std::string GlDemoFixture::Shot() {
  // Setting the counter back keeps the shot's number at 0, to match the path returned. Each call
  // gives the same path, so read one shot before taking the next.
  ScreenShotCounter = 0;
  EXPECT_TRUE(gData.Cons->InterpCommand("ScreenShot"));
  return shots + "/KALVU_000.TGA";
}

std::vector<uint8_t> GlDemoFixture::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.good()) return {};
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

std::string GlDemoFixture::Capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}
