#pragma once
// Where tests keep the pictures and files they write for review.
#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tavix::test {

// artefacts/<name>/ beside the test binary (build/tests/artefacts/<name>/), or the folder the
// environment variable names when it is set and not empty; created when missing.
inline std::filesystem::path ArtefactFolder(const std::string& name, const char* variable = nullptr) {
  std::filesystem::path dir;
  if (const char* chosen = variable ? std::getenv(variable) : nullptr; chosen && *chosen) {
    dir = chosen;
  } else {
    dir = std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "artefacts" / name;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

}  // namespace tavix::test
