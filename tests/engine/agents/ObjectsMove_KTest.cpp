// The multi-piece movers: pieces' life times, the game's loop stepping every
// piece in use, the base response to a piece's hit and its messages, the
// pieces' shadow probe, and the bounce response case by case.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/agents/ObjectsBounce_K.h"
#include "engine/agents/ObjectsGame_K.h"
#include "engine/agents/ObjectsMove_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/program/Game_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/MoverFixture.h"

namespace objectsmove_ktest {

namespace {

// 0x800 is the bit the bounce response takes off a piece that has come to rest, as the bounce
// cases check.
constexpr uint64_t kCollide = MoverLow(0x400 | 0x800);
constexpr uint64_t kShadow = MoverLow(0x4000);
// With this bit the shadow probe also records the kind of ground it found, seen here as bit 0x20
// of the node's object data.
constexpr uint64_t kSurfaceKind = MoverLow(0x10000);

struct Zone {
  // The zone works on the array given to it, so the entries must live as long as the zone does.
  // They are declared ahead of it and therefore constructed first and destroyed last.
  explicit Zone(World_K* world) : zone(entries, World_K::kQueryZoneSize, 0x4000000, 0x40000) { zone.SetWorld(world); }
  SeadZoneData_K entries[World_K::kQueryZoneSize];
  SeadZone_K zone;
};

// A multi-piece mover that counts the end steps of its pieces' collisions.
class CountingPieces_K : public ObjectsBounce_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<CountingPieces_K>(); }
  // Counts and then passes the call on, so the piece behaves as it would without the counter.
  void EndUpdateCollision(SeadZone_K& zone, const Vec3f& pos, const Vec3f& pos2, const Vec3f& newPos, float dt,
                          long piece) override {
    ++ends;
    ObjectsBounce_K::EndUpdateCollision(zone, pos, pos2, newPos, dt, piece);
  }
  int ends = 0;
};

class ObjectsMoveTest : public MoverFixture {
 protected:
  void SetUp() override {
    MoverFixture::SetUp();
    ClassManager_K& cm = scope->cm();
    cm.RegisterClass("ObjectsMove_K", "ObjectMove_K", ObjectsMove_K::NewObject);
    cm.RegisterClass("ObjectsBounce_K", "ObjectsMove_K", ObjectsBounce_K::NewObject);
    cm.RegisterClass("CountingPieces_K", "ObjectsBounce_K", CountingPieces_K::NewObject);
    cm.RegisterClass("Game_K", "Object_K", Game_K::NewObject);
    cm.RegisterClass("ObjectsGame_K", "Manipulator_K", ObjectsGame_K::NewObject);
    cm.RegisterClass("ObjectsGameClip_K", "Manipulator_K", ObjectsGameClip_K::NewObject);
  }

  // A mover of the class with a toy agent; its pieces end without a bank.
  template <class M = ObjectsMove_K>
  M* Pieces(const char* cls = "ObjectsMove_K") {
    auto* m = Make<M>(cls);
    // The field is overwritten on each call: owner is the agent of the mover made last. A test
    // with two movers that needs the earlier agent has to save the pointer.
    owner = dynamic_cast<MoverToy_K*>(agents->sm().NewAgent("MoverToy_K").GetPtr());
    m->GetAgent() = Agent_KHdl(owner->GetHandle());
    m->SetBankIndex(0);
    // 99 is the message the agent hears when a piece hits something.
    m->SetCollisionMsg(99);
    return m;
  }
  static long AddPiece(ObjectsMove_K* m, Node_K* node, const Vec3f& speed, uint64_t flags = 0, float life = -1) {
    // A null node leaves the handle empty, a life of -1 sets no limit, and the result is the index
    // of the slot the piece was given.
    ObjectMove p;
    p.pieceNode = node ? node->GetNodeHdl() : Node_KHdl();
    p.speed = speed;
    p.flags = flags;
    p.liveTime = life;
    return m->AddObjectMove(p);
  }
  // One pass of the loop's steps over one piece.
  void Step(ObjectsMove_K* m, long k, float dt) {
    // The position is read before anything moves, as the later steps need both the start and the
    // end of the move.
    const Vec3f pos = m->GetPos(k);
    Vec3f newPos, dir;
    m->ComputeNewPos(pos, newPos, dir, dt, k);
    Vec3f aim = newPos + dir;
    Zone z(world);
    m->DisableCollision(world, dt, k);
    m->UpdateCollision(z.zone, pos, newPos, aim, dir, dt, k);
    // The collision step may end the piece, and an ended piece must not be moved or have its node
    // updated.
    if (m->IsPieceInUse(k)) {
      m->Update(z.zone, pos, newPos, aim, dt, k);
      m->GetNode(k).GetPtr()->Update();
    }
    // Runs even if the piece has ended, to undo the DisableCollision above.
    m->RestoreCollision(z.zone, k);
  }

  MoverToy_K* owner = nullptr;
};

// A step is 1/30 s. A life of 0.05 has about 0.017 left after the first frame and runs out in the
// second, a life of 0 ends in the first, and a negative life does not count down.
TEST_F(ObjectsMoveTest, APieceEndsWhenItsLifeRunsOutAndNeverWithoutOne) {
  ASSERT_NE(Load({MoverBody("A", 0, 3, 0)}), nullptr);
  struct Case {
    float life;
    int endsOnFrame;  // 0: never within the frames run
  } cases[] = {{0.05f, 2}, {-1.0f, 0}, {0.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.life);
    ObjectsMove_K* m = Pieces();
    const long k = AddPiece(m, NodeOf("A"), VEC3F_NULL, 0, c.life);
    m->GetObjectMove(k)->ignoreMover = ObjectMove_KHdl(m->GetHandle());
    int ended = 0;
    // Runs for at most 30 frames, one second, and stops at the first frame in which the slot is
    // free. An ended of 0 therefore means the piece lasted throughout.
    for (int f = 1; f <= 30 && !ended; ++f) {
      m->Update(1.0f / 30);
      if (!m->IsPieceInUse(k)) ended = f;
    }
    EXPECT_EQ(ended, c.endsOnFrame);
  }
}

TEST_F(ObjectsMoveTest, TheGamesLoopStepsEveryPieceInUseWithItsOwnIndexAndSpeed) {
  ASSERT_NE(Load({MoverBody("A", -5, 3, 0), MoverBody("B", 0, 3, 0), MoverBody("C", 5, 3, 0), Slab("FLOOR", 0)}),
            nullptr);
  auto* game = Make<Game_K>("Game_K");
  game->SetGameWorld(world->GetHandle(), "G");
  ObjectsGame_K* registry = game->GetObjectsGame().GetPtr();
  ASSERT_NE(registry, nullptr);
  registry->Activate();
  ObjectsMove_K* m = Pieces();
  const long a = AddPiece(m, NodeOf("A"), {1, 0, 0});
  const long b = AddPiece(m, NodeOf("B"), {0, 0, 9});
  const long c = AddPiece(m, NodeOf("C"), {0, 0, 2});
  // Slots are handed out from 0 upwards, which the freed slot in the middle depends on.
  ASSERT_EQ((std::vector<long>{a, b, c}), (std::vector<long>{0, 1, 2}));
  // Leaves a gap between two used slots, so the loop must go by use and not stop at the first free
  // one.
  m->RemoveObjectMove(b);
  m->Activate();
  // Its own low bits (0x1 among them) keep no multi-piece mover out.
  registry->AddGameObject(m->GetHandle());
  ASSERT_EQ(registry->GetNbObjects(), 1);
  registry->Update(0.5f);
  // Half a second at speed 1 takes A from -5 to -4.5 and at speed 2 takes C to 1. B would be at
  // 4.5 had its freed slot been stepped. Different speeds and axes would also reveal a mixed-up
  // index.
  EXPECT_NEAR(NodeOf("A")->GetWorldTranslation().x, -4.5f, 1e-5f);
  EXPECT_NEAR(NodeOf("B")->GetWorldTranslation().z, 0.0f, 1e-5f) << "a freed slot is not stepped";
  EXPECT_NEAR(NodeOf("C")->GetWorldTranslation().z, 1.0f, 1e-5f);
  // The clipper leaves the pieces to their agent.
  auto* clip = Make<ObjectsGameClip_K>("ObjectsGameClip_K");
  clip->SetObjectsGame(registry->GetHandle());
  clip->SetGame(game->GetHandle());
  clip->Update(0.0f);
  EXPECT_TRUE(m->IsActive());
}

TEST_F(ObjectsMoveTest, AStillPieceSkipsTheEndStepAndAHitIsReportedAndEndsThePiece) {
  ASSERT_NE(Load({MoverBody("P", 0, 1, 0), MoverBody("Q", 4, 1, 0), MoverBody("N", 8, 1, 0), Slab("FLOOR", 0)}),
            nullptr);
  ObjectMove_K* notify = Carry("N");
  // Taken right after Carry, so the agent of the mover to be notified stays at hand for the checks
  // at the end.
  MoverToy_K* notified = toy;
  auto* m = Pieces<CountingPieces_K>("CountingPieces_K");
  const long still = AddPiece(m, NodeOf("P"), VEC3F_NULL, kCollide);
  Step(m, still, 0.1f);
  // Collision is enabled on the piece, but with no speed there is no move to finish, so the end
  // step is skipped. The same piece reaches it once it is given a speed.
  EXPECT_EQ(m->ends, 0);
  EXPECT_TRUE(m->IsPieceInUse(still));
  m->GetObjectMove(still)->speed = Vec3f(2, 0, 0);
  Step(m, still, 0.1f);
  EXPECT_EQ(m->ends, 1);

  // The base response reports the hit and ends the piece.
  ObjectsMove_K* plain = Pieces();
  plain->AddObjectMove(ObjectMove());  // slot 0, so that the index heard is not 0 by chance
  // At 30 units per second the 0.1 s step covers 3 units from a height of 1, so the floor is met
  // within this one step.
  const long hit = AddPiece(plain, NodeOf("Q"), {0, -30, 0}, kCollide);
  ASSERT_EQ(hit, 1);
  plain->GetObjectMove(hit)->notifyMover = ObjectMove_KHdl(notify->GetHandle());
  // Empties the queue so that the single message expected below can only come from the step.
  owner->FlushAllMessages(true);
  Step(plain, hit, 0.1f);
  EXPECT_FALSE(plain->IsPieceInUse(hit));
  EXPECT_EQ(Heard(owner), (std::vector<int>{99}));
  ASSERT_NE(owner->GetIncomingMessages(), nullptr);
  EXPECT_FLOAT_EQ(owner->GetIncomingMessages()->param, 1.0f) << "the piece's index";
  EXPECT_EQ(Senders(owner)[0], NodeOf("FLOOR")->GetHandle()) << "sent from the hit node";
  // The mover named in notifyMover gets a message of its own, 68, besides the 99 sent to the
  // piece's owner.
  EXPECT_EQ(Heard(notified), (std::vector<int>{68}));
  // The collision data can still be read by index after the piece has ended. The centre stops at
  // 0.5 because the sphere's radius is 0.5.
  EXPECT_NEAR(plain->GetCollideData(hit).first.y, 0.5f, 1e-3f) << "where the sphere's centre met the floor";
  // Here the piece is looked up by its node, and an ended piece no longer answers for one, hence
  // -1.
  EXPECT_EQ(plain->SetCollideData(NodeOf("Q")->GetNodeHdl(), ObjectMoveCollData_K()), -1) << "no piece on it now";
}

TEST_F(ObjectsMoveTest, AShadowRayFindingNothingForTenUnitsClearsTheShadowAndTheSurfaceKind) {
  ASSERT_NE(Load({MoverBody("P", 0, 20, 0), Slab("FAR", -40)}), nullptr);
  FlatGround_K* nothing = GroundOn("FAR", -40);
  // The slab now answers no family of query. It still logs the rays asked of it, which is what the
  // test measures.
  nothing->families = 0;
  ObjectsMove_K* m = Pieces();
  const long k = AddPiece(m, NodeOf("P"), VEC3F_NULL, kShadow | kSurfaceKind);
  auto* datas = Make<RecordingDatas_K>("RecordingDatas_K");
  NodeOf("P")->SetObjectDatas(datas->GetHandle());
  // Data flag and node flag are both set beforehand, so finding them clear proves that the probe
  // cleared them.
  datas->SetFlags(0x20);
  NodeOf("P")->EnableFlag(0x8000000);
  Zone z(world);
  m->UpdateShadow(z.zone, 0.1f, k);
  float covered = 0;
  for (auto& [start, length] : nothing->asked) covered += length;
  // The probe goes down in pieces, the first 2 units long, and gives up once the lengths add up to
  // 10.
  EXPECT_FLOAT_EQ(covered, 10.0f);
  EXPECT_FLOAT_EQ(nothing->asked.front().second, 2.0f);
  EXPECT_EQ(datas->GetFlags() & 0x20, 0u);
  EXPECT_FALSE(NodeOf("P")->GetFlag() & 0x8000000);
}

TEST_F(ObjectsMoveTest, WithLow0x100APiecesShadowIsCastOnce) {
  ASSERT_NE(Load({MoverBody("P", 0, 3, 0), MoverBody("R", 4, 3, 0), Slab("FLOOR", 0)}), nullptr);
  FlatGround_K* floor = GroundOn("FLOOR", 0);
  floor->families = 0x200;
  floor->surface = 0x2 | 0x40;
  ObjectsMove_K* m = Pieces();
  struct Case {
    // Each case uses its own node and piece on the same mover, so the once-only mark of the first
    // cannot affect the second.
    const char* node;
    uint64_t once;
    int shadows;
  } cases[] = {{"P", MoverLow(0x100), 1}, {"R", 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    const long k = AddPiece(m, NodeOf(c.node), VEC3F_NULL, kShadow | kSurfaceKind | c.once);
    auto* datas = Make<RecordingDatas_K>("RecordingDatas_K");
    NodeOf(c.node)->SetObjectDatas(datas->GetHandle());
    Zone z(world);
    m->UpdateShadow(z.zone, 0.1f, k);
    // The second call is the point of the test: with 0x100 it adds no shadow, without it the
    // shadow is cast again.
    m->UpdateShadow(z.zone, 0.1f, k);
    EXPECT_EQ(datas->shadows, c.shadows);
    EXPECT_EQ(datas->GetFlags() & 0x20, 0x20u) << "the ground's surface kind";
    // The piece is 3 above the floor and the stored distance is 0.1 more than that.
    EXPECT_NEAR(m->GetObjectMove(k)->shadowDist, 3.1f, 1e-4f);
  }
}

TEST_F(ObjectsMoveTest, PiecesAreSeenWhenAnyOfTheirNodesWasDrawnAndEachLookClearsTheMarks) {
  ASSERT_NE(Load({MoverBody("A", 0, 3, 0), MoverBody("B", 4, 3, 0)}), nullptr);
  ObjectsMove_K* m = Pieces();
  AddPiece(m, NodeOf("A"), VEC3F_NULL);
  AddPiece(m, NodeOf("B"), VEC3F_NULL);
  // Both marks are cleared first, so the opening "not seen" does not depend on what loading left
  // behind.
  NodeOf("A")->DisableFlag(0x2000000);
  NodeOf("B")->DisableFlag(0x2000000);
  EXPECT_FALSE(m->IsVisible());
  NodeOf("B")->EnableFlag(0x2000000);
  // One drawn node out of two is enough. Asking also uses the mark up, so a second look without a
  // new drawing says no; code that needs the answer twice has to keep it.
  EXPECT_TRUE(m->IsVisible());
  EXPECT_FALSE(NodeOf("B")->GetFlag() & 0x2000000);
  EXPECT_FALSE(m->IsVisible());
}

// ------------------------------------------------------------------ bounce

TEST_F(ObjectsMoveTest, TheBounceResponseTellsWallFromGroundAndDampsByTheFactors) {
  // kx completes 0.707 to a normal of length 1, which the mirror formula below relies on.
  const float k = 0.707f, kx = std::sqrt(1 - k * k);
  struct Case {
    const char* what;
    Vec3f normal;
    uint32_t surfaceHigh;
    Vec3f speed;
    // Below slow a wall hit is damped by wallFactor, and above it the speed is mirrored in full:
    // with slow 2, speed 4 returns as 4 and speed 1 as 0.5. Ground damps the fast hit instead, 4
    // to 2, and rests below slow.
    float slow, wallFactor, groundFactor;
    uint64_t kind;
    bool rests;
    Vec3f after;  // for a piece that goes on
    // Tells whether a resting piece becomes a child of the node it hit. Resting on a sphere zeroes
    // the speed but leaves the parent as it was.
    bool relinked;
  } cases[] = {
      {"normal y 0.707 is a wall", {-kx, k, 0}, 0, {3, -3, 0}, 1, 0.5f, 0.5f, MoverHigh(0x2000), false, {}, false},
      {"fast wall keeps its speed", {-1, 0, 0}, 0, {4, 0, 0}, 2, 0.5f, 0.5f, MoverHigh(0x2000), false, {-4, 0, 0},
       false},
      {"fast wall with factor 0 goes on", {-1, 0, 0}, 0, {4, 0, 0}, 2, 0, 0.5f, MoverHigh(0x2000), false,
       {-4, 0, 0}, false},
      {"slow wall is damped", {-1, 0, 0}, 0, {1, 0, 0}, 2, 0.5f, 0.5f, MoverHigh(0x2000), false, {-0.5f, 0, 0},
       false},
      {"slow wall with factor 0 rests", {-1, 0, 0}, 0, {1, 0, 0}, 2, 0, 0.5f, MoverHigh(0x2000), true, {}, true},
      {"ceiling", {0, -1, 0}, 0, {0, 4, 0}, 2, 0.5f, 0.5f, MoverHigh(0x1000), false, {0, -4, 0}, false},
      {"ground factor 0 rests at once", {0, 1, 0}, 0, {0, -9, 0}, 1, 0.5f, 0, MoverHigh(0x4800), true, {}, true},
      {"a sphere is a wall: at rest, no relink", {0, 1, 0}, 0x400, {0, -0.5f, 0}, 1, 0, 0.5f, MoverHigh(0x4800), true,
       {}, false},
      {"slow ground rests", {0, 1, 0}, 0, {0, -0.5f, 0}, 1, 0.5f, 0.5f, MoverHigh(0x4800), true, {}, true},
      {"fast ground bounces", {0, 1, 0}, 0, {0, -4, 0}, 1, 0.5f, 0.5f, MoverHigh(0x4800), false, {0, 2, 0}, false},
      {"above 100 is slowed to 100", {-1, 0, 0}, 0, {150, 0, 0}, 1, 1, 1, MoverHigh(0x2000), false, {-100, 0, 0},
       false},
  };
  {
    // Mirrors the speed on the plane: v * n is about -4.24, so the result is about (-3, 3, 0). Its
    // length is unchanged, whereas a ground hit would have been damped by 0.5.
    const Vec3f n(-kx, k, 0), v(3, -3, 0);
    cases[0].after = v - n * (2 * (v * n));
  }
  ASSERT_NE(Load({MoverBody("P", 0, 3, 0), Slab("FLOOR", 0)}), nullptr);
  Node_K* piece = NodeOf("P");
  Node_K* root = piece->GetParent();
  auto* m = Pieces<ObjectsBounce_K>("ObjectsBounce_K");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A case that rested may have left the piece under the floor. It goes back to its first
    // parent, or the relink check of the next case would see the old link.
    if (piece->GetParent() != root) {
      piece->Remove(false, false);
      root->AddSon(piece->GetNodeHdl(), true, true);
    }
    const long i = AddPiece(m, piece, c.speed, kCollide);
    ObjectMove& p = *m->GetObjectMove(i);
    p.slowSpeed = c.slow;
    p.wallFactor = c.wallFactor;
    p.groundFactor = c.groundFactor;
    p.accel = Vec3f(0, -9.8f, 0);
    // The hit is written by hand, so normal, surface and speed vary freely without a scene for
    // each case.
    ColLineResult_K hit;
    hit.found = 1;
    hit.node = NodeOf("FLOOR");
    hit.point = Vec4f(0, 0, 0, 1);
    hit.normal = Vec4f(c.normal.x, c.normal.y, c.normal.z, 0);
    hit.flags = ColMask(c.surfaceHigh, 0x2);
    ObjectMoveSphereColl_K sweep;
    sweep.offset = Vec3f(0, 0.5f, 0);
    sweep.radius = 0.5f;
    sweep.start = Vec3f(0, 1, 0);
    sweep.direction = Vec3f(0, -1, 0);
    sweep.remaining = 2;
    EXPECT_EQ(m->UpdateCollision(hit, sweep, 0.1f, i), c.rests);
    // For kinds of two bits, such as 0x4800, either bit alone satisfies this check.
    EXPECT_TRUE(p.flags & c.kind);
    if (c.rests) {
      EXPECT_TRUE(p.speed == VEC3F_NULL);
      EXPECT_TRUE(p.accel == VEC3F_NULL);
      // At rest the piece stops colliding, and bit 0x100 keeps its shadow from being cast more
      // than once.
      EXPECT_FALSE(p.flags & MoverLow(0x800));
      EXPECT_TRUE(p.flags & MoverLow(0x100));
    } else {
      EXPECT_NEAR(p.speed.x, c.after.x, 1e-4f);
      EXPECT_NEAR(p.speed.y, c.after.y, 1e-4f);
      EXPECT_NEAR(p.speed.z, c.after.z, 1e-4f);
    }
    // The node is updated before its parent is looked at.
    m->GetNode(i).GetPtr()->Update();
    EXPECT_EQ(piece->GetParent() == NodeOf("FLOOR"), c.relinked);
    // Frees the slot, so the node carries no more than one piece when the next case adds its own.
    m->RemoveObjectMove(i);
  }
}

TEST_F(ObjectsMoveTest, ALandingPieceIsDampedOnceAndLeavesTheGroundWithinItsStep) {
  ASSERT_NE(Load({MoverBody("P", 0, 0.3f, 0), Slab("FLOOR", 0)}), nullptr);
  auto* m = Pieces<ObjectsBounce_K>("ObjectsBounce_K");
  const long k = AddPiece(m, NodeOf("P"), {0, -8, 0}, kCollide);
  ObjectMove& p = *m->GetObjectMove(k);
  p.slowSpeed = 1;
  p.groundFactor = 0.5f;
  Step(m, k, 0.1f);
  ASSERT_TRUE(m->IsPieceInUse(k));
  // 8 becomes 4 by a single damping with 0.5; a second one in the same step would leave 2. The hit
  // is far above slowSpeed 1, so the piece does not rest.
  EXPECT_NEAR(p.speed.y, 4.0f, 1e-4f);
  // Undisturbed, the step would take the piece from 0.3 down to -0.5. It must end above the floor,
  // the rest of the step being spent on the way up.
  EXPECT_GT(m->GetPos(k).y, 0.0f);
}

}  // namespace

}  // namespace objectsmove_ktest
