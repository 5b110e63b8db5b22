/*
 * Builds a level's record and serves lookups on its progress, music, cut-scenes and material
 * libraries. Progress lives in a separate object held by handle, so mission calls resolve it each
 * time and cope with its absence. Libraries are found by key, but loading and freeing them happens
 * through console lines, so a queued request has no effect yet when the call returns. The briefing
 * calls build on this: one requests the library, another is polled until it is there, and a third
 * queues its removal.
 */
#include "game/core/LevelData_G.h"

#include <cstdio>

#include "engine/agents/ABC_Agent.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/MissionServices_G.h"

namespace {

const Name_K kBrief("BRIEF");
const Name_K kMaterialClass("MaterialObj_K");

void Run(const char* line, bool now) {
  if (!gData.Cons) return;
  if (now)
    gData.Cons->InterpCommand(line);
  else
    gData.Cons->PushCommand(line, false);
}

}  // namespace

BaseObject_K* LevelData_G::NewObject() { return NewObjectOf<LevelData_G>(); }

LevelData_G::LevelData_G() {
  if (gData.ClassMgr) advancement = gData.ClassMgr->NewObject("LevelAdvancement_G");
  // Adds check missions 0 to 23; without a class manager the handle stays empty and this is
  // skipped.
  if (LevelAdvancement_G* adv = GetAdvancement())
    for (long n = 0; n < kNbCheckMissions; ++n) adv->AddMission(MISSION_CHECK, n, true);
}

LevelData_G::~LevelData_G() {
  musicIds.Flush();
  materialLibs.Flush();
  rtcs.Flush();
}

bool LevelData_G::MarkHandles() {
  if (!BaseObject_K::MarkHandles()) return false;
  if (BaseObject_K* adv = ResolveHandle_K(advancement)) adv->MarkHandles();
  return true;
}

LevelAdvancement_G* LevelData_G::GetAdvancement() const {
  return dynamic_cast<LevelAdvancement_G*>(ResolveHandle_K(advancement));
}

MissionDef_G* LevelData_G::GetMission(MISSION_TYPE kind, long number) {
  LevelAdvancement_G* adv = GetAdvancement();
  return adv ? adv->GetMission(kind, number) : nullptr;
}

void LevelData_G::ResetAdvancement() {
  if (LevelAdvancement_G* adv = GetAdvancement()) adv->ResetAdvancement();
}

// The running mission picks the slot, while index is only compared with the list's size. With
// three ids the slot 2 mission wins over the heist; with two, slot 2 is never read and only the
// heist leaves slot 0.
long LevelData_G::GetMusicId(long index) const {
  const long n = musicIds.GetSize();
  if (index >= n) return 0;
  const MissionServices_G& missions = MissionServices_G::Get();
  if (n > 2 && missions.IsMissionActive(MISSION_FORWALDIMAKING)) return musicIds[2];
  if (n > 1 && missions.IsMissionActive(MISSION_HEIST)) return musicIds[1];
  return musicIds[0];
}

// A null argument keeps the name already stored, and a name over 31 characters is cut.
void LevelData_G::SetRTCs(const char* first, const char* second) {
  if (first) std::snprintf(firstRtc, sizeof firstRtc, "%s", first);
  if (second) std::snprintf(secondRtc, sizeof secondRtc, "%s", second);
}

long LevelData_G::GetRTCIndex(const Name_K& name) const {
  for (long i = 0, n = rtcs.GetSize(); i < n; ++i)
    if (Name_K(rtcs[i].name) == name) return i;
  return -1;
}

MaterialLib* LevelData_G::GetMaterialLib(const Name_K& key) {
  for (long i = 0, n = materialLibs.GetSize(); i < n; ++i)
    if (materialLibs[i].nameId == key.id) return &materialLibs[i];
  return nullptr;
}

bool LevelData_G::IsMaterialLibLoaded(const MaterialLib* lib) {
  if (!lib || !lib->libName[0] || !gData.ClassMgr) return false;
  return ResolveHandle_K(gData.ClassMgr->GetObjectByName(Name_K(lib->libName), kMaterialClass)) != nullptr;
}

bool LevelData_G::IsMaterialLibLoaded(const Name_K& key) { return IsMaterialLibLoaded(GetMaterialLib(key)); }

MaterialLib* LevelData_G::GetMaterialLibLoaded(const Name_K& key) {
  MaterialLib* lib = GetMaterialLib(key);
  return IsMaterialLibLoaded(lib) ? lib : nullptr;
}

// The three lines must stay in this order, since the library is read while its packed file is
// open. Path and name within kLineRoom (61) give a load line of at most 16 + 61 = 77 characters,
// under the queue's 79.
void LevelData_G::LoadMaterialLib(const Name_K& key) {
  const MaterialLib* lib = GetMaterialLib(key);
  if (!lib || !lib->libName[0] || !gData.Cons) return;
  char line[128];
  std::snprintf(line, sizeof line, "OpenBF DATAS\\%s", lib->libName);
  gData.Cons->PushCommand(line, false);
  std::snprintf(line, sizeof line, "LoadMaterialLib %s%s", lib->path, lib->libName);
  gData.Cons->PushCommand(line, false);
  gData.Cons->PushCommand("CloseBF", false);
}

void LevelData_G::FreeMaterialLib(const MaterialLib* lib, bool now) {
  if (!lib || !lib->libName[0]) return;
  char line[128];
  std::snprintf(line, sizeof line, "RemoveMaterialLib %s%s", lib->path, lib->libName);
  Run(line, now);
  // Takes the same route as the removal, so it runs after it in both modes.
  Run("CheckHandles", now);
}

void LevelData_G::FreeMaterialLib(const Name_K& key, bool now) { FreeMaterialLib(GetMaterialLib(key), now); }

void LevelData_G::loadMissionBriefing() {
  briefingPending = 1;
  LoadMaterialLib(kBrief);
}

// A level with no briefing library counts as loaded, so a caller waiting on it is not held up.
// While a packed file is open the answer is false and briefingPending keeps its value.
bool LevelData_G::IsMissionBriefingLoaded() {
  const MaterialLib* lib = GetMaterialLib(kBrief);
  if (!lib || !lib->libName[0]) return true;
  if (gData.ClassMgr && gData.ClassMgr->IsBigFileOpened()) return false;
  const bool loaded = IsMaterialLibLoaded(lib);
  briefingPending = !loaded;
  return loaded;
}

void LevelData_G::FreeMissionBriefing() {
  briefingPending = 0;
  FreeMaterialLib(GetMaterialLib(kBrief), false);
}
