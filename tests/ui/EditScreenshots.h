#pragma once
// Screenshots of controls for a reader to judge: PNG files in
// $TAVIX_SKIN_ARTEFACTS, else in artefacts/skin beside the test program
// (build/tests/artefacts/skin).
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tavix::test::editshots {

inline std::filesystem::path ShotDir() {
  std::filesystem::path dir;
  if (const char* env = std::getenv("TAVIX_SKIN_ARTEFACTS"); env && *env) {
    dir = env;
  } else {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    dir = (error ? std::filesystem::current_path() : exe.parent_path()) / "artefacts" / "skin";
  }
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return dir;
}

// Grabs the widget into <dir>/<name>.png; the path written, or "" on failure.
inline std::string SaveShot(QWidget& widget, const std::string& name) {
  const std::filesystem::path path = ShotDir() / (name + ".png");
  const QPixmap picture = widget.grab();
  if (picture.isNull() || !picture.save(QString::fromStdString(path.string()), "PNG")) return {};
  return path.string();
}

}  // namespace tavix::test::editshots
