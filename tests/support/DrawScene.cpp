/*
 * Builds a small world with a camera and two viewports, and draws it through a renderer that
 * stands in for the global one. Boxes are added and the camera aimed with Look before a viewport
 * is drawn. The constructor saves the global renderer and program flags, and the destructor
 * restores them.
 */
#include "tests/support/DrawScene.h"

#include "engine/program/Globals.h"

DrawScene::DrawScene() : renderer(std::make_unique<RecordingRenderer>()) {
  scene.cm().RegisterClass("Camera_K", "Object_K", Camera_K::NewObject);
  scene.cm().RegisterClass("Occluder_K", "SplineZone_K", Occluder_K::NewObject);
  world = &scene.World(0);
  // The area is 200 units wide and split into 100 cells a side, so each cell is 200 / 100 = 2
  // units.
  world->display.Init(Vec2f(-100, -100), Vec2f(100, 100), 100, 100);
  world->collision.Init(Vec2f(-100, -100), Vec2f(100, 100), 100, 100);
  const BaseObject_KHdl h = scene.cm().NewObject(Name_K("Camera_K"), Name_K("cam"));
  ObjectSystemScope::Roots().push_back(h);
  camera = Camera_KHdl(h).GetPtr();
  cameraNode = scene.NewNode("camNode");
  cameraNode->SetObject(camera);
  oldRenderer_ = gData.MainRdr;
  oldFlags_ = gData.ProgramFlags;
  gData.MainRdr = renderer.get();
  renderer->SetSize(640, 480);
  renderer->InitViewport(2);
  for (long v = 0; v < 2; ++v) {
    renderer->viewports[v].SetPosAndSize(0, 0, 640, 480);
    renderer->viewports[v].SetWorld(world->GetHandle());
    renderer->viewports[v].SetCamera(cameraNode->GetNodeHdl());
  }
}

DrawScene::~DrawScene() {
  // Members are destroyed after this body, so the global pointer must leave the renderer first.
  gData.MainRdr = oldRenderer_;
  gData.ProgramFlags = oldFlags_;
}

Node_K* DrawScene::AddBox(const char* name, const Vec3f& pos, float radius, uint32_t objectFlags, uint16_t type) {
  Node_K* n = scene.NewNode(name);
  TestObject_K* o = scene.NewObject(name, type, objectFlags);
  o->SetBSphere(Sphere_K(Vec3f(0, 0, 0), radius));
  n->SetObject(o);
  n->SetTranslation(pos);
  n->SetWorldId(0, false);
  n->Changed();
  n->Update(world, nullptr);
  return n;
}

void DrawScene::Look(const Vec3f& eye, const Vec3f& target, float far) {
  // The node is placed first because the camera is then updated from it, and viewport 0's frustum
  // comes last.
  cameraNode->SetTranslation(eye);
  cameraNode->Changed();
  cameraNode->InitNode(false);
  camera->SetTarget(target);
  camera->SetFarClip(far);
  camera->UpdateObject(cameraNode, nullptr);
  renderer->viewports[0].UpdateFrustrum();
}

void DrawScene::DrawViewport(long vp) {
  renderer->Clear();
  renderer->Draw(vp, 0.0f);
  world->EndDraw();
}
