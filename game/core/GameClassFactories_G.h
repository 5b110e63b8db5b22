#pragma once
// The factories of the game's classes, given to the core at start-up by the
// folder that holds each class: the core's two registries name every
// creatable class of the game but see none of the folders above it. A class
// is given under the name of the class its factory builds.
#include "engine/agents/ABC_Agent.h"
#include "engine/core/ClassManager_K.h"

// What an agent class gives: its factory, its declaration of behaviours and
// its class-wide category holders.
struct GameAgentClass_G {
  ClassFactory_K factory = nullptr;
  void (*initClass)() = nullptr;
  ABC_CategoryList* categories = nullptr;
};

// Giving a class again replaces what it gave before.
void ProvideGameClass_G(const char* className, ClassFactory_K factory);
void ProvideGameAgentClass_G(const char* className, ClassFactory_K factory, void (*initClass)(),
                             ABC_CategoryList* categories);

// Null when the class was not given.
ClassFactory_K FindGameClass_G(const Name_K& className);
const GameAgentClass_G* FindGameAgentClass_G(const Name_K& className);
