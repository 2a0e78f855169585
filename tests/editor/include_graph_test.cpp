// The folders of src/ include one another without a cycle, and the machine
// layer (platform/) includes nothing of the program above it: each folder
// then builds and tests on the ones below it alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace stepstaff::test {
namespace {

namespace fs = std::filesystem;
using Graph = std::map<std::string, std::set<std::string>>;

// folder -> the other src/ folders its files include.
Graph include_graph() {
  Graph g;
  const fs::path src = fs::path(STEPSTAFF_SOURCE_DIR) / "src";
  const std::regex include(R"re(^\s*#\s*include\s+"([a-z_]+)/)re");
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), src);
    if (rel.begin() == rel.end() || std::next(rel.begin()) == rel.end()) continue;  // main.cpp
    const std::string from = rel.begin()->string();
    g[from];
    std::ifstream in(e.path());
    std::smatch m;
    for (std::string line; std::getline(in, line);)
      if (std::regex_search(line, m, include) && m[1] != from) g[from].insert(m[1]);
  }
  return g;
}

// A path of folders that leads back to its start, empty when there is none.
std::vector<std::string> find_cycle(const Graph& g) {
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::function<bool(const std::string&)> visit = [&](const std::string& n) {
    state[n] = 1;
    path.push_back(n);
    if (auto it = g.find(n); it != g.end())
      for (const std::string& m : it->second) {
        if (state[m] == 1) {
          path.push_back(m);
          return true;
        }
        if (state[m] == 0 && visit(m)) return true;
      }
    state[n] = 2;
    path.pop_back();
    return false;
  };
  for (const auto& [n, _] : g)
    if (state[n] == 0 && visit(n)) return path;
  return {};
}

TEST(SourceTree, FoldersIncludeOneAnotherWithoutACycle) {
  const Graph g = include_graph();
  ASSERT_GT(g.size(), 5u);
  std::vector<std::string> cycle = find_cycle(g);
  std::string shown;
  for (const std::string& n : cycle) shown += n + " -> ";
  EXPECT_TRUE(cycle.empty()) << "include cycle: " << shown;
}

TEST(SourceTree, TheMachineIncludesNothingOfTheProgram) {
  const Graph g = include_graph();
  ASSERT_TRUE(g.count("platform"));
  EXPECT_TRUE(g.at("platform").empty()) << "platform/ includes " << *g.at("platform").begin();
}

TEST(SourceTree, ACycleIsFound) {
  EXPECT_FALSE(find_cycle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}).empty());
  EXPECT_TRUE(find_cycle({{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}}).empty());
}

}  // namespace
}  // namespace stepstaff::test
