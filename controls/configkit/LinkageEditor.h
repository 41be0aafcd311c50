#pragma once
// The linkage editor both configuration controls' event pages share: the action checks
// (checked from a linkage's flags, enabled by its supported mask) with the labels and Set
// buttons that follow them, and rows of numbered boxes (one per output or channel) shown
// from and stored into a record's entries. Each control keeps its record format and rules
// in its own adapter and describes its rows here.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tavix::ui {
class CDialogControls;
}

namespace tavix::configkit {

namespace linkage {

// The ids of the rows both controls build.
enum Id : int {
  kAlarmOutMaster = 472, kAlarmOutLabel = 420, kRecordMaster = 466, kTourMaster = 469, kCaptureMaster = 467,
  kLocalTip = 464, kMail = 474, kPtz = 623, kPtzSet = 487,
  kAlarmLatchLabel = 535, kAlarmLatch = 621, kAlarmLatchSec = 537, kAlarmLatchRange = 343,
  kRecordLatchLabel = 666, kRecordLatch = 620, kRecordLatchSec = 536, kRecordLatchRange = 728,
};

// A control and the action bit it stands for.
struct Action {
  int id;
  uint32_t bit;
};

// A row of numbered boxes from `first` (0: the page has no such row).
struct BoxRow {
  int first = 0;
  int boxes = 0;       // boxes the row has
  uint32_t bit = 0;    // the action whose bit enables the row
  int entries = 0;     // boxes that stand for entries of the record (gated rows only)
  int enabled = 0;     // boxes enabled or disabled by the bit (the rest left as they are)
};

}  // namespace linkage

struct LinkageOptions {
  // The action checks.
  std::vector<linkage::Action> actions;
  // Controls enabled with an action's bit (labels, Set buttons).
  std::vector<linkage::Action> followers;
  // Gated: a box past the row's entries, or of an action the mask lacks, shows unchecked and
  // is not stored (the record keeps it). Otherwise every box shows and stores its entry (the
  // record format's rows have been gated already).
  bool gated = false;
};

class CLinkageEditor {
 public:
  CLinkageEditor(ui::CDialogControls& page, LinkageOptions options) : page_(page), options_(std::move(options)) {}

  // Each action check from flags, enabled by its bit in enabled; the followers too.
  void ShowActions(uint32_t flags, uint32_t enabled);
  // The bits of the action checks checked.
  uint32_t ReadActions() const;

  // A row's boxes from entries (any type that converts to bool), for a linkage supporting mask.
  template <class E>
  void ShowBoxes(const linkage::BoxRow& row, const E* entries, uint32_t mask) {
    if (!row.first) return;
    const bool on = (mask & row.bit) != 0;
    for (int k = 0; k < row.boxes; ++k) {
      CheckBox(row.first + k, Shows(row, k, on) && entries[k]);
      if (k < row.enabled) Enable(row.first + k, on);
    }
  }
  // The boxes back into entries (1 or 0), leaving those a gated row does not store.
  template <class E>
  void ReadBoxes(const linkage::BoxRow& row, E* entries, uint32_t mask) const {
    if (!row.first) return;
    const bool on = (mask & row.bit) != 0;
    for (int k = 0; k < row.boxes; ++k) {
      if (Shows(row, k, on)) entries[k] = static_cast<E>(Checked(row.first + k) ? 1 : 0);
    }
  }

  // The numbered boxes of the rows from the firsts in a smaller font, so that two digits stay
  // legible where a page is fitted into a narrow area.
  void SetBoxFont(std::initializer_list<int> firsts, int boxes);

  bool Checked(int id) const;

 private:
  bool Shows(const linkage::BoxRow& row, int k, bool on) const { return !options_.gated || (on && k < row.entries); }
  void CheckBox(int id, bool on);
  void Enable(int id, bool on);

  ui::CDialogControls& page_;
  LinkageOptions options_;
};

}  // namespace tavix::configkit
