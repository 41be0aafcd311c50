/*
 * Shows the monitor tasks and projects on two tab pages and imports, exports, saves or discards
 * the core's scheme store. OnCommand routes the clicks: Import and Export pass RefuseWhileRunning
 * first, OK writes the store with SaveDefault, and Cancel and Close reload it. Saving and
 * discarding only hide the dialog, so the same pages serve the next showing and ReloadPages brings
 * them up to date.
 */
#include "View/schedules/CSchemeManageDlg.h"

#include <QTabBar>
#include <algorithm>
#include <ctime>

#include "View/schedules/CProjectEditDlg.h"
#include "View/schedules/CTaskEditDlg.h"
#include "View/schedules/SchemeTexts.h"
#include "config/CClientConfig.h"
#include "config/CMonitorSchemeStore.h"
#include "config/OperatorRights.h"
#include "core/ISchedulesCore.h"
#include "core/schedules/SchemeRunState.h"
#include "platform/MessageBox.h"
#include "ui/CCtrlColorChange.h"
#include "ui/ResizeLayout.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ModalService.h"

namespace tavix {

namespace {

namespace T = scheme_texts;
using ui::CtrlKind;
using M = CSchemeManageDlg;

// The tab's text holds both labels, divided by "|". Their order has to match ShowPage, where tab 1
// is the project page.
ui::DialogTemplate MakeManageTemplate() {
  ui::DialogTemplate t;
  t.caption = "Scheme Task Config";
  t.cx = 460;
  t.cy = 280;
  t.controls = {
      {M::kTab, CtrlKind::Tab, std::string(T::kMonitorTask) + "|" + T::kMonitorProject, 8, 24, 444, 14, 0},
      {M::kImport, CtrlKind::PushButton, "Import", 8, 258, 50, 14, 0},
      {M::kExport, CtrlKind::PushButton, "Export", 64, 258, 50, 14, 0},
      {M::kOk, CtrlKind::DefPushButton, "OK", 346, 258, 50, 14, 0},
      {M::kCancel, CtrlKind::PushButton, "Cancel", 402, 258, 50, 14, 0},
  };
  return t;
}

}  // namespace

CSchemeManageDlg::CSchemeManageDlg(ISchedulesCore& core, CClientConfig& config, const SchemeRunState& run,
                                   QWidget* parent)
    : CSkinDialog(MakeManageTemplate(), parent), core_(core), config_(config), run_(run) {
  setObjectName(QStringLiteral("CSchemeManageDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  setWindowFlag(Qt::Window, true);
  SetResizableTitleStrip(17.5);
  // Taken before BindSkin, which can change the size; below, the larger value wins for width and
  // height separately.
  const QSize wanted = size();
  BindSkin(skin_, config_.SchMge.MainSettings);
  const int skinWidth = width();
  resize(std::max(width(), wanted.width()), std::max(height(), wanted.height()));
  // The skin places the title buttons for its own width. With a skin 600 wide and a template 690
  // wide, both buttons move 90 to the right and keep their distance from the right edge.
  if (width() > skinWidth) {
    for (CxSkinButton* b : {&skin_.close, &skin_.second}) b->move(b->x() + width() - skinWidth, b->y());
  }
  skin_.title.SetText(Tr(config_.SchMge.Title.Text));
  SetDraggable(true);
  SetDragMargins(30, 10, 10, 10);

  taskPage_ = new CSchemeTaskDlg(core_, config_, run_, this);
  projectPage_ = new CSchemeProjectDlg(core_, config_, run_, this);
  // The pages were made as windows: they take the manager's colours as its children do.
  for (QWidget* page : {static_cast<QWidget*>(taskPage_), static_cast<QWidget*>(projectPage_)}) {
    QPalette colours = page->palette();
    // The Disabled group is left out, so disabled text keeps its own colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      colours.setColor(group, QPalette::WindowText, CCtrlColorChange::ToQColor(CtlTextColor()));
    }
    page->setPalette(colours);
  }
  LayOutInside();
  ShowPage(0);

  // Anchors: the title buttons keep to the top right, the tab to every edge, Import and
  // Export to the bottom left, OK and Cancel to the bottom right.
  CWndResizeInfo& layout = ResizeInfo();
  // The base size and the anchors are recorded only now, after the final resize and layout. The
  // two pages have no entry, because LayOutInside places them from the tab and the OK button.
  layout.items.clear();
  layout.baseWidth = width();
  layout.baseHeight = height();
  for (QWidget* b : {static_cast<QWidget*>(&skin_.close), static_cast<QWidget*>(&skin_.second)}) {
    AddResizeItemByWnd(this, b, 1, 0, 0, 1, 0, 0, layout.items);
  }
  AddResizeItemById(this, kTab, 1, 0, 1, 1, 0, 0, layout.items);
  for (int id : {kImport, kExport}) AddResizeItemById(this, id, 0, 1, 1, 0, 0, 0, layout.items);
  for (int id : {kOk, kCancel}) AddResizeItemById(this, id, 0, 1, 0, 1, 0, 0, layout.items);
  hide();
}

CSchemeManageDlg::~CSchemeManageDlg() = default;

void CSchemeManageDlg::LayOutInside() {
  // A layout can be asked for before the constructor has made the pages; there is nothing to place
  // then.
  if (!taskPage_ || !projectPage_) return;
  QWidget* tab = GetDlgItem(kTab);
  QWidget* ok = GetDlgItem(kOk);
  if (!tab || !ok) return;
  // The pages fill the space below the tab header, 5 pixels in, down to the buttons.
  const QRect area(tab->x() + 5, tab->geometry().bottom() + 6, tab->width() - 10,
                   ok->y() - 8 - (tab->geometry().bottom() + 6));
  // With the tab at x 10, 700 wide, its bottom() at 50 and OK at y 400, the area starts at 15, 56
  // and is 690 wide and 400 - 8 - 56 = 336 high.
  taskPage_->setGeometry(area);
  projectPage_->setGeometry(area);
}

// Any value other than 1 shows the task page. The tab index is set only when it differs, because a
// tab change leads back here through OnCommand.
void CSchemeManageDlg::ShowPage(int tab) {
  projectPage_->setVisible(tab == 1);
  taskPage_->setVisible(tab != 1);
  if (auto* tabs = Item<QTabBar>(kTab); tabs && tabs->currentIndex() != (tab == 1 ? 1 : 0)) {
    tabs->setCurrentIndex(tab == 1 ? 1 : 0);
  }
}

void CSchemeManageDlg::ReloadPages() {
  projectPage_->ReloadProjects();
  taskPage_->ReloadTasks();
}

// A page has no editor until one is made, hence the null tests.
void CSchemeManageDlg::HideEditors() {
  if (CTaskEditDlg* editor = taskPage_->Editor()) editor->hide();
  if (CProjectEditDlg* editor = projectPage_->Editor()) editor->hide();
}

// True means the caller must give up, and the operator has already seen why. The right is tested
// first, so an operator without it learns nothing about a running scheme; icon applies only to the
// running message.
bool CSchemeManageDlg::RefuseWhileRunning(uint32_t icon) {
  if (!HasRight(RIGHT_SCHEME_TASK_CONFIG)) {
    Message(Tr(T::kNoRight), platform::MB_ICONINFORMATION);
    return true;
  }
  if (run_.AnyCurrent()) {
    Message(Tr(T::kSchemeRunning), icon);
    return true;
  }
  return false;
}

void CSchemeManageDlg::OnImport() {
  if (RefuseWhileRunning(platform::MB_ICONERROR)) return;
  const ui::FileChoice file = ui::ModalChooseFile(
      this, true, ui::OFN_FILEMUSTEXIST | ui::OFN_PATHMUSTEXIST | ui::OFN_HIDEREADONLY, kFilter);
  if (!file.accepted || file.path.empty()) return;
  if (Message(Tr(T::kImportQuestion), platform::MB_OKCANCEL | platform::MB_ICONWARNING) != platform::IDOK) return;
  // The file is read whole into a fresh copy first; a file that does not read changes nothing.
  if (core_.MonitorSchemes().Import(file.path) != 0) {
    Message(Tr(T::kImportFailed), platform::MB_ICONERROR);
    return;
  }
  // Both pages still show the old store and are filled again. The import is not yet written to the
  // default file: that takes OnSave.
  projectPage_->ReloadProjects();
  taskPage_->ReloadTasks();
}

void CSchemeManageDlg::OnExport() {
  if (RefuseWhileRunning(platform::MB_ICONINFORMATION)) return;
  const ui::FileChoice file = ui::ModalChooseFile(this, false, ui::OFN_OVERWRITEPROMPT, kFilter);
  if (!file.accepted || file.path.empty()) return;
  if (Message(Tr(T::kExportQuestion), platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK) return;
  // Writes the store as it stands in memory, so an import not yet confirmed with OK is included.
  // Success shows no message.
  if (core_.MonitorSchemes().Save(file.path) != 0) Message(Tr(T::kExportFailed), platform::MB_ICONERROR);
}

// True only once the store is written and the dialog hidden; after a refusal or a failed save it
// stays open. A running scheme does not block saving, unlike Import and Export.
bool CSchemeManageDlg::OnSave() {
  if (!HasRight(RIGHT_SCHEME_TASK_CONFIG)) {
    Message(Tr(T::kNoRight), platform::MB_ICONINFORMATION);
    return false;
  }
  HideEditors();
  if (core_.MonitorSchemes().SaveDefault() != 0) {
    Message(Tr(T::kSaveFailed), platform::MB_ICONERROR);
    return false;
  }
  const std::string notice = Tr(config_.SchMge.Title.Text) + " " + Tr(T::kSaveSucceed);
  // The notice callback is optional; the log row below is written either way.
  if (notice_) notice_(Tr(T::kPrompt), notice);
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  core_.WriteAppLog(0, 2, notice, "", 0, 0, 0, 0, now, now, now);
  hide();
  return true;
}

// Needs no right, so the dialog can be left by an operator who may not save. Reload replaces what
// was changed in the store since it was last saved.
void CSchemeManageDlg::OnDiscard() {
  HideEditors();
  core_.MonitorSchemes().Reload();
  hide();
}

void CSchemeManageDlg::OnCancel() { OnDiscard(); }

int CSchemeManageDlg::Message(const std::string& text, uint32_t type) { return ShowMessage(text, type); }

void CSchemeManageDlg::OnCommand(int id, int code) {
  // The tab reports with its own code, so it has to be handled before the test that drops
  // everything but clicks.
  if (id == kTab && code == kSelChange) {
    if (auto* tabs = Item<QTabBar>(kTab)) ShowPage(tabs->currentIndex());
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kImport:
      OnImport();
      break;
    case kExport:
      OnExport();
      break;
    case kOk:
      OnSave();
      break;
    case kCancel:
    case kClose:
      OnDiscard();
      break;
    case kSizeSwitch:
      ToggleSize();
      break;
    default:
      break;
  }
}

}  // namespace tavix
