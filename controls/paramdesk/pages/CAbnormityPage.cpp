/*
 * Lets the operator set what the device does on disk, network and IP conflict events, one event at
 * a time. Load and OnRefresh read three records into members, and FillLists then offers the events
 * whose record arrived. ShowEvent fills the controls from the chosen event's part of a record and
 * StoreEvent writes them back, both finding the place through Ref. The records are thus the
 * working copy: switching events stores into memory, and OnSave sends to the device. shown_ and
 * rows_ describe the event now in the controls and have to change together, since StoreEvent
 * relies on both.
 */
#include "controls/paramdesk/pages/CAbnormityPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <span>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "platform/MessageBox.h"

namespace tavix::paramdesk {

namespace {

// Boxes per row, whatever the device has. AddBoxes puts 16 on a line, so a row takes two lines,
// and its ids run without a gap: the outputs use 964 to 995.
constexpr int kAbnormityBoxes = 32;
// The last 0 says that the page has no event latch field.
constexpr EventFieldIds kAbnormityFieldIds{CAbnormityPage::kEnable, CAbnormityPage::kLowerLimit, 0};
constexpr int kOutTop = 56, kRecordTop = 90, kLatchTop = 124;
constexpr CLinkageControls::Boxes kLinkBoxes{CAbnormityPage::kFirstAlarmOut, 0, CAbnormityPage::kFirstRecord, 0, 0, 0};

ui::DialogTemplate AbnormityTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  using L = CLinkageControls;
  const ui::FormBuilder f = L::Form(c);
  ui::DialogTemplate t;
  t.caption = "ABNORMITY";
  t.cx = 400;
  t.cy = 262;
  t.controls = {
      f.Label(CAbnormityPage::kCaption, "ABNORMITY", {6, 2, 150}),
      f.Label(CAbnormityPage::kGroupLabel, "Event Type", {6, 18, 44}, S::Hidden),
      f.List(CAbnormityPage::kGroup, {52, 18, 86, 60}, S::Hidden),
      f.Label(CAbnormityPage::kEventLabel, "Event Type", {6, 18, 44}),
      f.List(CAbnormityPage::kEvent, {52, 18, 86, 100}),
      f.Check(CAbnormityPage::kEnable, "Enable", {6, 37, 60}),
      f.Label(CAbnormityPage::kLowerLimitLabel, "Lower Limit", {72, 36, 48}),
      f.Edit(CAbnormityPage::kLowerLimit, {122, 36, 24}, S::Number),
      f.Label(CAbnormityPage::kLowerLimitRange, "0%~99%", {150, 36, 40}, S::NoTranslate),
  };
  // The output master gets a separate label, so its check width is 0. The record master has label
  // id 0 and carries its own text, 80 wide.
  L::AddRowMaster(t.controls, f, L::kAlarmOutMaster, L::kAlarmOutLabel, "Normal Out", kOutTop, 0);
  L::AddRowMaster(t.controls, f, L::kRecordMaster, 0, "Record Channel", kRecordTop, 80);
  L::AddBoxes(t.controls, CAbnormityPage::kFirstAlarmOut, kAbnormityBoxes, kOutTop, 14);
  L::AddBoxes(t.controls, CAbnormityPage::kFirstRecord, kAbnormityBoxes, kRecordTop, 14);
  const std::vector<ui::ControlSpec> latchRow = L::LatchRow(c, kLatchTop, "10~300");
  const std::vector<ui::ControlSpec> rest = {
      f.Check(L::kLocalTip, "Local Tip", {6, kLatchTop + 20, 62}),
      f.Check(L::kMail, "Mail", {70, kLatchTop + 20, 40}),
      f.Check(L::kAlarmUpload, "Alarm Upload", {112, kLatchTop + 20, 66}),
      f.Control(K::PushButton, CAbnormityPage::kDefault, c.T("Default"), {6, 244, 50, 14}, S::Hidden),
      f.Control(K::PushButton, CAbnormityPage::kCopy, c.T("Copy"), {230, 244, 50, 14}, S::Hidden),
      f.Control(K::PushButton, CAbnormityPage::kSave, c.T("Save"), {286, 244, 50, 14}),
      f.Control(K::PushButton, CAbnormityPage::kRefresh, c.T("Refresh"), {342, 244, 50, 14}),
  };
  t.controls.insert(t.controls.end(), latchRow.begin(), latchRow.end());
  t.controls.insert(t.controls.end(), rest.begin(), rest.end());
  return t;
}

}  // namespace

CAbnormityPage::CAbnormityPage(QWidget* parent, PageContext context)
    : CParamPage(AbnormityTemplate(context), kDialogId, parent, std::move(context)),
      record_(std::make_unique<AlarmPageRecord>()) {
  IgnoreChanges(kEvent);
  IgnoreChanges(kGroup);
  // The lengths follow the largest values: three digits for a record latch of 300, two for a lower
  // limit of 99.
  LimitText(kAlarmLatch, 3);
  LimitText(kRecordLatch, 3);
  LimitText(kLowerLimit, 2);
  // Nothing has been read yet, so the page starts with empty, disabled lists and hidden rows until
  // Load fills it.
  FillLists(false);
  CLinkageControls(*this, kLinkBoxes).SetBoxFont();
}

CAbnormityPage::~CAbnormityPage() = default;

// Runs once, but factsRead_ is set after the manager check, so a call without a manager leaves the
// defaults and a later Load tries again.
void CAbnormityPage::ReadFacts() {
  CCfgManager* m = Context().manager;
  if (factsRead_ || !m) return;
  factsRead_ = true;
  // The shared switches: latch bounds the host leaves out are 1..300, not 0..0.
  switches_ = alarm::ReadSwitches(*m);
  alarmUpload_ = m->GetSwitchDefaultOn("CfgFunction", "FUNC_Alarm_Upload") != 0;
  protocolLevel_ = m->GetProtocolLevel();
  deviceType_ = m->GetDeviceType();
  // A negative capability counts as none, so the counts can be used as they are.
  alarmOuts_ = std::max(0, m->GetCapability(4));
  channels_ = std::max(0, m->GetCapability(2));
  functionWord1_ = m->HasFunction(1);
  char range[32];
  std::snprintf(range, sizeof range, "%d~%d", switches_.alarmLatchLow, switches_.alarmLatchHigh);
  SetItemText(kAlarmLatchRange, range);
  SetDlgItemInt(kAlarmLatch, switches_.alarmLatchLow, false);
}

// Mode 2 is fixed for this page; the rest are the values ReadFacts kept, or the member defaults if
// it had no manager.
alarm::Facts CAbnormityPage::MakeFacts() const {
  alarm::Facts f;
  f.mode = 2;
  f.protocolLevel = protocolLevel_;
  f.deviceType = deviceType_;
  f.alarmOutCount = alarmOuts_;
  f.videoChannelCount = channels_;
  f.functionWord1 = functionWord1_;
  return f;
}

// Limits the device's counts to the boxes that exist: 40 channels give 32, so no id past the last
// box is touched. The rows this page lacks keep a count of 0.
CLinkageControls::Counts CAbnormityPage::Counts() const {
  CLinkageControls::Counts n;
  n.alarmOuts = std::clamp(alarmOuts_, 0, kAbnormityBoxes);
  n.channels = std::clamp(channels_, 0, kAbnormityBoxes);
  return n;
}

// The three disk events share one record and so come and go together. An unknown number is not
// available, which also stops ShowEvent and StoreEvent.
bool CAbnormityPage::Available(int event) const {
  switch (event) {
    case alarm::kEventNoDisk:
    case alarm::kEventDiskError:
    case alarm::kEventLowDisk:
      return diskRead_;
    case alarm::kEventNetError:
      return netRead_;
    case alarm::kEventIpConflict:
      return ipRead_;
    default: return false;
  }
}

// Returns pointers into the page's own records, so a write through them changes what OnSave sends.
// An unknown event gives null pointers, and callers test linkage before using the rest.
CAbnormityPage::EventRef CAbnormityPage::Ref(int event) {
  // The disk record keeps no disk, low disk space, disk error in that order.
  auto disk = [this](int entry) {
    // Entry 1, low disk space, is the one with a lower limit; the others return null there, and
    // the binding table then shows 0.
    AbnormityEntry& e = disk_.entries[entry];
    return EventRef{&e.enable, entry == 1 ? &e.lowerLimitPct : nullptr, &e.linkage};
  };
  switch (event) {
    case alarm::kEventNoDisk:
      return disk(0);
    case alarm::kEventDiskError:
      return disk(2);
    case alarm::kEventLowDisk:
      return disk(1);
    case alarm::kEventNetError:
      return {&net_.enable, nullptr, &net_.linkage};
    case alarm::kEventIpConflict: {
      AlarmEventBlock& b = record_->abnormity[kIpConflict];
      return {&b.enable, nullptr, &b.linkage};
    }
    default: return {};
  }
}

// Every record read with its own result.
bool CAbnormityPage::Read(int kind) {
  const PageContext& c = Context();
  int32_t disk = 0, net = 0, ip = 0;
  // Cleared before the read, so a failed one does not leave the previous disk or network values
  // behind.
  disk_ = {};
  net_ = {};
  auto bytes = [](auto& record) { return std::span<uint8_t>(reinterpret_cast<uint8_t*>(&record), sizeof record); };
  // Without the services no task runs, the three results stay 0 and all records count as unread.
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(kind, kDiskCommand, &disk, bytes(disk_), -1);
    batch.AddTask(kind, kNetCommand, &net, bytes(net_), -1);
    batch.AddTask(kind, kIpConflictCommand, &ip, bytes(*record_), -1);
    c.runTasks(batch);
  }
  diskRead_ = disk != 0;
  netRead_ = net != 0;
  ipRead_ = ip != 0;
  return diskRead_ && netRead_ && ipRead_;
}

// The facts come first because FillLists shows an event, and that needs the switches, counts and
// protocol level. Read's result can be ignored here: FillLists goes by the flag of each record.
// The change mark is cleared after the fill, so values set by code do not count as edits.
void CAbnormityPage::Load() {
  ReadFacts();
  Read(CParamTaskDlg::kGet);
  FillLists(diskRead_ || netRead_ || ipRead_);
  SetChanged(false);
  ShowLoaded();
}

void CAbnormityPage::OnRefresh() {
  // A partial failure still shows the events that were read, and the message comes after the lists
  // are rebuilt. Edits not yet saved are dropped, as nothing stores them first.
  const bool all = Read(CParamTaskDlg::kRefresh);
  FillLists(diskRead_ || netRead_ || ipRead_);
  if (!all) ShowOperationFailed();
  SetChanged(false);
}

void CAbnormityPage::FillLists(bool enable) {
  // Keeps the event across a reload. Setting shown_ to -1 before the lists are cleared matters: a
  // selection change during the rebuild then cannot store the old controls over records just read.
  if (shown_ >= 0) remembered_ = shown_;
  shown_ = -1;
  auto* group = Item<QComboBox>(kGroup);
  auto* events = Item<QComboBox>(kEvent);
  if (group) group->clear();
  if (events) events->clear();
  EnableItem(kGroup, enable);
  EnableItem(kEvent, enable);
  EnableItem(kSave, enable);
  EnableItem(kCopy, enable);
  // Done before the early return, so a failed read leaves no row of the former event on show.
  HideRows();
  if (!enable || !group || !events) return;
  SetItemText(kCaption, Context().T("ABNORMITY"));
  SetItemText(kEventLabel, Context().T("Event Type"));
  helpers::AddComboItem(group, -1, Context().T("Other Event"), 0);
  group->setCurrentIndex(0);
  for (int e = 0; e < alarm::kAbnormityEvents; ++e)
    if (Available(e)) helpers::AddComboItem(events, -1, Context().T(alarm::AbnormityEventName(e)), e);
  if (events->count() == 0) return;
  // Looked up by event number and not by position, because positions shift when a record is
  // missing. If the remembered event is gone, findData gives -1 and the first one is taken.
  int index = events->findData(remembered_);
  events->setCurrentIndex(index >= 0 ? index : 0);
  ShowEvent(events->currentData().toInt());
}

void CAbnormityPage::HideRows() {
  const int ids[] = {kEnable,
                     kLowerLimitLabel,
                     kLowerLimit,
                     kLowerLimitRange,
                     CLinkageControls::kLocalTip,
                     CLinkageControls::kMail,
                     CLinkageControls::kAlarmUpload};
  CLinkageControls::ShowRowHeads(*this, alarm::Rows{}, false);
  for (int id : ids) ShowItem(id, false);
  for (int k = 0; k < kAbnormityBoxes; ++k) {
    ShowItem(kFirstAlarmOut + k, false);
    ShowItem(kFirstRecord + k, false);
  }
}

void CAbnormityPage::OnEventChange() {
  auto* events = Item<QComboBox>(kEvent);
  if (!events || events->currentIndex() < 0) return;
  const int event = events->currentData().toInt();
  // Choosing the same event again must not reload it, or values typed but not yet stored would be
  // overwritten from the record.
  if (event == shown_) return;
  // The old event is stored first, while rows_ still describes it; ShowEvent replaces rows_.
  if (shown_ >= 0) StoreEvent(shown_);
  ShowEvent(event);
}

void CAbnormityPage::ShowEvent(int event) {
  const EventRef ref = Ref(event);
  if (!ref.linkage || !Available(event)) return;
  shown_ = event;
  // Kept in a member because StoreEvent later reads back by the same rows.
  rows_ = alarm::AbnormityVisibleRows(MakeFacts(), switches_, alarmUpload_, event);
  const alarm::Rows& r = rows_.rows;
  const std::pair<int, bool> shown[] = {
      {kEnable, r.enable},
      {kLowerLimitLabel, r.lowerLimit},
      {kLowerLimit, r.lowerLimit},
      {kLowerLimitRange, r.lowerLimit},
      {CLinkageControls::kLocalTip, r.localTip},
      {CLinkageControls::kMail, r.mail},
      {CLinkageControls::kAlarmUpload, r.alarmUpload},
  };
  for (const auto& [id, on] : shown) ShowItem(id, on);
  CLinkageControls::ShowRowHeads(*this, r, rows_.recordMaster);
  const CLinkageControls::Counts n = Counts();
  for (int k = 0; k < kAbnormityBoxes; ++k) {
    ShowItem(kFirstAlarmOut + k, r.alarmOut && k < n.alarmOuts);
    ShowItem(kFirstRecord + k, r.record && k < n.channels);
  }

  EventLinkage& l = *ref.linkage;
  // Values outside their bounds are shown, and saved, within them.
  l.eventLatchSec = std::min<uint32_t>(l.eventLatchSec, static_cast<uint32_t>(std::max(switches_.eventLatchHigh, 0)));
  // The limits are written into the record itself, so merely viewing an event can change what is
  // saved: a record latch of 5 becomes 10, and one of 500 becomes 300.
  l.alarmLatchSec = alarm::Clamp<uint32_t>(l.alarmLatchSec, switches_.alarmLatchLow, switches_.alarmLatchHigh);
  l.recordLatchSec = alarm::Clamp<uint32_t>(l.recordLatchSec, kRecordLatchLow, kRecordLatchHigh);
  if (ref.lowerLimit) *ref.lowerLimit = std::min<uint8_t>(*ref.lowerLimit, 99);
  // The null rows mean that all fields are filled, including those of hidden rows.
  EventFields(kAbnormityFieldIds, switches_, nullptr).Show(*this, EventFieldsRef{ref.enable, ref.lowerLimit, ref.linkage});
  CLinkageControls(*this, kLinkBoxes).Show(l, r, protocolLevel_ >= 5, n);
}

void CAbnormityPage::StoreEvent(int event) {
  const EventRef ref = Ref(event);
  if (!ref.linkage || !Available(event)) return;
  const alarm::Rows& r = rows_.rows;
  EventLinkage& l = *ref.linkage;
  EventFieldsRef fields{ref.enable, ref.lowerLimit, ref.linkage};
  // Given the rows, the table reads back just those on show, so hidden fields keep the record's
  // values.
  EventFields(kAbnormityFieldIds, switches_, &r).Read(*this, fields);
  // Taken before Store, which may rewrite the action bits; the record bit is put back from this
  // copy when the page shows no master for it.
  const uint32_t before = l.actionFlags;
  CLinkageControls(*this, kLinkBoxes).Store(l, r, protocolLevel_ >= 5, Counts());
  // Without its master check (type 31) the record bit stays as the device sent it.
  if (!rows_.recordMaster) l.actionFlags = (l.actionFlags & ~kActionRecord) | (before & kActionRecord);
}

void CAbnormityPage::OnSave() {
  // With no event shown, no record was offered and there is nothing to send.
  if (shown_ < 0) return;
  StoreEvent(shown_);
  const PageContext& c = Context();
  int32_t disk = 0, net = 0, ip = 0;
  // Starts as a cancel, so missing services end in the failure message and not in a false success.
  int outcome = platform::IDCANCEL;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    // A record that was not read is never sent.
    if (diskRead_)
      batch.AddTask(CParamTaskDlg::kSaveRaw, kDiskCommand, &disk, &disk_, -1, static_cast<intptr_t>(sizeof disk_));
    if (netRead_)
      batch.AddTask(CParamTaskDlg::kSaveRaw, kNetCommand, &net, &net_, -1, static_cast<intptr_t>(sizeof net_));
    if (ipRead_) batch.AddTask(CParamTaskDlg::kSave, kIpConflictCommand, &ip, record_.get(), -1);
    outcome = c.runTasks(batch);
  }
  // Needs an accepted batch and a nonzero result for each record that was sent; an unread one is
  // not held against it. With the disk record unread, results of 1 and 1 for the others count as
  // saved, while 1 and 0 fail. The change mark then stays, even if one record got through.
  const bool saved = outcome == platform::IDOK && (!diskRead_ || disk != 0) && (!netRead_ || net != 0) &&
                     (!ipRead_ || ip != 0);
  if (!saved) {
    ShowOperationFailed();
    return;
  }
  SetChanged(false);
  ShowRestartNotice();
}

void CAbnormityPage::OnCommand(int id, int code) {
  if (id == kEvent && code == kSelChange) {
    OnEventChange();
    return;
  }
  if (code == kEditChange) {
    if (id == kAlarmLatch)
      helpers::ClampEditNumber(Item<QLineEdit>(id), static_cast<uint32_t>(switches_.alarmLatchLow),
                               static_cast<uint32_t>(switches_.alarmLatchHigh));
    // The low end is 0 here and not 10, because typing 120 starts with a 1 that must be let
    // through. The binding table applies the 10 when the event is stored.
    if (id == kRecordLatch) helpers::ClampEditNumber(Item<QLineEdit>(id), 0, kRecordLatchHigh);
    if (id == kLowerLimit) helpers::ClampEditNumber(Item<QLineEdit>(id), 0, 99);
    return;
  }
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kRefresh) OnRefresh();
}

}  // namespace tavix::paramdesk
