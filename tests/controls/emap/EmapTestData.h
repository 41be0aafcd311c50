#pragma once
// The golden documents of the e-map model tests and the checks they share.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/BuildPaths.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::emap::test {

inline std::filesystem::path DataPath(const std::string& name) {
  return std::filesystem::path(TAVIX_SOURCE_DIR) / "tests/controls/emap/data" / name;
}

inline std::string Golden(const std::string& name) {
  const std::string text = tavix::test::ReadFile(DataPath(name));
  EXPECT_FALSE(text.empty()) << "missing golden " << name;
  return text;
}

// Whether xmllint accepts the text as well-formed XML (true where xmllint is missing).
inline bool XmllintAccepts(const std::string& text) {
  if (std::system("command -v xmllint > /dev/null 2>&1") != 0) return true;
  const std::filesystem::path file = tavix::test::MakeTempDir("xmllint") / "doc.xml";
  tavix::test::WriteFile(file, text);
  const std::string command = "xmllint --noout '" + file.string() + "' 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace tavix::emap::test
