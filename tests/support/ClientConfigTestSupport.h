#pragma once
// Fixture program folders of the configuration tests.
#include <filesystem>
#include <string>

#include "platform/ProfileIni.h"
#include "tests/BuildPaths.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::test {

// tests/config/fixtures/program-<name>.
inline std::filesystem::path ProgramFixture(const std::string& name) {
  return std::filesystem::path(TAVIX_SOURCE_DIR) / "tests" / "config" / "fixtures" / ("program-" + name);
}

// A fresh copy of a fixture program folder (the configuration writes into it), as a
// folder text ending with '/'.
inline std::string CopyProgramFixture(const std::string& name) {
  std::filesystem::path target = MakeTempDir("program-" + name);
  std::filesystem::copy(ProgramFixture(name), target, std::filesystem::copy_options::recursive);
  return target.string() + "/";
}

// A fresh program folder whose main file holds only a cheap password-hash cost (so that
// the save at destruction stays fast) plus the given text.
inline std::string MakeProgramFolder(const std::string& mainFileText = "", const std::string& operatorFileText = "") {
  std::filesystem::path folder = MakeTempDir("program");
  WriteFile(folder / "Tavix_Config.ini", mainFileText);
  platform::WritePrivateProfileString("Version_Info", "Tavix_PasswordHashIterations", "1000",
                                      (folder / "Tavix_Config.ini").string());
  if (!operatorFileText.empty()) WriteFile(folder / "UserLogin.ini", operatorFileText);
  return folder.string() + "/";
}

}  // namespace tavix::test
