#pragma once
// The mission kinds live with the records of the core that store them.
#include "game/core/MissionEnum_G.h"
