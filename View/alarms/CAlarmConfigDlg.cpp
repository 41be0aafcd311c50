/*
 * Runs the alarm settings dialog, whose four pages lie on the same area while the tab decides
 * which one is visible. Edits stay in the pages' own stores until SaveAll passes three of them to
 * the core and has the output page save itself. ReloadPages and CancelChanges go the other way and
 * fill the pages from the core. Export and import move the visible page's data to or from a chosen
 * file. Showing and hiding the dialog also refreshes the arm page and the alarm-handling box.
 */
#include "View/alarms/CAlarmConfigDlg.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTabBar>

#include "core/alarms/AlarmConfigTexts.h"
#include "View/alarms/CAlarmEnablePage.h"
#include "View/alarms/CAlarmGlobalPage.h"
#include "View/alarms/CAlarmLinkPage.h"
#include "View/alarms/CAlarmOutputDlg.h"
#include "View/alarms/IAlarmConfigHost.h"
#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "core/IAlarmConfigCore.h"
#include "platform/MessageBox.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ModalService.h"

namespace tavix {
namespace {

using D = CAlarmConfigDlg;
using ui::CtrlKind;
using ui::CtrlStyle;

constexpr const char* kXmlFilter = "XML Files (*.xml) | *.xml|";

// The questions are indexed by page number, so the table must keep the order of the Page enum.
// VisiblePage gives 0 to 3, which keeps the index inside the four entries.
struct PageTexts {
  const char* exportQuestion;
  const char* importQuestion;
};
constexpr std::array<PageTexts, 4> kPageTexts = {{
    {"Export Alarm Global XML File?", "Import Alarm Global  XML File?"},
    {"Export Alarm Add/Remove Defend XML File?", "Import Alarm Add/Remove Defend  XML File?"},
    {"Export Alarm Linkage Strategy XML File?", "Import Alarm Linkage Strategy  XML File?"},
    {"Export Alarm Information Output Configuration to XML File?",
     "Import Alarm Information Output Configuration from XML File?"},
}};

// The constructor moves the tab bar, the check box and Apply, OK and Cancel, so their positions
// here do not last, though the button sizes do. Import and Export start hidden and are not moved
// there.
ui::DialogTemplate ConfigTemplate() {
  ui::DialogTemplate t;
  t.caption = "";
  t.cx = 620;
  t.cy = 370;
  auto& c = t.controls;
  c.push_back({D::kTabs, CtrlKind::Tab, "", 8, 22, 600, 16, 0});
  c.push_back({D::kAlarmDefend, CtrlKind::CheckBox, "Alarm Defend Enable", 10, 350, 120, 10, 0});
  c.push_back({D::kImport, CtrlKind::PushButton, "Import", 300, 348, 50, 14, CtrlStyle::Hidden});
  c.push_back({D::kExport, CtrlKind::PushButton, "Export", 356, 348, 50, 14, CtrlStyle::Hidden});
  c.push_back({D::kApply, CtrlKind::PushButton, "Apply", 430, 348, 50, 14, 0});
  c.push_back({D::kOk, CtrlKind::PushButton, "OK", 486, 348, 50, 14, 0});
  c.push_back({D::kCancel, CtrlKind::PushButton, "Cancel", 542, 348, 50, 14, 0});
  return t;
}

}  // namespace

CAlarmConfigDlg::CAlarmConfigDlg(IAlarmConfigCore& core, IAlarmOutputRules& outputRules, CClientConfig& config,
                                 QWidget* parent, IAlarmConfigHost* host)
    : CSkinDialog(ConfigTemplate(), parent), core_(core), config_(config), host_(host) {
  setObjectName(QStringLiteral("CAlarmConfigDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  global_ = new CAlarmGlobalPage(core_, outputRules, config_, this);
  enable_ = new CAlarmEnablePage(core_, config_, this);
  link_ = new CAlarmLinkPage(core_, config_, this);
  output_ = new CAlarmOutputDlg(core_, config_, this, host_);
  auto* tabs = Item<QTabBar>(kTabs);
  tabs->addTab(QString::fromStdString(Tr("GlobalConfig")));
  tabs->addTab(QString::fromStdString(Tr("Add/RemoveDefend")));
  tabs->addTab(QString::fromStdString(Tr("LinkageStrategy")));
  // The output page exists even when its tab is not added, so saving, cancelling and reloading can
  // use output_ without a check.
  if (config_.Tavix_ShowAlarmInfoOutputDlg == 1) tabs->addTab(QString::fromStdString(Tr("Alarm Information Output")));

  const std::string title = Tr(config_.AlarmConfig.Title.Text);
  setWindowTitle(QString::fromStdString(title));
  BindSkin(skin_, config_.AlarmConfig.MainSettings);
  skin_.title.SetText(title);

  // The tab bar under the title strip, the pages under it, the buttons at the bottom.
  const int w = width();
  const int h = height();
  tabs->setGeometry(12, 34, w - 24, tabs->sizeHint().height());
  const int top = tabs->geometry().bottom() + 1;
  const int bottom = h - 44;
  // The list needs a single element type, so the page pointers are cast to their common base.
  for (ui::CTemplatePage* page : {static_cast<ui::CTemplatePage*>(global_), static_cast<ui::CTemplatePage*>(enable_),
                                  static_cast<ui::CTemplatePage*>(link_), static_cast<ui::CTemplatePage*>(output_)}) {
    page->move(12, top);
    page->FitTo(QSize(w - 24, bottom - top));
    page->setAutoFillBackground(false);
  }
  // Places the buttons from right to left with gaps of 10 pixels. With buttons 80 wide, Cancel
  // goes to w - 96 and OK to w - 186, then Apply to the left of it.
  int x = w - 16;
  for (int id : {kCancel, kOk, kApply}) {
    QWidget* button = GetDlgItem(id);
    x -= button->width();
    button->move(x, h - 36);
    x -= 10;
  }
  if (QWidget* box = GetDlgItem(kAlarmDefend)) box->move(18, h - 34);
  ShowPage(kGlobal);
  // Centres the dialog in the screen area left free by task bars; with no screen at all it stays
  // where it is.
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(w / 2, h / 2));
  }
  SetDraggable(true);
  SetDragMargins(30, 10, 10, 10);
  // Connected after the tabs were added, because adding the first tab already emits
  // currentChanged. From here on a tab click reaches ShowPage with its index.
  QObject::connect(tabs, &QTabBar::currentChanged, this, [this](int index) { ShowPage(index); });
  hide();
}

CAlarmConfigDlg::~CAlarmConfigDlg() = default;

QWidget* CAlarmConfigDlg::PageWidget(int page) const {
  switch (page) {
    case kEnable: return enable_;
    case kLink: return link_;
    case kOutput: return output_;
    default: return global_;
  }
}

// A number outside the four pages shows the global page. The tab bar follows only if it has that
// tab: with three tabs, page 3 becomes visible and the bar keeps its current tab.
void CAlarmConfigDlg::ShowPage(int tab) {
  const int page = tab >= kGlobal && tab <= kOutput ? tab : kGlobal;
  for (int p = kGlobal; p <= kOutput; ++p) PageWidget(p)->setVisible(p == page);
  if (auto* tabs = Item<QTabBar>(kTabs); tabs && tabs->currentIndex() != page && page < tabs->count()) {
    // Without the block, setting the index would emit currentChanged and call ShowPage a second
    // time.
    const QSignalBlocker block(tabs);
    tabs->setCurrentIndex(page);
  }
}

int CAlarmConfigDlg::CurrentPage() const { return VisiblePage(); }

// Asks whether a page would show if the dialog did, so the answer also holds while the dialog is
// hidden. A plain isVisible would then be false for the four pages and give the global page.
int CAlarmConfigDlg::VisiblePage() const {
  for (int p = kGlobal; p <= kOutput; ++p) {
    if (PageWidget(p)->isVisibleTo(this)) return p;
  }
  return kGlobal;
}

// The device list is filled before the arm page reloads, because that reload picks a row from the
// list and shows its device.
void CAlarmConfigDlg::ReloadPages() {
  global_->Reload(1);
  enable_->FillDeviceList();
  enable_->Reload(1);
  link_->RefreshTree();
  link_->Reload(1);
  output_->LoadConfig(0, std::string());
}

void CAlarmConfigDlg::SelectLinkSource(int tab, int deviceId, int index, int kind) {
  if (tab < 0 || tab > 2) tab = 0;
  ShowPage(tab);
  // The source is selected on the linkage page even when tab 0 or 1 is the one shown.
  link_->SelectSource(deviceId, index, kind);
}

void CAlarmConfigDlg::CancelChanges() {
  global_->Reload(1);
  enable_->Reload(1);
  link_->Reload(1);
  output_->LoadConfig(0, std::string());  // the output page's edits go too
  hide();
}

// The right is checked before anything is handed over, so a refusal leaves the core's stores and
// the alarm-handling switch as they were.
int CAlarmConfigDlg::SaveAll() {
  if (!HasRight(RIGHT_ALARM_CONFIG)) {
    ShowMessage(Tr(alarmtexts::kNoRight), platform::MB_ICONINFORMATION);
    return -2;
  }
  bool failed = core_.SaveAlarmConfigStores(global_->Store(), enable_->Store(), link_->Store()) != 0;
  core_.SetAlarmHandling(IsDlgButtonChecked(kAlarmDefend) ? 1 : 0);
  // The call stands before "|| failed" so that it runs even after an earlier failure. If the
  // stores could not be saved, the output page and the link video output still get their turn, and
  // one message covers them together.
  failed = output_->SaveConfig(std::string()) != 0 || failed;
  failed = global_->ApplyLinkVideoOutput() != 0 || failed;
  if (failed) {
    ShowMessage(Tr(alarmtexts::kSaveFailed), platform::MB_ICONINFORMATION);
    return -1;
  }
  return 0;
}

int CAlarmConfigDlg::OnApply() {
  const int result = SaveAll();
  if (result == 0 && host_) {
    host_->PopupNotice(Tr("Prompt:"), Tr(config_.AlarmConfig.Title.Text) + " " + Tr("Save succeed!"));
  }
  return result;
}

int CAlarmConfigDlg::OnOkButton() {
  const int result = OnApply();
  if (result == 0) hide();
  return result;
}

bool CAlarmConfigDlg::Confirm(const std::string& question, uint32_t icon) {
  return ShowMessage(Tr(question), platform::MB_OKCANCEL | icon) == platform::IDOK;
}

void CAlarmConfigDlg::ExportPage() {
  // The page number is taken once, before the file dialog opens, so the question and the saved
  // store belong to the same page.
  const int page = VisiblePage();
  const ui::FileChoice choice =
      ui::ModalChooseFile(this, false, ui::OFN_OVERWRITEPROMPT | ui::OFN_HIDEREADONLY, kXmlFilter);
  if (!choice.accepted || choice.path.empty()) return;
  if (!Confirm(kPageTexts[static_cast<size_t>(page)].exportQuestion, platform::MB_ICONQUESTION)) return;
  int result = 0;
  switch (page) {
    case kEnable: result = enable_->Store().Save(choice.path); break;
    case kLink: result = link_->Store().Save(choice.path); break;
    case kOutput: result = output_->SaveConfig(choice.path); break;
    default: result = global_->Store().Save(choice.path); break;
  }
  if (result != 0) ShowMessage(Tr(alarmtexts::kExportFailed), platform::MB_ICONINFORMATION);
}

void CAlarmConfigDlg::ImportPage() {
  const int page = VisiblePage();
  const ui::FileChoice choice = ui::ModalChooseFile(
      this, true, ui::OFN_FILEMUSTEXIST | ui::OFN_PATHMUSTEXIST | ui::OFN_HIDEREADONLY | ui::OFN_EXPLORER, kXmlFilter);
  if (!choice.accepted || choice.path.empty()) return;
  const uint32_t icon = page == kOutput ? platform::MB_ICONWARNING : platform::MB_ICONQUESTION;
  if (!Confirm(kPageTexts[static_cast<size_t>(page)].importQuestion, icon)) return;
  // Each store is read into a fresh copy, which replaces the page's only when it loaded.
  int result = 0;
  switch (page) {
    case kEnable: {
      CAlarmEnableConfig loaded;
      result = loaded.Load(choice.path);
      if (result == 0) {
        enable_->Store().CopyFrom(&loaded);
        // Reload(0) redraws the page from the store just imported; Reload(1) would fetch the
        // core's store and overwrite the import.
        enable_->Reload(0);
      }
      break;
    }
    case kLink: {
      CAlarmLinkConfig loaded;
      result = loaded.Load(choice.path);
      if (result == 0) {
        link_->Store().CopyFrom(&loaded);
        link_->Reload(0);
      }
      break;
    }
    // The output page reads the file itself and reports the result; the argument 1 goes with a
    // path, where the reloads from the running system pass 0 and an empty one.
    case kOutput: result = output_->LoadConfig(1, choice.path); break;
    default: {
      CAlarmGlobalConfig loaded;
      result = loaded.Load(choice.path);
      if (result == 0) {
        global_->Store().CopyFrom(&loaded);
        global_->Reload(0);
      }
      break;
    }
  }
  if (result != 0) ShowMessage(Tr(alarmtexts::kImportFailed), platform::MB_ICONINFORMATION);
}

// The arm page takes the core's store again on showing and on hiding, so its unsaved edits do not
// outlast either. The other pages are not reloaded here.
void CAlarmConfigDlg::OnShowChanged(bool shown) {
  enable_->Reload(1);
  CheckDlgButton(kAlarmDefend, core_.AlarmHandling() ? 1 : 0);
  if (shown) ShowPage(kGlobal);
}

void CAlarmConfigDlg::showEvent(QShowEvent* event) {
  CSkinDialog::showEvent(event);
  // Spontaneous events come from the window system, for example on minimizing and restoring.
  // Acting on them would drop the arm page's edits and jump back to the global tab.
  if (!event->spontaneous()) OnShowChanged(true);
}

void CAlarmConfigDlg::hideEvent(QHideEvent* event) {
  CSkinDialog::hideEvent(event);
  if (!event->spontaneous()) OnShowChanged(false);
}

// Left empty so that this route changes nothing; the Cancel button's command goes to CancelChanges
// through OnCommand.
void CAlarmConfigDlg::OnCancel() {}

void CAlarmConfigDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  switch (id) {
    case kApply: OnApply(); break;
    case kOk: OnOkButton(); break;
    case kCancel: CancelChanges(); break;
    case kExport: ExportPage(); break;
    case kImport: ImportPage(); break;
    case kClose: hide(); break;  // keeps the pages' unsaved copies
    case kMinimize: showMinimized(); break;
    default: break;
  }
}

}  // namespace tavix
