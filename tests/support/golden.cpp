#include "support/golden.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/display.h"
#include "platform/png_writer.h"
#include "support/png_read.h"

namespace stepstaff::test {

namespace fs = std::filesystem;

namespace {

bool update_wanted() {
  const char* v = std::getenv("STEPSTAFF_UPDATE_GOLDEN");
  return v && std::strcmp(v, "1") == 0;
}

bool write(const fs::path& path, const ArgbImage& image, std::string* error) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  return platform::write_png_rgb(path.string(), image.argb.data(), image.width, image.height, error);
}

// Differing pixels, and the first of them.
struct Difference {
  long count = 0;
  int x = -1, y = -1;
  uint32_t expected = 0, actual = 0;
};

Difference compare(const RgbaImage& expected, const ArgbImage& actual) {
  Difference d;
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x) {
      uint32_t a = actual.argb[size_t(y) * actual.width + x] & 0xFFFFFF;
      uint32_t e = expected.rgb(x, y);
      if (a == e) continue;
      if (d.count++ == 0) d.x = x, d.y = y, d.expected = e, d.actual = a;
    }
  return d;
}

std::string hex(uint32_t rgb) {
  char b[8];
  std::snprintf(b, sizeof b, "%06X", rgb);
  return b;
}

}  // namespace

ArgbImage composed_screen() {
  ArgbImage image{platform::kScreenWidth, platform::kScreenHeight, {}};
  image.argb.resize(size_t(image.width) * image.height);
  platform::display().compose(image.argb.data());
  return image;
}

// Beside the program in the build tree, wherever the test runs from.
std::string golden_output_dir() {
  return (fs::path(STEPSTAFF_BINARY).parent_path() / "tests" / "golden").string();
}

::testing::AssertionResult matches_golden(const std::string& golden, const ArgbImage& image,
                                          const std::string& output_stem) {
  const fs::path source = fs::path(STEPSTAFF_SOURCE_DIR) / "tests" / golden;
  const fs::path out = fs::path(golden_output_dir()) /
                       (output_stem.empty() ? source.filename() : fs::path(output_stem + ".png"));
  std::string error;
  if (update_wanted()) {
    if (!write(source, image, &error)) return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess() << "rewrote " << source;
  }
  if (!fs::exists(source)) {
    if (!write(out, image, &error)) return ::testing::AssertionFailure() << error;
    return ::testing::AssertionFailure() << "no golden " << source << "; candidate written to " << out
                                         << " (look at it, then copy it there)";
  }
  RgbaImage expected;
  if (!read_png(source.string(), &expected, &error)) return ::testing::AssertionFailure() << error;
  if (expected.width != image.width || expected.height != image.height) {
    write(out.parent_path() / (out.stem().string() + ".actual.png"), image, &error);
    return ::testing::AssertionFailure() << source << " is " << expected.width << "x" << expected.height
                                         << ", the picture " << image.width << "x" << image.height;
  }
  Difference d = compare(expected, image);
  const fs::path actual = out.parent_path() / (out.stem().string() + ".actual.png");
  if (d.count == 0) {
    std::error_code ec;
    fs::remove(actual, ec);  // what an earlier failing run left
    return ::testing::AssertionSuccess();
  }
  write(actual, image, &error);
  return ::testing::AssertionFailure() << d.count << " pixels differ from " << source << ", the first at ("
                                       << d.x << ", " << d.y << "): " << hex(d.actual) << " instead of "
                                       << hex(d.expected) << "; the picture is in " << actual;
}

}  // namespace stepstaff::test
