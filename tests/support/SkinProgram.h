#pragma once
// A program folder over the build's generated skin, for tests of windows that read the
// skin through the configuration object.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ProfileIni.h"
#include "tests/BuildPaths.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::test {

inline const std::filesystem::path kBuiltResources = TAVIX_RESOURCES_DIR;

// A fresh program folder on the build's generated skin: the shipped settings file with a
// cheap password-hash cost and the given section/key/value settings, the skin folder
// linked, and the buttons' cursor (which the resource loader looks for there first).
inline std::filesystem::path MakeSkinProgram(const std::string& prefix,
                                const std::vector<std::array<std::string, 3>>& settings = {}) {
  const std::filesystem::path program = MakeTempDir(prefix);
  std::filesystem::copy_file(kBuiltResources / "Tavix_Config.ini", program / "Tavix_Config.ini");
  const std::string ini = (program / "Tavix_Config.ini").string();
  platform::WritePrivateProfileString("Version_Info", "Tavix_PasswordHashIterations", "1000", ini);
  for (const auto& [section, key, value] : settings) platform::WritePrivateProfileString(section, key, value, ini);
  std::filesystem::create_directory_symlink(kBuiltResources / "Skin", program / "Skin");
  std::filesystem::copy_file(kBuiltResources / "cursor_148.png", program / "cursor_148.png");
  return program;
}

}  // namespace tavix::test
