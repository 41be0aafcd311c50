#pragma once
// The host control's "Configuration" pop-up: the pair of page controls is built inside it
// 100 ms after it is shown (one shot), over its client area. Owned by the control; its
// preview requests reach the control as the in-place pair's do. UI thread only.
#include <QDialog>
#include <QTimer>

namespace tavix::optionhost {

class COptionHostCtrl;

class CConfigPopupDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 204;
  static constexpr int kWidthDlu = 477;
  static constexpr int kHeightDlu = 333;
  static constexpr int kBuildTimerId = 1;

  CConfigPopupDlg(COptionHostCtrl& control, QWidget* owner);
  ~CConfigPopupDlg() override;

  bool BuildPending() const { return timer_.isActive(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void HideHosted();
  void OnBuildTimer();

  COptionHostCtrl& control_;
  QTimer timer_;
};

// Translates a window's caption and its children's texts (edits keep theirs) through the
// host's texts.
void TranslateHostWindow(QWidget* window, const COptionHostCtrl& control);

}  // namespace tavix::optionhost
