/*
 * Shows the core's recent alarms as a list, narrowed by a row of kind buttons and a device combo
 * box. Everything runs through Refresh: a kind button, a device choice, the showing of the window
 * and each timer tick all end there. It brings the device box up to date, queries the core with
 * the chosen kind and device, and has FillRows write the rows. The timer runs only between
 * showEvent and hideEvent. filling_ is above zero while the code itself changes the device box, so
 * that such changes start no refresh.
 */
#include "View/alarms/CDeviceAlarmPopupDlg.h"

#include <QPalette>
#include <QAbstractButton>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QShowEvent>
#include <QTimerEvent>
#include <algorithm>
#include <array>

#include "config/CClientConfig.h"
#include "core/IAlarmPopupCore.h"
#include "platform/Clock.h"
#include "ui/CCtrlColorChange.h"
#include "ui/ControlUtils.h"
#include "ui/ResizeLayout.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using PopupDlg = CDeviceAlarmPopupDlg;
using ui::CtrlKind;
using ui::CtrlStyle;

// The position in this array is the filter index: button kFirstKind + i shows text i, and a click
// on it calls Refresh(i). The order must therefore match what AlarmPopupRows::SelectorOf expects.
constexpr std::array<const char*, AlarmPopupRows::kFilterCount> kKindTexts = {
    "All Alarms", "Outer Alarm", "Motion Detect", "Video Lost", "Video Cover", "Other Alarms"};

// Pixel layout of the controls inside the skin's window.
constexpr int kListLeft = 18, kListTop = 75, kListRight = 18, kListBottom = 20;
// The kind buttons start 30 pixels above the list and end 8 above it, so they are 22 high, at y 45
// to 67 for a list top of 75.
constexpr int kKindWidth = 100, kKindGap = 1, kKindAbove = 30, kKindBelow = 8, kDeviceWidth = 150;

constexpr int kBandRole = Qt::UserRole + 8;  // the row's day band, on column 0

// A COLORREF keeps red in its lowest byte, so 0x0000FF is red; taking the parts one by one avoids
// the swapped red and blue that passing the number straight to QColor would give.
QColor Colour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Draws a row as the list colours say: the selection colours for the selected row, else
// the band's pair; each text on one line inset by 5 pixels, and the grid lines.
class BandDelegate : public QStyledItemDelegate {
 public:
  BandDelegate(const SkinListViewColors& colours, QObject* parent) : QStyledItemDelegate(parent), colours_(colours) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    // FillRows stores the band on column 0 only, so the other cells of the row must look it up
    // there. A missing value counts as the first band.
    const QVariant band = index.siblingAtColumn(0).data(kBandRole);
    const bool second = band.isValid() && band.toLongLong() != 0;
    const COLORREF back = selected ? colours_.ListView_ColorSelBack
                                   : second ? colours_.ListView_ColorRow_2_Back : colours_.ListView_ColorRow_1_Back;
    const COLORREF text = selected ? colours_.ListView_ColorSelText
                                   : second ? colours_.ListView_ColorRow_2_Text : colours_.ListView_ColorRow_1_Text;
    painter->save();
    painter->fillRect(option.rect, Colour(back));
    painter->setPen(Colour(text));
    // Only the horizontal part of the column's alignment is kept. Without one the value is 0,
    // which draws at the left.
    const int align = (index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    const QRect inner = option.rect.adjusted(5, 0, -5, 0);
    painter->drawText(inner, align | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, inner.width()));
    painter->setPen(QColor(200, 200, 200));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
  }

 private:
  // A copy, so the delegate does not depend on the life of the object it was given; later changes
  // to the configured colours do not reach it.
  SkinListViewColors colours_;
};

ui::DialogTemplate PopupTemplate() {
  ui::DialogTemplate t;
  t.caption = "Alarm Information";
  t.cx = 500;
  t.cy = 260;
  auto& c = t.controls;
  c.push_back({PopupDlg::kList, CtrlKind::ReportList, "", 12, 50, 476, 200, 0});
  for (int i = 0; i < AlarmPopupRows::kFilterCount; ++i) {
    c.push_back({PopupDlg::kFirstKind + i, CtrlKind::PushButton, kKindTexts[static_cast<size_t>(i)], 12 + i * 66, 34, 65, 14, 0});
  }
  c.push_back({PopupDlg::kDevices, CtrlKind::ComboDropList, "", 388, 34, 100, 120, CtrlStyle::NoTranslate});
  return t;
}

}  // namespace

// Builds the controls first, then binds the skin, then lays out. RecordLayout must follow
// LayOutInside and the skin, since it takes the window's current size as its base.
CDeviceAlarmPopupDlg::CDeviceAlarmPopupDlg(IAlarmPopupCore& core, CClientConfig& config, QWidget* parent)
    : CSkinDialog(PopupTemplate(), parent), core_(core), config_(config) {
  setObjectName(QStringLiteral("CDeviceAlarmPopupDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  SetResizableTitleStrip(17.5);
  const std::string title = Tr(config_.AlarmPopup.Title.Text.empty() ? "Alarm Information" : config_.AlarmPopup.Title.Text);
  setWindowTitle(QString::fromStdString(title));

  if (ui::ReportListView* list = List()) {
    list->InsertColumn(0, Tr("Serial"), ui::ReportListView::kFormatCenter, 60);
    list->InsertColumn(1, Tr("Time"), ui::ReportListView::kFormatCenter, 140);
    list->InsertColumn(2, Tr("Information"), ui::ReportListView::kFormatLeft, 660);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    const SkinListViewColors& colours = config_.ListViewColors;
    list->setStyleSheet(QStringLiteral("QTreeView { background: %1; }").arg(Colour(colours.ListView_ColorBack).name()));
    list->setItemDelegate(new BandDelegate(colours, list));
  }
  for (int i = 0; i < AlarmPopupRows::kFilterCount; ++i) {
    if (auto* button = Item<QAbstractButton>(kFirstKind + i)) button->setCheckable(true);
  }
  if (auto* devices = Item<QComboBox>(kDevices)) {
    // The activated signal comes from a user's choice, not from setCurrentIndex; the filling_ test
    // also covers changes made by the code.
    QObject::connect(devices, &QComboBox::activated, this, [this] {
      if (filling_ == 0) Refresh(filter_);
    });
  }

  BindSkin(skin_, config_.AlarmPopup.MainSettings);
  // Rows without colours of their own are written in the text that suits the list's ground.
  if (ui::ReportListView* list = List()) {
    const QColor ground = Colour(config_.ListViewColors.ListView_ColorBack);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, ground);
    palette.setColor(QPalette::Text, CCtrlColorChange::TextOn(ground));
    list->setPalette(palette);
  }
  skin_.title.SetText(title);
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  LayOutInside();
  RecordLayout(ResizeInfo());
  SetDraggable(true);
  SetDragMargins(30, 10, 10, 10);
  ResetDevices();
  Refresh(filter_);
  hide();
}

CDeviceAlarmPopupDlg::~CDeviceAlarmPopupDlg() = default;

// The list is cleared first, so a repeated call does not add the same controls twice.
void CDeviceAlarmPopupDlg::RecordLayout(CWndResizeInfo& layout) {
  layout.items.clear();
  layout.baseWidth = width();
  layout.baseHeight = height();
  for (int id : {kClose, kSizeSwitch}) AddResizeItemById(this, id, 1, 0, 0, 1, 0, 0, layout.items);
}

void CDeviceAlarmPopupDlg::LayOutInside() {
  QWidget* list = GetDlgItem(kList);
  if (!list) return;
  // A QRect made from two points includes both corners, hence the - 1. A window 500 wide gives x
  // 18 to 481, a width of 464.
  const QRect rect(QPoint(kListLeft, kListTop), QPoint(width() - kListRight - 1, height() - kListBottom - 1));
  list->setGeometry(rect);
  const int top = rect.top() - kKindAbove;
  const int height = kKindAbove - kKindBelow;
  // A narrow window narrows the buttons so that they stay clear of the device list.
  const int room = (rect.width() - kDeviceWidth - 8) / AlarmPopupRows::kFilterCount - kKindGap;
  // For a list 464 wide and six kinds: (464 - 150 - 8) / 6 - 1 = 50, so each button is 50 wide.
  // The result stays between 40 and 100.
  const int kindWidth = std::clamp(room, 40, kKindWidth);
  for (int i = 0; i < AlarmPopupRows::kFilterCount; ++i) {
    if (QWidget* button = GetDlgItem(kFirstKind + i)) {
      button->setGeometry(rect.left() + i * (kindWidth + kKindGap), top, kindWidth, height);
    }
  }
  if (QWidget* devices = GetDlgItem(kDevices)) devices->setGeometry(rect.right() + 1 - kDeviceWidth, top, kDeviceWidth, height);
}

ui::ReportListView* CDeviceAlarmPopupDlg::List() const { return Item<ui::ReportListView>(kList); }

// 0 stands for all devices: it is the data of the box's first entry and also the answer when
// nothing is selected.
int CDeviceAlarmPopupDlg::SelectedDeviceId() const {
  const auto* devices = Item<QComboBox>(kDevices);
  return devices && devices->currentIndex() >= 0 ? devices->currentData().toInt() : 0;
}

std::vector<int> CDeviceAlarmPopupDlg::DayGroups() const {
  std::vector<int> groups;
  const ui::ReportListView* list = List();
  for (int r = 0; list && r < list->GetItemCount(); ++r) groups.push_back(static_cast<int>(list->GetItemData(r)));
  return groups;
}

// Leaves just the "All Device" entry, selected. SyncDevices relies on that entry being at index 0.
void CDeviceAlarmPopupDlg::ResetDevices() {
  auto* devices = Item<QComboBox>(kDevices);
  if (!devices) return;
  ++filling_;
  devices->clear();
  devices->addItem(QString::fromStdString(Tr("All Device")), 0);
  devices->setCurrentIndex(0);
  --filling_;
}

// Entries from index 1 on are the devices; index 0 is left alone throughout.
void CDeviceAlarmPopupDlg::SyncDevices() {
  auto* devices = Item<QComboBox>(kDevices);
  if (!devices) return;
  int selected = SelectedDeviceId();
  std::vector<AlarmPopupRows::DeviceItem> listed;
  for (int i = 1; i < devices->count(); ++i) {
    listed.push_back({devices->itemData(i).toInt(), devices->itemText(i).toStdString()});
  }
  std::vector<DeviceInfo> loggedIn;
  core_.ListLoggedInDevices(loggedIn);
  const std::vector<AlarmPopupRows::DeviceItem> next = AlarmPopupRows::SyncDevices(listed, loggedIn, selected);
  // With nothing changed the box is not touched, so the regular refresh does not disturb a user
  // who has it open.
  if (next == listed && selected == SelectedDeviceId()) return;
  ++filling_;
  while (devices->count() > 1) devices->removeItem(devices->count() - 1);
  // A selected device that is no longer in the new list leaves this at 0, which falls back to all
  // devices.
  int at = 0;
  for (const AlarmPopupRows::DeviceItem& item : next) {
    devices->addItem(QString::fromStdString(item.title), item.id);
    if (item.id == selected) at = devices->count() - 1;
  }
  devices->setCurrentIndex(at);
  FitComboDropWidth(devices);
  --filling_;
}

// An index out of range means filter 0. The devices are synchronised before the query because the
// query uses the selected device, which that step can change.
void CDeviceAlarmPopupDlg::Refresh(int filterIndex) {
  if (filterIndex < 0 || filterIndex >= AlarmPopupRows::kFilterCount) filterIndex = 0;
  SyncDevices();
  // Also checks the current button again: being checkable, it switches itself off when clicked a
  // second time.
  for (int i = 0; i < AlarmPopupRows::kFilterCount; ++i) CheckDlgButton(kFirstKind + i, i == filterIndex ? 1 : 0);
  filter_ = filterIndex;
  std::vector<AlarmInfoRecord> records;
  core_.QueryRecentAlarms(AlarmPopupRows::SelectorOf(filter_), SelectedDeviceId(), records);
  FillRows(AlarmPopupRows::RowsOf(records, platform::WallTime()));
}

// New rows go in blank at the top and push the existing items down; then every row is rewritten
// from the data, so no old text remains. Going from 3 to 5 records inserts two items, while going
// from 5 to 3 rebuilds the list.
void CDeviceAlarmPopupDlg::FillRows(const std::vector<AlarmPopupRows::Row>& rows) {
  ui::ReportListView* list = List();
  if (!list) return;
  list->setUpdatesEnabled(false);
  const int count = static_cast<int>(rows.size());
  // Rows are kept while the list only grows; a shorter list is built anew.
  if (list->GetItemCount() > count) list->DeleteAllItems();
  while (list->GetItemCount() < count) list->InsertItem(0, "");
  for (int r = 0; r < count; ++r) {
    const AlarmPopupRows::Row& row = rows[static_cast<size_t>(r)];
    QTreeWidgetItem* item = list->topLevelItem(r);
    item->setText(0, QString::number(row.serial));
    item->setText(1, QString::fromStdString(row.time));
    item->setText(2, QString::fromStdString(row.information));
    // The day group is stored twice: under this role for the delegate's colours, and as item data
    // for DayGroups.
    item->setData(0, kBandRole, row.dayGroup);
    list->SetItemData(r, row.dayGroup);
  }
  list->setUpdatesEnabled(true);
}

void CDeviceAlarmPopupDlg::OnTimer(int id) {
  if (id == kRefreshTimer && isVisible()) Refresh(filter_);
}

void CDeviceAlarmPopupDlg::OnCommand(int id, int code) {
  if (id >= kFirstKind && id < kFirstKind + AlarmPopupRows::kFilterCount) {
    if (code == kClicked) Refresh(id - kFirstKind);
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kClose: EndDialog(QDialog::Rejected); break;
    case kSizeSwitch: ToggleSize(); break;
    default: break;
  }
}

// Each showing starts again with all devices but keeps the last kind filter.
void CDeviceAlarmPopupDlg::showEvent(QShowEvent* event) {
  CSkinDialog::showEvent(event);
  ResetDevices();
  Refresh(filter_);
  // The setting is in seconds and the timer takes milliseconds: 5 gives 5000. Zero or a negative
  // value counts as 1 second, which prevents a timer that fires without pause.
  periodMs_ = std::max(config_.AlarmRecRefashInterval, 1) * 1000;
  timer_.start(periodMs_, this);
}

void CDeviceAlarmPopupDlg::hideEvent(QHideEvent* event) {
  timer_.stop();
  CSkinDialog::hideEvent(event);
}

// Ticks of other timers on this object must go on to the base class.
void CDeviceAlarmPopupDlg::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_.timerId()) {
    OnTimer(kRefreshTimer);
    return;
  }
  CSkinDialog::timerEvent(event);
}

}  // namespace tavix
