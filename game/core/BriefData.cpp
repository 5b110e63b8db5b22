/*
 * Looks up, adds and selects mission briefings by linear search, so the order of adding decides
 * which one wins.
 */
#include "game/core/BriefData.h"

#include "game/core/MissionDef_G.h"

BriefInfo* BriefData::GetBriefFromName(const Name_K& name) {
  for (long i = 0, n = GetSize(); i < n; ++i)
    if ((*this)[i].nameId == name) return &(*this)[i];
  return nullptr;
}

BriefInfo* BriefData::AddBrief(const Name_K& name) {
  BriefInfo entry;
  entry.nameId = name;
  const long i = Add(entry);
  return i < 0 ? nullptr : &(*this)[i];
}

BriefInfo* BriefData::GetFirstBriefInfoOK() {
  for (long i = 0, n = GetSize(); i < n; ++i) {
    BriefInfo& b = (*this)[i];
    if (b.textId < 0) continue;
    // A null mustBeWon asks for nothing, and a null mission below never rules an entry out.
    if (b.mustBeWon && !b.mustBeWon->IsWon(false)) continue;
    if (b.mission && b.mission->IsWon(false)) continue;
    return &b;
  }
  return nullptr;
}
