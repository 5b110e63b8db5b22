/*
 * Moves a manipulator through its life: Init links it into the manager's inactive list, Activate
 * and Deactivate switch it in and out of its group's list, and the destructor takes it out. List
 * changes are left to the manager; without one, the flag and the group still change. The drawing
 * kinds add viewport registration.
 */
#include "engine/core/Manipulator_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/ManipulatorManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/RendererLink_K.h"

Manipulator_K::~Manipulator_K() {
  if (gCore->ManipulatorMgr) gCore->ManipulatorMgr->Remove(this);
}

void Manipulator_K::Init() {
  if (bActive || Group != ag_no_group) ExceptionFonc_K("!bActive && Group==ag_no_group", "Manipulator_K", __LINE__, "");
  // Drawing kinds set another group in their constructor and would fail this check, so their Init
  // calls InitLinked directly.
  InitLinked();
}

void Manipulator_K::InitLinked() {
  if (gCore->ManipulatorMgr) gCore->ManipulatorMgr->Add(this);
}

void Manipulator_K::Reset() {}
void Manipulator_K::ActionOnActivate() {}
void Manipulator_K::ActionOnDeactivate() {}

void Manipulator_K::Activate() {
  if (bActive) return;
  if (gCore->ManipulatorMgr) gCore->ManipulatorMgr->Activate(this);
  // Set before the hook runs, so that ActionOnActivate sees the new state.
  bActive = true;
  ActionOnActivate();
}

void Manipulator_K::Deactivate() {
  if (!bActive) return;
  if (gCore->ManipulatorMgr) gCore->ManipulatorMgr->Deactivate(this);
  bActive = false;
  ActionOnDeactivate();
}

void Manipulator_K::SetGroup(ActivableGroup_K g) {
  if (g == Group) return;
  // Group indexes the manager's lists, and 28 there is the inactive list, so only 0 to 27 pass.
  if (g < ag_first_group || g > ag_last_group) {
    ExceptionFonc_K("Group>=0 && Group<ag_nb_groups", "Manipulator_K", __LINE__, "no such group");
    return;
  }
  if (gCore->ManipulatorMgr)
    gCore->ManipulatorMgr->Order(this, g);
  else
    Group = g;
}

Manipulator_K* Manipulator_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  // Yields null when the handle's object is of another class.
  return dynamic_cast<Manipulator_K*>(gCore->ClassMgr->GetPtr(*this));
}

ManipulatorDraw_K* ManipulatorDraw_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<ManipulatorDraw_K*>(gCore->ClassMgr->GetPtr(*this));
}

void ManipulatorDraw_K::Init() { InitLinked(); }
void ManipulatorDraw_K::Draw(const Viewport_K*) {}
void ManipulatorDraw_K::Draw(const DrawInfo_K& info) { Draw(RendererLink_K::Get().GetViewport(info)); }

void ManipulatorDraw_K::VpRegister() { RendererLink_K::Get().RegisterManip(viewport_, GetHandle()); }

void ManipulatorDraw_K::VpRegister(long index) {
  // Stored first because VpRegister() registers with viewport_.
  viewport_ = index;
  VpRegister();
}

// Uses the stored index, so viewport_ must still be the one registered with.
void ManipulatorDraw_K::VpUnRegister() { RendererLink_K::Get().UnregisterManip(viewport_, GetHandle()); }

void ManipulatorSceneDraw_K::Init() { InitLinked(); }
void ManipulatorSceneDraw_K::Update(float) {}
void ManipulatorSceneDraw_K::BeforeDraw(const DrawInfo_K&) {}
void ManipulatorSceneDraw_K::Draw(const DrawInfo_K&) {}
