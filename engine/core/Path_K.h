#pragma once
// File names of the engine. Data is named in the data-base form ("DB:" then the
// path with ">" separators), which does not depend on where the data lies; it
// is turned into the system form ("\" separators, under the data-base root
// DBPath of the global record) before a file is opened.
//
// Every output text holds kPathSize bytes. A path that would leave the disc
// (an absolute host path, a drive, "..\" climbing above the root) or that
// does not fit is refused with a console error and gives an empty output.
#include <cstddef>

#include "engine/core/String_K.h"

constexpr std::size_t kPathSize = 256;

// Data-base form to system form. False (and an empty sys) when refused.
bool PathKDBToSys(const char* db, char* sys);
// System form to data-base form; a path outside DBPath is passed on with an error.
void PathSysToDB(const char* sys, char* db);
// The name under which the application opens a data-base path; true when a
// local copy was made (never on this platform).
bool PathKDBToApp(const char* db, String_K<256>& out, bool refresh);
// Splits a path into drive, directory, name and extension; any output may be null.
void SplitPath(const char* path, char* drive, char* dir, char* name, char* ext);

// True when a system-form path stays below the root it is resolved against:
// not absolute, no drive, no "..\" above its start. "/" counts as a separator.
bool IsPathConfined(const char* sys);

// Handlers of the path console commands; they read the console's parsed line.
bool SetDBPath();
bool SetDFPath();
bool SetBFPath();
bool EnableBF();
