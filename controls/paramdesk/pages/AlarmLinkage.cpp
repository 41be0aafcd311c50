#include "controls/paramdesk/pages/AlarmLinkage.h"

#include <QFont>
#include <QWidget>
#include <algorithm>

#include "ui/kit/CDialogControls.h"

namespace tavix::paramdesk {

std::vector<ui::ControlSpec> CLinkageControls::LatchRow(const PageContext& c, int y, const std::string& recordRange) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  auto label = [&](int id, const std::string& text, int x, int cx, uint32_t style = 0) {
    return ui::ControlSpec{id, K::Static, c.T(text), x, y + 2, cx, 10, style};
  };
  auto edit = [&](int id, int x) { return ui::ControlSpec{id, K::Edit, "", x, y, 28, 13, S::Number}; };
  return {
      label(kAlarmLatchLabel, "Alarm Latch", 6, 48),       edit(kAlarmLatch, 56),
      label(kAlarmLatchSec, "sec.", 86, 16),               label(kAlarmLatchRange, "", 104, 50, S::NoTranslate),
      label(kRecordLatchLabel, "Record Latch", 162, 58),   edit(kRecordLatch, 222),
      label(kRecordLatchSec, "sec.", 252, 16),             label(kRecordLatchRange, recordRange, 270, 50, S::NoTranslate),
  };
}

namespace {

// The action checks and their bits (the wireless master shares the output bit).
struct Check {
  int id;
  uint32_t bit;
};
constexpr Check kChecks[] = {{CLinkageControls::kRecordMaster, kActionRecord},
                             {CLinkageControls::kAlarmOutMaster, kActionAlarmOut},
                             {CLinkageControls::kWirelessOutMaster, kActionAlarmOut},
                             {CLinkageControls::kLocalTip, kActionLocalTip},
                             {CLinkageControls::kTourMaster, kActionTour},
                             {CLinkageControls::kMail, kActionMail},
                             {CLinkageControls::kUploadCenter, kActionUploadCenter},
                             {CLinkageControls::kPtz, kActionPtz},
                             {CLinkageControls::kCaptureMaster, kActionSnapshot},
                             {CLinkageControls::kBuzzer, kActionBuzzer}};

}  // namespace

void CLinkageControls::SetBoxFont() {
  for (int first : {boxes_.alarmOut, boxes_.wirelessOut, boxes_.record, boxes_.tour, boxes_.capture, boxes_.matrix}) {
    if (!first) continue;
    for (int k = 0; k < 32; ++k) {
      QWidget* box = page_.GetDlgItem(first + k);
      if (!box) continue;
      QFont font = box->font();
      if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 0.8);
      box->setFont(font);
      box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 1px; }"));
    }
  }
}

bool CLinkageControls::Checked(int id) const { return page_.IsDlgButtonChecked(id) == 1; }

void CLinkageControls::Show(const EventLinkage& l, const alarm::Rows&, bool isNew, const Counts& n) {
  const uint32_t m = l.actionMask;
  const bool outBit = (m & kActionAlarmOut) != 0;
  for (int k = 0; k < 32; ++k) {
    if (boxes_.alarmOut) {
      page_.CheckDlgButton(boxes_.alarmOut + k, k < n.alarmOuts && outBit && l.alarmOut[k] ? 1 : 0);
      page_.EnableItem(boxes_.alarmOut + k, outBit);
    }
    if (boxes_.wirelessOut) {
      page_.CheckDlgButton(boxes_.wirelessOut + k, k < n.wirelessOuts && outBit && l.wirelessOut[k] ? 1 : 0);
      page_.EnableItem(boxes_.wirelessOut + k, outBit);
    }
    const struct {
      int first;
      const uint8_t* entries;
      uint32_t bit;
      int count;
    } rows[] = {{boxes_.record, l.recordChannel, kActionRecord, n.channels},
                {boxes_.tour, l.tourChannel, kActionTour, n.channels},
                {boxes_.capture, l.snapChannel, kActionSnapshot, n.snapChannels}};
    for (const auto& r : rows) {
      if (!r.first || k >= 32) continue;
      const bool bit = (m & r.bit) != 0;
      page_.CheckDlgButton(r.first + k, k < r.count && bit && r.entries[k] ? 1 : 0);
      page_.EnableItem(r.first + k, bit);
    }
    if (boxes_.matrix && k < 16) page_.CheckDlgButton(boxes_.matrix + k, (l.matrixOutMask >> k) & 1u ? 1 : 0);
  }
  page_.CheckDlgButton(kMatrixMaster, l.matrixEnable ? 1 : 0);
  for (const Check& c : kChecks) page_.CheckDlgButton(c.id, (l.actionFlags & c.bit) != 0 ? 1 : 0);
  if (!isNew) {
    page_.CheckDlgButton(kRecordMaster, (m & kActionRecord) != 0 ? 1 : 0);
    page_.CheckDlgButton(kAlarmOutMaster, outBit ? 1 : 0);
    page_.CheckDlgButton(kWirelessOutMaster, outBit ? 1 : 0);
  }
  page_.CheckDlgButton(kAlarmUpload, l.uploadToNet ? 1 : 0);
  page_.CheckDlgButton(kSms, l.smsEnable ? 1 : 0);
  page_.SetDlgItemInt(kSnapTimes, l.snapshotTimes, false);
  const struct {
    int id;
    bool on;
  } enables[] = {
      {kRecordMaster, (m & kActionRecord) && isNew}, {kAlarmOutMaster, outBit && isNew},
      {kWirelessOutMaster, outBit && isNew},         {kAlarmOutLabel, outBit && isNew},
      {kWirelessOutLabel, outBit && isNew},          {kBuzzer, (m & kActionBuzzer) && isNew},
      {kLocalTip, (m & kActionLocalTip) != 0},       {kTourMaster, (m & kActionTour) != 0},
      {kMail, (m & kActionMail) != 0},               {kUploadCenter, (m & kActionUploadCenter) != 0},
      {kPtz, (m & kActionPtz) != 0},                 {kPtzSet, (m & kActionPtz) != 0},
      {kCaptureMaster, (m & kActionSnapshot) != 0},
  };
  for (const auto& e : enables) page_.EnableItem(e.id, e.on);
}

void CLinkageControls::Store(EventLinkage& l, const alarm::Rows& r, bool isNew, const Counts& n) const {
  bool ok = false;
  if (r.alarmUpload) l.uploadToNet = Checked(kAlarmUpload) ? 1 : 0;
  if (r.sms) l.smsEnable = Checked(kSms) ? 1 : 0;
  if (r.snapshotTimes) {
    const int v = page_.GetDlgItemInt(kSnapTimes, &ok, false);
    if (ok) l.snapshotTimes = static_cast<uint8_t>(std::clamp(v, 0, 255));
  }
  const uint32_t m = l.actionMask;
  const bool outs = (m & kActionAlarmOut) != 0;
  for (int k = 0; k < 32; ++k) {
    if (boxes_.alarmOut && r.alarmOut && outs && k < n.alarmOuts) l.alarmOut[k] = Checked(boxes_.alarmOut + k) ? 1 : 0;
    if (boxes_.wirelessOut && r.wirelessOut && outs && k < n.wirelessOuts)
      l.wirelessOut[k] = Checked(boxes_.wirelessOut + k) ? 1 : 0;
    if (boxes_.record && r.record && (m & kActionRecord) && k < n.channels)
      l.recordChannel[k] = Checked(boxes_.record + k) ? 1 : 0;
    if (boxes_.tour && r.tour && (m & kActionTour) && k < n.channels) l.tourChannel[k] = Checked(boxes_.tour + k) ? 1 : 0;
    if (boxes_.capture && r.capture && (m & kActionSnapshot) && k < n.snapChannels)
      l.snapChannel[k] = Checked(boxes_.capture + k) ? 1 : 0;
  }
  if (r.matrix && boxes_.matrix) {
    l.matrixEnable = Checked(kMatrixMaster) ? 1 : 0;
    uint32_t mask = l.matrixOutMask;
    for (int k = 0; k < std::min(r.matrixBoxes, 16); ++k)
      mask = Checked(boxes_.matrix + k) ? mask | (1u << k) : mask & ~(1u << k);
    l.matrixOutMask = mask;
  }
  uint32_t checked = 0;
  for (const Check& c : kChecks) {
    if (c.id == kAlarmOutMaster || c.id == kWirelessOutMaster) continue;
    if (Checked(c.id)) checked |= c.bit;
  }
  if (Checked(r.alarmOut ? kAlarmOutMaster : kWirelessOutMaster)) checked |= kActionAlarmOut;
  l.actionFlags = alarm::StoreActions(l.actionFlags, alarm::EditableActions(r, m, isNew), checked);
}

}  // namespace tavix::paramdesk
