/*
 * Edits one monitor task in a working copy, task_, which goes to the store only through SaveTask.
 * LoadTask fills the copy and FillFromTask the controls; Add, Update, Delete, Up and Down change
 * the copy first and then have RebuildRows make the rows anew. Each row carries a key of window
 * and position, by which a selected row finds its item again. A camera comes into the fields from
 * a selected row or a drop from the device tree and is held in handDevice_ and handChannel_.
 * UpdateButtons works from that held camera and the selection, so it has to run after either
 * changes.
 */
#include "View/schedules/CTaskEditDlg.h"

#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

#include "View/schedules/SchemeTexts.h"
#include "config/CClientConfig.h"
#include "config/CMonitorSchemeStore.h"
#include "config/OperatorRights.h"
#include "core/IDeviceDirectory.h"
#include "core/schedules/SchemeRunState.h"
#include "platform/AppMessages.h"
#include "platform/MessageBox.h"
#include "ui/CMyTreeCtrl.h"
#include "ui/CSupperEdit.h"
#include "ui/DeviceTreeItemValues.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {

namespace {

namespace T = scheme_texts;
using ui::CtrlKind;
using ui::CtrlStyle;
using EditDlg = CTaskEditDlg;

constexpr int kSplits[] = {1, 4, 6, 7, 8, 9, 13, 16, 20};
// FillWindowNum stops at the first of these above the available window count, so they must stay in
// ascending order.
constexpr int kSquares[] = {25, 36, 49, 64, 81, 100, 121};
// The counts accepted when the configuration fixes the split; a fixed value not listed here
// becomes 4.
constexpr int kFixedSplits[] = {1, 4, 6, 7, 8, 9, 13, 16, 20, 25, 36, 49, 64, 81, 100, 121, 144};
// A row's key is window * 65536 + position. Window 2, position 3 gives 131075; dividing gives back
// 2 and the remainder 3. A position has to stay below 65536 or it would spill into the window
// part.
constexpr int kKeyShift = 65536;

// Field geometry (dialog units) of the edits made by the dialog itself.
struct Box {
  int x, y, cx, cy;
};
constexpr Box kNameBox{52, 30, 120, 12};
constexpr Box kStayBox{58, 66, 36, 12};
constexpr Box kPresetBox{150, 66, 36, 12};

ui::DialogTemplate MakeEditTemplate() {
  ui::DialogTemplate t;
  t.caption = "Edit Task";
  t.cx = 410;
  t.cy = 262;
  auto& c = t.controls;
  c.push_back({0, CtrlKind::Static, "Name:", 10, 32, 40, 10, 0});
  c.push_back({0, CtrlKind::Static, "WindowNum:", 186, 32, 48, 10, 0});
  c.push_back({EditDlg::kWindowNum, CtrlKind::ComboDropList, "", 236, 30, 52, 120, CtrlStyle::NoTranslate});
  c.push_back({0, CtrlKind::Static, "Window:", 300, 32, 36, 10, 0});
  c.push_back({EditDlg::kWindow, CtrlKind::ComboDropList, "", 338, 30, 60, 120, CtrlStyle::NoTranslate});
  c.push_back({0, CtrlKind::Static, "Device:", 10, 50, 40, 10, 0});
  c.push_back({EditDlg::kDevice, CtrlKind::Edit, "", 52, 48, 120, 12, CtrlStyle::ReadOnly});
  c.push_back({0, CtrlKind::Static, "Channel:", 186, 50, 48, 10, 0});
  c.push_back({EditDlg::kChannel, CtrlKind::Edit, "", 236, 48, 162, 12, CtrlStyle::ReadOnly});
  c.push_back({0, CtrlKind::Static, "StayTime(s):", 10, 68, 48, 10, 0});
  c.push_back({0, CtrlKind::Static, "PresetPoint:", 100, 68, 48, 10, 0});
  c.push_back({0, CtrlKind::Static, "StreamType:", 196, 68, 42, 10, 0});
  c.push_back({EditDlg::kStream, CtrlKind::ComboDropList, "", 240, 66, 60, 80, CtrlStyle::NoTranslate});
  c.push_back({EditDlg::kAdd, CtrlKind::PushButton, "Add", 308, 65, 42, 14, CtrlStyle::Disabled});
  c.push_back({EditDlg::kUpdate, CtrlKind::PushButton, "Update", 356, 65, 42, 14, CtrlStyle::Disabled});
  c.push_back({0, CtrlKind::GroupBox, "Monitor Items", 8, 86, 394, 144, 0});
  c.push_back({EditDlg::kList, CtrlKind::ReportList, "", 14, 98, 330, 126, 0});
  c.push_back({EditDlg::kDelete, CtrlKind::PushButton, "Delete", 350, 98, 46, 14, CtrlStyle::Disabled});
  c.push_back({EditDlg::kUp, CtrlKind::PushButton, "Up", 350, 118, 46, 14, CtrlStyle::Disabled});
  c.push_back({EditDlg::kDown, CtrlKind::PushButton, "Down", 350, 138, 46, 14, CtrlStyle::Disabled});
  c.push_back({EditDlg::kOk, CtrlKind::DefPushButton, "OK", 296, 238, 50, 14, 0});
  c.push_back({EditDlg::kCancel, CtrlKind::PushButton, "Cancel", 352, 238, 50, 14, 0});
  return t;
}

// The format comes from translated text and must read its values as long. A format using fewer
// than three values is fine, since printf ignores the rest; the result is cut at 255 bytes.
std::string Format3(const char* format, long a, long b, long c) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// Dialog units depend on the font, so the pixel rectangle is worked out from the dialog's own
// font. The tag gives the edit a control id like those of the template's controls.
CSupperEdit* MakeEdit(CSkinDialog* dialog, const Box& box, int id) {
  auto* edit = new CSupperEdit(dialog);
  edit->setGeometry(ui::DluToPixels(ui::DluBaseOf(dialog->font()), box.x, box.y, box.cx, box.cy));
  ui::CDialogControls::TagControl(edit, id);
  return edit;
}

// Returns -1 for a missing box or an index outside it, which lets callers pass "no selection"
// straight through and test one value.
int ComboData(QComboBox* combo, int index) {
  if (!combo || index < 0 || index >= combo->count()) return -1;
  return combo->itemData(index).toInt();
}

}  // namespace

CTaskEditDlg::CTaskEditDlg(CMonitorSchemeStore& store, IDeviceDirectory& devices, CClientConfig& config,
                           const SchemeRunState& run, QWidget* parent)
    : CSkinDialog(MakeEditTemplate(), parent), store_(store), devices_(devices), config_(config), run_(run) {
  setObjectName(QStringLiteral("CTaskEditDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  setWindowFlag(Qt::Window, true);
  // Channels dragged from the device tree onto the Device or Channel field come here.
  setProperty(CMyTreeCtrl::kTakesChannels, true);
  const QSize wanted = size();
  BindSkin(skin_, config_.TaskEdit.MainSettings);
  const int skinWidth = width();
  // Binding the skin may leave the dialog smaller than its template, so each side is brought back
  // to at least the template's size. The two skin buttons then move right by the gained width:
  // from 500 to 620 pixels they move 120 and keep their distance from the right edge.
  resize(std::max(width(), wanted.width()), std::max(height(), wanted.height()));
  if (width() > skinWidth) {
    for (CxSkinButton* b : {&skin_.close, &skin_.second}) b->move(b->x() + width() - skinWidth, b->y());
  }
  skin_.title.SetText(Tr(config_.TaskEdit.Title.Text));
  SetDraggable(true);

  name_ = MakeEdit(this, kNameBox, kName);
  name_->SetMaxByteLength(kNameBytes);
  stay_ = MakeEdit(this, kStayBox, kStayTime);
  stay_->SetDefaultText("10");
  stay_->SetAllowChars("1234567890");
  stay_->setMaxLength(5);
  stay_->SetAllowPaste(false);
  stay_->setText(QStringLiteral("10"));
  preset_ = MakeEdit(this, kPresetBox, kPreset);
  preset_->SetAllowChars("1234567890");
  preset_->setMaxLength(3);
  preset_->SetAllowPaste(false);
  preset_->setText(QString::fromStdString(Tr(T::kNoPreset)));
  QObject::connect(preset_, &QLineEdit::textChanged, this, [this] { OnPresetEdited(); });
  // An empty field is allowed while typing; leaving it puts the "no preset" text back.
  preset_->SetFocusLostHandler([this] {
    if (preset_->text().isEmpty()) preset_->setText(QString::fromStdString(Tr(T::kNoPreset)));
  });
  for (QWidget* edit : {static_cast<QWidget*>(name_), static_cast<QWidget*>(stay_), static_cast<QWidget*>(preset_)}) {
    ApplyControlColours(edit);
    edit->show();
  }
  if (QWidget* windowNum = GetDlgItem(kWindowNum)) setTabOrder(name_, windowNum);

  FillWindowNum();
  if (auto* stream = Item<QComboBox>(kStream)) {
    stream->addItem(QString::fromStdString(Tr(T::kMajor)), 0);
    stream->addItem(QString::fromStdString(Tr(T::kAccessory)), 1);
    stream->setCurrentIndex(0);
  }
  list_ = Item<ui::ReportListView>(kList);
  if (list_) {
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->InsertColumn(0, Tr(T::kWindow), ui::ReportListView::kFormatCenter, 60);
    list_->InsertColumn(1, Tr(T::kDevice), ui::ReportListView::kFormatCenter, 145);
    list_->InsertColumn(2, Tr(T::kChannel), ui::ReportListView::kFormatCenter, 145);
    list_->InsertColumn(3, Tr("StayTime") + "(s)", ui::ReportListView::kFormatCenter, 145);
    list_->InsertColumn(4, Tr("PresetPoint"), ui::ReportListView::kFormatCenter, 145);
    list_->InsertColumn(5, Tr("StreamType"), ui::ReportListView::kFormatCenter, 145);
    // Rebuilding and selecting by code also raise this signal. filling_ holds it back so that
    // OnRowSelected does not run on a half-filled list.
    QObject::connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
      if (!filling_) OnRowSelected();
    });
  }
  ClearCameraFields();
  hide();
}

CTaskEditDlg::~CTaskEditDlg() = default;

void CTaskEditDlg::FillWindowNum() {
  auto* box = Item<QComboBox>(kWindowNum);
  if (!box) return;
  box->clear();
  // With -1 the operator may choose. If 64 windows are available, the list ends 25, 36, 49, 64.
  // With any other setting the box gets a single entry.
  if (config_.Tavix_WndType == -1) {
    for (int n : kSplits) box->addItem(QString::number(n), n);
    for (int n : kSquares) {
      if (n > devices_.WindowCount()) break;
      box->addItem(QString::number(n), n);
    }
  } else {
    const int fixed = config_.Tavix_WndType;
    const bool known = std::find(std::begin(kFixedSplits), std::end(kFixedSplits), fixed) != std::end(kFixedSplits);
    const int n = known ? fixed : 4;
    box->addItem(QString::number(n), n);
  }
  box->setCurrentIndex(0);
}

// Each entry's index equals its zero-based window number, which lets other methods select a window
// by number. A keep value outside the new range falls back to the first window, and a count of 0
// leaves nothing selected.
void CTaskEditDlg::FillWindows(int count, int keep) {
  auto* box = Item<QComboBox>(kWindow);
  if (!box) return;
  box->clear();
  for (int i = 0; i < count; ++i) box->addItem(QString::number(i + 1), i);
  box->setCurrentIndex(keep >= 0 && keep < count ? keep : (count > 0 ? 0 : -1));
}

int CTaskEditDlg::LoadTask(const std::string& name) {
  ClearCameraFields();
  if (!name.empty()) {
    std::vector<MonitorTask> found;
    // On failure task_ still holds the task loaded before; only the camera fields have been
    // cleared.
    if (store_.GetTasks(name, found) != 0 || found.empty()) return -1;
    task_ = found.front();
    // The store is addressed by name when saving, so the name of an existing task is locked, and
    // so is its window count.
    name_->setReadOnly(true);
    EnableItem(kWindowNum, false);
  } else {
    task_ = MonitorTask{};
    task_.windowCount = 4;
    name_->setReadOnly(false);
    EnableItem(kWindowNum, true);
  }
  FillFromTask();
  name_->setText(QString::fromStdString(task_.name));
  if (name.empty()) {
    name_->setFocus();
  } else if (QWidget* ok = GetDlgItem(kOk)) {
    ok->setFocus();
  }
  return 0;
}

void CTaskEditDlg::FillFromTask() {
  if (auto* box = Item<QComboBox>(kWindowNum)) {
    const QString count = QString::number(task_.windowCount);
    for (int i = 0; i < box->count(); ++i) {
      // Comparing only the start of the text works because the counts are in ascending order: 1
      // meets "1" before "13", and 4 meets "4" before "49".
      if (box->itemText(i).startsWith(count)) {
        box->setCurrentIndex(i);
        break;
      }
    }
    windowNum_ = ComboData(box, box->currentIndex());
  }
  // The window box must hold its entries before a row is selected, because OnRowSelected picks the
  // item's window in it.
  FillWindows(task_.windowCount, 0);
  RebuildRows(-1);
  if (list_ && list_->GetItemCount() > 0) SelectRow(0);
  UpdateButtons();
}

// Makes the rows anew from task_ and selects the one whose key equals selectKey. Keys are never
// negative, so -1 selects nothing and leaves the choice to the caller.
void CTaskEditDlg::RebuildRows(intptr_t selectKey) {
  if (!list_) return;
  filling_ = true;
  list_->setUpdatesEnabled(false);
  list_->DeleteAllItems();
  int select = -1;
  for (const auto& [window, items] : task_.windows) {
    for (size_t i = 0; i < items.size(); ++i) {
      const MonitorTaskChannel& item = items[i];
      const int row = list_->InsertItem(list_->GetItemCount(), std::to_string(window + 1));
      // Positions shift when items are added, removed or swapped, so keys are valid only until the
      // next change of task_; that is why each change is followed by a rebuild.
      const intptr_t key = static_cast<intptr_t>(window) * kKeyShift + static_cast<intptr_t>(i);
      list_->SetItemData(row, key);
      list_->SetItemText(row, 1, DeviceName(item.deviceId));
      list_->SetItemText(row, 2, ChannelName(item.deviceId, item.channelIndex));
      list_->SetItemText(row, 3, std::to_string(item.stayTime));
      list_->SetItemText(row, 4, item.preset < 0 ? Tr(T::kNoPreset) : std::to_string(item.preset));
      list_->SetItemText(row, 5, StreamText(item.streamType));
      for (int column = 0; column < 6; ++column) list_->topLevelItem(row)->setTextAlignment(column, Qt::AlignCenter);
      if (key == selectKey) select = row;
    }
  }
  list_->setUpdatesEnabled(true);
  filling_ = false;
  if (select >= 0) SelectRow(select);
}

// The signals of clearing and selecting are held back, then OnRowSelected runs once for the final
// state. A row out of range, such as -1, clears the selection and with it the camera fields.
void CTaskEditDlg::SelectRow(int row) {
  if (!list_) return;
  filling_ = true;
  list_->clearSelection();
  if (row >= 0 && row < list_->GetItemCount()) {
    list_->SetItemSelected(row, true);
    list_->setCurrentItem(list_->topLevelItem(row));
  }
  filling_ = false;
  OnRowSelected();
}

void CTaskEditDlg::OnRowSelected() {
  const int row = list_ ? list_->GetSelectionMark() : -1;
  if (row < 0 || list_->GetSelectedRows().empty()) {
    ClearCameraFields();
    return;
  }
  const intptr_t key = list_->GetItemData(row);
  const int window = static_cast<int>(key / kKeyShift);
  const size_t position = static_cast<size_t>(key % kKeyShift);
  auto it = task_.windows.find(window);
  if (it == task_.windows.end() || position >= it->second.size()) return;
  const MonitorTaskChannel& item = it->second[position];
  // An item whose device is gone leaves the fields as they were, but its row can still be deleted
  // or moved within its window.
  if (devices_.GetDevice(item.deviceId).id == 0) {
    UpdateButtons();
    return;
  }
  SetCurSel(kWindow, window);
  handDevice_ = item.deviceId;
  handChannel_ = item.channelIndex;
  SetItemText(kDevice, DeviceName(item.deviceId));
  SetItemText(kChannel, ChannelName(item.deviceId, item.channelIndex));
  stay_->setText(QString::number(item.stayTime));
  preset_->setText(item.preset < 0 ? QString::fromStdString(Tr(T::kNoPreset)) : QString::number(item.preset));
  SetCurSel(kStream, item.streamType == 1 ? 1 : 0);
  UpdateButtons();
  // The camera now held is already in the task, so adding it would be a duplicate. This must
  // follow UpdateButtons, which enables Add for any held camera.
  EnableItem(kAdd, false);
}

// Reads the fields, then checks camera, window, stay time and preset in that order. The first
// failure is reported and returns -1, so callers must not use the fields unless the result is 0.
int CTaskEditDlg::ReadFields(Fields& out) {
  out.window = ComboData(Item<QComboBox>(kWindow), GetCurSel(kWindow));
  out.device = handDevice_;
  out.channel = handChannel_;
  bool number = false;
  const int preset = preset_->text().trimmed().toInt(&number);
  // Text that is not a number, such as the "no preset" wording, becomes -1, and the range check
  // below lets -1 pass.
  out.preset = number && preset > 0 ? preset : -1;
  out.stay = stay_->text().trimmed().toInt();
  out.stream = std::max(0, ComboData(Item<QComboBox>(kStream), GetCurSel(kStream)));
  if (out.device <= 0) {
    Message(Tr(T::kSelectCamera), platform::MB_ICONINFORMATION);
    return -1;
  }
  if (out.window < 0 || out.window >= task_.windowCount) {
    Message(Tr(T::kSelectWindow), platform::MB_ICONINFORMATION);
    return -1;
  }
  if (out.stay < kMinStay || out.stay > kMaxStay) {
    stay_->selectAll();
    // The message gives the upper limit in seconds and again in whole hours.
    Message(Format3(Tr(T::kStayRange).c_str(), kMinStay, kMaxStay, kMaxStay / 3600), platform::MB_ICONINFORMATION);
    stay_->setFocus();
    return -1;
  }
  const int low = config_.SpecialSettings.PresetMinValue, high = config_.SpecialSettings.PresetMaxValue;
  if (out.preset != -1 && (out.preset < low || out.preset > high)) {
    preset_->selectAll();
    // The trailing 0 only fills the third place of Format3.
    Message(Format3(Tr(T::kPresetRange).c_str(), low, high, 0), platform::MB_ICONINFORMATION);
    preset_->setFocus();
    return -1;
  }
  return 0;
}

// Looks for the camera in every window of the task, not just the target one. The ordinal counts
// items in the order RebuildRows lists them, so it equals the row number: OnUpdate passes its own
// row to leave that item out, and OnAdd passes -1 to leave out none.
bool CTaskEditDlg::IsDuplicate(int device, int channel, int skipOrdinal) const {
  int ordinal = 0;
  for (const auto& [window, items] : task_.windows) {
    for (const MonitorTaskChannel& item : items) {
      if (ordinal++ == skipOrdinal) continue;
      if (item.deviceId == device && item.channelIndex == channel) return true;
    }
  }
  return false;
}

void CTaskEditDlg::OnAdd() {
  Fields f;
  if (ReadFields(f) != 0) return;
  if (IsDuplicate(f.device, f.channel, -1)) {
    Message(Tr(T::kCameraExists), platform::MB_ICONINFORMATION);
    DropHand();
    return;
  }
  std::vector<MonitorTaskChannel>& items = task_.windows[f.window];
  items.push_back(MonitorTaskChannel{f.device, f.channel, f.stream, f.stay, f.preset});
  // Selects the new row, which also loads its camera into the fields; the DropHand that follows
  // must come after this to empty them for the next camera.
  RebuildRows(static_cast<intptr_t>(f.window) * kKeyShift + static_cast<intptr_t>(items.size() - 1));
  DropHand();
  // Moves on to the next window, ready for another drop. With four windows, an item added to index
  // 2 leads to 3, and one added to 3 leads to -1, where ReadFields asks for a window.
  SetCurSel(kWindow, f.window + 1 < task_.windowCount ? f.window + 1 : -1);
}

void CTaskEditDlg::OnUpdate() {
  const int row = list_ ? list_->GetSelectionMark() : -1;
  if (row < 0 || list_->GetSelectedRows().empty()) return;
  Fields f;
  if (ReadFields(f) != 0) return;
  if (IsDuplicate(f.device, f.channel, row)) {
    Message(Tr(T::kCameraExists), platform::MB_ICONINFORMATION);
    DropHand();
    return;
  }
  const intptr_t key = list_->GetItemData(row);
  const int window = static_cast<int>(key / kKeyShift);
  const size_t position = static_cast<size_t>(key % kKeyShift);
  auto it = task_.windows.find(window);
  if (it == task_.windows.end() || position >= it->second.size()) return;
  const MonitorTaskChannel item{f.device, f.channel, f.stream, f.stay, f.preset};
  if (f.window == window) {
    it->second[position] = item;
  } else {
    // The new values are already in item, so the old entry can be erased first. A window left
    // empty is taken out of the map, after which the iterator may not be used again.
    it->second.erase(it->second.begin() + static_cast<std::ptrdiff_t>(position));
    if (it->second.empty()) task_.windows.erase(it);
    task_.windows[f.window].push_back(item);
  }
  // Goes on to the following item. Updated in place, row 0 leads to row 1; moved to a window
  // listed later, the rows close up and row 0 already names the next item. Past the end, -1 clears
  // the selection.
  const int next = f.window == window ? row + 1 : row;
  RebuildRows(-1);
  DropHand();
  SelectRow(next < list_->GetItemCount() ? next : -1);
  EnableItem(kAdd, false);
}

void CTaskEditDlg::OnDelete() {
  const int row = list_ ? list_->GetSelectionMark() : -1;
  if (row < 0 || list_->GetSelectedRows().empty()) return;
  const intptr_t key = list_->GetItemData(row);
  auto it = task_.windows.find(static_cast<int>(key / kKeyShift));
  const size_t position = static_cast<size_t>(key % kKeyShift);
  if (it == task_.windows.end() || position >= it->second.size()) return;
  it->second.erase(it->second.begin() + static_cast<std::ptrdiff_t>(position));
  if (it->second.empty()) task_.windows.erase(it);
  RebuildRows(-1);
  const int count = list_->GetItemCount();
  if (count > 0) {
    // Keeps the same row number, which now holds the next item, or takes the last row: deleting
    // row 4 of 0 to 4 selects row 3.
    SelectRow(std::min(row, count - 1));
  } else {
    ClearCameraFields();
  }
}

void CTaskEditDlg::OnUp() {
  const int row = list_ ? list_->GetSelectionMark() : -1;
  if (row <= 0 || list_->GetSelectedRows().empty()) return;
  const intptr_t key = list_->GetItemData(row), above = list_->GetItemData(row - 1);
  // Order matters only within a window, so an item at the top of its window does not swap with the
  // window above.
  if (key / kKeyShift != above / kKeyShift) return;
  std::vector<MonitorTaskChannel>& items = task_.windows[static_cast<int>(key / kKeyShift)];
  std::swap(items[static_cast<size_t>(key % kKeyShift)], items[static_cast<size_t>(above % kKeyShift)]);
  // After the swap the moved item has the key of the row above, so selecting that key keeps the
  // selection on the item and Up can be pressed again.
  RebuildRows(above);
}

void CTaskEditDlg::OnDown() {
  const int row = list_ ? list_->GetSelectionMark() : -1;
  if (row < 0 || row + 1 >= (list_ ? list_->GetItemCount() : 0) || list_->GetSelectedRows().empty()) return;
  const intptr_t key = list_->GetItemData(row), below = list_->GetItemData(row + 1);
  if (key / kKeyShift != below / kKeyShift) return;
  std::vector<MonitorTaskChannel>& items = task_.windows[static_cast<int>(key / kKeyShift)];
  std::swap(items[static_cast<size_t>(key % kKeyShift)], items[static_cast<size_t>(below % kKeyShift)]);
  // The item has taken over the key of the row below, and the selection follows it there.
  RebuildRows(below);
}

void CTaskEditDlg::OnWindowNumChanged() {
  auto* box = Item<QComboBox>(kWindowNum);
  const int count = ComboData(box, box ? box->currentIndex() : -1);
  // Besides an unchanged choice, this ends the call that may come back when the code below
  // restores the previous index.
  if (count <= 0 || count == windowNum_) return;
  bool holdsItems = false;
  // Only a smaller split can lose items. Going from 9 to 4 asks first when any window from index 4
  // up holds a channel; going from 4 to 9 never asks.
  for (const auto& [window, items] : task_.windows) holdsItems |= window >= count && !items.empty();
  if (holdsItems && Message(Tr(T::kDropWindows), platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK) {
    // Cancel: the previous split comes back.
    for (int i = 0; i < box->count(); ++i) {
      if (ComboData(box, i) == windowNum_) box->setCurrentIndex(i);
    }
    return;
  }
  bool removed = false;
  for (auto it = task_.windows.begin(); it != task_.windows.end();) {
    if (it->first >= count) {
      it = task_.windows.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  task_.windowCount = count;
  windowNum_ = count;
  // When windows were dropped, the rows and fields may show items that no longer exist, so
  // everything is filled again. Otherwise the rows stay and only the window box is refilled,
  // keeping its choice where it still fits.
  if (removed) {
    FillFromTask();
  } else {
    FillWindows(count, GetCurSel(kWindow));
  }
}

// Takes a camera only when the point lies on the Device or Channel field. On success the camera is
// merely held and shown; task_ does not change until Add or Update. A false return leaves the held
// camera as it was.
bool CTaskEditDlg::OnTreeDrop(intptr_t value, QPoint globalPoint) {
  bool onField = false;
  for (int id : {kDevice, kChannel}) {
    if (QWidget* field = GetDlgItem(id)) onField |= field->rect().contains(field->mapFromGlobal(globalPoint));
  }
  if (!onField) return false;
  int32_t key = 0;
  if (devtree::IsPackedItem(value)) {
    const devtree::TreeItemValues item = devtree::UnpackItemValues(value);
    // A packed value must be of the plain kind and at least at depth 3 in the tree; other nodes
    // are turned down.
    if (devtree::KindOf(item.tag) != devtree::kKindPlain || item.depth < 3) return false;
    key = static_cast<int32_t>(devtree::ValueOf(item.tag));
  } else {
    if (value <= 0 || value > static_cast<intptr_t>(0x0FFFFFFF)) return false;
    key = static_cast<int32_t>(value);
  }
  // The key joins device and channel: 30005 is device 3, channel 5. Channels count from 0, so a
  // device with 4 channels takes 0 to 3 and the check below turns 5 down.
  const int device = key / 10000;
  const int channel = key % 10000;
  const DeviceInfo info = devices_.GetDevice(device);
  if (device <= 0 || info.id == 0 || channel >= info.channelCount) return false;
  handDevice_ = device;
  handChannel_ = channel;
  SetItemText(kDevice, DeviceName(device));
  SetItemText(kChannel, ChannelName(device, channel));
  UpdateButtons();
  return true;
}

int CTaskEditDlg::SaveTask() {
  if (!HasRight(RIGHT_SCHEME_TASK_CONFIG)) {
    Message(Tr(T::kNoRight), platform::MB_ICONINFORMATION);
    return -1;
  }
  const std::string name = name_->text().toStdString();
  auto* box = Item<QComboBox>(kWindowNum);
  const int count = ComboData(box, box ? box->currentIndex() : -1);
  if (name.empty()) {
    Message(Tr(T::kTaskNameEmpty), platform::MB_ICONINFORMATION);
    return -1;
  }
  // Tested on the name in the field, so a new task cannot take the name of the running one either.
  if (run_.IsTaskCurrent(name)) {
    Message(Tr(T::kTaskRunning), platform::MB_ICONINFORMATION);
    return -1;
  }
  if (count > 0) task_.windowCount = count;
  task_.name = name;
  int rc = 0;
  // An id of 0 marks a task not yet stored, whose name must still be free. A loaded task has its
  // id and is written under its locked name.
  if (task_.id != 0) {
    rc = store_.SetTask(name, task_);
  } else {
    if (store_.TaskExists(name)) {
      Message(Tr(T::kTaskExists), platform::MB_ICONINFORMATION);
      return -1;
    }
    rc = store_.AddTask(name, task_);
  }
  // The edits stay in task_ and the dialog stays open, so the operator can try again.
  if (rc != 0) {
    Message(Tr(T::kSaveFailed), platform::MB_ICONINFORMATION);
    return -1;
  }
  if (saved_) saved_();
  return 0;
}

// Lets go of the camera and resets preset and window, but keeps the stay time and stream type for
// the next item.
void CTaskEditDlg::ClearCameraFields() {
  handDevice_ = 0;
  handChannel_ = 0;
  SetItemText(kDevice, "");
  SetItemText(kChannel, "");
  if (preset_) preset_->setText(QString::fromStdString(Tr(T::kNoPreset)));
  SetCurSel(kWindow, 0);
  UpdateButtons();
}

// Lets go of the camera alone. Window, stay time, preset and stream type remain, so a series of
// cameras can be added with the same settings.
void CTaskEditDlg::DropHand() {
  handDevice_ = 0;
  handChannel_ = 0;
  SetItemText(kDevice, "");
  SetItemText(kChannel, "");
  UpdateButtons();
}

void CTaskEditDlg::UpdateButtons() {
  const bool hand = handDevice_ > 0;
  const int row = list_ ? list_->GetSelectionMark() : -1;
  const bool selected = row >= 0 && !list_->GetSelectedRows().empty();
  // Up and Down are offered only where the neighbouring row belongs to the same window, the same
  // rule OnUp and OnDown apply.
  auto windowOf = [this](int r) { return list_->GetItemData(r) / kKeyShift; };
  EnableItem(kAdd, hand);
  EnableItem(kUpdate, hand && selected);
  EnableItem(kDelete, selected);
  EnableItem(kUp, selected && row > 0 && windowOf(row - 1) == windowOf(row));
  EnableItem(kDown, selected && row + 1 < list_->GetItemCount() && windowOf(row + 1) == windowOf(row));
}

// Strips everything but digits, except when the text is exactly the "no preset" wording. If that
// reads "N/A", deleting one letter leaves "N/", which becomes empty and ready for a number.
void CTaskEditDlg::OnPresetEdited() {
  const QString text = preset_->text();
  if (text == QString::fromStdString(Tr(T::kNoPreset))) return;
  QString digits;
  for (const QChar c : text) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
  }
  if (digits == text) return;
  // Setting the text raises textChanged and enters this method again; the second pass finds
  // nothing to strip and returns, which ends the recursion.
  preset_->setText(digits);
  preset_->selectAll();
  preset_->end(false);
}

std::string CTaskEditDlg::DeviceName(int device) const {
  const DeviceInfo info = devices_.GetDevice(device);
  return info.id == 0 ? std::string() : GetText(info.title);
}

std::string CTaskEditDlg::ChannelName(int device, int channel) const {
  if (devices_.GetDevice(device).id == 0) return std::string();
  // Builds the same combined key that OnTreeDrop takes apart: device 3 and channel 5 give 30005.
  const ChannelInfo info = devices_.GetChannelInfo(device * 10000 + channel);
  return GetText(info.name);
}

std::string CTaskEditDlg::StreamText(int stream) const {
  return Tr(stream == 1 ? T::kAccessory : T::kMajor);
}

int CTaskEditDlg::Message(const std::string& text, uint32_t type) { return ShowMessage(text, type); }

bool CTaskEditDlg::event(QEvent* event) {
  if (const platform::AppMessageEvent* message = platform::AppMessageEvent::From(event)) {
    if (message->message() == platform::WM_TREE_DROP_ON_CONTROL) {
      // The message brings the tree value but not the place, so the cursor's position at the time
      // of handling decides which field was hit. The message counts as handled even when the drop
      // is turned down.
      OnTreeDrop(message->wParam(), QCursor::pos());
      return true;
    }
  }
  return CSkinDialog::event(event);
}

void CTaskEditDlg::OnCommand(int id, int code) {
  if (id == kWindowNum && code == kSelChange) return OnWindowNumChanged();
  if (code != kClicked) return;
  switch (id) {
    case kAdd:
      OnAdd();
      break;
    case kUpdate:
      OnUpdate();
      break;
    case kDelete:
      OnDelete();
      break;
    case kUp:
      OnUp();
      break;
    case kDown:
      OnDown();
      break;
    case kOk:
      // The dialog is hidden, not destroyed, because the task page uses it again. When SaveTask
      // fails it stays open.
      if (SaveTask() == 0) hide();
      break;
    case kCancel:
    case kClose:
      // Cancelling leaves the store alone; the edits remain in task_ until the next successful
      // LoadTask replaces them.
      hide();
      break;
    case kMinimize:
      showMinimized();
      break;
    default:
      break;
  }
}

}  // namespace tavix
