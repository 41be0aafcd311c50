/*
 * Shows and edits the PTZ line of one channel at a time, with the line entries kept in lines_.
 * Load and OnRefresh both read the device in a task batch, take the remote flag, rebuild the lists
 * and show the first channel. FillLists needs the record and the flag in place, and
 * OnChannelChange needs the filled lists. OnSave stores the shown controls before it sends the
 * record, and after a failed read it does nothing.
 */
#include "controls/paramdesk/pages/CPtzPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cstring>

#include "controls/configkit/CChannelCopyDlg.h"
#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "platform/MessageBox.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate PtzTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  const ui::FormBuilder f = lineparts::LineForm(c);
  ui::DialogTemplate t = lineparts::LineTemplate("PAN/TILT/ZOOM");
  auto& controls = t.controls;
  lineparts::AddListRow(controls, f, CPtzPage::kChannelLabel, "Channel", lineparts::kChannel, 10);
  lineparts::AddListRow(controls, f, lineparts::kPtzTypeLabel, "PTZType", lineparts::kPtzType, 28);
  lineparts::AddListRow(controls, f, lineparts::kProtocolLabel, "Protocol", lineparts::kProtocol, 46);
  controls.insert(controls.end(), {
      f.Label(lineparts::kAddressLabel, "Address", {10, 64, 70}),
      f.Edit(lineparts::kAddress, {84, 64, 40}, S::Number),
      f.Control(K::Static, lineparts::kAddressRange, "0~255", {128, 66, 40, 10}, S::NoTranslate),
  });
  lineparts::AddLineRows(controls, f, CPtzPage::kLineIds, {100, 118, 82, 136});
  controls.insert(controls.end(), {
      f.Label(lineparts::kMatrixLabel, "Martix ID", {10, 154, 70}, S::Hidden),
      f.Edit(lineparts::kMatrixId, {84, 154, 40}, S::Number | S::Hidden),
      f.Control(K::Static, lineparts::kMatrixRange, "0~255", {128, 156, 40, 10}, S::NoTranslate | S::Hidden),
      f.Label(lineparts::kCameraLabel, "Camera ID", {10, 172, 70}, S::Hidden),
      f.Edit(lineparts::kCameraId, {84, 172, 40}, S::Number | S::Hidden),
      f.Control(K::PushButton, CPtzPage::kDefault, c.T("Default"), {106, 230, 50, 14}, S::Hidden),
      f.Control(K::PushButton, lineparts::kCopy, c.T("Copy"), {162, 230, 50, 14}),
      f.Control(K::PushButton, CPtzPage::kSave, c.T("Save"), {218, 230, 50, 14}),
      f.Control(K::PushButton, CPtzPage::kRefresh, c.T("Refresh"), {274, 230, 50, 14}),
  });
  return t;
}

}  // namespace

CPtzPage::CPtzPage(QWidget* parent, PageContext context)
    : CPtzLinesPage(PtzTemplate(context), kDialogId, parent, std::move(context), kLineIds) {
  // The page starts with its lists disabled and only Refresh usable, until Load has a record to
  // fill them from.
  FillLists(false);
}

int32_t CPtzPage::RemoteCount() const {
  // The count is the first four bytes of the remote record. The buffer starts zeroed, so it is 0
  // before any read.
  int32_t count = 0;
  std::memcpy(&count, remote_.data(), sizeof count);
  return count;
}

void CPtzPage::Load() {
  // Must come first: it decides whether the remote task is added and whether the lines are read by
  // channel.
  ReadFacts();
  const PageContext& c = Context();
  int32_t remoteRead = 0, ptzRead = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    AddRemoteTask(batch, CParamTaskDlg::kGet, &remoteRead);
    // A per-channel device is asked for channel 0 only, the one shown first; others are asked with
    // -1 for the whole record.
    batch.AddTask(CParamTaskDlg::kGet, kPtzCommand, &ptzRead, lines_.Bytes(), perChannel_ ? 0 : -1);
    c.runTasks(batch);
  }
  // Has to run before FillLists, which shows and fills the PTZ type list by this flag.
  TakeRemoteFlag(remoteRead);
  loaded_ = ptzRead != 0;
  if (loaded_) {
    if (remoteRead) localChannels_ = serial::LocalChannelCount(lines_.Record().channelCount, RemoteCount());
    // Channel 0 has just been read, so LoadChannel need not fetch it again when the first channel
    // is shown.
    lines_.Marks()[0] = 1;
    FillLists(true);
    ShowFirstChannel();
  } else {
    FillLists(false);
  }
  SetChanged(false);
  ShowLoaded();
}

void CPtzPage::FillLists(bool enable) {
  // Forgets the shown channel before the lists are emptied. Otherwise the next Show would first
  // store the cleared controls into that channel's entry.
  lines_.Reset();
  const bool remotePtz = lines_.RemotePtz();
  const serial::PtzPageRecord& record = lines_.Record();
  constexpr int kCombos[] = {kStopBits,           lineparts::kProtocol, kParity, kDataBits, kBaud,
                             lineparts::kChannel, lineparts::kPtzType};
  ClearLists(kCombos, enable);
  EnableItem(kSave, enable);
  EnableItem(lineparts::kCopy, enable);
  // Stays enabled after a failed read as well, so the user can try again.
  EnableItem(kRefresh, true);
  ShowItem(lineparts::kPtzTypeLabel, enable && remotePtz);
  ShowItem(lineparts::kPtzType, enable && remotePtz);
  if (!enable) return;
  const PageContext& c = Context();
  if (record.channelCount != 0) {
    CCfgManager* m = c.manager;
    // Devices with a remote record list their raw channels, at most 16, so 24 raw channels give 16
    // entries. Others use the manager's count, or the record's own when there is no manager,
    // limited to 0..32.
    const int count = HasRemoteRecord() ? std::min(rawChannels_, 16)
                                        : std::clamp(m ? m->GetChannelCount() : int{record.channelCount}, 0, 32);
    for (int i = 0; i < count; ++i)
      helpers::InsertNumberedItem(Item<QComboBox>(lineparts::kChannel), i, "Channel ", i + 1, c.lang);
  } else {
    EnableItem(lineparts::kChannel, false);
  }
  lineparts::FillProtocols(*this, record);
  const uint8_t type = record.deviceType;
  lineparts::FillLineLists(*this, kLineIds, type, c);
  for (int id : std::initializer_list<int>{kDataBits, kStopBits, kParity}) EnableItem(id, type != serial::kFixedLineDevice);
  FillPtzTypes();
}

void CPtzPage::ShowFirstChannel() {
  SetCurSel(lineparts::kChannel, 0);
  OnChannelChange();
}

void CPtzPage::OnChannelChange() {
  const int c = GetCurSel(lineparts::kChannel);
  // The entry must be in the record before Show displays it.
  lines_.LoadChannel(c);
  // Local channels come first and cannot change their type. With 16 local channels, index 15
  // disables the list and 16 enables it. The unsigned comparison turns a selection of -1 into a
  // large number, so the list is enabled then.
  if (localChannels_ != 0)
    EnableItem(lineparts::kPtzType, static_cast<unsigned>(c) >= static_cast<unsigned>(localChannels_));
  lines_.Show(c);
}

void CPtzPage::OnSave() {
  if (!loaded_) return;
  // The record lags behind the controls until the channel changes, so the edits on screen are
  // taken in here.
  if (GetCurSel(lineparts::kChannel) >= 0) lines_.StoreShown();
  const PageContext& c = Context();
  int32_t saved = 0, signalled = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    AddLinesSave(batch, &saved);
    // After a save the refresh only signals the host.
    batch.AddTask(CParamTaskDlg::kRefresh, kPtzCommand, &signalled, lines_.Bytes(), perChannel_ ? 0 : -1);
    c.runTasks(batch);
  }
  // Only the save decides the outcome; the result of the refresh signal is not looked at.
  EndSave(saved != 0);
}

void CPtzPage::OnRefresh() {
  const PageContext& c = Context();
  int32_t remoteRead = 0, read = 0;
  const int selected = GetCurSel(lineparts::kChannel);
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    AddRemoteTask(batch, CParamTaskDlg::kRefresh, &remoteRead);
    batch.AddTask(CParamTaskDlg::kRefresh, kPtzCommand, &read, lines_.Bytes(), perChannel_ ? std::max(selected, 0) : -1);
    c.runTasks(batch);
  }
  loaded_ = read != 0;
  // With loaded_ false, OnSave ignores clicks until a later read succeeds.
  if (!loaded_) {
    FillLists(false);
    ShowOperationFailed();
    return;
  }
  TakeRemoteFlag(remoteRead);
  FillLists(true);
  ShowFirstChannel();
  SetChanged(false);
}

void CPtzPage::OnCopy() {
  if (lines_.Shown() < 0) return;
  CCfgManager* m = Context().manager;
  const int count =
      HasRemoteRecord() ? std::min(rawChannels_, 16) : (m ? m->GetChannelCount() : lines_.Record().channelCount);
  configkit::CChannelCopyDlg dialog(this);
  dialog.SetRange(lines_.Shown(), count, 0xFFFFFFFFu, 1);
  if (dialog.DoModal() != platform::IDOK) return;
  uint32_t mask = 0;
  dialog.GetResult(&mask, nullptr);
  // The mask uses the bit order of CPtzLines::Copy, top bit for channel 0. The copy changes only
  // the record in memory; the device gets it with the next save.
  lines_.Copy(mask);
  SetChanged(true);
}

void CPtzPage::OnCommand(int id, int code) {
  if (code == kSelChange && id == lineparts::kChannel) {
    OnChannelChange();
    return;
  }
  CPtzLinesPage::OnCommand(id, code);
}

}  // namespace tavix::paramdesk
