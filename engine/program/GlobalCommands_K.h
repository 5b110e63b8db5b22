#pragma once
// The engine's global console commands, registered at the end of start-up.
void RegisterGlobalCommands();

bool ExitCommand();
bool SetFrame();
bool SetBlockFrame();
bool SetTimeFactor();
bool InitRandomSeed();
bool PrintFreeMem();
bool MemoryGraphColor();
bool AddJoyStick();
