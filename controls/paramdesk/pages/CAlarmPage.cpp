/*
 * Edits a device's event settings (alarm inputs, detections or abnormal events, chosen by mode_),
 * held in one AlarmPageRecord. Load reads the record in a batch of tasks, FillEventTypes and
 * OnEventTypeChanged fill the two combos, and LoadBlock shows the block they select. Edits stay in
 * the controls until StoreBlock writes them back, so it has to run before group_ or shown_ moves
 * on. Devices with perChannel_ set are read channel by channel, with marks_ noting which channels
 * are in the record. OnSave sends the record back and checks the result of each task.
 */
#include "controls/paramdesk/pages/CAlarmPage.h"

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
#include "controls/paramdesk/model/SystemRecords.h"
#include "controls/paramdesk/pages/CMotionRegionDlg.h"
#include "controls/paramdesk/pages/PtzLinkOptions.h"
#include "controls/paramdesk/pages/CTimeSheetDlg.h"
#include "controls/paramdesk/pages/CWirelessAlarmBoxDlg.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk {

namespace {

using alarm::Group;

constexpr int kAlarmRowTop = 74, kAlarmRowStep = 14, kAlarmBoxX = 92, kAlarmBoxStep = 18, kBoxesShown = 16;
// Checkbox rows: first box, master, label beside the master (0: the master carries it).
struct BoxRow {
  int first, master, label;
  const char* text;
};
// The position in this table is the row number used by RowCount, secondPage_ and the pager ids, so
// a row moved here has to move in RowCount too.
constexpr BoxRow kBoxRowTable[CAlarmPage::kBoxRows] = {
    {CAlarmPage::kFirstAlarmOut, CAlarmPage::kAlarmOutMaster, CAlarmPage::kAlarmOutLabel, "Normal Out"},
    {CAlarmPage::kFirstWirelessOut, CAlarmPage::kWirelessOutMaster, CAlarmPage::kWirelessOutLabel, "Wireless Out"},
    {CAlarmPage::kFirstRecord, CAlarmPage::kRecordMaster, 0, "Record Channel"},
    {CAlarmPage::kFirstTour, CAlarmPage::kTourMaster, 0, "Tour"},
    {CAlarmPage::kFirstCapture, CAlarmPage::kCaptureMaster, 0, "Capture"},
    {CAlarmPage::kFirstMatrix, CAlarmPage::kMatrixMaster, 0, "MatrixEnable"},
};
constexpr int kMatrixBoxes = 16;

// The block's fields: a number outside its bounds is stored as the nearest end, a text that
// is no number keeps the stored value. Shown all; read (shown given) only the rows shown.
// The volumes are shown here and read by the page.
ui::FieldBindings<AlarmEventBlock> BlockFields(const alarm::Switches& s, const alarm::Rows* shown) {
  using B = AlarmEventBlock;
  const auto linkage = [](auto& b) -> auto& { return b.linkage; };
  // A null shown admits every row, so hidden controls are filled too. With rows given, a hidden
  // control is not bound and its stored value survives the read.
  auto on = [shown](bool alarm::Rows::*row) { return !shown || shown->*row; };
  auto latch = [&](size_t offset) { return LinkageNumber<B>(linkage, offset); };
  // The limits are signed; a negative one becomes 0 here, since cast straight to unsigned it would
  // turn into a huge bound.
  auto bound = [](int v) { return static_cast<uint64_t>(std::max(v, 0)); };
  ui::FieldBindings<B> f;
  if (on(&alarm::Rows::enable)) f.Check(CAlarmPage::kEnable, &B::enable);
  if (on(&alarm::Rows::lowerLimit)) f.UInt(CAlarmPage::kLowerLimit, &B::lowerLimitPct, 0, 99).Clamp();
  if (on(&alarm::Rows::eventLatch))
    f.UInt(CAlarmPage::kEventLatch, latch(offsetof(EventLinkage, eventLatchSec)), bound(s.eventLatchLow),
           bound(s.eventLatchHigh))
        .Clamp();
  if (!shown) f.Int(CAlarmPage::kVolumeLow, &B::volumeLow).Int(CAlarmPage::kVolumeHigh, &B::volumeHigh);
  // The latch edit can be visible yet disabled. It is then left out of the read, so the stored
  // seconds stay as they were.
  if (on(&alarm::Rows::alarmLatch) && (!shown || shown->alarmLatchEnabled))
    f.UInt(CAlarmPage::kAlarmLatch, latch(offsetof(EventLinkage, alarmLatchSec)), bound(s.alarmLatchLow),
           bound(s.alarmLatchHigh))
        .Clamp();
  if (on(&alarm::Rows::recordLatch))
    f.UInt(CAlarmPage::kRecordLatch, latch(offsetof(EventLinkage, recordLatchSec)), bound(s.recordLatchLow),
           bound(s.recordLatchHigh))
        .Clamp();
  if (on(&alarm::Rows::staticLatch)) f.UInt(CAlarmPage::kStaticLatch, &B::staticLatchSec, 15, 900).Clamp();
  return f;
}

ui::DialogTemplate AlarmTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  const ui::FormBuilder f = CLinkageControls::Form(c);
  ui::DialogTemplate t;
  t.caption = "ALARM.";
  t.cx = 400;
  t.cy = 262;
  t.controls = EventPageHead<CAlarmPage>(c, f, "ALARM.");
  // The volume and wireless controls both start at x 190 on the same line, so the two sets cannot
  // be shown together without overlapping.
  const std::vector<ui::ControlSpec> more = {
      f.Label(CAlarmPage::kStaticLatchLabel, "Static Latch", {92, 54, 48}),
      f.Edit(CAlarmPage::kStaticLatch, {142, 54, 30}, S::Number),
      f.Label(CAlarmPage::kLowerLimitLabel, "Lower Limit", {6, 54, 48}),
      f.Edit(CAlarmPage::kLowerLimit, {56, 54, 24}, S::Number),
      f.Label(CAlarmPage::kLowerLimitRange, "0%~99%", {84, 54, 40}),
      f.Label(CAlarmPage::kVolumeLabel, "Volume", {190, 54, 30}),
      f.Edit(CAlarmPage::kVolumeLow, {222, 54, 24}, S::Number),
      f.Label(CAlarmPage::kVolumeTilde, "~", {250, 54, 8}),
      f.Edit(CAlarmPage::kVolumeHigh, {260, 54, 24}, S::Number),
      f.Label(CAlarmPage::kWirelessLabel, "Wireless", {190, 54, 36}),
      f.Control(K::PushButton, CAlarmPage::kWireless, c.T("Set"), {228, 54, 40, 14}),
  };
  t.controls.insert(t.controls.end(), more.begin(), more.end());
  for (int r = 0; r < CAlarmPage::kBoxRows; ++r) {
    const BoxRow& row = kBoxRowTable[r];
    const int y = kAlarmRowTop + kAlarmRowStep * r;
    CLinkageControls::AddRowMaster(t.controls, f, row.master, row.label, row.text, y, 72);
    t.controls.push_back({CAlarmPage::kFirstBack + r, K::PushButton, "<", 80, y, 10, 12, S::NoTranslate | S::Hidden});
    // All 32 boxes of a row are created once; paging only shows and hides them. The forward pager
    // sits just past the sixteenth box, at 92 + 18 * 16 = 380.
    CLinkageControls::AddBoxes(t.controls, row.first, 32, y, 0);
    t.controls.push_back({CAlarmPage::kFirstForward + r, K::PushButton, ">", kAlarmBoxX + kAlarmBoxStep * kBoxesShown,
                          y, 10, 12, S::NoTranslate | S::Hidden});
  }
  // Six rows of 14 units from 74 end at 158, so with the gap of 4 the latch row starts at 162.
  const int latch = kAlarmRowTop + kAlarmRowStep * CAlarmPage::kBoxRows + 4;
  const std::vector<ui::ControlSpec> latchRow = CLinkageControls::LatchRow(c, latch, "");
  const std::vector<ui::ControlSpec> rest = EventPageActions<CAlarmPage>(c, f, latch, true);
  t.controls.insert(t.controls.end(), latchRow.begin(), latchRow.end());
  t.controls.insert(t.controls.end(), rest.begin(), rest.end());
  return t;
}

// Linkage controls hidden with no data (the six rows' boxes and pagers apart).
constexpr int kLinkageIds[] = {
    CAlarmPage::kEnable,
    CAlarmPage::kPeriodLabel,
    CAlarmPage::kPeriod,
    CAlarmPage::kSensorLabel,
    CAlarmPage::kSensor,
    CAlarmPage::kLowerLimitLabel,
    CAlarmPage::kLowerLimit,
    CAlarmPage::kLowerLimitRange,
    CAlarmPage::kEventLatchLabel,
    CAlarmPage::kEventLatch,
    CAlarmPage::kEventLatchSec,
    CAlarmPage::kEventLatchRange,
    CAlarmPage::kRegionLabel,
    CAlarmPage::kRegion,
    CAlarmPage::kAlarmOutMaster,
    CAlarmPage::kWirelessOutMaster,
    CAlarmPage::kAlarmOutLabel,
    CAlarmPage::kWirelessOutLabel,
    CAlarmPage::kAlarmLatchLabel,
    CAlarmPage::kAlarmLatch,
    CAlarmPage::kAlarmLatchSec,
    CAlarmPage::kAlarmLatchRange,
    CAlarmPage::kRecordMaster,
    CAlarmPage::kRecordLatchLabel,
    CAlarmPage::kRecordLatch,
    CAlarmPage::kRecordLatchSec,
    CAlarmPage::kRecordLatchRange,
    CAlarmPage::kLocalTip,
    CAlarmPage::kMail,
    CAlarmPage::kUploadCenter,
    CAlarmPage::kBuzzer,
    CAlarmPage::kTourMaster,
    CAlarmPage::kPtz,
    CAlarmPage::kPtzSet,
    CAlarmPage::kCaptureMaster,
    CAlarmPage::kWirelessLabel,
    CAlarmPage::kWireless,
    CAlarmPage::kMatrixMaster,
    CAlarmPage::kVolumeLabel,
    CAlarmPage::kVolumeLow,
    CAlarmPage::kVolumeTilde,
    CAlarmPage::kVolumeHigh,
    CAlarmPage::kSms,
    CAlarmPage::kSnapTimesLabel,
    CAlarmPage::kSnapTimes,
    CAlarmPage::kAlarmUpload,
    CAlarmPage::kStaticLatchLabel,
    CAlarmPage::kStaticLatch,
};

// Indexed by mode_, which therefore has to stay within 0 to 2. The text goes with the part reads
// of per-channel devices.
const char* const kFamilies[3] = {"FACE_ALARM", "FACE_MOTION", "FACE_ERR"};

// Gives the group's index in marks_, or -1 for a group without per-channel marks. The order is
// tied to OnSave, which sends marks_[0] and marks_[1] with commands 79 and 80, and marks_[2] to
// marks_[4] with 81 to 83.
int Family(Group g) {
  switch (g) {
    case alarm::kLocalIn:
      return 0;
    case alarm::kNetIn:
      return 1;
    case alarm::kMotion:
      return 2;
    case alarm::kLoss:
      return 3;
    case alarm::kBlind:
      return 4;
    default: return -1;
  }
}

bool Checked(const CAlarmPage& page, int id) { return page.IsDlgButtonChecked(id) == 1; }

const CLinkageControls::Boxes kAlarmBoxes{CAlarmPage::kFirstAlarmOut, CAlarmPage::kFirstWirelessOut,
                                          CAlarmPage::kFirstRecord,   CAlarmPage::kFirstTour,
                                          CAlarmPage::kFirstCapture,  CAlarmPage::kFirstMatrix};

}  // namespace

CAlarmPage::CAlarmPage(QWidget* parent, PageContext context)
    : CParamPage(AlarmTemplate(context), kDialogId, parent, std::move(context)),
      record_(std::make_unique<AlarmPageRecord>()),
      matrix_(kMatrixBytes, 0),
      functions_(2048, 0),
      identity_(kVersionPageBuffer, 0) {
  std::memset(record_.get(), 0, sizeof(AlarmPageRecord));
  // These two combos choose which block is shown and hold no stored setting themselves.
  for (int id : {int(kEventType), int(kSource)}) IgnoreChanges(id);
  for (int id : {int(kAlarmLatch), int(kRecordLatch), int(kStaticLatch)}) LimitText(id, 5);
  LimitText(kEventLatch, 5);
  LimitText(kLowerLimit, 2);
  LimitText(kVolumeLow, 3);
  LimitText(kVolumeHigh, 3);
  LimitText(kSnapTimes, 3);
  // Nothing has been read yet, so the page starts with its linkage controls hidden and the event
  // type, save and copy controls disabled until Load succeeds.
  HideLinkage();
  FillEventTypes(false);
  CLinkageControls(*this, kAlarmBoxes).SetBoxFont();
}

CAlarmPage::~CAlarmPage() = default;

// A group without marks gets a reference to a static array of zeros, which outlives the call and
// reads as no channel loaded.
const std::array<uint32_t, 32>& CAlarmPage::Marks(Group group) const {
  static const std::array<uint32_t, 32> kNone{};
  const int f = Family(group);
  return f < 0 ? kNone : marks_[static_cast<size_t>(f)];
}

// Null for a group without marks. Load and LoadChannel dereference the result untested because
// they pass only the five groups that Family knows.
std::array<uint32_t, 32>* CAlarmPage::MarksOf(Group group) {
  const int f = Family(group);
  return f < 0 ? nullptr : &marks_[static_cast<size_t>(f)];
}

// The pointer goes into record_ itself: writing through it edits what OnSave sends, and a later
// read replaces what it points at.
AlarmEventBlock* CAlarmPage::Block(Group group, int index) { return alarm::BlockOf(*record_, group, index); }
AlarmEventBlock* CAlarmPage::Shown() { return shown_ >= 0 ? Block(group_, shown_) : nullptr; }
const char* CAlarmPage::FamilyText() const { return kFamilies[mode_]; }

// Lets fill add the tasks to a batch and runs it. Callers read their result variables as soon as
// this returns, so runTasks has to finish the batch first. If the calls, tasks or runner are
// absent, nothing runs, the results keep their initial values and the outcome stays IDCANCEL,
// which OnSave reports as a failure.
void CAlarmPage::RunBatch(const std::function<void(CParamTaskDlg&)>& fill, int* outcome) {
  const PageContext& c = Context();
  if (outcome) *outcome = platform::IDCANCEL;
  if (!c.calls || !c.tasks || !c.runTasks) return;
  CParamTaskDlg batch(this, *c.calls, *c.tasks);
  fill(batch);
  const int result = c.runTasks(batch);
  if (outcome) *outcome = result;
}

// The switches and device facts, read once the control knows its device.
void CAlarmPage::ReadFacts() {
  CCfgManager* m = Context().manager;
  if (factsRead_ || !m) return;
  // Set only once a manager is found, so a Load without one leaves the facts to be read by the
  // next.
  factsRead_ = true;
  switches_ = alarm::ReadSwitches(*m);
  deviceType_ = m->GetDeviceType();
  nve_ = m->IsNveDevice() != 0;
  // Reading by channel needs function 30 and more than 16 raw channels: a device with 16 is still
  // read whole, one with 17 channel by channel.
  perChannel_ = m->HasFunction(30) != 0 && m->GetRawChannelCount() > 16;
  // Two ints of up to 11 characters, the tilde and the ending zero take 24 bytes at most, so the
  // text fits.
  char range[32];
  std::snprintf(range, sizeof range, "%d~%d", switches_.eventLatchLow, switches_.eventLatchHigh);
  SetItemText(kEventLatchRange, range);
  std::snprintf(range, sizeof range, "%d~%d", switches_.alarmLatchLow, switches_.alarmLatchHigh);
  SetItemText(kAlarmLatchRange, range);
  std::snprintf(range, sizeof range, "%d~%d", switches_.recordLatchLow, switches_.recordLatchHigh);
  SetItemText(kRecordLatchRange, range);
}

alarm::Facts CAlarmPage::MakeFacts() const {
  const AlarmPageRecord& r = *record_;
  alarm::Facts f;
  f.mode = mode_;
  f.protocolLevel = static_cast<int>(r.protocolLevel);
  f.deviceType = r.deviceType;
  f.alarmOutCount = r.alarmOutCount;
  // The count is used only after a successful wireless read and is 0 otherwise, which leaves the
  // device without wireless outputs.
  f.wirelessOutCount = r.wirelessValid ? r.wirelessOutCount : 0;
  f.videoChannelCount = r.videoChannelCount;
  f.snapshotSupported = r.snapshotSupported != 0;
  f.functionWord1 = r.functionTable[1];
  f.functionWord21 = r.functionTable[21];
  f.functionWord24 = r.functionTable[24];
  f.matrixAvailable = matrixAvailable_;
  f.matrixOutputs = matrixAvailable_ ? static_cast<int>(bytes::Get<uint32_t>(matrix_.data(), 4)) : 0;
  f.noPtz = noPtz_;
  // Mode 0 allows the combo outright, the other modes only with the sensitivity switch.
  f.typeComboAllowed = mode_ == 0 || switches_.sensitive;
  // Concerns device type 32 alone. Load zeroes identity_ when its read fails, so on that type a
  // failed identity read locks the latch as well. The size test guards the two byte reads.
  f.alarmLatchLocked = deviceType_ == 32 && identity_.size() > 138 && identity_[137] == 0 && identity_[138] == 0;
  f.nve = nve_;
  return f;
}

// ---- reload ----

void CAlarmPage::Load() {
  // Facts and mode come first, because perChannel_, the switches and mode_ decide which tasks the
  // batch below gets.
  ReadFacts();
  if (Context().alarmMode) SetMode(Context().alarmMode());
  // Cleared before reading, so that values from an earlier load cannot pass for current ones when
  // a task fails.
  std::memset(record_.get(), 0, sizeof(AlarmPageRecord));
  std::fill(matrix_.begin(), matrix_.end(), 0);
  for (auto& m : marks_) m.fill(0);
  secondPage_.fill(false);
  int32_t matrixRead = 0, wirelessRead = 0, audioRead = 0, mainRead = 0, staticRead = 0, ipRead = 0, macRead = 0;
  int32_t functionsRead = 0, identityRead = 0;
  std::span<uint8_t> whole(reinterpret_cast<uint8_t*>(record_.get()), sizeof(AlarmPageRecord));
  std::span<uint8_t> statics(reinterpret_cast<uint8_t*>(record_->staticDetect), sizeof record_->staticDetect);
  RunBatch([&](CParamTaskDlg& b) {
    b.AddTask(CParamTaskDlg::kGet, kFunctionsCommand, &functionsRead, functions_, -1);
    b.AddTask(CParamTaskDlg::kGet, kIdentityCommand, &identityRead, identity_, -1);
    b.AddTask(CParamTaskDlg::kGet, kMatrixCommand, &matrixRead, matrix_, -1);
    if (mode_ != 2) b.AddTask(CParamTaskDlg::kGet, kWirelessCommand, &wirelessRead, whole, -1);
    if (mode_ == 1) b.AddTask(CParamTaskDlg::kGet, kAudioCommand, &audioRead, whole, -1);
    if (!perChannel_) {
      b.AddTask(CParamTaskDlg::kGet, kAlarmCommand, &mainRead, whole, -1);
      if (switches_.staticDetect && mode_ == 1) b.AddTask(CParamTaskDlg::kGet, kStaticCommand, &staticRead, statics, -1);
    } else {
      // Where the mode has channels, only channel 0 is read now; LoadChannel fetches another one
      // when it is selected.
      b.AddPartTask(CParamTaskDlg::kGet, kAlarmCommand, &mainRead, whole, 0, FamilyText());
    }
    if (mode_ == 2 && !perChannel_) {
      b.AddTask(CParamTaskDlg::kGet, kIpConflictCommand, &ipRead, whole, -1);
      b.AddTask(CParamTaskDlg::kGet, kMacConflictCommand, &macRead, whole, -1);
    }
  });
  // Bit 0 of function word 31, at byte 124, turns the PTZ linkage off. A failed read leaves noPtz_
  // false.
  noPtz_ = functionsRead != 0 && (bytes::Get<uint32_t>(functions_.data(), 31 * 4) & 1u) != 0;
  if (!identityRead) std::fill(identity_.begin(), identity_.end(), 0);
  if (mode_ == 2) {
    // Per-channel devices are offered the IP conflict without a read of its own and never the MAC
    // conflict. Other devices get each entry only if its read succeeded.
    ipConflict_ = perChannel_ || ipRead != 0;
    macConflict_ = !perChannel_ && macRead != 0;
  } else {
    ipConflict_ = macConflict_ = false;
  }
  // The valid flags are set from the task results after the batch, so whatever the reads left in
  // these fields does not count.
  record_->wirelessValid = mode_ == 0 && wirelessRead != 0 ? 1 : 0;
  record_->audioValid = mode_ == 1 && audioRead != 0 ? 1 : 0;
  staticRead_ = staticRead != 0;
  matrixAvailable_ = matrixRead != 0;
  mainRead_ = mainRead != 0;
  if (!mainRead_) {
    FillEventTypes(false);
  } else {
    // The part read covered channel 0 for each family of the mode, so it is marked as loaded. Mode
    // 2 has no channels and marks nothing.
    if (perChannel_) {
      for (Group g : mode_ == 0   ? std::vector<Group>{alarm::kLocalIn, alarm::kNetIn}
                     : mode_ == 1 ? std::vector<Group>{alarm::kMotion, alarm::kLoss, alarm::kBlind}
                                  : std::vector<Group>{})
        (*MarksOf(g))[0] = 1;
    }
    // FillEventTypes resets group_, so OnEventTypeChanged takes the first type as new and finds no
    // old block to store.
    FillEventTypes(true);
    OnEventTypeChanged();
  }
  // Filling the controls is not an edit, so the changed state is cleared after they have been set.
  SetChanged(false);
  ShowLoaded();
}

// ---- event types ----

void CAlarmPage::FillEventTypes(bool enable) {
  // The shown block is forgotten before the combos are emptied. Otherwise a later selection would
  // store the old control contents over data that has just been read.
  group_ = alarm::kGroups;
  shown_ = -1;
  eventType_ = -1;
  auto* types = Item<QComboBox>(kEventType);
  if (types) types->clear();
  if (auto* sources = Item<QComboBox>(kSource)) sources->clear();
  EnableItem(kEventType, enable);
  EnableItem(kSave, enable);
  EnableItem(kCopy, enable);
  const char* captions[3] = {"ALARM.", "DETECT", "ABNORMITY"};
  SetItemText(kCaption, Context().T(captions[mode_]));
  // Mode 2 has one type at most, so the type combo is hidden and the source combo lists the events
  // instead.
  ShowItem(kEventTypeLabel, mode_ != 2);
  ShowItem(kEventType, mode_ != 2);
  if (enable && types) {
    const AlarmPageRecord& r = *record_;
    const bool isNew = r.protocolLevel >= 5;
    std::vector<Group> groups;
    if (mode_ == 0) {
      // Without local inputs the network inputs are not offered either. These also need protocol
      // level 5 and a device that is not NVE.
      if (r.alarmInCount != 0) {
        groups.push_back(alarm::kLocalIn);
        if (isNew && !nve_) groups.push_back(alarm::kNetIn);
      }
      if (r.wirelessValid && r.wirelessInCount > 0) groups.push_back(alarm::kInfrared);
      SetItemText(kSourceLabel, Context().T("AlarmIn"));
      SetItemText(kSensorLabel, Context().T("Type"));
    } else if (mode_ == 1) {
      groups.push_back(alarm::kMotion);
      if (isNew) {
        groups.push_back(alarm::kLoss);
        groups.push_back(alarm::kBlind);
        // Static detection is listed only with its switch on and its own blocks successfully read.
        if (switches_.staticDetect && staticRead_) groups.push_back(alarm::kStatic);
      }
      if (r.audioValid) groups.push_back(alarm::kAudio);
      SetItemText(kSourceLabel, Context().T("Channel"));
      SetItemText(kSensorLabel, Context().T("Sensitivity"));
    } else {
      if (r.abnormityValid) groups.push_back(alarm::kOther);
      SetItemText(kSourceLabel, Context().T("Event Type"));
      SetItemText(kSensorLabel, Context().T("Type"));
    }
    // The group travels as item data, because positions shift with what the device supports.
    for (Group g : groups) helpers::AddComboItem(types, -1, Context().T(alarm::GroupName(g)), g);
    if (types->count() > 0) types->setCurrentIndex(0);
  }
  HideLinkage();
}

int CAlarmPage::EventPosition() const { return GetCurSel(kEventType); }

// Gives the abnormal event chosen in the source combo, or -1 when another type is shown or nothing
// is selected.
int CAlarmPage::OtherItem() const {
  const auto* sources = Item<QComboBox>(kSource);
  if (group_ != alarm::kOther || !sources || sources->currentIndex() < 0) return -1;
  return static_cast<int>(sources->currentData().toLongLong());
}

void CAlarmPage::OnEventTypeChanged() {
  auto* types = Item<QComboBox>(kEventType);
  if (!types || types->currentIndex() < 0) return;
  const auto group = static_cast<Group>(types->currentData().toLongLong());
  // A repeated selection of the same type ends here, including one caused by putting the combo
  // back after a refused edit.
  if (group == group_) return;
  if (group_ != alarm::kGroups) {
    if (!ValidateEdits()) {
      // A refused edit keeps the old type: the combo returns to the position held in eventType_
      // and nothing is stored.
      types->setCurrentIndex(eventType_);
      return;
    }
    // Has to run while group_ and rows_ still describe the old type; after the switch the controls
    // would be written into a block of the new one.
    StoreBlock(shown_);
  }
  group_ = group;
  eventType_ = types->currentIndex();
  // The source position is carried over to the new type, so the third input of one type leads to
  // the third of the next. It has to be read before the combo is cleared.
  const int remembered = std::max(GetCurSel(kSource), 0);
  auto* sources = Item<QComboBox>(kSource);
  auto* sensor = Item<QComboBox>(kSensor);
  if (!sources || !sensor) return;
  sources->clear();
  sensor->clear();
  shown_ = -1;
  ShowItem(kCopy, true);
  const AlarmPageRecord& r = *record_;
  const PageContext& c = Context();
  auto numbered = [&](const char* text, int count) {
    // Lists at most 32 sources, the length of the mark arrays. Labels count from 01 while the item
    // data is the zero-based index, so "Channel 05" carries 4.
    for (int i = 0; i < std::clamp(count, 0, 32); ++i) {
      char item[160];
      std::snprintf(item, sizeof item, "%s %02d", c.T(text).c_str(), i + 1);
      helpers::AddComboItem(sources, -1, item, i);
    }
  };
  const bool staticShown = group == alarm::kStatic;
  if (group == alarm::kOther) {
    // The event codes are stored as item data because the disk and conflict entries come and go
    // with the device, which moves the positions.
    if (!nve_) {
      helpers::AddComboItem(sources, -1, c.T("IDE None"), kNoDisk);
      helpers::AddComboItem(sources, -1, c.T("IDE Err"), kDiskError);
      helpers::AddComboItem(sources, -1, c.T("IDE Low"), kLowDisk);
    }
    helpers::AddComboItem(sources, -1, c.T("Net Err"), kNetError);
    if (ipConflict_) helpers::AddComboItem(sources, -1, c.T("IP Conflict"), kIpConflict);
    if (macConflict_) helpers::AddComboItem(sources, -1, c.T("MAC Conflict"), kMacConflict);
    ShowItem(kCopy, false);
  } else if (alarm::IsDetection(group) || group == alarm::kAudio) {
    numbered("Channel", group == alarm::kAudio ? r.audioChannelCount : r.videoChannelCount);
    // Blind detection has 4 levels; the other groups handled here have 3 on device type 16 and 6
    // elsewhere.
    const int levels = group == alarm::kBlind ? 4 : (r.deviceType == 16 ? 3 : 6);
    for (int i = 1; i <= levels; ++i) helpers::AddComboItem(sensor, -1, std::to_string(i), i);
  } else {
    numbered("Input", group == alarm::kInfrared ? r.wirelessInCount : r.alarmInCount);
    helpers::AddComboItem(sensor, -1, c.T("Normal Close"), 0);
    helpers::AddComboItem(sensor, -1, c.T("Normal Open"), 1);
  }
  ShowItem(kStaticLatchLabel, staticShown);
  ShowItem(kStaticLatch, staticShown);
  if (sources->count() == 0) {
    HideLinkage();
    return;
  }
  // A remembered position past the end of the new list falls back to the first source: position 20
  // in a list of 16 gives 0.
  sources->setCurrentIndex(remembered < sources->count() ? remembered : 0);
  LoadBlock(static_cast<int>(sources->currentData().toLongLong()));
}

void CAlarmPage::OnChannelChanged() {
  auto* sources = Item<QComboBox>(kSource);
  if (!sources || sources->currentIndex() < 0) return;
  const int d = static_cast<int>(sources->currentData().toLongLong());
  // The channel's data has to be in the record before LoadBlock shows it. For a channel already
  // marked this returns at once.
  if (perChannel_ && mode_ != 2 && d >= 0) LoadChannel(d);
  if (d < 0 || d == shown_) return;
  if (shown_ >= 0) {
    if (!ValidateEdits()) {
      // Looked up by item data, since shown_ is a source index and not a combo position.
      const int back = sources->findData(QVariant::fromValue<qlonglong>(shown_));
      sources->setCurrentIndex(back);
      return;
    }
    StoreBlock(shown_);
  }
  LoadBlock(d);
}

void CAlarmPage::LoadChannel(int channel) {
  if (channel < 0 || channel >= 32) return;
  const std::vector<Group> families = mode_ == 0 ? std::vector<Group>{alarm::kLocalIn, alarm::kNetIn}
                                                 : std::vector<Group>{alarm::kMotion, alarm::kLoss, alarm::kBlind};
  // A channel counts as loaded only when every family of the mode is marked for it, as one part
  // read covers them together.
  const bool loaded = std::all_of(families.begin(), families.end(), [&](Group g) { return (*MarksOf(g))[channel] != 0; });
  if (loaded) return;
  // The shown channel's edits live in the record while the new channel is read into it.
  if (shown_ >= 0 && shown_ != channel) StoreBlock(shown_);
  int32_t read = 0;
  std::span<uint8_t> whole(reinterpret_cast<uint8_t*>(record_.get()), sizeof(AlarmPageRecord));
  RunBatch([&](CParamTaskDlg& b) {
    b.AddPartTask(CParamTaskDlg::kGet, kAlarmCommand, &read, whole, channel, FamilyText());
  });
  // On failure the marks stay 0, so selecting the channel again later repeats the read.
  if (!read) return;
  for (Group g : families) (*MarksOf(g))[channel] = 1;
}

// ---- linkage controls ----

void CAlarmPage::HideLinkage() {
  for (int id : kLinkageIds) ShowItem(id, false);
  for (int r = 0; r < kBoxRows; ++r) {
    for (int k = 0; k < 32; ++k) ShowItem(kBoxRowTable[r].first + k, false);
    ShowItem(kFirstBack + r, false);
    ShowItem(kFirstForward + r, false);
  }
  // The loop above hid the alarm upload box with the rest; its switch alone brings it back, even
  // with no data shown.
  ShowItem(kAlarmUpload, switches_.alarmUpload);
  ShowItem(kBuzzer, false);
}

// Gives the number of boxes a row uses. A hidden row gives 0, which makes RebuildPaging hide its
// boxes and pagers as well.
int CAlarmPage::RowCount(int row) const {
  switch (row) {
    case 0: return rows_.alarmOut ? rows_.alarmOutBoxes : 0;
    case 1: return rows_.wirelessOut ? rows_.wirelessOutBoxes : 0;
    case 2: return rows_.record ? rows_.channelBoxes : 0;
    case 3: return rows_.tour ? rows_.channelBoxes : 0;
    case 4: return rows_.capture ? rows_.channelBoxes : 0;
    case 5: return rows_.matrixBoxes;
    default: return 0;
  }
}

int CAlarmPage::RowFirst(int row) const { return kBoxRowTable[row].first; }

void CAlarmPage::RebuildPaging() {
  for (int r = 0; r < kBoxRows; ++r) {
    const int n = RowCount(r);
    // A row pages only above 16 boxes: with 20, the first page shows boxes 0 to 15 and the second
    // 16 to 19. The matrix row never pages, so only its first 16 boxes can appear.
    const bool pages = n > kBoxesShown && r != 5;
    ShowItem(kFirstBack + r, pages);
    ShowItem(kFirstForward + r, pages);
    // A row that no longer pages goes back to its first page; left on the second it would show no
    // boxes at all.
    if (!pages) secondPage_[static_cast<size_t>(r)] = false;
    const bool second = secondPage_[static_cast<size_t>(r)];
    for (int k = 0; k < 32; ++k) {
      const bool shown = k < n && (second ? k >= kBoxesShown : k < kBoxesShown);
      ShowItem(RowFirst(r) + k, shown);
    }
  }
}

void CAlarmPage::OnPage(int row, bool forward) {
  if (row < 0 || row >= kBoxRows) return;
  // The flag names the page to show and is not a step, so pressing the same pager twice changes
  // nothing.
  secondPage_[static_cast<size_t>(row)] = forward;
  RebuildPaging();
}

void CAlarmPage::ShowLinkage() {
  // RowCount, LinkCounts, ValidateEdits and StoreBlock all work from rows_, so it is renewed for
  // each block shown. OtherItem and EventPosition read the combos, which have to be set by then.
  rows_ = alarm::VisibleRows(MakeFacts(), switches_, group_, OtherItem(), EventPosition());
  const alarm::Rows& r = rows_;
  const std::pair<int, bool> shown[] = {
      {kEnable, r.enable}, {kPeriodLabel, r.period}, {kPeriod, r.period}, {kSensorLabel, r.type},
      {kSensor, r.type}, {kLowerLimitLabel, r.lowerLimit}, {kLowerLimit, r.lowerLimit},
      {kLowerLimitRange, r.lowerLimit}, {kEventLatchLabel, r.eventLatch}, {kEventLatch, r.eventLatch},
      {kEventLatchSec, r.eventLatch}, {kEventLatchRange, r.eventLatch}, {kVolumeLabel, r.volume},
      {kVolumeLow, r.volume}, {kVolumeTilde, r.volume}, {kVolumeHigh, r.volume}, {kRegionLabel, r.region},
      {kRegion, r.region}, {kMatrixMaster, r.matrix}, {kAlarmOutMaster, r.alarmOut}, {kAlarmOutLabel, r.alarmOut},
      {kWirelessOutMaster, r.wirelessOut}, {kWirelessOutLabel, r.wirelessOut}, {kAlarmLatchLabel, r.alarmLatch},
      {kAlarmLatch, r.alarmLatch}, {kAlarmLatchSec, r.alarmLatch}, {kAlarmLatchRange, r.alarmLatch},
      {kRecordMaster, r.record}, {kRecordLatchLabel, r.recordLatch}, {kRecordLatch, r.recordLatch},
      {kRecordLatchSec, r.recordLatch}, {kRecordLatchRange, r.recordLatch}, {kLocalTip, r.localTip},
      {kUploadCenter, r.uploadCenter}, {kSms, r.sms}, {kSnapTimesLabel, r.snapshotTimes},
      {kSnapTimes, r.snapshotTimes}, {kMail, r.mail}, {kAlarmUpload, r.alarmUpload}, {kTourMaster, r.tour},
      {kPtz, r.ptz}, {kPtzSet, r.ptz}, {kCaptureMaster, r.capture}, {kBuzzer, r.buzzer},
      {kWirelessLabel, r.wireless}, {kWireless, r.wireless}, {kStaticLatchLabel, r.staticLatch},
      {kStaticLatch, r.staticLatch},
  };
  for (const auto& [id, on] : shown) ShowItem(id, on);
  // Kept apart from visibility, so a locked latch still shows its stored seconds.
  EnableItem(kAlarmLatch, r.alarmLatchEnabled);
  RebuildPaging();
}

bool CAlarmPage::ValidateEdits() {
  struct Bound {
    int id;
    int low, high;
  };
  // Only the lower limit and the volumes are refused with a message. The latch times are not
  // listed because BlockFields pulls them into range when they are read.
  const Bound bounds[] = {{kLowerLimit, 0, 99}, {kVolumeLow, 0, 100}, {kVolumeHigh, 0, 100}};
  for (const Bound& b : bounds) {
    // Edits of hidden rows are skipped, as the operator could not correct what they hold.
    if (!rows_.lowerLimit && b.id == kLowerLimit) continue;
    if (!rows_.volume && b.id != kLowerLimit) continue;
    bool ok = false;
    const int v = GetDlgItemInt(b.id, &ok, false);
    // Empty or non-numeric text leaves ok false and is refused like a number out of range. 100
    // passes as a volume but not as a lower limit.
    if (ok && v >= b.low && v <= b.high) continue;
    ui::FieldError error;
    error.problem = ui::FieldProblem::OutOfRange;
    error.id = b.id;
    error.min = std::to_string(b.low);
    error.max = std::to_string(b.high);
    ui::ModalMessageBox(this, ui::FieldErrorText(error, [this](const std::string& s) { return Context().T(s); }), "",
                        platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

void CAlarmPage::LoadBlock(int index) {
  AlarmEventBlock* b = Block(group_, index);
  // Without a block or an event type, shown_ and the controls stay as they were.
  if (!b || group_ == alarm::kGroups) return;
  shown_ = index;
  // Has to come before LinkCounts below, which takes box counts from the rows chosen here.
  ShowLinkage();
  const alarm::Switches& s = switches_;
  EventLinkage& l = b->linkage;
  // Values outside their bounds are shown, and saved, within them.
  b->lowerLimitPct = std::min<uint8_t>(b->lowerLimitPct, 99);
  l.eventLatchSec = alarm::Clamp<uint32_t>(l.eventLatchSec, static_cast<uint32_t>(std::max(s.eventLatchLow, 0)),
                                           static_cast<uint32_t>(std::max(s.eventLatchHigh, 0)));
  b->volumeLow = alarm::Clamp<int32_t>(b->volumeLow, 0, 100);
  b->volumeHigh = alarm::Clamp<int32_t>(b->volumeHigh, 0, 100);
  l.alarmLatchSec = alarm::Clamp<uint32_t>(l.alarmLatchSec, s.alarmLatchLow, s.alarmLatchHigh);
  l.recordLatchSec = alarm::Clamp<uint32_t>(l.recordLatchSec, s.recordLatchLow, s.recordLatchHigh);
  BlockFields(s, nullptr).Show(*this, *b);
  // Detection levels are stored from 1 and contact types from 0, while combo positions start at 0:
  // level 3 selects position 2, contact type 1 selects position 1. A value outside the list
  // selects nothing, and StoreBlock then keeps the stored one.
  const int sensor = b->sensorType - (alarm::IsDetection(group_) ? 1 : 0);
  auto* sensors = Item<QComboBox>(kSensor);
  if (sensors) sensors->setCurrentIndex(sensor >= 0 && sensor < sensors->count() ? sensor : -1);

  CLinkageControls(*this, kAlarmBoxes).Show(l, rows_, record_->protocolLevel >= 5, LinkCounts());
}

// Output and channel counts are capped at 32, the number of boxes created for a row. Wireless
// outputs count as 0 unless their read succeeded, and never exceed the boxes the row has.
CLinkageControls::Counts CAlarmPage::LinkCounts() const {
  CLinkageControls::Counts n;
  n.alarmOuts = std::min<int>(record_->alarmOutCount, 32);
  n.wirelessOuts = std::min(std::clamp<int>(record_->wirelessValid ? record_->wirelessOutCount : 0, 0, 32),
                            std::max(rows_.wirelessOutBoxes, 0));
  n.channels = n.snapChannels = std::min<int>(record_->videoChannelCount, 32);
  n.matrixOutputs = rows_.matrixBoxes;
  return n;
}

void CAlarmPage::StoreBlock(int index) {
  // An index of -1 means no block is shown, and the call then does nothing.
  AlarmEventBlock* b = index >= 0 ? Block(group_, index) : nullptr;
  if (!b) return;
  const alarm::Rows& r = rows_;
  EventLinkage& l = b->linkage;
  const bool isNew = record_->protocolLevel >= 5;
  // With the rows passed in, hidden or disabled fields are not read, so values the operator could
  // not edit are kept.
  BlockFields(switches_, &r).Read(*this, *b);
  if (r.type && GetCurSel(kSensor) >= 0)
    b->sensorType = static_cast<uint8_t>(GetCurSel(kSensor) + (alarm::IsDetection(group_) ? 1 : 0));
  if (r.volume) {
    // A volume that is no number is stored as 0.
    for (const auto& [id, field] : {std::pair{int(kVolumeLow), &b->volumeLow}, std::pair{int(kVolumeHigh), &b->volumeHigh}}) {
      // A volume of 250 is stored as 100. Callers that run ValidateEdits first have already
      // refused such a number while the volume row is shown.
      bool ok = false;
      const int v = GetDlgItemInt(id, &ok, false);
      *field = static_cast<int32_t>(std::min<uint32_t>(ok && v >= 0 ? static_cast<uint32_t>(v) : 0, 100));
    }
  }
  CLinkageControls(*this, kAlarmBoxes).Store(l, r, isNew, LinkCounts());
  // Older devices keep one enable and one mail switch for a channel's three detections.
  if (!isNew && (group_ == alarm::kMotion || group_ == alarm::kLoss || group_ == alarm::kBlind)) {
    for (Group g : {alarm::kMotion, alarm::kLoss, alarm::kBlind}) {
      AlarmEventBlock* other = Block(g, index);
      other->enable = b->enable;
      // The flag is only added here; taking it away from the three detections happens at the
      // click, in OnCommand.
      if (l.actionFlags & kActionMail) other->linkage.actionFlags |= kActionMail;
    }
  }
}

// ---- operator actions ----

void CAlarmPage::OnEnableClicked() {
  if (!Checked(*this, kEnable) || shown_ < 0) return;
  // Motion and static detection exclude each other on a channel: ticking one clears the other's
  // enable in the record. Unticking does not turn the other on.
  if (group_ == alarm::kMotion) Block(alarm::kStatic, shown_)->enable = 0;
  if (group_ == alarm::kStatic) Block(alarm::kMotion, shown_)->enable = 0;
}

void CAlarmPage::OnPeriod() {
  AlarmEventBlock* b = Shown();
  if (!b) return;
  const bool detection = alarm::IsDetection(group_) || group_ == alarm::kAudio;
  // Detections use the motion block's schedule, infrared inputs their own and the rest the local
  // input's, so groups that share a schedule open the same week.
  AlarmEventBlock* owner = detection                    ? Block(alarm::kMotion, shown_)
                           : group_ == alarm::kInfrared ? b
                                                        : Block(alarm::kLocalIn, shown_);
  if (!owner) return;
  // The dialog works on a copy, so cancelling leaves the record as it was.
  WeekSchedule week{};
  std::memcpy(&week, owner->schedule, sizeof week);
  CTimeSheetDlg dialog(this, Context());
  dialog.SetSections(&week);
  dialog.SetMode(record_->protocolLevel >= 5 ? 1 : 0);
  if (dialog.DoModal() != platform::IDOK) return;
  std::memcpy(owner->schedule, &week, sizeof week);
  // The schedule is the channel's: the other blocks that share it follow, on OK only.
  if (detection) {
    // Motion is missing from this list because it is the owner and has been written just above.
    for (Group g : {alarm::kBlind, alarm::kLoss, alarm::kStatic})
      std::memcpy(Block(g, shown_)->schedule, &week, sizeof week);
  } else if (group_ != alarm::kInfrared) {
    std::memcpy(Block(alarm::kNetIn, shown_)->schedule, &week, sizeof week);
  }
  SetChanged(true);
}

void CAlarmPage::OnPtzSet() {
  AlarmEventBlock* b = Shown();
  if (!b) return;
  // The table is addressed by byte offset inside the linkage, unpacked into links for the dialog
  // and written back only when the dialog is accepted.
  auto* table = reinterpret_cast<uint8_t*>(&b->linkage) + kPtzLinkTable;
  configkit::CPtzLinkDlg dialog(this, PtzLinkOptions(Context(), group_ == alarm::kMotion));
  dialog.SetLinks(configkit::ptzlink::ReadTable(table, 32));
  dialog.SetChannelCount(record_->videoChannelCount);
  if (!dialog.DoModal()) return;
  configkit::ptzlink::WriteTable(table, dialog.Links());
  SetChanged(true);
}

void CAlarmPage::OnRegionSelect() {
  if (group_ != alarm::kMotion && group_ != alarm::kStatic) return;
  auto* sources = Item<QComboBox>(kSource);
  if (!sources || sources->currentIndex() < 0) return;
  const int channel = static_cast<int>(sources->currentData().toLongLong());
  AlarmEventBlock* b = Block(group_, channel);
  if (!b) return;
  CMotionRegionDlg dialog(this, Context());
  dialog.SetChannel(channel);
  // The dialog is given the block's own region, and nothing is copied back here after OK, so its
  // edits have to reach the record through these arguments.
  dialog.SetRegion(b->region, b->regionRows, b->regionCols, Context().T(alarm::GroupName(group_)));
  if (dialog.DoModal() == platform::IDOK) SetChanged(true);
}

void CAlarmPage::OnWirelessSet() {
  if (group_ != alarm::kInfrared) return;
  CWirelessAlarmBoxDlg dialog(this, Context());
  dialog.SetBoxIndex(std::max(GetCurSel(kSource), 0));
  // If SetBlock returns false, no dialog opens. As with the region, the page itself copies nothing
  // back after OK.
  if (!dialog.SetBlock(&record_->wirelessTable)) return;
  if (dialog.DoModal() == platform::IDOK) SetChanged(true);
}

void CAlarmPage::OnCopy() {
  if (group_ == alarm::kGroups || group_ == alarm::kOther || shown_ < 0 || !ValidateEdits()) return;
  // Stored first, so that the copies carry edits that were still only in the controls.
  StoreBlock(shown_);
  configkit::CChannelCopyDlg dialog(this);
  auto* sources = Item<QComboBox>(kSource);
  dialog.SetRange(shown_, sources ? sources->count() : 0, 0xFFFFFFFFu, 1);
  if (dialog.DoModal() != platform::IDOK) return;
  uint32_t mask = 0;
  dialog.GetResult(&mask, nullptr);
  AlarmEventBlock* source = Shown();
  for (int i = 0; i < 32; ++i) {
    // Channel 0 is the top bit of the mask, so channel 2 is 0x20000000. The shown channel is
    // skipped, as copying it onto itself would give memcpy overlapping memory.
    if ((mask & (0x80000000u >> i)) == 0 || i == shown_) continue;
    std::memcpy(Block(group_, i), source, sizeof(AlarmEventBlock));
    // Per-channel saves pass these marks along with the record, so a channel written here is
    // marked as well.
    if (auto* marks = MarksOf(group_)) (*marks)[static_cast<size_t>(i)] = 1;
    if (mode_ == 1) {
      // A channel's detections share one schedule, so after the block copy all three take the
      // source channel's motion schedule, the one OnPeriod edits.
      for (Group g : {alarm::kMotion, alarm::kLoss, alarm::kBlind})
        std::memcpy(Block(g, i)->schedule, Block(alarm::kMotion, shown_)->schedule, kScheduleSize);
    } else if (mode_ == 0) {
      for (Group g : {alarm::kLocalIn, alarm::kNetIn})
        std::memcpy(Block(g, i)->schedule, Block(alarm::kLocalIn, shown_)->schedule, kScheduleSize);
    }
  }
  SetChanged(true);
}

void CAlarmPage::OnSave() {
  if (shown_ >= 0) {
    if (!ValidateEdits()) return;
    StoreBlock(shown_);
  }
  // Without a successful main read the record does not hold the device's settings, so nothing is
  // sent.
  if (!mainRead_) return;
  // One result per task; every one is checked.
  std::vector<int32_t> results(16, 1);
  // The tasks keep pointers into results, so the vector is sized up front and must not grow. The
  // largest batch here takes 4 of the 16 slots.
  size_t next = 0;
  auto result = [&] { return &results[next++]; };
  auto* whole = record_.get();
  int outcome = platform::IDCANCEL;
  RunBatch(
      [&](CParamTaskDlg& b) {
        if (mode_ == 1 && record_->audioValid) b.AddTask(CParamTaskDlg::kSave, kAudioCommand, result(), whole, -1);
        if (mode_ == 0 && record_->wirelessValid) b.AddTask(CParamTaskDlg::kSave, kWirelessCommand, result(), whole, -1);
        if (!perChannel_) {
          b.AddTask(CParamTaskDlg::kSave, kAlarmCommand, result(), whole, mode_);
          if (switches_.staticDetect && staticRead_ && mode_ == 1)
            b.AddTask(CParamTaskDlg::kSave, kStaticCommand, result(),
                      std::span<uint8_t>(reinterpret_cast<uint8_t*>(record_->staticDetect), sizeof record_->staticDetect),
                      -1);
        } else if (mode_ == 0) {
          // The address of the marks is passed as an integer, so marks_ has to stay in place until
          // the batch has run.
          b.AddTask(CParamTaskDlg::kSave, 79, result(), whole, mode_, reinterpret_cast<intptr_t>(marks_[0].data()));
          b.AddTask(CParamTaskDlg::kSave, 80, result(), whole, mode_, reinterpret_cast<intptr_t>(marks_[1].data()));
        } else if (mode_ == 1) {
          // Commands 81, 82 and 83 go with marks_[2], marks_[3] and marks_[4], which are motion,
          // loss and blind in Family's order.
          for (int k = 0; k < 3; ++k)
            b.AddTask(CParamTaskDlg::kSave, 81 + k, result(), whole, mode_,
                      reinterpret_cast<intptr_t>(marks_[static_cast<size_t>(2 + k)].data()));
        } else {
          b.AddTask(CParamTaskDlg::kSave, 84, result(), whole, mode_);
        }
        if (mode_ == 2 && !perChannel_) {
          // A conflict setting is sent back only if it was read before; otherwise its part of the
          // record would overwrite the device with unread data.
          if (ipConflict_) b.AddTask(CParamTaskDlg::kSave, kIpConflictCommand, result(), whole, -1);
          if (macConflict_) b.AddTask(CParamTaskDlg::kSave, kMacConflictCommand, result(), whole, -1);
        }
        // The slots go to 0 after the tasks are added and before they run, so a task that never
        // reports counts as failed.
        for (int32_t& r : results) r = 0;
      },
      &outcome);
  // all_of is true for an empty range, so the test on next keeps a batch without tasks from
  // passing as saved.
  const bool saved = outcome == platform::IDOK && next > 0 &&
                     std::all_of(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(next),
                                 [](int32_t r) { return r != 0; });
  if (!saved) {
    // The changed state is not cleared on this path, so the edits still count as unsaved.
    ShowOperationFailed();
    return;
  }
  SetChanged(false);
  ShowRestartNotice();
}

void CAlarmPage::OnRefresh() {
  // Read before FillEventTypes empties the combo, so the same source can be selected again
  // afterwards.
  const int selected = std::max(GetCurSel(kSource), 0);
  auto* sources = Item<QComboBox>(kSource);
  const int channel = sources && sources->currentIndex() >= 0 ? static_cast<int>(sources->currentData().toLongLong()) : 0;
  int32_t wirelessRead = 0, matrixRead = 0, audioRead = 0, mainRead = 0, staticRead = 0, ipRead = 0, macRead = 0;
  // Unlike in Load, the record is not cleared first; the tasks read over what it already holds.
  std::span<uint8_t> whole(reinterpret_cast<uint8_t*>(record_.get()), sizeof(AlarmPageRecord));
  std::span<uint8_t> statics(reinterpret_cast<uint8_t*>(record_->staticDetect), sizeof record_->staticDetect);
  std::array<int32_t, 3> family{};
  RunBatch([&](CParamTaskDlg& b) {
    if (mode_ != 2) {
      b.AddTask(CParamTaskDlg::kRefresh, kWirelessCommand, &wirelessRead, whole, -1);
      b.AddTask(CParamTaskDlg::kRefresh, kMatrixCommand, &matrixRead, matrix_, -1);
    }
    if (mode_ == 1) b.AddTask(CParamTaskDlg::kRefresh, kAudioCommand, &audioRead, whole, -1);
    if (perChannel_) {
      // A per-channel refresh uses one command for each family, 79 and 80, 81 to 83, or 84, and
      // covers the selected channel only.
      const int count = mode_ == 0 ? 2 : mode_ == 1 ? 3 : 1;
      const int first = mode_ == 0 ? 79 : mode_ == 1 ? 81 : 84;
      for (int k = 0; k < count; ++k)
        b.AddPartTask(CParamTaskDlg::kRefresh, first + k, &family[static_cast<size_t>(k)], whole, channel, FamilyText());
    } else {
      b.AddTask(CParamTaskDlg::kRefresh, kAlarmCommand, &mainRead, whole, -1);
      if (switches_.staticDetect && mode_ == 1) b.AddTask(CParamTaskDlg::kRefresh, kStaticCommand, &staticRead, statics, -1);
      if (mode_ == 2) {
        b.AddTask(CParamTaskDlg::kRefresh, kIpConflictCommand, &ipRead, whole, -1);
        b.AddTask(CParamTaskDlg::kRefresh, kMacConflictCommand, &macRead, whole, -1);
      }
    }
  });
  if (perChannel_) {
    const int count = mode_ == 0 ? 2 : mode_ == 1 ? 3 : 1;
    // One family that fails makes the whole refresh count as failed, and the marks then stay as
    // they were.
    mainRead = std::all_of(family.begin(), family.begin() + count, [](int32_t r) { return r != 0; }) ? 1 : 0;
    if (mainRead) {
      // Only the refreshed channel stays marked. LoadChannel finds the others at 0 and reads them
      // again when they are next selected.
      for (auto& m : marks_) m.fill(0);
      if (mode_ == 0)
        for (size_t f : {0, 1}) marks_[f][static_cast<size_t>(channel)] = 1;
      if (mode_ == 1)
        for (size_t f : {2, 3, 4}) marks_[f][static_cast<size_t>(channel)] = 1;
    }
  }
  // The valid flags follow the new results, so a wireless or audio type whose refresh failed drops
  // out of the type list built below.
  if (mode_ == 2 && !perChannel_) {
    record_->wirelessValid = record_->audioValid = 0;
    ipConflict_ = ipRead != 0;
    macConflict_ = macRead != 0;
  } else if (mode_ == 1) {
    record_->wirelessValid = 0;
    record_->audioValid = audioRead != 0 ? 1 : 0;
  } else {
    record_->audioValid = 0;
    record_->wirelessValid = wirelessRead != 0 ? 1 : 0;
  }
  if (switches_.staticDetect && mode_ == 1 && !perChannel_) staticRead_ = staticRead != 0;
  mainRead_ = mainRead != 0;
  // After a failed main read the combos are emptied and saving is disabled, so a record that may
  // be partly overwritten is not sent.
  if (!mainRead_) {
    FillEventTypes(false);
    ShowOperationFailed();
    return;
  }
  matrixAvailable_ = mode_ == 2 ? true : matrixRead != 0;
  FillEventTypes(true);
  OnEventTypeChanged();
  // FillEventTypes went back to the first event type; only the source position is restored, and
  // only if the new list reaches that far.
  if (sources && selected < sources->count()) {
    sources->setCurrentIndex(selected);
    OnChannelChanged();
  }
  SetChanged(false);
}

void CAlarmPage::OnCommand(int id, int code) {
  if (id == kEventType && code == kSelChange) {
    OnEventTypeChanged();
    return;
  }
  if (id == kSource && code == kSelChange) {
    OnChannelChanged();
    return;
  }
  // While typing, numbers are held to the upper limit only. With a lower limit of 10, raising the
  // first digit of 30 at once would make the number impossible to type; BlockFields applies the
  // lower limit when the block is stored.
  if (code == kEditChange) {
    if (id == kLowerLimit) helpers::ClampEditNumber(Item<QLineEdit>(id), 0, 99);
    if (id == kAlarmLatch)
      helpers::ClampEditNumber(Item<QLineEdit>(id), 0, static_cast<uint32_t>(switches_.alarmLatchHigh));
    if (id == kRecordLatch)
      helpers::ClampEditNumber(Item<QLineEdit>(id), 0, static_cast<uint32_t>(switches_.recordLatchHigh));
    if (id == kEventLatch)
      helpers::ClampEditNumber(Item<QLineEdit>(id), 0, static_cast<uint32_t>(std::max(switches_.eventLatchHigh, 0)));
    return;
  }
  if (code != kClicked) return;
  // The pager ids run consecutively from the first, so the distance from it is the row number.
  if (id >= kFirstBack && id < kFirstBack + kBoxRows) {
    OnPage(id - kFirstBack, false);
    return;
  }
  if (id >= kFirstForward && id < kFirstForward + kBoxRows) {
    OnPage(id - kFirstForward, true);
    return;
  }
  switch (id) {
    case kSave: OnSave(); break;
    case kRefresh: OnRefresh(); break;
    case kCopy: OnCopy(); break;
    case kPeriod: OnPeriod(); break;
    case kPtzSet: OnPtzSet(); break;
    case kRegion: OnRegionSelect(); break;
    case kWireless: OnWirelessSet(); break;
    case kEnable: OnEnableClicked(); break;
    case kMail:
      // Older devices: the channel's three detections share the mail switch at once.
      if (record_->protocolLevel < 5 && shown_ >= 0 &&
          (group_ == alarm::kMotion || group_ == alarm::kLoss || group_ == alarm::kBlind)) {
        for (Group g : {alarm::kMotion, alarm::kLoss, alarm::kBlind}) {
          uint32_t& flags = Block(g, shown_)->linkage.actionFlags;
          // The click sets or clears the flag in all three blocks, which StoreBlock cannot do
          // because it only adds it to the others.
          flags = Checked(*this, kMail) ? flags | kActionMail : flags & ~kActionMail;
        }
      }
      break;
    // Normal and wireless outputs share one master state, so a click on either master is mirrored
    // to the other.
    case kAlarmOutMaster: CheckDlgButton(kWirelessOutMaster, IsDlgButtonChecked(kAlarmOutMaster)); break;
    case kWirelessOutMaster: CheckDlgButton(kAlarmOutMaster, IsDlgButtonChecked(kWirelessOutMaster)); break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
