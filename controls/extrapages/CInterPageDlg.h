#pragma once
// The base of every page of the control and of the small dialogs that read or write device
// data for a page: a template page made hidden as a child of the control, translated
// through the control's language lookup. Of the page message (ui/kit/CControlPage.h),
// (0, 0) only shows the page, and every showing loads. After a save that worked the page
// waits 2000 ms on the program clock with Save and Refresh disabled, then loads again to
// show what the device kept.
#include <QTimer>
#include <cstdint>

#include "ui/kit/CControlPage.h"
#include "ui/kit/DialogTemplate.h"

namespace tavix::extrapages {

class CExtrapagesCtrl;

class CInterPageDlg : public ui::CControlPage {
 public:
  static constexpr int kSaveWaitMs = 2000;

  CInterPageDlg(const ui::DialogTemplate& dialogTemplate, int dialogId, CExtrapagesCtrl* control, QWidget* parent);
  ~CInterPageDlg() override;

  CExtrapagesCtrl* Control() const { return control_; }
  int DialogId() const { return dialogId_; }
  const ui::DialogTemplate& Template() const { return template_; }

  // Translates the page again at once, and as the language timer does (queued).
  void Retranslate();
  void RequestRetranslate();

  // The 2000 ms wait after a save that worked.
  void StartSaveWait();
  bool SaveWaiting() const { return saveDeadline_ >= 0; }
  // Ends the wait once the clock has passed its end: buttons back, the page loads again.
  void CheckSaveWait();

 protected:
  // Message (0, 0): the page shows itself (and loads on showing).
  void OnLoadMessage() override { show(); }
  // The ids of the page's Save and Refresh buttons (0: none).
  void SetSaveButtons(int saveId, int refreshId) {
    saveId_ = saveId;
    refreshId_ = refreshId;
  }
  void showEvent(QShowEvent* event) override;

 private:
  CExtrapagesCtrl* control_;
  int dialogId_;
  ui::DialogTemplate template_;
  int saveId_ = 0;
  int refreshId_ = 0;
  int64_t saveDeadline_ = -1;
  QTimer saveWait_;
};

}  // namespace tavix::extrapages
