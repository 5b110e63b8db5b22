#pragma once
// The console commands that start levels: "PlayLevel", "PlayLevelMulti", the
// level file's "LoadMap" line, and binding a logic agent to a game.
void ProvideLevelCommands_G();
