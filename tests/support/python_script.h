// Reading what the program wrote with another reader: Python 3 with Debian's
// modules (mido), which the python3 first on PATH may lack.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace stepstaff::test {

inline bool have_mido() { return std::system("/usr/bin/python3 -c 'import mido' >/dev/null 2>&1") == 0; }

// Writes script into dir as name and runs it there with args (already
// quoted for the shell); what it printed, errors included.
inline std::string run_python(const std::filesystem::path& dir, const std::string& name,
                              const std::string& script, const std::string& args = "") {
  std::ofstream(dir / name) << script;
  const std::string cmd = "cd '" + dir.string() + "' && /usr/bin/python3 " + name + " " + args + " 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

}  // namespace stepstaff::test
