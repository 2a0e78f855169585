// A fresh folder of its own for one test, made the current directory; at the
// end the old directory is current again and the folder is removed with all
// the test wrote. Its name is unique, so runs from several build trees at
// once never share it.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace stepstaff::test {

class WorkingFolder {
 public:
  WorkingFolder() : old_(std::filesystem::current_path()) {
    std::string t = (std::filesystem::temp_directory_path() / "stepstaff-work-XXXXXX").string();
    if (::mkdtemp(t.data())) path_ = t;
    if (!path_.empty()) std::filesystem::current_path(path_);
  }
  ~WorkingFolder() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    if (path_.empty()) return;
    // A test may have taken its own write permission away.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path old_, path_;
};

}  // namespace stepstaff::test
