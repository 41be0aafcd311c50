/*
 * Builds the linkage controls of the alarm pages and moves an EventLinkage between record and
 * controls. The static functions produce control specs and show or hide row heads; a constructed
 * object then fills the controls with Show and reads them back with Store. In the record,
 * actionMask says which actions are supported and actionFlags which are chosen. Both directions
 * share the bindings from Fields and the table from AlarmLinkOptions, so a control added there is
 * covered both ways. EventFields does the same for an event's own enable, limit and latch values.
 */
#include "controls/paramdesk/pages/AlarmLinkage.h"

#include <algorithm>

#include "ui/kit/CDialogControls.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

ui::FormBuilder CLinkageControls::Form(const PageContext& c) {
  // The translator lambda captures the context by reference, so the builder must not outlive c.
  return ui::FormBuilder([&c](const std::string& s) { return c.T(s); }, ui::FormLook{2, 10, 13, 12, 80});
}

void CLinkageControls::AddRowMaster(std::vector<ui::ControlSpec>& out, const ui::FormBuilder& f, int master, int label,
                                    const std::string& text, int y, int checkCx) {
  // A non-zero label id gives the row a separate caption and a bare box at x 66, and checkCx goes
  // unused. With 0 the check box carries the caption itself and is checkCx wide.
  if (label) {
    out.push_back(f.Label(label, text, {6, y - 1, 58}));
    out.push_back(f.Control(ui::CtrlKind::CheckBox, master, "", {66, y, 12, 12}));
  } else {
    out.push_back(f.Check(master, text, {6, y, checkCx}));
  }
}

void CLinkageControls::AddBoxes(std::vector<ui::ControlSpec>& out, int first, int count, int y, int lineDy) {
  constexpr int kBoxX = 92, kBoxStep = 18, kPerLine = 16;
  // Ids run on from first without gaps, which is what lets a row be addressed by its first id.
  // Sixteen boxes fit a line: k = 17 is captioned 18 and lands at x = 92 + 18 = 110, one lineDy
  // down.
  for (int k = 0; k < count; ++k) {
    out.push_back({first + k, ui::CtrlKind::CheckBox, std::to_string(k + 1), kBoxX + kBoxStep * (k % kPerLine),
                   y + lineDy * (k / kPerLine), kBoxStep, 12, ui::CtrlStyle::NoTranslate | ui::CtrlStyle::Hidden});
  }
}

// The record master has its own argument, so the record latch controls can show while the master
// is hidden, and the reverse.
void CLinkageControls::ShowRowHeads(ui::CDialogControls& page, const alarm::Rows& r, bool recordMaster) {
  const std::pair<int, bool> shown[] = {
      {kAlarmOutMaster, r.alarmOut},  {kAlarmOutLabel, r.alarmOut},      {kAlarmLatchLabel, r.alarmLatch},
      {kAlarmLatch, r.alarmLatch},    {kAlarmLatchSec, r.alarmLatch},    {kAlarmLatchRange, r.alarmLatch},
      {kRecordMaster, recordMaster},  {kRecordLatchLabel, r.recordLatch}, {kRecordLatch, r.recordLatch},
      {kRecordLatchSec, r.recordLatch}, {kRecordLatchRange, r.recordLatch},
  };
  for (const auto& [id, on] : shown) page.ShowItem(id, on);
}

std::vector<ui::ControlSpec> CLinkageControls::LatchRow(const PageContext& c, int y, const std::string& recordRange) {
  using S = ui::CtrlStyle;
  const ui::FormBuilder f = Form(c);
  // The alarm latch range label starts empty, while the record range arrives as an argument. Both
  // skip translation because they hold ranges rather than phrases.
  return {
      f.Label(kAlarmLatchLabel, "Alarm Latch", {6, y, 48}),     f.Edit(kAlarmLatch, {56, y, 28}, S::Number),
      f.Label(kAlarmLatchSec, "sec.", {86, y, 16}),             f.Label(kAlarmLatchRange, "", {104, y, 50}, S::NoTranslate),
      f.Label(kRecordLatchLabel, "Record Latch", {162, y, 58}), f.Edit(kRecordLatch, {222, y, 28}, S::Number),
      f.Label(kRecordLatchSec, "sec.", {252, y, 16}),           f.Label(kRecordLatchRange, recordRange, {270, y, 50}, S::NoTranslate),
  };
}

namespace {

constexpr int kAlarmLinkBoxes = 32;

// The action checks and their bits (the wireless master shares the output bit).
configkit::LinkageOptions AlarmLinkOptions() {
  using L = CLinkageControls;
  // Two masters share kActionAlarmOut, so the editor's combined result cannot tell which of them
  // set it; Store works that bit out separately.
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

configkit::linkage::BoxRow AlarmBoxRow(int first, uint32_t bit, int entries) {
  // entries is the number of boxes in use for the row, as opposed to the fixed number laid out;
  // Store passes 0 for a row the page does not show.
  return {.first = first, .boxes = kAlarmLinkBoxes, .bit = bit, .entries = entries, .enabled = kAlarmLinkBoxes};
}

}  // namespace

// A null shown binds the fields whatever rows are visible, as Show needs. Store passes the visible
// rows, so a hidden control gets no binding and its value in the record survives the read.
ui::FieldBindings<EventLinkage> CLinkageControls::Fields(const alarm::Rows* shown) const {
  ui::FieldBindings<EventLinkage> f;
  auto on = [shown](bool alarm::Rows::*row) { return !shown || shown->*row; };
  if (on(&alarm::Rows::alarmUpload)) f.Check(kAlarmUpload, &EventLinkage::uploadToNet);
  if (on(&alarm::Rows::sms)) f.Check(kSms, &EventLinkage::smsEnable);
  if (on(&alarm::Rows::snapshotTimes)) f.UInt(kSnapTimes, &EventLinkage::snapshotTimes, 0, 255).Clamp();
  // When showing, the matrix master is bound even on a page without matrix boxes; when storing, it
  // is bound together with them.
  if (!shown) f.Check(kMatrixMaster, &EventLinkage::matrixEnable);
  if (boxes_.matrix && on(&alarm::Rows::matrix)) {
    if (shown) f.Check(kMatrixMaster, &EventLinkage::matrixEnable);
    // With four matrix boxes shown, bits 0 to 3 of the mask are bound and the higher ones are left
    // out of the read.
    const int boxes = shown ? std::min(shown->matrixBoxes, 16) : 16;
    for (int k = 0; k < boxes; ++k) f.MaskBit(boxes_.matrix + k, &EventLinkage::matrixOutMask, static_cast<unsigned>(k));
  }
  return f;
}

ui::FieldBindings<EventFieldsRef> EventFields(const EventFieldIds& ids, const alarm::Switches& s,
                                              const alarm::Rows* shown) {
  using R = EventFieldsRef;
  using L = CLinkageControls;
  const auto linkage = [](const R& r) -> EventLinkage& { return *r.linkage; };
  auto on = [shown](bool alarm::Rows::*row) { return !shown || shown->*row; };
  auto latch = [&](size_t offset) { return LinkageNumber<R>(linkage, offset); };
  // Wraps an optional byte: a null pointer reads as 0 and swallows the write, so an event without
  // that field can still use the binding.
  auto byte = [](uint8_t* R::*at) {
    return ui::FieldAccess<R, uint64_t>{[at](const R& r) { return uint64_t{r.*at ? *(r.*at) : uint8_t{0}}; },
                                        [at](R& r, const uint64_t& v) {
                                          if (r.*at) *(r.*at) = static_cast<uint8_t>(v);
                                        }};
  };
  ui::FieldBindings<R> f;
  // A zero id means the page has no such control. When there is one, r.enable must point to a
  // value, as it is dereferenced without a check. Any non-zero input is stored as 1.
  if (ids.enable && on(&alarm::Rows::enable)) {
    f.Check(ids.enable, ui::FieldAccess<R, int64_t>{[](const R& r) { return int64_t{*r.enable}; },
                                                    [](R& r, const int64_t& v) { *r.enable = v ? 1 : 0; }});
  }
  if (ids.lowerLimit && on(&alarm::Rows::lowerLimit)) f.UInt(ids.lowerLimit, byte(&R::lowerLimit), 0, 99).Clamp();
  // The upper limit is raised to at least 0 before the cast, since a negative one would turn into
  // an enormous unsigned limit.
  if (ids.eventLatch && on(&alarm::Rows::eventLatch))
    f.UInt(ids.eventLatch, latch(offsetof(EventLinkage, eventLatchSec)), 0,
           static_cast<uint64_t>(std::max(s.eventLatchHigh, 0)))
        .Clamp();
  if (on(&alarm::Rows::alarmLatch))
    f.UInt(L::kAlarmLatch, latch(offsetof(EventLinkage, alarmLatchSec)), static_cast<uint64_t>(s.alarmLatchLow),
           static_cast<uint64_t>(s.alarmLatchHigh))
        .Clamp();
  if (on(&alarm::Rows::recordLatch)) f.UInt(L::kRecordLatch, latch(offsetof(EventLinkage, recordLatchSec)), 10, 300).Clamp();
  return f;
}

CLinkageControls::CLinkageControls(ui::CDialogControls& page, Boxes boxes)
    : page_(page), boxes_(boxes), editor_(page, AlarmLinkOptions()) {}

void CLinkageControls::SetBoxFont() {
  editor_.SetBoxFont({boxes_.alarmOut, boxes_.wirelessOut, boxes_.record, boxes_.tour, boxes_.capture, boxes_.matrix},
                     kAlarmLinkBoxes);
}

// The rows argument is ignored: hidden controls are filled too, so they already hold the record's
// values if their row appears later.
void CLinkageControls::Show(const EventLinkage& l, const alarm::Rows&, bool isNew, const Counts& n) {
  const uint32_t m = l.actionMask;
  editor_.ShowBoxes(AlarmBoxRow(boxes_.alarmOut, kActionAlarmOut, n.alarmOuts), l.alarmOut, m);
  editor_.ShowBoxes(AlarmBoxRow(boxes_.wirelessOut, kActionAlarmOut, n.wirelessOuts), l.wirelessOut, m);
  editor_.ShowBoxes(AlarmBoxRow(boxes_.record, kActionRecord, n.channels), l.recordChannel, m);
  editor_.ShowBoxes(AlarmBoxRow(boxes_.tour, kActionTour, n.channels), l.tourChannel, m);
  editor_.ShowBoxes(AlarmBoxRow(boxes_.capture, kActionSnapshot, n.snapChannels), l.snapChannel, m);
  // Older devices: the record, output and buzzer checks cannot be changed, and the record
  // and output masters show what is supported.
  const uint32_t locked = isNew ? 0 : kActionRecord | kActionAlarmOut | kActionBuzzer;
  // Taking the locked bits out of the mask presents those actions as unsupported, while the rest
  // keep their real support state.
  editor_.ShowActions(l.actionFlags, m & ~locked);
  if (!isNew) {
    // This second editor covers three masters and receives the support mask in place of the chosen
    // flags. It must run after the call above, which would otherwise overwrite the ticks with
    // actionFlags.
    configkit::CLinkageEditor(page_, {.actions = {{kRecordMaster, kActionRecord},
                                                  {kAlarmOutMaster, kActionAlarmOut},
                                                  {kWirelessOutMaster, kActionAlarmOut}},
                                      .followers = {}})
        .ShowActions(m, m & ~locked);
  }
  Fields(nullptr).Show(page_, l);
}

// l must arrive holding the current record, because whatever the page does not show is kept from
// it and not rebuilt.
void CLinkageControls::Store(EventLinkage& l, const alarm::Rows& r, bool isNew, const Counts& n) const {
  Fields(&r).Read(page_, l);
  const uint32_t m = l.actionMask;
  // A hidden row is passed with 0 entries, so its boxes are not taken as the operator's choice.
  editor_.ReadBoxes(AlarmBoxRow(boxes_.alarmOut, kActionAlarmOut, r.alarmOut ? n.alarmOuts : 0), l.alarmOut, m);
  editor_.ReadBoxes(AlarmBoxRow(boxes_.wirelessOut, kActionAlarmOut, r.wirelessOut ? n.wirelessOuts : 0), l.wirelessOut, m);
  editor_.ReadBoxes(AlarmBoxRow(boxes_.record, kActionRecord, r.record ? n.channels : 0), l.recordChannel, m);
  editor_.ReadBoxes(AlarmBoxRow(boxes_.tour, kActionTour, r.tour ? n.channels : 0), l.tourChannel, m);
  editor_.ReadBoxes(AlarmBoxRow(boxes_.capture, kActionSnapshot, r.capture ? n.snapChannels : 0), l.snapChannel, m);
  // The output bit comes from the master of the output row the page shows.
  uint32_t checked = editor_.ReadActions() & ~kActionAlarmOut;
  // With the alarm output row shown, a ticked wireless master does not set the bit; without that
  // row the wireless master decides alone.
  if (editor_.Checked(r.alarmOut ? int(kAlarmOutMaster) : int(kWirelessOutMaster))) checked |= kActionAlarmOut;
  // The old flags go in with the editable set, so that bits the page cannot change are not decided
  // by the boxes' state.
  l.actionFlags = alarm::StoreActions(l.actionFlags, alarm::EditableActions(r, m, isNew), checked);
}

}  // namespace tavix::paramdesk
