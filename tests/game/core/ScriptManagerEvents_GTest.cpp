// The game events' small services: the effect lights' curves, the
// platforms' clock, the special-vision marks of a subtree and the display
// bit of the keyframe messages.
#include "game/core/ScriptManager_G.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/animation/KeyframerMessage_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/Omni_K.h"
#include "game/core/LevelHooks_G.h"
#include "tests/support/GameLayerFixture.h"

namespace scriptmanagerevents_gtest {

namespace {

// Calls the script manager's small per-frame services directly and checks what they leave in
// lights, nodes, clock and renderer flags. The fixture makes engine objects by class name and
// passes them on by handle. The tests then drive an update, parse or message call with chosen
// times or texts and read the same objects back. State such as the platform clock, its duration
// and the display bit carries over from call to call, so each test sets its starting value and the
// order of the calls matters.
constexpr uint32_t kVision = 0x20000000;

class ScriptManagerEvents_GTest : public StartedGameLayerFixture {
 protected:
  // T must match the class registered under cls: a failed cast is recorded by EXPECT without
  // stopping the test, and the callers use the pointer at once.
  template <class T>
  static T* Make(const char* cls) {
    auto* obj = dynamic_cast<T*>(ResolveHandle_K(gData.ClassMgr->NewObject(cls)));
    EXPECT_NE(obj, nullptr) << cls;
    return obj;
  }
  // An effect light of the given duration and curve, full red.
  FXOmni& AddOmni(float duration, int32_t curve) {
    FXOmni fx;
    auto* omni = Make<Omni_K>("Omni_K");
    auto* node = Make<Node_K>("Node_K");
    node->SetObject(omni);
    fx.omni = omni->GetHandle();
    fx.node = node->GetNodeHdl();
    fx.color[0] = 1.0f;
    fx.color[1] = fx.color[2] = 0.0f;
    fx.duration = duration;
    fx.curve = curve;
    fx.active = 1;
    auto& list = Sm()->GetFXOmnis();
    list.Add(fx);
    // Hands back the element in the list, not the local fx, so a test can set elapsed and read
    // active on the very entry UpdateOmnis works on.
    return list[list.GetSize() - 1];
  }
  static Omni_K* OmniOf(const FXOmni& fx) { return dynamic_cast<Omni_K*>(ResolveHandle_K(fx.omni)); }
  UserDefine_K* Text(const char* text) {
    auto* u = Make<UserDefine_K>("UserDefine_K");
    u->GetCmd().SetText(text, static_cast<long>(std::strlen(text)));
    return u;
  }
};

TEST_F(ScriptManagerEvents_GTest, EffectLightsFollowTheirCurveAndAZeroDurationNeverEnds) {
  // The light lasts 1 second, so t is also the fraction of its life. Curve 0 at 0.25 gives 1 -
  // 0.25 = 0.75; curve 3 flickers, dark at 0.07 and 0.22 and lit at the times around them; curve 7
  // is still full at half time. A factor of -1 leaves just the lit test.
  struct Case {
    int32_t curve;
    float t;
    bool lit;  // the factor is above 0
    float factor;  // checked when not negative
  } cases[] = {
      {0, 0.25f, true, 0.75f}, {3, 0.03f, true, -1}, {3, 0.07f, false, 0},  {3, 0.15f, true, -1},
      {3, 0.22f, false, 0},    {3, 0.3f, true, -1},  {7, 0.5f, true, 1.0f},
  };
  for (const Case& c : cases) {
    Sm()->GetFXOmnis().Empty();
    FXOmni& fx = AddOmni(1.0f, c.curve);
    fx.elapsed = c.t;
    // A step of 0 evaluates the curve at the elapsed time set by hand, without moving it on.
    Sm()->UpdateOmnis(0.0f);
    // The effect's red is 1, so the light's red channel equals the curve's factor.
    const float red = OmniOf(fx)->color.x;
    EXPECT_EQ(red > 0.0f, c.lit) << "curve " << c.curve << " at " << c.t;
    if (c.factor >= 0) {
      EXPECT_NEAR(red, c.factor, 1e-3f) << "curve " << c.curve << " at " << c.t;
    }
  }

  Sm()->GetFXOmnis().Empty();
  FXOmni& forever = AddOmni(0.0f, 0);
  // This colour differs from the effect's own, whose green is 0. Green still at 0.3 after 100
  // seconds shows that a zero duration leaves the light's colour unwritten as well as the effect
  // active.
  OmniOf(forever)->color = Vec3f(0.2f, 0.3f, 0.4f);
  for (int i = 0; i < 100; ++i) Sm()->UpdateOmnis(1.0f);
  EXPECT_EQ(forever.active, 1);
  EXPECT_FLOAT_EQ(OmniOf(forever)->color.y, 0.3f);

  FXOmni& ending = AddOmni(0.5f, 0);
  // The flag is raised first so that its clearing at the end of the effect can be seen.
  OmniOf(ending)->EnableFlags(0x100000);
  Sm()->UpdateOmnis(0.6f);
  // The first step already passes the duration, 0.6 against 0.5. The result is read after a second
  // one, so the test does not fix which of the two ends the effect.
  Sm()->UpdateOmnis(0.1f);
  EXPECT_EQ(ending.active, 0);
  EXPECT_EQ(OmniOf(ending)->GetFlags() & 0x100000u, 0u);
}

TEST_F(ScriptManagerEvents_GTest, ThePlatformClockStaysBelowTheDefaultDuration) {
  float* duration = GetLevelHooks_G().platformDuration;
  ASSERT_NE(duration, nullptr);
  // The duration belongs to the shared hooks and outlives this test. The checks from here on are
  // EXPECTs, so a failed one still reaches the restore on the last line.
  const float saved = *duration;
  *duration = 2.0f;
  Sm()->SetPlatformClock(0.0f);
  // With a duration of 2 the third step reaches 2.25 and wraps to 0.25, keeping the remainder
  // instead of restarting at 0.
  for (float expected : {0.75f, 1.5f, 0.25f, 1.0f}) {
    Sm()->UpdatePlatForms(0.75f);
    EXPECT_FLOAT_EQ(Sm()->GetPlatformClock(), expected);
  }
  // A long frame leaves it in range too.
  Sm()->UpdatePlatForms(5.0f);
  // 1.0 + 5.0 = 6.0, and taking off 2.0 twice leaves 2.0. A clock equal to the duration is kept,
  // not wrapped to 0; the next half second makes 2.5 and gives 0.5.
  EXPECT_FLOAT_EQ(Sm()->GetPlatformClock(), 2.0f);
  Sm()->UpdatePlatForms(0.5f);
  EXPECT_FLOAT_EQ(Sm()->GetPlatformClock(), 0.5f);
  *duration = 0.0f;
  // With a duration of 0 there is nothing to wrap against, and the clock stands still at 0.5.
  Sm()->UpdatePlatForms(0.75f);
  EXPECT_FLOAT_EQ(Sm()->GetPlatformClock(), 0.5f);
  *duration = saved;
}

TEST_F(ScriptManagerEvents_GTest, VisionLinesMarkTheirNodesUnlessTheSubtreeGoes) {
  Node_K* root = Make<Node_K>("Node_K");
  // A wide comb: many brothers each with a son, more pending branches than
  // a fixed stack of a thousand would hold.
  constexpr int kTeeth = 1100;
  Node_K* sons[kTeeth];
  for (int i = 0; i < kTeeth; ++i) {
    Node_K* tooth = Make<Node_K>("Node_K");
    sons[i] = Make<Node_K>("Node_K");
    tooth->AddSon(sons[i]->GetNodeHdl(), false, false);
    root->AddSon(tooth->GetNodeHdl(), false, false);
    // Even sons carry the word in lower case, with an argument, as the second statement after a
    // semicolon. They are marked like the odd ones, so neither case nor position may matter to the
    // parser.
    sons[i]->SetUserDefine(Text(i % 2 ? "VISION" : "OTHER 1;vision 2"));
  }
  root->SetUserDefine(Text("VISION"));
  // The pass that must leave no marks runs first, because the next one sets them and would hide a
  // wrong mark.
  Sm()->ParseHierarchy(root->GetNodeHdl(), true);
  for (Node_K* s : sons) ASSERT_EQ(s->GetFlag() & kVision, 0u);
  Sm()->ParseHierarchy(root->GetNodeHdl(), false);
  for (Node_K* s : sons) ASSERT_NE(s->GetFlag() & kVision, 0u);
  // The root itself is not read.
  EXPECT_EQ(root->GetFlag() & kVision, 0u);
}

TEST_F(ScriptManagerEvents_GTest, KeyframeMessage186SwitchesTheDisplayBit) {
  Renderer_K& rdr = *gData.MainRdr;
  rdr.DisableEffectFlag(0x1000);
  // The rows run in order on one bit, so a row for another id expects what the row before left:
  // 185 keeps it set, 187 keeps it clear. The last row shows that a param of 2 does not set it, so
  // being non-zero is not enough.
  struct Case {
    int32_t id;
    uint32_t param;
    bool set;
  } cases[] = {{186, 1, true}, {185, 0, true}, {186, 0, false}, {187, 1, false}, {186, 2, false}};
  for (const Case& c : cases) {
    RegMessage_K msg;
    msg.message.id = c.id;
    msg.message.param = c.param;
    Sm()->InterpKeyframeMsg(msg);
    EXPECT_EQ(rdr.IsEffectFlag(0x1000) != 0, c.set) << c.id << " " << c.param;
  }
}

}  // namespace

}  // namespace scriptmanagerevents_gtest
