#pragma once
// Interim stand-ins for what a node uses from the subsystems built after the
// scene graph. Each is
// the smallest shape the node needs, with the engine's names, so that the real
// classes take their place.
#include <cstdint>

#include "engine/core/BaseObject_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/geometry/OccludedSeadHandle_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/LightData_K.h"

class Node_K;
class World_K;
class HFogData_K;
