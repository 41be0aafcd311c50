/*
 * Edits the RS232 ports and the RS485 channels of a device on one page, with one set of line
 * controls serving both. The mode list decides which group is visible, and shownMode_, shownPort_
 * and lines_ remember whose values the controls hold. Before another mode or port is shown,
 * StoreShown writes the controls back to the record they came from. Loading, saving and refreshing
 * each run as one batch of tasks, and the two kinds of settings succeed or fail separately, so the
 * page can work with just one of them.
 */
#include "controls/paramdesk/pages/CCommSettingPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "controls/configkit/CChannelCopyDlg.h"
#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "platform/MessageBox.h"

namespace tavix::paramdesk {

namespace {

// Rows are 18 dialog units apart; the line rows follow the last row of the shown group.
constexpr int kPitch = 18;
// The two groups share their rows from here down, so the port and the channel both start at 28.
constexpr int kFirstRow = 28;

// The RS232 rows are visible at first and the RS485 ones hidden. The line rows are laid out for
// RS232, at 64, 82, 100 and 118; PlaceLineRows moves them when the mode changes.
ui::DialogTemplate CommTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  using P = CCommSettingPage;
  const ui::FormBuilder f = lineparts::LineForm(c);
  ui::DialogTemplate t = lineparts::LineTemplate("Comm Setting");
  const int row = kFirstRow;
  auto& controls = t.controls;
  lineparts::AddListRow(controls, f, P::kModeLabel, "RS232/RS485", P::kMode, 10);
  lineparts::AddListRow(controls, f, P::kPortLabel, "232 COM", P::kPort, row);
  lineparts::AddListRow(controls, f, P::kFunctionLabel, "Function", P::kFunction, row + kPitch);
  lineparts::AddListRow(controls, f, P::kChannelLabel, "Channel", lineparts::kChannel, row, S::Hidden);
  lineparts::AddListRow(controls, f, lineparts::kPtzTypeLabel, "PTZType", lineparts::kPtzType, row + kPitch, S::Hidden);
  lineparts::AddListRow(controls, f, lineparts::kProtocolLabel, "Protocol", lineparts::kProtocol, row + 2 * kPitch,
                        S::Hidden);
  controls.insert(controls.end(), {
      f.Label(lineparts::kAddressLabel, "Address", {10, row + 3 * kPitch, 70}, S::Hidden),
      f.Edit(lineparts::kAddress, {84, row + 3 * kPitch, 40}, S::Number | S::Hidden),
      f.Control(K::Static, lineparts::kAddressRange, "0~255", {128, row + 3 * kPitch + 2, 36, 10},
                S::NoTranslate | S::Hidden),
      f.Label(lineparts::kMatrixLabel, "Martix ID", {180, row + 3 * kPitch, 50}, S::Hidden),
      f.Edit(lineparts::kMatrixId, {232, row + 3 * kPitch, 40}, S::Number | S::Hidden),
      f.Control(K::Static, lineparts::kMatrixRange, "0~255", {276, row + 3 * kPitch + 2, 36, 10},
                S::NoTranslate | S::Hidden),
      f.Label(lineparts::kCameraLabel, "Camera ID", {180, row + 2 * kPitch, 50}, S::Hidden),
      f.Edit(lineparts::kCameraId, {232, row + 2 * kPitch, 40}, S::Number | S::Hidden),
  });
  lineparts::AddLineRows(controls, f, P::kLineIds,
                         {row + 2 * kPitch, row + 3 * kPitch, row + 4 * kPitch, row + 5 * kPitch});
  controls.insert(controls.end(), {
      f.Control(K::PushButton, lineparts::kCopy, c.T("Copy"), {162, 230, 50, 14}, S::Hidden),
      f.Control(K::PushButton, P::kSave, c.T("Save"), {218, 230, 50, 14}),
      f.Control(K::PushButton, P::kRefresh, c.T("Refresh"), {274, 230, 50, 14}),
  });
  return t;
}

constexpr int kRs232Ids[] = {CCommSettingPage::kPortLabel, CCommSettingPage::kPort, CCommSettingPage::kFunctionLabel,
                             CCommSettingPage::kFunction};
// The PTZ type row is left out because its visibility also depends on lines_.RemotePtz();
// OnModeChange handles it separately. An id added to this list is shown in RS485 mode without
// further conditions.
constexpr int kRs485Ids[] = {
    CCommSettingPage::kChannelLabel, lineparts::kChannel,  lineparts::kProtocolLabel, lineparts::kProtocol,
    lineparts::kAddressLabel,        lineparts::kAddress,  lineparts::kAddressRange,  lineparts::kCopy,
    lineparts::kMatrixLabel,         lineparts::kMatrixId, lineparts::kMatrixRange};

}  // namespace

CCommSettingPage::CCommSettingPage(QWidget* parent, PageContext context)
    : CPtzLinesPage(CommTemplate(context), kDialogId, parent, std::move(context), kLineIds) {
  // Choosing a mode or a port only changes what is on view, so neither should count as an edit.
  IgnoreChanges(kMode);
  IgnoreChanges(kPort);
  FillLists(false);
}

// The facts are read first because perChannel_ decides what to ask for: channel 0 alone, or -1 for
// a device that is not read by channel. The outcomes start at 0, so if the batch cannot run, both
// parts count as unread. They are local variables filled through pointers, so the batch must be
// finished when runTasks returns.
void CCommSettingPage::Load() {
  ReadFacts();
  const PageContext& c = Context();
  int32_t remoteRead = 0, commRead = 0, ptzRead = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    AddRemoteTask(batch, CParamTaskDlg::kGet, &remoteRead);
    batch.AddTask(CParamTaskDlg::kGet, kCommCommand, &commRead, CommBytes(), -1);
    batch.AddTask(CParamTaskDlg::kGet, kPtzCommand, &ptzRead, lines_.Bytes(), perChannel_ ? 0 : -1);
    c.runTasks(batch);
  }
  TakeRemoteFlag(remoteRead);
  commValid_ = commRead != 0;
  ptzValid_ = ptzRead != 0;
  // Channel 0 is marked by hand because this batch, not LoadChannel, has read it.
  if (ptzValid_) lines_.Marks()[0] = 1;
  FillLists(commValid_ || ptzValid_);
  if (commValid_ || ptzValid_) ShowFirst();
  SetChanged(false);
  ShowLoaded();
}

void CCommSettingPage::FillLists(bool enable) {
  // Forgetting what was shown has to come before the lists are cleared. Otherwise the next
  // StoreShown would write the emptied controls over the records just read.
  shownPort_ = shownMode_ = -1;
  lines_.Reset();
  constexpr int kCombos[] = {kPort,
                             kParity,
                             kBaud,
                             kStopBits,
                             kDataBits,
                             kFunction,
                             lineparts::kProtocol,
                             lineparts::kPtzType,
                             lineparts::kChannel};
  if (auto* modes = Item<QComboBox>(kMode)) modes->clear();
  ClearLists(kCombos, enable);
  EnableItem(kSave, enable);
  // Refresh stays available even when nothing could be read, so that the user can try again.
  EnableItem(kRefresh, true);
  if (!enable) return;
  const PageContext& c = Context();
  // Only one or two ports are accepted, which matches the positions 0 and 1 that ShowPort allows.
  // Any other count leaves the list empty and disabled.
  if (commValid_ && (comm_.portCount == 1 || comm_.portCount == 2)) {
    for (int i = 0; i < comm_.portCount; ++i) helpers::InsertNumberedItem(Item<QComboBox>(kPort), i, "COM ", i + 1, c.lang);
  } else {
    EnableItem(kPort, false);
  }
  // The count comes from the device, so it goes through ListCount with the size limit before it is
  // used to index the names.
  const int functions = commValid_ ? serial::ListCount(comm_.functionCount, serial::kMaxFunctions) : 0;
  for (int k = 0; k < functions; ++k)
    Item<QComboBox>(kFunction)->addItem(QString::fromStdString(c.T(serial::FieldName(comm_.functionNames[k]))));
  // Qt selects the first entry when items are added to an empty list. Clearing the selection
  // avoids showing a function the record did not name.
  Item<QComboBox>(kFunction)->setCurrentIndex(-1);
  if (functions == 0) EnableItem(kFunction, false);
  const int channels = ptzValid_ ? serial::ListCount(lines_.Record().channelCount, serial::kMaxChannels) : 0;
  for (int i = 0; i < channels; ++i)
    helpers::InsertNumberedItem(Item<QComboBox>(lineparts::kChannel), i, "Channel ", i + 1, c.lang);
  if (channels == 0) EnableItem(lineparts::kChannel, false);
  if (ptzValid_) lineparts::FillProtocols(*this, lines_.Record());
  auto* modes = Item<QComboBox>(kMode);
  // Only the parts that were read get an entry, so positions are not fixed: with the ports unread,
  // RS485 is entry 0. The mode is therefore kept as item data and looked up with SelectedData.
  if (commValid_) helpers::AddComboItem(modes, -1, c.T("RS232"), kRs232);
  if (ptzValid_) helpers::AddComboItem(modes, -1, c.T("RS485"), kRs485);
  FillPtzTypes();
  lineparts::FillLineLists(*this, kLineIds, DeviceType(), c);
  // This must come last, because the steps above enable these same controls. On such a device the
  // port settings can be seen but not changed.
  if (DeviceType() == serial::kFixedLineDevice) {
    for (int id : std::initializer_list<int>{kSave, kRefresh, kPort, kFunction, kDataBits, kStopBits, kBaud, kParity}) EnableItem(id, false);
  }
}

void CCommSettingPage::ShowFirst() {
  SetCurSel(kMode, 0);
  OnModeChange();
}

void CCommSettingPage::PlaceLineRows(int mode) {
  // The rows follow the function row (RS232) or, leaving the address row between, the
  // protocol row (RS485), in the page's current scale.
  const QWidget* first = GetDlgItem(kPort);
  const QWidget* second = GetDlgItem(kFunction);
  const QWidget* anchor =
      GetDlgItem(mode == kRs232 ? static_cast<int>(kFunction) : static_cast<int>(lineparts::kProtocol));
  if (!first || !second || !anchor) return;
  // The row distance is measured from two placed controls, so it already includes the dialog's
  // scaling.
  const int pitch = second->y() - first->y();
  const int rowsBelow = mode == kRs232 ? 1 : 2;
  const std::pair<int, int> rows[] = {{kDataBits, kDataLabel}, {kStopBits, kStopLabel}, {kBaud, kBaudLabel}, {kParity, kParityLabel}};
  for (size_t i = 0; i < std::size(rows); ++i) {
    QWidget* combo = GetDlgItem(rows[i].first);
    QWidget* label = GetDlgItem(rows[i].second);
    if (!combo || !label) continue;
    // In template units the distance is 18. For RS232 the anchor is at 46 and the rows go to 64,
    // 82, 100 and 118; for RS485 the anchor is at 64 and they go to 100, 118, 136 and 154, with
    // the address at 82. Positions are counted from the anchor, so repeated calls do not drift.
    const int y = anchor->y() + pitch * (rowsBelow + static_cast<int>(i));
    // The label moves by the same distance as its list, which keeps their small offset. It has to
    // move first, because the distance is taken from the list's old position.
    label->move(label->x(), label->y() + (y - combo->y()));
    combo->move(combo->x(), y);
  }
}

void CCommSettingPage::OnModeChange() {
  // The old mode's values are stored while shownMode_ still names it. After the change, the same
  // controls would be taken for the other group's.
  StoreShown();
  // Without this, ShowPort would see port 0 as already shown after a trip to RS485 and would leave
  // the channel's line values on screen.
  shownPort_ = -1;
  lines_.Reset();
  const int mode = lineparts::SelectedData(*this, kMode);
  shownMode_ = mode;
  if (mode < 0) return;
  for (int id : kRs232Ids) ShowItem(id, mode == kRs232);
  for (int id : kRs485Ids) ShowItem(id, mode == kRs485);
  ShowItem(lineparts::kPtzTypeLabel, mode == kRs485 && lines_.RemotePtz());
  ShowItem(lineparts::kPtzType, mode == kRs485 && lines_.RemotePtz());
  for (int id : std::initializer_list<int>{kDataLabel, kDataBits, kStopLabel, kStopBits, kBaudLabel, kBaud, kParityLabel, kParity}) ShowItem(id, true);
  PlaceLineRows(mode);
  if (mode == kRs232) {
    SetCurSel(kPort, 0);
    ShowPort();
  } else {
    SetCurSel(lineparts::kChannel, 0);
    ShowChannel();
  }
}

void CCommSettingPage::ShowPort() {
  const int k = GetCurSel(kPort);
  // Choosing the port already on view does nothing, so edits not yet stored are not replaced by
  // the record's values.
  if (shownMode_ != kRs232 || k < 0 || k > 1 || k == shownPort_) return;
  // Going from port 0 to port 1, this stores the controls into port 0, and only then does
  // shownPort_ become 1. In the other order port 0's values would land in port 1.
  StoreShown();
  shownPort_ = k;
  const serial::PortChoice choice = serial::ShowPort(comm_, k);
  lineparts::ShowLine(*this, kLineIds, choice.line);
  if (choice.function >= 0) SetCurSel(kFunction, choice.function);
}

void CCommSettingPage::ShowChannel() {
  if (shownMode_ != kRs485) return;
  const int c = GetCurSel(lineparts::kChannel);
  // The channel is loaded before it is shown, so that Show finds its values in the record.
  lines_.LoadChannel(c);
  lines_.Show(c);
}

// Does nothing while no mode is shown, or in RS232 mode while no port is, which makes it harmless
// right after FillLists.
void CCommSettingPage::StoreShown() {
  if (shownMode_ == kRs232 && shownPort_ >= 0) StorePort(shownPort_);
  if (shownMode_ == kRs485) lines_.StoreShown();
}

void CCommSettingPage::StorePort(int port) {
  serial::PortChoice choice;
  choice.line = lineparts::ReadLine(*this, kLineIds);
  choice.function = GetCurSel(kFunction);
  serial::StorePort(choice, comm_, port);
}

void CCommSettingPage::OnSave() {
  if (!commValid_ && !ptzValid_) return;
  // The last edits exist only in the controls until this call, so it has to come before the tasks
  // are added.
  StoreShown();
  const PageContext& c = Context();
  int32_t commSaved = 0, ptzSaved = 0, signalled = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    if (commValid_) batch.AddTask(CParamTaskDlg::kSave, kCommCommand, &commSaved, &comm_, -1);
    if (ptzValid_) AddLinesSave(batch, &ptzSaved);
    // After a save the refresh only signals the host.
    if (commValid_) batch.AddTask(CParamTaskDlg::kRefresh, kCommCommand, &signalled, CommBytes(), -1);
    c.runTasks(batch);
  }
  // A part that was never read is not sent and does not count as a failure. With only the RS485
  // part valid, the result depends on ptzSaved alone; if the batch could not run, the outcomes
  // stay 0 and the save counts as failed.
  EndSave((!commValid_ || commSaved) && (!ptzValid_ || ptzSaved));
}

void CCommSettingPage::OnRefresh() {
  const PageContext& c = Context();
  int32_t commRead = 0, remoteRead = 0, ptzRead = 0;
  // The selected channel is taken before FillLists empties the list. With nothing selected it is
  // -1, which the max below turns into channel 0, since -1 would ask for something else.
  const int selected = GetCurSel(lineparts::kChannel);
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kRefresh, kCommCommand, &commRead, CommBytes(), -1);
    AddRemoteTask(batch, CParamTaskDlg::kRefresh, &remoteRead);
    batch.AddTask(CParamTaskDlg::kRefresh, kPtzCommand, &ptzRead, lines_.Bytes(), perChannel_ ? std::max(selected, 0) : -1);
    c.runTasks(batch);
  }
  commValid_ = commRead != 0;
  ptzValid_ = ptzRead != 0;
  if (commValid_ || ptzValid_) TakeRemoteFlag(remoteRead);
  // StoreShown is not called on this path, so unsaved edits are dropped and the page starts again
  // from the first mode.
  FillLists(commValid_ || ptzValid_);
  if (commValid_ || ptzValid_) ShowFirst();
  SetChanged(false);
  // One failed part is enough for the message, although the part that was read is still shown and
  // can be edited.
  if (!commValid_ || !ptzValid_) ShowOperationFailed();
}

void CCommSettingPage::OnCopy() {
  // Copying needs a channel on view as its source, so it is refused in RS232 mode and before a
  // channel has been shown.
  if (shownMode_ != kRs485 || lines_.Shown() < 0) return;
  configkit::CChannelCopyDlg dialog(this);
  dialog.SetRange(lines_.Shown(), lines_.Record().channelCount, 0xFFFFFFFFu, 1);
  if (dialog.DoModal() != platform::IDOK) return;
  uint32_t mask = 0;
  dialog.GetResult(&mask, nullptr);
  lines_.Copy(mask);
  // The copy changes only the page's record, so the page is marked as changed until it is saved.
  SetChanged(true);
}

void CCommSettingPage::OnCommand(int id, int code) {
  if (code == kSelChange) {
    switch (id) {
      case kMode: OnModeChange(); return;
      case kPort: ShowPort(); return;
      case lineparts::kChannel:
        ShowChannel();
        return;
      default: break;
    }
  }
  // Other selections and all other commands, button clicks included, are passed on to the base
  // page.
  CPtzLinesPage::OnCommand(id, code);
}

}  // namespace tavix::paramdesk
