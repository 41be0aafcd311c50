#pragma once
// Screenshots of windows for review and their checks: PNG files in artefacts/skin/ beside
// the test binary (build/tests/artefacts/skin/), or in $TAVIX_SKIN_ARTEFACTS when set; the
// window as the screen shows it; contrast as in WCAG 2; key-colour pixels.
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ui/CLoadBmp.h"

#include "tests/support/Artefacts.h"

namespace tavix::test {

inline std::filesystem::path SkinArtefactDir() { return ArtefactFolder("skin", "TAVIX_SKIN_ARTEFACTS"); }

// Writes the picture as <name>.png; false when it cannot be written.
inline bool SaveSkinArtefact(const QImage& image, const std::string& name) {
  const std::filesystem::path path = SkinArtefactDir() / (name + ".png");
  return !image.isNull() && image.save(QString::fromStdString(path.string()), "PNG");
}

// The widget as the screen shows it: pixels outside its shape are transparent.
inline QImage GrabShaped(QWidget& widget) {
  QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QRegion shape = widget.mask();
  if (shape.isEmpty()) return image;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (!shape.contains(QPoint(x, y))) image.setPixel(x, y, 0);
  return image;
}

// Relative luminance and contrast ratio as in WCAG 2.
inline double Luminance(QRgb c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
inline double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Shown pixels of the key colour (transparent ones do not count).
inline int KeyPixels(const QImage& shot, QRgb key) {
  int count = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (qAlpha(shot.pixel(x, y)) != 0 && (shot.pixel(x, y) & 0xFFFFFFu) == (key & 0xFFFFFFu)) ++count;
  return count;
}

// Cuts the window's shape with the key colour from what the set's background paints at
// the window's size, as the skinned windows do.
inline void ShapeByKeyColour(QWidget& window, CLoadBmp& skin, COLORREF key) {
  QImage painted(window.size(), QImage::Format_RGB32);
  painted.fill(0);
  QPainter painter(&painted);
  skin.DrawBackground(&painter);
  painter.end();
  QRegion shape;
  if (CLoadBmp::MakeRegion(painted, key, shape) && !shape.isEmpty()) window.setMask(shape);
}

}  // namespace tavix::test
