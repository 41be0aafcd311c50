#include "controls/paramdesk/pages/AlarmLinkage.h"

#include <algorithm>

#include "ui/kit/CDialogControls.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

std::vector<ui::ControlSpec> CLinkageControls::LatchRow(const PageContext& c, int y, const std::string& recordRange) {
  using S = ui::CtrlStyle;
  const ui::FormBuilder f([&](const std::string& s) { return c.T(s); });
  return {
      f.Label(kAlarmLatchLabel, "Alarm Latch", {6, y, 48}),     f.Edit(kAlarmLatch, {56, y, 28}, S::Number),
      f.Label(kAlarmLatchSec, "sec.", {86, y, 16}),             f.Label(kAlarmLatchRange, "", {104, y, 50}, S::NoTranslate),
      f.Label(kRecordLatchLabel, "Record Latch", {162, y, 58}), f.Edit(kRecordLatch, {222, y, 28}, S::Number),
      f.Label(kRecordLatchSec, "sec.", {252, y, 16}),           f.Label(kRecordLatchRange, recordRange, {270, y, 50}, S::NoTranslate),
  };
}

namespace {

constexpr int kBoxesPerRow = 32;

// The action checks and their bits (the wireless master shares the output bit).
configkit::LinkageOptions Options() {
  using L = CLinkageControls;
  return {.actions = {{L::kRecordMaster, kActionRecord},
                      {L::kAlarmOutMaster, kActionAlarmOut},
                      {L::kWirelessOutMaster, kActionAlarmOut},
                      {L::kLocalTip, kActionLocalTip},
                      {L::kTourMaster, kActionTour},
                      {L::kMail, kActionMail},
                      {L::kUploadCenter, kActionUploadCenter},
                      {L::kPtz, kActionPtz},
                      {L::kCaptureMaster, kActionSnapshot},
                      {L::kBuzzer, kActionBuzzer}},
          .followers = {{L::kAlarmOutLabel, kActionAlarmOut},
                        {L::kWirelessOutLabel, kActionAlarmOut},
                        {L::kPtzSet, kActionPtz}},
          .gated = true};
}

configkit::linkage::BoxRow Row(int first, uint32_t bit, int entries) {
  return {.first = first, .boxes = kBoxesPerRow, .bit = bit, .entries = entries, .enabled = kBoxesPerRow};
}

}  // namespace

CLinkageControls::CLinkageControls(ui::CDialogControls& page, Boxes boxes)
    : page_(page), boxes_(boxes), editor_(page, Options()) {}

void CLinkageControls::SetBoxFont() {
  editor_.SetBoxFont({boxes_.alarmOut, boxes_.wirelessOut, boxes_.record, boxes_.tour, boxes_.capture, boxes_.matrix},
                     kBoxesPerRow);
}

void CLinkageControls::Show(const EventLinkage& l, const alarm::Rows&, bool isNew, const Counts& n) {
  const uint32_t m = l.actionMask;
  editor_.ShowBoxes(Row(boxes_.alarmOut, kActionAlarmOut, n.alarmOuts), l.alarmOut, m);
  editor_.ShowBoxes(Row(boxes_.wirelessOut, kActionAlarmOut, n.wirelessOuts), l.wirelessOut, m);
  editor_.ShowBoxes(Row(boxes_.record, kActionRecord, n.channels), l.recordChannel, m);
  editor_.ShowBoxes(Row(boxes_.tour, kActionTour, n.channels), l.tourChannel, m);
  editor_.ShowBoxes(Row(boxes_.capture, kActionSnapshot, n.snapChannels), l.snapChannel, m);
  if (boxes_.matrix) {
    for (int k = 0; k < 16; ++k) page_.CheckDlgButton(boxes_.matrix + k, (l.matrixOutMask >> k) & 1u ? 1 : 0);
  }
  page_.CheckDlgButton(kMatrixMaster, l.matrixEnable ? 1 : 0);
  // Older devices: the record, output and buzzer checks cannot be changed.
  const uint32_t locked = isNew ? 0 : kActionRecord | kActionAlarmOut | kActionBuzzer;
  editor_.ShowActions(l.actionFlags, m & ~locked);
  if (!isNew) {
    const bool outBit = (m & kActionAlarmOut) != 0;
    page_.CheckDlgButton(kRecordMaster, (m & kActionRecord) != 0 ? 1 : 0);
    page_.CheckDlgButton(kAlarmOutMaster, outBit ? 1 : 0);
    page_.CheckDlgButton(kWirelessOutMaster, outBit ? 1 : 0);
  }
  page_.CheckDlgButton(kAlarmUpload, l.uploadToNet ? 1 : 0);
  page_.CheckDlgButton(kSms, l.smsEnable ? 1 : 0);
  page_.SetDlgItemInt(kSnapTimes, l.snapshotTimes, false);
}

void CLinkageControls::Store(EventLinkage& l, const alarm::Rows& r, bool isNew, const Counts& n) const {
  bool ok = false;
  if (r.alarmUpload) l.uploadToNet = editor_.Checked(kAlarmUpload) ? 1 : 0;
  if (r.sms) l.smsEnable = editor_.Checked(kSms) ? 1 : 0;
  if (r.snapshotTimes) {
    const int v = page_.GetDlgItemInt(kSnapTimes, &ok, false);
    if (ok) l.snapshotTimes = static_cast<uint8_t>(std::clamp(v, 0, 255));
  }
  const uint32_t m = l.actionMask;
  editor_.ReadBoxes(Row(boxes_.alarmOut, kActionAlarmOut, r.alarmOut ? n.alarmOuts : 0), l.alarmOut, m);
  editor_.ReadBoxes(Row(boxes_.wirelessOut, kActionAlarmOut, r.wirelessOut ? n.wirelessOuts : 0), l.wirelessOut, m);
  editor_.ReadBoxes(Row(boxes_.record, kActionRecord, r.record ? n.channels : 0), l.recordChannel, m);
  editor_.ReadBoxes(Row(boxes_.tour, kActionTour, r.tour ? n.channels : 0), l.tourChannel, m);
  editor_.ReadBoxes(Row(boxes_.capture, kActionSnapshot, r.capture ? n.snapChannels : 0), l.snapChannel, m);
  if (r.matrix && boxes_.matrix) {
    l.matrixEnable = editor_.Checked(kMatrixMaster) ? 1 : 0;
    uint32_t mask = l.matrixOutMask;
    for (int k = 0; k < std::min(r.matrixBoxes, 16); ++k)
      mask = editor_.Checked(boxes_.matrix + k) ? mask | (1u << k) : mask & ~(1u << k);
    l.matrixOutMask = mask;
  }
  // The output bit comes from the master of the output row the page shows.
  uint32_t checked = editor_.ReadActions() & ~kActionAlarmOut;
  if (editor_.Checked(r.alarmOut ? int(kAlarmOutMaster) : int(kWirelessOutMaster))) checked |= kActionAlarmOut;
  l.actionFlags = alarm::StoreActions(l.actionFlags, alarm::EditableActions(r, m, isNew), checked);
}

}  // namespace tavix::paramdesk
