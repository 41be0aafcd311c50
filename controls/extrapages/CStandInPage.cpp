/*
 * Builds the page from a fixed template, a group frame around one static line whose text comes
 * from NotBuiltYetDlg, and hands it to CInterPageDlg; the class name becomes the Qt object name
 * and the type number is kept.
 */
#include "controls/extrapages/CStandInPage.h"

#include "ui/NotBuiltYetDlg.h"

namespace tavix::extrapages {

namespace {

ui::DialogTemplate StandInTemplate() {
  ui::DialogTemplate t;
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      {CStandInPage::kFrameId, ui::CtrlKind::GroupBox, "", 7, 4, 316, 238},
      {CStandInPage::kLineId, ui::CtrlKind::Static, NotBuiltYetDlg::kLine, 20, 24, 290, 10},
  };
  return t;
}

}  // namespace

CStandInPage::CStandInPage(int type, int dialogId, const std::string& className, CExtrapagesCtrl* control,
                           QWidget* parent)
    : CInterPageDlg(StandInTemplate(), dialogId, control, parent), type_(type) {
  setObjectName(QString::fromStdString(className));
}

}  // namespace tavix::extrapages
