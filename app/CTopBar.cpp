/*
 * Builds the main window's title strip from the configured look and turns button clicks into calls
 * on the main window. Create binds the skin first and lays the buttons out afterwards, because
 * RegisterLayout reads the skin's split point and the buttons' positions. OnCommand passes a click
 * through three stages: the window buttons, the lock button, then the shared buttons. The last
 * stage is static and is given the main window, the configuration and the bar, so it needs no
 * CTopBar object.
 */
#include "app/CTopBar.h"

#include <QCursor>
#include <QMouseEvent>
#include <QResizeEvent>

#include "app/BarLook.h"
#include "app/CAboutDlg.h"
#include "app/IMainWindowActions.h"
#include "config/CClientConfig.h"
#include "platform/MessageBox.h"
#include "ui/CLoadBmp.h"
#include "ui/CTitleBarSkin.h"
#include "ui/ControlIds.h"
#include "ui/ResizeLayout.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"
#include "ui/skin/SkinRecords.h"

namespace tavix {

namespace topbar_id = ids::titlebar;

namespace {

// The view, split and about buttons in the order their places are recorded.
constexpr int kTopFixedButtons[] = {topbar_id::kViewQuality, topbar_id::kRealSmooth, topbar_id::kFullScreen, topbar_id::k1Win,  topbar_id::k4Win,
                                 topbar_id::k6Win,        topbar_id::k7Win,       topbar_id::k8Win,       topbar_id::k9Win,  topbar_id::k13Win,
                                 topbar_id::k16Win,       topbar_id::k20Win,      topbar_id::k25Win,      topbar_id::k36Win, topbar_id::k49Win,
                                 topbar_id::k64Win,       topbar_id::kAbout};

}  // namespace

// The skin object is made here but is bound to the configured pictures only in Create. The
// configuration is kept by reference and must outlive the bar.
CTopBar::CTopBar(IMainWindowActions& main, CClientConfig& config, QWidget* parent, ExitPrompt exitPrompt)
    : CMainWindowBar(main, topbar_id::kMenu, parent, std::move(exitPrompt)),
      config_(config),
      skin_(std::make_unique<CTitleBarSkin>()) {
  // A child strip of the main window, not a window of its own.
  setWindowFlags(Qt::Widget);
}

// Defaulted here, where CTitleBarSkin is a complete type; the header only declares it, and
// unique_ptr could not delete it there.
CTopBar::~CTopBar() = default;

bool CTopBar::Create() {
  const TitleBarLook& look = config_.TitleBarLook;
  SkinMainSettings settings = PicturesOf(look);
  settings.Ctl_BackColor = look.Ctl_BackColor;
  settings.Ctl_TextColor = look.Ctl_TextColor;
  settings.Btn_TextColor = look.Btn_TextColor;
  BindSkin(*skin_, settings, 0, config_.LogoPath);
  const CPoint size = CLoadBmp::ParsePosition(look.MainWindow_Size);
  layout_.baseWidth = size.x;
  layout_.baseHeight = size.y;
  RegisterLayout();
  return true;
}

void CTopBar::RegisterLayout() {
  // Starting from an empty list keeps a second call from registering the buttons twice.
  layout_.items.clear();
  // The window buttons follow the right edge; the view, split and about buttons keep their
  // place, except one that lies right of the background's stretched column: the picture it
  // was cut from moves with the right edge, and so does the button.
  for (int button : {topbar_id::kClose, topbar_id::kSizeSwitch, topbar_id::kMinimize, topbar_id::kMenu, topbar_id::kLock}) {
    AddResizeItemById(this, button, 1, 0, 0, 1, 0, 0, layout_.items);
  }
  const int stretchColumn = skin_->SplitPoint().x;
  for (int button : kTopFixedButtons) {
    const QWidget* control = ui::CDialogControls::FindControl(this, button);
    // A button that was not made or has no area counts as left. With a split column of 600, a
    // button at 640 gets the same values as the window buttons, and one at 500 keeps its place.
    const bool right = control && !control->geometry().isEmpty() && control->geometry().left() >= stretchColumn;
    AddResizeItemById(this, button, 1, 0, right ? 0 : 1, right ? 1 : 0, 0, 0, layout_.items);
  }
}

void CTopBar::OnCommand(int control, int code) {
  if (code != kClicked || RunWindowButton(control)) return;
  switch (control) {
    case topbar_id::kLock:
      main_.LockScreen();
      return;
    default:
      RunSharedButton(control, main_, config_, this);
      return;
  }
}

// k64Win gives 0 here because its mode is not fixed; RunSharedButton asks ChooseLargeSplit for it.
int CTopBar::SplitModeOf(int control) {
  switch (control) {
    case topbar_id::k1Win: return 1;
    case topbar_id::k4Win: return 4;
    case topbar_id::k6Win: return 6;
    case topbar_id::k7Win: return 7;
    case topbar_id::k8Win: return 8;
    case topbar_id::k9Win: return 9;
    case topbar_id::k16Win: return 16;
    case topbar_id::k13Win: return 13;
    case topbar_id::k20Win: return 20;
    case topbar_id::k25Win: return 25;
    case topbar_id::k36Win: return 36;
    case topbar_id::k49Win: return 49;
    default: return 0;
  }
}

int CTopBar::ChooseLargeSplit(const CClientConfig& config, QWidget* bar) {
  ui::MenuModel menu;
  for (int n = 8; n <= 12; ++n) {
    // The squares grow with n, so the first one over the limit ends the list: a VideoWndMax of 100
    // gives 8, 9 and 10, while 64 gives a single entry and so no menu.
    if (n * n > config.VideoWndMax) break;
    const std::string text = std::to_string(n) + " X " + std::to_string(n);
    menu.AppendMenu(ui::MF_STRING, ids::titlebar::SplitMenuItem(n), text);
  }
  if (menu.GetMenuItemCount() <= 1) return 64;
  const uint32_t chosen = ui::ModalTrackMenu(menu, QCursor::pos(), bar);
  // Item ids lie n * n above the base, so 9 X 9 comes back as base + 81 and returns 81. Anything
  // not above the base becomes 0, and the caller then leaves the split as it is.
  return chosen > static_cast<uint32_t>(kSplitMenuBase) ? static_cast<int>(chosen) - kSplitMenuBase : 0;
}

bool CTopBar::RunSharedButton(int control, IMainWindowActions& main, const CClientConfig& config, QWidget* bar) {
  const QPoint cursor = QCursor::pos();
  switch (control) {
    case topbar_id::kViewQuality:
      main.ShowViewQualityMenu(cursor.x(), cursor.y(), bar);
      return true;
    case topbar_id::kRealSmooth:
      main.ShowSmoothMenu(cursor.x(), cursor.y(), bar);
      return true;
    case topbar_id::kFullScreen:
      main.ToggleFullScreen();
      return true;
    case topbar_id::kAbout: {
      CAboutDlg about(config, bar);
      about.Run();
      return true;
    }
    case topbar_id::k64Win: {
      const int mode = ChooseLargeSplit(config, bar);
      if (mode > 0) main.SetSplitMode(mode);
      return true;
    }
    default:
      break;
  }
  const int mode = SplitModeOf(control);
  // No shared button has this id; false leaves it to the caller.
  if (mode == 0) return false;
  main.SetSplitMode(mode);
  return true;
}



}  // namespace tavix
