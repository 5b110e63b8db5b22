#pragma once
// The loading tests' fixture with the program's console and global record.
#include "engine/program/Globals.h"
#include "tests/support/CoreLoadingFixture.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/ProgramFixture.h"

using LoadingFixture = LoadingFixtureOf<HostFixture, ObjectSystemScope>;
