#pragma once
// The mission briefings: for each, its text and picture and the missions that
// decide when it is the one the objectives dialog shows.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Name_K.h"

class MissionDef_G;

struct BriefInfo {
  Name_K nameId;
  int32_t textId = -1;
  Name_K pictureId;
  MissionDef_G* mustBeWon = nullptr;
  MissionDef_G* mission = nullptr;
};

class BriefData : public DynArray_K<BriefInfo, 1> {
 public:
  BriefInfo* GetBriefFromName(const Name_K& name);
  BriefInfo* AddBrief(const Name_K& name);
  // The first entry with a text whose earlier mission is won and whose own
  // mission is not.
  BriefInfo* GetFirstBriefInfoOK();
};
