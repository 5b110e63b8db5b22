/*
 * Builds agents that trade the throwable flag for the level-of-detail one; Init runs the base
 * first, then makes the mover that the class flags name, or none here if AF_LOD_MOVE was cleared.
 */
#include "engine/agents/LodAgent_K.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList LodAgent_K::categories;

BaseObject_K* LodAgent_K::NewObject() { return NewObjectOf<LodAgent_K>(); }

void LodAgent_K::InitClass() {
  Throwable_K::InitClass();
  LodAgent_K temp;
}

// Never clipped by distance.
LodAgent_K::LodAgent_K() {
  classFlags = (classFlags & ~AF_THROWABLE) | AF_LOD_MOVE;
  suspendDist = -1.0f;
  wakeDist = -1.0f;
}

LodAgent_K::~LodAgent_K() = default;

void LodAgent_K::Init() {
  Throwable_K::Init();
  if (classFlags & AF_LOD_MOVE) MakeMover((classFlags & AF_VEHICLE) ? "VehiculeMove_K" : "LodMove_K");
}
