#pragma once
// Screenshots of controls for a reader to judge: PNG files in
// $TAVIX_SKIN_ARTEFACTS, else in artefacts/skin beside the test program
// (build/tests/artefacts/skin).
#include "tests/support/SkinShots.h"
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tavix::test::editshots {

inline std::filesystem::path ShotDir() { return SkinArtefactDir(); }

// Grabs the widget into <dir>/<name>.png; the path written, or "" on failure.
inline std::string SaveShot(QWidget& widget, const std::string& name) {
  const std::filesystem::path path = ShotDir() / (name + ".png");
  const QPixmap picture = widget.grab();
  if (picture.isNull() || !picture.save(QString::fromStdString(path.string()), "PNG")) return {};
  return path.string();
}

}  // namespace tavix::test::editshots
