/*
 * Extends the loading fixture with a matrix pool, a world manager and the scene classes, then
 * loads whole big files by stepping the stream reader until it is idle. The pool and manager are
 * reached through gData, so they are in place before any node or world is created and go after the
 * objects are gone.
 */
#include "tests/support/WorldLoading.h"

#include "engine/program/Globals.h"
#include "engine/scene/Node_K.h"

void WorldLoadingFixture::SetUp() {
  LoadingFixture::SetUp();
  oldPool = gData.MatrixBuffer;
  oldWorlds = gData.WorldMgr;
  pool = std::make_unique<Mat4x4Buffer_K>(User_NbMatrix);
  gData.MatrixBuffer = pool.get();
  worlds = std::make_unique<WorldManager_K>();
  gData.WorldMgr = worlds.get();
  ClassManager_K& cm = scope->cm();
  cm.RegisterClass("Object_K", "ResourceObject_K", nullptr);
  cm.RegisterClass("Node_K", "Object_K", Node_K::NewObject);
  cm.RegisterClass("World_K", "ResourceObject_K", World_K::NewObject);
  cm.RegisterClass("StreamFile_K", "Manipulator_K", StreamFile_K::NewObject);
  cm.bigFileRead = true;
}

void WorldLoadingFixture::TearDown() {
  scope.reset();  // the objects go before the pool and the manager they use
  // gData gets its former pointer back before the manager is destroyed, and likewise for the pool
  // below.
  gData.WorldMgr = oldWorlds;
  worlds.reset();
  gData.MatrixBuffer = oldPool;
  pool.reset();
  LoadingFixture::TearDown();
}

void WorldLoadingFixture::LoadFile(const std::string& file, const std::vector<uint8_t>& bytes) {
  disc->Write(file, bytes);
  const BaseObject_KHdl h = scope->cm().NewObject(Name_K("StreamFile_K"), Name_K(file.c_str()));
  // The reader is entered among the roots, so it is held by more than this local handle while it
  // loads.
  ObjectSystemScope::Roots().push_back(h);
  auto* r = static_cast<StreamFile_K*>(scope->cm().GetPtr(h));
  if (!r) return;
  // An empty handle is passed because no agent is waiting for this load.
  r->Start(file.c_str(), BaseObject_KHdl());
  // The cap of 400 passes keeps a load that never finishes from hanging the test. Reaching it is
  // not reported, so callers must check for the objects they expect.
  for (int n = 0; n < 400 && r->GetStep() != StreamFile_K::IDLE; ++n) {
    sm->Thread();
    sm->Update(1.0f);
    r->Update(1.0f);
  }
}

World_K* WorldLoadingFixture::WorldNamed(const char* name) {
  return World_KHdl(scope->cm().GetObjectByName(Name_K(name))).GetPtr();
}
