/*
 * Supplies the factory and empty bodies for the vibration calls, so callers can make them without
 * effect.
 */
#include "game/characters/VibrationManager_C.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* VibrationManager_C::NewObject() { return NewObjectOf<VibrationManager_C>(); }

void VibrationManager_C::Play(ABC_Agent*, long, unsigned char) {}
void VibrationManager_C::StopVibration(ABC_Agent*) {}
void VibrationManager_C::StopAllVibrations() {}
