#pragma once
// A module folder for start-up in tests: a folder inside the test binary's folder (control
// libraries register only from inside the module folder) holding the decoder library and
// the nine control libraries under the names the program's table maps them to: the
// controls as built, a fixture for the video grid (the real one is linked into the test
// already), and whatever the test puts in instead.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/CTavixProjectApp.h"
#include "platform/Folders.h"
#include "tests/BuildPaths.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::test {

class StartupModuleFolder {
 public:
  // replace: control file name ("lenssetup.dsx") -> the library to copy instead, or an
  // empty path to leave it out.
  explicit StartupModuleFolder(const std::map<std::string, std::filesystem::path>& replace = {},
                               bool decoderLibrary = true) {
    namespace fs = std::filesystem;
    static int serial = 0;
    path_ = fs::path(platform::ModuleFolder()) /
            ("startup-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::create_directories(path_);
    if (decoderLibrary) WriteFile(path_ / CTavixProjectApp::kDecoderLibrary, "");
    const fs::path bin = TAVIX_BIN_DIR;
    for (const ControlFileEntry& file : CTavixProjectApp::ControlFiles()) {
      fs::path from = std::string(file.name) == "vistagrid.dsx"
                          ? fs::path(platform::ModuleFolder()) / "libfixture_control_ok.so"
                          : bin / file.library;
      if (auto it = replace.find(file.name); it != replace.end()) from = it->second;
      if (!from.empty()) fs::copy_file(from, path_ / file.library, fs::copy_options::overwrite_existing);
    }
  }
  ~StartupModuleFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);  // loaded libraries stay mapped
  }
  StartupModuleFolder(const StartupModuleFolder&) = delete;
  StartupModuleFolder& operator=(const StartupModuleFolder&) = delete;

  std::string Path() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

}  // namespace tavix::test
