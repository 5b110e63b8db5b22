#pragma once
// Loading worlds the way a level loads: big files read from a test disc by
// the big-file reader, with the matrix pool, the world manager and the scene
// classes in place.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/StreamFile_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/World_K.h"
#include "engine/scene/WorldManager_K.h"
#include "tests/support/LoadingFixture.h"

class WorldLoadingFixture : public LoadingFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes the file on the disc and reads it through a big-file reader to the end.
  void LoadFile(const std::string& file, const std::vector<uint8_t>& bytes);
  World_K* WorldNamed(const char* name);
  bool Said(const char* text) const { return scope->ConsoleSaid(text); }

  std::unique_ptr<Mat4x4Buffer_K> pool;
  std::unique_ptr<WorldManager_K> worlds;
  Mat4x4Buffer_K* oldPool = nullptr;
  WorldManager_K* oldWorlds = nullptr;
};
