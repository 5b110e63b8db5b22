#pragma once
// Gives the core's class registries the factories of this folder's classes.

void ProvideCreatureClasses_G();
