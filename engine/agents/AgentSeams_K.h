#pragma once
// Interim stand-ins for what the agent runtime names of subsystems built after
// it: the records of animation messages. The real classes take their place
// when they arrive.
#include "engine/agents/ABC_Agent.h"
#include "engine/core/Handle_K.h"

class Game_K;
using Game_KHdl = AgentHdl_K<Game_K>;
class World_KHdl;
class Message_K;
class RegMessage_K;
class DrawInfo_K;
