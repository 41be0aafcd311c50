#pragma once
// Hand-written packet bytes kept as hex text beside the tests.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/BuildPaths.h"

namespace tavix::devproto::test {

// Reads golden/<name>: hex byte pairs separated by blanks; '#' starts a comment.
inline std::vector<uint8_t> LoadGolden(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(TAVIX_SOURCE_DIR) / "tests" / "sdk" / "devproto" / "golden" / name;
  std::ifstream in(path);
  std::vector<uint8_t> bytes;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    while (words >> word) bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
  }
  return bytes;
}

}  // namespace tavix::devproto::test
