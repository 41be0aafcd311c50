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

constexpr int kAbnormityBoxes = 32, kAbnormityBoxesPerLine = 16, kAbnormityBoxX = 92, kAbnormityBoxStep = 18;
constexpr int kOutTop = 56, kRecordTop = 90, kLatchTop = 124;
constexpr CLinkageControls::Boxes kLinkBoxes{CAbnormityPage::kFirstAlarmOut, 0, CAbnormityPage::kFirstRecord, 0, 0, 0};

ui::DialogTemplate AbnormityTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "ABNORMITY";
  t.cx = 400;
  t.cy = 262;
  auto label = [&](int id, const char* text, int x, int y, int cx, uint32_t style = 0) {
    return ui::ControlSpec{id, K::Static, c.T(text), x, y + 2, cx, 10, style};
  };
  auto edit = [](int id, int x, int y, int cx) { return ui::ControlSpec{id, K::Edit, "", x, y, cx, 13, S::Number}; };
  auto check = [&](int id, const char* text, int x, int y, int cx) {
    return ui::ControlSpec{id, K::CheckBox, c.T(text), x, y, cx, 12};
  };
  t.controls = {
      label(CAbnormityPage::kCaption, "ABNORMITY", 6, 2, 150),
      label(CAbnormityPage::kGroupLabel, "Event Type", 6, 18, 44, S::Hidden),
      {CAbnormityPage::kGroup, K::ComboDropList, "", 52, 18, 86, 60, S::Hidden},
      label(CAbnormityPage::kEventLabel, "Event Type", 6, 18, 44),
      {CAbnormityPage::kEvent, K::ComboDropList, "", 52, 18, 86, 100},
      check(CAbnormityPage::kEnable, "Enable", 6, 37, 60),
      label(CAbnormityPage::kLowerLimitLabel, "Lower Limit", 72, 36, 48),
      edit(CAbnormityPage::kLowerLimit, 122, 36, 24),
      label(CAbnormityPage::kLowerLimitRange, "0%~99%", 150, 36, 40, S::NoTranslate),
      label(CLinkageControls::kAlarmOutLabel, "Normal Out", 6, kOutTop - 1, 58),
      {CLinkageControls::kAlarmOutMaster, K::CheckBox, "", 66, kOutTop, 12, 12},
      check(CLinkageControls::kRecordMaster, "Record Channel", 6, kRecordTop, 80),
  };
  for (const auto& [first, top] :
       {std::pair{CAbnormityPage::kFirstAlarmOut, kOutTop}, std::pair{CAbnormityPage::kFirstRecord, kRecordTop}}) {
    for (int k = 0; k < kAbnormityBoxes; ++k) {
      char number[12];
      std::snprintf(number, sizeof number, "%d", k + 1);
      t.controls.push_back(
          {first + k, K::CheckBox, number, kAbnormityBoxX + kAbnormityBoxStep * (k % kAbnormityBoxesPerLine),
           top + 14 * (k / kAbnormityBoxesPerLine), kAbnormityBoxStep, 12, S::NoTranslate | S::Hidden});
    }
  }
  const std::vector<ui::ControlSpec> rest = {
      check(CLinkageControls::kLocalTip, "Local Tip", 6, kLatchTop + 20, 62),
      check(CLinkageControls::kMail, "Mail", 70, kLatchTop + 20, 40),
      check(CLinkageControls::kAlarmUpload, "Alarm Upload", 112, kLatchTop + 20, 66),
      {CAbnormityPage::kDefault, K::PushButton, c.T("Default"), 6, 244, 50, 14, S::Hidden},
      {CAbnormityPage::kCopy, K::PushButton, c.T("Copy"), 230, 244, 50, 14, S::Hidden},
      {CAbnormityPage::kSave, K::PushButton, c.T("Save"), 286, 244, 50, 14},
      {CAbnormityPage::kRefresh, K::PushButton, c.T("Refresh"), 342, 244, 50, 14},
  };
  const std::vector<ui::ControlSpec> latchRow = CLinkageControls::LatchRow(c, kLatchTop, "10~300");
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
  LimitText(kAlarmLatch, 3);
  LimitText(kRecordLatch, 3);
  LimitText(kLowerLimit, 2);
  FillLists(false);
  CLinkageControls(*this, kLinkBoxes).SetBoxFont();
}

CAbnormityPage::~CAbnormityPage() = default;

void CAbnormityPage::ReadFacts() {
  CCfgManager* m = Context().manager;
  if (factsRead_ || !m) return;
  factsRead_ = true;
  // The shared switches: latch bounds the host leaves out are 1..300, not 0..0.
  switches_ = alarm::ReadSwitches(*m);
  alarmUpload_ = m->GetSwitchDefaultOn("CfgFunction", "FUNC_Alarm_Upload") != 0;
  protocolLevel_ = m->GetProtocolLevel();
  deviceType_ = m->GetDeviceType();
  alarmOuts_ = std::max(0, m->GetCapability(4));
  channels_ = std::max(0, m->GetCapability(2));
  functionWord1_ = m->HasFunction(1);
  char range[32];
  std::snprintf(range, sizeof range, "%d~%d", switches_.alarmLatchLow, switches_.alarmLatchHigh);
  SetItemText(kAlarmLatchRange, range);
  SetDlgItemInt(kAlarmLatch, switches_.alarmLatchLow, false);
}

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

CLinkageControls::Counts CAbnormityPage::Counts() const {
  CLinkageControls::Counts n;
  n.alarmOuts = std::clamp(alarmOuts_, 0, kAbnormityBoxes);
  n.channels = std::clamp(channels_, 0, kAbnormityBoxes);
  return n;
}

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

CAbnormityPage::EventRef CAbnormityPage::Ref(int event) {
  // The disk record keeps no disk, low disk space, disk error in that order.
  auto disk = [this](int entry) {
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
  disk_ = {};
  net_ = {};
  auto bytes = [](auto& record) { return std::span<uint8_t>(reinterpret_cast<uint8_t*>(&record), sizeof record); };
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

void CAbnormityPage::Load() {
  ReadFacts();
  Read(CParamTaskDlg::kGet);
  FillLists(diskRead_ || netRead_ || ipRead_);
  SetChanged(false);
  ShowLoaded();
}

void CAbnormityPage::OnRefresh() {
  const bool all = Read(CParamTaskDlg::kRefresh);
  FillLists(diskRead_ || netRead_ || ipRead_);
  if (!all) ShowOperationFailed();
  SetChanged(false);
}

void CAbnormityPage::FillLists(bool enable) {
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
  HideRows();
  if (!enable || !group || !events) return;
  SetItemText(kCaption, Context().T("ABNORMITY"));
  SetItemText(kEventLabel, Context().T("Event Type"));
  helpers::AddComboItem(group, -1, Context().T("Other Event"), 0);
  group->setCurrentIndex(0);
  for (int e = 0; e < alarm::kAbnormityEvents; ++e)
    if (Available(e)) helpers::AddComboItem(events, -1, Context().T(alarm::AbnormityEventName(e)), e);
  if (events->count() == 0) return;
  int index = events->findData(remembered_);
  events->setCurrentIndex(index >= 0 ? index : 0);
  ShowEvent(events->currentData().toInt());
}

void CAbnormityPage::HideRows() {
  const int ids[] = {kEnable,
                     kLowerLimitLabel,
                     kLowerLimit,
                     kLowerLimitRange,
                     CLinkageControls::kAlarmOutMaster,
                     CLinkageControls::kAlarmOutLabel,
                     kAlarmLatchLabel,
                     kAlarmLatch,
                     kAlarmLatchSec,
                     kAlarmLatchRange,
                     CLinkageControls::kRecordMaster,
                     kRecordLatchLabel,
                     kRecordLatch,
                     kRecordLatchSec,
                     kRecordLatchRange,
                     CLinkageControls::kLocalTip,
                     CLinkageControls::kMail,
                     CLinkageControls::kAlarmUpload};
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
  if (event == shown_) return;
  if (shown_ >= 0) StoreEvent(shown_);
  ShowEvent(event);
}

void CAbnormityPage::ShowEvent(int event) {
  const EventRef ref = Ref(event);
  if (!ref.linkage || !Available(event)) return;
  shown_ = event;
  rows_ = alarm::AbnormityVisibleRows(MakeFacts(), switches_, alarmUpload_, event);
  const alarm::Rows& r = rows_.rows;
  const std::pair<int, bool> shown[] = {
      {kEnable, r.enable},
      {kLowerLimitLabel, r.lowerLimit},
      {kLowerLimit, r.lowerLimit},
      {kLowerLimitRange, r.lowerLimit},
      {CLinkageControls::kAlarmOutMaster, r.alarmOut},
      {CLinkageControls::kAlarmOutLabel, r.alarmOut},
      {kAlarmLatchLabel, r.alarmLatch},
      {kAlarmLatch, r.alarmLatch},
      {kAlarmLatchSec, r.alarmLatch},
      {kAlarmLatchRange, r.alarmLatch},
      {CLinkageControls::kRecordMaster, rows_.recordMaster},
      {kRecordLatchLabel, r.recordLatch},
      {kRecordLatch, r.recordLatch},
      {kRecordLatchSec, r.recordLatch},
      {kRecordLatchRange, r.recordLatch},
      {CLinkageControls::kLocalTip, r.localTip},
      {CLinkageControls::kMail, r.mail},
      {CLinkageControls::kAlarmUpload, r.alarmUpload},
  };
  for (const auto& [id, on] : shown) ShowItem(id, on);
  const CLinkageControls::Counts n = Counts();
  for (int k = 0; k < kAbnormityBoxes; ++k) {
    ShowItem(kFirstAlarmOut + k, r.alarmOut && k < n.alarmOuts);
    ShowItem(kFirstRecord + k, r.record && k < n.channels);
  }

  EventLinkage& l = *ref.linkage;
  CheckDlgButton(kEnable, *ref.enable ? 1 : 0);
  // Values outside their bounds are shown, and saved, within them.
  l.eventLatchSec = std::min<uint32_t>(l.eventLatchSec, static_cast<uint32_t>(std::max(switches_.eventLatchHigh, 0)));
  l.alarmLatchSec = alarm::Clamp<uint32_t>(l.alarmLatchSec, switches_.alarmLatchLow, switches_.alarmLatchHigh);
  l.recordLatchSec = alarm::Clamp<uint32_t>(l.recordLatchSec, kRecordLatchLow, kRecordLatchHigh);
  if (ref.lowerLimit) *ref.lowerLimit = std::min<uint8_t>(*ref.lowerLimit, 99);
  SetDlgItemInt(kAlarmLatch, static_cast<int>(l.alarmLatchSec), false);
  SetDlgItemInt(kRecordLatch, static_cast<int>(l.recordLatchSec), false);
  SetDlgItemInt(kLowerLimit, ref.lowerLimit ? *ref.lowerLimit : 0, false);
  CLinkageControls(*this, kLinkBoxes).Show(l, r, protocolLevel_ >= 5, n);
}

void CAbnormityPage::StoreEvent(int event) {
  const EventRef ref = Ref(event);
  if (!ref.linkage || !Available(event)) return;
  const alarm::Rows& r = rows_.rows;
  EventLinkage& l = *ref.linkage;
  auto number = [this](int id, uint32_t current) {
    bool ok = false;
    const int v = GetDlgItemInt(id, &ok, false);
    return ok && v >= 0 ? static_cast<uint32_t>(v) : current;
  };
  if (r.enable) *ref.enable = IsDlgButtonChecked(kEnable) == 1 ? 1 : 0;
  if (r.lowerLimit && ref.lowerLimit) *ref.lowerLimit = static_cast<uint8_t>(std::min<uint32_t>(number(kLowerLimit, *ref.lowerLimit), 99));
  if (r.alarmLatch)
    l.alarmLatchSec =
        alarm::Clamp<uint32_t>(number(kAlarmLatch, l.alarmLatchSec), switches_.alarmLatchLow, switches_.alarmLatchHigh);
  if (r.recordLatch)
    l.recordLatchSec =
        alarm::Clamp<uint32_t>(number(kRecordLatch, l.recordLatchSec), kRecordLatchLow, kRecordLatchHigh);
  const uint32_t before = l.actionFlags;
  CLinkageControls(*this, kLinkBoxes).Store(l, r, protocolLevel_ >= 5, Counts());
  // Without its master check (type 31) the record bit stays as the device sent it.
  if (!rows_.recordMaster) l.actionFlags = (l.actionFlags & ~kActionRecord) | (before & kActionRecord);
}

void CAbnormityPage::OnSave() {
  if (shown_ < 0) return;
  StoreEvent(shown_);
  const PageContext& c = Context();
  int32_t disk = 0, net = 0, ip = 0;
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
    if (id == kRecordLatch) helpers::ClampEditNumber(Item<QLineEdit>(id), 0, kRecordLatchHigh);
    if (id == kLowerLimit) helpers::ClampEditNumber(Item<QLineEdit>(id), 0, 99);
    return;
  }
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kRefresh) OnRefresh();
}

}  // namespace tavix::paramdesk
