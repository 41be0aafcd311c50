#pragma once
// The loading progress while the decode card starts: a borderless skinned window whose bar
// fills from the skin's pressed picture over its disabled one. Progress arrives as
// WM_DECODE_CARD_PROGRESS (0 to 200) at the main window, which hands it on, and also shows
// in the main window's title.
#include <QRect>
#include <QPointer>
#include <cstdint>
#include <string>

#include "app/ShellPanels.h"
#include "platform/AppMessages.h"
#include "ui/CLoadBmp.h"
#include "ui/CSkinDialog.h"

namespace tavix {

class CClientConfig;

// Bitmap set of "Progress_config.ini": pictures only, and the bar.
class CProgressDlgSkin : public CLoadBmp {
 public:
  static constexpr int kFull = 200;

  explicit CProgressDlgSkin(const CClientConfig& config) : config_(config) {}
  void Load() override;
  void DrawBackground(QPainter* dc) override;

  int Value() const { return value_; }
  void SetValue(int value) { value_ = value < 0 ? 0 : (value > kFull ? kFull : value); }
  QRect BarRect() const { return bar_; }

 private:
  const CClientConfig& config_;
  int value_ = 0;
  QRect bar_;
};

class CProgressDlg : public CSkinDialog, public IProgress {
 public:
  static constexpr int kTemplateId = 196;

  // The title window shows "Loading... n%" (null: this window's own title).
  CProgressDlg(const CClientConfig& config, QWidget* titleWindow, QWidget* parent = nullptr);
  ~CProgressDlg() override;

  QWidget* Window() override { return this; }
  // Before the card starts: the title window shows the program's short name and version,
  // and the dialog shows centred on the desktop.
  void Begin() override;
  // Hides the dialog; the value stays until the next progress.
  void End() override;
  // value 0 (empty) to 200 (full).
  void SetProgress(int value) override;
  int Progress() const { return skin_.Value(); }
  CProgressDlgSkin& SkinSet() { return skin_; }

 private:
  QWidget* TitleWindow() { return titleWindow_ ? titleWindow_.data() : this; }

  CProgressDlgSkin skin_;
  std::string title_;
  QPointer<QWidget> titleWindow_;
};

// The decode card's progress callback: posts WM_DECODE_CARD_PROGRESS with
// done * 100 / total + 10 to the main window, which hands it to its progress dialog. window
// says whether there is one (0: nothing is posted); it is never used as an address. A
// total of 0 or less counts as done. The value posted.
int PostProgressCallback(int done, int total, intptr_t window);

}  // namespace tavix
