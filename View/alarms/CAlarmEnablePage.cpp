/*
 * Shows and edits which alarms are armed for the selected device's channels and alarm inputs, with
 * four switches that apply per alarm type. The page owns the store, while the grid holds the row
 * values of one device at a time. Selecting a device makes the grid ask the page for its flags
 * through GetDeviceFlags. A click travels back through the owner callbacks to OnGridClick, which
 * writes it into the device's record. Changes stay in the page's store, and Reload(1) replaces
 * that store with the core's.
 */
#include "View/alarms/CAlarmEnablePage.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>

#include "core/alarms/AlarmConfigRules.h"
#include "core/alarms/AlarmConfigTexts.h"
#include "config/CClientConfig.h"
#include "core/IAlarmConfigCore.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {
namespace {

using P = CAlarmEnablePage;
using ui::CtrlKind;
using ui::CtrlStyle;

// Pairs a check box with its type number in the store. The numbers do not follow the box order:
// motion is 3, lost 1, cover 4 and outer 2, so code must look the type up here and not count
// boxes.
constexpr std::array<std::pair<int, int>, 4> kTypeBoxes = {
    {{P::kMotionType, 3}, {P::kLostType, 1}, {P::kCoverType, 4}, {P::kOuterType, 2}}};

// BuildGrid measures the grid's columns from the header text and the four Select All boxes, and
// its row height from the header, so moving or resizing those here changes the grid too. The
// frame's height is replaced there.
ui::DialogTemplate EnableTemplate() {
  ui::DialogTemplate t;
  t.cx = 480;
  t.cy = 290;
  auto& c = t.controls;
  c.push_back({0, CtrlKind::GroupBox, "Add And Remove Defend by type", 6, 2, 466, 28, 0});
  c.push_back({P::kMotionType, CtrlKind::CheckBox, "Motion Detect", 16, 15, 90, 10, 0});
  c.push_back({P::kLostType, CtrlKind::CheckBox, "Video Lost", 126, 15, 90, 10, 0});
  c.push_back({P::kCoverType, CtrlKind::CheckBox, "Video Cover", 236, 15, 90, 10, 0});
  c.push_back({P::kOuterType, CtrlKind::CheckBox, "Outer Alarm", 346, 15, 90, 10, 0});
  c.push_back({0, CtrlKind::GroupBox, "Device", 6, 32, 120, 224, 0});
  c.push_back({P::kDeviceList, CtrlKind::ListBox, "", 12, 42, 108, 208, 0});
  c.push_back({P::kHeader, CtrlKind::Static, "Video Channel", 134, 36, 70, 8, 0});
  c.push_back({0, CtrlKind::Static, "Motion Detect", 206, 36, 62, 9, 0});
  c.push_back({0, CtrlKind::Static, "Video Lost", 270, 36, 60, 9, 0});
  c.push_back({0, CtrlKind::Static, "Video Cover", 332, 36, 60, 9, 0});
  c.push_back({0, CtrlKind::Static, "Outer Alarm", 394, 36, 66, 9, 0});
  c.push_back({P::kSelectAll[0], CtrlKind::CheckBox, "SelectAll", 206, 47, 62, 10, 0});
  c.push_back({P::kSelectAll[1], CtrlKind::CheckBox, "SelectAll", 270, 47, 60, 10, 0});
  c.push_back({P::kSelectAll[2], CtrlKind::CheckBox, "SelectAll", 332, 47, 60, 10, 0});
  c.push_back({P::kSelectAll[3], CtrlKind::CheckBox, "SelectAll", 394, 47, 66, 10, 0});
  c.push_back({P::kFrame, CtrlKind::Static, "", 134, 60, 326, 220, CtrlStyle::NoTranslate});
  c.push_back({P::kLimitNote, CtrlKind::Static, "", 6, 260, 120, 26, CtrlStyle::Hidden | CtrlStyle::NoTranslate});
  return t;
}

}  // namespace

// ---- the grid ----

CAlarmEnableSubPage::CAlarmEnableSubPage(QWidget* parent, const std::array<std::pair<int, int>, 5>& columns,
                                         int rowHeight)
    : ui::CTemplatePage(ui::DialogTemplate{}, parent), columns_(columns), rowHeight_(std::max(1, rowHeight)) {
  setObjectName(QStringLiteral("CAlarmEnableSubPage"));
  setProperty("tavixTemplateId", kTemplateId);
  // The values get their full length at once, so an index below kArmRowsMax is valid even where no
  // box has been made yet.
  for (auto& v : values_) v.assign(kArmRowsMax, 0);
  CreateRows(16, 16);
}

// Adds just the rows that do not exist yet and removes none, since ShowDevice hides the surplus.
// With 16 rows present, a need for 20 adds indexes 16 to 19, and a later need for 8 adds nothing.
void CAlarmEnableSubPage::CreateRows(int channelRows, int inputRows) {
  channelRows = ArmRows(channelRows);
  inputRows = std::min(ArmRows(inputRows), kShownInputs);
  // A left or width of -1 means the column's own edge. The input column passes its own values,
  // because it holds a 20-pixel box and a label that starts 22 pixels in.
  auto place = [this](QWidget* w, int column, int row, int left = -1, int width = -1) {
    const auto& [x0, x1] = columns_[static_cast<size_t>(column)];
    const int x = left >= 0 ? left : x0;
    w->setGeometry(x, row * RowStep(), width >= 0 ? width : x1 - x, rowHeight_);
  };
  for (int i = createdChannels_; i < channelRows; ++i) {
    char name[32];
    // A placeholder, "channel001" for index 0, until ShowDevice puts in the device's channel name.
    std::snprintf(name, sizeof name, "channel%03d", i + 1);
    auto* label = new QLabel(QString::fromUtf8(name), this);
    TagControl(label, kLabelBase + i);
    label->setTextFormat(Qt::PlainText);
    place(label, 0, i);
    labels_.push_back(label);
    for (int column = 0; column < 3; ++column) {
      static constexpr std::array<int, 3> kBases = {kMotionBase, kLostBase, kCoverBase};
      auto* box = new QCheckBox(this);
      TagControl(box, kBases[static_cast<size_t>(column)] + i);
      place(box, column + 1, i);
      // Uses clicked and not toggled, because setChecked emits toggled as well. Filling the boxes
      // in ShowValues therefore does not count as an edit by the user.
      QObject::connect(box, &QCheckBox::clicked, this, [this, column, i] { OnBoxClicked(column, i); });
      boxes_[static_cast<size_t>(column)].push_back(box);
    }
  }
  // The counter must not drop when fewer rows are asked for, or the next larger device would get
  // second copies of rows that exist.
  createdChannels_ = std::max(createdChannels_, channelRows);
  for (int i = createdInputs_; i < inputRows; ++i) {
    const int left = columns_[4].first;
    auto* box = new QCheckBox(this);
    TagControl(box, kInputBase + i);
    place(box, 4, i, left, 20);
    QObject::connect(box, &QCheckBox::clicked, this, [this, i] { OnBoxClicked(3, i); });
    boxes_[3].push_back(box);
    char name[96];
    std::snprintf(name, sizeof name, "%s%03d", Tr("AlarmChannel").c_str(), i + 1);
    auto* label = new QLabel(QString::fromUtf8(name), this);
    TagControl(label, kInputLabelBase + i);
    label->setTextFormat(Qt::PlainText);
    place(label, 4, i, left + 22, columns_[4].second - left - 22);
    inputLabels_.push_back(label);
  }
  createdInputs_ = std::max(createdInputs_, inputRows);
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->setFont(font());
}

// Channels and inputs stand side by side, so the taller group decides. With 20 channel rows and 8
// input rows the height is 20 row steps.
int CAlarmEnableSubPage::ContentHeight() const {
  return RowStep() * std::max(ArmRows(channels_), std::min(ArmRows(inputs_), kShownInputs));
}

void CAlarmEnableSubPage::ShowDevice(int deviceId, IAlarmConfigCore& core) {
  // Cleared first, because a device without a record in the store returns no flags and must show
  // as unarmed, not with the values of the device before it.
  for (auto& v : values_) std::fill(v.begin(), v.end(), 0);
  const DeviceInfo device = deviceId != 0 ? core.GetDevice(deviceId) : DeviceInfo{};
  // Id 0, or a device the core returns without an id, empties the grid: both counts become 0 and
  // the loops below hide the rows.
  if (device.id == 0) {
    channels_ = inputs_ = 0;
  } else {
    // The counts are kept as the device reports them, apart from negative ones. The page compares
    // them with kArmRowsMax to decide on its limit note, so cutting them here would hide that the
    // device has more rows.
    channels_ = std::max(0, device.channelCount);
    inputs_ = std::max(0, device.alarmInCount);
    CreateRows(channels_, inputs_);
  }
  const int shownChannels = ArmRows(channels_);
  for (int i = 0; i < createdChannels_; ++i) {
    const bool shown = i < shownChannels;
    // The second test keeps the index inside the device's name array; a row past it keeps the text
    // it had.
    if (shown && i < kMaxDeviceChannels) labels_[static_cast<size_t>(i)]->setText(QString::fromUtf8(device.channels[i].name));
    labels_[static_cast<size_t>(i)]->setVisible(shown);
    for (int column = 0; column < 3; ++column) boxes_[static_cast<size_t>(column)][static_cast<size_t>(i)]->setVisible(shown);
  }
  const int shownInputs = std::min(ArmRows(inputs_), kShownInputs);
  for (int i = 0; i < createdInputs_; ++i) {
    const bool shown = i < shownInputs;
    if (shown && i < kMaxAlarmInputs) inputLabels_[static_cast<size_t>(i)]->setText(QString::fromUtf8(device.alarmIns[i].name));
    inputLabels_[static_cast<size_t>(i)]->setVisible(shown);
    boxes_[3][static_cast<size_t>(i)]->setVisible(shown);
  }
  if (owner_ && device.id != 0) {
    std::vector<ArmChannelFlags> channelFlags;
    std::vector<ArmInputFlag> inputFlags;
    // This call also sets the page's Select All boxes, so the page has to clear them before it
    // calls ShowDevice.
    owner_->GetDeviceFlags(device.id, ArmRows(channels_), ArmRows(inputs_), channelFlags, inputFlags);
    for (const ArmChannelFlags& f : channelFlags) {
      // The index comes from the owner and is checked before it is used on the fixed-length value
      // arrays.
      if (f.index < 0 || f.index >= kArmRowsMax) continue;
      const size_t i = static_cast<size_t>(f.index);
      values_[0][i] = f.motion;
      values_[1][i] = f.lost;
      values_[2][i] = f.cover;
    }
    for (const ArmInputFlag& f : inputFlags) {
      if (f.index >= 0 && f.index < kArmRowsMax) values_[3][static_cast<size_t>(f.index)] = f.armed;
    }
  }
  if (shownChannels > 0) {
    boxes_[0][0]->setFocus();
  } else if (shownInputs > 0) {
    boxes_[3][0]->setFocus();
  }
  move(0, 0);
  ShowValues();
}

void CAlarmEnableSubPage::ShowValues() {
  for (size_t column = 0; column < boxes_.size(); ++column) {
    for (size_t i = 0; i < boxes_[column].size(); ++i) boxes_[column][i]->setChecked(values_[column][i] != 0);
  }
}

// Changes the grid alone: the boxes are set without a clicked signal, so the owner hears nothing
// and must update its record itself, as OnSelectAll does. Values past the device's rows stay as
// they are.
void CAlarmEnableSubPage::SetColumn(int column, int value) {
  if (column < 0 || column > 3) return;
  const int count = column == 3 ? ArmRows(inputs_) : ArmRows(channels_);
  std::fill(values_[static_cast<size_t>(column)].begin(), values_[static_cast<size_t>(column)].begin() + count, value);
  ShowValues();
}

// Reads the boxes back into the values first, then tests the clicked column over the device's own
// rows, leaving out hidden ones. The owner gets the row's new value together with that result,
// which becomes the state of the column's Select All box.
void CAlarmEnableSubPage::OnBoxClicked(int column, int row) {
  for (size_t c = 0; c < boxes_.size(); ++c) {
    for (size_t i = 0; i < boxes_[c].size(); ++i) values_[c][i] = boxes_[c][i]->isChecked() ? 1 : 0;
  }
  const int count = column == 3 ? ArmRows(inputs_) : ArmRows(channels_);
  const int allSet = ColumnAllSet(values_[static_cast<size_t>(column)], count) ? 1 : 0;
  if (!owner_) return;
  const int value = values_[static_cast<size_t>(column)][static_cast<size_t>(row)];
  switch (column) {
    case 0: owner_->OnMotionChanged(row, value, allSet); break;
    case 1: owner_->OnLostChanged(row, value, allSet); break;
    case 2: owner_->OnCoverChanged(row, value, allSet); break;
    default: owner_->OnAlarmInChanged(row, value, allSet); break;
  }
}

// ---- the page ----

CAlarmEnablePage::CAlarmEnablePage(IAlarmConfigCore& core, CClientConfig& config, QWidget* parent)
    : ui::CTemplatePage(EnableTemplate(), parent), core_(core), config_(config) {
  setObjectName(QStringLiteral("CAlarmEnablePage"));
  setProperty("tavixTemplateId", kTemplateId);
  BuildGrid();
  if (auto* note = Item<QLabel>(kLimitNote)) note->setWordWrap(true);
  if (auto* list = Item<QListWidget>(kDeviceList)) {
    QObject::connect(list, &QListWidget::currentRowChanged, this, [this](int) { ShowSelectedDevice(); });
  }
}

CAlarmEnablePage::~CAlarmEnablePage() = default;

// Measures the header and frame again and replaces the grid. The new grid shows no device until
// ShowSelectedDevice fills it.
void CAlarmEnablePage::OnFitted() { BuildGrid(); }

void CAlarmEnablePage::BuildGrid() {
  QWidget* frame = GetDlgItem(kFrame);
  const QWidget* header = GetDlgItem(kHeader);
  const int rowHeight = header->height();
  const int step = rowHeight + 5;
  const int pageHeight = kPageRows * step;
  // The frame is the window onto the grid and is kPageRows rows high. Taller content reaches past
  // it and is brought into view by moving the grid.
  frame->resize(frame->width(), pageHeight);
  std::array<std::pair<int, int>, 5> columns{};
  // The grid is a child of the frame, so the edges are taken relative to the frame. In template
  // units the frame starts at 134 and the first Select All box at 206 with width 62, which gives a
  // column from 72 to 134.
  auto extent = [frame](const QWidget* w) {
    const int left = w->geometry().left() - frame->geometry().left();
    return std::pair<int, int>{left, left + w->width()};
  };
  columns[0] = extent(header);
  for (size_t i = 0; i < kSelectAll.size(); ++i) columns[i + 1] = extent(GetDlgItem(kSelectAll[i]));
  // Deleting the old grid takes its boxes, labels and connections with it. The pointer may be null
  // on the first build, which delete accepts.
  delete grid_;
  grid_ = new CAlarmEnableSubPage(frame, columns, rowHeight);
  grid_->SetOwner(this);
  grid_->setGeometry(0, 0, frame->width(), pageHeight);
  grid_->show();
  delete scroll_;
  scroll_ = new QScrollBar(Qt::Vertical, this);
  TagControl(scroll_, kScrollBar);
  scroll_->setGeometry(frame->geometry().right() + 1, frame->geometry().top(), 16, pageHeight);
  // Qt emits actionTriggered after it has moved the slider position but before the value changes.
  // So value() is still the old place, sliderPosition() is the dragged one, and the position set
  // here is the one that becomes the value.
  QObject::connect(scroll_, &QScrollBar::actionTriggered, this, [this](int action) {
    ScrollCode code = ScrollCode::Other;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: code = ScrollCode::LineUp; break;
      case QAbstractSlider::SliderSingleStepAdd: code = ScrollCode::LineDown; break;
      case QAbstractSlider::SliderPageStepSub: code = ScrollCode::PageUp; break;
      case QAbstractSlider::SliderPageStepAdd: code = ScrollCode::PageDown; break;
      case QAbstractSlider::SliderMove: code = ScrollCode::Track; break;
      default: break;
    }
    // Other actions, such as a jump to either end, keep the position Qt has chosen.
    if (code == ScrollCode::Other) return;
    // The bar's maximum is the content less one page, so adding the page gives the full content
    // height again. With content 400 and a page of 300 the bar ends at 100 and max is 400.
    const int max = scroll_->maximum() + scroll_->pageStep();
    scroll_->setSliderPosition(ArmScrollPosition(code, scroll_->value(), max, scroll_->pageStep(),
                                                 grid_->RowStep(), scroll_->sliderPosition()));
  });
  QObject::connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) { ScrollTo(value); });
  scroll_->hide();
}

void CAlarmEnablePage::FillDeviceList() {
  auto* list = Item<QListWidget>(kDeviceList);
  if (!list) return;
  // Clearing the list can change the current row, which would show a device halfway through the
  // fill. Since the signal is held back, the caller must follow with Reload or SelectDeviceRow to
  // bring the grid up to date.
  const QSignalBlocker block(list);
  list->clear();
  std::vector<DeviceInfo> devices;
  core_.ListDevices(devices);
  for (const DeviceInfo& d : devices) {
    // Skipped types make list rows differ from positions in the core's device list, so the id is
    // stored with the item and used for lookups.
    if (config_.SpecialSettings.IsDonotAlarmCfgDevType(d.type)) continue;
    auto* item = new QListWidgetItem(QString::fromUtf8(d.title), list);
    item->setData(Qt::UserRole, d.id);
  }
}

void CAlarmEnablePage::ShowTypeValues() {
  for (const auto& [box, type] : kTypeBoxes) CheckDlgButton(box, store_.IsTypeEnabled(type) ? 1 : 0);
}

// With 1 the core's store replaces the page's and unsaved edits are lost; with another value the
// present store is redrawn, as after an import. The core copies three stores in one call, so the
// global and link copies are made here just to be thrown away.
void CAlarmEnablePage::Reload(int fromCore) {
  if (fromCore == 1) {
    CAlarmGlobalConfig global;
    CAlarmLinkConfig link;
    core_.CopyAlarmStores(global, store_, link);
  }
  ShowTypeValues();
  if (rememberedRow_ == -1) rememberedRow_ = 0;
  auto* list = Item<QListWidget>(kDeviceList);
  if (list && list->count() > 0) {
    const QSignalBlocker block(list);
    // The list may have become shorter since the row was remembered: row 5 in a list of 3 devices
    // becomes row 2.
    list->setCurrentRow(std::min(rememberedRow_, list->count() - 1));
  }
  // Called directly because the signal was blocked, and because an unchanged row would emit none
  // even though the store behind it may be new.
  ShowSelectedDevice();
}

void CAlarmEnablePage::SelectDeviceRow(int row) {
  if (auto* list = Item<QListWidget>(kDeviceList)) {
    const QSignalBlocker block(list);
    list->setCurrentRow(row);
  }
  ShowSelectedDevice();
}

void CAlarmEnablePage::ShowSelectedDevice() {
  auto* list = Item<QListWidget>(kDeviceList);
  const int row = list ? list->currentRow() : -1;
  // Must come before ShowDevice, which sets these boxes again only if the device has a record.
  for (int box : kSelectAll) CheckDlgButton(box, 0);
  if (row < 0) {
    // With no row selected the grid is emptied, but rememberedRow_ is kept so that a later Reload
    // can return to it.
    grid_->ShowDevice(0, core_);
  } else {
    grid_->ShowDevice(list->item(row)->data(Qt::UserRole).toInt(), core_);
    rememberedRow_ = row;
  }
  // The note appears when the device has more channels or inputs than the grid can hold rows for,
  // and is hidden again for the next device that fits.
  const bool beyond = grid_->ChannelCount() > kArmRowsMax || grid_->InputCount() > kArmRowsMax;
  SetItemText(kLimitNote, beyond ? Tr(alarmtexts::kArmRowLimit) : std::string());
  ShowItem(kLimitNote, beyond);
  UpdateScrollBar();
}

void CAlarmEnablePage::UpdateScrollBar() {
  const int content = grid_->ContentHeight();
  const int page = kPageRows * grid_->RowStep();
  // Changing the range or value could emit valueChanged and scroll the grid in between, so signals
  // wait and ScrollTo(0) at the end places it once.
  const QSignalBlocker block(scroll_);
  scroll_->setPageStep(page);
  scroll_->setSingleStep(grid_->RowStep());
  // The range is the part that does not fit. Content two rows taller than the page gives 0 to two
  // row steps, and content that fits gives 0 to 0 and a hidden bar.
  scroll_->setRange(0, std::max(0, content - page));
  scroll_->setValue(0);
  scroll_->setEnabled(content > page);
  scroll_->setVisible(content > page);
  ScrollTo(0);
}

void CAlarmEnablePage::ScrollTo(int position) {
  const int content = std::max(grid_->ContentHeight(), kPageRows * grid_->RowStep());
  // Scrolling moves the grid up behind the frame: position 50 puts its top at -50. The height is
  // at least one page, so short content still fills the frame.
  grid_->setGeometry(0, -position, grid_->width(), content);
}

void CAlarmEnablePage::ScrollBy(int up) {
  // Nonzero moves up, zero down, by 5 pixels. The clamp keeps the ends: 3 going up gives 0, not
  // -2. The changed value then moves the grid through valueChanged.
  scroll_->setValue(std::clamp(scroll_->value() + (up ? -5 : 5), 0, scroll_->maximum()));
}

// Finds the selected device's record and adds one if there is none, so it is meant for edits.
// Looking at a device goes through GetDeviceFlags, which does not add records. With no row
// selected the result is null, and the callers stop there.
AlarmEnableDevice* CAlarmEnablePage::SelectedRecord() {
  auto* list = Item<QListWidget>(kDeviceList);
  const int row = list ? list->currentRow() : -1;
  if (row < 0) return nullptr;
  const std::string id = std::to_string(list->item(row)->data(Qt::UserRole).toInt());
  AlarmEnableDevice* record = store_.FindDevice(id);
  return record ? record : store_.AddDevice(id);
}

// Adds one entry per row to the two lists and counts the set flags on the way, so the Select All
// boxes can be updated in the same pass. Without a record the lists and boxes are left untouched,
// which the callers have prepared for by clearing them.
void CAlarmEnablePage::GetDeviceFlags(int deviceId, int channels, int inputs,
                                      std::vector<ArmChannelFlags>& channelFlags,
                                      std::vector<ArmInputFlag>& inputFlags) {
  std::array<int, 4> counts{};
  const AlarmEnableDevice* record = store_.FindDevice(std::to_string(deviceId));
  if (record) {
    channels = ArmRows(channels);
    inputs = ArmRows(inputs);
    for (int i = 0; i < channels; ++i) {
      const AlarmChannelFlags& f = record->Channel(i);
      channelFlags.push_back({i, f.motion, f.lost, f.cover});
      counts[0] += f.motion != 0;
      counts[1] += f.lost != 0;
      counts[2] += f.cover != 0;
    }
    for (int i = 0; i < inputs; ++i) {
      inputFlags.push_back({i, record->InputArmed(i)});
      counts[3] += record->InputArmed(i) != 0;
    }
    // A box is ticked when the set flags equal the row count: 8 of 8 ticks it, 7 of 8 does not.
    // The test for more than 0 rows is needed because 0 of 0 would also be equal.
    for (int c = 0; c < 3; ++c) CheckDlgButton(kSelectAll[static_cast<size_t>(c)], channels > 0 && counts[static_cast<size_t>(c)] == channels);
    CheckDlgButton(kSelectAll[3], inputs > 0 && counts[3] == inputs);
  }
}

// Writes one clicked box into the selected device's record. The row is checked before the record
// is indexed, the value is reduced to 0 or 1, and the column's Select All box then follows the
// grid's result.
void CAlarmEnablePage::OnGridClick(int column, int index, int value, int allSet) {
  AlarmEnableDevice* record = SelectedRecord();
  if (!record || index < 0 || index >= kArmRowsMax) return;
  const uint8_t flag = value ? 1 : 0;
  switch (column) {
    case 0: record->Channel(index).motion = flag; break;
    case 1: record->Channel(index).lost = flag; break;
    case 2: record->Channel(index).cover = flag; break;
    default: record->SetInputArmed(index, flag); break;
  }
  CheckDlgButton(kSelectAll[static_cast<size_t>(column)], allSet);
}

// These four give the grid's callbacks their column number, which must match the order of
// kSelectAll: 0 motion, 1 lost, 2 cover, 3 alarm input.
void CAlarmEnablePage::OnMotionChanged(int channel, int value, int allSet) { OnGridClick(0, channel, value, allSet); }
void CAlarmEnablePage::OnLostChanged(int channel, int value, int allSet) { OnGridClick(1, channel, value, allSet); }
void CAlarmEnablePage::OnCoverChanged(int channel, int value, int allSet) { OnGridClick(2, channel, value, allSet); }
void CAlarmEnablePage::OnAlarmInChanged(int input, int value, int allSet) { OnGridClick(3, input, value, allSet); }

// The box already has its new state when the click arrives, so that state is the value to spread.
// The grid and the record are updated separately, because SetColumn does not report back to the
// page. Both cover the same rows, so the display and the store stay alike.
void CAlarmEnablePage::OnSelectAll(int column) {
  AlarmEnableDevice* record = SelectedRecord();
  if (!record || column < 0 || column > 3) return;
  const int value = IsDlgButtonChecked(kSelectAll[static_cast<size_t>(column)]) ? 1 : 0;
  grid_->SetColumn(column, value);
  const uint8_t flag = static_cast<uint8_t>(value);
  const int count = column == 3 ? ArmRows(grid_->InputCount()) : ArmRows(grid_->ChannelCount());
  for (int i = 0; i < count; ++i) {
    switch (column) {
      case 0: record->Channel(i).motion = flag; break;
      case 1: record->Channel(i).lost = flag; break;
      case 2: record->Channel(i).cover = flag; break;
      default: record->SetInputArmed(i, flag); break;
    }
  }
}

// Stores the type's switch, then fills in days that have no template, on clearing the box as well
// as on ticking it. A day that already has one keeps it: if day 2 holds 5 and day 4 holds 0, day 4
// alone of the two becomes 2.
void CAlarmEnablePage::OnTypeChanged(int box) {
  for (const auto& [id, type] : kTypeBoxes) {
    if (id != box) continue;
    store_.SetTypeEnabled(type, IsDlgButtonChecked(box) ? 1 : 0);
    for (int day = 1; day <= 7; ++day) {
      // Starts at 0 so that a lookup that leaves it untouched counts as a day without a template.
      int value = 0;
      store_.GetTypeDay(type, day, value);
      if (value == 0) store_.SetTypeDay(type, 2, day);  // the full-day template
    }
  }
}

void CAlarmEnablePage::OnCommand(int id, int code) {
  if (code != kClicked) return;
  for (const auto& [box, type] : kTypeBoxes) {
    if (box == id) return OnTypeChanged(id);
  }
  for (size_t c = 0; c < kSelectAll.size(); ++c) {
    // The position in kSelectAll is the grid column, so a click on the third box becomes column 2,
    // the cover flags. An id found in neither table is ignored.
    if (kSelectAll[c] == id) return OnSelectAll(static_cast<int>(c));
  }
}

}  // namespace tavix
