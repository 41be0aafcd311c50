/*
 * Shows load progress in a small window built from an in-memory template. The constructor fixes
 * the bar's range at 0 to 100 and hides its built-in text, since the percent stands in a separate
 * label. SetPos moves both together, and Pos reads the value back from the bar.
 */
#include "controls/paramdesk/CLoadConfigDlg.h"

#include <QProgressBar>
#include <algorithm>

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate LoadTemplate(const std::string& title) {
  ui::DialogTemplate t;
  t.caption = title;
  t.cx = 186;
  t.cy = 34;
  t.controls = {
      {CLoadConfigDlg::kPercentId, ui::CtrlKind::Static, "0%", 7, 12, 24, 10, ui::CtrlStyle::NoTranslate},
      {CLoadConfigDlg::kBarId, ui::CtrlKind::Progress, "", 34, 10, 145, 12},
  };
  return t;
}

}  // namespace

CLoadConfigDlg::CLoadConfigDlg(const std::string& title) : ui::CTemplateDialog(LoadTemplate(title), nullptr) {
  setWindowTitle(QString::fromStdString(title));
  if (auto* bar = Item<QProgressBar>(kBarId)) {
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
  }
}

// Clamps first, so 130 gives "100%" and -5 gives "0%" in text and bar alike.
void CLoadConfigDlg::SetPos(int position) {
  const int value = std::clamp(position, 0, 100);
  SetItemText(kPercentId, std::to_string(value) + "%");
  if (auto* bar = Item<QProgressBar>(kBarId)) {
    bar->setValue(value);
    bar->show();
  }
}

int CLoadConfigDlg::Pos() const {
  auto* bar = Item<QProgressBar>(kBarId);
  return bar ? bar->value() : 0;
}

}  // namespace tavix::paramdesk
