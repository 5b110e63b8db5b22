// The activity clipper: which registered movers and declared nodes it
// suspends or restores against one camera, with and without agents, and its
// frustum test against a brute-force test of the frustum's world planes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/agents/ObjectsGame_K.h"
#include "engine/core/ClassManager_K.h"
#include "tests/support/DrawScene.h"
#include "tests/support/GlmBridge.h"
#include "tests/support/ToyAgents.h"

namespace objectsgameclip_ktest {

namespace {

// An agent that records the last call of the clipper.
class ClipToy_K : public ToyAgent_K {
  ABC_AGENT_CLASS(ToyAgent_K)

 public:
  static BaseObject_K* NewObject() { return NewObjectOf<ClipToy_K>(); }
  // Neither override calls the base class, so the toy only notes which of the two the clipper
  // called last. A fresh toy starts as "untouched", which lets a test tell "left alone" from
  // "restored".
  void Suspend() override { state = "suspended"; }
  void Restore() override { state = "restored"; }
  std::string state = "untouched";
};
ABC_CategoryList ClipToy_K::categories;

// Node flag that marks a node as drawn. The tests set it by hand because nothing is rendered here,
// and the clipper reads it and clears it during Update.
constexpr uint32_t kDrawn = 0x2000000;

class ObjectsGameClipTest : public testing::Test {
 protected:
  // The clipper starts with one viewport, the first, so the single camera placed by Look decides
  // all answers unless a test widens nbVp.
  void SetUp() override {
    ClassManager_K& cm = scene.scene.cm();
    cm.RegisterClass("Manipulator_K", "BaseObject_K", nullptr);
    cm.RegisterClass("ObjectMove_K", "Manipulator_K", ObjectMove_K::NewObject);
    cm.RegisterClass("ObjectsGame_K", "Manipulator_K", ObjectsGame_K::NewObject);
    cm.RegisterClass("ObjectsGameClip_K", "Manipulator_K", ObjectsGameClip_K::NewObject);
    cm.RegisterClass("ClipToy_K", "ToyAgent_K", ClipToy_K::NewObject);
    registry = Keep<ObjectsGame_K>("ObjectsGame_K");
    clip = Keep<ObjectsGameClip_K>("ObjectsGameClip_K");
    clip->SetObjectsGame(registry->GetHandle());
    clip->nbVp = 1;
    clip->firstVp = 0;
    // The camera at the origin looking along +z.
    scene.Look(Vec3f(0, 0, 0), Vec3f(0, 0, 10));
  }

  template <class T>
  T* Keep(const char* cls) {
    // The handle goes into Roots before the pointer is taken. The cast gives null when the object
    // made is not a T, so cls and T have to name the same class.
    const BaseObject_KHdl h = scene.scene.cm().NewObject(cls);
    ObjectSystemScope::Roots().push_back(h);
    return dynamic_cast<T*>(scene.scene.cm().GetPtr(h));
  }
  // A node of radius 0.5 at pos with an agent of the given distances (none
  // when withAgent is false).
  ClipToy_K* Agent(Node_K* node, float suspend, float wake, uint32_t classFlags = 0) {
    auto* a = dynamic_cast<ClipToy_K*>(agents.sm().NewAgent("ClipToy_K").GetPtr());
    Node_KHdl h = node->GetNodeHdl();
    a->UseNode(h);
    // Both distances are compared with squared lengths: 25 means 5 units, so a node 4 away (16) is
    // inside and one 6 away (36) is outside.
    a->suspendDist = suspend;
    a->wakeDist = wake;
    // The flags are added to those the agent already has, so a case can only switch further bits
    // on.
    a->classFlags |= classFlags;
    return a;
  }
  ObjectMove_K* Mover(Node_K* node) {
    auto* m = Keep<ObjectMove_K>("ObjectMove_K");
    // The node is set before the mover is registered. The mover is not activated here, so a test
    // that finds it active knows the clipper did it.
    m->SetNodeObject(node->GetNodeHdl(), 0);
    registry->AddGameObject(m->GetHandle());
    return m;
  }
  Node_K* Box(const Vec3f& at, float radius = 0.5f) {
    // The counter gives each node of a test its own name, since many boxes are added to one scene.
    const std::string name = "N" + std::to_string(++made);
    return scene.AddBox(name.c_str(), at, radius);
  }

  // Members are destroyed in reverse order, so the agents go before the scene that was set up
  // ahead of them.
  DrawScene scene;
  AgentScope agents;
  ObjectsGame_K* registry = nullptr;
  ObjectsGameClip_K* clip = nullptr;
  int made = 0;
};

// For a drawn node the suspend distance and the frustum both count, and -1 lifts the distance
// limit. For an undrawn node only the wake distance counts: 4 behind with wake 25 is restored (16
// < 25) although no camera sees it, while wake -1 suspends it even at 2 units.
TEST_F(ObjectsGameClipTest, MoversAreSuspendedOrRestoredByDrawnStateDistanceAndFrustum) {
  struct Case {
    const char* what;
    Vec3f at;
    bool drawn;
    float suspend, wake;
    uint64_t moverFlags;
    uint32_t classFlags;
    const char* want;
  } cases[] = {
      {"drawn 6 away", {0, 0, 6}, true, 25, -1, 0, 0, "suspended"},
      {"drawn 4 away", {0, 0, 4}, true, 25, -1, 0, 0, "restored"},
      {"drawn 4 behind", {0, 0, -4}, true, 25, -1, 0, 0, "suspended"},
      {"drawn, no suspend distance", {0, 0, 60}, true, -1, -1, 0, 0, "restored"},
      {"undrawn 2 away, wake -1", {0, 0, 2}, false, 25, -1, 0, 0, "suspended"},
      {"undrawn 4 behind, wake 25", {0, 0, -4}, false, 25, 25, 0, 0, "restored"},
      {"undrawn 6 away, wake 25", {0, 0, 6}, false, 25, 25, 0, 0, "suspended"},
      {"player undrawn", {0, 0, 2}, false, 25, -1, MoverLow(0x8), 0, "untouched"},
      {"never suspended", {0, 0, 90}, false, 25, -1, 0, 0x20000, "untouched"},
      {"never restored", {0, 0, 4}, true, 25, -1, 0, 0x40000, "untouched"},
  };
  for (const Case& c : cases) {
    // Node, agent and mover are new for each case, so the state read below can only come from this
    // case's Update.
    Node_K* n = Box(c.at);
    ClipToy_K* a = Agent(n, c.suspend, c.wake, c.classFlags);
    Mover(n)->EnableFlag(c.moverFlags);
    if (c.drawn) n->EnableFlag(kDrawn);
    clip->Update(0.0f);
    EXPECT_EQ(a->state, c.want) << c.what;
    // The drawn mark is the renderer's for one frame only.
    EXPECT_FALSE(n->GetFlag() & kDrawn) << c.what;
    // The case's own mover is the only one registered, hence record 0. Left in place, it would be
    // clipped again with the next case and shift the index.
    registry->RemoveGameObject(registry->GetObjectRecord(0).moverHdl);
  }
}

TEST_F(ObjectsGameClipTest, AMoverWithoutAgentIsClippedWithTheDefaultDistances) {
  Node_K* near = Box({0, 0, 4});
  Node_K* far = Box({0, 0, 6});
  Node_K* undrawn = Box({0, 0, 1});
  ObjectMove_K* a = Mover(near);
  ObjectMove_K* b = Mover(far);
  ObjectMove_K* c = Mover(undrawn);
  // The movers start in the state opposite to the one expected: a is inactive and must be started,
  // b and c are active and must be stopped. A clipper that did nothing would fail all three
  // checks.
  b->Activate();
  c->Activate();
  near->EnableFlag(kDrawn);
  far->EnableFlag(kDrawn);
  clip->Update(0.0f);
  EXPECT_TRUE(a->IsActive());
  EXPECT_FALSE(b->IsActive());
  // The undrawn mover is the nearest of the three, at 1 unit, and is stopped all the same: without
  // an agent, being close does not wake it.
  EXPECT_FALSE(c->IsActive());
}

// Declared nodes are judged without the drawn mark, which is not set here. A distance of 0 or -1
// suspends them, whereas -1 on a drawn mover means no limit.
TEST_F(ObjectsGameClipTest, DeclaredNodesNeedAPositiveDistanceTheFrustumAndSomeVisibility) {
  const float invDTang = scene.renderer->viewports[0].InvDTang;
  // An assertion and not an expectation, because the value is a divisor below.
  ASSERT_GT(invDTang, 0.0f);
  struct Case {
    const char* what;
    Vec3f at;
    float suspend;
    float fadeSize;  // with a fade reach of s x InvDTang x fade distance
    float reach;
    bool hidden;
    uint32_t classFlags;
    const char* want;
  } cases[] = {
      {"4 away", {0, 0, 4}, 25, 0, 0, false, 0, "restored"},
      {"6 away", {0, 0, 6}, 25, 0, 0, false, 0, "suspended"},
      {"behind", {0, 0, -4}, 25, 0, 0, false, 0, "suspended"},
      {"distance 0", {0, 0, 4}, 0, 0, 0, false, 0, "suspended"},
      {"distance -1", {0, 0, 1}, -1, 0, 0, false, 0, "suspended"},
      {"hidden", {0, 0, 4}, 25, 0, 0, true, 0, "suspended"},
      {"fading, half seen", {0, 0, 4}, 25, 1, 3.5f, false, 0, "restored"},
      {"faded out", {0, 0, 4}, 25, 1, 2.0f, false, 0, "suspended"},
      {"never suspended", {0, 0, 90}, 25, 0, 0, false, 0x20000, "untouched"},
  };
  for (const Case& c : cases) {
    Node_K* n = Box(c.at);
    if (c.hidden) n->EnableFlag(Node_K::NF_HIDDEN);
    if (c.fadeSize > 0) {
      n->GetObject()->SetFadeDist(c.fadeSize);
      // Solves reach = size x InvDTang x world scale x fade distance for the fade distance, so the
      // table can give the reach in world units. At 4 units away a reach of 3.5 leaves the node
      // partly visible and a reach of 2 leaves nothing.
      scene.renderer->SetParticlesFadeDist(c.reach / (c.fadeSize * invDTang * n->GetWorldScale()));
    }
    ClipToy_K* a = Agent(n, c.suspend, -1, c.classFlags);
    registry->AddGameNode(n->GetNodeHdl());
    clip->Update(0.0f);
    EXPECT_EQ(a->state, c.want) << c.what;
    // Withdrawn so that the next case again has a single declared node.
    registry->RemoveGameNode(n->GetNodeHdl());
  }
}

TEST_F(ObjectsGameClipTest, EveryOneOfSevenViewportsCountsAndNoneBeyondTheClippersOwn) {
  // Viewport v's camera 20 units along x from the last, each looking along +z.
  for (long v = 0; v < Renderer_K::kViewports; ++v) {
    const BaseObject_KHdl h = scene.scene.cm().NewObject(Name_K("Camera_K"), Name_K("cam"));
    ObjectSystemScope::Roots().push_back(h);
    Camera_K* cam = Camera_KHdl(h).GetPtr();
    Node_K* node = Box(Vec3f(0, 0, 0));
    // The camera takes the place of the box's own object on the node. The node is then placed and
    // initialised before the camera updates from it, and the viewport's frustum is computed last,
    // from the finished camera.
    node->SetObject(cam);
    const Vec3f eye(20.0f * static_cast<float>(v), 0, 0);
    node->SetTranslation(eye);
    node->Changed();
    node->InitNode(false);
    cam->SetTarget(eye + Vec3f(0, 0, 10));
    cam->SetFarClip(100.0f);
    cam->UpdateObject(node, nullptr);
    Viewport_K& vp = scene.renderer->viewports[v];
    vp.SetPosAndSize(0, 0, 640, 480);
    vp.SetCamera(node->GetNodeHdl());
    vp.UpdateFrustrum();
  }
  clip->firstVp = 0;
  for (long k = 0; k < Renderer_K::kViewports; ++k)
    for (long count : {k, k + 1, static_cast<long>(Renderer_K::kViewports)}) {
      // Drawn 4 ahead of camera k only; undrawn 4 behind it, woken by distance.
      const float x = 20.0f * static_cast<float>(k);
      // Neighbouring cameras are 20 units apart, so the next one is about 20.4 from this node (400
      // + 16 squared, against 25). Only viewport k can restore it. The counts k and k + 1 are the
      // last that leaves viewport k out and the first that takes it in; for k = 0 the first count
      // is no viewport at all.
      Node_K* seen = Box(Vec3f(x, 0, 4));
      Node_K* near = Box(Vec3f(x, 0, -4));
      ClipToy_K* a = Agent(seen, 25, -1);
      ClipToy_K* b = Agent(near, 25, 25);
      Mover(seen);
      Mover(near);
      seen->EnableFlag(kDrawn);
      clip->nbVp = count;
      clip->Update(0.0f);
      const char* want = count > k ? "restored" : "suspended";
      EXPECT_EQ(a->state, want) << "view " << k << " of " << count << " viewports";
      EXPECT_EQ(b->state, want) << "view " << k << " of " << count << " viewports, woken";
      // Index 1 goes first, because once one record is removed only index 0 is left.
      registry->RemoveGameObject(registry->GetObjectRecord(1).moverHdl);
      registry->RemoveGameObject(registry->GetObjectRecord(0).moverHdl);
    }
}

TEST_F(ObjectsGameClipTest, TheFrustumTestAgreesWithTheFrustumsWorldPlanes) {
  scene.Look(Vec3f(3, 2, -5), Vec3f(-4, 1, 20), 60.0f);
  const Frustrum_K& f = scene.camera->GetFrustrum();
  const glm::vec3 eye = G(scene.cameraNode->GetWorldTranslation());
  // The fixed seed repeats the same sequence of generator values on each run.
  std::mt19937 rng(42);
  // The ranges go past the limits on purpose: z from -10 lies behind the eye at -5, and z up to 60
  // lies beyond the reach of 40, so planes and distance both get to reject spheres.
  std::uniform_real_distribution<float> across(-40.0f, 40.0f), ahead(-10.0f, 60.0f), rad(0.1f, 4.0f);
  const float reach = 40.0f;
  int inside = 0, checked = 0;
  for (int i = 0; i < 400; ++i) {
    const glm::vec3 c(across(rng), across(rng) * 0.3f, ahead(rng));
    const float r = rad(rng);
    // Brute force: inside every plane by at least -r, and near enough.
    float worst = 1e30f;
    // Keeps the smallest margin over the six planes. Adding r counts a sphere as inside while any
    // part of it is still on the inner side: a centre 1 unit outside a plane with r 1.5 has the
    // margin 0.5.
    for (int p = 0; p < 6; ++p) worst = std::min(worst, glm::dot(G(f.GetNormal(p)), c) - f.GetDist(p) + r);
    const float d2 = glm::dot(c - eye, c - eye);
    // Near-ties are skipped, since rounding could settle them differently in the two computations.
    // They are not counted in checked either.
    if (std::abs(worst) < 1e-2f || std::abs(d2 - reach * reach) < 1e-1f) continue;
    const bool want = worst >= 0 && d2 < reach * reach;
    Node_K* n = Box(Vec3f(c.x, c.y, c.z), r);
    // The distance is measured from the eye to the sphere's centre and handed over squared, 1600
    // for 40 units.
    ClipToy_K* a = Agent(n, reach * reach, -1);
    Mover(n);
    n->EnableFlag(kDrawn);
    clip->Update(0.0f);
    EXPECT_EQ(a->state, want ? "restored" : "suspended") << c.x << " " << c.y << " " << c.z << " r " << r;
    inside += want;
    ++checked;
    registry->RemoveGameObject(registry->GetObjectRecord(0).moverHdl);
  }
  // Both answers were met often.
  EXPECT_GT(inside, 20);
  // Without these two bounds the comparison could pass on samples that all had the same answer.
  EXPECT_GT(checked - inside, 20);
}

}  // namespace

}  // namespace objectsgameclip_ktest
