#pragma once
// The bitmap sets on the generated English skin of the build: a configuration object over
// a fresh program folder that links the build's skin folder, a host window that binds a
// set and paints through it, the pseudo-language, and the checks every set's window must
// pass (controls under their ids, no key colour on screen, legible and unclipped captions).
#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/CClientConfig.h"
#include "platform/ProcessSlots.h"
#include "platform/ProfileIni.h"
#include "ui/kit/CDialogControls.h"
#include "ui/kit/ScopedModalService.h"
#include "ui/kit/ScriptedModalService.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/SkinArtefacts.h"
#include "ui/CLoadBmp.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ParseText.h"

namespace tavix::test {

namespace fs = std::filesystem;

inline const fs::path kBuiltResources = TAVIX_RESOURCES_DIR;
inline const fs::path kSourceTree = TAVIX_SOURCE_DIR;

inline std::string Translated(const std::string& english) {
  return CInitLanguage::GetInstance()->GetString(english);
}

// A configuration object on the generated skin, installed as the process's one for its
// lifetime; every box it leads to must be scripted.
class GeneratedSkin {
 public:
  GeneratedSkin() {
    const fs::path program = MakeTempDir("skinset");
    fs::copy_file(kBuiltResources / "Tavix_Config.ini", program / "Tavix_Config.ini");
    platform::WritePrivateProfileString("Version_Info", "Tavix_PasswordHashIterations", "1000",
                                        (program / "Tavix_Config.ini").string());
    fs::create_directory_symlink(kBuiltResources / "Skin", program / "Skin");
    // The buttons' cursor, which the resource loader looks for in the program folder first.
    fs::copy_file(kBuiltResources / "cursor_148.png", program / "cursor_148.png");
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
  void UsePseudoLanguage() {
    const std::string english = (kSourceTree / "resources" / "Skin" / "English" / "English.lng").string();
    std::string text = "[String]\n";
    for (const std::string& key : platform::GetPrivateProfileKeys("String", english)) {
      text += key + "=" + kOpen + platform::GetPrivateProfileString("String", key, "", 300, english) + kClose + "\n";
    }
    const fs::path pseudo = MakeTempDir("pseudo") / "Pseudo.lng";
    ASSERT_TRUE(WriteFile(pseudo, text));
    CInitLanguage::GetInstance()->SetLanguageFile(pseudo.string());
  }

  static constexpr const char* kOpen = "\xE2\x9F\xA6";
  static constexpr const char* kClose = "\xE2\x9F\xA7";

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
    if (maskColour_.empty()) return;
    QImage painted(size(), QImage::Format_RGB32);
    painted.fill(0);
    QPainter painter(&painted);
    skin.DrawBackground(&painter);
    painter.end();
    QRegion shape;
    if (CLoadBmp::MakeRegion(painted, ParseColor(maskColour_), shape) && !shape.isEmpty()) setMask(shape);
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

inline std::string SystemPromptText() { return Translated("System Prompt"); }
inline std::string LoadFailedMessage() { return Translated("Load background image [FilePath] failed!"); }

// Binds a CLoadBmp set with the four pictures and the size of a skin record.
template <class Set, class Record>
typename SkinHost<Set>::Bind BindPictures(const Record& r, const std::string& logo = "") {
  return [&r, logo](SkinHost<Set>& host) {
    host.skin.InitDialogSkin(&host, r.BackImage_Up, r.BackImage_Over, r.BackImage_Down, r.BackImage_Disable, logo,
                             r.MainWindow_Size, 0, SystemPromptText(), LoadFailedMessage());
  };
}

// The window as the screen shows it: pixels outside its shape are transparent.
inline QImage ShapedGrab(QWidget& widget) {
  QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QRegion shape = widget.mask();
  if (shape.isEmpty()) return image;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (!shape.contains(QPoint(x, y))) image.setPixel(x, y, 0);
  return image;
}

inline double LuminanceOf(QRgb c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
inline double ContrastOf(QRgb a, QRgb b) {
  const double la = LuminanceOf(a), lb = LuminanceOf(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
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
  const QImage shot = ShapedGrab(window);
  EXPECT_TRUE(SaveSkinArtefact(shot, name)) << name;
  int keyPixels = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (qAlpha(shot.pixel(x, y)) != 0 && (shot.pixel(x, y) & 0xFFFFFFu) == (key & 0xFFFFFFu)) ++keyPixels;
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
        best = std::max(best, ContrastOf(with.pixel(x, y), without.pixel(x, y)));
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

}  // namespace tavix::test
