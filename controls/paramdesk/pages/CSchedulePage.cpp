/*
 * Shows and edits the recording schedule of one channel at a time. Load reads the plan and storage
 * settings into one buffer, plan_, and the holiday entries into holidays_; save tasks send the
 * same buffers back. Pre-record, redundancy, stream and the holiday box live in the controls until
 * StoreControls writes them into the block of current_, so this has to happen before a channel
 * change, a copy or a save. Periods and storage settings are edited in dialogs on copies and
 * written to the buffers on OK. ReadFacts must come first, as it settles which controls and bars
 * the page has and how channels are loaded.
 */
#include "controls/paramdesk/pages/CSchedulePage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cstring>

#include "controls/configkit/CCalendarDlg.h"
#include "controls/configkit/CChannelCopyDlg.h"
#include "controls/configkit/CScheduleBarWnd.h"
#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/ConvertBytes.h"
#include "controls/paramdesk/model/ScheduleModel.h"
#include "controls/paramdesk/pages/CPeriodDlg.h"
#include "controls/paramdesk/pages/CStorageSettingDlg.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

constexpr int kPageCommandPlan = 22, kPageCommandStorage = 23, kPageCommandHoliday = 24, kPageCommandFunctions = 4;
constexpr int kScheduleRowTop = 42, kScheduleRowStep = 22;
// The position is the row number used throughout: 0 to 6 are the weekdays from Sunday, stored in
// plan_, and 7 is the holiday row, stored in holidays_.
constexpr const char* kDayLabels[] = {"Sun.", "Mon.", "Tues.", "Wed.", "Thurs.", "Fri.", "Sat.", "Hol."};
constexpr const char* kStreams[] = {"MainStream", "ExtStream1", "ExtStream2", "ExtStream3"};

ui::DialogTemplate ScheduleTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "SCHEDULE";
  t.cx = 330;
  t.cy = 250;
  const ui::FormBuilder f([&c](const std::string& text) { return c.T(text); }, ui::FormLook{0, 10, 13, 11, 80});
  t.controls = {
      f.Label(2000, "Channel", {7, 8, 32}),
      {CSchedulePage::kChannel, K::ComboDropList, "", 40, 6, 70, 120},
      {CSchedulePage::kStream, K::ComboDropList, "", 116, 6, 70, 80, S::Hidden},
      f.Label(CSchedulePage::kPreRecordLabel, "Prerecord", {7, 25, 40}),
      f.Check(CSchedulePage::kPreRecordCheck, "", {50, 24, 12}),
      f.Edit(CSchedulePage::kPreRecordSeconds, {50, 23, 24}, S::Number | S::Hidden),
      f.Label(CSchedulePage::kSecondsLabel, "sec.", {78, 25, 20}, S::Hidden),
      f.Check(CSchedulePage::kRedundancy, "Redundancy", {106, 24, 70}),
      f.Check(CSchedulePage::kHolidayEnable, "Hol.", {196, 24, 40}),
      {CSchedulePage::kHolidayCalendar, K::PushButton, c.T("Set"), 240, 22, 40, 14},
  };
  for (int r = 0; r < CSchedulePage::kRows; ++r) {
    const int y = kScheduleRowTop + kScheduleRowStep * r;
    t.controls.push_back(
        f.Label(r < 7 ? CSchedulePage::kFirstDayLabel + r : CSchedulePage::kHolidayLabel, kDayLabels[r],
                {7, y + 3, 32}));
    t.controls.push_back(
        {r < 7 ? CSchedulePage::kFirstSet + r : CSchedulePage::kHolidaySet, K::PushButton, c.T("Set"), 284, y, 40, 14});
  }
  // The legend follows the last row: with eight rows it stands at 42 + 22 * 8 = 218 and the
  // buttons at 232, ending at 246 of the page's 250. Another row needs a taller page.
  const int legend = kScheduleRowTop + kScheduleRowStep * CSchedulePage::kRows;
  t.controls.push_back({CSchedulePage::kLegendRegular, K::Static, "", 40, legend, 10, 8});
  t.controls.push_back(f.Label(CSchedulePage::kRegularText, "Regular", {53, legend, 40}));
  t.controls.push_back({CSchedulePage::kLegendMotion, K::Static, "", 100, legend, 10, 8});
  t.controls.push_back(f.Label(CSchedulePage::kMotionText, "MD", {113, legend, 30}));
  t.controls.push_back({CSchedulePage::kLegendAlarm, K::Static, "", 150, legend, 10, 8});
  t.controls.push_back(f.Label(CSchedulePage::kAlarmText, "Alarm", {163, legend, 30}));
  t.controls.push_back({CSchedulePage::kLegendMotionAlarm, K::Static, "", 200, legend, 10, 8});
  t.controls.push_back(f.Label(CSchedulePage::kMotionAlarmText, "MD&&Alarm", {213, legend, 50}));
  const int buttons = legend + 14;
  t.controls.push_back({CSchedulePage::kStorage, K::PushButton, c.T("Storage"), 40, buttons, 50, 14});
  t.controls.push_back({CSchedulePage::kCopy, K::PushButton, c.T("Copy"), 96, buttons, 50, 14});
  t.controls.push_back({CSchedulePage::kSave, K::PushButton, c.T("Save"), 218, buttons, 50, 14});
  t.controls.push_back({CSchedulePage::kRefresh, K::PushButton, c.T("Refresh"), 274, buttons, 50, 14});
  return t;
}

// The red part is in the lowest byte and blue in the third, the reverse of the usual RGB notation:
// 0x0000FF gives pure red.
QColor Colour(uint32_t colourRef) {
  return QColor(static_cast<int>(colourRef & 0xFF), static_cast<int>((colourRef >> 8) & 0xFF),
                static_cast<int>((colourRef >> 16) & 0xFF));
}

// What the page shows of a channel besides its schedule.
struct ChannelFields {
  int preRecordOn = 0;            // the box (protocol level 4 and below)
  uint32_t preRecordSeconds = 0;  // the seconds (above), held to 0..30
  int redundancy = 0;
  int stream = 0;
  int holiday = 0;
};

// The channel's fields the page's switches offer; a fixed pre-record is read, not shown.
ui::FieldBindings<ChannelFields> ChannelBindings(bool seconds, bool redundancy, bool stream, bool holiday) {
  using P = CSchedulePage;
  // Built for each use, since the switches are known only after ReadFacts. The pre-record box is
  // bound at any protocol level; StoreControls decides by the level whether the box or the seconds
  // count.
  ui::FieldBindings<ChannelFields> b;
  b.Check(P::kPreRecordCheck, &ChannelFields::preRecordOn);
  if (seconds) b.UInt(P::kPreRecordSeconds, &ChannelFields::preRecordSeconds, 0, 30).Clamp();
  if (redundancy) b.Check(P::kRedundancy, &ChannelFields::redundancy);
  if (stream) b.ComboIndex(P::kStream, &ChannelFields::stream);
  if (holiday) b.Check(P::kHolidayEnable, &ChannelFields::holiday);
  return b;
}

int SetId(int row) { return row < 7 ? CSchedulePage::kFirstSet + row : CSchedulePage::kHolidaySet; }
int LabelId(int row) { return row < 7 ? CSchedulePage::kFirstDayLabel + row : CSchedulePage::kHolidayLabel; }

}  // namespace

CSchedulePage::CSchedulePage(QWidget* parent, PageContext context)
    : CParamPage(ScheduleTemplate(context), kDialogId, parent, std::move(context)) {
  IgnoreChanges(kChannel);
  const std::pair<int, uint32_t> legends[] = {{kLegendRegular, schedule::kRegularColour},
                                              {kLegendMotion, schedule::kMotionColour},
                                              {kLegendAlarm, schedule::kAlarmColour},
                                              {kLegendMotionAlarm, schedule::kMotionAlarmColour}};
  for (const auto& [id, colour] : legends) {
    if (auto* swatch = Item<QLabel>(id)) {
      // A label paints its palette's window colour only with this on; otherwise the swatch would
      // show the page behind it.
      swatch->setAutoFillBackground(true);
      QPalette palette = swatch->palette();
      palette.setColor(QPalette::Window, Colour(colour));
      swatch->setPalette(palette);
    }
  }
  LimitText(kPreRecordSeconds, 2);
  // Gives the Refresh button back once after a save. Saving again restarts the same timer instead
  // of adding a second one.
  refreshTimer_.setSingleShot(true);
  QObject::connect(&refreshTimer_, &QTimer::timeout, this, [this] { EnableItem(kRefresh, true); });
  // Puts the page into its disabled state until Load. The bars do not exist yet, which is why Fill
  // and PlaceBars test their pointers.
  Fill(false);
}

CSchedulePage::~CSchedulePage() = default;

// Returns a copy, all zeros for a channel outside the record. The bytes are copied out because the
// buffer is a plain byte array.
HolidayEntry CSchedulePage::Holiday(int channel) const {
  HolidayEntry entry{};
  if (channel >= 0 && channel < kHolidayEntries)
    std::memcpy(&entry, holidays_.data() + sizeof(HolidayEntry) * static_cast<size_t>(channel), sizeof entry);
  return entry;
}

// The argument is a byte offset into the function table, not a word index: 80 reads bytes 80 to
// 83.
uint32_t CSchedulePage::FunctionWord(size_t at) const { return bytes::Get<uint32_t>(plan_.data(), plan::kFunctionTable + at); }
int CSchedulePage::ProtocolLevel() const { return bytes::Get<int32_t>(plan_.data(), plan::kProtocolLevel); }
// Needs both the device's flag and a protocol level of 5 or more. After a failed Load plan_ is all
// zeros, so the answer is no.
bool CSchedulePage::SnapSupported() const { return plan_[plan::kSnapSupported] == 1 && ProtocolLevel() > 4; }

// Covers the weekdays; the holiday sections come from Entry(). Nothing is checked here, so callers
// keep the row within 0 to 6 and the channel within the plan.
TimeSection CSchedulePage::Section(int channel, int row, int section) const {
  TimeSection out{};
  std::memcpy(&out, plan_.data() + plan::SectionAt(channel, row, section), sizeof out);
  return out;
}

void CSchedulePage::PutSection(int channel, int row, int section, const TimeSection& value) {
  std::memcpy(plan_.data() + plan::SectionAt(channel, row, section), &value, sizeof value);
}

// The switches and device facts, read once the control knows its device.
void CSchedulePage::ReadFacts() {
  CCfgManager* m = Context().manager;
  // Without a manager the flag stays clear and the next Load tries again. Once it is set, later
  // loads skip this function, which also keeps the bars from being created twice.
  if (factsRead_ || !m) return;
  factsRead_ = true;
  const std::string section = "CfgFunction";
  redundancySwitch_ = m->GetSwitchDefaultOn(section, "FUNC_bRdHDD") != 0;
  streamSwitch_ = m->GetSwitchDefaultOff(section, "FUNC_RecordExConfig_RecordType") != 0;
  refreshDelayMs_ = std::max(0, m->GetConfigInt(section, "FUNC_Record_Enable_Refresh_Time", 0));
  const std::string timer = m->GetConfigValue(section, "FUNC_TIMER_Snap");
  // An absent value counts as off, and of a longer value just the leading number is looked at.
  timerSnap_ = !timer.empty() && CCfgManager::LeadingInt(timer) == 1;
  showMotion_ = m->GetSwitchDefaultOn(section, "FUNC_Resume_Show_Detect") != 0;
  motionAlarmRow_ = m->GetSwitchDefaultOff(section, "FUNC_Record_Time_MD_AND_ALRAM_Show") != 0;
  fixedPreRecord_ = m->GetSwitchDefaultOff(section, "Func_Is_HE_L_Frame_Special") != 0;
  // The function list comes from the cache the tree filled, as a task like every read.
  const PageContext& c = Context();
  std::vector<uint8_t> functions(2048, 0);
  int32_t read = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kGet, kPageCommandFunctions, &read, functions, -1);
    c.runTasks(batch);
  }
  // A failed read counts as no holiday support, which hides the holiday row and leaves its tasks
  // out of the batches.
  holidaySupported_ = read != 0 && bytes::Get<uint32_t>(functions.data(), 136) != 0;
  rawChannelCount_ = m->GetRawChannelCount();
  // Decides whether channels are read one at a time when selected. With function 30 present, 32
  // channels load singly, while 16 still come in one read.
  perChannelLoad_ = m->HasFunction(30) && rawChannelCount_ > 16;
  if (!redundancySwitch_) ShowItem(kRedundancy, false);
  if (!motionAlarmRow_) {
    ShowItem(kLegendMotionAlarm, false);
    ShowItem(kMotionAlarmText, false);
  }
  // Moves the weekday buttons and labels before any bar is placed, because PlaceBars takes its
  // positions from the Set buttons.
  if (timerSnap_) {
    for (int r = 0; r < 7; ++r) {
      for (int id : {SetId(r), LabelId(r)})
        if (QWidget* w = GetDlgItem(id)) w->move(w->x(), w->y() - 10);
    }
  }
  // The bars are not in the template, so they are made here with the page as parent, once the
  // number of rows in each is known. With timer snapshots on, the entries of snapBars_ stay null,
  // and each use has to allow for that.
  for (int r = 0; r < kRows; ++r) {
    auto* bar = new configkit::CScheduleBarWnd(this);
    TagControl(bar, kFirstRecordBar + r);
    bar->SetRowCount(motionAlarmRow_ ? 4 : 3);
    bar->SetCaption(Context().T("Record"), 0);
    bar->ClearRow(-1);
    recordBars_[static_cast<size_t>(r)] = bar;
    if (!timerSnap_) {
      auto* snap = new configkit::CScheduleBarWnd(this);
      TagControl(snap, kFirstSnapBar + r);
      snap->SetRowCount(3);
      snap->SetCaption(Context().T("Snap"), 0);
      snap->ClearRow(-1);
      // Hidden until PlaceBars knows from the plan whether the device records snapshots.
      snap->hide();
      snapBars_[static_cast<size_t>(r)] = snap;
    }
  }
}

void CSchedulePage::OnFitted() { PlaceBars(); }

// Lays each row's bars between the left edge of the channel box and the row's Set button. Fill
// calls it again after each read, since the snapshot support and the number of rows can change
// with the plan.
void CSchedulePage::PlaceBars() {
  const QWidget* combo = GetDlgItem(kChannel);
  if (!combo) return;
  const bool split = SnapSupported();
  for (int r = 0; r < kRows; ++r) {
    configkit::CScheduleBarWnd* bar = recordBars_[static_cast<size_t>(r)];
    configkit::CScheduleBarWnd* snap = snapBars_[static_cast<size_t>(r)];
    const QWidget* set = GetDlgItem(SetId(r));
    if (!bar || !set) continue;
    const bool rowShown = r < RowCount();
    const int left = combo->x(), right = set->x() - 2;
    int top = snap ? set->y() - 6 : set->y();
    int bottom = snap ? set->y() + set->height() + 6 : set->y() + set->height() + 25;
    // A bar never reaches into the next row's.
    if (const QWidget* next = r + 1 < kRows ? GetDlgItem(SetId(r + 1)) : nullptr)
      bottom = std::min(bottom, next->y() - (snap ? 8 : 2));
    // The row is shared by two bars that overlap by one pixel. With Set at y 100, 20 high, and the
    // next Set at 133, the space is 94 to 125, widened to 91 to 128. The middle is 109, so the
    // record bar takes 91 to 109 and the snapshot bar 108 to 128.
    if (split && snap) {
      top -= 3;
      bottom += 3;
      const int middle = (top + bottom) / 2;
      bar->setGeometry(left, top, right - left, middle - top);
      snap->setGeometry(left, middle - 1, right - left, bottom - middle + 1);
      snap->setVisible(rowShown);
    } else {
      bar->setGeometry(left, top, right - left, bottom - top);
      if (snap) snap->hide();
    }
    bar->setVisible(rowShown);
  }
}

void CSchedulePage::Load() {
  // Comes before the batch is built, because holiday support and loading by channel decide which
  // tasks it holds.
  ReadFacts();
  const PageContext& c = Context();
  int32_t planRead = 0, storageRead = 0, holidayRead = 0, disksRead = 0;
  // After a failed read the page would otherwise go by the facts of the former plan, such as its
  // device type and protocol level.
  std::fill(plan_.begin(), plan_.end(), 0);
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    // Channel 0 alone when channels load singly, as it is the one shown first; -1 asks for the
    // whole plan. The storage task after it fills its part of the same buffer.
    batch.AddTask(CParamTaskDlg::kGet, kPageCommandPlan, &planRead, plan_, perChannelLoad_ ? 0 : -1);
    batch.AddTask(CParamTaskDlg::kGet, kPageCommandStorage, &storageRead, plan_, -1);
    if (holidaySupported_) batch.AddTask(CParamTaskDlg::kGet, kPageCommandHoliday, &holidayRead, holidays_, -1);
    batch.AddTask(CParamTaskDlg::kGet, kDiskPage, &disksRead, disks_, -1);
    c.runTasks(batch);
  }
  // The flag sits inside plan_ itself, so it is written once the tasks have finished with the
  // buffer. Fill shows the storage button by it, and OnSave sends the storage settings by it.
  bytes::Put<int32_t>(plan_.data(), plan::kStorageAvailable, storageRead != 0 ? 1 : 0);
  // A mark says that a channel's block holds real data. It stops OnChannelChange from reading the
  // channel again and is handed to the save task.
  marks_.fill(0);
  if (planRead && perChannelLoad_) marks_[0] = 1;
  ComputeDisks(disksRead != 0);
  if (!planRead) {
    Fill(false);
  } else {
    Fill(true);
    SetCurSel(kChannel, 0);
    // Called directly rather than left to the box's own signal. Fill has set current_ to -1, so
    // nothing is stored and the first channel is shown in full.
    OnChannelChange();
  }
  SetChanged(false);
  ShowLoaded();
}

// After a failed read the former count stands. ShowRedundancy offers redundancy only with more
// than one disk.
void CSchedulePage::ComputeDisks(bool read) {
  if (read) diskCount_ = disks_[2060] + disks_[5136];
}

// Resets the page to match plan_, then empties and disables it or lists the channels. It selects
// no channel; Load and OnRefresh do that afterwards.
void CSchedulePage::Fill(bool enable) {
  // Has to come before the box is cleared: a channel change raised from here on must not store the
  // old controls into the new plan.
  current_ = -1;
  auto* channels = Item<QComboBox>(kChannel);
  if (channels) channels->clear();
  EnableItem(kChannel, enable);
  EnableItem(kSave, enable);
  EnableItem(kCopy, enable);
  if (redundancySwitch_) EnableItem(kRedundancy, enable);
  if (streamSwitch_) {
    auto* stream = Item<QComboBox>(kStream);
    if (stream) stream->clear();
    EnableItem(kStream, enable);
    // The stream box is shown and filled only if the device's function bit allows a choice; the
    // configuration switch alone is not enough.
    const bool selectable = (plan_[plan::kFunctionTable + 96] & 1u) != 0;
    if (selectable && stream)
      for (const char* name : kStreams) stream->addItem(QString::fromStdString(Context().T(name)));
    ShowItem(kStream, selectable);
  }
  for (int r = 0; r < kRows; ++r) EnableItem(SetId(r), enable);
  PlaceBars();
  CCfgManager* m = Context().manager;
  const bool storageButton = m ? m->GetSwitchDefaultOn("CfgFunction", "FUNC_Record_Storage_Button") != 0 : true;
  ShowItem(kStorage, bytes::Get<int32_t>(plan_.data(), plan::kStorageAvailable) != 0 && storageButton);
  for (int id : {int(kHolidayLabel), int(kHolidaySet), int(kHolidayEnable), int(kHolidayCalendar)}) ShowItem(id, holidaySupported_);
  if (redundancySwitch_) {
    const uint8_t type = plan_[plan::kDeviceType];
    ShowItem(kRedundancy, (FunctionWord(80) & 1u) != 0 && type != 21 && type != 22 && type != 23);
  }
  if (!enable) {
    for (auto* bar : recordBars_)
      if (bar) bar->ClearRow(-1);
    for (auto* bar : snapBars_)
      if (bar) bar->ClearRow(-1);
    return;
  }
  // The plan has blocks for kChannels channels, so further video inputs are not listed.
  const int count = std::min<int>(VideoInCount(), plan::kChannels);
  for (int i = 0; i < count && channels; ++i)
    helpers::InsertNumberedItem(channels, i, "Channel ", i + 1, Context().lang);
  if (count == 0) EnableItem(kChannel, false);
  // This device type gets the disabled page. The inner call returns at the !enable branch above,
  // so it does not come here a second time.
  if (plan_[plan::kDeviceType] == 3) {
    Fill(false);
    return;
  }
  EnableItem(kPreRecordCheck, true);
  ShowPreRecord(true);
}

// Up to protocol level 4 pre-record is a box for on or off; from level 5 it is a number of seconds
// with its unit beside it. The device's function bit can hide both.
void CSchedulePage::ShowPreRecord(bool visible) {
  const bool label = (FunctionWord(80) & 2u) != 0 && visible;
  ShowItem(kPreRecordLabel, label);
  ShowItem(kPreRecordCheck, label && ProtocolLevel() <= 4);
  ShowItem(kPreRecordSeconds, label && ProtocolLevel() > 4);
  ShowItem(kSecondsLabel, label && ProtocolLevel() > 4);
  // The fixed value is put into the field here and ShowControls leaves that field alone, so
  // StoreControls reads 3 back for the channels whose seconds it stores.
  if (fixedPreRecord_) {
    SetItemText(kPreRecordSeconds, "3");
    EnableItem(kPreRecordSeconds, false);
  }
}

void CSchedulePage::ShowRedundancy(bool visible) {
  ShowItem(kRedundancy, redundancySwitch_ && diskCount_ > 1 && visible);
}

void CSchedulePage::OnChannelChange() {
  const int selected = GetCurSel(kChannel);
  CCfgManager* m = Context().manager;
  // Pre-record and redundancy are offered for channels below the manager's channel count; channels
  // listed after those have them hidden.
  const bool visible = m && selected < m->GetChannelCount();
  ShowPreRecord(visible);
  const PageContext& c = Context();
  // Reads a channel's block the first time it is selected. A failed read leaves the mark clear, so
  // selecting the channel again tries once more. Marked channels are not read, which keeps edits
  // not yet saved.
  if (perChannelLoad_ && selected >= 0 && selected < plan::kChannels && !marks_[static_cast<size_t>(selected)] && c.calls &&
      c.tasks && c.runTasks) {
    int32_t read = 0;
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kGet, kPageCommandPlan, &read, plan_, selected);
    c.runTasks(batch);
    if (read) marks_[static_cast<size_t>(selected)] = 1;
  }
  ShowRedundancy(visible);
  // Choosing the current channel again stops here, since showing it would put stored values over
  // what has been typed.
  if (selected < 0 || selected >= plan::kChannels || selected == current_) return;
  // Must run while current_ still names the channel whose values the controls hold.
  if (current_ >= 0) StoreControls(current_);
  current_ = selected;
  ShowControls(selected);
  DrawChannel(selected);
}

void CSchedulePage::StoreControls(int channel) {
  if (channel < 0 || channel >= plan::kChannels) return;
  const size_t block = plan::BlockAt(channel);
  ChannelFields f;
  f.stream = plan_[block + plan::kStreamType];  // kept while no stream is chosen
  ChannelBindings(true, redundancySwitch_, streamSwitch_, holidaySupported_).Read(*this, f);
  // One byte serves both forms: at level 4 a ticked box is stored as 1, at level 5 an entry of 20
  // seconds is stored as 20.
  plan_[block + plan::kPreRecord] = static_cast<uint8_t>(ProtocolLevel() <= 4 ? f.preRecordOn : f.preRecordSeconds);
  if (redundancySwitch_) plan_[block + plan::kRedundancy] = static_cast<uint8_t>(f.redundancy);
  if (streamSwitch_) plan_[block + plan::kStreamType] = static_cast<uint8_t>(f.stream);
  if (holidaySupported_) Entry(channel)->enable = static_cast<uint32_t>(f.holiday);
}

void CSchedulePage::ShowControls(int channel) {
  const size_t block = plan::BlockAt(channel);
  const uint8_t preRecord = plan_[block + plan::kPreRecord];
  ChannelFields f;
  f.preRecordOn = preRecord ? 1 : 0;
  // Stored values above 30 are shown as 30. Above protocol level 4 the shown value is also what
  // StoreControls writes back, so 60 becomes 30 once the channel has been left or saved.
  f.preRecordSeconds = std::min<uint32_t>(preRecord, 30);
  f.redundancy = plan_[block + plan::kRedundancy] ? 1 : 0;
  f.stream = plan_[block + plan::kStreamType];
  if (holidaySupported_) f.holiday = Entry(channel)->enable ? 1 : 0;
  ChannelBindings(!fixedPreRecord_, redundancySwitch_, streamSwitch_, holidaySupported_).Show(*this, f);
}

// Redraws every row from the buffers. Spans turns one time section into coloured pieces, each
// naming its bar and the row within it, so overlapping kinds of recording stand apart.
void CSchedulePage::DrawChannel(int channel) {
  schedule::DrawOptions options;
  options.protocolLevel = ProtocolLevel();
  options.showMotion = showMotion_;
  options.recordRows = motionAlarmRow_ ? 4 : 3;
  options.snapshotBars = !timerSnap_;
  for (int r = 0; r < RowCount(); ++r) {
    configkit::CScheduleBarWnd* bar = recordBars_[static_cast<size_t>(r)];
    configkit::CScheduleBarWnd* snap = snapBars_[static_cast<size_t>(r)];
    if (!bar) continue;
    bar->ClearRow(-1);
    if (snap) snap->ClearRow(-1);
    for (int k = 0; k < kSectionsPerDay; ++k) {
      const TimeSection section = r < 7 ? Section(channel, r, k) : Entry(channel)->sections[k];
      for (const schedule::BarSpan& span : schedule::Spans(section, options)) {
        configkit::CScheduleBarWnd* target = span.snapshotBar ? snap : bar;
        // A snapshot piece has nowhere to go when timer snapshots have left the page without
        // snapshot bars, and is skipped.
        if (target) target->FillRange(span.begin, span.end, span.colour, span.row);
      }
    }
    bar->Redraw();
    if (snap) snap->Redraw();
  }
  update();
}

void CSchedulePage::OnSet(int day) {
  if (current_ < 0 || day < 0 || day >= RowCount()) return;
  // The dialog gets a copy of the whole week and the holiday row, not just the day clicked, so it
  // can change several days at once. On cancel the copy is dropped and plan_ stays as it was.
  HolidayWeekSchedule block{};
  for (int r = 0; r < 7; ++r)
    for (int k = 0; k < kSectionsPerDay; ++k) block.days[r][k] = Section(current_, r, k);
  for (int k = 0; k < kSectionsPerDay; ++k) block.days[7][k] = Entry(current_)->sections[k];
  CPeriodDlg dialog(this, Context());
  dialog.SetDay(day);
  dialog.SetSections(&block.days[0][0], RowCount());
  dialog.SetMode(ProtocolLevel() <= 4 ? schedule::kOldTypes : schedule::kNewTypes, SnapSupported());
  if (dialog.DoModal() != platform::IDOK) return;
  for (int r = 0; r < 7; ++r)
    for (int k = 0; k < kSectionsPerDay; ++k) PutSection(current_, r, k, block.days[r][k]);
  // The holiday sections go back only if the holiday row was offered; the weekdays go back in
  // either case.
  if (RowCount() == kRows)
    for (int k = 0; k < kSectionsPerDay; ++k) Entry(current_)->sections[k] = block.days[7][k];
  DrawChannel(current_);
  SetChanged(true);
}

void CSchedulePage::OnCopy() {
  if (current_ < 0) return;
  // Puts the values typed for the current channel into its block first, or the copy would carry
  // the old ones.
  StoreControls(current_);
  configkit::CChannelCopyDlg dialog(this);
  dialog.SetRange(current_, VideoInCount(), 0xFFFFFFFFu, 1);
  if (dialog.DoModal() != platform::IDOK) return;
  uint32_t mask = 0;
  dialog.GetResult(&mask, nullptr);
  for (int c = 0; c < plan::kChannels; ++c) {
    // Channel 0 is the highest bit of the mask: 0x80000000 stands for channel 0 and 0x10000000 for
    // channel 3. The source itself is skipped, as memcpy must not be given overlapping blocks.
    if ((mask & (0x80000000u >> c)) == 0 || c == current_) continue;
    std::memcpy(plan_.data() + plan::BlockAt(c), plan_.data() + plan::BlockAt(current_), plan::kBlock);
    std::memcpy(plan_.data() + plan::StorageAt(c), plan_.data() + plan::StorageAt(current_), sizeof(RecordStorageRecord));
    *Entry(c) = *Entry(current_);
    // Without the mark, selecting the target later would read its block from the device and undo
    // the copy when channels load singly.
    marks_[static_cast<size_t>(c)] = 1;
  }
  SetChanged(true);
}

void CSchedulePage::OnStorage() {
  if (current_ < 0) return;
  RecordStorageRecord record{};
  std::memcpy(&record, plan_.data() + plan::StorageAt(current_), sizeof record);
  CStorageSettingDlg dialog(this, Context());
  // The dialog edits the local record through the pointer, so plan_ changes only after OK.
  dialog.SetRecord(&record, current_, SnapSupported());
  if (dialog.DoModal() != platform::IDOK) return;
  std::memcpy(plan_.data() + plan::StorageAt(current_), &record, sizeof record);
  SetChanged(true);
}

void CSchedulePage::OnHolidayCalendar() {
  if (GetCurSel(kChannel) < 0) return;
  configkit::CCalendarDlg::Block masks{};
  std::copy(std::begin(Entry(0)->monthDayMask), std::end(Entry(0)->monthDayMask), masks.begin());
  configkit::CCalendarDlg dialog(this);
  dialog.SetData(&masks);
  if (dialog.DoModal() != platform::IDOK) return;
  // The calendar is common to the channels: it is shown from entry 0 and written to each one in
  // use. The clamp keeps at least entry 0 when the count is 0, and stops at the end of the record
  // when there are 64 channels.
  const int spread = std::clamp(rawChannelCount_, 1, kHolidayEntries);
  for (int c = 0; c < spread; ++c) std::copy(masks.begin(), masks.end(), std::begin(Entry(c)->monthDayMask));
  SetChanged(true);
}

void CSchedulePage::OnSave() {
  // The current channel's controls are written back on channel changes, copies and saves, so the
  // latest typing has to be fetched here.
  if (current_ >= 0) StoreControls(current_);
  // Entries past the record's 32 have no room: the count is written into those it holds.
  const int counted = std::clamp(rawChannelCount_, 0, kHolidayEntries);
  for (int c = 0; c < counted; ++c) Entry(c)->channelCount = static_cast<uint32_t>(rawChannelCount_);
  const PageContext& c = Context();
  // Starts as a failure, so a page without a task runner reports one instead of clearing the
  // changed mark.
  int outcome = platform::IDCANCEL;
  if (c.calls && c.tasks && c.runTasks) {
    int32_t storageSaved = 0, planSaved = 0, holidaySaved = 0;
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    // Storage settings that were not read are not sent, since their part of the buffer would not
    // hold the device's values.
    if (bytes::Get<int32_t>(plan_.data(), plan::kStorageAvailable) != 0)
      batch.AddTask(CParamTaskDlg::kSave, kPageCommandStorage, &storageSaved, std::span<uint8_t>(plan_), -1);
    // The marks go along as an address in an integer. They are a member of the page, so they
    // outlive the batch that reads them.
    batch.AddTask(CParamTaskDlg::kSave, kPageCommandPlan, &planSaved, std::span<uint8_t>(plan_), -1, reinterpret_cast<intptr_t>(marks_.data()));
    if (holidaySupported_) batch.AddTask(CParamTaskDlg::kSave, kPageCommandHoliday, &holidaySaved, std::span<uint8_t>(holidays_), -1);
    outcome = c.runTasks(batch);
  }
  EnableItem(kRefresh, false);
  // Refresh stays disabled for the configured delay after failed saves too. With a delay of 0 it
  // comes back as soon as the event loop runs again.
  refreshTimer_.start(refreshDelayMs_);
  if (outcome != platform::IDOK) {
    ShowOperationFailed();
    return;
  }
  SetChanged(false);
  ShowRestartNotice();
}

void CSchedulePage::OnRefresh() {
  const PageContext& c = Context();
  const int selected = GetCurSel(kChannel);
  int32_t planRead = 0, storageRead = 0, holidayRead = 0, disksRead = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    // When channels load singly, the one selected is read again and the blocks of the others stay
    // as they are; without a selection this is channel 0.
    batch.AddTask(CParamTaskDlg::kRefresh, kPageCommandPlan, &planRead, plan_, perChannelLoad_ ? std::max(selected, 0) : -1);
    batch.AddTask(CParamTaskDlg::kRefresh, kPageCommandStorage, &storageRead, plan_, -1);
    if (holidaySupported_) batch.AddTask(CParamTaskDlg::kRefresh, kPageCommandHoliday, &holidayRead, holidays_, -1);
    batch.AddTask(CParamTaskDlg::kGet, kDiskPage, &disksRead, disks_, -1);
    c.runTasks(batch);
  }
  ComputeDisks(disksRead != 0);
  // The page is emptied and disabled on failure, so a half-read plan cannot be edited or saved.
  // The Refresh button is not touched by Fill and can be pressed again.
  if (!planRead) {
    Fill(false);
    ShowOperationFailed();
    return;
  }
  bytes::Put<int32_t>(plan_.data(), plan::kStorageAvailable, storageRead != 0 ? 1 : 0);
  Fill(true);
  // Keeps the user on the same channel. Fill has reset current_, so OnChannelChange shows the new
  // values without first storing the old controls over them.
  SetCurSel(kChannel, std::max(selected, 0));
  OnChannelChange();
  SetChanged(false);
}

void CSchedulePage::OnCommand(int id, int code) {
  if (id == kChannel && code == kSelChange) {
    OnChannelChange();
    return;
  }
  if (id == kPreRecordSeconds && code == kEditChange) {
    // Corrects the number while it is being typed, so 45 turns into 30 at once instead of when the
    // channel is stored.
    helpers::ClampEditNumber(Item<QLineEdit>(kPreRecordSeconds), 0, 30);
    return;
  }
  if (code != kClicked) return;
  // The ids of the Set buttons must run without a gap, with the holiday button at kFirstSet + 7,
  // because the difference is used as the row. OnSet refuses rows the page does not have.
  if (id >= kFirstSet && id <= kHolidaySet) {
    OnSet(id - kFirstSet);
    return;
  }
  switch (id) {
    case kCopy: OnCopy(); break;
    case kStorage: OnStorage(); break;
    case kHolidayCalendar: OnHolidayCalendar(); break;
    case kSave: OnSave(); break;
    case kRefresh: OnRefresh(); break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
