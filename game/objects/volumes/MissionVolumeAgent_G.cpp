/*
 * Ties volumes placed in a level to missions and starts those missions through the console. The
 * constructor and destructor keep one shared list up to date, and the static searches walk it.
 * Registration derives kind and number from the node's name and looks the mission up in the
 * current level's data; a start then only pushes a command line, so the mission itself begins when
 * the console handles that line.
 */
#include "game/objects/volumes/MissionVolumeAgent_G.h"

#include <cstdio>

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Node_K.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/MissionDef_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/objects/agents/ObjectList_G.h"

namespace {
// The live volumes in creation order.
ObjectList_G<MissionVolumeAgent_G>& Volumes() {
  // Built on first use, so the list exists before the first volume's constructor adds to it.
  static ObjectList_G<MissionVolumeAgent_G> volumes;
  return volumes;
}
}  // namespace

MissionVolumeAgent_G::MissionVolumeAgent_G() { Volumes().Add(this); }

MissionVolumeAgent_G::~MissionVolumeAgent_G() { Volumes().Remove(this); }

long MissionVolumeAgent_G::GetAgentCount() { return static_cast<long>(Volumes().GetSize()); }

MissionVolumeAgent_G* MissionVolumeAgent_G::GetIndAgent(unsigned long index) { return Volumes().Get(index); }

MissionVolumeAgent_G* MissionVolumeAgent_G::GetVolumeType(int32_t kind, long number) {
  // When several volumes share a mission, the earliest created one is returned.
  for (MissionVolumeAgent_G* v : Volumes())
    if (v->mission && v->mission->kind == kind && v->mission->number == number) return v;
  return nullptr;
}

MissionVolumeAgent_G* MissionVolumeAgent_G::GetVolumeForMissionDef(const MissionDef_G* def) {
  for (MissionVolumeAgent_G* v : Volumes())
    if (def && v->mission == def) return v;
  return nullptr;
}

unsigned long MissionVolumeAgent_G::GetVolumeId() const { return HandleToU32(GetHandle()); }

MissionVolumeAgent_G* MissionVolumeAgent_G::GetVolumeFromId(unsigned long id) {
  // An unsigned long may be wider than the 32-bit handle word, so a larger number is refused
  // instead of being cut down to some other volume's handle.
  if (id == 0 || id > 0xFFFFFFFFul) return nullptr;
  // The cast turns a handle to an object of another class into null.
  return dynamic_cast<MissionVolumeAgent_G*>(ResolveHandle_K(U32ToHandle(static_cast<uint32_t>(id))));
}

void MissionVolumeAgent_G::CheckPlayerPointJump(Player_G*) {}

void MissionVolumeAgent_G::InitAllVolumes() {
  for (MissionVolumeAgent_G* v : Volumes()) v->InitVolume();
}

void MissionVolumeAgent_G::InitVolume() {
  const Node_K* node = GetNode().GetPtr();
  if (!node) return;
  long n = 0;
  LevelAdvancement_G::GetMissionType(node->GetName(), kind, n);
  number = static_cast<int32_t>(n);
  // A name without a mission returns before the lookup, so a mission assigned by hand is kept.
  if (kind == MISSION_NONE) return;
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  auto* level = sm ? dynamic_cast<LevelData_G*>(ResolveHandle_K(sm->GetCurrentLevelData())) : nullptr;
  // From here the lookup decides: a mission set earlier is replaced, by null if the level is not
  // available or does not define it.
  mission = level ? level->GetMission(kind, number) : nullptr;
  // A missing MISSION_CHECK is accepted silently. The number counts from 0 but is printed from 1,
  // so 0 appears as 1.
  if (!mission && kind != MISSION_CHECK)
    ConsoleSink_K::PrintErrorString(0, "Mission non définie : %s %d", MissionNames[kind], static_cast<int>(number + 1));
}

void MissionVolumeAgent_G::RegisterWithGame(Game_KHdl& game) {
  // The base goes first and reads the node's hold-back keyword, then the mission is looked up.
  VolumeDelayedStart_G::RegisterWithGame(game);
  InitVolume();
}

void MissionVolumeAgent_G::StartMission(bool restart, Player_G*) {
  if (!mission || !gData.Cons) return;
  char line[64];
  // For a mission with id 12 and no restart the line reads "StartMission 12 FALSE".
  std::snprintf(line, sizeof line, "StartMission %ld %s", LevelAdvancement_G::GetMissionId(mission),
                restart ? "TRUE" : "FALSE");
  gData.Cons->PushCommand(line, false);
}

void MissionVolumeAgent_G::EnteringNOPIF(const Agent_KHdl&) { StartMission(false, nullptr); }

void MissionVolumeAgent_G::CheckAutostartMission() {
  // The mission pointer is tested before its state is asked, as a volume may have none.
  if (autoStart && mission && mission->IsOpened(false) && !mission->IsWon(false)) StartMission(false, nullptr);
}

ABC_CategoryList MissionVolumeAgent_G::categories;
BaseObject_K* MissionVolumeAgent_G::NewObject() { return NewObjectOf<MissionVolumeAgent_G>(); }
void MissionVolumeAgent_G::InitClass() {
  VolumeDelayedStart_G::InitClass();
  // The class is declared on a temporary instance; it declares no behaviour
  // of its own, and leaves no trace in the class's list.
  MissionVolumeAgent_G declared;
}

void MissionVolumeAgent_G::FlushInstances() { Volumes().Flush(); }
