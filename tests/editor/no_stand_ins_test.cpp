// Every command the program links is the real one: nothing in src/ is a weak
// definition that a real one could silently lose to (or win against) when
// both come from static archives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace stepstaff::test {
namespace {

TEST(SourceTree, HoldsNoWeakDefinitions) {
  namespace fs = std::filesystem;
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(STEPSTAFF_SOURCE_DIR) / "src")) {
    if (!e.is_regular_file()) continue;
    std::string ext = e.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    ++files;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (const char* mark : {"__attribute__((weak", "__attribute__ ((weak", "#pragma weak"})
      EXPECT_EQ(s.find(mark), std::string::npos) << e.path() << " has " << mark;
  }
  EXPECT_GT(files, 50);
}

}  // namespace
}  // namespace stepstaff::test
