/*
 * Swaps new managers and a new console into gData and restores the saved ones at the end. Each is
 * installed before the next is built, and they are removed in the reverse order.
 */
#include "tests/support/ObjectSystemScope.h"

#include <cstring>

#include "engine/program/Globals.h"

ObjectSystemScope::ObjectSystemScope() : oldCm_(gData.ClassMgr), oldMm_(gData.ManipulatorMgr), oldCons_(gData.Cons) {
  cons_ = new Console_K();
  gData.Cons = cons_;
  cons_->Init();
  cm_ = new ClassManager_K();
  gData.ClassMgr = cm_;
  mm_ = new ManipulatorManager_K();
  gData.ManipulatorMgr = mm_;
  Roots().clear();
  RootStage() = -1;
  HandleManager_K::SetRootMarkerForTests(CoreScope::MarkTestRoots);
}

ObjectSystemScope::~ObjectSystemScope() {
  HandleManager_K::SetRootMarkerForTests(nullptr);
  Roots().clear();
  // Everything the test left in the table goes, manipulators included.
  cm_->ForbidCheckHandles(false);
  while (cm_->IsAsynchCheckRunning()) cm_->Update(1.0f);
  // The test's roots were cleared above, so they hold nothing back from this pass, which needs the
  // managers still installed.
  cm_->CheckHandles();
  delete mm_;
  gData.ManipulatorMgr = oldMm_;
  delete cm_;
  gData.ClassMgr = oldCm_;
  delete cons_;
  gData.Cons = oldCons_;
}

bool ObjectSystemScope::ConsoleSaid(const char* text) const {
  const char* buffer = cons_->GetMessageBuffer();
  return buffer && std::strstr(buffer, text);
}
