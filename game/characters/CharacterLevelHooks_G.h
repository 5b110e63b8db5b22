#pragma once
// Fills in the characters' slots of the script manager's level hooks.
void ProvideCharacterLevelHooks_G();
