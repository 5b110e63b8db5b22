#pragma once
// The program's texts and tunables: the table of translated texts by number,
// the language chosen, and the table of numbered parameters that scripts set.
// For now the language files and parameter scripts are not read: the language
// and the parameter set asked for are only remembered; texts and parameters
// come from console lines.

// Adds a text under a number to the current table; a number already there
// gets the new text. False, with a console message, when it cannot be kept.
bool AddString(int id, const char* text);
// The text of a number, or null.
const char* GetString(int id);
long GetStringCount();

// Chooses the language; the three further values are the loader's options.
void SetLanguage(int language, long option1, long option2, long option3);
int GetLanguage();
// Releases the texts of the current table.
void FreeLanguage();
// The console handler of "FreeLanguage".
bool FreeLanguageHandler();

// The numbered tunables, 0 to kMaxParameters - 1, 0.0 until set.
inline constexpr int kMaxParameters = 1024;
// False, with a console message, for a number outside the table.
bool AddParameters(int index, float value);
float GetParameter(int index);
// Asks for the parameter set n; the last one asked for is kept (-1: none).
void ReadParameters(int n);
int GetReadParameters();
// Every parameter back to 0.0 and no set asked for.
void ClearParameters();
