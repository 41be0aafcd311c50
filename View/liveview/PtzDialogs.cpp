/*
 * Builds the two PTZ dialogs from templates and turns their button clicks into command numbers for
 * the sender. Each OnCommand ignores notifications other than clicks, and a missing sender just
 * means nothing is sent. Sending leaves the dialog open, so several commands can follow one
 * another; Cancel closes it.
 */
#include "View/liveview/PtzDialogs.h"

#include "View/liveview/PtzCommands.h"
#include "platform/MessageBox.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ModalService.h"

namespace tavix {

namespace {

using ui::CtrlKind;
using ui::CtrlStyle;

// The number field starts at "1", which is inside the accepted range, so both switch buttons work
// without typing.
ui::DialogTemplate AuxTemplate() {
  return {"Aux Control",
          156,
          58,
          {
              {-1, CtrlKind::Static, "Aux Number:", 8, 12, 56, 10, 0},
              {CAuxFunDlg::kNumber, CtrlKind::Edit, "1", 66, 10, 40, 13, CtrlStyle::Number},
              {CAuxFunDlg::kOpenAux, CtrlKind::PushButton, "Open Aux", 8, 36, 44, 15, 0},
              {CAuxFunDlg::kCloseAux, CtrlKind::PushButton, "Close Aux", 56, 36, 44, 15, 0},
              {CAuxFunDlg::kCancel, CtrlKind::PushButton, "Cancel", 104, 36, 44, 15, 0},
          }};
}

// The arrows form a cross around Enter at (59, 50): Up at y 30, Down at y 70, Left at x 8 and
// Right at x 110.
ui::DialogTemplate MenuTemplate() {
  using D = CPTZMenuControlDlg;
  return {"PTZ Menu Control",
          164,
          104,
          {
              {D::kOpenMenu, CtrlKind::PushButton, "Open Menu", 8, 8, 46, 15, 0},
              {D::kCloseMenu, CtrlKind::PushButton, "Close Menu", 110, 8, 46, 15, 0},
              {D::kUp, CtrlKind::PushButton, "Up", 59, 30, 46, 15, 0},
              {D::kLeft, CtrlKind::PushButton, "Left", 8, 50, 46, 15, 0},
              {D::kEnter, CtrlKind::PushButton, "Enter", 59, 50, 46, 15, 0},
              {D::kRight, CtrlKind::PushButton, "Right", 110, 50, 46, 15, 0},
              {D::kDown, CtrlKind::PushButton, "Down", 59, 70, 46, 15, 0},
              {D::kBack, CtrlKind::PushButton, "Back", 8, 84, 46, 15, 0},
              {D::kCancel, CtrlKind::PushButton, "Cancel", 110, 84, 46, 15, 0},
          }};
}

}  // namespace

// Three characters are enough for 127 but still let 999 through, so OnCommand checks the range as
// well.
CAuxFunDlg::CAuxFunDlg(QWidget* parent) : ui::CTemplateDialog(AuxTemplate(), parent) { LimitText(kNumber, 3); }

CAuxFunDlg::~CAuxFunDlg() = default;

void CAuxFunDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kCancel) {
    reject();
    return;
  }
  if (id != kOpenAux && id != kCloseAux) return;
  bool ok = false;
  const int number = GetDlgItemInt(kNumber, &ok);
  // ok rules out a field that gives no number; 0 and 128 fail the range, 1 and 127 pass.
  if (!ok || number < kMinNumber || number > kMaxNumber) {
    // The dialog stays open for another number.
    ui::ModalMessageBox(this, Tr("AuxCommand value must between 1 and 127!"), Tr("Tavix"),
                        platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  if (sender_) sender_(id == kOpenAux ? ptzcmd::kAuxOpen : ptzcmd::kAuxClose, number);
}

CPTZMenuControlDlg::CPTZMenuControlDlg(QWidget* parent) : ui::CTemplateDialog(MenuTemplate(), parent) {}

CPTZMenuControlDlg::~CPTZMenuControlDlg() = default;

// 0 can mean "no command" here because the menu commands run from 54 to 61, although the same
// number is kUp for the pad.
int CPTZMenuControlDlg::CommandOf(int id) {
  switch (id) {
    case kOpenMenu: return ptzcmd::kMenuOpen;
    case kCloseMenu: return ptzcmd::kMenuClose;
    case kEnter: return ptzcmd::kMenuEnter;
    case kBack: return ptzcmd::kMenuBack;
    case kUp: return ptzcmd::kMenuUp;
    case kDown: return ptzcmd::kMenuDown;
    case kLeft: return ptzcmd::kMenuLeft;
    case kRight: return ptzcmd::kMenuRight;
    case kCancel: return ptzcmd::kMenuClose;
    default: return 0;
  }
}

void CPTZMenuControlDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  const int command = CommandOf(id);
  // Sent before the dialog is rejected, so Cancel first passes on the menu close command (55) and
  // then ends the dialog.
  if (command != 0 && sender_) sender_(command);
  if (id == kCancel) reject();
}

}  // namespace tavix
