#pragma once
// The answers of the folders above the core to the level flow (the logic
// agents, the level agent and its manipulator): the players and their
// interface, the missions and their volumes, the creatures, the pad checker,
// the shop's cheats and the cut-scene agent's playing state. Installed with
// the game layer; what the missions answer is still their least form.
namespace LevelFlowForCore_G {
void Install();
void Uninstall();
}  // namespace LevelFlowForCore_G
