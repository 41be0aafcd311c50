#include "controls/extrapages/pages/LinkRowControls.h"

#include <string>

#include "ui/kit/CDialogControls.h"

namespace tavix::extrapages::linkui {

namespace {

namespace el = devproto::eventlink;

constexpr int kBoxX = 86, kBoxStep = 24, kBoxRow = 12;

struct Action {
  int id;
  uint32_t bit;
};
constexpr Action kActionBoxes[] = {{kRecord, el::kActionRecord}, {kAlarmOut, el::kActionAlarmOut},
                                   {kLocalTip, el::kActionLocalTip}, {kTour, el::kActionTour},
                                   {kMail, el::kActionMail},         {kPtz, el::kActionPtz},
                                   {kCapture, el::kActionSnapshot}};

void Boxes(std::vector<ui::ControlSpec>& out, int first, int y, uint32_t style = ui::CtrlStyle::Hidden) {
  for (int i = 0; i < linkrows::kRows; ++i) {
    out.push_back({first + i, ui::CtrlKind::CheckBox, std::to_string(i + 1), kBoxX + kBoxStep * (i % 8), y + kBoxRow * (i / 8),
                   kBoxStep - 2, 10, style | ui::CtrlStyle::NoTranslate});
  }
}

void Latch(std::vector<ui::ControlSpec>& out, const int ids[4], const char* label, const char* range, int y) {
  out.push_back({ids[0], ui::CtrlKind::Static, label, 20, y + 2, 62, 10});
  out.push_back({ids[1], ui::CtrlKind::Edit, "", kBoxX, y, 30, 12, ui::CtrlStyle::Number});
  out.push_back({ids[2], ui::CtrlKind::Static, "sec.", kBoxX + 34, y + 2, 20, 10});
  out.push_back({ids[3], ui::CtrlKind::Static, range, kBoxX + 56, y + 2, 40, 10, ui::CtrlStyle::NoTranslate});
}

}  // namespace

std::vector<ui::ControlSpec> RowSpecs(int top) {
  std::vector<ui::ControlSpec> out;
  int y = top;
  out.push_back({kPeriodLabel, ui::CtrlKind::Static, "Period", 7, y + 2, 40, 10});
  out.push_back({kPeriodSet, ui::CtrlKind::PushButton, "Set", 50, y, 36, 14});
  const int eventIds[4] = {kEventLatchLabel, kEventLatch, kEventLatchSec, kEventLatchRange};
  out.push_back({eventIds[0], ui::CtrlKind::Static, "Inure Latch", 110, y + 2, 50, 10});
  out.push_back({eventIds[1], ui::CtrlKind::Edit, "", 162, y, 30, 12, ui::CtrlStyle::Number});
  out.push_back({eventIds[2], ui::CtrlKind::Static, "sec.", 196, y + 2, 20, 10});
  out.push_back({eventIds[3], ui::CtrlKind::Static, "0~15", 218, y + 2, 30, 10, ui::CtrlStyle::NoTranslate});
  y += 20;
  out.push_back({kAlarmOut, ui::CtrlKind::CheckBox, "", 7, y, 12, 10});
  out.push_back({kAlarmOutLabel, ui::CtrlKind::Static, "Normal Out", 20, y + 1, 62, 10});
  Boxes(out, kFirstAlarmOut, y);
  y += 2 * kBoxRow + 2;
  const int alarmIds[4] = {kAlarmLatchLabel, kAlarmLatch, kAlarmLatchSec, kAlarmLatchRange};
  Latch(out, alarmIds, "Alarm Latch", "10~300", y);
  y += 18;
  out.push_back({kRecord, ui::CtrlKind::CheckBox, "Record Channel", 7, y, 76, 10});
  Boxes(out, kFirstRecord, y);
  y += 2 * kBoxRow + 2;
  const int recordIds[4] = {kRecordLatchLabel, kRecordLatch, kRecordLatchSec, kRecordLatchRange};
  Latch(out, recordIds, "Record Latch", "10~300", y);
  y += 18;
  out.push_back({kTour, ui::CtrlKind::CheckBox, "Tour", 7, y, 76, 10});
  Boxes(out, kFirstTour, y);
  Boxes(out, kFirstSnapshot, y);  // never shown
  y += 2 * kBoxRow + 4;
  out.push_back({kMail, ui::CtrlKind::CheckBox, "Mail", 7, y + 2, 60, 10});
  out.push_back({kPtz, ui::CtrlKind::CheckBox, "PTZ Action", kBoxX, y + 2, 60, 10});
  out.push_back({kPtzSet, ui::CtrlKind::PushButton, "Set", kBoxX + 64, y, 36, 14});
  out.push_back({kLocalTip, ui::CtrlKind::CheckBox, "Local Tip", 7, y, 60, 10, ui::CtrlStyle::Hidden});
  out.push_back({kCapture, ui::CtrlKind::CheckBox, "Capture", 7, y, 60, 10, ui::CtrlStyle::Hidden});
  out.push_back({kDefault, ui::CtrlKind::PushButton, "Default", 7, y, 40, 14, ui::CtrlStyle::Hidden});
  return out;
}

void ShowRows(ui::CDialogControls& page, const Shown& shown) {
  for (int id : {int(kEnable), int(kPeriodLabel), int(kPeriodSet), int(kAlarmOut), int(kAlarmOutLabel),
                 int(kAlarmLatchLabel), int(kAlarmLatch), int(kAlarmLatchSec), int(kAlarmLatchRange)})
    page.ShowItem(id, true);
  for (int id : {int(kEventLatchLabel), int(kEventLatch), int(kEventLatchSec), int(kEventLatchRange)})
    page.ShowItem(id, shown.eventLatch);
  for (int i = 0; i < linkrows::kRows; ++i) {
    page.ShowItem(kFirstAlarmOut + i, i < shown.outputs);
    page.ShowItem(kFirstRecord + i, shown.record && i < shown.channels);
    page.ShowItem(kFirstTour + i, shown.tour && i < shown.channels);
    page.ShowItem(kFirstSnapshot + i, false);
  }
  for (int id : {int(kRecord), int(kRecordLatchLabel), int(kRecordLatch), int(kRecordLatchSec), int(kRecordLatchRange)})
    page.ShowItem(id, shown.record);
  page.ShowItem(kTour, shown.tour);
  for (int id : {int(kMail), int(kPtz), int(kPtzSet)}) page.ShowItem(id, shown.mailAndPtz);
  page.EnableItem(kRecord, true);
}

void ApplyRows(ui::CDialogControls& page, const linkrows::Rows& rows, const linkrows::Counts& counts,
               int enableOutputs) {
  const uint32_t mask = rows.enabled;
  for (int i = 0; i < linkrows::kRows; ++i) {
    page.CheckDlgButton(kFirstAlarmOut + i, rows.alarmOut[i] ? 1 : 0);
    page.CheckDlgButton(kFirstRecord + i, rows.record[i] ? 1 : 0);
    page.CheckDlgButton(kFirstTour + i, rows.tour[i] ? 1 : 0);
    page.CheckDlgButton(kFirstSnapshot + i, rows.snapshot[i] ? 1 : 0);
    if (i < enableOutputs) page.EnableItem(kFirstAlarmOut + i, (mask & el::kActionAlarmOut) != 0);
    if (i < counts.channels) {
      page.EnableItem(kFirstRecord + i, (mask & el::kActionRecord) != 0);
      page.EnableItem(kFirstTour + i, (mask & el::kActionTour) != 0);
      page.EnableItem(kFirstSnapshot + i, (mask & el::kActionSnapshot) != 0);
    }
  }
  for (const Action& a : kActionBoxes) {
    page.CheckDlgButton(a.id, (rows.flags & a.bit) != 0 ? 1 : 0);
    page.EnableItem(a.id, (mask & a.bit) != 0);
  }
  page.EnableItem(kAlarmOutLabel, (mask & el::kActionAlarmOut) != 0);
  page.EnableItem(kPtzSet, (mask & el::kActionPtz) != 0);
}

void ReadRows(const ui::CDialogControls& page, linkrows::Rows& rows) {
  for (int i = 0; i < linkrows::kRows; ++i) {
    rows.alarmOut[i] = page.IsDlgButtonChecked(kFirstAlarmOut + i) == 1;
    rows.record[i] = page.IsDlgButtonChecked(kFirstRecord + i) == 1;
    rows.tour[i] = page.IsDlgButtonChecked(kFirstTour + i) == 1;
    rows.snapshot[i] = page.IsDlgButtonChecked(kFirstSnapshot + i) == 1;
  }
  uint32_t flags = 0;
  for (const Action& a : kActionBoxes) {
    if (page.IsDlgButtonChecked(a.id) == 1) flags |= a.bit;
  }
  rows.flags = flags;
}

}  // namespace tavix::extrapages::linkui
