#pragma once
// The readers of the keyword lines attached to placed objects' nodes: one
// keyword and up to four values per line, read by missions, volumes,
// breakables, enemies, lights and dialogs for their settings.
class Agent_K;
class Node_K;

// Size of every word buffer the readers fill.
constexpr long kExtWordSize = 64;

// Splits a line (ended by NUL or a line feed) at blanks and tabs into at most
// five words of at most 63 characters; the rest of a longer word is dropped.
void EXT_InterpLine(const char* line, char* w0, char* w1, char* w2, char* w3, char* w4);
// The line of the node (or, failing that, of the level-of-detail object it
// carries) whose keyword matches, ignoring case: occurrence-th match, any when
// negative. Copies its values into the buffers given (kExtWordSize each).
bool EXT_Getparameter(Node_K* node, const char* keyword, char* value1, long occurrence = -1, char* value2 = nullptr,
                      char* value3 = nullptr);
// Lights a node with the light of a light-volume agent.
void EXT_SetVolumeLight(Node_K* node, Agent_K* lightVolume, float factor);
// The hook for script commands of external code: registers nothing.
void RegisterExternalScriptCommands();
