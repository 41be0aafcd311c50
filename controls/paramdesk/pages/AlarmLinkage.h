#pragma once
// The alarm event, alarm input, detection and abnormity pages' linkage over the shared
// linkage editor: one EventLinkage shown in the action checks, the per-output and
// per-channel boxes and the matrix row, and stored back changing only what the rows shown
// let the operator change. Each page names its own box ids; the master and action checks
// have the same ids on all.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "controls/configkit/LinkageEditor.h"
#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/AlarmPageModel.h"
#include "controls/paramdesk/model/AlarmRecords.h"
#include "ui/kit/DialogTemplate.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::ui {
class CDialogControls;
}

namespace tavix::paramdesk {

class CLinkageControls {
 public:
  using enum configkit::linkage::Id;
  // The rows only these pages have.
  enum Id : int {
    kWirelessOutMaster = 473, kWirelessOutLabel = 419, kMatrixMaster = 471, kUploadCenter = 468,
    kAlarmUpload = 470, kSms = 4700, kBuzzer = 1056, kSnapTimes = 4351,
  };
  // The alarm and record latch row at y: labels, edits, units and the range texts (the
  // alarm range is filled from the host's bounds; recordRange as given).
  static std::vector<ui::ControlSpec> LatchRow(const PageContext& context, int y, const std::string& recordRange);
  // The event pages' look: labels 2 below their field and 10 high, edits 13, check boxes 12.
  static ui::FormBuilder Form(const PageContext& context);
  // A row's master at y: a label with the check beside it (label given), or a check that
  // carries the text (checkCx wide).
  static void AddRowMaster(std::vector<ui::ControlSpec>& out, const ui::FormBuilder& f, int master, int label,
                           const std::string& text, int y, int checkCx);
  // A row's numbered boxes from first, 16 a line, lineDy between lines (0: the lines share
  // one place and are paged).
  static void AddBoxes(std::vector<ui::ControlSpec>& out, int first, int count, int y, int lineDy);
  // The output and record masters and the latch rows shown as the rows say (recordMaster:
  // whether the record master is).
  static void ShowRowHeads(ui::CDialogControls& page, const alarm::Rows& rows, bool recordMaster);
  // The first box of each row (0: the page has no such row).
  struct Boxes {
    int alarmOut = 0, wirelessOut = 0, record = 0, tour = 0, capture = 0, matrix = 0;
  };
  // How many boxes of each row hold entries.
  struct Counts {
    int alarmOuts = 0, wirelessOuts = 0, channels = 0, snapChannels = 0, matrixOutputs = 0;
  };

  CLinkageControls(ui::CDialogControls& page, Boxes boxes);

  // The numbered boxes in a smaller font, so that two digits stay legible where the page
  // is fitted into a narrow area.
  void SetBoxFont();

  // Checks, boxes and their enables from the linkage (older devices: the record and
  // output masters show what is supported and cannot be changed).
  void Show(const EventLinkage& linkage, const alarm::Rows& rows, bool isNew, const Counts& counts);
  // The entries, bits and fields of the rows shown and enabled back into the linkage.
  void Store(EventLinkage& linkage, const alarm::Rows& rows, bool isNew, const Counts& counts) const;

 private:
  // The linkage's own fields: the uploads, the snapshot count (outside 0..255: the nearest
  // end; a text that is no number keeps the stored value) and the matrix row. Shown all;
  // read (shown given) only the rows shown.
  ui::FieldBindings<EventLinkage> Fields(const alarm::Rows* shown) const;

  ui::CDialogControls& page_;
  Boxes boxes_;
  configkit::CLinkageEditor editor_;
};

// Where an event's fields of the entry and abnormity pages are (lowerLimit null: none).
struct EventFieldsRef {
  uint8_t* enable = nullptr;
  uint8_t* lowerLimit = nullptr;
  EventLinkage* linkage = nullptr;
};
// The ids of those fields on a page (0: the page has none).
struct EventFieldIds {
  int enable = 0, lowerLimit = 0, eventLatch = 0;
};
// Their binding table: the enable, the lower limit (0..99), the event latch (0 up to the
// host's high bound), the alarm latch (the host's bounds) and the record latch (10..300). A
// number outside its bounds is stored as the nearest end, a text that is no number keeps
// the stored value. Shown all (a missing lower limit as 0); read (shown given) only the rows
// shown.
ui::FieldBindings<EventFieldsRef> EventFields(const EventFieldIds& ids, const alarm::Switches& s,
                                              const alarm::Rows* shown);

// The head of the alarm and entry event pages (P names the ids): the caption, the event
// type, source and sensor lists, the enable, period, event latch and region rows.
template <class P>
std::vector<ui::ControlSpec> EventPageHead(const PageContext& c, const ui::FormBuilder& f, const char* caption) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  return {
      f.Label(P::kCaption, caption, {6, 2, 150}),
      f.Label(P::kEventTypeLabel, "Event Type", {6, 18, 44}),
      f.List(P::kEventType, {52, 18, 86, 120}),
      f.Label(P::kSourceLabel, "AlarmIn", {146, 18, 40}),
      f.List(P::kSource, {188, 18, 70, 160}),
      f.Label(P::kSensorLabel, "Type", {266, 18, 40}),
      f.List(P::kSensor, {308, 18, 84, 100}),
      f.Check(P::kEnable, "Enable", {6, 37, 60}),
      f.Label(P::kPeriodLabel, "Period", {72, 36, 28}),
      f.Control(K::PushButton, P::kPeriod, c.T("Set"), {102, 36, 40, 14}),
      f.Label(P::kEventLatchLabel, "Inure Latch", {150, 36, 48}),
      f.Edit(P::kEventLatch, {200, 36, 28}, S::Number),
      f.Label(P::kEventLatchSec, "sec.", {230, 36, 16}),
      f.Label(P::kEventLatchRange, "", {248, 36, 60}, S::NoTranslate),
      f.Label(P::kRegionLabel, "Region", {6, 54, 30}),
      f.Control(K::PushButton, P::kRegion, c.T("Select"), {38, 54, 44, 14}),
  };
}

// The action rows under the latch row at latch (the buzzer where the page has one), and the
// page's buttons.
template <class P>
std::vector<ui::ControlSpec> EventPageActions(const PageContext& c, const ui::FormBuilder& f, int latch, bool buzzer) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  using L = CLinkageControls;
  namespace shared = configkit::linkage;  // (not through L: a using-enum member in a template)
  std::vector<ui::ControlSpec> out = {
      f.Check(shared::kLocalTip, "Local Tip", {6, latch + 20, 62}),
      f.Check(shared::kMail, "Mail", {70, latch + 20, 40}),
      f.Check(L::kUploadCenter, "Upload Center", {112, latch + 20, 66}),
      f.Check(L::kAlarmUpload, "Alarm Upload", {180, latch + 20, 66}),
      f.Check(L::kSms, "SMS", {248, latch + 20, 36}),
  };
  if (buzzer) out.push_back(f.Check(L::kBuzzer, "Buzzer", {290, latch + 20, 50}));
  const std::vector<ui::ControlSpec> rest = {
      f.Check(shared::kPtz, "PTZ Action", {6, latch + 38, 62}),
      f.Control(K::PushButton, shared::kPtzSet, c.T("Set"), {70, latch + 37, 40, 14}),
      f.Label(P::kSnapTimesLabel, "SnapshotTimes", {120, latch + 38, 60}),
      f.Edit(L::kSnapTimes, {182, latch + 37, 28}, S::Number),
      f.Control(K::PushButton, P::kDefault, c.T("Default"), {6, 244, 50, 14}, S::Hidden),
      f.Control(K::PushButton, P::kCopy, c.T("Copy"), {230, 244, 50, 14}),
      f.Control(K::PushButton, P::kSave, c.T("Save"), {286, 244, 50, 14}),
      f.Control(K::PushButton, P::kRefresh, c.T("Refresh"), {342, 244, 50, 14}),
  };
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// A 32-bit number of a record's linkage (at offset in it) for a page's binding table;
// linkage(record) gives the linkage, of a const record or not. Read by its bytes: the
// records are packed.
template <class R, class Of>
ui::FieldAccess<R, uint64_t> LinkageNumber(Of linkage, size_t offset) {
  return {[=](const R& r) {
            uint32_t v = 0;
            std::memcpy(&v, reinterpret_cast<const uint8_t*>(&linkage(r)) + offset, sizeof v);
            return uint64_t{v};
          },
          [=](R& r, const uint64_t& value) {
            const auto v = static_cast<uint32_t>(value);
            std::memcpy(reinterpret_cast<uint8_t*>(&linkage(r)) + offset, &v, sizeof v);
          }};
}

}  // namespace tavix::paramdesk
