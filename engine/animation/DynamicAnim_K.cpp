/*
 * Sets the update group after the base initialisation; marking is delegated unchanged.
 */
#include "engine/animation/DynamicAnim_K.h"

void DynamicAnim_K::Init() {
  Manipulator_K::Init();
  SetGroup(static_cast<ActivableGroup_K>(kGroup));
}

bool DynamicAnim_K::MarkHandles() { return BaseObject_K::MarkHandles(); }
