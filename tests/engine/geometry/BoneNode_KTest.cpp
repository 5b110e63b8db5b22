/*
 * Checks a bone hierarchy whose bones live in blocks and take their matrices from a shared pool.
 * The fixture builds small trees by name, and the tests read them back as lists of names, so that
 * a changed link shows up as text. World matrices, rotations and inverses are compared with the
 * same products composed by GLM. Other tests cover cloning, removal, insertion of a bone,
 * world-space setters, pool use and handle marking. InitNode has to run before a test relies on
 * world matrices, because the local setters do not touch them.
 */
#include "engine/geometry/BoneNode_K.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/animation/AnimationManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "tests/support/GlmBridge.h"
#include "tests/support/ObjectSystemScope.h"

namespace bonenode_ktest {

namespace {

// A matrix pool of the test's own in gData while it runs.
class BoneNode_KTest : public ::testing::Test {
 protected:
  // The bones reach the pool through gData, so the test's own pool must stand there before the
  // first block is made.
  BoneNode_KTest() : saved_(gData.MatrixBuffer), pool_(new Mat4x4Buffer_K(4000)) { gData.MatrixBuffer = pool_; }
  ~BoneNode_KTest() override {
    // The blocks go before the pool, because deleting them gives their matrices back to it. The
    // previous pool returns to gData last.
    for (BoneNode_K* b : blocks_) BoneNode_K::DeleteBlock(b);
    delete pool_;
    gData.MatrixBuffer = saved_;
  }

  // A block whose bone i is named names[i] and hangs under bone parents[i]
  // (-1: none); sons stand in block order. Bone 0 is the root.
  BoneNode_K* Block(const std::vector<std::string>& names, const std::vector<int>& parents) {
    BoneNode_K* b = BoneNode_K::NewBlock(static_cast<long>(names.size()));
    blocks_.push_back(b);
    for (size_t i = 0; i < names.size(); ++i) {
      b[i].SetName(Name_K(names[i].c_str()));
      // A bone stores the name's id, so the text is kept here for NameOf to find it again.
      text_[Name_K(names[i].c_str()).id] = names[i];
    }
    // AddSon puts a son at the head of the list. Going from last to first leaves the sons in block
    // order: for A, B, C it adds C, B, A and the list reads A, B, C.
    for (size_t i = names.size(); i-- > 0;)
      if (parents[i] >= 0) b[parents[i]].AddSon(&b[i], false);
    return b;
  }
  // The block InsertNode made of one of ours, which it destroyed.
  void Replaced(BoneNode_K* old, BoneNode_K* fresh) {
    // Without this the destructor would delete the old block a second time and never free the new
    // one.
    for (BoneNode_K*& b : blocks_)
      if (b == old) b = fresh;
  }
  // A missing bone gives "-", so an absent link can be told from a named one in Shape.
  std::string NameOf(const BoneNode_K* b) { return b ? text_[b->GetName().id] : "-"; }
  std::vector<std::string> Sons(const BoneNode_K* b) {
    std::vector<std::string> out;
    for (const BoneNode_K* s = b->GetHeadSon(); s; s = s->GetNext()) out.push_back(NameOf(s));
    return out;
  }
  std::vector<std::string> Names(const BoneArray_K& bones) {
    std::vector<std::string> out;
    for (long i = 0; i < bones.GetSize(); ++i) out.push_back(NameOf(bones[i]));
    return out;
  }
  // Every link of every bone, by name: what a structural change would alter.
  std::string Shape(const BoneArray_K& bones) {
    std::string s;
    for (long i = 0; i < bones.GetSize(); ++i) {
      const BoneNode_K* b = bones[i];
      s += NameOf(b) + "(" + NameOf(b->GetParent()) + "," + NameOf(b->GetHeadSon()) + "," + NameOf(b->GetPrev()) +
           "," + NameOf(b->GetNext()) + ") ";
    }
    return s;
  }
  void ExpectNear(const Mat4x4& a, const Mat4x4& b, float eps, const std::string& what) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[r][c], b[r][c], eps) << what << " [" << r << "][" << c << "]";
  }

  Mat4x4Buffer_K* saved_;
  Mat4x4Buffer_K* pool_;
  std::vector<BoneNode_K*> blocks_;
  std::map<uint32_t, std::string> text_;
};

// A tolerance in proportion to the matrix's largest element.
float Tol(const glm::mat4& m) {
  // Starting from 1 keeps the tolerance at 1e-4 or more, even for a matrix of small elements.
  float big = 1.0f;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) big = std::max(big, std::abs(m[c][r]));
  return 1e-4f * big;
}

// GLM's column-vector form of a bone's local transform.
glm::mat4 GlmLocal(const BoneNode_K& b) {
  // Read from the right: the scale acts on a point first, then the rotation, then the translation.
  return glm::translate(glm::mat4(1.0f), G(b.GetTranslation())) * glm::mat4_cast(G(b.GetRotation())) *
         glm::scale(glm::mat4(1.0f), G(b.GetScale()));
}

// A random hierarchy of n bones (each under one made before it) with random
// local transforms, and its world matrices and rotations composed by GLM.
struct RandomHierarchy {
  // parents[i] must be smaller than i, or -1 for a root, because Compose goes through the bones
  // once from front to back.
  std::vector<int> parents;
  std::vector<glm::mat4> world;
  std::vector<glm::quat> rot;
  void Randomise(BoneNode_K* b, long n, MathRandom& r) {
    for (long i = 0; i < n; ++i) {
      b[i].SetTranslation(r.Vec(5.0f));
      b[i].SetRotation(r.Rot());
      b[i].SetScale(Vec3f(r.Uniform(0.5f, 2.0f), r.Uniform(0.5f, 2.0f), r.Uniform(0.5f, 2.0f)));
    }
  }
  // A bone's world matrix is its parent's times its own local one, and the parent's is ready
  // because it has a lower index. rootWorld, if given, stands in for the root's local transform;
  // this matches UpdateSkeleton, which leaves the matrix of its root unchanged.
  void Compose(const BoneNode_K* b, long n, const glm::mat4* rootWorld = nullptr) {
    world.assign(n, glm::mat4(1.0f));
    // GLM's constructor takes w first, so this is the identity rotation.
    rot.assign(n, glm::quat(1, 0, 0, 0));
    for (long i = 0; i < n; ++i) {
      if (parents[i] < 0) {
        world[i] = rootWorld ? *rootWorld : GlmLocal(b[i]);
        rot[i] = G(b[i].GetRotation());
      } else {
        world[i] = world[parents[i]] * GlmLocal(b[i]);
        rot[i] = rot[parents[i]] * G(b[i].GetRotation());
      }
    }
  }
};

std::vector<std::string> Numbered(long n) {
  std::vector<std::string> out;
  for (long i = 0; i < n; ++i) out.push_back("B" + std::to_string(i));
  return out;
}

TEST_F(BoneNode_KTest, WorldMatricesRotationsAndInversesMatchGlm) {
  MathRandom r;
  for (int trial = 0; trial < 5; ++trial) {
    const long n = 40;
    RandomHierarchy h;
    h.parents.push_back(-1);
    // The cast cuts the fraction off, which gives 0 to i - 1. The 0.01 keeps the upper end below
    // i, so a bone cannot become its own parent: for i = 1 the range ends at 0.99 and yields 0.
    for (long i = 1; i < n; ++i) h.parents.push_back(static_cast<int>(r.Uniform(0.0f, static_cast<float>(i) - 0.01f)));
    BoneNode_K* b = Block(Numbered(n), h.parents);
    h.Randomise(b, n, r);
    b[0].InitNode();
    h.Compose(b, n);
    for (long i = 0; i < n; ++i) {
      ExpectNear(*b[i].GetWorldMatrixPtr(), K(h.world[i]), Tol(h.world[i]),
                 "InitNode bone " + std::to_string(i));
      const Quat q = b[i].GetRotInWorld();
      // q and -q are the same rotation, so the dot product may be 1 or -1.
      EXPECT_NEAR(std::abs(glm::dot(G(q), h.rot[i])), 1.0f, 1e-4f) << i;
      Mat3x3 m;
      q.GetMatrix(m);
      for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(b[i].GetMatRotInWorld()[row][c], m[row][c]);
    }

    // New local transforms, then the skeleton walk: the root keeps the
    // matrix InitNode gave it.
    const glm::mat4 rootWorld = G(*b[0].GetWorldMatrixPtr());
    // Setting local transforms leaves the world matrices alone, so rootWorld still holds what the
    // walk will start from.
    h.Randomise(b, n, r);
    BoneNode_K::UpdateSkeleton(&b[0]);
    h.Compose(b, n, &rootWorld);
    for (long i = 0; i < n; ++i)
      ExpectNear(*b[i].GetWorldMatrixPtr(), K(h.world[i]), Tol(h.world[i]),
                 "walk bone " + std::to_string(i));

    // A son's world-space setter brings its parent's inverse up to date.
    for (long i = 1; i < n; ++i) {
      BoneNode_K* p = b[i].GetParent();
      b[i].SetFromWorldTrans(Vec3f(1, 2, 3));
      // Only the parent's inverse is compared here; the son's new local translation does not
      // change any world matrix until the next walk.
      const glm::mat4 inv = glm::inverse(G(*p->GetWorldMatrixPtr()));
      ExpectNear(*p->GetInvWorldMatrixPtr(), K(inv), Tol(inv), "inverse");
    }
  }
}

TEST_F(BoneNode_KTest, WalksOfMorePendingPairsThanTheirFirstRoomComposeEveryBone) {
  // The root's 40 sons each have a son: 40 pairs wait at once.
  const long n = 81;
  RandomHierarchy h;
  h.parents.push_back(-1);
  for (long i = 1; i <= 40; ++i) h.parents.push_back(0);
  // Bones 41 to 80 hang under bones 1 to 40, one each: 41 under 1, 80 under 40.
  for (long i = 41; i < n; ++i) h.parents.push_back(static_cast<int>(i - 40));
  BoneNode_K* b = Block(Numbered(n), h.parents);
  MathRandom r;
  h.Randomise(b, n, r);
  b[0].InitNode();
  // New local transforms make the matrices from InitNode out of date, so a bone that the walk
  // missed would show up below.
  h.Randomise(b, n, r);
  const glm::mat4 rootWorld = G(*b[0].GetWorldMatrixPtr());
  BoneNode_K::UpdateSkeleton(&b[0]);
  h.Compose(b, n, &rootWorld);
  for (long i = 0; i < n; ++i)
    ExpectNear(*b[i].GetWorldMatrixPtr(), K(h.world[i]), Tol(h.world[i]),
               "bone " + std::to_string(i));
}

TEST_F(BoneNode_KTest, TheWalkFromABoneTakesItsSubtreeAndWithBrothersTheirsToo) {
  //        R
  //     A  B  C
  //    A1     C1
  BoneNode_K* b = Block({"R", "A", "B", "C", "A1", "C1"}, {-1, 0, 0, 0, 1, 3});
  b[0].InitNode();
  // Clears the flags, walks, and lists the bones whose flags have become exactly 0x3, the two bits
  // the walk sets on each bone it composes. The names come in block order, not in the order of the
  // walk.
  auto walked = [&](BoneNode_K* from, bool brothers) {
    for (int i = 0; i < 6; ++i) b[i].SetBoneFlag(0);
    if (brothers)
      BoneNode_K::UpdateSkeleton(from, true);
    else
      BoneNode_K::UpdateSkeleton(from, false);
    std::string s;
    for (int i = 0; i < 6; ++i)
      if (b[i].GetBoneFlag() == 0x3) s += NameOf(&b[i]) + " ";
    return s;
  };
  // The starting bone is composed too, against its parent, and not just the bones below it.
  EXPECT_EQ(walked(&b[1], false), "A A1 ");
  // Brothers means those that come later in the list: from B the walk takes C and its son but not
  // A.
  EXPECT_EQ(walked(&b[2], true), "B C C1 ");
  EXPECT_EQ(walked(&b[1], true), "A B C A1 C1 ");
  EXPECT_EQ(walked(&b[0], true), "") << "a root has no parent to compose against";
}

TEST_F(BoneNode_KTest, DeepCloneReversesTheSonsAndCarriesTheWorld) {
  BoneNode_K* src = Block({"R", "A", "B", "C", "B1"}, {-1, 0, 0, 0, 2});
  src[0].SetTranslation(Vec3f(1, 2, 3));
  src[0].InitNode();
  // An extra flag that must come through the copying: 0x400 and the 0x3 left by InitNode make the
  // 0x403 expected below.
  src[0].EnableBoneFlag(0x400);
  BoneNode_K* dst = Block({"x", "x", "x", "x", "x"}, {-1, -1, -1, -1, -1});
  // Clone takes its bones from the cursor and moves it on by one for each, so five bones leave it
  // at dst + 5.
  BoneNode_K* cursor = dst;
  BoneNode_K* copy = src[0].Clone(&cursor, true);
  EXPECT_EQ(copy, dst);
  EXPECT_EQ(cursor, dst + 5);
  EXPECT_EQ(Sons(copy), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(NameOf(&dst[1]), "A") << "the block takes the bones in pre-order";
  // In pre-order the source reads R, A, B, B1, C, which puts B1 at index 3 although it is the last
  // bone of its own block.
  EXPECT_EQ(NameOf(&dst[3]), "B1");
  EXPECT_EQ(copy->GetParent(), nullptr);
  EXPECT_EQ(copy->GetBoneFlag(), 0x403u);
  // A tolerance of 0 asks for a plain copy of the values, while the next check asks for a matrix
  // of the clone's own.
  ExpectNear(*copy->GetWorldMatrixPtr(), *src[0].GetWorldMatrixPtr(), 0.0f, "world");
  EXPECT_NE(copy->GetWorldMatrixPtr(), src[0].GetWorldMatrixPtr());

  BoneNode_K* one = Block({"y"}, {-1});
  cursor = one;
  // With false the bone is copied alone, and its sons are left out.
  EXPECT_EQ(src[0].Clone(&cursor, false)->GetHeadSon(), nullptr);
}

TEST_F(BoneNode_KTest, BuildSameLinkRebuildsACopiedBlock) {
  BoneNode_K* src = Block({"R", "A", "B", "C", "A1", "A2", "C1"}, {-1, 0, 0, 0, 1, 1, 3});
  BoneArray_K order;
  // Gives the pre-order list R, A, A1, A2, B, C, C1, the order in which the bones are cloned
  // below.
  src[0].GetAllNodes(order);
  BoneNode_K* dst = Block({"x", "x", "x", "x", "x", "x", "x"}, {-1, -1, -1, -1, -1, -1, -1});
  BoneNode_K* cursor = dst;
  BoneArray_K copies;
  // Cloned one by one, the bones have no links yet. The copy at index i belongs to the source bone
  // at index i of the same walk, and that is how the links can be carried over.
  for (long i = 0; i < order.GetSize(); ++i) copies.Add(order[i]->Clone(&cursor, false));
  src[0].BuildSameLink(copies, &dst[0]);
  BoneArray_K rebuilt;
  dst[0].GetAllNodes(rebuilt);
  EXPECT_EQ(Shape(rebuilt), Shape(order));
  // Shape compares names, which are the same in both blocks, so this makes sure that the rebuilt
  // links lead to the copies and not back to the source bones.
  for (long i = 0; i < rebuilt.GetSize(); ++i) EXPECT_GE(BoneNode_K::GetNodeId(copies, rebuilt[i]), 0);
}

TEST_F(BoneNode_KTest, HierarchyListsAndLookups) {
  // Two bones are called B, and the second is a son of the first, so a lookup by name has to
  // choose.
  BoneNode_K* b = Block({"R", "A", "B", "A1", "B", "A2"}, {-1, 0, 0, 1, 2, 1});
  BoneArray_K all;
  b[0].GetAllNodes(all);
  EXPECT_EQ(Names(all), (std::vector<std::string>{"R", "A", "A1", "A2", "B", "B"}));
  BoneArray_K sons;
  b[1].GetAllSons(sons, false);
  // The list begins with the bone itself, followed by its descendants.
  EXPECT_EQ(Names(sons), (std::vector<std::string>{"A", "A1", "A2"}));
  sons.Empty();
  b[1].GetAllSons(sons, true);
  // With true the later brothers follow with their subtrees: here B and the B below it.
  EXPECT_EQ(Names(sons), (std::vector<std::string>{"A", "A1", "A2", "B", "B"}));
  EXPECT_EQ(BoneNode_K::GetNode(all, Name_K("B")), &b[2]) << "the first of the name in array order";
  EXPECT_EQ(BoneNode_K::GetNode(all, Name_K("none")), nullptr);
  EXPECT_EQ(BoneNode_K::GetNodeId(all, &b[5]), 3);
  EXPECT_EQ(BoneNode_K::GetNodeId(all, nullptr), -1);
  EXPECT_EQ(b[3].GetRoot(), &b[0]);
  EXPECT_EQ(b[0].GetNodeCount(0), 6);
  // The argument is a running count: 10 plus A, A1 and A2 makes 13.
  EXPECT_EQ(b[1].GetNodeCount(10), 13);

  // With true the flag goes down the whole subtree; with false, as further below, it changes on
  // the one bone and its sons keep theirs.
  b[1].EnableBoneFlag(0x40, true);
  EXPECT_EQ(b[3].GetBoneFlag() & 0x40, 0x40u);
  EXPECT_EQ(b[2].GetBoneFlag() & 0x40, 0u) << "brothers are left alone";
  b[1].DisableBoneFlag(0x40, false);
  EXPECT_EQ(b[1].GetBoneFlag() & 0x40, 0u);
  EXPECT_EQ(b[3].GetBoneFlag() & 0x40, 0x40u);
}

TEST_F(BoneNode_KTest, RemoveDetachesFromAnyPlaceAndLeavesARootAlone) {
  BoneNode_K* b = Block({"R", "A", "B", "C"}, {-1, 0, 0, 0});
  // Taking out a middle son has to join its neighbours: C's previous brother becomes A.
  b[2].Remove();
  EXPECT_EQ(Sons(&b[0]), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(b[3].GetPrev(), &b[1]);
  EXPECT_EQ(b[2].GetParent(), nullptr);
  EXPECT_EQ(b[2].GetNext(), nullptr);
  // Taking out the first son has to move the parent's head on to C, which then has no previous
  // brother.
  b[1].Remove();
  EXPECT_EQ(Sons(&b[0]), (std::vector<std::string>{"C"}));
  EXPECT_EQ(b[3].GetPrev(), nullptr);

  BoneArray_K all;
  b[0].GetAllNodes(all);
  const std::string before = Shape(all);
  b[0].Remove(true);
  EXPECT_EQ(Shape(all), before);
}

TEST_F(BoneNode_KTest, InsertNodePutsANewBoneBetweenAParentAndItsSons) {
  AnimationManager_K* savedMgr = gData.AnimationMgr;
  // InsertNode registers the new bone's name with the manager in gData, so the test uses one of
  // its own and can count what was added.
  auto* mgr = new AnimationManager_K();
  gData.AnimationMgr = mgr;
  //      R
  //      P
  //    A   B
  //   A1
  BoneNode_K* b = Block({"R", "P", "A", "B", "A1"}, {-1, 0, 1, 1, 2});
  b[0].SetTranslation(Vec3f(0, 5, 0));
  b[1].SetTranslation(Vec3f(1, 0, 0));
  b[2].SetTranslation(Vec3f(0, 0, 2));
  b[4].SetTranslation(Vec3f(3, 0, 0));
  b[0].InitNode();
  std::map<std::string, Vec3f> world;
  // The places are noted by name, because the insertion moves the bones to another block and
  // pointers cannot be compared afterwards.
  for (int i = 0; i < 5; ++i) world[NameOf(&b[i])] = b[i].GetWorldTranslation();

  BoneArray_K bones;
  b[0].GetAllNodes(bones);
  const std::string before = Shape(bones);
  const std::vector<std::string> order = Names(bones);
  // A1 and B have no sons to put a bone above, and "nobody" does not exist. A refusal must leave
  // the links and the order of the array untouched.
  for (const char* parent : {"A1", "B", "nobody"}) {
    EXPECT_FALSE(BoneNode_K::InsertNode(bones, Name_K("NEW"), Name_K(parent))) << parent;
    EXPECT_EQ(Shape(bones), before) << parent;
    EXPECT_EQ(Names(bones), order) << parent;
  }
  EXPECT_EQ(mgr->GetNbNodes(), AnimationManager_K::kFixedNodes) << "a refused insertion registers nothing";

  // Block records the texts of its own bones, but this one is made by InsertNode, so NameOf needs
  // its entry added by hand.
  text_[Name_K("NEW").id] = "NEW";
  // On success the bones are rebuilt in a block of six and the array is filled with the new ones.
  // b points to the destroyed block from here on and must not be used.
  ASSERT_TRUE(BoneNode_K::InsertNode(bones, Name_K("NEW"), Name_K("P")));
  BoneNode_K* root = bones[0];
  Replaced(b, root);
  EXPECT_EQ(BoneNode_K::GetBlockCount(root), 6);
  // The sons of P come back in reverse, B before A, now one level lower under the new bone.
  EXPECT_EQ(Names(bones), (std::vector<std::string>{"R", "P", "NEW", "B", "A", "A1"}));
  BoneNode_K* p = BoneNode_K::GetNode(bones, Name_K("P"));
  BoneNode_K* added = BoneNode_K::GetNode(bones, Name_K("NEW"));
  EXPECT_EQ(Sons(p), (std::vector<std::string>{"NEW"}));
  EXPECT_EQ(Sons(added), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(added, root + 5) << "the new bone is the last of its block";
  EXPECT_EQ(added->GetBoneFlag(), 0x80u | 0x3u) << "0x80 exactly, then initialised";
  // The new name takes the first index after the fixed nodes.
  EXPECT_EQ(mgr->GetNodeByName(Name_K("NEW")), AnimationManager_K::kFixedNodes);
  // An identity bone moves nothing.
  for (long i = 0; i < bones.GetSize(); ++i) {
    const std::string name = NameOf(bones[i]);
    const Vec3f w = bones[i]->GetWorldTranslation();
    // NEW has an identity local transform, so it stands where its parent P stands; the other bones
    // must be where they were before.
    const Vec3f e = name == "NEW" ? world["P"] : world[name];
    EXPECT_NEAR(w.x, e.x, 1e-5f) << name;
    EXPECT_NEAR(w.y, e.y, 1e-5f) << name;
    EXPECT_NEAR(w.z, e.z, 1e-5f) << name;
  }
  // gData gets its former manager back before this one is deleted, so it does not point to a dead
  // object.
  gData.AnimationMgr = savedMgr;
  delete mgr;
}

TEST_F(BoneNode_KTest, AddSonKeepingTheWorldRecomputesTheLocalTransform) {
  BoneNode_K* b = Block({"P", "S"}, {-1, -1});
  MathRandom r;
  b[0].SetTranslation(r.Vec());
  b[0].SetRotation(r.Rot());
  // Equal scales on all axes keep shear out of the result, so translation, rotation and scale
  // together can express the son's new local transform.
  b[0].SetScale(Vec3f(2, 2, 2));
  b[1].SetTranslation(r.Vec());
  b[1].SetRotation(r.Rot());
  b[1].SetScale(Vec3f(3, 3, 3));
  b[0].InitNode();
  b[1].InitNode();
  const Mat4x4 world = *b[1].GetWorldMatrixPtr();
  // With true the son must stay where it is in the world, so its local transform is worked out
  // against the parent: its scale becomes 3 / 2 = 1.5.
  b[0].AddSon(&b[1], true);
  EXPECT_EQ(b[0].GetBoneFlag() & 0x1, 0u) << "the parent's inverse is brought up to date";
  EXPECT_NEAR(b[1].GetScale().x, 1.5f, 1e-4f);
  // Composing parent and new local transform again has to give the matrix saved before the link
  // was made.
  b[1].Update(&b[0]);
  ExpectNear(*b[1].GetWorldMatrixPtr(), world, 1e-3f, "son world");
}

TEST_F(BoneNode_KTest, WorldSpaceSetters) {
  BoneNode_K* b = Block({"P", "S"}, {-1, 0});
  b[0].SetTranslation(Vec3f(10, 0, 0));
  b[0].SetScale(Vec3f(2, 2, 2));
  b[0].InitNode();
  // Bit 0x1 says that the stored inverse no longer fits the world matrix. InitNode sets it, and a
  // son's world-space setter clears it after bringing the inverse up to date.
  ASSERT_TRUE(b[0].GetBoneFlag() & 0x1);

  b[1].SetFromWorldTrans(Vec3f(12, 0, 0));
  EXPECT_EQ(b[0].GetBoneFlag() & 0x1, 0u);
  // (12 - 10) / 2 = 1: the parent's translation is taken off, then its scale is divided out.
  EXPECT_NEAR(b[1].GetTranslation().x, 1.0f, 1e-6f);
  // The parent moves without marking its inverse stale: the stored one holds.
  b[0].GetWorldMatrixPtr()->SetRow(3, 20, 0, 0, 1);
  b[1].SetFromWorldTrans(Vec3f(12, 0, 0));
  // A recomputed inverse would give (12 - 20) / 2 = -4. The answer is still 1 because bit 0x1 is
  // clear and the stored inverse is used.
  EXPECT_NEAR(b[1].GetTranslation().x, 1.0f, 1e-6f);

  b[1].SetFromWorldScale(3.0f);
  // The wanted world scale is multiplied by the scale held in the parent's inverse: 3 * 0.5 = 1.5.
  EXPECT_NEAR(b[1].GetScale().y, 1.5f, 1e-6f);
  Mat4x4* inv = b[0].GetInvWorldMatrixPtr();
  // Overwrites the stored inverse directly. The flag stays clear, so the next setter works with
  // these zeros.
  inv->m[0][0] = inv->m[1][0] = inv->m[2][0] = 0.0f;
  b[1].SetFromWorldScale(3.0f);
  EXPECT_EQ(b[1].GetScale().x, 0.0f) << "a zero first column gives scale 0";
  EXPECT_EQ(b[1].GetScale().z, 0.0f);

  // Combined, then composed: the bone lands where it was asked to.
  b[0].SetRotation(Quat(0, 0.6f, 0, 0.8f));
  // Rebuilds the parent's world matrix and marks its inverse stale, which does away with the
  // values written by hand above.
  b[0].InitNode();
  MathRandom r;
  const Quat q = r.Rot();
  b[1].SetFromWorldTransRotScale(Vec3f(4, 5, 6), q, 6.0f);
  b[1].UpdateTM(&b[0]);
  const Vec3f t = b[1].GetWorldTranslation();
  EXPECT_NEAR(t.x, 4, 1e-4f);
  EXPECT_NEAR(t.y, 5, 1e-4f);
  EXPECT_NEAR(t.z, 6, 1e-4f);
  EXPECT_NEAR(std::abs(glm::dot(G(b[1].GetRotInWorld()), G(q))), 1.0f, 1e-5f);
  // Row 0 of the matrix is the bone's first axis, and its length is the world scale that was asked
  // for.
  EXPECT_NEAR(b[1].GetWorldMatrixPtr()->GetRow3(0).GetNorm(), 6.0f, 1e-4f);

  // A root has no parent to place it under.
  const long reports = ExceptionLog_K::Count();
  const Vec3f rootT = b[0].GetTranslation();
  b[0].SetFromWorldTrans(Vec3f(7, 7, 7));
  b[0].SetFromWorldRot(q);
  b[0].SetFromWorldTransRotScale(Vec3f(7, 7, 7), q, 2.0f);
  EXPECT_EQ(b[0].GetTranslation(), rootT);
  EXPECT_FLOAT_EQ(b[0].GetRotation().y, 0.6f);
  // Each of the three refused setters reports once and leaves the root's local transform as it
  // was.
  EXPECT_EQ(ExceptionLog_K::Count(), reports + 3);
}

TEST_F(BoneNode_KTest, PoolSlotsAreCountedAndGivenBack) {
  CacheState_K start{};
  pool_->GetState(start);
  BoneNode_K* b = Block({"R", "A"}, {-1, 0});
  // Two matrices for each of the two bones make 4.
  EXPECT_EQ(b[0].GetMatrixEntryNb(0), 4);
  BoneNode_K* one = Block({"S"}, {-1});
  EXPECT_EQ(one->GetMatrixEntryNb(0), 2);
  // The argument is a count to add to: 5 + 2 = 7.
  EXPECT_EQ(one->GetMatrixEntryNb(5), 7);
  CacheState_K taken{};
  pool_->GetState(taken);
  EXPECT_EQ(taken.used, start.used + 6) << "two matrices a bone";
  for (BoneNode_K*& block : blocks_) BoneNode_K::DeleteBlock(block);
  // The list must be emptied after the blocks are deleted, or the fixture's destructor would
  // delete them again.
  blocks_.clear();
  CacheState_K end{};
  pool_->GetState(end);
  EXPECT_EQ(end.used, start.used);
}

TEST_F(BoneNode_KTest, MarkHandlesMarksTheUserDefinesOfTheSubtree) {
  ObjectSystemScope objects;
  // The class has to be registered before the manager can create objects of it by name.
  objects.cm().RegisterClass("TestLinked_K", "ResourceObject_K", TestLinked_K::NewObject);
  AnimationManager_K mgr;  // fills in the bones' services
  BoneNode_K* b = Block({"R", "A", "B", "A1"}, {-1, 0, 0, 1});
  std::vector<BaseObject_KHdl> texts;
  for (int i = 0; i < 4; ++i) {
    texts.push_back(objects.cm().NewObject(Name_K("TestLinked_K"), Name_K(("ud" + std::to_string(i)).c_str())));
    b[i].SetUserDefine(texts.back());
  }
  // Clears marks left from before, so that what is found below was set by MarkHandles.
  objects.cm().ClearMark();
  // Marking starts at A and goes down to A1. The root above it and the brother B must stay
  // unmarked.
  b[1].MarkHandles();
  EXPECT_EQ(objects.cm().IsMarked(texts[0]), HandleRec_K::UNMARKED);
  EXPECT_EQ(objects.cm().IsMarked(texts[1]), HandleRec_K::MARKED);
  EXPECT_EQ(objects.cm().IsMarked(texts[2]), HandleRec_K::UNMARKED) << "a brother is not marked";
  EXPECT_EQ(objects.cm().IsMarked(texts[3]), HandleRec_K::MARKED);
}

}  // namespace

}  // namespace bonenode_ktest
