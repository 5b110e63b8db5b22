#pragma once
// The console commands that move the game along: levels and players,
// missions, the end-of-mission, failure, tutorial and information menus,
// options, legal texts, level music and the choice of a movie by language
// and aspect. They parse their words and call the script manager, or the
// folders above through GameFlowServices_G.
class MissionDef_G;

// Gives the table its handlers for these commands.
void ProvideGameFlowCommands_G();

namespace GameFlowCommands_G {
// The mission a pushed line names by its number: true with null for "0",
// true with the record for a live one, false (reported) for anything else.
bool ReadMission(const char* word, MissionDef_G*& mission);
// The path "ChoosePlayMovie" plays for a name, and its movie flags; false
// when no candidate is on the disc (the base name is then given).
bool ChooseMoviePath(const char* name, char* path, unsigned long size, unsigned long& flags);
}  // namespace GameFlowCommands_G
