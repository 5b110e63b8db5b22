// The program flag word read from the patchable flag text.
#include "game/core/GameProgram_G.h"

#include <gtest/gtest.h>

#include "engine/program/Globals.h"

namespace gameprogram_gtest {

namespace {

TEST(GameProgram_G, EachLetterInItsPlaceAddsItsBitsAndBAndLAreAlwaysOn) {
  const struct {
    const char* text;
    uint32_t flags;
  } cases[] = {
      {"PATCH_FLAGS_P_D_B_L", 0x67981},
      {"PATCH_FLAGS_x_D_B_L", 0x67800},  // no 50 Hz, no PAL
      {"PATCH_FLAGS_x_x_x_x", 0x65800},
      {"PATCH_FLAGS_P_x_x_x", 0x65981},
      {"PATCH_FLAGS_D_P_L_B", 0x65800},  // letters out of their places count for nothing
      {"PATCH", 0x65800},                // a text cut short
  };
  for (const auto& c : cases) EXPECT_EQ(FlagsFromText(c.text), c.flags) << c.text;
}

TEST(GameProgram_G, TheStoredTextGivesTheProgramItsFlagWord) {
  const uint32_t saved = gData.PlatformFlags;
  gData.PlatformFlags = 0;
  GetFlagsFromGame();
  EXPECT_EQ(gData.PlatformFlags, 0x67981u);
  gData.PlatformFlags = saved;
}

}  // namespace

}  // namespace gameprogram_gtest
