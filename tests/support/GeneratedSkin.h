#pragma once
// Windows on the generated English skin of the build: a program folder over the build's
// skin, a configuration object on it installed as the process's one, the pseudo-language,
// and hosts that bind a bitmap set and paint through it. Two families of screenshot
// checks: GeneratedSkin's (controls under their ids, no key colour on screen, caption ink
// legible against what lies under it and not cut) and, in gs, the frame hosts' (the
// window grown by the nine-part split, caption contrast against its face, captions that
// fit their controls, controls that do not overlap).
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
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
#include "tests/support/SkinProgram.h"
#include "tests/support/SkinShots.h"
#include "tests/support/TestEnvironment.h"
#include "ui/CLoadBmp.h"
#include "ui/CSkinCbx.h"
#include "ui/CSkinSlider.h"
#include "ui/CStaticEx.h"
#include "ui/CSupperEdit.h"
#include "ui/CxSkinButton.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ParseText.h"
#include "ui/kit/CDialogControls.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::test {

namespace fs = std::filesystem;

// The pseudo-language's brackets.
inline constexpr const char* kPseudoOpen = "\xE2\x9F\xA6";
inline constexpr const char* kPseudoClose = "\xE2\x9F\xA7";

inline std::string Translated(const std::string& english) {
  return CInitLanguage::GetInstance()->GetString(english);
}
inline std::string SystemPromptText() { return Translated("System Prompt"); }
inline std::string LoadFailedMessage() { return Translated("Load background image [FilePath] failed!"); }

// Switches the language service to a file that maps every English key to "⟦value⟧".
inline void UsePseudoLanguage() {
  const std::string english = (kBuiltResources / "Skin" / "English" / "English.lng").string();
  const std::vector<std::string> keys = platform::GetPrivateProfileKeys("String", english);
  ASSERT_GT(keys.size(), 100u);
  std::string text = "[String]\n";
  for (const std::string& key : keys) {
    text += key + "=" + kPseudoOpen + platform::GetPrivateProfileString("String", key, "", 300, english) +
            kPseudoClose + "\n";
  }
  const fs::path pseudo = MakeTempDir("pseudo") / "Pseudo.lng";
  ASSERT_TRUE(WriteFile(pseudo, text));
  CInitLanguage::GetInstance()->SetLanguageFile(pseudo.string());
}

// A configuration object on the generated skin, installed as the process's one for its
// lifetime; every box it leads to must be scripted.
class GeneratedSkin {
 public:
  GeneratedSkin() {
    const fs::path program = MakeSkinProgram("skinset");
    if (const char* home = std::getenv("TAVIX_HOME")) previousHome_ = home;
    ::setenv("TAVIX_HOME", program.c_str(), 1);
    previousLanguage_ = CInitLanguage::GetInstance()->GetLanguageFile();
    config_ = std::make_unique<CClientConfig>(program.string() + "/");
    config_->SetSaveOnDestroy(false);
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, config_.get());
  }
  ~GeneratedSkin() {
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, nullptr);
    config_.reset();
    CInitLanguage::GetInstance()->SetLanguageFile(previousLanguage_);
    if (previousHome_) {
      ::setenv("TAVIX_HOME", previousHome_->c_str(), 1);
    } else {
      ::unsetenv("TAVIX_HOME");
    }
  }
  GeneratedSkin(const GeneratedSkin&) = delete;
  GeneratedSkin& operator=(const GeneratedSkin&) = delete;

  CClientConfig& Config() { return *config_; }

  // Every text of English.lng wrapped in brackets, as the language in force.
  void UsePseudoLanguage() { test::UsePseudoLanguage(); }

  static constexpr const char* kOpen = kPseudoOpen;
  static constexpr const char* kClose = kPseudoClose;

  ui::ScriptedModalService script;

 private:
  ui::ScopedModalService scope_{&script};
  std::unique_ptr<CClientConfig> config_;
  std::string previousLanguage_;
  std::optional<std::string> previousHome_;
};

// A frameless window owning a bitmap set: binds it, paints through it and cuts its shape
// with the key colour, as the program's dialogs and bars do.
template <class Set>
class SkinHost : public QWidget {
 public:
  using Bind = std::function<void(SkinHost&)>;
  SkinHost(Bind bind, std::string maskColour) : maskColour_(std::move(maskColour)) {
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DontShowOnScreen);
    bind(*this);
    Reshape();
  }
  Set skin;

  // The shape from what the background paints at the current size.
  void Reshape() {
    if (!maskColour_.empty()) ShapeByKeyColour(*this, skin, ParseColor(maskColour_));
  }

 protected:
  void resizeEvent(QResizeEvent*) override { Reshape(); }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    skin.DrawBackground(&painter);
  }

 private:
  std::string maskColour_;
};


// Binds a CLoadBmp set with the four pictures and the size of a skin record.
template <class Set, class Record>
typename SkinHost<Set>::Bind BindPictures(const Record& r, const std::string& logo = "") {
  return [&r, logo](SkinHost<Set>& host) {
    host.skin.InitDialogSkin(&host, r.BackImage_Up, r.BackImage_Over, r.BackImage_Down, r.BackImage_Disable, logo,
                             r.MainWindow_Size, 0, SystemPromptText(), LoadFailedMessage());
  };
}

// A captioned control: its text, and how to put another text in (to grab it without).
struct Captioned {
  QWidget* control;
  std::string text;
  std::function<void(const std::string&)> setText;
  bool centred;
};

// Every created control of the window that shows a caption: statics with text, buttons
// with a caption.
inline std::vector<Captioned> CaptionedControls(QWidget& window) {
  std::vector<Captioned> found;
  for (QObject* child : window.children()) {
    auto* text = dynamic_cast<CStaticEx*>(child);
    auto* button = dynamic_cast<CxSkinButton*>(child);
    if (text && !text->Text().empty()) {
      found.push_back({text, text->Text(), [text](const std::string& t) { text->SetText(t); }, text->Align() == 6});
    }
    if (button && !button->Caption().empty()) {
      found.push_back({button, button->Caption(), [button](const std::string& t) { button->SetButtonText(t); }, true});
    }
  }
  return found;
}

// The window's screenshot is saved as <name>; then: no key-colour pixel shows, every
// caption's ink reaches 4.5:1 against what lies under it, and no caption touches the
// edge it would be cut at.
inline void CheckWindowLook(QWidget& window, const std::string& name, QRgb key = qRgb(255, 0, 255)) {
  const QImage shot = GrabShaped(window);
  EXPECT_TRUE(SaveSkinArtefact(shot, name)) << name;
  const int keyPixels = KeyPixels(shot, key);
  EXPECT_EQ(keyPixels, 0) << name << ": key colour on screen";

  for (const Captioned& c : CaptionedControls(window)) {
    const QRect geometry = c.control->geometry();
    if (geometry.isEmpty() || c.control->isHidden()) continue;
    EXPECT_TRUE(window.rect().contains(geometry)) << name << " '" << c.text << "' lies outside the window";
    const QImage with = c.control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    c.setText(" ");
    const QImage without = c.control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    double best = 1.0;
    int ink = 0;
    for (int y = 0; y < with.height(); ++y) {
      for (int x = 0; x < with.width(); ++x) {
        if (with.pixel(x, y) == without.pixel(x, y)) continue;
        ++ink;
        best = std::max(best, Contrast(with.pixel(x, y), without.pixel(x, y)));
      }
    }
    EXPECT_GT(ink, 0) << name << " '" << c.text << "' draws nothing";
    EXPECT_GE(best, 4.5) << name << " '" << c.text << "'";
    // Widened three times (around its centre when centred), the control draws no ink
    // outside its own width: nothing of the caption is cut.
    const int w = geometry.width();
    c.control->setGeometry(c.centred ? geometry.adjusted(-w, 0, w, 0) : geometry.adjusted(0, 0, 2 * w, 0));
    const QImage wideWithout = c.control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    c.setText(c.text);
    const QImage wideWith = c.control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    c.control->setGeometry(geometry);
    const int inside0 = c.centred ? w : 0;
    int outside = 0;
    for (int y = 0; y < wideWith.height(); ++y)
      for (int x = 0; x < wideWith.width(); ++x)
        if ((x < inside0 || x >= inside0 + w) && wideWith.pixel(x, y) != wideWithout.pixel(x, y)) ++outside;
    EXPECT_EQ(outside, 0) << name << " '" << c.text << "' is cut (" << w << " pixels wide)";
  }
}

// The screenshots at the skin size and at 1.5 times it, with the checks of each. A bar
// that the program only widens (or only lengthens) grows in that direction alone.
inline void CheckBothSizes(QWidget& window, const std::string& name,
                           Qt::Orientations grow = Qt::Horizontal | Qt::Vertical) {
  const QSize skinSize = window.size();
  ASSERT_FALSE(skinSize.isEmpty()) << name;
  CheckWindowLook(window, name);
  window.resize(grow & Qt::Horizontal ? skinSize.width() * 3 / 2 : skinSize.width(),
                grow & Qt::Vertical ? skinSize.height() * 3 / 2 : skinSize.height());
  CheckWindowLook(window, name + "_x1.5");
  window.resize(skinSize);
}

// The control tagged with the id (a direct child), or null.
inline QWidget* Control(QWidget& window, int id) { return ui::CDialogControls::FindControl(&window, id); }

// Every visible caption is bracketed (under the pseudo-language).
inline void CheckBracketed(QWidget& window, const std::string& name) {
  for (const Captioned& c : CaptionedControls(window)) {
    if (c.control->geometry().isEmpty()) continue;
    EXPECT_EQ(c.text.rfind(GeneratedSkin::kOpen, 0), 0u) << name << ": '" << c.text << "'";
  }
}

// No box was left unscripted.
inline void CheckNoBox(const ui::ScriptedModalService& script) {
  EXPECT_EQ(script.CallCount(), 0u);
  for (const ui::ModalCall& call : script.Calls()) ADD_FAILURE() << "box: " << call.text;
}

namespace gs {

namespace fs = std::filesystem;

// A configuration object of a temporary program folder whose skin folder is the build's
// generated skin, in the process slot for the test; the language file is put back after.
class GeneratedSkinConfig {
 public:
  GeneratedSkinConfig() : previousLanguage_(CInitLanguage::GetInstance()->GetLanguageFile()) {
    const fs::path folder = MakeSkinProgram("skinprogram");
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
                          SystemPromptText(), LoadFailedMessage());
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) places_[child] = child->geometry();
    Shape();
  }
  void Shape() {
    if (mask_) ShapeByKeyColour(*this, Skin(), *mask_);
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
    EXPECT_TRUE(shot.save(QString::fromStdString((SkinArtefactDir() / ("set_" + file + ".png")).string()), "PNG")) << file;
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
    const size_t open = t.find(kPseudoOpen);
    return open != std::string::npos && t.find(kPseudoClose, open) != std::string::npos;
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
