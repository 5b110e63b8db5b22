#pragma once
// Hands the level flow's command handlers to the game's command table.
void ProvideLevelFlowCommands_G();
// Registers "CreatGlobalInGameDatas", which makes the shared head-up display.
void RegisterLevelFlowDevCommands_G();
