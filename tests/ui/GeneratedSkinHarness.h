#pragma once
// Bitmap sets on the generated English skin: a configuration object whose skin folder is
// the build's generated one, a frameless host window that binds a set the way its dialog
// does, the pseudo-language, and the screenshot checks (no key-colour pixel, caption
// contrast and room, pseudo brackets).
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/CClientConfig.h"
#include "platform/ProcessSlots.h"
#include "platform/ProfileIni.h"
#include "ui/kit/CDialogControls.h"
#include "tests/support/TestEnvironment.h"
#include "ui/CLoadBmp.h"
#include "ui/CSkinCbx.h"
#include "ui/CSkinSlider.h"
#include "ui/CStaticEx.h"
#include "ui/CSupperEdit.h"
#include "ui/CxSkinButton.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::test {

namespace gs {

namespace fs = std::filesystem;

inline const fs::path kResources = TAVIX_RESOURCES_DIR;
inline const fs::path kEnglish = kResources / "Skin" / "English" / "English.lng";
inline const char* const kOpen = "\xE2\x9F\xA6";   // pseudo-language brackets
inline const char* const kClose = "\xE2\x9F\xA7";

// A configuration object of a temporary program folder whose skin folder is the build's
// generated skin, in the process slot for the test; the language file is put back after.
class GeneratedSkinConfig {
 public:
  GeneratedSkinConfig() : previousLanguage_(CInitLanguage::GetInstance()->GetLanguageFile()) {
    const fs::path folder = MakeTempDir("skinprogram");
    fs::copy_file(kResources / "Tavix_Config.ini", folder / "Tavix_Config.ini");
    fs::create_directory_symlink(kResources / "Skin", folder / "Skin");
    platform::WritePrivateProfileString("Version_Info", "Tavix_PasswordHashIterations", "1000",
                                        (folder / "Tavix_Config.ini").string());
    config_ = std::make_unique<CClientConfig>(folder.string() + "/");
    config_->SetSaveOnDestroy(false);
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, config_.get());
  }
  ~GeneratedSkinConfig() {
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, nullptr);
    config_.reset();
    CInitLanguage::GetInstance()->SetLanguageFile(previousLanguage_);
  }
  CClientConfig& operator*() const { return *config_; }
  CClientConfig* operator->() const { return config_.get(); }

 private:
  std::string previousLanguage_;
  std::unique_ptr<CClientConfig> config_;
};

// Switches the language service to a file that maps every English key to "⟦value⟧".
inline void UsePseudoLanguage() {
  const std::vector<std::string> keys = platform::GetPrivateProfileKeys("String", kEnglish.string());
  ASSERT_GT(keys.size(), 100u);
  const fs::path pseudo = MakeTempDir("pseudo") / "Pseudo.lng";
  std::string text = "[String]\n";
  for (const std::string& key : keys) {
    text += key + "=" + kOpen + platform::GetPrivateProfileString("String", key, "", 300, kEnglish.string()) +
            kClose + "\n";
  }
  ASSERT_TRUE(WriteFile(pseudo, text));
  CInitLanguage::GetInstance()->SetLanguageFile(pseudo.string());
}

// What a dialog hands its set: the four pictures, the size and the key colour (none for
// the menus, which cut no shape).
struct Frame {
  std::string up, over, down, disable, size;
  std::optional<std::string> mask;
};
template <class Record>
Frame FrameOf(const Record& r) {
  Frame f{r.BackImage_Up, r.BackImage_Over, r.BackImage_Down, r.BackImage_Disable, r.MainWindow_Size, std::nullopt};
  if constexpr (requires { r.MaskColor; }) f.mask = r.MaskColor;
  return f;
}

inline std::string Tr(const std::string& text) { return CInitLanguage::GetInstance()->GetString(text); }

// A frameless window that binds a set as its dialog does, shapes itself with the key
// colour and paints through the set. Grown, it moves the controls beyond the split point
// with the corners of the nine-part painting and cuts its shape again.
class HostBase : public QWidget {
 public:
  virtual CLoadBmp& Skin() = 0;

  // Moves the split point, as a dialog may, to the column and row nearest the centre that
  // cross no control and repeat their neighbours in the background: a grown window then
  // stretches only plain bands.
  void SplitAtPlainLines() {
    const QImage& up = Skin().BackgroundImage(CLoadBmp::kNormal);
    if (up.isNull()) return;
    auto free = [&](int at, bool column) {
      for (const auto& [child, place] : places_) {
        if (column ? (at >= place.left() - 1 && at <= place.right() + 1) : (at >= place.top() - 1 && at <= place.bottom() + 1)) {
          return false;
        }
      }
      // The line repeats four neighbours on each side: no icon is stretched.
      const int length = column ? up.height() : up.width();
      const int size = column ? up.width() : up.height();
      if (at < 4 || at > size - 5) return false;
      for (int i = 0; i < length; ++i) {
        const QPoint p = column ? QPoint(at, i) : QPoint(i, at);
        for (int k = 1; k <= 4; ++k) {
          const QPoint d = column ? QPoint(k, 0) : QPoint(0, k);
          if (up.pixel(p) != up.pixel(p + d) || up.pixel(p) != up.pixel(p - d)) return false;
        }
      }
      return true;
    };
    auto nearest = [&](int size, bool column) {
      for (int off = 0; off < size / 2 - 2; ++off) {
        for (const int at : {size / 2 - off, size / 2 + off}) {
          if (at > 0 && at < size - 1 && free(at, column)) return at;
        }
      }
      return size / 2;
    };
    const int x = nearest(up.width(), true), y = nearest(up.height(), false);
    Skin().SetCornerSize(std::to_string(x) + "," + std::to_string(y));
  }

 protected:
  void Bind(const Frame& frame) {
    setWindowFlags(Qt::FramelessWindowHint);
    mask_ = frame.mask ? std::optional<COLORREF>(ParseColor(*frame.mask)) : std::nullopt;
    Skin().InitDialogSkin(this, frame.up, frame.over, frame.down, frame.disable, "", frame.size, 0,
                          Tr("System Prompt"), Tr("Load background image [FilePath] failed!"));
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) places_[child] = child->geometry();
    Shape();
  }
  void Shape() {
    if (!mask_) return;
    QImage painted(size(), QImage::Format_RGB32);
    painted.fill(0);
    QPainter painter(&painted);
    Skin().DrawBackground(&painter);
    painter.end();
    QRegion shape;
    if (CLoadBmp::MakeRegion(painted, *mask_, shape) && !shape.isEmpty()) setMask(shape);
  }
  void resizeEvent(QResizeEvent*) override {
    if (places_.empty()) return;
    const QSize base = Skin().BackgroundSize();
    const CPoint split = Skin().SplitPoint();
    const int dx = width() - base.width(), dy = height() - base.height();
    for (const auto& [child, place] : places_) {
      if (!place.isEmpty()) child->move(place.left() + (place.left() >= split.x ? dx : 0), place.top() + (place.top() >= split.y ? dy : 0));
    }
    Shape();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    Skin().DrawBackground(&painter);
  }

 private:
  std::optional<COLORREF> mask_;
  std::map<QWidget*, QRect> places_;
};

template <class Set>
class SkinHost : public HostBase {
 public:
  explicit SkinHost(const Frame& frame) { Bind(frame); }
  CLoadBmp& Skin() override { return skin; }
  Set skin;
};

// The window as the screen shows it: pixels outside its shape are transparent.
inline QImage GrabShaped(QWidget& widget) {
  QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QRegion shape = widget.mask();
  if (shape.isEmpty()) return image;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (!shape.contains(QPoint(x, y))) image.setPixel(x, y, 0);
  return image;
}

inline fs::path ArtefactDir() {
  fs::path dir;
  if (const char* set = std::getenv("TAVIX_SKIN_ARTEFACTS"); set && *set) {
    dir = set;
  } else {
    dir = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "artefacts" / "skin";
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

inline int KeyPixels(const QImage& shot, QRgb key) {
  int count = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (qAlpha(shot.pixel(x, y)) != 0 && (shot.pixel(x, y) & 0xFFFFFFu) == (key & 0xFFFFFFu)) ++count;
  return count;
}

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

// The most frequent colour of the area (the face behind a caption) and the best contrast
// any pixel of the area has against it (the caption's own pixels).
inline double CaptionContrast(const QImage& shot, const QRect& area) {
  std::map<QRgb, int> counts;
  const QRect inside = area.intersected(shot.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) ++counts[shot.pixel(x, y) | 0xFF000000u];
  if (counts.empty()) return 1.0;
  QRgb face = counts.begin()->first;
  for (const auto& [colour, n] : counts)
    if (n > counts[face]) face = colour;
  double best = 1.0;
  for (const auto& [colour, n] : counts) best = std::max(best, Contrast(colour, face));
  return best;
}

struct Caption {
  QWidget* control;
  std::string text;
};

// The shown captions of the window's direct children: buttons and texts with a text.
inline std::vector<Caption> Captions(QWidget& host) {
  std::vector<Caption> out;
  for (QWidget* child : host.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->geometry().isEmpty() || !child->isVisibleTo(&host)) continue;
    if (auto* button = dynamic_cast<CxSkinButton*>(child); button && !button->Caption().empty()) {
      out.push_back({child, button->Caption()});
    } else if (auto* text = dynamic_cast<CStaticEx*>(child); text && !text->Text().empty()) {
      out.push_back({child, text->Text()});
    }
  }
  return out;
}

// The font a caption is drawn with: a static text fits its font to its height.
inline QFont PaintedFont(const QWidget& control) {
  if (!dynamic_cast<const CStaticEx*>(&control)) return control.font();
  QFont font = control.parentWidget() ? control.parentWidget()->font() : control.font();
  const int height = std::max(1, control.contentsRect().height());
  font.setPixelSize(height);
  const int cell = QFontMetrics(font).height();
  if (cell > height) font.setPixelSize(std::max(1, height * height / cell));
  return font;
}

// Grabs the window at its skin size and at 1.5 times it, writes both, and checks each:
// no key-colour pixel shows, every enabled caption stands out at least 4.5:1 from its
// face, and every caption fits its control.
inline void CheckScreenshots(HostBase& host, const std::string& name) {
  const QRgb key = 0xFF000000u | qRgb(255, 0, 255);
  const QSize base = host.size();
  host.SplitAtPlainLines();
  for (const double scale : {1.0, 1.5}) {
    host.resize(QSize(static_cast<int>(base.width() * scale), static_cast<int>(base.height() * scale)));
    const QImage shot = GrabShaped(host);
    const std::string file = name + (scale == 1.0 ? "" : "_x1.5");
    EXPECT_TRUE(shot.save(QString::fromStdString((ArtefactDir() / ("set_" + file + ".png")).string()), "PNG")) << file;
    EXPECT_EQ(KeyPixels(shot, key), 0) << file;
    for (const Caption& c : Captions(host)) {
      if (!c.control->isEnabled()) continue;
      EXPECT_GE(CaptionContrast(shot, c.control->geometry()), 4.5) << file << ": \"" << c.text << "\"";
      const int needed = QFontMetrics(PaintedFont(*c.control)).horizontalAdvance(QString::fromStdString(c.text));
      EXPECT_LE(needed, c.control->width()) << file << ": \"" << c.text << "\" clipped";
    }
  }
  host.resize(base);
}

// Every shown caption and tool tip of the window's children carries the pseudo brackets.
inline void CheckBracketed(QWidget& host, const std::string& name) {
  auto bracketed = [](const std::string& t) {
    const size_t open = t.find(kOpen);
    return open != std::string::npos && t.find(kClose, open) != std::string::npos;
  };
  for (const Caption& c : Captions(host)) EXPECT_TRUE(bracketed(c.text)) << name << ": \"" << c.text << "\"";
  for (QWidget* child : host.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    const std::string tip = child->toolTip().toStdString();
    if (!tip.empty()) {
      EXPECT_TRUE(bracketed(tip)) << name << ": tool tip \"" << tip << "\"";
    }
  }
}

// The ids of the window's tagged controls (static texts excluded), sorted.
inline std::multiset<int> ControlIds(QWidget& host) {
  std::multiset<int> ids;
  for (QWidget* child : host.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    const int id = ui::CDialogControls::ControlId(child);
    if (id != 0 && id != CStaticEx::kStaticId) ids.insert(id);
  }
  return ids;
}

// Every control of the window is shown inside it with a rectangle of its own, and the
// tagged ones are exactly the expected ids; texts count as they are expected.
inline void CheckControls(QWidget& host, const std::multiset<int>& ids, int texts, const std::string& name) {
  EXPECT_EQ(ControlIds(host), ids) << name;
  int textCount = 0;
  std::vector<QRect> places;
  for (QWidget* child : host.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    const QRect r = child->geometry();
    if (dynamic_cast<CStaticEx*>(child)) ++textCount;
    EXPECT_FALSE(r.isEmpty()) << name << ": control " << ui::CDialogControls::ControlId(child) << " has no room";
    EXPECT_TRUE(child->isVisibleTo(&host)) << name;
    EXPECT_TRUE(host.rect().contains(r)) << name << ": control " << ui::CDialogControls::ControlId(child) << " outside";
    for (const QRect& other : places) {
      EXPECT_FALSE(other.intersects(r)) << name << ": control " << ui::CDialogControls::ControlId(child) << " overlaps";
    }
    places.push_back(r);
  }
  EXPECT_EQ(textCount, texts) << name;
}

}  // namespace gs

}  // namespace tavix::test
