#pragma once
// Shared helpers of the skin tests: the hand-written fixture folder and a full load.
#include <filesystem>
#include <string>

#include "ui/skin/SkinLoad.h"

#include "tests/BuildPaths.h"

namespace tavix::test {

// tests/ui/skin/fixtures: "Tavix_Config.ini" and the skin folder "skin".
inline std::filesystem::path SkinFixtureRoot() { return std::filesystem::path(TAVIX_SOURCE_DIR) / "tests" / "ui" / "skin" / "fixtures"; }
inline std::string SkinFixtureFolder() { return (SkinFixtureRoot() / "skin").string(); }
inline std::string SkinFixtureMainIni() { return (SkinFixtureRoot() / "Tavix_Config.ini").string(); }

// Runs the full load over a skin folder and main settings file.
inline SkinSettings LoadSkins(const std::string& skinFolder, const std::string& mainIni) {
  SkinSettings settings;
  LoadAllSkins(SkinFiles(skinFolder, mainIni), skinFolder, settings);
  return settings;
}

}  // namespace tavix::test
