#pragma once
// Gives the core's class registries the factories of this folder's classes.

void ProvideObjectClasses_G();
// Empties the level objects' class lists: the objects the program did not
// delete before the game layer closes must not stay listed.
void FlushObjectLists_G();
