/*
 * Gives the dynamic-object agent its flags: construction clears AF_SEQUENCE and sets AF_LOD_DYN,
 * while the rest comes from AnimatedAgent_K.
 */
#include "engine/agents/LodDynAgent_K.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList LodDynAgent_K::categories;

BaseObject_K* LodDynAgent_K::NewObject() { return NewObjectOf<LodDynAgent_K>(); }

void LodDynAgent_K::InitClass() {
  AnimatedAgent_K::InitClass();
  LodDynAgent_K temp;
}

LodDynAgent_K::LodDynAgent_K() { classFlags = (classFlags & ~AF_SEQUENCE) | AF_LOD_DYN; }

LodDynAgent_K::~LodDynAgent_K() = default;
