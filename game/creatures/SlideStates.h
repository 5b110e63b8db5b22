#pragma once
// State functions of the creature state machine: sliding down slide ground
// (kind 1 the full slide, kind 2 a restricted one) and slide objects, and
// jumping while sliding. The slide is a motion of its own: gravity, a drag
// and the stick's steering drive the slide speed, which the mover then takes
// as its total speed; the body tilts to the slope and the down direction
// follows the ground.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "game/creatures/MoveStates.h"

struct ColLineResult_K;

int32_t PST_Func_GlisMove(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_GlisMoveImpact(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_GlisMoveOnObject(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_GlisJump(CreaturesMove_G* mover, float dt, PCommand_K& command);

// Whether slide ground is under the creature; sets slideKind (0 full, 1
// restricted). With fromGroundFlags only the mover's ground flags are read;
// otherwise a ray of (0.5 + reach) heights from 0.3 heights up the ground
// normal, down along it, fills the hit. A creature whose block has no slide
// tunables is on ordinary ground.
bool PST_Tools_IsGlissadeUnder(CreaturesMove_G* mover, ColLineResult_K& hit, bool fromGroundFlags, float reach);
// The creature stands, not rising, on a node whose agent is a slide object.
bool PST_Tools_IsGlissadeObjectUnder(CreaturesMove_G* mover);
// Probes the ground along the down direction: on slide ground its normal,
// kept within 60 degrees of vertical, becomes the ground normal and the down
// direction eases toward minus it (true); elsewhere the down direction eases
// back toward world down (false).
bool PST_Tools_GetNormGround(CreaturesMove_G* mover, float dt);

// Reads the creature's `count` tunables from `first` into out. A block that
// holds none of them (all 0) has no program defaults to fall back on: false,
// reported once a creature for the family's bit of groundTunablesReported.
bool PST_Tools_GroundTunables(CreaturesMove_G* mover, long first, long count, float* out, uint8_t bit,
                              const char* family);
