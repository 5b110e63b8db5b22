/*
 * Keeps a level's mission records, progress marks and stored agent positions. AddMission allocates
 * a record and also enters it in a list for the whole run, from which GetMissionId and
 * GetMissionFromId translate between records and numbers. The destructor frees the records and
 * blanks their places in that list. Agents are identified by the name id of their node, so a
 * position can be found again for a new agent object whose node has the same name.
 */
#include "game/core/LevelAdvancement_G.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/agents/Agent_K.h"
#include "engine/core/ClassManager_K.h"
#include "game/core/MissionServices_G.h"

namespace {

// The name ids of every mission name, computed once: kind by kind, numbers
// from 1.
struct MissionNameIds {
  uint32_t ids[MISSION_TYPE_COUNT][LevelAdvancement_G::kMaxMissionsPerKind];
  MissionNameIds() {
    char text[64];
    for (long k = 0; k < MISSION_TYPE_COUNT; ++k)
      for (long n = 0; n < LevelAdvancement_G::kMaxMissionsPerKind; ++n) {
        // The index n is 0-based but the name counts from 1: n = 4 gives a name ending in 5.
        std::snprintf(text, sizeof text, "MISSION_%s%ld", MissionNames[k], n + 1);
        ids[k][n] = Name_K::GetID(text);
      }
  }
};

// The table is built on the first call, so names are formatted and hashed once and later lookups
// compare only numbers.
const MissionNameIds& NameIds() {
  static const MissionNameIds table;
  return table;
}

uint32_t AgentId(const Agent_KHdl& handle) {
  auto* agent = dynamic_cast<Agent_K*>(handle.GetPtr());
  Node_K* node = agent ? agent->GetNode().GetPtr() : nullptr;
  return node ? node->GetName().id : 0;
}

Node_K* AgentNode(const Agent_KHdl& handle) {
  auto* agent = dynamic_cast<Agent_K*>(handle.GetPtr());
  return agent ? agent->GetNode().GetPtr() : nullptr;
}

// Every mission record made in this run, at its id - 1; freed ones are null.
// It outlives the engine heap (records are freed with the program), so it
// takes its storage from the C++ library.
std::vector<MissionDef_G*>& RunIds() {
  static std::vector<MissionDef_G*> ids;
  return ids;
}

}  // namespace

long LevelAdvancement_G::GetMissionId(const MissionDef_G* mission) {
  const std::vector<MissionDef_G*>& ids = RunIds();
  // A null mission must not enter the loop, or it would match the place of a freed record.
  for (size_t i = 0; mission && i < ids.size(); ++i)
    if (ids[i] == mission) return static_cast<long>(i) + 1;
  return 0;
}

MissionDef_G* LevelAdvancement_G::GetMissionFromId(long id) {
  const std::vector<MissionDef_G*>& ids = RunIds();
  return id >= 1 && static_cast<size_t>(id) <= ids.size() ? ids[id - 1] : nullptr;
}

BaseObject_K* LevelAdvancement_G::NewObject() { return NewObjectOf<LevelAdvancement_G>(); }

LevelAdvancement_G::LevelAdvancement_G() {
  marksA.SetSize(kNbMarkBits);
  marksB.SetSize(kNbMarkBits);
  marksBytes.SetSize(kNbMarkBytes);
  for (long i = 0; i < kNbMarkBytes; ++i) marksBytes[i] = 0;
}

LevelAdvancement_G::~LevelAdvancement_G() {
  marksBytes.Flush();
  storedAgents.Flush();
  std::vector<MissionDef_G*>& ids = RunIds();
  for (long i = 0, n = missions_.GetSize(); i < n; ++i) {
    // The place is set to null, not erased, so the numbers of the remaining records do not shift.
    for (MissionDef_G*& id : ids)
      if (id == missions_[i]) id = nullptr;
    delete missions_[i];
  }
  missions_.Flush();
}

MissionDef_G* LevelAdvancement_G::AddMission(MISSION_TYPE kind, long number, bool opened) {
  auto* m = new ("Anonymous New", "LevelAdvancement_G", __LINE__) MissionDef_G();
  if (!m) return nullptr;
  m->kind = kind;
  m->SetOpened(opened);
  m->SetWon(false, false);
  m->number = static_cast<int32_t>(number);
  // The record joins the run's list only once the level holds it; on failure it is deleted here
  // and no number is used up.
  if (missions_.Add(m) < 0) {
    delete m;
    return nullptr;
  }
  RunIds().push_back(m);
  return m;
}

bool LevelAdvancement_G::Holds(const MissionDef_G* mission) const {
  for (long i = 0, n = missions_.GetSize(); i < n; ++i)
    if (missions_[i] == mission) return true;
  return false;
}

// AddMission does not check for duplicates, so if a kind and number were declared twice the first
// record is returned.
MissionDef_G* LevelAdvancement_G::GetMission(MISSION_TYPE kind, long number) {
  for (long i = 0, n = missions_.GetSize(); i < n; ++i)
    if (missions_[i]->kind == kind && missions_[i]->number == number) return missions_[i];
  return nullptr;
}

// The number given back is 0-based: a name ending in 3 yields 2. Only the name id is compared; no
// text is parsed.
void LevelAdvancement_G::GetMissionType(const Name_K& name, MISSION_TYPE& kind, long& number) {
  const MissionNameIds& table = NameIds();
  for (long k = 0; k < MISSION_TYPE_COUNT; ++k)
    for (long n = 0; n < kMaxMissionsPerKind; ++n)
      if (table.ids[k][n] == name.id) {
        kind = static_cast<MISSION_TYPE>(k);
        number = n;
        return;
      }
  kind = MISSION_NONE;
  number = 0;
}

void LevelAdvancement_G::ResetAdvancement() {
  levelOpened = 0;
  const MissionServices_G& services = MissionServices_G::Get();
  // The records are reset in place, so pointers to them stay valid. The mission services decide
  // for each kind whether its opened state survives.
  for (long i = 0, n = missions_.GetSize(); i < n; ++i)
    missions_[i]->ResetProgress(services.KeepsOpenedOnReset(missions_[i]->kind));
  for (BitArray_K* bits : {&marksA, &marksB})
    for (long w = 0; w < bits->GetNbWords(); ++w) bits->GetWords()[w] = 0;
  for (long i = 0; i < marksBytes.GetSize(); ++i) marksBytes[i] = 0;
  storedAgents.Empty();
}

long LevelAdvancement_G::FindAgent(uint32_t id) const {
  for (long i = 0, n = storedAgents.GetSize(); i < n; ++i)
    if (storedAgents[i].agentId == id) return i;
  return -1;
}

// One entry is kept per node name: storing again overwrites the earlier position. An agent without
// a node is ignored.
void LevelAdvancement_G::StorePosAgent(const Agent_KHdl& agent) {
  Node_K* node = AgentNode(agent);
  if (!node) return;
  const uint32_t id = node->GetName().id;
  long i = FindAgent(id);
  if (i < 0) {
    PosAgent entry;
    entry.agentId = id;
    i = storedAgents.Add(entry);
    if (i < 0) return;
  }
  const Vec3f p = node->GetWorldTranslation();
  const Quat& q = node->GetRotInWorld();
  PosAgent& e = storedAgents[i];
  e.pos[0] = p.x;
  e.pos[1] = p.y;
  e.pos[2] = p.z;
  e.rot[0] = q.x;
  e.rot[1] = q.y;
  e.rot[2] = q.z;
  e.rot[3] = q.w;
}

// The entry is kept after use, so the same position can be restored again until RemoveAgent or
// ResetAdvancement drops it. False means there was no node or no entry, and nothing moved.
bool LevelAdvancement_G::RestorePosForAgent(const Agent_KHdl& agent) {
  Node_K* node = AgentNode(agent);
  const long i = node ? FindAgent(node->GetName().id) : -1;
  if (i < 0) return false;
  const PosAgent& e = storedAgents[i];
  node->SetFromWorldTransRot(Vec3f{e.pos[0], e.pos[1], e.pos[2]}, Quat{e.rot[0], e.rot[1], e.rot[2], e.rot[3]});
  node->Update();
  return true;
}

void LevelAdvancement_G::RemoveAgent(const Agent_KHdl& agent) {
  const long i = FindAgent(AgentId(agent));
  if (i >= 0) storedAgents.Remove(i);
}

// The index into storedAgents, or -1. It should not be kept across a removal, which may change
// what stands there.
long LevelAdvancement_G::GetAgentArrayId(const Agent_KHdl& agent) const { return FindAgent(AgentId(agent)); }
