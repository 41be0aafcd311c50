#pragma once
// Test environment shared by every test executable.
#include <filesystem>
#include <string>

namespace tavix::test {

// Pins TZ and LC_ALL, points HOME, XDG_CONFIG_HOME and TAVIX_HOME at fresh folders
// under one temporary root, and selects the offscreen Qt platform. Call first in main.
void SetUpTestEnvironment();

// Removes the temporary root made by SetUpTestEnvironment.
void TearDownTestEnvironment();

// The temporary root of this test process.
std::filesystem::path TestRoot();

// A fresh, empty folder below the test root, unique per call.
std::filesystem::path MakeTempDir(const std::string& stem = "dir");

// Writes a whole file (creating its folder), returns false on failure.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes);

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Folder for artefacts that outlive the test (screenshots): $TAVIX_ARTIFACTS or build/Testing/artifacts.
std::filesystem::path ArtifactDir();

}  // namespace tavix::test
