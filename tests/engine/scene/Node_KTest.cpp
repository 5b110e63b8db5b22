/*
 * Tests the scene node: how change marks spread, how Update turns local values into world ones,
 * and how linking, removal, hiding, searching, cloning and lighting treat a tree. The usual path
 * is to link nodes in a SceneScope, set local values, mark them with Changed and run Update from
 * the top, because setters alone do not refresh world matrices. GLM supplies independent results
 * for the matrix checks, and RecordingWorld and TestObject_K record grid entries and object
 * updates. Many tests start from the small Tree, whose marks are cleared by InitNode. The last
 * tests cover object lifetime and a matrix pool that grows or runs dry.
 */
#include "engine/scene/Node_K.h"

#include "engine/scene/HFog_K.h"

#include <gtest/gtest.h>

#include "engine/core/Memory_K.h"
#include "tests/support/HeapProbe.h"
#include "tests/support/SmallStack.h"
#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/program/Globals.h"
#include "tests/support/GlmBridge.h"
#include "tests/support/SceneScope.h"

namespace node_ktest {

namespace {

// Gives the name id as decimal text, the same form that Names and the recorded update lists use,
// so that they can be compared directly.
std::string Id(const char* name) { return std::to_string(Name_K(name).id); }

// A tolerance of 0 asks for equal elements, which some tests use to show that a matrix was copied
// or left alone.
void ExpectNear(const Mat4x4& a, const Mat4x4& b, float tol) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[r][c], b[r][c], tol) << "element " << r << "," << c;
}

void ExpectNear(const Vec3f& a, const Vec3f& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// A quaternion and its negation describe the same rotation. When the dot product is negative, b is
// flipped first: (0,0,0,1) against (0,0,0,-1) gives -1 and still matches.
void ExpectSameRotation(const Quat& a, const Quat& b, float tol) {
  const float s = (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) < 0.0f ? -1.0f : 1.0f;
  EXPECT_NEAR(a.x, s * b.x, tol);
  EXPECT_NEAR(a.y, s * b.y, tol);
  EXPECT_NEAR(a.z, s * b.z, tol);
  EXPECT_NEAR(a.w, s * b.w, tol);
}

// Changes and marks the local transform but leaves the world matrix as it was, so the caller has
// to run Update before reading world values.
void Place(Node_K* n, MathRandom& rnd, float scale = 1.0f) {
  n->SetTranslation(rnd.Vec());
  n->SetRotation(rnd.Rot());
  n->SetScale(scale);
  n->Changed();
}

// GLM's view of a node's local transform (column vectors).
glm::mat4 LocalGlm(const Node_K* n) {
  // With column vectors the rightmost factor acts first: scale, then rotation, then translation.
  return glm::translate(glm::mat4(1.0f), G(n->GetTranslation())) * glm::mat4_cast(G(n->GetRotation())) *
         glm::scale(glm::mat4(1.0f), glm::vec3(n->GetScale()));
}

std::vector<std::string> Names(NodeArray_K& a) {
  std::vector<std::string> out;
  for (long i = 0; i < a.GetSize(); ++i) out.push_back(std::to_string(a[i].GetPtr()->GetName().id));
  return out;
}


// Clears the log on entry, so counts taken inside the scope start from zero. The destructor turns
// the echo back on even when a failed ASSERT leaves the test early.
struct QuietReports {
  QuietReports() {
    ExceptionLog_K::Clear();
    ExceptionLog_K::SetEcho(false);
  }
  ~QuietReports() { ExceptionLog_K::SetEcho(true); }
};

// root
//  +- a
//  |   +- a1
//  |   +- a2
//  +- b
//      +- b1
struct Tree {
  // Link puts the new son at the head of the list, so sons are linked in reverse to get a before b
  // and a1 before a2. InitNode then leaves the tree without change marks, which the marking tests
  // rely on.
  explicit Tree(SceneScope& s)
      : root(s.NewNode("root")), a(s.NewNode("a")), b(s.NewNode("b")), a1(s.NewNode("a1")), a2(s.NewNode("a2")),
        b1(s.NewNode("b1")) {
    Link(root, b);
    Link(root, a);
    Link(a, a2);
    Link(a, a1);
    Link(b, b1);
    root->InitNode(false);
  }
  Node_K *root, *a, *b, *a1, *a2, *b1;
};

}  // namespace

TEST(Node_KTest, FreshNodeIsIdentityCollidableAndHoldsItsOwnSlot) {
  SceneScope scene;
  Node_K* n = scene.NewNode("n");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->GetFlag(), uint32_t{Node_K::NF_COLLIDABLE});
  // The pool keeps slot 0 for itself, so the first node gets 1 and the next one 2.
  EXPECT_EQ(n->GetMatrixSlot(), 1);
  EXPECT_EQ(n->GetWorldMatrixPtr(), scene.pool().GetMatrix(1));
  EXPECT_EQ(n->GetWorldId(), -1);
  EXPECT_EQ(n->GetWorldSphere().radius, -1.0f);
  EXPECT_EQ(n->GetDisplayRef(), -1);
  EXPECT_TRUE(n->GetCollisionRect().IsNone());
  EXPECT_EQ(n->GetDfltColor().r, 1.0f);
  EXPECT_EQ(n->GetScale(), 1.0f);
  EXPECT_EQ(scene.NewNode("m")->GetMatrixSlot(), 2);
}

TEST(Node_KTest, ChangeMarksTheNodeAndAncestorsUpToTheFirstMarked) {
  SceneScope scene;
  Tree t(scene);
  for (Node_K* n : {t.root, t.a, t.b, t.a1, t.a2, t.b1}) EXPECT_EQ(n->GetFlag() & 0x11, 0u);
  t.a1->Changed();
  EXPECT_TRUE(t.a1->GetFlag() & Node_K::NF_CHANGED);
  EXPECT_TRUE(t.a->GetFlag() & Node_K::NF_SON_CHANGED);
  EXPECT_TRUE(t.root->GetFlag() & Node_K::NF_SON_CHANGED);
  EXPECT_FALSE(t.b->GetFlag() & Node_K::NF_SON_CHANGED);
  // The walk stops at the parent, already marked: the root is not reached.
  t.root->DisableFlag(Node_K::NF_SON_CHANGED);
  // With a flag passed in, the node gets that flag in place of NF_CHANGED, while its ancestors are
  // still marked in the same way.
  t.a2->Changed(Node_K::NF_UPDATE_OBJECT);
  EXPECT_TRUE(t.a2->GetFlag() & Node_K::NF_UPDATE_OBJECT);
  EXPECT_FALSE(t.a2->GetFlag() & Node_K::NF_CHANGED);
  EXPECT_FALSE(t.root->GetFlag() & Node_K::NF_SON_CHANGED);
}

TEST(Node_KTest, WorldTransformsMatchGlmDownAChain) {
  SceneScope scene;
  MathRandom rnd;
  Node_K* n0 = scene.NewNode("n0");
  Node_K* n1 = scene.NewNode("n1");
  Node_K* n2 = scene.NewNode("n2");
  Link(n0, n1);
  Link(n1, n2);
  Place(n0, rnd, 2.0f);
  Place(n1, rnd, 0.5f);
  Place(n2, rnd, 3.0f);
  n0->Update(nullptr, nullptr);
  // Each world matrix is the parent's world matrix times the local one, with the parent on the
  // left. Rounding grows with every product, and the third comparison allows a larger error.
  const glm::mat4 w0 = LocalGlm(n0), w1 = w0 * LocalGlm(n1), w2 = w1 * LocalGlm(n2);
  ExpectNear(n0->GetWorldMatrix(), K(w0), 1e-4f);
  ExpectNear(n1->GetWorldMatrix(), K(w1), 1e-4f);
  ExpectNear(n2->GetWorldMatrix(), K(w2), 1e-3f);
  // Scales multiply down the chain: 2 * 0.5 * 3 = 3.
  EXPECT_FLOAT_EQ(n2->GetWorldScale(), 3.0f);
  EXPECT_FLOAT_EQ(n2->GetInvWorldScale(), 1.0f / 3.0f);
  ExpectSameRotation(n2->GetRotInWorld(), K(G(n0->GetRotation()) * G(n1->GetRotation()) * G(n2->GetRotation())),
                     1e-5f);
  Mat3x3 expected;
  n2->GetRotInWorld().GetMatrix(expected);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(n2->GetMatRotInWorld()[r][c], expected[r][c], 1e-6f);
  // Update refreshes the world matrix but merely marks both inverses as stale; each is worked out
  // when its getter is first called, and that clears its mark.
  for (Node_K* n : {n0, n1, n2}) {
    EXPECT_EQ(n->GetFlag() & 0x51, 0u);
    EXPECT_TRUE(n->GetFlag() & Node_K::NF_INV_STALE);
    EXPECT_TRUE(n->GetFlag() & Node_K::NF_INV_ROT_STALE);
  }
  ExpectNear(n2->GetInverseWorldMatrix(), K(glm::inverse(w2)), 1e-3f);
  EXPECT_FALSE(n2->GetFlag() & Node_K::NF_INV_STALE);
  Mat3x3 inv;
  // For a unit quaternion the conjugate is the inverse rotation, which gives the expected matrix
  // without inverting one.
  n2->GetRotInWorld().Conjugate().GetMatrix(inv);
  EXPECT_EQ(n2->GetInverseMatRotInWorld()[1][2], inv[1][2]);
  EXPECT_FALSE(n2->GetFlag() & Node_K::NF_INV_ROT_STALE);
}

TEST(Node_KTest, UpdateRecomputesOnlyTheMarkedBranches) {
  SceneScope scene;
  Tree t(scene);
  TestObject_K* obj = scene.NewObject("obj");
  // All nodes share one object, so its list shows which nodes Update reached and in what order.
  for (Node_K* n : {t.root, t.a, t.b, t.a1, t.a2, t.b1}) n->SetObject(obj);
  t.root->Update(nullptr, nullptr);
  obj->updatedNodes.clear();

  // The parent moves without being marked; only the grandson is marked.
  const Mat4x4 aWorld = t.a->GetWorldMatrix();
  // Without a mark this move has no effect yet. The son a1 is therefore combined with the old
  // matrix of a and lands at (0, 1, 0), not at (100, 1, 0).
  t.a->SetTranslation(Vec3f(100, 0, 0));
  t.a1->SetTranslation(Vec3f(0, 1, 0));
  t.a1->Changed();
  t.root->Update(nullptr, nullptr);
  ExpectNear(t.a->GetWorldMatrix(), aWorld, 0.0f);
  EXPECT_EQ(t.a1->GetWorldTranslation(), Vec3f(0, 1, 0));
  EXPECT_EQ(obj->updatedNodes, std::vector<std::string>{Id("a1")});
  for (Node_K* n : {t.root, t.a, t.a1}) EXPECT_EQ(n->GetFlag() & 0x51, 0u);

  // An object update request re-runs the object without the transform.
  obj->updatedNodes.clear();
  t.b->SetTranslation(Vec3f(7, 7, 7));
  // Only the object is asked to update, so b keeps its old world position although its local
  // translation is now (7, 7, 7).
  t.b->Changed(Node_K::NF_UPDATE_OBJECT);
  t.root->Update(nullptr, nullptr);
  EXPECT_EQ(obj->updatedNodes, std::vector<std::string>{Id("b")});
  EXPECT_EQ(t.b->GetWorldTranslation(), Vec3f(0, 0, 0));

  // A marked node takes its whole subtree with it.
  obj->updatedNodes.clear();
  // The mark finally brings in the earlier move of a, and a1, which was not marked itself, follows
  // to (100, 1, 0).
  t.a->Changed();
  t.root->Update(nullptr, nullptr);
  EXPECT_EQ(obj->updatedNodes, (std::vector<std::string>{Id("a"), Id("a1"), Id("a2")}));
  EXPECT_EQ(t.a1->GetWorldTranslation(), Vec3f(100, 1, 0));
  // A clean tree costs nothing.
  obj->updatedNodes.clear();
  t.root->Update(nullptr, nullptr);
  EXPECT_TRUE(obj->updatedNodes.empty());
}

TEST(Node_KTest, InitNodeComputesEverythingWithoutTouchingGrids) {
  SceneScope scene;
  RecordingWorld& world = scene.World(0);
  Tree t(scene);
  TestObject_K* obj = scene.NewObject("obj");
  t.b1->SetObject(obj);
  // The whole tree belongs to world 0 here, so the empty display grid at the end is due to
  // InitNode and not to a lack of a world.
  t.root->SetWorldId(0, true);
  t.b->SetTranslation(Vec3f(0, 2, 0));
  t.b1->SetTranslation(Vec3f(1, 0, 0));
  t.root->InitNode(false);
  EXPECT_EQ(t.b1->GetWorldTranslation(), Vec3f(1, 2, 0));
  // The Tree constructor has already run InitNode once, but b1 had no object then, so a single
  // update is expected.
  EXPECT_EQ(obj->updates, 1);
  EXPECT_EQ(RecordingWorld::Listed(world.display), 0);
  EXPECT_EQ(t.b1->GetFlag() & 0x11, 0u);
}

TEST(Node_KTest, RemoveKeepsEverySonUnderTheFormerParentWithItsWorldMatrix) {
  for (int sons : {3, 40}) {
    SceneScope scene;
    MathRandom rnd;
    Node_K* top = scene.NewNode("top");
    Node_K* mid = scene.NewNode("mid");
    Link(top, mid);
    Place(top, rnd, 2.0f);
    Place(mid, rnd, 1.5f);
    std::vector<Node_K*> kids;
    for (int i = 0; i < sons; ++i) {
      Node_K* k = scene.NewNode(("kid" + std::to_string(i)).c_str());
      Link(mid, k);
      Place(k, rnd, 0.5f);
      // The vector mirrors the sibling list: since Link adds at the head, the last son linked
      // comes first in both.
      kids.insert(kids.begin(), k);  // linked at the head
    }
    top->Update(nullptr, nullptr);
    std::vector<Mat4x4> before;
    for (Node_K* k : kids) before.push_back(k->GetWorldMatrix());
    // Once removed, mid is a root, so its local values must become the world values it had under
    // top.
    const Vec3f midPos = mid->GetWorldTranslation();
    const Quat midRot = mid->GetRotInWorld();

    mid->Remove(false, false);
    EXPECT_EQ(mid->GetParent(), nullptr);
    EXPECT_EQ(mid->GetHeadSon(), nullptr);
    // The sons take over the place of mid under top, in their old order.
    EXPECT_EQ(top->GetHeadSon(), kids[0]);
    std::vector<Node_K*> order;
    for (Node_K* k = top->GetHeadSon(); k; k = k->GetNext()) order.push_back(k);
    EXPECT_EQ(order, kids) << sons << " sons";
    ExpectNear(mid->GetTranslation(), midPos, 1e-5f);
    ExpectSameRotation(mid->GetRotation(), midRot, 1e-6f);
    // The world scale of 2 * 1.5 becomes the local scale.
    EXPECT_NEAR(mid->GetScale(), 3.0f, 1e-5f);
    EXPECT_NEAR(mid->GetWorldScale(), 3.0f, 1e-5f);

    // Two updates are needed because mid can no longer be reached from top. The sons' local values
    // have absorbed the transform of mid: a scale of 0.5 becomes 1.5 * 0.5 = 0.75, and under the 2
    // of top the world scale is still 1.5.
    top->Update(nullptr, nullptr);
    mid->Update(nullptr, nullptr);
    for (size_t i = 0; i < kids.size(); ++i) ExpectNear(kids[i]->GetWorldMatrix(), before[i], 2e-4f);
    EXPECT_NEAR(mid->GetWorldTranslation().x, midPos.x, 1e-5f);
  }
}

// A node without a parent has nothing to leave, so the call returns with the flags and sons
// unchanged, even though the world unreference was asked for.
TEST(Node_KTest, RemoveOfARootChangesNothing) {
  SceneScope scene;
  Tree t(scene);
  const uint32_t flags = t.root->GetFlag();
  t.root->Remove(false, true);
  EXPECT_EQ(t.root->GetFlag(), flags);
  EXPECT_EQ(t.root->GetHeadSon(), t.a);
}

TEST(Node_KTest, RemoveTakesNodesOutOfTheirWorld) {
  struct Case {
    bool withSons;
    bool worldUnref;
  };
  // Covers all four combinations, since the first flag decides whether the sons leave with the
  // node and the second whether the world itself is told.
  for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SceneScope scene;
    RecordingWorld& world = scene.World(3);
    Tree t(scene);
    TestObject_K* obj = scene.NewObject("obj");
    for (Node_K* n : {t.a, t.a1, t.a2}) n->SetObject(obj);
    t.root->SetWorldId(3, true);
    // The nodes must have been placed in the grids first, or the checks after Remove would pass
    // without proving anything; the ASSERT below confirms it for a.
    t.root->Changed();
    t.root->Update(&world, nullptr);
    ASSERT_FALSE(t.a->GetDisplayRect().IsNone());
    world.Clear();

    t.a->Remove(c.withSons, c.worldUnref);
    EXPECT_EQ(t.a->GetWorldId(), -1);
    if (c.withSons) {
      EXPECT_EQ(t.a1->GetWorldId(), -1);
      EXPECT_EQ(t.a1->GetParent(), t.a);
      // From the last collected to the first: a2, a1, then a.
      const std::vector<std::string> expected =
          c.worldUnref ? std::vector<std::string>{Id("a2"), Id("a1"), Id("a")} : std::vector<std::string>{};
      EXPECT_EQ(world.unrefs, expected);
    } else {
      EXPECT_EQ(t.a1->GetWorldId(), 3);
      EXPECT_EQ(t.a1->GetParent(), t.root);
    }
    // This holds in all four cases. When a1 and a2 stay behind under the root with world id 3,
    // they too are out of the display grid after the call.
    for (Node_K* n : {t.a, t.a1, t.a2}) EXPECT_FALSE(RecordingWorld::Lists(world.display, n));
    // With the world unreference the cells are kept for a later Ref.
    EXPECT_EQ(t.a->GetDisplayRect().IsNone(), !c.worldUnref);
    EXPECT_EQ(t.a->GetDisplayRef(), -1);
  }
}

TEST(Node_KTest, AddSonKeepsTheWorldTransform) {
  SceneScope scene;
  MathRandom rnd;
  for (int i = 0; i < 10; ++i) {
    Node_K* parent = scene.NewNode("parent");
    Node_K* son = scene.NewNode("son");
    Place(parent, rnd, 2.0f);
    Place(son, rnd, 0.7f);
    parent->Update(nullptr, nullptr);
    son->Update(nullptr, nullptr);
    const Mat4x4 before = son->GetWorldMatrix();
    // The second argument keeps the world transform, by recomputing the local values of the son
    // against the new parent.
    parent->AddSon(son->GetNodeHdl(), true, true);
    EXPECT_TRUE(son->GetFlag() & Node_K::NF_CHANGED);
    EXPECT_TRUE(parent->GetFlag() & Node_K::NF_SON_CHANGED);
    // 0.7 in the world under a parent of scale 2 needs a local scale of 0.35.
    EXPECT_NEAR(son->GetScale(), 0.35f, 1e-5f);
    parent->Update(nullptr, nullptr);
    ExpectNear(son->GetWorldMatrix(), before, 2e-4f);
    EXPECT_NEAR(son->GetWorldScale(), 0.7f, 1e-5f);
  }
  // Without the keep-world flag the local values stay and the matrix waits.
  Node_K* p = scene.NewNode("p");
  Node_K* s = scene.NewNode("s");
  p->SetTranslation(Vec3f(5, 0, 0));
  p->Changed();
  p->Update(nullptr, nullptr);
  s->SetTranslation(Vec3f(1, 0, 0));
  s->Changed();
  s->Update(nullptr, nullptr);
  p->AddSon(s->GetNodeHdl(), false, false);
  EXPECT_EQ(s->GetWorldTranslation(), Vec3f(1, 0, 0));
  // Marking the son lets the next Update combine 5 from the parent with the local 1, which gives
  // 6.
  s->Changed();
  p->Update(nullptr, nullptr);
  EXPECT_EQ(s->GetWorldTranslation(), Vec3f(6, 0, 0));
}

// A son taken from another parent keeps its local values unless keep-world is
// asked, in which case its world place stays.
TEST(Node_KTest, AddSonOfALinkedSonKeepsItsLocalOrItsWorldPlaceAsAsked) {
  struct Case {
    bool keepWorld;
    float worldX;  // after the next update
  };
  for (const Case c : {Case{false, 1.0f}, Case{true, 11.0f}}) {
    SCOPED_TRACE(c.keepWorld);
    SceneScope scene;
    Node_K* oldParent = scene.NewNode("old");
    Node_K* newParent = scene.NewNode("new");
    Node_K* son = scene.NewNode("son");
    oldParent->SetTranslation(Vec3f(10, 0, 0));
    son->SetTranslation(Vec3f(1, 0, 0));
    oldParent->AddSon(son->GetNodeHdl(), false, true);
    oldParent->Changed();
    oldParent->Update(nullptr, nullptr);
    newParent->Update(nullptr, nullptr);
    ASSERT_EQ(son->GetWorldTranslation(), Vec3f(11, 0, 0));
    // The son is still linked to its old parent here; AddSon takes it out of that list before
    // joining it to the new one.
    newParent->AddSon(son->GetNodeHdl(), c.keepWorld, true);
    EXPECT_EQ(oldParent->GetHeadSon(), nullptr);
    EXPECT_EQ(son->GetParent(), newParent);
    // The new parent sits at the origin, so local and world x agree: the local 1 if kept as it is,
    // or 10 + 1 = 11 if the world place is kept.
    EXPECT_NEAR(son->GetTranslation().x, c.worldX, 1e-5f);
    newParent->Update(nullptr, nullptr);
    EXPECT_NEAR(son->GetWorldTranslation().x, c.worldX, 1e-5f);
  }
}

TEST(Node_KTest, AddSonGivesTheSubtreeTheWorldIdAndRefusesLoops) {
  SceneScope scene;
  Tree t(scene);
  Node_K* other = scene.NewNode("other");
  // The world id is set before the link is made, and AddSon then hands it to a and to the sons
  // below it.
  other->SetWorldId(4, false);
  other->AddSon(t.a->GetNodeHdl(), true, true);
  // The son left its former parent before joining.
  EXPECT_EQ(t.root->GetHeadSon(), t.b);
  EXPECT_EQ(t.b->GetPrev(), nullptr);
  EXPECT_EQ(other->GetHeadSon(), t.a);
  EXPECT_EQ(t.a1->GetWorldId(), 4);
  EXPECT_EQ(t.b->GetWorldId(), -1);
  QuietReports quiet;
  // Here other is already above a1, so this link would close a loop, and the next call would make
  // a1 its own son. Each is reported once and leaves the links as they were.
  t.a1->AddSon(other->GetNodeHdl(), false, false);
  t.a1->AddSon(t.a1->GetNodeHdl(), false, false);
  EXPECT_EQ(ExceptionLog_K::Count(), 2);
  EXPECT_EQ(other->GetParent(), nullptr);
  EXPECT_EQ(t.a1->GetHeadSon(), nullptr);
}

TEST(Node_KTest, SetFromWorldGivesTheWantedWorldValues) {
  SceneScope scene;
  MathRandom rnd;
  Node_K* parent = scene.NewNode("parent");
  Node_K* son = scene.NewNode("son");
  Link(parent, son);
  Place(parent, rnd, 2.0f);
  Place(son, rnd, 1.0f);
  parent->Update(nullptr, nullptr);
  const Vec3f p(3, -4, 5);
  const Quat q = rnd.Rot();
  // The wanted values are turned into local ones with the inverse of the parent's world transform;
  // the scale, for instance, becomes 6 / 2 = 3. The node is marked but still needs an Update.
  son->SetFromWorldTransRotScale(p, q, 6.0f);
  EXPECT_TRUE(son->GetFlag() & Node_K::NF_CHANGED);
  parent->Update(nullptr, nullptr);
  ExpectNear(son->GetWorldTranslation(), p, 1e-4f);
  ExpectSameRotation(son->GetRotInWorld(), q, 1e-5f);
  EXPECT_NEAR(son->GetWorldScale(), 6.0f, 1e-5f);

  // Within the threshold nothing local changes, but the node is marked.
  const Vec3f local = son->GetTranslation();
  // The Update above has cleared the mark, so the NF_CHANGED found below comes from this call.
  son->SetFromWorldTrans(p + Vec3f(0.00005f, 0, 0));
  EXPECT_EQ(son->GetTranslation(), local);
  EXPECT_TRUE(son->GetFlag() & Node_K::NF_CHANGED);

  // A root works against the identity.
  Node_K* root = scene.NewNode("root");
  root->SetFromWorldTransRot(Vec3f(1, 2, 3), q);
  root->SetFromWorldScale(4.0f);
  root->Update(nullptr, nullptr);
  EXPECT_EQ(root->GetWorldTranslation(), Vec3f(1, 2, 3));
  // Without a parent the rotation passes through unchanged, so a tolerance of 0 is enough.
  ExpectSameRotation(root->GetRotInWorld(), q, 0.0f);
  EXPECT_EQ(root->GetWorldScale(), 4.0f);
  root->SetFromWorldTransScale(Vec3f(0, 0, 1), 2.0f);
  EXPECT_EQ(root->GetTranslation(), Vec3f(0, 0, 1));
  EXPECT_EQ(root->GetScale(), 2.0f);
}

TEST(Node_KTest, LocalShapesUseTheInverseWorldTransform) {
  SceneScope scene;
  Node_K* parent = scene.NewNode("parent");
  Node_K* node = scene.NewNode("node");
  Link(parent, node);
  parent->SetScale(3.0f);
  parent->SetTranslation(Vec3f(10, 0, 0));
  parent->Changed();
  node->SetScale(2.0f);
  const float h = std::sqrt(0.5f);
  // A quarter turn about y, so that directions as well as positions have to be converted.
  node->SetRotation(Quat(0, h, 0, h));
  node->Changed();
  parent->Update(nullptr, nullptr);
  EXPECT_FLOAT_EQ(node->GetWorldScale(), 6.0f);
  EXPECT_FLOAT_EQ(node->GetInvWorldScale(), 1.0f / 6.0f);

  Sphere_K local;
  // The world scale is 3 * 2 = 6. A sphere of radius 6 centred on the node therefore becomes one
  // of radius 1 at the local origin.
  node->GetLocal(Sphere_K(node->GetWorldTranslation(), 6.0f), local);
  ExpectNear(local.center, VEC3F_NULL, 1e-5f);
  EXPECT_FLOAT_EQ(local.radius, 1.0f);

  const Vec3f worldPoint = node->GetWorldMatrix().TransformPoint(Vec3f(1, 2, 3));
  const Vec3f worldDir = node->GetRotInWorld() * VEC3F_FRONT;
  Capsule_K lc;
  // The point comes from local (1, 2, 3) and must return there. The length 12 / 6 gives 2 and the
  // radius 6 / 6 gives 1, while the direction is rotated but not scaled.
  node->GetLocal(Capsule_K(worldPoint, worldDir, 12.0f, 6.0f), lc);
  ExpectNear(lc.origin, Vec3f(1, 2, 3), 1e-4f);
  ExpectNear(lc.direction, VEC3F_FRONT, 1e-5f);
  EXPECT_FLOAT_EQ(lc.length, 2.0f);
  EXPECT_FLOAT_EQ(lc.radius, 1.0f);
  Segment_K ls;
  node->GetLocal(Segment_K(worldPoint, worldDir, 12.0f), ls);
  EXPECT_FLOAT_EQ(ls.length, 2.0f);
}

TEST(Node_KTest, ZeroScaleGivesFiniteLocalSpaces) {
  SceneScope scene;
  Node_K* parent = scene.NewNode("parent");
  Node_K* node = scene.NewNode("node");
  Link(parent, node);
  // The zero scale reaches the son through Update, so its world matrix has no inverse. The calls
  // below must answer with finite numbers rather than infinities, and GetLocal must log at least
  // one report.
  parent->SetScale(0.0f);
  parent->SetTranslation(Vec3f(1, 0, 0));
  parent->Changed();
  parent->Update(nullptr, nullptr);
  QuietReports quiet;
  Sphere_K local;
  node->GetLocal(Sphere_K(Vec3f(1, 1, 1), 2.0f), local);
  EXPECT_GE(ExceptionLog_K::Count(), 1);
  EXPECT_TRUE(std::isfinite(local.center.x) && std::isfinite(local.center.y) && std::isfinite(local.radius));
  node->SetFromWorldTrans(Vec3f(5, 5, 5));
  EXPECT_TRUE(std::isfinite(node->GetTranslation().x));
}

TEST(Node_KTest, HideAndUnhideFollowTheirRules) {
  SceneScope scene;
  RecordingWorld& world = scene.World(0);
  Tree t(scene);
  TestObject_K* obj = scene.NewObject("obj");
  // Each node needs an object, because a node without one does not enter the grids.
  for (Node_K* n : {t.root, t.a, t.b, t.a1, t.a2, t.b1}) n->SetObject(obj);
  t.root->SetWorldId(0, true);
  t.root->Changed();
  t.root->Update(&world, nullptr);
  // Clear drops the recorded calls but leaves the grid lists, which the checks after Hide still
  // read.
  world.Clear();

  t.a->Hide(true);
  // Collects the nodes in the fixed order of the loop, so the comparison does not depend on the
  // order inside the grid.
  auto listed = [&](const SeadHandle_K& g) {
    std::vector<Node_K*> out;
    for (Node_K* n : {t.root, t.a, t.b, t.a1, t.a2, t.b1})
      if (RecordingWorld::Lists(g, n)) out.push_back(n);
    return out;
  };
  for (Node_K* n : {t.a, t.a1, t.a2}) EXPECT_TRUE(n->GetFlag() & Node_K::NF_HIDDEN);
  EXPECT_EQ(listed(world.display), (std::vector<Node_K*>{t.root, t.b, t.b1}));
  EXPECT_EQ(listed(world.collision), (std::vector<Node_K*>{t.root, t.b, t.b1}));
  // Hidden twice: nothing changes.
  t.a->Hide(true);
  EXPECT_EQ(listed(world.display), (std::vector<Node_K*>{t.root, t.b, t.b1}));

  // Without the flag only a comes back. Its sons keep their own hidden flags and stay out of the
  // grids until the call with true.
  t.a->UnHide(false);
  EXPECT_FALSE(t.a->GetFlag() & Node_K::NF_HIDDEN);
  EXPECT_TRUE(t.a1->GetFlag() & Node_K::NF_HIDDEN);
  EXPECT_EQ(listed(world.display), (std::vector<Node_K*>{t.root, t.a, t.b, t.b1}));
  t.a->UnHide(true);
  EXPECT_FALSE(t.a2->GetFlag() & Node_K::NF_HIDDEN);

  // Hides what lies below the root, down to the grandsons, but not the root itself.
  t.root->HideSons();
  EXPECT_FALSE(t.root->GetFlag() & Node_K::NF_HIDDEN);
  EXPECT_TRUE(t.b1->GetFlag() & Node_K::NF_HIDDEN);
  EXPECT_FALSE(RecordingWorld::Lists(world.display, t.b1));
  // A hidden node whose transform changes is referenced again.
  t.b1->Changed();
  t.root->Update(&world, nullptr);
  EXPECT_TRUE(RecordingWorld::Lists(world.display, t.b1));

  // Outside a world nothing is referenced, but the flag still follows.
  Node_K* lone = scene.NewNode("lone");
  // This node has an object but still the world id -1, so it is the missing world that keeps it
  // out of the grid.
  lone->SetObject(obj);
  lone->Hide(false);
  lone->UnHide(false);
  EXPECT_FALSE(RecordingWorld::Lists(world.display, lone));
  EXPECT_FALSE(lone->GetFlag() & Node_K::NF_HIDDEN);
}

TEST(Node_KTest, GridReferencesFollowNodeAndObjectFlags) {
  struct Case {
    uint32_t nodeFlags;
    uint32_t objectFlags;
    bool display;
    bool collision;
  };
  // Either side can keep a node out: the node by its two grid flags, the object by 4 for display
  // and 8 for collision. The last row mixes the sources, and both grids stay empty.
  const Case cases[] = {
      {0, 0, true, true},
      {Node_K::NF_NO_DISPLAY_GRID, 0, false, true},
      {Node_K::NF_NO_COLLISION_GRID, 0, true, false},
      {0, 4, false, true},
      {0, 8, true, false},
      {Node_K::NF_NO_DISPLAY_GRID, 8, false, false},
  };
  for (const Case& c : cases) {
    SceneScope scene;
    RecordingWorld& world = scene.World(0);
    Node_K* n = scene.NewNode("n");
    n->SetObject(scene.NewObject("obj", 0, c.objectFlags));
    n->EnableFlag(c.nodeFlags);
    n->SetWorldId(0, false);
    n->Update(&world, nullptr);
    EXPECT_EQ(RecordingWorld::Lists(world.display, n), c.display);
    EXPECT_EQ(RecordingWorld::Lists(world.collision, n), c.collision);
  }
  // A node without an object is never referenced.
  SceneScope scene;
  RecordingWorld& world = scene.World(0);
  Node_K* n = scene.NewNode("n");
  n->Changed();
  n->Update(&world, nullptr);
  EXPECT_EQ(RecordingWorld::Listed(world.display), 0);
  EXPECT_EQ(RecordingWorld::Listed(world.collision), 0);
}

TEST(Node_KTest, SearchesWalkInPreOrder) {
  SceneScope scene;
  Tree t(scene);
  TestObject_K* mesh = scene.NewObject("mesh", 6);
  TestObject_K* cam = scene.NewObject("cam", 7);
  t.a2->SetObject(mesh);
  t.b->SetObject(mesh);
  t.b1->SetObject(cam);
  t.a1->EnableFlag(0x200);
  t.b->EnableFlag(0x200 | 0x800);

  NodeArray_K all;
  // Each node comes before its sons, and a whole branch before the next brother.
  t.root->GetAllNodes(all);
  EXPECT_EQ(Names(all), (std::vector<std::string>{Id("root"), Id("a"), Id("a1"), Id("a2"), Id("b"), Id("b1")}));
  NodeArray_K noBrothers, brothers;
  // The starting node is counted as well: a, a1 and a2 make 3, and with the brothers b and b1 join
  // them to make 5.
  t.a->GetAllSons(noBrothers, false);
  t.a->GetAllSons(brothers, true);
  EXPECT_EQ(noBrothers.GetSize(), 3);
  EXPECT_EQ(brothers.GetSize(), 5);
  long count = 0;
  t.a->GetSonsCount(count, true);
  EXPECT_EQ(count, 5);

  NodeArray_K meshes;
  t.root->GetByObjectType(meshes, 6, false);
  EXPECT_EQ(Names(meshes), (std::vector<std::string>{Id("a2"), Id("b")}));
  NodeArray_K flagged;
  // The first mask must be present and the second absent. Both a1 and b carry 0x200, but b also
  // has 0x800 and is left out.
  t.root->GetNodesFromFlag(flagged, 0x200, 0x800, false);
  EXPECT_EQ(Names(flagged), std::vector<std::string>{Id("a1")});

  EXPECT_EQ(t.root->FindNodeByName("b1").GetPtr(), t.b1);
  // The upper-case name still finds a2, since name ids ignore case.
  EXPECT_EQ(t.root->FindNodeByName(Name_K("A2")).GetPtr(), t.a2);
  EXPECT_FALSE(t.a->FindNodeByName("nothing").IsValid());
  // Later brothers are searched too.
  EXPECT_EQ(t.a->FindNodeByName("b1").GetPtr(), t.b1);
  EXPECT_FALSE(t.root->FindNodeByName(static_cast<const char*>(nullptr)).IsValid());

  Node_KHdl found;
  t.root->GetByObjectName(Name_K("cam"), found, false);
  EXPECT_EQ(found.GetPtr(), t.b1);
  EXPECT_EQ(t.b1->GetRoot().GetPtr(), t.root);
  // The test holds at any depth: b1 is a grandson of the root. It does not hold for a, which is a
  // brother of its parent.
  EXPECT_TRUE(t.b1->IsSon(t.root->GetNodeHdl()));
  EXPECT_FALSE(t.root->IsSon(t.b1->GetNodeHdl()));
  EXPECT_FALSE(t.b1->IsSon(t.a->GetNodeHdl()));
}

TEST(Node_KTest, GetByNameLetsTheNextNodeVisitedReplaceAMatch) {
  SceneScope scene;
  // top -> x (son "dup"), then x's next brother "dup".
  Node_K* top = scene.NewNode("top");
  Node_K* x = scene.NewNode("x");
  Node_K* inner = scene.NewNode("dup");
  Node_K* brother = scene.NewNode("dup");
  // Linked before x, so that x ends up at the head and is visited first.
  Link(top, brother);
  Link(top, x);
  Link(x, inner);
  Node_KHdl result;
  // The visit goes top, x, inner, brother. GetByName does not stop at inner, so the brother
  // visited right after it replaces the result, whereas FindNodeByName returns the first match.
  top->GetByName(Name_K("dup"), result, false);
  EXPECT_EQ(result.GetPtr(), brother);
  EXPECT_EQ(top->FindNodeByName("dup").GetPtr(), inner);
}

TEST(Node_KTest, LongBrotherChainsCostNoStack) {
  UseHeapOf(96u << 20);  // sixty thousand nodes
  // Each node takes a matrix of its own, so the pool must hold more than the 60,002 nodes made
  // here.
  SceneScope scene(65535);
  Node_K* root = scene.NewNode("root");
  constexpr int kBrothers = 60000;
  for (int i = 0; i < kBrothers; ++i) {
    Node_K* n = scene.NewNode("leaf");
    ASSERT_NE(n, nullptr) << i;
    Link(root, n);
  }
  Node_K* last = scene.NewNode("last");
  Link(root, last);
  long count = 0;
  Node_KHdl missing;
  NodeArray_K all;
  // The stack is 524,288 bytes, which leaves under 9 bytes for each of 60,000 brothers. A walk
  // that made one nested call per brother would overflow it, so brothers must be handled in a
  // loop.
  ASSERT_TRUE(OnSmallStack([&] {
    root->SetWorldId(2, true);
    root->InitNode(false);
    // Every brother is marked so that Update has to visit the full chain and cannot skip clean
    // nodes.
    for (Node_K* n = root->GetHeadSon(); n; n = n->GetNext()) n->Changed();
    root->Update(nullptr, nullptr);
    root->GetSonsCount(count, false);
    missing = root->GetHeadSon()->FindNodeByName("nothing");
    root->GetHeadSon()->GetAllSons(all, true);
    root->HideSons();
    root->UnHide(true);
    root->SetLighting(nullptr, nullptr, false);
    root->GetHeadSon()->GetFirstHFog();
    root->EnableFlag(0x200, true);
    // Old marks are cleared first, so the mark checked on last can only come from MarkHandles.
    scene.cm().ClearMark();
    root->MarkHandles();
  }, 512 * 1024));
  // The root counts itself, the 60,000 leaves and last. The walk that starts at the head son
  // leaves out the root, so it finds one fewer.
  EXPECT_EQ(count, kBrothers + 2);
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(all.GetSize(), kBrothers + 1);
  EXPECT_EQ(last->GetWorldId(), 2);
  EXPECT_TRUE(last->GetFlag() & 0x200);
  EXPECT_TRUE(scene.cm().IsMarked(last->GetHandle()));
}

TEST(Node_KTest, SetWorldIdWithTheFlagCoversLaterBrothers) {
  SceneScope scene;
  Tree t(scene);
  // The flag reaches the sons and the brothers after a, with their sons, but does not climb to the
  // root.
  t.a->SetWorldId(7, true);
  for (Node_K* n : {t.a, t.a1, t.a2, t.b, t.b1}) EXPECT_EQ(n->GetWorldId(), 7);
  EXPECT_EQ(t.root->GetWorldId(), -1);
  t.a2->SetWorldId(1, false);
  EXPECT_EQ(t.a2->GetWorldId(), 1);
  EXPECT_EQ(t.a1->GetWorldId(), 7);
}

TEST(Node_KTest, CloneCopiesTheNodeAloneIntoItsOwnMatrix) {
  SceneScope scene;
  MathRandom rnd;
  Tree t(scene);
  TestObject_K* obj = scene.NewObject("obj");
  TestDatas_K* shared = scene.NewDatas("shared");
  obj->SetNonShared(shared->GetHandle());
  t.a->SetObject(obj);
  t.a->EnableFlag(Node_K::NF_SHARED_DATA);
  Place(t.a, rnd, 2.0f);
  t.root->Update(nullptr, nullptr);
  // The same data is set on the node and as the non-shared data of its object, so the clones below
  // can be compared with one known pointer.
  t.a->SetObjectDatas(shared->GetHandle());

  Node_KHdl shareHdl, ownHdl;
  // Two clones show both settings: with false the copy points at the same object data, with true
  // it gets data of its own.
  t.a->Clone(shareHdl, false);
  t.a->Clone(ownHdl, true);
  // The handles become roots because the clones have no parent, so no tree would keep them alive.
  ObjectSystemScope::Roots().push_back(shareHdl);
  ObjectSystemScope::Roots().push_back(ownHdl);
  Node_K* share = shareHdl.GetPtr();
  Node_K* own = ownHdl.GetPtr();
  ASSERT_NE(share, nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(share->GetName(), t.a->GetName());
  EXPECT_NE(share->GetWorldMatrixPtr(), t.a->GetWorldMatrixPtr());
  // The contents are equal although the two nodes hold different matrices, so a later change to
  // one does not move the other.
  ExpectNear(share->GetWorldMatrix(), t.a->GetWorldMatrix(), 0.0f);
  EXPECT_EQ(share->GetHeadSon(), nullptr);
  EXPECT_EQ(share->GetParent(), nullptr);
  EXPECT_EQ(share->GetWorldId(), -1);
  EXPECT_FALSE(share->GetFlag() & Node_K::NF_SHARED_DATA);
  EXPECT_TRUE(share->GetFlag() & Node_K::NF_CHANGED);
  EXPECT_EQ(share->GetObjectDatas(), shared);
  EXPECT_EQ(share->GetObject(true), obj);
  EXPECT_NE(own->GetObjectDatas(), nullptr);
  EXPECT_NE(own->GetObjectDatas(), shared);
  // Only the clone made with true copied the data.
  EXPECT_EQ(shared->clones, 1);
}

TEST(Node_KTest, BuildNonSharedGivesNodesTheirOwnData) {
  SceneScope scene;
  Tree t(scene);
  TestObject_K* obj = scene.NewObject("obj");
  TestDatas_K* shared = scene.NewDatas("shared");
  obj->SetNonShared(shared->GetHandle());
  for (Node_K* n : {t.a, t.a1, t.a2, t.b}) n->SetObject(obj);
  // This flag makes BuildNonShared pass over a2, which therefore ends without data of its own.
  t.a2->EnableFlag(Node_K::NF_SHARED_DATA);
  t.a1->SetDfltColor(COLOR_RED);
  // The first flag takes in the sons and the second, off here, the brothers. So a and a1 get a
  // copy each, a2 is skipped and b is not visited, which makes two clones.
  t.a->BuildNonShared(true, false);
  EXPECT_NE(t.a->GetObjectDatas(), nullptr);
  ASSERT_NE(t.a1->GetObjectDatas(), nullptr);
  // The new data of a1 takes its colour from the node, which was set to red beforehand.
  EXPECT_EQ(t.a1->GetObjectDatas()->GetDfltColor().g, COLOR_RED.g);
  EXPECT_EQ(t.a2->GetObjectDatas(), nullptr);
  EXPECT_EQ(t.b->GetObjectDatas(), nullptr);
  EXPECT_EQ(shared->clones, 2);
  // A node that has its data already keeps it.
  ObjectDatas_K* mine = t.a->GetObjectDatas();
  t.a->BuildNonShared(false, false);
  EXPECT_EQ(t.a->GetObjectDatas(), mine);
}

TEST(Node_KTest, LightingPropagatesDownTheTree) {
  SceneScope scene;
  // The classes have to be registered before newData can create objects from their names.
  scene.cm().RegisterClass("LightData_K", "ObjectData_K", NewObjectOf<LightData_K>);
  scene.cm().RegisterClass("HFogData_K", "ObjectData_K", NewObjectOf<HFogData_K>);
  // Creates an object by class name and lists it as a root, so that it outlives any handle check.
  // It also serves for the fog object further down, which is not data.
  auto newData = [&](const char* cls, const char* name) {
    const BaseObject_KHdl h = scene.cm().NewObject(Name_K(cls), Name_K(name));
    ObjectSystemScope::Roots().push_back(h);
    return h;
  };
  Tree t(scene);
  LightData_K sceneLight, dirLight;
  HFogData_K fog;
  fog.active = 1;
  // Only light data whose own light flags carry 0x100000 count as directional;
  // the word of the base data does not say it.
  sceneLight.lightFlags = 0;
  dirLight.lightFlags = 0x100000;
  sceneLight.SetFlags(0x100000);
  // The default light is the system data's.
  struct SystemDatasGuard {
    // The system data is a global, so the guard removes it again when the test ends, also after a
    // failed ASSERT. The reference dflt is valid only while the guard lives.
    SystemDatasGuard() { gData.SystemDatas = new SystemDatas_K(); }
    ~SystemDatasGuard() {
      delete gData.SystemDatas;
      gData.SystemDatas = nullptr;
    }
  } systemDatas;
  ASSERT_NE(gData.SystemDatas->GetDefaultLight(), nullptr);
  LightData_K& dflt = *gData.SystemDatas->GetDefaultLight();
  // a carries a directional light, b an active height fog, each with its data.
  TestObject_K* light = scene.NewObject("light", 12, 0x100000);
  scene.cm().RegisterClass("HFog_K", "Object_K", NewObjectOf<HFog_K>);
  const BaseObject_KHdl fogObjHdl = newData("HFog_K", "fog");
  auto* hfog = static_cast<HFog_K*>(scene.cm().GetPtr(fogObjHdl));
  hfog->active = true;
  t.a->SetObject(light);
  t.b->SetObject(hfog);
  const BaseObject_KHdl lightHdl = newData("LightData_K", "ld"), fogHdl = newData("HFogData_K", "fd");
  t.a->SetObjectDatas(lightHdl);
  t.b->SetObjectDatas(fogHdl);
  auto* lightData = static_cast<LightData_K*>(scene.cm().GetPtr(lightHdl));
  auto* fogData = static_cast<HFogData_K*>(scene.cm().GetPtr(fogHdl));
  // With its light flags at zero this data does not count as directional for GetFirstDLight,
  // although the object that a carries has 0x100000 set.
  lightData->lightFlags = 0;

  // A node stores the light it receives and hands its own data down to its sons. So a keeps
  // sceneLight, a1 and a2 get the data of a, and b1 gets the fog of b.
  t.root->SetLighting(&sceneLight, nullptr, false);
  EXPECT_EQ(t.root->GetLight(), &sceneLight);
  EXPECT_EQ(t.a->GetLight(), &sceneLight);
  EXPECT_EQ(t.a1->GetLight(), lightData);
  EXPECT_EQ(t.a2->GetLight(), lightData);
  EXPECT_EQ(t.b->GetLight(), &sceneLight);  // the brother receives what a keeps
  EXPECT_EQ(t.b1->GetHFog(), fogData);
  EXPECT_EQ(t.b1->GetLight(), &sceneLight);
  EXPECT_EQ(t.a1->GetHFog(), nullptr);

  // With the flag only unset pointers are replaced.
  t.a2->SetLight(&dirLight);
  // All nodes already have a light by now, so the default light replaces none of them.
  t.root->SetLighting(&dflt, nullptr, true);
  EXPECT_EQ(t.a2->GetLight(), &dirLight);
  EXPECT_EQ(t.root->GetLight(), &sceneLight);

  // Climbs to the nearest ancestor that carries a light, here a, and returns its data. Above b1
  // there is none, so the default light is the answer; for fog the answer is null instead.
  EXPECT_EQ(t.a2->GetUpperDLight(), lightData);
  EXPECT_EQ(t.b1->GetUpperDLight(), &dflt);
  EXPECT_EQ(t.b1->GetUpperHFog(), fogData);
  EXPECT_EQ(t.a1->GetUpperHFog(), nullptr);
  // In walking order the root and a hold sceneLight and a1 holds lightData, neither of them
  // directional, so the light set on a2 is the first that qualifies.
  EXPECT_EQ(t.root->GetFirstDLight(), &dirLight);
  EXPECT_EQ(t.root->GetFirstHFog(), nullptr);  // the fog's data is not active
  t.b1->SetHFog(&fog);
  EXPECT_EQ(t.root->GetFirstHFog(), &fog);

  // The mark is set at the top of the tree and not on the node that made the call.
  t.a2->LightingChanged();
  EXPECT_TRUE(t.root->GetFlag() & Node_K::NF_LIGHTING_CHANGED);
  EXPECT_FALSE(t.a2->GetFlag() & Node_K::NF_LIGHTING_CHANGED);
}

TEST(Node_KTest, EnableAndDisableFlagsOnASubtree) {
  SceneScope scene;
  Tree t(scene);
  // The flag goes to a and its sons; the brother b is not part of the subtree.
  t.a->EnableFlag(0x400, true);
  for (Node_K* n : {t.a, t.a1, t.a2}) EXPECT_TRUE(n->GetFlag() & 0x400);
  EXPECT_FALSE(t.b->GetFlag() & 0x400);
  t.a->DisableFlag(0x400, false);
  EXPECT_FALSE(t.a->GetFlag() & 0x400);
  EXPECT_TRUE(t.a1->GetFlag() & 0x400);
}

TEST(Node_KTest, MarkingATreeKeepsItAlive) {
  SceneScope scene;
  Node_K* root = scene.NewNode("root");
  Node_KHdl sonHdl, grandHdl;
  {
    // Created through the class manager without being listed as roots, so these three nodes
    // survive only if something that is marked reaches them.
    const BaseObject_KHdl s = scene.cm().NewObject(Name_K("Node_K"), Name_K("son"));
    const BaseObject_KHdl g = scene.cm().NewObject(Name_K("Node_K"), Name_K("grand"));
    const BaseObject_KHdl loose = scene.cm().NewObject(Name_K("Node_K"), Name_K("loose"));
    sonHdl = s;
    grandHdl = g;
    Link(root, sonHdl.GetPtr());
    Link(sonHdl.GetPtr(), grandHdl.GetPtr());
    // Marking starts at the root and follows the links to son and grand. Nothing links to loose,
    // so it is released and its handle turns invalid.
    scene.cm().CheckHandles();
    EXPECT_FALSE(Node_KHdl(loose).IsValid());
  }
  EXPECT_TRUE(sonHdl.IsValid());
  EXPECT_TRUE(grandHdl.IsValid());
  long nodes = 0, entries = 0;
  Node_K::GetMatrixUsage(nodes, entries);
  // The released node no longer counts. The three that remain use one matrix entry each.
  EXPECT_EQ(nodes, 3);
  EXPECT_EQ(entries, 3);
}

TEST(Node_KTest, TheOwnerThatFindsNoSlotGrowsThePool) {
  SceneScope scene;
  Node_K* last = nullptr;
  // The table starts with 4,666 slots, one of them the pool's own, so 4,665 nodes fit. The next
  // one makes it grow by 1,024 to 5,690 and gets the highest new slot, 5,689.
  for (int i = 1; i <= 4666; ++i) last = scene.NewNode("n");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->GetMatrixSlot(), 5689);
  EXPECT_EQ(scene.pool().GetSlotCount(), 5690);
}

TEST(Node_KTest, NodesFailCleanlyWhenThePoolIsEmpty) {
  SceneScope scene(12);  // the pool keeps one, 10 for nodes
  QuietReports quiet;
  std::vector<Node_K*> nodes;
  // Of the 12 matrices number 0 is not handed out and one belongs to the pool, which leaves these
  // 10. The eleventh node cannot be created and comes back as null.
  for (int i = 0; i < 10; ++i) nodes.push_back(scene.NewNode("n"));
  for (Node_K* n : nodes) ASSERT_NE(n, nullptr);
  EXPECT_EQ(scene.NewNode("none"), nullptr);
  EXPECT_STREQ(ExceptionLog_K::LastExpression(), "FreeMatNb");
  // A clone finds no matrix either and gives a null handle.
  Node_KHdl clone;
  nodes[0]->Clone(clone, false);
  EXPECT_FALSE(clone.IsValid());
}

}  // namespace node_ktest
