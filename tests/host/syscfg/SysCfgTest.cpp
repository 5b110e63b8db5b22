/*
 * Checks that language and aspect ratio follow the host options: English and 4:3 by default,
 * German and 16:9 once set. The defaults are put back at the end.
 */
#include "host/syscfg/SysCfg.h"

#include <gtest/gtest.h>

#include "host/os/Options.h"

namespace syscfgtest {

namespace {

TEST(SysCfg, LanguageAndAspectComeFromTheOptions) {
  host::Options options;
  host::SetOptions(options);
  EXPECT_EQ(host::syscfg::GetLanguage(), host::syscfg::kEnglish);
  EXPECT_EQ(host::syscfg::GetAspectRatio(), host::syscfg::kAspect4x3);

  options.language = host::syscfg::kGerman;
  options.wide = true;
  host::SetOptions(options);
  EXPECT_EQ(host::syscfg::GetLanguage(), host::syscfg::kGerman);
  EXPECT_EQ(host::syscfg::GetAspectRatio(), host::syscfg::kAspect16x9);
  host::SetOptions(host::Options{});
}

}  // namespace

}  // namespace syscfgtest
