#pragma once
// The answers of the folders above the core to the game flow commands: the
// mission manager and its volumes, the main player's menus, the loading
// screen and the error overlay. Installed with the game layer.
namespace GameFlowForCore_G {
void Install();
void Uninstall();
}  // namespace GameFlowForCore_G
