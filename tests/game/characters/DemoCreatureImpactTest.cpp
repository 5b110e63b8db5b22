// The demo disc's hits played in-process: the start-up runs without its
// cut-scene, PLAYER01 is put on the impact spot and walks south into the
// fire volume, which sets it burning and throws it back (IMPACT); it lands
// and runs burning (FIRERUN) straight back north, through the checkpoint
// volume, which asks for its checkpoint (CHECKPOINT) at the volume's child;
// on the way its walk's feet raise their messages, each consumed by the
// foot behaviour.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/animation/AnimationManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "engine/scene/Node_K.h"
#include "game/characters/PlayerMove_G.h"
#include "game/characters/Player_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "tests/support/DemoCutScene.h"
#include "tests/support/DemoPlayFixture.h"
#include "tests/support/FakeInput.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoImpact.h"
#include "tools/demodisc/DemoLevel.h"

namespace democreatureimpacttest {

namespace {

namespace I = DemoImpact;

class DemoCreatureImpact : public DemoPlayFixture {
 protected:
  // The foot messages of the player's node the animations raised in the
  // frame just played.
  long FootMessages() const {
    AnimationManager_K* anims = gData.AnimationMgr;
    long n = 0;
    for (long i = 0; i < anims->GetPrevRegMessageNb(); ++i) {
      const RegMessage_K& r = anims->GetRegMessage(i);
      n += r.message.id == 196 && r.node == m->NodePtr();
    }
    return n;
  }
};

TEST_F(DemoCreatureImpact, TheFireThrowsThePlayerBackBurningThroughTheCheckpointVolume) {
  ASSERT_TRUE(gData.Cons->InterpCommand((std::string("GotoDummyName ") + I::kStart).c_str()));
  std::string trace;
  long feet = 0;
  float burnedFor = 0.0f;
  Vec3f burningFrom{0, 0, 0};
  const Node_K* node = m->NodePtr();
  for (long t = 0; t < 600 && m->currentState != CHECKPOINT; ++t) {
    host::input::Sample& one = remotes.One(0);
    // Forward until hit.
    one.stick[1] = trace.find("IMPACT") == std::string::npos && t > 30 ? 1.0f : 0.0f;
    one.pointerValid = false;
    _CoreMainLoop();
    feet += FootMessages();
    const std::string s = g_StateInfos[m->currentState].name;
    if (trace.size() < s.size() || trace.substr(trace.size() - s.size()) != s) {
      trace += (trace.empty() ? "" : " ") + s;
      if (m->currentState == FIRERUN) burningFrom = node->GetWorldTranslation();
    }
    if (m->currentState == FIRERUN) burnedFor += 1.0f / 60;
  }
  const Vec3f at = node->GetWorldTranslation();
  std::printf("PLAYER01 impact run: %s; %ld foot messages; burned %.2f s; at (%.2f %.2f %.2f)\n", trace.c_str(),
              feet, burnedFor, at.x, at.y, at.z);
  EXPECT_NE(trace.find("WALK"), std::string::npos) << trace;
  EXPECT_NE(trace.find("IMPACT FIRERUN"), std::string::npos) << trace;
  EXPECT_EQ(m->currentState, CHECKPOINT) << trace;
  EXPECT_EQ(m->deathCause, 5) << "hurt by the fire";
  EXPECT_GT(at.z, burningFrom.z) << "it ran back north, away from the fire";
  EXPECT_NEAR(Player()->CheckPointPos.x, I::kCheckpointAt[0] + I::kTargetOffset[0], 1e-3f) << "the volume's child";
  EXPECT_NEAR(Player()->CheckPointPos.z, I::kCheckpointAt[2] + I::kTargetOffset[2], 1e-3f);
  EXPECT_GT(feet, 0) << "the walk's feet";
}

}  // namespace

}  // namespace democreatureimpacttest
