#pragma once
// Interim stand-ins for what the agent runtime names of subsystems built after
// it: the handles of games, and the records of animation messages.
// The real classes take their place when they arrive.
#include "engine/core/Handle_K.h"

using Game_KHdl = BaseObject_KHdl;
class World_KHdl;
class Message_K;
class RegMessage_K;
class DrawInfo_K;
