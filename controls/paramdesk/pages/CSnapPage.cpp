/*
 * Edits snapshot settings kept in one record that two device commands fill: an entry per channel,
 * and a block for uploads to a web server. Loading and refreshing queue both reads in a batch,
 * then Apply decides which parts are valid, rebuilds the lists and shows the first channel. The
 * controls stand for one channel and one mode at a time, so a switch of either first stores them
 * into the entry being left. Saving stores what is on screen, then writes the valid parts and
 * reads them back in one batch.
 */
#include "controls/paramdesk/pages/CSnapPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "controls/configkit/CChannelCopyDlg.h"
#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/SnapPageModel.h"
#include "controls/paramdesk/pages/DeviceTextFields.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

// The "Image Mode" list is created hidden, but it is still filled and selected like the others.
// Ids from 2000 up are plain captions; those from 2010 on belong to the upload block and are
// repeated in kWebIds, so a new caption there needs an entry in both places.
ui::DialogTemplate SnapTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "SNAP.";
  t.cx = 330;
  t.cy = 250;
  // Labels stand at their fields' top; lists open 120 units.
  const ui::FormBuilder f([&](const std::string& s) { return c.T(s); }, ui::FormLook{0, 10, 13, 11, 120});
  t.controls = {
      f.Label(2000, "Channel", {10, 10, 70}),
      f.List(CSnapPage::kChannel, {84, 8, 90}),
      f.Label(2001, "SNAP mode", {10, 28, 70}),
      f.List(CSnapPage::kMode, {84, 26, 90}),
      f.Label(2002, "Frame Rate", {10, 46, 70}),
      f.List(CSnapPage::kFrameRate, {84, 44, 90}),
      f.Label(2003, "Resolution", {10, 64, 70}),
      f.List(CSnapPage::kResolution, {84, 62, 90}),
      f.Label(2004, "Quality", {10, 82, 70}),
      f.List(CSnapPage::kQuality, {84, 80, 90}),
      f.Label(2005, "Image Mode", {190, 64, 50}, S::Hidden),
      f.List(CSnapPage::kImageFormat, {230, 62, 90}, S::Hidden),
      f.Check(CSnapPage::kEnable, "Enable", {190, 28, 60}),
      f.Label(CSnapPage::kIntervalLabel, "Snap Interval", {10, 100, 70}),
      f.Edit(CSnapPage::kInterval, {84, 98, 40}, S::Number),
      f.Label(CSnapPage::kIntervalUnit, "sec.", {128, 100, 24}),
      f.Control(K::Static, CSnapPage::kSeparator, "", {6, 118, 318, 1}),
      f.Check(CSnapPage::kWebEnable, "Web Enable", {10, 124, 80}),
      f.Label(2010, "Device NO.", {10, 142, 70}),
      f.Edit(CSnapPage::kDeviceNo, {84, 140, 90}),
      f.Label(2011, "Host IP", {180, 142, 40}),
      f.Ip(CSnapPage::kHostIp, {222, 140, 96}),
      f.Label(2012, "Port", {10, 160, 70}),
      f.Edit(CSnapPage::kPort, {84, 158, 40}, S::Number),
      f.Label(2013, "0~65535", {128, 160, 40}),
      f.Label(2014, "Msg Interval", {180, 160, 40}),
      f.Edit(CSnapPage::kMsgInterval, {222, 158, 40}, S::Number),
      f.Label(2015, "sec.", {266, 160, 24}),
      f.Label(2016, "Snap Interval", {10, 178, 70}),
      f.Edit(CSnapPage::kWebInterval, {84, 176, 40}, S::Number),
      f.Label(2017, "sec.", {128, 178, 24}),
      f.Label(2018, "State URL", {10, 196, 70}),
      f.Edit(CSnapPage::kStateUrl, {84, 194, 234}),
      f.Label(2019, "Image URL", {10, 212, 70}),
      f.Edit(CSnapPage::kImageUrl, {84, 210, 234}),
      f.Control(K::PushButton, CSnapPage::kDefault, c.T("Default"), {106, 230, 50, 14}, S::Hidden),
      f.Control(K::PushButton, CSnapPage::kCopy, c.T("Copy"), {162, 230, 50, 14}),
      f.Control(K::PushButton, CSnapPage::kSave, c.T("Save"), {218, 230, 50, 14}),
      f.Control(K::PushButton, CSnapPage::kRefresh, c.T("Refresh"), {274, 230, 50, 14}),
  };
  return t;
}

// The web upload block. Numbers outside their ranges become the nearest end; a text that is
// no number keeps the stored value.
const ui::FieldBindings<SnapWebBlock>& SnapWebFields() {
  // Built on the first call and then shared by ShowWeb and StoreWeb, so both directions use the
  // same fields and ranges. The text lengths 47 and 127 are the ones the constructor sets on the
  // edits.
  static const ui::FieldBindings<SnapWebBlock> table = [] {
    ui::FieldBindings<SnapWebBlock> f;
    f.Check(CSnapPage::kWebEnable, &SnapWebBlock::webEnable)
        .Text(CSnapPage::kDeviceNo, fields::DeviceText(&SnapWebBlock::deviceNo), 47)
        .Text(CSnapPage::kHostIp, fields::DottedAddress(&SnapWebBlock::hostIp))
        .UInt(CSnapPage::kPort, &SnapWebBlock::hostPort, 0, 65535)
        .Clamp()
        .Int(CSnapPage::kWebInterval, &SnapWebBlock::snapIntervalSec, 1, 1800)
        .Clamp()
        .Int(CSnapPage::kMsgInterval, &SnapWebBlock::msgIntervalSec, 1, 1800)
        .Clamp()
        .Text(CSnapPage::kStateUrl, fields::DeviceText(&SnapWebBlock::stateUrl), 127)
        .Text(CSnapPage::kImageUrl, fields::DeviceText(&SnapWebBlock::imageUrl), 127);
    return f;
  }();
  return table;
}

// A channel's entry: the timed snapshots' switch where the page edits it, and the interval
// (1..1800, clamped; a text that is no number keeps it).
const ui::FieldBindings<SnapEntry>& SnapEntryFields(bool timingSwitch) {
  // The table without the switch neither shows nor reads timingEnable. A stored value above 1, for
  // which ShowMode hides the box, therefore survives a save instead of being replaced by the state
  // of a hidden box.
  static const auto make = [](bool withSwitch) {
    ui::FieldBindings<SnapEntry> f;
    if (withSwitch) f.Check(CSnapPage::kEnable, &SnapEntry::timingEnable);
    f.Int(CSnapPage::kInterval, &SnapEntry::intervalSec, 1, 1800).Clamp();
    return f;
  };
  static const ui::FieldBindings<SnapEntry> withSwitch = make(true), withoutSwitch = make(false);
  return timingSwitch ? withSwitch : withoutSwitch;
}

// The whole upload block with its captions and the separator line, so that FillLists can show or
// hide it in one loop.
constexpr int kWebIds[] = {CSnapPage::kWebEnable,
                           CSnapPage::kDeviceNo,
                           CSnapPage::kHostIp,
                           CSnapPage::kPort,
                           CSnapPage::kMsgInterval,
                           CSnapPage::kWebInterval,
                           CSnapPage::kStateUrl,
                           CSnapPage::kImageUrl,
                           CSnapPage::kSeparator,
                           2010,
                           2011,
                           2012,
                           2013,
                           2014,
                           2015,
                           2016,
                           2017,
                           2018,
                           2019};

// Returns a reference into the entry, so writes through it land in the record. Any mode but 0
// gives the event format; ShowMode and StoreMode let only 0 and 1 through before calling it.
StreamFormat& FormatOf(SnapEntry& e, int mode) { return mode == 0 ? e.timing : e.spring; }

}  // namespace

CSnapPage::CSnapPage(QWidget* parent, PageContext context)
    : CParamPage(SnapTemplate(context), kDialogId, parent, std::move(context)) {
  // Choosing a channel or a mode only switches what is shown and is not an edit to be saved.
  IgnoreChanges(kChannel);
  IgnoreChanges(kMode);
  LimitText(kDeviceNo, 47);
  LimitText(kPort, 5);
  // Four digits are enough for the upper limit of 1800 seconds, as five above are for port 65535.
  for (int id : {kWebInterval, kMsgInterval, kInterval}) LimitText(id, 4);
  LimitText(kStateUrl, 127);
  LimitText(kImageUrl, 127);
}

// Reads the device's facts once. Without a manager factsRead_ stays false, so a later Load tries
// again.
void CSnapPage::ReadFacts() {
  CCfgManager* m = Context().manager;
  if (factsRead_ || !m) return;
  factsRead_ = true;
  // Both conditions must hold: with function 30 present, 17 raw channels are read one by one,
  // while 16 still come in a single read.
  perChannel_ = m->HasFunction(30) && m->GetRawChannelCount() > 16;
  qualityNum_ = m->GetConfigInt("CfgFunction", "FUNC_Quality_Num", 6);
}

void CSnapPage::Load() {
  ReadFacts();
  const PageContext& c = Context();
  // Cleared first, so that after a failed read no values of an earlier one remain.
  record_ = SnapPageRecord{};
  int32_t snapRead = 0, webRead = 0;
  // Without the means to run tasks both results stay 0, and Apply then shows the page with nothing
  // valid.
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    // A per-channel device is asked for channel 0 only; the others are read when they are first
    // chosen. Other devices get -1, as the web block does.
    batch.AddTask(CParamTaskDlg::kGet, kSnapCommand, &snapRead, Bytes(), perChannel_ ? 0 : -1);
    batch.AddTask(CParamTaskDlg::kGet, kWebCommand, &webRead, Bytes(), -1);
    c.runTasks(batch);
  }
  Apply(snapRead, webRead, true);
  // Cleared after the controls are filled, so that filling them does not leave the page marked as
  // changed.
  SetChanged(false);
  ShowLoaded();
}

void CSnapPage::Apply(int32_t snapRead, int32_t webRead, bool markFirst) {
  // The ability bit lies in the record itself, so this test has to follow the batch. Without the
  // bit both parts count as unread, even if the reads succeeded.
  if (!HasAbility()) snapRead = webRead = 0;
  record_.snapValid = snapRead != 0;
  record_.webValid = webRead != 0;
  // Has to run before the channel is chosen, because it sets shownChannel_ to -1. Otherwise, on a
  // refresh with channel 0 on screen, OnChannelChange would return early and leave the lists just
  // cleared empty.
  FillLists();
  if (record_.webValid) ShowWeb();
  if (record_.snapValid) {
    // Set before OnChannelChange, which would otherwise read channel 0 a second time on a
    // per-channel device.
    if (markFirst) marks_[0] = 1;
    SetCurSel(kChannel, 0);
    OnChannelChange();
  }
}

// Reads one channel into the shared record and waits for the batch. False means the read failed or
// could not be started, and the caller then leaves the channel unmarked.
bool CSnapPage::LoadChannel(int channel) {
  const PageContext& c = Context();
  int32_t read = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kGet, kSnapCommand, &read, Bytes(), channel);
    c.runTasks(batch);
  }
  return read != 0;
}

void CSnapPage::FillLists() {
  // With nothing shown, the next channel change stores nothing, so the emptied controls cannot
  // overwrite the record just read.
  shownChannel_ = shownMode_ = -1;
  CCfgManager* m = Context().manager;
  // The interval is hidden only when the setting is present and its leading number is 0. No
  // manager or an empty setting keeps it visible.
  intervalShown_ = !m || m->GetConfigValue("CfgFunction", "FUNC_Snap_Interval").empty() ||
                   CCfgManager::LeadingInt(m->GetConfigValue("CfgFunction", "FUNC_Snap_Interval")) != 0;
  const bool snap = record_.snapValid != 0;
  for (int id : {kQuality, kResolution, kFrameRate, kImageFormat, kMode, kChannel}) {
    if (auto* combo = Item<QComboBox>(id)) combo->clear();
    EnableItem(id, snap);
  }
  EnableItem(kEnable, snap);
  EnableItem(kInterval, snap);
  for (int id : kWebIds) ShowItem(id, record_.webValid != 0);
  EnableItem(kSave, snap || record_.webValid);
  ShowItem(kCopy, snap);
  // The lists stay empty and disabled when the snapshot part was not read; the web block and
  // "Save" have been handled by now.
  if (!snap) return;
  if (record_.videoInCount == 0) {
    EnableItem(kChannel, false);
    return;
  }
  // The manager's channel count takes precedence over the record's, and 32 is the limit the other
  // methods check channels against. Captions count from 1: index 0 appears as channel 1.
  const int count = std::clamp(m ? m->GetChannelCount() : record_.videoInCount, 0, 32);
  for (int i = 0; i < count; ++i) helpers::InsertNumberedItem(Item<QComboBox>(kChannel), i, "Channel ", i + 1, Context().lang);
}

void CSnapPage::OnChannelChange() {
  const int c = GetCurSel(kChannel);
  // A per-channel device is asked for a channel the first time it is chosen. The mark is set only
  // on success, so a failed read is tried again at the next choice. The read comes before the
  // store below, so the controls' values go into the record after it.
  if (perChannel_ && c >= 0 && c < 32 && marks_[static_cast<size_t>(c)] == 0 && LoadChannel(c)) marks_[static_cast<size_t>(c)] = 1;
  if (c < 0 || c >= 32 || c == shownChannel_) return;
  // The controls still hold the old channel's values here; once the lists are refilled those edits
  // would be lost.
  if (shownChannel_ >= 0) StoreMode(shownChannel_, shownMode_);
  shownChannel_ = c;
  FillChannelLists(c);
  SetCurSel(kMode, 0);
  auto* modes = Item<QComboBox>(kMode);
  // The mode is the item's data, not its position, since a channel may offer only one of the two.
  // An empty list gives -1, which ShowMode and StoreMode ignore.
  shownMode_ = modes && modes->count() > 0 ? modes->itemData(0).toInt() : -1;
  ShowMode(c, shownMode_);
}

// Rebuilds the lists from the channel's own capabilities, so the choices can differ between
// channels. Each item carries the device's value as its data, and selecting and storing go by that
// value rather than by the position.
void CSnapPage::FillChannelLists(int channel) {
  const SnapCapEntry& cap = record_.snapCaps[channel];
  const PageContext& c = Context();
  auto fill = [this](int id, const std::vector<snap::Item>& items) {
    auto* combo = Item<QComboBox>(id);
    if (!combo) return;
    combo->clear();
    for (const snap::Item& item : items) helpers::AddComboItem(combo, -1, item.text, item.data);
  };
  std::vector<snap::Item> modes;
  for (int mode : snap::Modes(cap)) modes.push_back({c.T(mode == 0 ? "Snap_Timing" : "Snap_Spring"), mode});
  fill(kMode, modes);
  std::vector<snap::Item> formats;
  for (int format : snap::Formats(cap)) formats.push_back({format == 0 ? "BMP" : "JPG", format});
  fill(kImageFormat, formats);
  fill(kFrameRate, snap::FrameRateItems(cap, c.T("`Sheet"), c.T("`Second")));
  fill(kResolution, snap::ResolutionItems(cap));
  fill(kQuality, snap::QualityItems(cap, qualityNum_));
}

void CSnapPage::ShowMode(int channel, int mode) {
  if (channel < 0 || channel >= 32 || (mode != 0 && mode != 1)) return;
  SnapEntry& e = record_.snap[channel];
  const StreamFormat& f = FormatOf(e, mode);
  // The switch belongs to timed snapshots only, and a stored value other than 0 or 1 hides it.
  const bool enableShown = mode == 0 && e.timingEnable <= 1;
  ShowItem(kEnable, enableShown);
  // Leaves the selection as it is when the list has no item with the value.
  auto selectExact = [this](int id, int value) {
    auto* combo = Item<QComboBox>(id);
    if (!combo) return;
    const int at = combo->findData(value);
    if (at >= 0) combo->setCurrentIndex(at);
  };
  selectExact(kImageFormat, f.bitRateControl);
  // The byte is taken as signed to match items with negative data: a stored 0xFE is looked up as
  // -2, and StoreMode turns -2 back into 0xFE.
  selectExact(kFrameRate, static_cast<int8_t>(f.frameRate));
  helpers::SelectComboByData(Item<QComboBox>(kResolution), f.resolution);
  helpers::SelectComboByData(Item<QComboBox>(kQuality), static_cast<int8_t>(f.quality));
  const bool interval = mode == 0 && intervalShown_;
  for (int id : {kIntervalLabel, kInterval, kIntervalUnit}) ShowItem(id, interval);
  SnapEntryFields(enableShown).Show(*this, e);
}

// Moves the controls into the given entry, which need not be the one on screen: OnCopy calls it
// for each ticked channel. A channel or mode out of range changes nothing.
void CSnapPage::StoreMode(int channel, int mode) {
  if (channel < 0 || channel >= 32 || (mode != 0 && mode != 1)) return;
  SnapEntry& e = record_.snap[channel];
  StreamFormat& f = FormatOf(e, mode);
  const SnapCapEntry& cap = record_.snapCaps[channel];
  // The same test as in ShowMode, made on this entry's stored value before Read can change it, so
  // the switch is read only where the entry has one.
  SnapEntryFields(mode == 0 && e.timingEnable <= 1).Read(*this, e);
  auto chosen = [this](int id, int* out) {
    const auto* combo = Item<QComboBox>(id);
    // With nothing selected the field keeps its stored value.
    if (!combo || combo->currentIndex() < 0) return false;
    *out = combo->currentData().toInt();
    return true;
  };
  int value = 0;
  // The image format is not taken back from its hidden list, so the record keeps the value it had.
  if (chosen(kFrameRate, &value)) f.frameRate = static_cast<uint8_t>(static_cast<int8_t>(value));
  // Converted with the mask of the channel being written, which matters when a copy goes to a
  // channel with other capabilities.
  if (chosen(kResolution, &value)) f.resolution = static_cast<uint8_t>(snap::StoredResolution(value, cap.resolutionMask));
  if (chosen(kQuality, &value)) f.quality = static_cast<uint8_t>(static_cast<int8_t>(value));
}

void CSnapPage::OnModeChange() {
  auto* modes = Item<QComboBox>(kMode);
  if (!modes || modes->currentIndex() < 0) return;
  const int mode = modes->currentData().toInt();
  if (mode == shownMode_) return;
  // Has to come before shownMode_ changes, or the old mode's values would end up in the new mode's
  // format.
  StoreMode(shownChannel_, shownMode_);
  shownMode_ = mode;
  ShowMode(shownChannel_, mode);
}

void CSnapPage::ShowWeb() { SnapWebFields().Show(*this, record_.web); }

void CSnapPage::StoreWeb() { SnapWebFields().Read(*this, record_.web); }

void CSnapPage::OnSave() {
  const bool snapValid = record_.snapValid != 0, webValid = record_.webValid != 0;
  if (!snapValid && !webValid) return;
  // Storing the mode on screen is enough: any other channel or mode was stored when it was left.
  if (snapValid) StoreMode(shownChannel_, shownMode_);
  if (webValid) StoreWeb();
  const PageContext& c = Context();
  int32_t webSaved = 0, snapSaved = 0, webRead = 0, snapRead = 0;
  int outcome = platform::IDCANCEL;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    // The saves are queued ahead of the reads, and a part that was never read is not sent at all.
    if (webValid) batch.AddTask(CParamTaskDlg::kSave, kWebCommand, &webSaved, &record_, -1);
    // The marks go along as the task's extra argument; they are 1 for channels that were read or
    // copied to.
    if (snapValid)
      batch.AddTask(CParamTaskDlg::kSave, kSnapCommand, &snapSaved, &record_, -1, reinterpret_cast<intptr_t>(marks_.data()));
    if (webValid) batch.AddTask(CParamTaskDlg::kRefresh, kWebCommand, &webRead, Bytes(), -1);
    if (snapValid) batch.AddTask(CParamTaskDlg::kRefresh, kSnapCommand, &snapRead, Bytes(), perChannel_ ? 0 : -1);
    outcome = c.runTasks(batch);
  }
  // Only a batch whose every save went through counts.
  if (outcome != platform::IDOK || (webValid && !webSaved) || (snapValid && !snapSaved)) {
    ShowOperationFailed();
    return;
  }
  SetChanged(false);
  ShowRestartNotice();
}

void CSnapPage::OnRefresh() {
  const PageContext& c = Context();
  int32_t snapRead = 0, webRead = 0;
  const int selected = GetCurSel(kChannel);
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    // With no channel selected the index is -1, the value used for devices that are not read per
    // channel; max turns it into channel 0.
    batch.AddTask(CParamTaskDlg::kRefresh, kSnapCommand, &snapRead, Bytes(), perChannel_ ? std::max(selected, 0) : -1);
    batch.AddTask(CParamTaskDlg::kRefresh, kWebCommand, &webRead, Bytes(), -1);
    c.runTasks(batch);
  }
  Apply(snapRead, webRead, false);
  SetChanged(false);
}

void CSnapPage::OnCopy() {
  // Without a shown channel the controls hold nothing to copy.
  if (shownChannel_ < 0) return;
  CCfgManager* m = Context().manager;
  configkit::CChannelCopyDlg dialog(this);
  dialog.SetRange(shownChannel_, m ? m->GetChannelCount() : record_.videoInCount, 0xFFFFFFFFu, 1);
  if (dialog.DoModal() != platform::IDOK) return;
  uint32_t mask = 0;
  dialog.GetResult(&mask, nullptr);
  // The mask counts from the top bit: channel 0 is 0x80000000 and channel 3 is 0x10000000.
  auto ticked = [mask](int i) { return (mask & (0x80000000u >> i)) != 0; };
  // Only per-channel devices read a target's entry first: elsewhere a refresh would
  // rebuild the whole record and drop the other channels' unsaved edits.
  if (perChannel_) {
    const PageContext& c = Context();
    if (c.calls && c.tasks && c.runTasks) {
      std::array<int32_t, 32> read{};
      CParamTaskDlg batch(this, *c.calls, *c.tasks);
      for (int i = 0; i < 32; ++i) {
        // The shown channel and those already marked are left out, as a new read would replace
        // their unsaved edits.
        if (!ticked(i) || i == shownChannel_ || marks_[static_cast<size_t>(i)]) continue;
        batch.AddTask(CParamTaskDlg::kRefresh, kSnapCommand, &read[static_cast<size_t>(i)], Bytes(), i);
        marks_[static_cast<size_t>(i)] = 1;
      }
      if (batch.TaskCount() > 0) c.runTasks(batch);
    }
  }
  for (int j = 0; j < 32; ++j) {
    if (!ticked(j)) continue;
    marks_[static_cast<size_t>(j)] = 1;
    // The source is the controls, not the shown channel's entry, so edits not yet stored are
    // copied too. Only the mode on screen is copied; the targets keep their values for the other
    // one.
    StoreMode(j, shownMode_);
  }
  // The copy writes to the record and not to the controls, so the page has to be marked as changed
  // by hand.
  SetChanged(true);
}

void CSnapPage::OnCommand(int id, int code) {
  if (code == kSelChange) {
    if (id == kChannel) OnChannelChange();
    if (id == kMode) OnModeChange();
    return;
  }
  if (code == kEditChange) {
    // Numbers are put in range while they are typed, with the same limits as the field tables.
    if (id == kPort) helpers::ClampEditNumber(Item<QLineEdit>(kPort), 0, 65535);
    if (id == kWebInterval || id == kMsgInterval || id == kInterval) helpers::ClampEditNumber(Item<QLineEdit>(id), 1, 1800);
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kSave: OnSave(); break;
    case kRefresh: OnRefresh(); break;
    case kCopy: OnCopy(); break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
