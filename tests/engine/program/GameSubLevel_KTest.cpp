// Sub-levels and sub-data of a game: the console commands that attach and
// remove streamed pieces, the choice of the sub-levels wanted at a position
// and the streaming request. Worlds and sub-worlds are built in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/SubWorld_K.h"
#include "engine/scene/WorldManager_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/ToyAgents.h"

namespace gamesublevel_ktest {

namespace {

constexpr uint32_t kNoAgent = SubWorld_K::kNoAgent;
constexpr uint32_t kHidden = Node_K::NF_HIDDEN;

// The parameters of the messages msg an agent has received and not yet read.
std::vector<float> Received(const ABC_Agent* a, int msg) {
  std::vector<float> out;
  for (const ABC_Message* m = a ? a->GetIncomingMessages() : nullptr; m; m = m->next)
    if (m->id == msg) out.push_back(m->param);
  return out;
}

// An animation that counts its resets.
class CountingAnim_K : public AnimFrame_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<CountingAnim_K>(); }
  void ResetAnim() override { ++resets; }
  long resets = 0;
};

// A square range of the ground plane, rectangle and outline alike.
void SetSquare(SubWorldRange_K& r, float x0, float z0, float x1, float z1) {
  r.rect = {{x0, z0}, {x1, z1}};
  r.polygon.SetSize(4);
  r.polygon[0] = Vec2f(x0, z0);
  r.polygon[1] = Vec2f(x1, z0);
  r.polygon[2] = Vec2f(x1, z1);
  r.polygon[3] = Vec2f(x0, z1);
}

// A started program with the world "W" (a root, "SUB_ROOT" and a game of one
// player) and the sub-world "SUB": a root "SR" with the sons "S1" and "S2",
// out of the game (flags 0x1000 and hidden), to hang under "SUB_ROOT".
class GameSubLevel_KTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    Start();
    ToyAgent_K::InitClass();
    cm().RegisterClass("ToyAgent_K", "Agent_K", ToyAgent_K::NewObject);
    worldHdl = cm().NewObject(Name_K("World_K"), Name_K("W"));
    World_K* w = world();
    Node_K* root = NewNode("W_ROOT", nullptr, Vec3f(0, 0, 0));
    w->SetRoot(root->GetNodeHdl());
    subRootHdl = NewNode("SUB_ROOT", root, Vec3f(5, 0, 5))->GetNodeHdl();
    gData.WorldMgr->AddWorld(worldHdl);
    root->Update();
    ASSERT_TRUE(gm().AddGame(worldHdl, "W", 1, false, Name_K("CameraAgent_K")));
    game = gm().GetGame(gm().GetGameIdByWorld(worldHdl));
    ASSERT_NE(game, nullptr);

    subHdl = cm().NewObject(Name_K("SubWorld_K"), Name_K("SUB"));
    SubWorld_K* sub = subHdl.GetPtr();
    ASSERT_NE(sub, nullptr);
    Node_K* sr = NewNode("SR", nullptr, Vec3f(20, 0, 20));
    NewNode("S1", sr, Vec3f(21, 0, 20));
    NewNode("S2", sr, Vec3f(20, 0, 21));
    sr->Update();
    sr->EnableFlag(kNoAgent | kHidden, true);
    srHdl = sr->GetNodeHdl();
    sub->GetLeaves().SetSize(1);
    sub->GetLeaves()[0].root = srHdl;
    sub->GetLeaves()[0].parent = subRootHdl;

    listener = dynamic_cast<ToyAgent_K*>(gData.ScriptMgr->NewAgent("ToyAgent_K").GetPtr());
    game->DeclareOtherAgent(listener->GetHandle());
  }

  static ClassManager_K& cm() { return *gData.ClassMgr; }
  static GameManager_K& gm() { return *gData.GameMgr; }
  World_K* world() const { return worldHdl.GetPtr(); }
  DynArray_K<SubWorldData_K, 8>& table() { return world()->GetSubWorlds(); }

  static Node_K* NewNode(const char* name, Node_K* parent, const Vec3f& at) {
    const Node_KHdl h(cm().NewObject(Name_K("Node_K"), Name_K(name)));
    Node_K* n = h.GetPtr();
    n->SetTranslation(at);
    n->Changed();
    if (parent) parent->AddSon(h, false, true);
    n->Update();
    return n;
  }

  // Appends a record of the table.
  SubWorldData_K& AddRecord(uint32_t kind, uint32_t id) {
    table().SetSize(table().GetSize() + 1);
    SubWorldData_K& r = table()[table().GetSize() - 1];
    r.kind = kind;
    r.id = id;
    return r;
  }

  // Every node of the sub-world's tree, by handle.
  std::vector<Node_KHdl> SubNodes() const {
    std::vector<Node_KHdl> out;
    NodeArray_K all;
    if (Node_K* sr = srHdl.GetPtr()) sr->GetAllNodes(all);
    for (long i = 0; i < all.GetSize(); ++i) out.push_back(all[i]);
    return out;
  }

  static bool Line(const std::string& text) { return gData.Cons->InterpCommand(text.c_str()); }

  World_KHdl worldHdl;
  Node_KHdl subRootHdl, srHdl;
  SubWorld_KHdl subHdl;
  Game_K* game = nullptr;
  ToyAgent_K* listener = nullptr;
};

TEST_F(GameSubLevel_KTest, LoadSubLevelHangsTheRootShowsTheTreeAndTellsTheAgents) {
  AddRecord(2, 7);  // a sub-data record of the same id is passed over
  SubWorldData_K& r = AddRecord(1, 7);
  r.state = SubWorldData_K::STATE_LOADING;
  ASSERT_TRUE(Line("LoadSubLevel W SUB 7"));

  EXPECT_EQ(r.subWorld, subHdl);
  EXPECT_EQ(r.state, SubWorldData_K::STATE_LOADED);
  Node_K* sr = srHdl.GetPtr();
  EXPECT_EQ(sr->GetParent(), subRootHdl.GetPtr());
  for (const Node_KHdl& h : SubNodes()) {
    EXPECT_EQ(h.GetPtr()->GetFlag() & (kNoAgent | kHidden), 0u) << h.GetPtr()->GetDebugName();
    EXPECT_EQ(h.GetPtr()->GetWorldId(), world()->GetRoot().GetPtr()->GetWorldId());
  }
  // The root keeps where it stood in the world.
  EXPECT_FLOAT_EQ(sr->GetWorldTranslation().x, 20.0f);
  // Lit from above: the base world's light reaches the piece.
  EXPECT_EQ(sr->GetLight(), subRootHdl.GetPtr()->GetUpperDLight());
  // Message 97 carries the record's index.
  EXPECT_EQ(Received(listener, Game_K::MSG_SUBLEVEL_PRESENT), std::vector<float>{1.0f});
}

TEST_F(GameSubLevel_KTest, ALeafWithoutItsBaseWorldNodeIsReportedAndLeftOutWhileTheOthersJoin) {
  SubWorld_K* sub = subHdl.GetPtr();
  Node_K* lone = NewNode("LONE", nullptr, Vec3f(0, 0, 0));
  lone->EnableFlag(kNoAgent | kHidden, true);
  sub->GetLeaves().SetSize(2);
  sub->GetLeaves()[1].root = lone->GetNodeHdl();  // its parent is left null
  AddRecord(1, 8);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Line("LoadSubLevel W SUB 8"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no base-world node"), std::string::npos);
  EXPECT_EQ(lone->GetParent(), nullptr);
  EXPECT_EQ(lone->GetFlag() & (kNoAgent | kHidden), kNoAgent | kHidden);
  EXPECT_EQ(srHdl.GetPtr()->GetParent(), subRootHdl.GetPtr());
}

TEST_F(GameSubLevel_KTest, LoadSubLevelOfAMissingSubWorldClearsTheRecordAndShowsNothing) {
  SubWorldData_K& r = AddRecord(1, 3);
  r.state = SubWorldData_K::STATE_LOADING | SubWorldData_K::STATE_LOADED;
  r.subWorld = subHdl;
  EXPECT_TRUE(Line("LoadSubLevel W NOSUCH 3"));
  EXPECT_EQ(r.state, 0);
  EXPECT_TRUE(r.subWorld.IsNull());
  EXPECT_EQ(srHdl.GetPtr()->GetParent(), nullptr);
  EXPECT_TRUE(Received(listener, Game_K::MSG_SUBLEVEL_PRESENT).empty());
}

TEST_F(GameSubLevel_KTest, RefusedLinesSayWhyAndChangeNothing) {
  SubWorldData_K& level = AddRecord(1, 1);
  SubWorldData_K& data = AddRecord(2, 2);
  level.state = data.state = SubWorldData_K::STATE_LOADED;
  const char* lines[] = {
      "LoadSubLevel W SUB",        "LoadSubLevel W SUB 1 2",  "LoadSubLevel NOWORLD SUB 1",
      "LoadSubLevel W SUB one",    "LoadSubData W SUB",       "LoadSubData W NOSUCH 2",
      "LoadSubData NOWORLD SUB 2", "RemoveSubData W",         "RemoveSubData NOWORLD 2",
      "RemoveSubLevel W",          "RemoveSubLevel W 1 2",    "RemoveSubLevel NOWORLD 1",
  };
  for (const char* line : lines) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Line(line)) << line;
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty()) << line;
    EXPECT_EQ(level.state, SubWorldData_K::STATE_LOADED) << line;
    EXPECT_EQ(data.state, SubWorldData_K::STATE_LOADED) << line;
    EXPECT_EQ(srHdl.GetPtr()->GetParent(), nullptr) << line;
  }
  // A world that has no game is refused too.
  const World_KHdl lone(cm().NewObject(Name_K("World_K"), Name_K("LONE")));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Line("RemoveSubLevel LONE 1"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no game"), std::string::npos);
  // An id that names no record is ignored.
  EXPECT_TRUE(Line("RemoveSubLevel W 99"));
  EXPECT_EQ(level.state, SubWorldData_K::STATE_LOADED);
}

TEST_F(GameSubLevel_KTest, RemovedFromABigFileGameThePieceLeavesTheWorldAndIsForgotten) {
  cm().bigFileRead = true;
  SubWorldData_K& r = AddRecord(1, 4);
  ASSERT_TRUE(Line("LoadSubLevel W SUB 4"));
  ASSERT_EQ(srHdl.GetPtr()->GetParent(), subRootHdl.GetPtr());
  ASSERT_TRUE(Line("RemoveSubLevel W 4"));

  EXPECT_EQ(r.state, 0);
  EXPECT_TRUE(r.subWorld.IsNull());
  EXPECT_TRUE(subHdl.GetPtr()->GetLeaves()[0].root.IsNull());
  Node_K* sr = srHdl.GetPtr();
  ASSERT_NE(sr, nullptr);
  EXPECT_EQ(sr->GetParent(), nullptr);
  EXPECT_FALSE(subRootHdl.GetPtr()->GetHeadSon() == sr);
  for (const Node_KHdl& h : SubNodes()) {
    EXPECT_NE(h.GetPtr()->GetFlag() & kNoAgent, 0u);
    EXPECT_EQ(h.GetPtr()->GetWorldId(), -1);
  }
  // Nothing holds the nodes any more: the handle check releases them.
  cm().CheckHandles();
  EXPECT_EQ(srHdl.GetPtr(), nullptr);
  EXPECT_EQ(subHdl.GetPtr(), nullptr);
}

TEST_F(GameSubLevel_KTest, OutsideBigFilesTheNodesStayAndTheNextShowOnlyClearsTheirFlags) {
  cm().bigFileRead = false;
  SubWorldData_K& r = AddRecord(1, 4);
  ASSERT_TRUE(Line("LoadSubLevel W SUB 4"));
  ASSERT_TRUE(Line("RemoveSubLevel W 4"));
  EXPECT_EQ(r.subWorld, subHdl);  // kept in the record
  Node_K* sr = srHdl.GetPtr();
  EXPECT_EQ(sr->GetParent(), subRootHdl.GetPtr());
  for (const Node_KHdl& h : SubNodes()) EXPECT_NE(h.GetPtr()->GetFlag() & kNoAgent, 0u);
  EXPECT_EQ(subHdl.GetPtr()->GetLeaves()[0].root, srHdl);

  // Hidden meanwhile: the next show clears both flags without hanging again.
  sr->EnableFlag(kHidden, true);
  ASSERT_TRUE(Line("LoadSubLevel W SUB 4"));
  EXPECT_EQ(sr->GetParent(), subRootHdl.GetPtr());
  for (const Node_KHdl& h : SubNodes()) EXPECT_EQ(h.GetPtr()->GetFlag() & (kNoAgent | kHidden), 0u);
  EXPECT_EQ(Received(listener, Game_K::MSG_SUBLEVEL_PRESENT), (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(GameSubLevel_KTest, ThePiecesAnimationsJoinTheWorldResetAndLeaveWithABigFilePiece) {
  cm().RegisterClass("CountingAnim_K", "AnimFrame_K", CountingAnim_K::NewObject);
  const AnimFrame_KHdl animHdl(cm().NewObject(Name_K("CountingAnim_K"), Name_K("ANIM")));
  auto* anim = dynamic_cast<CountingAnim_K*>(animHdl.GetPtr());
  ASSERT_NE(anim, nullptr);
  anim->SetNode(srHdl);
  subHdl.GetPtr()->GetAnimations().Add(animHdl);
  cm().bigFileRead = true;
  AddRecord(1, 4);
  ASSERT_TRUE(Line("LoadSubLevel W SUB 4"));
  EXPECT_GE(world()->GetAnimations().Contains(animHdl), 0);
  EXPECT_EQ(anim->resets, 1);

  ASSERT_TRUE(Line("RemoveSubLevel W 4"));
  // Neither the world nor the piece plays it any more.
  EXPECT_LT(world()->GetAnimations().Contains(animHdl), 0);
  EXPECT_EQ(subHdl.GetPtr()->GetAnimations().GetSize(), 0);
}

TEST_F(GameSubLevel_KTest, SubDataComesAndGoesWithMessage99AndItsStateBits) {
  cm().bigFileRead = false;
  SubWorldData_K& r = AddRecord(2, 12);
  r.state = SubWorldData_K::STATE_LOADING | SubWorldData_K::STATE_REMOVING;
  ASSERT_TRUE(Line("LoadSubData W SUB 12"));
  EXPECT_EQ(r.subWorld, subHdl);
  EXPECT_EQ(r.state, SubWorldData_K::STATE_LOADED | SubWorldData_K::STATE_REMOVING);
  EXPECT_EQ(srHdl.GetPtr()->GetParent(), subRootHdl.GetPtr());
  EXPECT_EQ(Received(listener, Game_K::MSG_SUBDATA_PRESENT), std::vector<float>{12.0f});
  EXPECT_TRUE(Received(listener, Game_K::MSG_SUBLEVEL_PRESENT).empty());

  r.state |= SubWorldData_K::STATE_LOADING;
  ASSERT_TRUE(Line("RemoveSubData W 12"));
  EXPECT_EQ(r.state, SubWorldData_K::STATE_LOADING);
  EXPECT_NE(srHdl.GetPtr()->GetFlag() & kNoAgent, 0u);
}

TEST_F(GameSubLevel_KTest, RemoveSubDataChecksHandlesOnlyWhenItsFourthWordIsNotZero) {
  cm().bigFileRead = true;
  for (const char* check : {"0", "FALSE", "1"}) {
    const bool runs = std::string(check) == "1";
    SubWorldData_K& r = AddRecord(2, 5);
    ASSERT_TRUE(Line("LoadSubData W SUB 5"));
    ASSERT_TRUE(Line(std::string("RemoveSubData W 5 ") + check));
    // The forgotten piece survives until a handle check.
    EXPECT_TRUE(r.subWorld.IsNull()) << check;
    EXPECT_EQ(subHdl.GetPtr() == nullptr, runs) << check;
    if (runs) break;
    table().SetSize(0);
    // The leaf lost its root; give it back for the next round.
    subHdl.GetPtr()->GetLeaves()[0].root = srHdl;
  }
}

TEST_F(GameSubLevel_KTest, TheSubLevelWantedAtAPositionIsTheFirstInTableOrderUnlessExcluded) {
  // Records: 0 and 1 overlap over (0..10, 0..10); 2 is linked to 0 and to an
  // index past the table; 3 is sub-data over the same ground.
  SubWorldData_K& a = AddRecord(1, 100);
  SetSquare(a.range, 0, 0, 10, 10);
  a.linked.Add(2);
  a.linked.Add(2);
  a.linked.Add(40);
  SubWorldData_K& b = AddRecord(1, 200);
  SetSquare(b.range, 0, 0, 20, 20);
  SubWorldData_K& c = AddRecord(1, 300);
  SetSquare(c.range, 50, 50, 60, 60);
  SubWorldData_K& d = AddRecord(2, 400);
  SetSquare(d.range, -5, -5, 30, 30);

  const struct {
    const char* what;
    long excluder;      // record whose excludes list holds 0 (-1: none)
    uint8_t state;      // that record's state
    Vec3f pos;
    std::vector<long> indices, ids;
  } cases[] = {
      {"overlap: the first wins, with its links", -1, 0, {5, 99, 5}, {0, 2}, {100, 300}},
      {"only the second covers the point", -1, 0, {15, 0, 15}, {1}, {200}},
      {"outside every sub-level", -1, 0, {100, 0, 100}, {}, {}},
      {"the first excluded by a loaded record", 2, SubWorldData_K::STATE_LOADED, {5, 0, 5}, {1}, {200}},
      {"the first excluded by a requested record", 3, SubWorldData_K::STATE_LOADING, {5, 0, 5}, {1}, {200}},
      {"an exclusion of a record not loaded counts for nothing", 2, 0, {5, 0, 5}, {0, 2}, {100, 300}},
  };
  for (const auto& t : cases) {
    for (long i = 0; i < table().GetSize(); ++i) {
      table()[i].excludes.Flush();
      table()[i].state = 0;
    }
    if (t.excluder >= 0) {
      table()[t.excluder].excludes.Add(0);
      table()[t.excluder].excludes.Add(-3);  // past the table: passed over
      table()[t.excluder].state = t.state;
    }
    DynArray_K<long> indices, ids;
    indices.Add(77);  // emptied first
    const long n = game->GetSubLevelId(t.pos, indices, ids, false);
    std::vector<long> gotIndices, gotIds;
    for (long i = 0; i < indices.GetSize(); ++i) gotIndices.push_back(indices[i]);
    for (long i = 0; i < ids.GetSize(); ++i) gotIds.push_back(ids[i]);
    EXPECT_EQ(n, static_cast<long>(t.indices.size())) << t.what;
    EXPECT_EQ(gotIndices, t.indices) << t.what;
    EXPECT_EQ(gotIds, t.ids) << t.what;
  }
  EXPECT_EQ(game->GetSubId(300, Game_K::SUB_LEVEL), 2);
  EXPECT_EQ(game->GetSubId(400, Game_K::SUB_LEVEL), -1);
  EXPECT_EQ(game->GetSubId(400, Game_K::SUB_DATA), 3);
}

TEST_F(GameSubLevel_KTest, ASecondStreamRequestReplacesThePendingOneAndIsAnsweredOnce) {
  ToyAgent_K* first = dynamic_cast<ToyAgent_K*>(gData.ScriptMgr->NewAgent("ToyAgent_K").GetPtr());
  ToyAgent_K* second = dynamic_cast<ToyAgent_K*>(gData.ScriptMgr->NewAgent("ToyAgent_K").GetPtr());
  // While big files are written the request waits.
  cm().bigFileWrite = true;
  game->Stream(Vec3f(1, 2, 3), first->GetHandle(), 41);
  game->Stream(Vec3f(4, 5, 6), second->GetHandle(), 42);
  EXPECT_EQ(game->GetStreamAgent(), second->GetHandle());
  EXPECT_EQ(game->GetStreamMessage(), 42);
  EXPECT_FLOAT_EQ(game->GetStreamPos().x, 4.0f);
  EXPECT_TRUE(Received(second, 42).empty());

  // An inactive game answers it from its update.
  cm().bigFileWrite = false;
  ASSERT_FALSE(game->IsActive());
  game->Update(1.0f / 30);
  EXPECT_TRUE(Received(first, 41).empty());
  EXPECT_EQ(Received(second, 42), std::vector<float>{kNoMsgParam});
  EXPECT_TRUE(game->GetStreamAgent().IsNull());
  const ABC_Message* m = second->GetIncomingMessages();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->sender, game->GetHandle());

  // Nothing pending: a request without an agent answers no one.
  game->Stream(Vec3f(0, 0, 0), Agent_KHdl(), 5);
  game->Update(1.0f / 30);
  EXPECT_EQ(Received(second, 42).size(), 1u);
}

}  // namespace

}  // namespace gamesublevel_ktest
