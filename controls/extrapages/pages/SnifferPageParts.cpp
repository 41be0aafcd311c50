/*
 * Lays out the controls common to the sniffer pages and prepares them for use. SharedTemplate
 * describes the controls, and SetUpShared then fills the lists and sets limits on the live
 * widgets, so it has to run once those exist. Both walk the same id arrays and frame count, and a
 * page should give both the same number of channel boxes.
 */
#include "controls/extrapages/pages/SnifferPageParts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <string>

#include "ui/kit/CDialogControls.h"

namespace tavix::extrapages::snifferparts {

// Sets the caption and width but no height; the caller can size the dialog from the y written to
// belowBoxes, which may be null if it is not wanted.
ui::DialogTemplate SharedTemplate(int boxes, int* belowBoxes) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "sniffer";
  t.cx = 330;
  // The position label and list start hidden, but they exist, so SetUpShared can fill the list and
  // the bindings can reach it.
  t.controls = {
      {kGroupLabel, K::Static, "Group", 14, 12, 50, 10},
      {kGroup, K::ComboDropList, "", 70, 10, 50, 100},
      {kSourceIpLabel, K::Static, "Source IP", 14, 30, 50, 10},
      {kSourceIp, K::IpAddress, "", 70, 28, 90, 13},
      {kSourcePortLabel, K::Static, "Source Port ", 174, 30, 56, 10},
      {kSourcePort, K::Edit, "", 234, 28, 40, 13, S::Number},
      {kDestIpLabel, K::Static, "Dest IP", 14, 48, 50, 10},
      {kDestIp, K::IpAddress, "", 70, 46, 90, 13},
      {kDestPortLabel, K::Static, "Dest Port", 174, 48, 56, 10},
      {kDestPort, K::Edit, "", 234, 46, 40, 13, S::Number},
      {kPositionLabel, K::Static, "Display Position", 174, 12, 60, 10, S::Hidden},
      {kPosition, K::ComboDropList, "", 234, 10, 50, 60, S::Hidden},
      {kOffsetHeader, K::Static, "Offset", 70, 66, 40, 10},
      {kLengthHeader, K::Static, "Length", 118, 66, 40, 10},
      {kKeyHeader, K::Static, "Key", 166, 66, 40, 10},
  };
  // Rows are 16 units apart, the first at y 78 and the sixth at 158. The frame count must not
  // exceed the six entries of each id array.
  for (int k = 0; k < devproto::capture::kSnifferFrames; ++k) {
    const int y = 78 + 16 * k;
    t.controls.push_back({kFirstFrameLabel + k, K::Static, "FrameID" + std::to_string(k + 1), 14, y + 2, 52, 10});
    t.controls.push_back({kOffsetIds[k], K::Edit, "", 70, y, 40, 13, S::Number});
    t.controls.push_back({kLengthIds[k], K::Edit, "", 118, y, 40, 13, S::Number});
    t.controls.push_back({kKeyIds[k], K::Edit, "", 166, y, 90, 13});
    t.controls.push_back({kFirstData + k, K::PushButton, "Data", 264, y, 50, 13});
  }
  // With six frames this is 78 + 96 + 6 = 180.
  const int boxesTop = 78 + 16 * devproto::capture::kSnifferFrames + 6;
  t.controls.push_back({kRecordLabel, K::Static, "Record", 14, boxesTop + 2, 50, 10});
  for (int k = 0; k < boxes; ++k) {
    // Eight boxes to a line: the eighth starts at x 287 and ends at 315, inside the width of 330,
    // and the ninth returns to x 70 one line lower.
    t.controls.push_back({kFirstChannel + k, K::PushButton, std::to_string(k + 1), 70 + (k % 8) * 31,
                          boxesTop + (k / 8) * 16, 28, 14, S::NoTranslate});
  }
  // Adding 7 rounds up to whole lines: 32 boxes take 4 lines, 33 take 5. With boxes starting at
  // 180, 32 of them give 248.
  const int below = boxesTop + ((boxes + 7) / 8) * 16 + 4;
  if (belowBoxes) *belowBoxes = below;
  return t;
}

// Meant to run once per page, since a second call would append the list entries again. Lists and
// boxes that are not found are skipped.
void SetUpShared(ui::CDialogControls& page, const std::string& top, const std::string& bottom, int boxes) {
  if (auto* positions = page.Item<QComboBox>(kPosition)) {
    positions->addItem(QString::fromStdString(top));
    positions->addItem(QString::fromStdString(bottom));
  }
  if (auto* groups = page.Item<QComboBox>(kGroup)) {
    for (int g = 1; g <= devproto::capture::kSnifferGroups; ++g) groups->addItem(QString::number(g));
    // Qt selects the first entry added to an empty combo box, so the choice has to be cleared
    // after filling.
    groups->setCurrentIndex(-1);
  }
  for (int k = 0; k < boxes; ++k) {
    if (auto* box = page.Item<QAbstractButton>(kFirstChannel + k)) box->setCheckable(true);
  }
  page.LimitText(kSourcePort, 5);
  page.LimitText(kDestPort, 5);
  for (int k = 0; k < devproto::capture::kSnifferFrames; ++k) {
    // Four digits hold the largest offset, 1460, and two the largest length, 15. A key of 15 bytes
    // leaves one of its field's 16 free.
    page.LimitText(kOffsetIds[k], 4);
    page.LimitText(kLengthIds[k], 2);
    page.LimitText(kKeyIds[k], 15);
  }
}

}  // namespace tavix::extrapages::snifferparts
