#pragma once
// Screenshots of the toolkit's widgets for review: PNG files in artefacts/skin/ beside the
// test binary (build/tests/artefacts/skin/), or in $TAVIX_SKIN_ARTEFACTS when set.
#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tavix::test {

inline std::filesystem::path SkinArtefactDir() {
  std::filesystem::path dir;
  if (const char* env = std::getenv("TAVIX_SKIN_ARTEFACTS"); env && *env) {
    dir = env;
  } else {
    dir = std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "artefacts" / "skin";
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

// Writes the picture as <name>.png; false when it cannot be written.
inline bool SaveSkinArtefact(const QImage& image, const std::string& name) {
  const std::filesystem::path path = SkinArtefactDir() / (name + ".png");
  return !image.isNull() && image.save(QString::fromStdString(path.string()), "PNG");
}

}  // namespace tavix::test
