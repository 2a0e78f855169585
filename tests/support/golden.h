// Golden-image checks: the composed screen compared pixel for pixel with a
// PNG kept in the source tree under tests/. A missing golden is written as a
// candidate and the check fails; on a mismatch the actual picture is written
// beside the other test output, so the two can be looked at side by side.
// With STEPSTAFF_UPDATE_GOLDEN=1 in the environment the goldens are
// rewritten in the source tree instead (look at the diff before committing).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace stepstaff::test {

// A picture as 0xAARRGGBB pixels, rows top to bottom.
struct ArgbImage {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
};

// The screen as the user sees it now (graphics, text, palette).
ArgbImage composed_screen();

// Where test output goes: tests/golden/ in the build tree.
std::string golden_output_dir();

// Compares image with tests/<golden> (for example "score/golden/page.png").
// What it writes is named after the golden, or after output_stem if given.
::testing::AssertionResult matches_golden(const std::string& golden, const ArgbImage& image,
                                          const std::string& output_stem = "");

}  // namespace stepstaff::test
