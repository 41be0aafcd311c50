/*
 * Edits the event settings of each source directly in the raw bytes of the device's records, one
 * record for each event type of the page kind. Read fills the records, FillEventTypes offers the
 * types, and a pick of type or source leads to ShowEntry, which lays one entry out on the
 * controls. Edits return to the bytes through StoreEntry, so it has to run before another entry is
 * shown, before a copy and before a save. current_ (the record), shown_ (the entry) and rows_ (the
 * rows in use) describe what is on screen and must agree. OnSave sends back the records that were
 * read.
 */
#include "controls/paramdesk/pages/CEntryEventPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/configkit/CChannelCopyDlg.h"
#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/ConvertBytes.h"
#include "controls/paramdesk/model/ScheduleRecords.h"
#include "controls/paramdesk/pages/CMotionRegionDlg.h"
#include "controls/paramdesk/pages/PtzLinkOptions.h"
#include "controls/paramdesk/pages/CTimeSheetDlg.h"
#include "platform/MessageBox.h"

namespace tavix::paramdesk {

namespace {

using alarm::Group;

// The alarm-out, record, tour and capture rows have 32 boxes each, but Counts lets at most
// kEntryEventBoxes of them show.
constexpr int kEntryEventRowTop = 74, kEntryEventRowStep = 14, kEntryEventBoxes = 16;
constexpr int kEntryEventEntries = 32;
constexpr int kMatrixCommand = 58;
constexpr EventFieldIds kEntryFieldIds{CEntryEventPage::kEnable, 0, CEntryEventPage::kEventLatch};

// Takes caption and box ids from the kind, so the pages share one layout. The five rows stand at y
// 74, 88, 102, 116 and 130, and the latch row follows at 74 + 5 * 14 + 4 = 148.
ui::DialogTemplate EntryTemplate(const PageContext& c, const CEntryEventPage::Kind& kind) {
  const ui::FormBuilder f = CLinkageControls::Form(c);
  ui::DialogTemplate t;
  t.caption = kind.caption;
  t.cx = 400;
  t.cy = 262;
  t.controls = EventPageHead<CEntryEventPage>(c, f, kind.caption);
  const struct {
    int first, master, label;
    const char* text;
  } rows[] = {{kind.boxes.alarmOut, CLinkageControls::kAlarmOutMaster, CLinkageControls::kAlarmOutLabel, "Normal Out"},
              {kind.boxes.record, CLinkageControls::kRecordMaster, 0, "Record Channel"},
              {kind.boxes.tour, CLinkageControls::kTourMaster, 0, "Tour"},
              {kind.boxes.capture, CLinkageControls::kCaptureMaster, 0, "Capture"},
              {kind.boxes.matrix, CLinkageControls::kMatrixMaster, 0, "MatrixEnable"}};
  int r = 0;
  for (const auto& row : rows) {
    const int y = kEntryEventRowTop + kEntryEventRowStep * r++;
    CLinkageControls::AddRowMaster(t.controls, f, row.master, row.label, row.text, y, 72);
    // The matrix row gets 16 boxes and the others 32. HideControls and ShowEntry loop over the
    // same numbers, so a change here must be made there too.
    CLinkageControls::AddBoxes(t.controls, row.first, row.first == kind.boxes.matrix ? 16 : kEntryEventEntries, y, 0);
  }
  const int latch = kEntryEventRowTop + kEntryEventRowStep * r + 4;
  const std::vector<ui::ControlSpec> latchRow = CLinkageControls::LatchRow(c, latch, "10~300");
  const std::vector<ui::ControlSpec> rest = EventPageActions<CEntryEventPage>(c, f, latch, false);
  t.controls.insert(t.controls.end(), latchRow.begin(), latchRow.end());
  t.controls.insert(t.controls.end(), rest.begin(), rest.end());
  return t;
}

}  // namespace

CEntryEventPage::CEntryEventPage(QWidget* parent, PageContext context, Kind kind)
    : CParamPage(EntryTemplate(context, kind), kind.dialogId, parent, std::move(context)),
      kind_(std::move(kind)),
      matrix_(kMatrixBytes, 0) {
  // Each buffer has room for all 32 entries, because Entry works out addresses from the index
  // without looking at the buffer's length.
  for (const Buffer& b : kind_.buffers) records_.emplace_back(b.entry * kEntryEventEntries, 0);
  read_.assign(kind_.buffers.size(), false);
  // A pick in these lists moves to another entry and edits nothing, so it must not mark the page
  // as changed.
  for (int id : {int(kEventType), int(kSource)}) IgnoreChanges(id);
  LimitText(kAlarmLatch, 3);
  LimitText(kRecordLatch, 3);
  LimitText(kEventLatch, 5);
  LimitText(CLinkageControls::kSnapTimes, 3);
  FillEventTypes(false);
  CLinkageControls(*this, kind_.boxes).SetBoxFont();
}

CEntryEventPage::~CEntryEventPage() = default;

// Gives the address of an entry inside records_, so a write through it changes the data to be
// saved. With 1000-byte entries, index 3 would start at byte 3000. An index out of range, such as
// the -1 of an empty selection, gives null.
uint8_t* CEntryEventPage::Entry(int buffer, int index) {
  if (buffer < 0 || buffer >= static_cast<int>(records_.size()) || index < 0 || index >= kEntryEventEntries)
    return nullptr;
  return records_[static_cast<size_t>(buffer)].data() + kind_.buffers[static_cast<size_t>(buffer)].entry * static_cast<size_t>(index);
}

// The offset comes from the record in current_, so the entry must belong to that record. The
// result is a view on the raw bytes, not a copy.
EventLinkage& CEntryEventPage::LinkageOf(uint8_t* entry) const {
  return *reinterpret_cast<EventLinkage*>(entry + kind_.buffers[static_cast<size_t>(current_)].linkage);
}

void CEntryEventPage::ReadFacts() {
  CCfgManager* m = Context().manager;
  // The facts are read once, as soon as there is a manager; later loads keep them.
  if (factsRead_ || !m) return;
  factsRead_ = true;
  switches_ = alarm::ReadSwitches(*m);
  // These pages' alarm latch starts at 0 unless the host says otherwise.
  const std::string f = "CfgFunction";
  switches_.alarmLatchLow = std::max(0, m->GetConfigInt(f, "FUNC_Alarm_LowBound", 0));
  const int high = m->GetConfigInt(f, "FUNC_Alarm_HighBound", 300);
  // A high bound of zero or less becomes 300, and one under the low bound is raised to it, so the
  // range is never inverted: low 20 with high 10 gives 20~20.
  switches_.alarmLatchHigh = std::max(high > 0 ? high : 300, switches_.alarmLatchLow);
  switches_.eventLatchLow = 0;
  protocolLevel_ = m->GetProtocolLevel();
  deviceType_ = m->GetDeviceType();
  alarmIns_ = std::max(0, m->GetCapability(3));
  alarmOuts_ = std::max(0, m->GetCapability(4));
  videoChannels_ = std::max(0, m->GetCapability(2));
  localChannels_ = std::max(0, m->GetChannelCount());
  rawChannels_ = m->GetRawChannelCount();
  snapshots_ = m->HasSnapCapability() != 0;
  nve_ = m->IsNveDevice() != 0;
  functionWord1_ = m->HasFunction(1);
  functionWord24_ = m->HasFunction(24);
  char range[32];
  std::snprintf(range, sizeof range, "0~%d", std::max(switches_.eventLatchHigh, 0));
  SetItemText(kEventLatchRange, range);
  std::snprintf(range, sizeof range, "%d~%d", switches_.alarmLatchLow, switches_.alarmLatchHigh);
  SetItemText(kAlarmLatchRange, range);
}

alarm::Facts CEntryEventPage::MakeFacts() const {
  alarm::Facts f;
  f.mode = kind_.detection ? 1 : 0;
  f.protocolLevel = protocolLevel_;
  f.deviceType = deviceType_;
  f.alarmOutCount = alarmOuts_;
  f.videoChannelCount = videoChannels_;
  f.snapshotSupported = snapshots_;
  f.functionWord1 = functionWord1_;
  f.functionWord24 = functionWord24_;
  f.matrixAvailable = matrixAvailable_;
  // The count is the 32-bit number at byte 4 of the matrix record. Unless the latest read
  // succeeded it is 0, so leftover bytes are not used.
  f.matrixOutputs = matrixAvailable_ ? static_cast<int>(bytes::Get<uint32_t>(matrix_.data(), 4)) : 0;
  f.nve = nve_;
  return f;
}

// matrixOutputs comes from rows_, so the rows must be worked out before this is called. The other
// counts are cut to the 16 boxes a row can show: 24 video channels give 16.
CLinkageControls::Counts CEntryEventPage::Counts() const {
  CLinkageControls::Counts n;
  n.alarmOuts = std::clamp(alarmOuts_, 0, kEntryEventBoxes);
  n.channels = std::clamp(videoChannels_, 0, kEntryEventBoxes);
  n.snapChannels = std::clamp(localChannels_, 0, kEntryEventBoxes);
  n.matrixOutputs = rows_.matrixBoxes;
  return n;
}

// Every record is read, each with its own result; the page works only when all were.
bool CEntryEventPage::Read(bool refresh) {
  const PageContext& c = Context();
  // The tasks receive the addresses of these elements, so the vector must not be resized before
  // the batch has run. Without calls, tasks or a runner the zeros stay and the records count as
  // unread.
  std::vector<int32_t> results(kind_.buffers.size(), 0);
  int32_t matrixRead = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    const int kind = refresh ? CParamTaskDlg::kRefresh : CParamTaskDlg::kGet;
    for (size_t b = 0; b < kind_.buffers.size(); ++b)
      batch.AddTask(kind, kind_.buffers[b].pageCommand, &results[b], records_[b], -1);
    batch.AddTask(kind, kMatrixCommand, &matrixRead, matrix_, -1);
    c.runTasks(batch);
  }
  bool all = true;
  for (size_t b = 0; b < results.size(); ++b) {
    read_[b] = results[b] != 0;
    all = all && read_[b];
  }
  // The matrix record is optional: a failed read makes the matrix unavailable but does not make
  // Read fail.
  matrixAvailable_ = matrixRead != 0;
  return all;
}

void CEntryEventPage::Load() {
  ReadFacts();
  for (auto& r : records_) std::fill(r.begin(), r.end(), 0);
  FillEventTypes(Read(false));
  if (current_ < 0) HideControls();
  SetChanged(false);
  ShowLoaded();
}

void CEntryEventPage::FillEventTypes(bool enable) {
  // This comes before the lists are touched. With current_ still set, OnEventTypeChanged would
  // store the old controls over records that may just have been read.
  current_ = shown_ = eventType_ = -1;
  auto* types = Item<QComboBox>(kEventType);
  if (types) types->clear();
  if (auto* sources = Item<QComboBox>(kSource)) sources->clear();
  EnableItem(kEventType, enable);
  EnableItem(kSave, enable);
  EnableItem(kCopy, enable);
  SetItemText(kCaption, Context().T(kind_.caption));
  HideControls();
  if (!enable || !types) return;
  const bool isNew = protocolLevel_ >= 5;
  for (size_t b = 0; b < kind_.buffers.size(); ++b) {
    const Group g = kind_.buffers[b].group;
    // The detection page offers motion at any protocol level and its other types from level 5. The
    // alarm page needs an alarm input: its first record is then offered, further ones only from
    // level 5 on devices that are not NVE.
    const bool offered =
        kind_.detection ? (g == alarm::kMotion || isNew) : (alarmIns_ > 0 && (b == 0 || (isNew && !nve_)));
    // The item carries the buffer index as its data, since a skipped type shifts the list
    // positions of those after it.
    if (offered) helpers::AddComboItem(types, -1, Context().T(alarm::GroupName(g)), static_cast<int64_t>(b));
  }
  SetItemText(kSourceLabel, Context().T(kind_.detection ? "Channel" : "AlarmIn"));
  SetItemText(kSensorLabel, Context().T(kind_.detection ? "Sensitivity" : "Type"));
  if (types->count() == 0) return;
  types->setCurrentIndex(0);
  // The explicit call shows the first entry whether or not setting the index already reported a
  // change. If it did, this call finds the same buffer in current_ and returns.
  OnEventTypeChanged();
}

void CEntryEventPage::HideControls() {
  const int ids[] = {kEnable,
                     kPeriodLabel,
                     kPeriod,
                     kSensorLabel,
                     kSensor,
                     kEventLatchLabel,
                     kEventLatch,
                     kEventLatchSec,
                     kEventLatchRange,
                     kRegionLabel,
                     kRegion,
                     CLinkageControls::kLocalTip,
                     CLinkageControls::kMail,
                     CLinkageControls::kUploadCenter,
                     CLinkageControls::kAlarmUpload,
                     CLinkageControls::kTourMaster,
                     CLinkageControls::kPtz,
                     CLinkageControls::kPtzSet,
                     CLinkageControls::kCaptureMaster,
                     CLinkageControls::kMatrixMaster,
                     CLinkageControls::kSms,
                     kSnapTimesLabel,
                     CLinkageControls::kSnapTimes};
  CLinkageControls::ShowRowHeads(*this, alarm::Rows{}, false);
  for (int id : ids) ShowItem(id, false);
  for (int first : {kind_.boxes.alarmOut, kind_.boxes.record, kind_.boxes.tour, kind_.boxes.capture})
    for (int k = 0; k < kEntryEventEntries; ++k) ShowItem(first + k, false);
  for (int k = 0; k < 16; ++k) ShowItem(kind_.boxes.matrix + k, false);
}

bool CEntryEventPage::LocalSource() const { return GetCurSel(kSource) >= 0 && GetCurSel(kSource) < localChannels_; }

void CEntryEventPage::OnEventTypeChanged() {
  auto* types = Item<QComboBox>(kEventType);
  if (!types || types->currentIndex() < 0) return;
  const int buffer = static_cast<int>(types->currentData().toLongLong());
  if (buffer == current_) return;
  // The old entry is stored while current_ still names its record; after the next line the same
  // call would write into the other record.
  if (current_ >= 0) StoreEntry(shown_);
  current_ = buffer;
  eventType_ = types->currentIndex();
  auto* sources = Item<QComboBox>(kSource);
  auto* sensor = Item<QComboBox>(kSensor);
  if (!sources || !sensor) return;
  // The source position is kept across types, so the fifth channel stays selected when the type
  // changes. If the new list is too short for it, the first source is taken.
  const int remembered = std::max(sources->currentIndex(), 0);
  sources->clear();
  sensor->clear();
  // With shown_ at -1, a change reported while the list is refilled stores nothing. Otherwise the
  // old controls would be written into the new record.
  shown_ = -1;
  const int count = kind_.detection ? std::clamp(videoChannels_, 0, kEntryEventEntries) : std::clamp(alarmIns_, 0, 16);
  for (int i = 0; i < count; ++i) {
    char item[160];
    std::snprintf(item, sizeof item, "%s %02d", Context().T(kind_.detection ? "Channel" : "Input").c_str(), i + 1);
    helpers::AddComboItem(sources, -1, item, i);
  }
  if (kind_.detection) {
    for (int i = 1; i <= 6; ++i) helpers::AddComboItem(sensor, -1, std::to_string(i), i);
  } else {
    helpers::AddComboItem(sensor, -1, Context().T("Normal Close"), 0);
    helpers::AddComboItem(sensor, -1, Context().T("Normal Open"), 1);
  }
  if (sources->count() == 0) {
    HideControls();
    return;
  }
  sources->setCurrentIndex(remembered < sources->count() ? remembered : 0);
  ShowEntry(sources->currentIndex());
}

void CEntryEventPage::OnSourceChanged() {
  const int selected = GetCurSel(kSource);
  if (selected < 0 || selected == shown_) return;
  if (shown_ >= 0) StoreEntry(shown_);
  ShowEntry(selected);
}

// rows_ is worked out before the boxes are shown, because Counts depends on it, and it is kept so
// that StoreEntry later reads back under the same rows.
void CEntryEventPage::ShowEntry(int index) {
  uint8_t* e = Entry(current_, index);
  if (!e) return;
  shown_ = index;
  const Buffer& b = kind_.buffers[static_cast<size_t>(current_)];
  rows_ = alarm::EntryRows(MakeFacts(), switches_, b.group, LocalSource(), eventType_, kind_.detection);
  const alarm::Rows& r = rows_;
  const std::pair<int, bool> shown[] = {
      {kEnable, r.enable},
      {kPeriodLabel, r.period},
      {kPeriod, r.period},
      {kSensorLabel, r.type},
      {kSensor, r.type},
      {kEventLatchLabel, r.eventLatch},
      {kEventLatch, r.eventLatch},
      {kEventLatchSec, r.eventLatch},
      {kEventLatchRange, r.eventLatch},
      {kRegionLabel, r.region},
      {kRegion, r.region},
      {CLinkageControls::kMatrixMaster, r.matrix},
      {CLinkageControls::kLocalTip, r.localTip},
      {CLinkageControls::kUploadCenter, r.uploadCenter},
      {CLinkageControls::kSms, r.sms},
      {kSnapTimesLabel, r.snapshotTimes},
      {CLinkageControls::kSnapTimes, r.snapshotTimes},
      {CLinkageControls::kMail, r.mail},
      {CLinkageControls::kAlarmUpload, r.alarmUpload},
      {CLinkageControls::kTourMaster, r.tour},
      {CLinkageControls::kPtz, r.ptz},
      {CLinkageControls::kPtzSet, r.ptz},
      {CLinkageControls::kCaptureMaster, r.capture},
  };
  for (const auto& [id, on] : shown) ShowItem(id, on);
  CLinkageControls::ShowRowHeads(*this, r, r.record);
  const CLinkageControls::Counts n = Counts();
  for (int k = 0; k < kEntryEventEntries; ++k) {
    ShowItem(kind_.boxes.alarmOut + k, r.alarmOut && k < n.alarmOuts);
    ShowItem(kind_.boxes.record + k, r.record && k < n.channels);
    ShowItem(kind_.boxes.tour + k, r.tour && k < n.channels);
    ShowItem(kind_.boxes.capture + k, r.capture && k < n.snapChannels);
  }
  for (int k = 0; k < 16; ++k) ShowItem(kind_.boxes.matrix + k, k < r.matrixBoxes);

  EventLinkage& l = LinkageOf(e);
  if (b.sensorWidth) {
    const int value = b.sensorWidth == 2 ? bytes::Get<int16_t>(e, b.sensor) : e[b.sensor];
    // Sensitivities 1 to 6 sit at positions 0 to 5, so 4 selects position 3, while an input type
    // of 0 or 1 is its own position. A value outside the list, such as a sensitivity of 0, selects
    // nothing, and StoreEntry then leaves the stored value alone.
    const int position = value - (kind_.detection ? 1 : 0);
    auto* sensors = Item<QComboBox>(kSensor);
    if (sensors) sensors->setCurrentIndex(position >= 0 && position < sensors->count() ? position : -1);
  }
  // Latches outside their bounds are shown, and saved, within them.
  l.eventLatchSec = std::min<uint32_t>(l.eventLatchSec, static_cast<uint32_t>(std::max(switches_.eventLatchHigh, 0)));
  l.alarmLatchSec = alarm::Clamp<uint32_t>(l.alarmLatchSec, switches_.alarmLatchLow, switches_.alarmLatchHigh);
  // These are the bounds printed as "10~300" in the template: 5 becomes 10 and 400 becomes 300.
  l.recordLatchSec = alarm::Clamp<uint32_t>(l.recordLatchSec, 10, 300);
  EventFields(kEntryFieldIds, switches_, nullptr).Show(*this, EventFieldsRef{e + b.enable, nullptr, &l});
  CLinkageControls(*this, kind_.boxes).Show(l, r, protocolLevel_ >= 5, n);
}

// Reverses ShowEntry for the entry on screen, and depends on the current_ and rows_ that were
// valid when it was shown.
void CEntryEventPage::StoreEntry(int index) {
  uint8_t* e = Entry(current_, index);
  if (!e) return;
  const Buffer& b = kind_.buffers[static_cast<size_t>(current_)];
  const alarm::Rows& r = rows_;
  EventLinkage& l = LinkageOf(e);
  EventFieldsRef fields{e + b.enable, nullptr, &l};
  EventFields(kEntryFieldIds, switches_, &r).Read(*this, fields);
  if (r.type && b.sensorWidth && GetCurSel(kSensor) >= 0) {
    const int value = GetCurSel(kSensor) + (kind_.detection ? 1 : 0);
    if (b.sensorWidth == 2)
      bytes::Put<int16_t>(e, b.sensor, static_cast<int16_t>(value & 0xFF));
    else
      e[b.sensor] = static_cast<uint8_t>(value);
  }
  CLinkageControls(*this, kind_.boxes).Store(l, r, protocolLevel_ >= 5, Counts());
}

// The schedule of the source: the local input's, or the channel's motion schedule.
void CEntryEventPage::OnPeriod() {
  if (current_ < 0 || shown_ < 0) return;
  uint8_t* owner = Entry(0, shown_);
  const Buffer& b = kind_.buffers[0];
  WeekSchedule week{};
  // The dialog works on a copy, so the record changes only after OK. Entry needs no null check
  // here: shown_ is only ever set to an index that Entry accepted, and buffer 0 exists whenever
  // current_ is set.
  std::memcpy(&week, owner + b.schedule, sizeof week);
  CTimeSheetDlg dialog(this, Context());
  dialog.SetSections(&week);
  dialog.SetMode(protocolLevel_ >= 5 ? 1 : 0);
  if (dialog.DoModal() != platform::IDOK) return;
  std::memcpy(owner + b.schedule, &week, sizeof week);
  SetChanged(true);
}

void CEntryEventPage::OnPtzSet() {
  uint8_t* e = Entry(current_, shown_);
  if (!e) return;
  uint8_t* table = e + kind_.buffers[static_cast<size_t>(current_)].linkage + kPtzLinkTable;
  configkit::CPtzLinkDlg dialog(
      this, PtzLinkOptions(Context(),
                           kind_.detection && kind_.buffers[static_cast<size_t>(current_)].group == alarm::kMotion));
  dialog.SetLinks(configkit::ptzlink::ReadTable(table, 32));
  dialog.SetChannelCount(std::min(rawChannels_, 16));
  if (!dialog.DoModal()) return;
  configkit::ptzlink::WriteTable(table, dialog.Links());
  SetChanged(true);
}

void CEntryEventPage::OnRegionSelect() {
  if (!kind_.detection || current_ < 0) return;
  const int channel = GetCurSel(kSource);
  uint8_t* motion = Entry(0, channel);
  if (!motion) return;
  CMotionRegionDlg dialog(this, Context());
  dialog.SetChannel(channel);
  // The region pointer aims into the motion entry itself, so there is nothing to copy back after
  // OK.
  dialog.SetRegion(motion + 8, bytes::Get<int16_t>(motion, 4), bytes::Get<int16_t>(motion, 6), Context().T("Motion Detect"));
  if (dialog.DoModal() == platform::IDOK) SetChanged(true);
}

void CEntryEventPage::OnCopy() {
  if (current_ < 0 || shown_ < 0) return;
  // Stored first, so that the copies include edits which so far exist only on the controls.
  StoreEntry(shown_);
  configkit::CChannelCopyDlg dialog(this);
  auto* sources = Item<QComboBox>(kSource);
  dialog.SetRange(shown_, sources ? sources->count() : 0, 0xFFFFFFFFu, 1);
  if (dialog.DoModal() != platform::IDOK) return;
  uint32_t mask = 0;
  dialog.GetResult(&mask, nullptr);
  const Buffer& b = kind_.buffers[static_cast<size_t>(current_)];
  const Buffer& first = kind_.buffers[0];
  for (int i = 0; i < kEntryEventEntries; ++i) {
    // The top bit stands for the first source: a mask of 0xA0000000 picks indexes 0 and 2. The
    // shown entry is skipped, since memcpy must not get the same block as source and target.
    if ((mask & (0x80000000u >> i)) == 0 || i == shown_) continue;
    std::memcpy(Entry(current_, i), Entry(current_, shown_), b.entry);
    // The copied source's schedule: the local (or motion) one, into the inputs of both
    // records, or into the channel's motion entry.
    const uint8_t* schedule = Entry(0, shown_) + first.schedule;
    if (kind_.detection) {
      std::memmove(Entry(0, i) + first.schedule, schedule, kScheduleSize);
    } else {
      // Each record has its own schedule offset. With the second record shown, the copy also sets
      // the target's schedule in the first record, whose other fields stay as they are.
      for (int buffer = 0; buffer < static_cast<int>(kind_.buffers.size()); ++buffer)
        std::memmove(Entry(buffer, i) + kind_.buffers[static_cast<size_t>(buffer)].schedule, schedule, kScheduleSize);
    }
  }
  SetChanged(true);
}

void CEntryEventPage::OnSave() {
  if (current_ >= 0 && shown_ >= 0) StoreEntry(shown_);
  const PageContext& c = Context();
  std::vector<int32_t> results;
  int outcome = platform::IDCANCEL;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    results.assign(kind_.buffers.size(), 0);
    // A record that was not read is never sent.
    for (size_t k = kind_.buffers.size(); k-- > 0;) {
      if (!read_[k]) continue;
      batch.AddTask(CParamTaskDlg::kSaveRaw, kind_.buffers[k].pageCommand, &results[k], records_[k].data(), -1,
                    static_cast<intptr_t>(records_[k].size()));
    }
    outcome = c.runTasks(batch);
  }
  bool saved = outcome == platform::IDOK && !results.empty();
  // Skipped records do not count against the save, but each one sent must report a nonzero result.
  // On failure the page stays marked as changed.
  for (size_t k = 0; k < results.size(); ++k) saved = saved && (!read_[k] || results[k] != 0);
  if (!saved) {
    ShowOperationFailed();
    return;
  }
  SetChanged(false);
  ShowRestartNotice();
}

void CEntryEventPage::OnRefresh() {
  // The read goes straight into the records, so edits not yet saved are lost. If one record fails,
  // the page is emptied and Save and Copy are disabled.
  const bool all = Read(true);
  FillEventTypes(all);
  if (!all) ShowOperationFailed();
  SetChanged(false);
}

void CEntryEventPage::OnCommand(int id, int code) {
  if (id == kEventType && code == kSelChange) {
    OnEventTypeChanged();
    return;
  }
  if (id == kSource && code == kSelChange) {
    OnSourceChanged();
    return;
  }
  if (code == kEditChange) {
    // The lower limit is 0 while typing: with a low bound of 10, the 1 of 15 would otherwise be
    // out of range before the 5 is typed. ShowEntry applies the low bound when the entry is next
    // shown.
    if (id == kAlarmLatch) helpers::ClampEditNumber(Item<QLineEdit>(id), 0, static_cast<uint32_t>(switches_.alarmLatchHigh));
    if (id == kEventLatch)
      helpers::ClampEditNumber(Item<QLineEdit>(id), 0, static_cast<uint32_t>(std::max(switches_.eventLatchHigh, 0)));
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kSave: OnSave(); break;
    case kRefresh: OnRefresh(); break;
    case kCopy: OnCopy(); break;
    case kPeriod: OnPeriod(); break;
    case CLinkageControls::kPtzSet:
      OnPtzSet();
      break;
    case kRegion: OnRegionSelect(); break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
