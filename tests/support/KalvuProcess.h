#pragma once
// The real kalvu program run as a process, for the tests of what a person
// sees on the command line: its exit code and its two outputs.
#include <string>
#include <vector>

struct KalvuRun {
  int code = -1;  // the exit code; -1 when it died of a signal or ran past the time
  std::string out;
  std::string err;
};

// Runs kalvu (the build's own) with options, its internal memory in
// folder/flash, its outputs kept in folder; stopped after three minutes.
KalvuRun RunKalvuProcess(const std::string& folder, const std::vector<std::string>& options);

// The demo disc built beside the program.
std::string BuiltDemoDisc();
