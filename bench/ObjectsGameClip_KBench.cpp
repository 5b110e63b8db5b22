// The activity clipper's pass over 2,000 movers seen by 4 viewports against
// a brute-force loop in GLM: every mover's world sphere against the six world
// planes of each viewport's frustum and its squared distance to each camera,
// then the same activation. Half the movers are marked drawn before each run;
// both sides must leave the same movers active.
#include <benchmark/benchmark.h>

#define GLM_FORCE_CTOR_INIT
#include <glm/glm.hpp>
#include <random>
#include <vector>

#include "bench/Compare.h"
#include "engine/agents/Agent_K.h"
#include "engine/agents/ObjectMove_K.h"
#include "engine/agents/ObjectsGame_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/Viewport_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/Node_K.h"

namespace {

// Sizes shared by the scene and both passes. The renderer's first kViews viewports and the
// clipper's nbVp must agree with the views BrutePass tests, or the two sides would decide on
// different cameras.
constexpr int kMovers = 2000;
constexpr int kViews = 4;
constexpr uint32_t kDrawn = 0x2000000;
// The squared distance within which a drawn mover is kept running.
constexpr float kReach = 60.0f * 60.0f;

// One instance is shared by the 2,000 mover nodes, since the test needs no more from the object
// than a unit sphere at the node's origin.
class BenchObject_K : public Object_K {
 public:
  BenchObject_K() { bSphere_ = Sphere_K(Vec3f(0, 0, 0), 1.0f); }
};

struct ClipScene {
  ClipScene() {
    MathInitTables();
    // The globals are made only where none exist yet and are not deleted here, so a console, class
    // manager or matrix buffer set up earlier stays in use. The classes are registered before the
    // NewObject calls below ask for them by name.
    if (!gData.Cons) gData.Cons = new Console_K();
    if (!gData.ClassMgr) gData.ClassMgr = new ClassManager_K();
    if (!gData.MatrixBuffer) gData.MatrixBuffer = new Mat4x4Buffer_K(kMovers + 100);
    ClassManager_K& cm = *gData.ClassMgr;
    cm.RegisterClass("Node_K", "Object_K", Node_K::NewObject);
    cm.RegisterClass("Camera_K", "Object_K", Camera_K::NewObject);
    cm.RegisterClass("BenchObject_K", "Object_K", NewObjectOf<BenchObject_K>);
    cm.RegisterClass("ObjectMove_K", "Manipulator_K", ObjectMove_K::NewObject);
    cm.RegisterClass("ObjectsGame_K", "Manipulator_K", ObjectsGame_K::NewObject);
    cm.RegisterClass("ObjectsGameClip_K", "Manipulator_K", ObjectsGameClip_K::NewObject);
    renderer.SetSize(640, 480);
    // Four cameras round the middle of the field, each looking across it.
    const Vec3f eyes[kViews] = {{-80, 5, -80}, {80, 5, -80}, {80, 5, 80}, {-80, 5, 80}};
    for (int v = 0; v < kViews; ++v) {
      Node_K* node = Node_KHdl(cm.NewObject(Name_K("Node_K"), Name_K("cam"))).GetPtr();
      Camera_K* cam = Camera_KHdl(cm.NewObject(Name_K("Camera_K"), Name_K("cam"))).GetPtr();
      node->SetObject(cam);
      node->SetTranslation(eyes[v]);
      node->Changed();
      node->InitNode(false);
      // Halves the eye's offset and turns it a quarter turn about the vertical: the eye (-80, 5,
      // -80) is given the target (-40, 0, 40). The updates follow once the target and far clip are
      // set, because BrutePass later reads the finished planes from the camera.
      cam->SetTarget(Vec3f(eyes[v].z * 0.5f, 0, -eyes[v].x * 0.5f));
      cam->SetFarClip(200.0f);
      cam->UpdateObject(node, nullptr);
      Viewport_K& vp = renderer.viewports[v];
      vp.SetPosAndSize(0, 0, 320, 240);
      vp.SetCamera(node->GetNodeHdl());
      vp.UpdateFrustrum();
      cameras.push_back(cam);
      cameraNodes.push_back(node);
    }
    registry = dynamic_cast<ObjectsGame_K*>(cm.GetPtr(cm.NewObject("ObjectsGame_K")));
    clip = dynamic_cast<ObjectsGameClip_K*>(cm.GetPtr(cm.NewObject("ObjectsGameClip_K")));
    clip->SetObjectsGame(registry->GetHandle());
    clip->nbVp = kViews;
    clip->firstVp = 0;
    auto* object = dynamic_cast<Object_K*>(cm.GetPtr(cm.NewObject("BenchObject_K")));
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-120.0f, 120.0f), height(0.0f, 10.0f);
    for (int i = 0; i < kMovers; ++i) {
      Node_K* n = Node_KHdl(cm.NewObject(Name_K("Node_K"), Name_K("m"))).GetPtr();
      n->SetObject(object);
      n->SetTranslation(Vec3f(pos(rng), height(rng), pos(rng)));
      n->Changed();
      n->InitNode(false);
      // Set by hand once the node's world translation is known. BrutePass tests this very sphere,
      // of radius 1 about the node.
      n->GetWorldSphere() = Sphere_K(n->GetWorldTranslation(), 1.0f);
      auto* m = dynamic_cast<ObjectMove_K*>(cm.GetPtr(cm.NewObject("ObjectMove_K")));
      m->SetNodeObject(n->GetNodeHdl(), 0);
      registry->AddGameObject(m->GetHandle());
      // The two lists grow in step, so nodes[i] is the node of movers[i]; BrutePass relies on this
      // to turn a node's test into its mover's activation.
      nodes.push_back(n);
      movers.push_back(m);
    }
  }
  Renderer_K renderer;
  ObjectsGame_K* registry = nullptr;
  ObjectsGameClip_K* clip = nullptr;
  std::vector<Camera_K*> cameras;
  std::vector<Node_K*> cameraNodes;
  std::vector<Node_K*> nodes;
  std::vector<ObjectMove_K*> movers;
};

// Built at the first call and kept until the program ends, so later calls don't pay for making the
// movers again. Activity and flags left by one pass are still there at the next.
ClipScene& Scene() {
  static ClipScene s;
  return s;
}

// Marks every other mover drawn, as a frame's draw would.
void MarkDrawn(ClipScene& s) {
  // The even-numbered movers, so at most 1,000 of the 2,000 can come out active. BrutePass clears
  // the flag, and a second pass without a new call here would stop them all.
  for (int i = 0; i < kMovers; i += 2) s.nodes[i]->EnableFlag(kDrawn);
}

long Active(const ClipScene& s) {
  long n = 0;
  for (const ObjectMove_K* m : s.movers) n += m->IsActive();
  return n;
}

// The same decisions: drawn and within reach of a camera that has the
// sphere inside all six world planes of its frustum; not drawn, stopped.
void BrutePass(ClipScene& s) {
  struct View {
    glm::vec4 planes[6];
    glm::vec3 eye;
  } views[kViews];
  // Copies the planes and eyes into GLM types once per pass, ahead of the movers, so the inner
  // loop works on local arrays. The plane's distance goes in w.
  for (int v = 0; v < kViews; ++v) {
    const Frustrum_K& f = s.cameras[v]->GetFrustrum();
    for (int p = 0; p < 6; ++p) {
      const Vec3f n = f.GetNormal(p);
      views[v].planes[p] = glm::vec4(n.x, n.y, n.z, f.GetDist(p));
    }
    const Vec3f e = s.cameraNodes[v]->GetWorldTranslation();
    views[v].eye = glm::vec3(e.x, e.y, e.z);
  }
  for (int i = kMovers - 1; i >= 0; --i) {
    Node_K* node = s.nodes[i];
    // Read before it is cleared: a mark counts for one pass, and a mover not drawn again is
    // stopped at the next.
    const bool drawn = (node->GetFlag() & kDrawn) != 0;
    node->DisableFlag(kDrawn);
    bool restore = false;
    if (drawn) {
      const Sphere_K& ws = node->GetWorldSphere();
      const glm::vec3 c(ws.center.x, ws.center.y, ws.center.z);
      for (int v = 0; v < kViews && !restore; ++v) {
        bool inside = true;
        // The dot product less w is the signed distance from the plane, and a sphere that merely
        // touches the inner side passes: with radius 1, a centre 0.5 outside gives -0.5 >= -1 and
        // stays, while one 1.5 outside fails and ends the loop.
        for (int p = 0; p < 6 && inside; ++p)
          inside = glm::dot(glm::vec3(views[v].planes[p]), c) - views[v].planes[p].w >= -ws.radius;
        const glm::vec3 d = c - views[v].eye;
        // Squared distances spare a square root. The test is strict, so a mover exactly 60 units
        // from the eye (3,600) is out of reach.
        restore = inside && glm::dot(d, d) < kReach;
      }
    }
    if (restore)
      s.movers[i]->Activate();
    else
      s.movers[i]->Deactivate();
  }
}

void BM_ClipActivityVsBruteGlm(benchmark::State& state) {
  ClipScene& s = Scene();
  // The clipper is passed neither a renderer nor a reach, so both go into the globals for the run.
  // The old values are kept and put back at the end, so that other code finds them unchanged.
  Renderer_K* const oldRenderer = gData.MainRdr;
  const float oldReach = User_DefaultAgentMaxSqrDistActive;
  gData.MainRdr = &s.renderer;
  User_DefaultAgentMaxSqrDistActive = kReach;
  long engineActive = 0, bruteActive = 0;
  Compare(state,
          {.run = [&] { BrutePass(s); },
           .prepare = [&] {
             MarkDrawn(s);
           }},
          {.run = [&] { s.clip->UpdateObjectActivity(nullptr); },
           .prepare = [&] {
             MarkDrawn(s);
           }});
  // One more untimed pass on each side, freshly marked, since the timed runs share the same movers
  // and each pass overwrites the activity the last one left. The count is taken between the two
  // for that reason.
  MarkDrawn(s);
  BrutePass(s);
  bruteActive = Active(s);
  MarkDrawn(s);
  s.clip->UpdateObjectActivity(nullptr);
  engineActive = Active(s);
  if (engineActive != bruteActive) state.SkipWithError("the clipper and the brute-force loop disagree");
  state.counters["active"] = static_cast<double>(engineActive);
  User_DefaultAgentMaxSqrDistActive = oldReach;
  gData.MainRdr = oldRenderer;
}
BENCHMARK(BM_ClipActivityVsBruteGlm)->Iterations(201)->Unit(benchmark::kMicrosecond);

}  // namespace
