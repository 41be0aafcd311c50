/*
 * Shows one row per known device in a list, keeps it up to date by button or timer, and appends
 * what it shows to a text file. The constructor builds the whole window hidden, in an order that
 * matters: lay out for the template, fit to the skin, add the spin, then record the layout again.
 * RefreshReport merges the core's device records into the rows by device id, with cell texts made
 * by devhealth::MakeRow; ExportReport reads those cells back, so it writes the last refresh and
 * not the present state. The auto-refresh flag, the interval and the timer are shared by the check
 * box, the spin and OnTimer, and outlive hiding.
 */
#include "View/devices/CDevHealthDlg.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "View/devices/CDevHealthDlgText.h"
#include "config/CClientConfig.h"
#include "core/IDevicesCore.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "ui/ResizeLayout.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/IModalService.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/ReportListView.h"

namespace tavix {

namespace {

using ui::CtrlKind;
using ui::CtrlStyle;
using C = CDevHealthDlg;

ui::DialogTemplate MakeTemplate() {
  ui::DialogTemplate t;
  t.caption = "Health Report";
  t.cx = 565;
  t.cy = 395;
  auto& c = t.controls;
  c.push_back({C::kGroup, CtrlKind::GroupBox, "Device Information List", 7, 24, 551, 328, 0});
  c.push_back({C::kList, CtrlKind::ReportList, "", 13, 36, 539, 310, 0});
  c.push_back({C::kAutoRefresh, CtrlKind::CheckBox, "Auto Refresh", 7, 360, 64, 12, 0});
  c.push_back({C::kIntervalLabel, CtrlKind::Static, "Interval:", 74, 362, 34, 10, 0});
  // Read-only, so the number changes through the spin alone, which keeps it in range. The "15"
  // equals kMinInterval, the starting value of interval_.
  c.push_back({C::kInterval, CtrlKind::Edit, "15", 110, 360, 26, 12, CtrlStyle::ReadOnly | CtrlStyle::Number | CtrlStyle::NoTranslate});
  c.push_back({C::kSecond, CtrlKind::Static, "Second", 150, 362, 30, 10, 0});
  c.push_back({C::kRefresh, CtrlKind::PushButton, "Refresh", 186, 358, 56, 16, 0});
  c.push_back({C::kExport, CtrlKind::PushButton, "Export", 248, 358, 56, 16, 0});
  c.push_back({C::kExit, CtrlKind::PushButton, "Exit", 502, 358, 56, 16, 0});
  // Left empty here: the legend is put together from translated words in the constructor and set
  // by PushControls.
  c.push_back({C::kLegend, CtrlKind::Static, "", 7, 380, 551, 10, CtrlStyle::NoTranslate});
  return t;
}

// The up-down buttons beside the interval.
class SpinButtons : public QWidget {
 public:
  // Each button holds its own copy of the callback and its step of +1 or -1. No range is checked
  // here; OnSpinStep does that.
  SpinButtons(QWidget* parent, std::function<void(int)> step) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int s : {1, -1}) {
      auto* button = new QToolButton(this);
      button->setArrowType(s > 0 ? Qt::UpArrow : Qt::DownArrow);
      button->setObjectName(s > 0 ? QStringLiteral("up") : QStringLiteral("down"));
      button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      QObject::connect(button, &QToolButton::clicked, this, [step, s] { step(s); });
      layout->addWidget(button);
    }
  }
};

// A null heading marks the column whose title is built by RecordStateHeader when the columns are
// inserted.
struct Column {
  const char* heading;
  int width;
};
// The position is the contract: column n shows RowTexts::cells[n], and ExportReport picks its
// texts by the same numbers. Moving a column means changing MakeRow and the export table too.
constexpr std::array<Column, 12> kColumns{{{"No.", 50},
                                           {"Device Name", 100},
                                           {"Desc", 100},
                                           {"Device IP", 100},
                                           {"Login", 50},
                                           {nullptr, 550},
                                           {"HardDisk", 150},
                                           {"Storage(MB)", 100},
                                           {"Outer Alarm", 250},
                                           {"Motion Detect", 250},
                                           {"Video Lost", 250},
                                           {"Video Cover", 250}}};

}  // namespace

CDevHealthDlg::CDevHealthDlg(IDevicesCore& core, CClientConfig& config, IDevHealthHost* host, QWidget* parent)
    : CSkinDialog(MakeTemplate(), parent), core_(core), config_(config), host_(host) {
  setObjectName(QStringLiteral("CDevHealthDlg"));
  SetResizableTitleStrip(17.5);
  setWindowTitle(QString::fromStdString(Tr("Health Report")));
  // The controls are laid out for the template's size, then fitted to the skin's.
  CWndResizeInfo fit;
  // Taken before the skin is bound, so that fit holds the template's size while width() and
  // height() below give the skin's. The spin does not exist yet and is placed later, beside the
  // edit that has already been fitted.
  RecordLayout(fit);
  BindSkin(skin_, config_.DevHealth.MainSettings);
  ApplyResizeLayout(this, fit.baseWidth, fit.baseHeight, width(), height(), fit.items);
  skin_.title.SetText(Tr("Health Report"));
  // The window is centred in the screen's usable area, with the primary screen as fallback;
  // without a screen it stays where it is.
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }

  // The spin sits at the right edge of the interval box.
  if (QWidget* edit = GetDlgItem(kInterval)) {
    auto* spin = new SpinButtons(this, [this](int step) { OnSpinStep(step); });
    const QRect r = edit->geometry();
    // QRect::right() is the last pixel inside, hence the + 1. The width is three quarters of the
    // height but at least 12: a height of 20 gives 15, a height of 14 gives 10 and so 12.
    spin->setGeometry(r.right() + 1, r.top(), std::max(12, r.height() * 3 / 4), r.height());
    // The id lets EnableItem and RecordLayout find the spin like a template control.
    TagControl(spin, kSpin);
    spin->show();
  }

  timer_.setTimerType(Qt::CoarseTimer);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  // Run once the spin exists, so that the spin and the timer agree with the check box from the
  // start.
  OnAutoRefresh();

  if (auto* list = List()) {
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setRootIsDecorated(false);
    list->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #c0c0c0; border-bottom: 1px solid #c0c0c0; }"));
    while (list->GetColumnCount() > 0) list->DeleteColumn(0);
    for (size_t i = 0; i < kColumns.size(); ++i) {
      const std::string heading = kColumns[i].heading ? Tr(kColumns[i].heading) : devhealth::RecordStateHeader(Tr);
      list->InsertColumn(static_cast<int>(i), heading, ui::ReportListView::kFormatLeft, kColumns[i].width);
    }
  }
  legend_ = devhealth::Legend(Tr);

  // Recorded again at the skin's size and now with the spin, as the base for later resizing.
  // Keeping the first record would measure from the template's size.
  RecordLayout(ResizeInfo());
  SetDraggable(true);
  SetDragMargins(30, 10, 10, 10);
  // Must follow the building of legend_, as it copies that text into the control.
  PushControls();
  hide();
}

CDevHealthDlg::~CDevHealthDlg() { timer_.stop(); }

// Starts from an empty item list, so it can be called again for a new base size without doubling
// entries.
void CDevHealthDlg::RecordLayout(CWndResizeInfo& layout) {
  layout.items.clear();
  layout.baseWidth = width();
  layout.baseHeight = height();
  for (int id : {kClose, kSizeSwitch}) AddResizeItemById(this, id, 1, 0, 0, 1, 0, 0, layout.items);
  for (int id : {kList, kGroup}) AddResizeItemById(this, id, 1, 1, 1, 1, 0, 0, layout.items);
  for (int id : {kAutoRefresh, kIntervalLabel, kInterval, kSpin, kSecond, kRefresh, kExport}) {
    AddResizeItemById(this, id, 0, 1, 1, 0, 0, 0, layout.items);
  }
  AddResizeItemById(this, kExit, 0, 1, 0, 1, 0, 0, layout.items);
  AddResizeItemById(this, kLegend, 0, 1, 1, 1, 0, 0, layout.items);
}

ui::ReportListView* CDevHealthDlg::List() const { return Item<ui::ReportListView>(kList); }

void CDevHealthDlg::ReadControls() { autoRefresh_ = IsDlgButtonChecked(kAutoRefresh) != 0 ? 1 : 0; }

void CDevHealthDlg::PushControls() {
  CheckDlgButton(kAutoRefresh, autoRefresh_);
  SetDlgItemInt(kInterval, interval_);
  SetItemText(kLegend, legend_);
}

// Works in three passes: update or append a row for each device, delete the rows of devices that
// are gone, then number what is left. Existing rows are rewritten in place and not rebuilt, so a
// device keeps its row between refreshes. The result is 0 even when there is no list.
int CDevHealthDlg::RefreshReport() {
  ui::ReportListView* list = List();
  if (!list) return 0;
  std::vector<DeviceInfo> devices;
  core_.ListDevices(devices);
  std::set<intptr_t> seen;
  // Painting is held back until the last pass, so half-updated rows are not drawn. A return added
  // in between must switch it on again.
  list->setUpdatesEnabled(false);
  for (const DeviceInfo& device : devices) {
    const intptr_t key = device.id;
    seen.insert(key);
    int row = -1;
    for (int r = 0; r < list->GetItemCount() && row < 0; ++r) {
      if (list->GetItemData(r) == key) row = r;
    }
    if (row < 0) {
      row = list->InsertItem(list->GetItemCount(), "");
      list->SetItemData(row, key);
    }
    const devhealth::RowTexts texts = devhealth::MakeRow(device, Tr);
    // Column 0 waits for the numbering pass. Empty cells are written too, which clears the old
    // states of a device that has logged out.
    for (int c = 1; c < 12; ++c) list->SetItemText(row, c, texts.cells[c]);
  }
  // Runs from the end because a deletion moves the later rows up by one: after deleting row 2 of
  // 5, old row 3 sits at 2, and it has already been checked.
  for (int r = list->GetItemCount() - 1; r >= 0; --r) {
    if (seen.count(list->GetItemData(r)) == 0) list->DeleteItem(r);
  }
  // Numbers follow the final positions: if the second of three rows was deleted, the remaining two
  // show 1 and 2.
  for (int r = 0; r < list->GetItemCount(); ++r) list->SetItemText(r, 0, std::to_string(r + 1));
  list->setUpdatesEnabled(true);
  return 0;
}

int CDevHealthDlg::ExportReport() {
  if (ShowMessage(Tr("Export device Report?"), platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK) {
    return 1;
  }
  const ui::FileChoice choice =
      ui::ModalChooseFile(this, false, ui::OFN_OVERWRITEPROMPT, Tr("Txt File") + "(*.txt)|*.txt|");
  // An accepted choice without a path counts as cancelled.
  if (!choice.accepted || choice.path.empty()) return 1;

  // Appended: the overwrite prompt never truncates the file.
  std::ofstream out(choice.path, std::ios::binary | std::ios::app);
  if (!out) return -1;
  std::string text = "------------" + Tr("User") + ":" + core_.CurrentUser().id + " " + Tr("Print Time") +
                     ":" + devhealth::LocalTimeText(platform::WallTime()) + "-------------\r\n";
  // Pairs each line's label with its list column. Columns 1 and 3, name and IP, are missing
  // because they stand in the device's heading line.
  static const std::array<std::pair<const char*, int>, 9> kLines{{{"Desc", 2},
                                                                   {"Login", 4},
                                                                   {"Record State", 5},
                                                                   {"HardDisk", 6},
                                                                   {"Storage(MB)", 7},
                                                                   {"Outer Alarm", 8},
                                                                   {"Motion Detect", 9},
                                                                   {"Video Lost", 10},
                                                                   {"Video Cover", 11}}};
  if (ui::ReportListView* list = List()) {
    for (int i = 0; i < list->GetItemCount(); ++i) {
      text += "===========" + Tr("Device") + std::to_string(i + 1) + "============\r\n";
      text += "********" + Tr("Device name") + ":" + list->GetItemText(i, 1) + " IP:" + list->GetItemText(i, 3) +
              "*****************\r\n";
      for (const auto& [label, column] : kLines) text += Tr(label) + ":" + list->GetItemText(i, column) + "\r\n";
      text += "\r\n\r\n";
    }
  }
  text += std::string(57, '-') + "\r\n\r\n\r\n";
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  // Tested after close(), which flushes, so a write that fails late, on a full disk for example,
  // also gives -1.
  return out ? 0 : -1;
}

// Reads the box first, since the timer and the spin follow autoRefresh_. The first refresh comes
// one full interval after switching on: 15 gives 15000 ms.
void CDevHealthDlg::OnAutoRefresh() {
  ReadControls();
  EnableItem(kRefresh, true);
  EnableItem(kSpin, autoRefresh_ != 0);
  if (autoRefresh_ != 0) {
    timer_.start(interval_ * 1000);
  } else {
    timer_.stop();
  }
}

// A step at a limit returns early, so it does not restart a running countdown. With auto refresh
// off only the number changes, and OnAutoRefresh uses it at the next start.
void CDevHealthDlg::OnSpinStep(int step) {
  if (step == 0 || (step < 0 && interval_ <= kMinInterval) || (step > 0 && interval_ >= kMaxInterval)) return;
  interval_ = std::clamp(interval_ + step, kMinInterval, kMaxInterval);
  SetDlgItemInt(kInterval, interval_);
  // Restarted with the new interval (also while auto refresh is off, as the check box
  // stops it again only when changed).
  if (autoRefresh_ != 0) timer_.start(interval_ * 1000);
}

// Also runs while the window is hidden, because Hide leaves the timer going.
void CDevHealthDlg::OnTimer() { RefreshReport(); }

// The host is told after the window is hidden, so it sees the final state.
void CDevHealthDlg::Hide() {
  hide();
  if (host_) host_->HealthReportHidden();
}

// Differs from OnCancel only in reading the check box before hiding.
void CDevHealthDlg::OnOK() {
  ReadControls();
  Hide();
}

void CDevHealthDlg::OnCancel() { Hide(); }

// The spin has no case here, as its buttons call OnSpinStep directly.
void CDevHealthDlg::OnCommand(int id, int code) {
  switch (id) {
    case kAutoRefresh:
      OnAutoRefresh();
      return;
    case kRefresh:
      RefreshReport();
      return;
    case kExport:
      ExportReport();
      return;
    case kExit:
    case kClose:
      OnCancel();
      return;
    case kSizeSwitch:
      ToggleSize();
      return;
    case kMinimize:
      showMinimized();
      return;
    default:
      CSkinDialog::OnCommand(id, code);
  }
}

}  // namespace tavix
