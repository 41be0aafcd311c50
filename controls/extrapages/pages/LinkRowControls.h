#pragma once
// The linkage rows as controls, shared by the event linkage and alarm decoder pages: the
// action check boxes, the numbered output, record, tour and snapshot boxes and the latch
// edits, with the same ids on every page, over the shared linkage editor. The rows' state
// lives in linkrows::Rows.
#include <vector>

#include "controls/configkit/LinkageEditor.h"
#include "controls/extrapages/model/LinkageRows.h"
#include "ui/kit/DialogTemplate.h"

namespace tavix::ui {
class CDialogControls;
}

namespace tavix::extrapages::linkui {

using enum configkit::linkage::Id;
// The rows only these pages have.
enum Id : int {
  kEnable = 1722, kPeriodLabel = 691, kPeriodSet = 442,
  kEventLatchLabel = 826, kEventLatch = 444, kEventLatchSec = 540, kEventLatchRange = 344,
  kFirstAlarmOut = 5156, kFirstRecord = 3882, kFirstTour = 2001, kFirstSnapshot = 2017, kDefault = 302,
  kCopy = 555, kSave = 431, kRefresh = 432,
};

// The rows from y on, every box of the four box rows (hidden until shown), the never
// shown ones included.
std::vector<ui::ControlSpec> RowSpecs(int top);

// What is shown of the rows.
struct Shown {
  int outputs = 0;   // output boxes
  int channels = 0;  // record and tour boxes
  bool record = true;
  bool tour = true;
  bool eventLatch = true;
  bool mailAndPtz = true;
};
void ShowRows(ui::CDialogControls& page, const Shown& shown);

// Checks and enables from the rows: the boxes within the counts loaded, the output boxes
// within enableOutputs (and every channel box within counts.channels) enabled by their
// action's bit.
void ApplyRows(ui::CDialogControls& page, const linkrows::Rows& rows, const linkrows::Counts& counts,
               int enableOutputs);
// The check boxes into rows (the latches are left to the page).
void ReadRows(ui::CDialogControls& page, linkrows::Rows& rows);

}  // namespace tavix::extrapages::linkui
