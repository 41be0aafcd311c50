#pragma once
// Fixture pictures and a small skinned dialog for the skin base and the skinned controls,
// plus screenshot and colour helpers. The look: dark graphite faces, one accent colour,
// light captions; states differ by lightness and the accent outline.
#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/SkinShots.h"
#include "tests/support/TestEnvironment.h"
#include "ui/CLoadBmp.h"
#include "ui/CPlaySlider.h"
#include "ui/CSkinCbx.h"
#include "ui/CSkinSlider.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::test {

inline constexpr QRgb kMagenta = 0xFFFF00FFu;
inline constexpr QRgb kAccent = 0xFF4C9AFFu;
inline constexpr QRgb kCaption = 0xFFE8EAEDu;
inline constexpr int kDialogW = 240;
inline constexpr int kDialogH = 120;
inline constexpr int kButtonId = 2301;
inline constexpr int kSliderId = 3131;
inline constexpr int kPlayId = 2490;
inline constexpr int kComboId = 2417;
inline const QRect kButtonRect(20, 20, 100, 32);  // "20,20,120,52"
inline const QRect kComboRect(130, 20, 90, 24);   // "130,20,220,44"

inline bool SaveArtefact(const QImage& image, const std::string& name) {
  return image.save(QString::fromStdString((SkinArtefactDir() / (name + ".png")).string()), "PNG");
}

// The pictures one under the other, enlarged three times without smoothing, on a mid
// grey sheet: one file to look at a control's states.
inline bool SaveSheet(const std::vector<QImage>& shots, const std::string& name) {
  constexpr int kScale = 3, kGap = 6;
  int width = 0, height = kGap;
  for (const QImage& shot : shots) {
    width = std::max(width, shot.width() * kScale);
    height += shot.height() * kScale + kGap;
  }
  QImage sheet(width + 2 * kGap, height, QImage::Format_RGB32);
  sheet.fill(qRgb(128, 128, 128));
  QPainter painter(&sheet);
  int y = kGap;
  for (const QImage& shot : shots) {
    painter.drawImage(QRect(kGap, y, shot.width() * kScale, shot.height() * kScale), shot);
    y += shot.height() * kScale + kGap;
  }
  painter.end();
  return SaveArtefact(sheet, name);
}

// The highest contrast any pixel of the area has against the face colour.
inline double BestContrast(const QImage& image, const QRect& area, QRgb face) {
  double best = 1.0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) best = std::max(best, Contrast(image.pixel(x, y), face));
  return best;
}

struct StateLook {
  QRgb back, face, border;
};
// normal, hover, pressed, disabled
inline const StateLook kLooks[4] = {
    {0xFF1E2227u, 0xFF2D333Bu, 0xFF4A525Cu},
    {0xFF1E2227u, 0xFF3A424Cu, kAccent},
    {0xFF1E2227u, 0xFF1A1E23u, kAccent},
    {0xFF1E2227u, 0xFF262A2Fu, 0xFF30353Bu},
};

// One full-dialog drawing per state: graphite back with a row gradient and a marker
// column, a 1-pixel frame, key-colour corners, the button and combo faces and a channel.
inline QImage MakeBackground(int state) {
  const StateLook& look = kLooks[state];
  QImage image(kDialogW, kDialogH, QImage::Format_RGB32);
  for (int y = 0; y < kDialogH; ++y) {
    for (int x = 0; x < kDialogW; ++x) {
      const int lift = y % 6 == 0 ? 6 : 0;  // faint rows, so rows differ
      image.setPixel(x, y, qRgb(qRed(look.back) + lift, qGreen(look.back) + lift, qBlue(look.back) + lift));
    }
  }
  // Marker column at the centre split (x = 120) in the top half: stretching must repeat it.
  for (int y = 2; y < kDialogH / 2; y += 4) image.setPixel(kDialogW / 2, y, qRgb(52, 58, 66));
  QPainter painter(&image);
  painter.setPen(QColor::fromRgb(0xFF3A4049u));
  painter.drawRect(0, 0, kDialogW - 1, kDialogH - 1);
  auto face = [&](const QRect& r) {
    painter.fillRect(r, QColor::fromRgb(look.face));
    painter.setPen(QColor::fromRgb(look.border));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
  };
  face(kButtonRect);
  face(kComboRect);
  // Drop-down arrow of the combo.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgb(state == 3 ? 0xFF5A5F66u : kCaption));
  const QPoint arrow[3] = {{kComboRect.right() - 11, 30}, {kComboRect.right() - 3, 30}, {kComboRect.right() - 7, 35}};
  painter.drawPolygon(arrow, 3);
  // Slider channel (20,64)-(220,80) and play channel (20,90)-(220,104).
  painter.fillRect(QRect(20, 64, 200, 16), QColor::fromRgb(look.back));
  painter.fillRect(QRect(24, 71, 192, 2), QColor::fromRgb(0xFF4A525Cu));
  painter.fillRect(QRect(20, 90, 200, 14), QColor::fromRgb(look.back));
  painter.fillRect(QRect(20, 95, 200, 4), QColor::fromRgb(0xFF3A4049u));
  painter.end();
  // Rounded corners through the key colour.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3 - i; ++j) {
      image.setPixel(i, j, kMagenta);
      image.setPixel(kDialogW - 1 - i, j, kMagenta);
      image.setPixel(i, kDialogH - 1 - j, kMagenta);
      image.setPixel(kDialogW - 1 - i, kDialogH - 1 - j, kMagenta);
    }
  }
  return image;
}

// A 10 x 16 thumb with key-colour corners; lightness by state (normal, hover, pressed,
// disabled as file order of the slider set).
inline QImage MakeThumb(QRgb colour) {
  QImage image(10, 16, QImage::Format_RGB32);
  image.fill(colour);
  for (int y = 0; y < 16; ++y) image.setPixel(0, y, 0xFF101316u);
  for (QPoint p : {QPoint(0, 0), QPoint(9, 0), QPoint(0, 15), QPoint(9, 15), QPoint(1, 0), QPoint(0, 1)})
    image.setPixel(p, kMagenta);
  return image;
}

struct SkinFiles {
  std::string background[4];  // normal, hover, pressed, disabled
  std::string thumb[4];       // normal, hover, pressed, disabled
  std::string played;
};

// Writes the fixture pictures as BMP files into a fresh folder.
inline SkinFiles WriteSkinFiles() {
  const std::filesystem::path dir = MakeTempDir("skin");
  SkinFiles files;
  const char* names[4] = {"up", "over", "down", "disable"};
  const QRgb thumbs[4] = {0xFFC8CCD2u, 0xFFE4E8EEu, 0xFFFFFFFFu, 0xFF60656Cu};
  for (int i = 0; i < 4; ++i) {
    files.background[i] = (dir / (std::string("Back_") + names[i] + ".bmp")).string();
    MakeBackground(i).save(QString::fromStdString(files.background[i]), "BMP");
    files.thumb[i] = (dir / (std::string("Thumb_") + names[i] + ".bmp")).string();
    MakeThumb(thumbs[i]).save(QString::fromStdString(files.thumb[i]), "BMP");
  }
  QImage played(8, 4, QImage::Format_RGB32);
  played.fill(kAccent);
  files.played = (dir / "download.bmp").string();
  played.save(QString::fromStdString(files.played), "BMP");
  return files;
}

// Mouse input delivered straight to a control, as the window system would.
inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton,
                      Qt::MouseButtons buttons = Qt::NoButton) {
  QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}
inline void Hover(QWidget* widget, QPoint pos) { SendMouse(widget, QEvent::MouseMove, pos); }
inline void Press(QWidget* widget, QPoint pos) {
  SendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}
inline void Drag(QWidget* widget, QPoint pos) {
  SendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}
inline void Release(QWidget* widget, QPoint pos) {
  SendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}
inline void DoubleClick(QWidget* widget, QPoint pos) {
  SendMouse(widget, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
}
inline void Leave(QWidget* widget) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(widget, &event);
}

inline std::string SystemPrompt() { return CInitLanguage::GetInstance()->GetString("System Prompt"); }
inline std::string LoadFailedText() {
  return CInitLanguage::GetInstance()->GetString("Load background image [FilePath] failed!");
}

// A bitmap set with one control of each kind, built the way the sets build theirs.
class FixtureSkin : public CLoadBmp {
 public:
  explicit FixtureSkin(SkinFiles files) : files_(std::move(files)) {}
  void Load() override {
    InitSkinButton(true, "20,20,120,52", "Confirm the choice", &button, kButtonId);
    button.SetButtonText(CInitLanguage::GetInstance()->GetString("OK"));
    button.SetTextColor(ParseColor("232,234,237"));
    button.SetButtonCursor(148);
    InitStaticText(true, "130,50,236,62", "0,0,0", "232,234,237", &label);
    label.SetText(CInitLanguage::GetInstance()->GetString("Volume"));
    InitSkinSlider(true, "20,64,220,80", files_.thumb[0], files_.thumb[1], files_.thumb[3], files_.thumb[2], &slider,
                   kSliderId, SystemPrompt(), LoadFailedText());
    slider.SetRange(0, 100);
    InitPlaySlider(true, "20,90,220,104", files_.thumb[0], files_.thumb[1], files_.thumb[2], files_.thumb[3],
                   files_.played, &play, kPlayId, SystemPrompt(), LoadFailedText(), "PlayPos");
    play.SetRange(0, 100);
    InitSkinComboBox(true, "130,20,220,44", &combo, kComboId, true);
    combo.SetTextColor(ParseColor("232,234,237"));
  }
  CxSkinButton button;
  CStaticEx label;
  CSkinSlider slider;
  CPlaySlider play;
  CSkinCbx combo;

 private:
  SkinFiles files_;
};

// A frameless dialog painted by its set, shaped by the key colour like the real ones.
class SkinDialog : public QWidget {
 public:
  explicit SkinDialog(const SkinFiles& files) : skin(files) {
    setWindowFlags(Qt::FramelessWindowHint);
    skin.InitDialogSkin(this, files.background[0], files.background[1], files.background[2], files.background[3],
                        "", "240,120", 0, SystemPrompt(), LoadFailedText());
    QRegion shape;
    if (CLoadBmp::MakeRegion(skin.BackgroundImage(CLoadBmp::kNormal), ParseColor("255,0,255"), shape) &&
        !shape.isEmpty()) {
      setMask(shape);
    }
  }
  FixtureSkin skin;

 protected:
  // At another size the shape is cut again from what the background paints.
  void resizeEvent(QResizeEvent*) override {
    if (mask().isEmpty() || size() == skin.BackgroundSize()) return;
    ShapeByKeyColour(*this, skin, ParseColor("255,0,255"));
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    skin.DrawBackground(&painter);
  }
};

}  // namespace tavix::test
