#pragma once
// The menu system's console commands.

void RegisterMenuCommand();
