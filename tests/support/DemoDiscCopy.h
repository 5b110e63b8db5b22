#pragma once
// The demo disc for a test: written once per test process for each start-up
// script, then copied into the test's own disc folder. Writing the disc takes
// seconds under the sanitizers, copying it a few milliseconds, and the demo
// tests each start from a fresh disc.
#include <string>

// Same contract as DemoLevel::WriteDisc: the disc under root, with userTsc
// (a file) as its USER.TSC; false with error set when it cannot be made.
bool WriteDemoDisc(const std::string& root, const std::string& userTsc, std::string& error);
