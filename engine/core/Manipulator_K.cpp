#include "engine/core/Manipulator_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/ManipulatorManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Renderer_K.h"

namespace {

// The renderer's viewports keep the drawing manipulators they draw.
void ViewportRegister(Renderer_K* r, long index, const BaseObject_KHdl& h, bool add) {
  Viewport_K* viewport = r ? r->GetViewport(index) : nullptr;
  if (!viewport) return;
  if (add)
    viewport->RegisterManip(h);
  else
    viewport->UnregisterManip(h);
}

}  // namespace

Manipulator_K::~Manipulator_K() {
  if (gData.ManipulatorMgr) gData.ManipulatorMgr->Remove(this);
}

void Manipulator_K::Init() {
  if (bActive || Group != ag_no_group) ExceptionFonc_K("!bActive && Group==ag_no_group", "Manipulator_K", __LINE__, "");
  InitLinked();
}

void Manipulator_K::InitLinked() {
  if (gData.ManipulatorMgr) gData.ManipulatorMgr->Add(this);
}

void Manipulator_K::Reset() {}
void Manipulator_K::ActionOnActivate() {}
void Manipulator_K::ActionOnDeactivate() {}

void Manipulator_K::Activate() {
  if (bActive) return;
  if (gData.ManipulatorMgr) gData.ManipulatorMgr->Activate(this);
  bActive = true;
  ActionOnActivate();
}

void Manipulator_K::Deactivate() {
  if (!bActive) return;
  if (gData.ManipulatorMgr) gData.ManipulatorMgr->Deactivate(this);
  bActive = false;
  ActionOnDeactivate();
}

void Manipulator_K::SetGroup(ActivableGroup_K g) {
  if (g == Group) return;
  if (g < ag_first_group || g > ag_last_group) {
    ExceptionFonc_K("Group>=0 && Group<ag_nb_groups", "Manipulator_K", __LINE__, "no such group");
    return;
  }
  if (gData.ManipulatorMgr)
    gData.ManipulatorMgr->Order(this, g);
  else
    Group = g;
}

Manipulator_K* Manipulator_KHdl::GetPtr() const {
  if (IsNull() || !gData.ClassMgr) return nullptr;
  return dynamic_cast<Manipulator_K*>(gData.ClassMgr->GetPtr(*this));
}

ManipulatorDraw_K* ManipulatorDraw_KHdl::GetPtr() const {
  if (IsNull() || !gData.ClassMgr) return nullptr;
  return dynamic_cast<ManipulatorDraw_K*>(gData.ClassMgr->GetPtr(*this));
}

void ManipulatorDraw_K::Init() { InitLinked(); }
void ManipulatorDraw_K::Draw(const Viewport_K*) {}
// Drawing through a draw record is drawing on the record's viewport.
void ManipulatorDraw_K::Draw(const DrawInfo_K& info) { Draw(info.viewport); }

void ManipulatorDraw_K::VpRegister() { ViewportRegister(gData.MainRdr, viewport_, GetHandle(), true); }

void ManipulatorDraw_K::VpRegister(long index) {
  viewport_ = index;
  VpRegister();
}

void ManipulatorDraw_K::VpUnRegister() { ViewportRegister(gData.MainRdr, viewport_, GetHandle(), false); }

void ManipulatorSceneDraw_K::Init() { InitLinked(); }
void ManipulatorSceneDraw_K::Update(float) {}
void ManipulatorSceneDraw_K::BeforeDraw(const DrawInfo_K&) {}
void ManipulatorSceneDraw_K::Draw(const DrawInfo_K&) {}
