/*
 * Finds the editor model tests' fixture files in the source tree, reads them whole, and hands out
 * scratch folders. ReadData goes through DataPath, so both take a name relative to the same data
 * folder. A TempFolder builds its name from the process id and a shared counter, which keeps
 * parallel test processes and several folders in one process apart.
 */
#pragma once
// Paths and reading helpers of the editor model's tests.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "tests/BuildPaths.h"

namespace tavix::atlaseditor::test {

inline std::filesystem::path DataPath(const std::string& name) {
  return std::filesystem::path(TAVIX_SOURCE_DIR) / "tests/controls/atlaseditor/model/data" / name;
}

inline std::string ReadData(const std::string& name) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(DataPath(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh folder under the build's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("tavix-editor-model-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    // Permissions come first so that a folder made read-only can still be emptied; the error_code
    // overloads do not throw on a filesystem error.
    std::filesystem::permissions(path_, std::filesystem::perms::all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

}  // namespace tavix::atlaseditor::test
