/*
 * Lays out the linkage rows and moves their state between the controls and linkrows::Rows.
 * RowSpecs describes the controls for a page's template; the other functions reach them by id, so
 * they need a page built from those specs. ShowRows decides only what is visible for a device's
 * counts and features. ApplyRows and ReadRows each make a short-lived linkage editor over the page
 * with the same options, so loading and reading agree on which check box stands for which action
 * bit.
 */
#include "controls/extrapages/pages/LinkRowControls.h"

#include <string>

#include "ui/kit/CDialogControls.h"

namespace tavix::extrapages::linkui {

namespace {

namespace el = devproto::eventlink;

constexpr int kBoxX = 86, kBoxStep = 24, kBoxRow = 12;

// The action check boxes and their bits, and the controls that follow a bit.
configkit::LinkageOptions LinkRowOptions() {
  // Each master check box is paired with one action bit, and loading and reading share this table,
  // so an action added here takes part in both directions. Followers carry no state of their own;
  // they are only enabled along with their bit.
  return {.actions = {{kRecordMaster, el::kActionRecord},
                      {kAlarmOutMaster, el::kActionAlarmOut},
                      {kLocalTip, el::kActionLocalTip},
                      {kTourMaster, el::kActionTour},
                      {kMail, el::kActionMail},
                      {kPtz, el::kActionPtz},
                      {kCaptureMaster, el::kActionSnapshot}},
          .followers = {{kAlarmOutLabel, el::kActionAlarmOut}, {kPtzSet, el::kActionPtz}}};
}

// A row of boxes; enabled: how many its bit enables.
configkit::linkage::BoxRow LinkBoxRow(int first, uint32_t bit, int enabled) {
  return {.first = first, .boxes = linkrows::kRows, .bit = bit, .enabled = enabled};
}

void Boxes(std::vector<ui::ControlSpec>& out, int first, int y, uint32_t style = ui::CtrlStyle::Hidden) {
  // Eight boxes go on a line, the next line kBoxRow lower. Box 11 has i = 10, so it lands at x =
  // 86 + 24 * 2 = 134 on the second line. Ids run on from first, and the tour and snapshot rows
  // start at 2001 and 2017, so more than 16 boxes would make their ids collide.
  for (int i = 0; i < linkrows::kRows; ++i) {
    out.push_back({first + i, ui::CtrlKind::CheckBox, std::to_string(i + 1), kBoxX + kBoxStep * (i % 8), y + kBoxRow * (i / 8),
                   kBoxStep - 2, 10, style | ui::CtrlStyle::NoTranslate});
  }
}

// The ids must come in the order label, edit, unit, range, because each position is tied to one
// control here. The range is a plain text and limits nothing by itself.
void Latch(std::vector<ui::ControlSpec>& out, const int ids[4], const char* label, const char* range, int y) {
  out.push_back({ids[0], ui::CtrlKind::Static, label, 20, y + 2, 62, 10});
  out.push_back({ids[1], ui::CtrlKind::Edit, "", kBoxX, y, 30, 12, ui::CtrlStyle::Number});
  out.push_back({ids[2], ui::CtrlKind::Static, "sec.", kBoxX + 34, y + 2, 20, 10});
  out.push_back({ids[3], ui::CtrlKind::Static, range, kBoxX + 56, y + 2, 40, 10, ui::CtrlStyle::NoTranslate});
}

}  // namespace

std::vector<ui::ControlSpec> RowSpecs(int top) {
  std::vector<ui::ControlSpec> out;
  // y is the top of the current row and moves down as rows are added. With top 0 the output boxes
  // start at 20, the alarm latch at 46, the record boxes at 64, their latch at 90, the tour boxes
  // at 108 and the last row at 136.
  int y = top;
  out.push_back({kPeriodLabel, ui::CtrlKind::Static, "Period", 7, y + 2, 40, 10});
  out.push_back({kPeriodSet, ui::CtrlKind::PushButton, "Set", 50, y, 36, 14});
  // Built by hand instead of with Latch, because this latch stands to the right of the period
  // button and not in the box column.
  const int eventIds[4] = {kEventLatchLabel, kEventLatch, kEventLatchSec, kEventLatchRange};
  out.push_back({eventIds[0], ui::CtrlKind::Static, "Inure Latch", 110, y + 2, 50, 10});
  out.push_back({eventIds[1], ui::CtrlKind::Edit, "", 162, y, 30, 12, ui::CtrlStyle::Number});
  out.push_back({eventIds[2], ui::CtrlKind::Static, "sec.", 196, y + 2, 20, 10});
  out.push_back({eventIds[3], ui::CtrlKind::Static, "0~15", 218, y + 2, 30, 10, ui::CtrlStyle::NoTranslate});
  y += 20;
  out.push_back({kAlarmOutMaster, ui::CtrlKind::CheckBox, "", 7, y, 12, 10});
  out.push_back({kAlarmOutLabel, ui::CtrlKind::Static, "Normal Out", 20, y + 1, 62, 10});
  Boxes(out, kFirstAlarmOut, y);
  // Room for two lines of boxes plus a gap, kept even when ShowRows hides the second line.
  y += 2 * kBoxRow + 2;
  const int alarmIds[4] = {kAlarmLatchLabel, kAlarmLatch, kAlarmLatchSec, kAlarmLatchRange};
  Latch(out, alarmIds, "Alarm Latch", "10~300", y);
  y += 18;
  out.push_back({kRecordMaster, ui::CtrlKind::CheckBox, "Record Channel", 7, y, 76, 10});
  Boxes(out, kFirstRecord, y);
  y += 2 * kBoxRow + 2;
  const int recordIds[4] = {kRecordLatchLabel, kRecordLatch, kRecordLatchSec, kRecordLatchRange};
  Latch(out, recordIds, "Record Latch", "10~300", y);
  y += 18;
  out.push_back({kTourMaster, ui::CtrlKind::CheckBox, "Tour", 7, y, 76, 10});
  Boxes(out, kFirstTour, y);
  // Placed exactly over the tour boxes, which works only as long as they stay hidden.
  Boxes(out, kFirstSnapshot, y);  // never shown
  y += 2 * kBoxRow + 4;
  out.push_back({kMail, ui::CtrlKind::CheckBox, "Mail", 7, y + 2, 60, 10});
  out.push_back({kPtz, ui::CtrlKind::CheckBox, "PTZ Action", kBoxX, y + 2, 60, 10});
  out.push_back({kPtzSet, ui::CtrlKind::PushButton, "Set", kBoxX + 64, y, 36, 14});
  // This and the next two controls share the corner with the Mail box and start hidden; a page
  // that shows one has to place it clear of the others.
  out.push_back({kLocalTip, ui::CtrlKind::CheckBox, "Local Tip", 7, y, 60, 10, ui::CtrlStyle::Hidden});
  out.push_back({kCaptureMaster, ui::CtrlKind::CheckBox, "Capture", 7, y, 60, 10, ui::CtrlStyle::Hidden});
  out.push_back({kDefault, ui::CtrlKind::PushButton, "Default", 7, y, 40, 14, ui::CtrlStyle::Hidden});
  return out;
}

void ShowRows(ui::CDialogControls& page, const Shown& shown) {
  // The casts give the list one element type, since the ids come from two different enums. kEnable
  // is not among the controls RowSpecs makes, so the page's own template has to supply it.
  for (int id : {int(kEnable), int(kPeriodLabel), int(kPeriodSet), int(kAlarmOutMaster), int(kAlarmOutLabel),
                 int(kAlarmLatchLabel), int(kAlarmLatch), int(kAlarmLatchSec), int(kAlarmLatchRange)})
    page.ShowItem(id, true);
  for (int id : {int(kEventLatchLabel), int(kEventLatch), int(kEventLatchSec), int(kEventLatchRange)})
    page.ShowItem(id, shown.eventLatch);
  for (int i = 0; i < linkrows::kRows; ++i) {
    // i counts from 0, so outputs = 4 shows the boxes captioned 1 to 4 and hides the rest. Hiding
    // explicitly lets the function be called again with smaller counts.
    page.ShowItem(kFirstAlarmOut + i, i < shown.outputs);
    page.ShowItem(kFirstRecord + i, shown.record && i < shown.channels);
    page.ShowItem(kFirstTour + i, shown.tour && i < shown.channels);
    page.ShowItem(kFirstSnapshot + i, false);
  }
  for (int id : {int(kRecordMaster), int(kRecordLatchLabel), int(kRecordLatch), int(kRecordLatchSec), int(kRecordLatchRange)})
    page.ShowItem(id, shown.record);
  page.ShowItem(kTourMaster, shown.tour);
  for (int id : {int(kMail), int(kPtz), int(kPtzSet)}) page.ShowItem(id, shown.mailAndPtz);
  page.EnableItem(kRecordMaster, true);
}

void ApplyRows(ui::CDialogControls& page, const linkrows::Rows& rows, const linkrows::Counts& counts,
               int enableOutputs) {
  configkit::CLinkageEditor editor(page, LinkRowOptions());
  const uint32_t mask = rows.enabled;
  // The number of output boxes to enable is a separate argument, so a page can enable a different
  // number than it has loaded; the channel rows use counts.channels.
  editor.ShowBoxes(LinkBoxRow(kFirstAlarmOut, el::kActionAlarmOut, enableOutputs), rows.alarmOut.data(), mask);
  editor.ShowBoxes(LinkBoxRow(kFirstRecord, el::kActionRecord, counts.channels), rows.record.data(), mask);
  editor.ShowBoxes(LinkBoxRow(kFirstTour, el::kActionTour, counts.channels), rows.tour.data(), mask);
  // Loaded although never visible, because ReadRows reads these boxes back; without this the
  // snapshot state would be lost on the next read.
  editor.ShowBoxes(LinkBoxRow(kFirstSnapshot, el::kActionSnapshot, counts.channels), rows.snapshot.data(), mask);
  editor.ShowActions(rows.flags, mask);
}

void ReadRows(ui::CDialogControls& page, linkrows::Rows& rows) {
  const configkit::CLinkageEditor editor(page, LinkRowOptions());
  // The enabled count is 0 in all four reads, as reading has no boxes to enable; ApplyRows passes
  // the real counts.
  editor.ReadBoxes(LinkBoxRow(kFirstAlarmOut, el::kActionAlarmOut, 0), rows.alarmOut.data(), rows.enabled);
  editor.ReadBoxes(LinkBoxRow(kFirstRecord, el::kActionRecord, 0), rows.record.data(), rows.enabled);
  editor.ReadBoxes(LinkBoxRow(kFirstTour, el::kActionTour, 0), rows.tour.data(), rows.enabled);
  editor.ReadBoxes(LinkBoxRow(kFirstSnapshot, el::kActionSnapshot, 0), rows.snapshot.data(), rows.enabled);
  rows.flags = editor.ReadActions();
}

}  // namespace tavix::extrapages::linkui
