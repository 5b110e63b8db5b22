#pragma once
// Gives the core's class registries the factories of this folder's classes,
// and the console the creatures' own debug switches.

void ProvideCreatureClasses_G();
// "FreezeTheCons" and its cheat item of the debug menu; once the console
// exists.
void RegisterCreatureCommands_G();
