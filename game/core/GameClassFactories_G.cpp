/*
 * Keeps one fixed table of class names with what was given for them, filled by the two Provide
 * functions and searched from the start by the two Find functions. Plain and agent classes share
 * the table and a flag tells them apart, so a name given as one kind is not found as the other.
 */
#include "game/core/GameClassFactories_G.h"

#include "engine/core/ConsoleSink_K.h"

namespace {

struct Given {
  Name_K name;
  GameAgentClass_G agent;
  bool isAgent = false;
};

// Room for every class the two registries name, with some to spare.
constexpr long kCapacity = 256;
Given gGiven[kCapacity];
long gCount = 0;

Given* Slot(const Name_K& name) {
  for (long i = 0; i < gCount; ++i)
    if (gGiven[i].name == name) return &gGiven[i];
  // The search comes first, so a full table still lets a known name be replaced; a new one is
  // reported and dropped, and later lookups return null.
  if (gCount == kCapacity) {
    ConsoleSink_K::PrintErrorString(0, "ProvideGameClass_G: no room for class %d", static_cast<int>(name.id));
    return nullptr;
  }
  gGiven[gCount].name = name;
  return &gGiven[gCount++];
}

const Given* Find(const Name_K& name) {
  for (long i = 0; i < gCount; ++i)
    if (gGiven[i].name == name) return &gGiven[i];
  return nullptr;
}

}  // namespace

void ProvideGameClass_G(const char* className, ClassFactory_K factory) {
  if (Given* g = Slot(Name_K(className))) {
    g->agent = GameAgentClass_G{factory, nullptr, nullptr};
    g->isAgent = false;
  }
}

void ProvideGameAgentClass_G(const char* className, ClassFactory_K factory, void (*initClass)(),
                             ABC_CategoryList* categories) {
  if (Given* g = Slot(Name_K(className))) {
    g->agent = GameAgentClass_G{factory, initClass, categories};
    g->isAgent = true;
  }
}

ClassFactory_K FindGameClass_G(const Name_K& className) {
  const Given* g = Find(className);
  return g && !g->isAgent ? g->agent.factory : nullptr;
}

const GameAgentClass_G* FindGameAgentClass_G(const Name_K& className) {
  const Given* g = Find(className);
  return g && g->isAgent ? &g->agent : nullptr;
}
