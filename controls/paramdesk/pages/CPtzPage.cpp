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

using P = CPtzPage;
namespace L = lineparts;

ui::DialogTemplate PtzTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "PAN/TILT/ZOOM";
  t.cx = 330;
  t.cy = 250;
  auto label = [&](int id, const char* text, int y, uint32_t style = 0) {
    return ui::ControlSpec{id, K::Static, c.T(text), 10, y + 2, 70, 10, style};
  };
  auto combo = [](int id, int y, uint32_t style = 0) { return ui::ControlSpec{id, K::ComboDropList, "", 84, y, 90, 120, style}; };
  auto edit = [](int id, int y, uint32_t style = 0) { return ui::ControlSpec{id, K::Edit, "", 84, y, 40, 13, S::Number | style}; };
  t.controls = {
      label(P::kChannelLabel, "Channel", 10),          combo(L::kChannel, 10),
      label(L::kPtzTypeLabel, "PTZType", 28),          combo(L::kPtzType, 28),
      label(L::kProtocolLabel, "Protocol", 46),        combo(L::kProtocol, 46),
      label(L::kAddressLabel, "Address", 64),          edit(L::kAddress, 64),
      {L::kAddressRange, K::Static, "0~255", 128, 66, 40, 10, S::NoTranslate},
      label(P::kBaudLabel, "Baudrate", 82),            combo(P::kBaud, 82),
      label(P::kDataLabel, "Data Bits", 100),          combo(P::kDataBits, 100),
      label(P::kStopLabel, "Stop Bits", 118),          combo(P::kStopBits, 118),
      label(P::kParityLabel, "Parity", 136),           combo(P::kParity, 136),
      label(L::kMatrixLabel, "Martix ID", 154, S::Hidden), edit(L::kMatrixId, 154, S::Hidden),
      {L::kMatrixRange, K::Static, "0~255", 128, 156, 40, 10, S::NoTranslate | S::Hidden},
      label(L::kCameraLabel, "Camera ID", 172, S::Hidden), edit(L::kCameraId, 172, S::Hidden),
      {P::kDefault, K::PushButton, c.T("Default"), 106, 230, 50, 14, S::Hidden},
      {L::kCopy, K::PushButton, c.T("Copy"), 162, 230, 50, 14},
      {P::kSave, K::PushButton, c.T("Save"), 218, 230, 50, 14},
      {P::kRefresh, K::PushButton, c.T("Refresh"), 274, 230, 50, 14},
  };
  return t;
}

}  // namespace

CPtzPage::CPtzPage(QWidget* parent, PageContext context)
    : CParamPage(PtzTemplate(context), kDialogId, parent, std::move(context)) {
  IgnoreChanges(L::kChannel);
  for (int id : std::initializer_list<int>{L::kAddress, L::kCameraId, L::kMatrixId}) LimitText(id, 3);
  FillLists(false);
}

void CPtzPage::ReadFacts() {
  CCfgManager* m = Context().manager;
  if (factsRead_ || !m) return;
  factsRead_ = true;
  deviceType_ = m->GetDeviceType();
  rawChannels_ = std::max(m->GetRawChannelCount(), 0);
  perChannel_ = m->HasFunction(30) && rawChannels_ > 16;
}

int32_t CPtzPage::RemoteCount() const {
  int32_t count = 0;
  std::memcpy(&count, remote_.data(), sizeof count);
  return count;
}

void CPtzPage::Load() {
  ReadFacts();
  const PageContext& c = Context();
  int32_t remoteRead = 0, ptzRead = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    if (HasRemoteRecord()) batch.AddTask(CParamTaskDlg::kGet, kRemoteCommand, &remoteRead, std::span<uint8_t>(remote_), -1);
    batch.AddTask(CParamTaskDlg::kGet, kPtzCommand, &ptzRead, Bytes(), perChannel_ ? 0 : -1);
    c.runTasks(batch);
  }
  remotePtz_ = remoteRead != 0 && remote_[serial::kRemotePtzFlagAt] != 0;
  loaded_ = ptzRead != 0;
  if (loaded_) {
    if (remoteRead) localChannels_ = serial::LocalChannelCount(record_.channelCount, RemoteCount());
    marks_[0] = 1;
    FillLists(true);
    ShowFirstChannel();
  } else {
    FillLists(false);
  }
  SetChanged(false);
  ShowLoaded();
}

void CPtzPage::FillLists(bool enable) {
  shown_ = -1;
  for (int id : std::initializer_list<int>{kStopBits, L::kProtocol, kParity, kDataBits, kBaud, L::kChannel, L::kPtzType}) {
    if (auto* combo = Item<QComboBox>(id)) combo->clear();
    EnableItem(id, enable);
  }
  EnableItem(kSave, enable);
  EnableItem(L::kCopy, enable);
  EnableItem(kRefresh, true);
  ShowItem(L::kPtzTypeLabel, enable && remotePtz_);
  ShowItem(L::kPtzType, enable && remotePtz_);
  if (!enable) return;
  const PageContext& c = Context();
  if (record_.channelCount != 0) {
    CCfgManager* m = c.manager;
    const int count = HasRemoteRecord() ? std::min(rawChannels_, 16)
                                        : std::clamp(m ? m->GetChannelCount() : int{record_.channelCount}, 0, 32);
    for (int i = 0; i < count; ++i) helpers::InsertNumberedItem(Item<QComboBox>(L::kChannel), i, "Channel ", i + 1, c.lang);
  } else {
    EnableItem(L::kChannel, false);
  }
  L::FillProtocols(*this, record_);
  const uint8_t type = record_.deviceType;
  L::FillLineLists(*this, kLineIds, type, c);
  for (int id : std::initializer_list<int>{kDataBits, kStopBits, kParity}) EnableItem(id, type != serial::kFixedLineDevice);
  if (remotePtz_) {
    auto* kinds = Item<QComboBox>(L::kPtzType);
    kinds->addItem(QString::fromStdString(c.T("Local")));
    kinds->addItem(QString::fromStdString(c.T("Remote")));
    kinds->setCurrentIndex(-1);
  }
}

void CPtzPage::ShowFirstChannel() {
  SetCurSel(L::kChannel, 0);
  OnChannelChange();
}

void CPtzPage::OnChannelChange() {
  const int c = GetCurSel(L::kChannel);
  if (perChannel_ && c >= 0 && c < 32 && marks_[static_cast<size_t>(c)] == 0) {
    const PageContext& ctx = Context();
    int32_t read = 0;
    if (ctx.calls && ctx.tasks && ctx.runTasks) {
      CParamTaskDlg batch(this, *ctx.calls, *ctx.tasks);
      batch.AddTask(CParamTaskDlg::kGet, kPtzCommand, &read, Bytes(), c);
      ctx.runTasks(batch);
    }
    if (read) marks_[static_cast<size_t>(c)] = 1;
  }
  if (localChannels_ != 0) EnableItem(L::kPtzType, static_cast<unsigned>(c) >= static_cast<unsigned>(localChannels_));
  if (c < 0 || c >= serial::kMaxChannels || c == shown_) return;
  if (shown_ >= 0) StoreChannel(shown_);
  shown_ = c;
  const serial::PtzChannelEntry& entry = record_.channels[c];
  L::ShowChannel(*this, kLineIds, serial::ShowChannel(entry, Item<QComboBox>(L::kProtocol)->count()));
  if (remotePtz_) {
    if (entry.ptzType <= 1) SetCurSel(L::kPtzType, entry.ptzType);
    L::ShowLocalRows(*this, kLineIds, GetCurSel(L::kPtzType) != 1);
  }
  L::UpdateMatrixRow(*this);
}

void CPtzPage::OnTypeChange() {
  L::ShowLocalRows(*this, kLineIds, GetCurSel(L::kPtzType) != 1);
  L::UpdateMatrixRow(*this);
}

void CPtzPage::StoreChannel(int channel) {
  if (channel < 0 || channel >= serial::kMaxChannels) return;
  serial::StoreChannel(L::ReadChannel(*this, kLineIds), remotePtz_, record_.channels[channel]);
}

void CPtzPage::OnSave() {
  if (!loaded_) return;
  if (GetCurSel(L::kChannel) >= 0) StoreChannel(shown_);
  const PageContext& c = Context();
  int32_t saved = 0, signalled = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kSave, kPtzCommand, &saved, &record_, -1, reinterpret_cast<intptr_t>(marks_.data()));
    // After a save the refresh only signals the host.
    batch.AddTask(CParamTaskDlg::kRefresh, kPtzCommand, &signalled, Bytes(), perChannel_ ? 0 : -1);
    c.runTasks(batch);
  }
  if (!saved) {
    ShowOperationFailed();
    return;
  }
  SetChanged(false);
  ShowRestartNotice();
}

void CPtzPage::OnRefresh() {
  const PageContext& c = Context();
  int32_t remoteRead = 0, read = 0;
  const int selected = GetCurSel(L::kChannel);
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    if (HasRemoteRecord()) batch.AddTask(CParamTaskDlg::kRefresh, kRemoteCommand, &remoteRead, std::span<uint8_t>(remote_), -1);
    batch.AddTask(CParamTaskDlg::kRefresh, kPtzCommand, &read, Bytes(), perChannel_ ? std::max(selected, 0) : -1);
    c.runTasks(batch);
  }
  loaded_ = read != 0;
  if (!loaded_) {
    FillLists(false);
    ShowOperationFailed();
    return;
  }
  remotePtz_ = remoteRead != 0 && remote_[serial::kRemotePtzFlagAt] != 0;
  FillLists(true);
  ShowFirstChannel();
  SetChanged(false);
}

void CPtzPage::OnCopy() {
  if (shown_ < 0) return;
  CCfgManager* m = Context().manager;
  const int count = HasRemoteRecord() ? std::min(rawChannels_, 16) : (m ? m->GetChannelCount() : record_.channelCount);
  configkit::CChannelCopyDlg dialog(this);
  dialog.SetRange(shown_, count, 0xFFFFFFFFu, 1);
  if (dialog.DoModal() != platform::IDOK) return;
  uint32_t mask = 0;
  dialog.GetResult(&mask, nullptr);
  const auto ticked = [mask](int i) { return (mask & (0x80000000u >> i)) != 0; };
  // A per-channel device writes a target's whole slice: it is read first, so that what
  // the page does not show (its protocol list) goes back as the device holds it.
  const PageContext& c = Context();
  std::array<int32_t, 32> read{};
  if (perChannel_ && c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    for (int i = 0; i < serial::kMaxChannels; ++i)
      if (ticked(i) && marks_[static_cast<size_t>(i)] == 0)
        batch.AddTask(CParamTaskDlg::kGet, kPtzCommand, &read[static_cast<size_t>(i)], Bytes(), i);
    if (batch.TaskCount() > 0) c.runTasks(batch);
  }
  for (int i = 0; i < serial::kMaxChannels; ++i) {
    if (!ticked(i) || (perChannel_ && marks_[static_cast<size_t>(i)] == 0 && read[static_cast<size_t>(i)] == 0)) continue;
    marks_[static_cast<size_t>(i)] = 1;
    StoreChannel(i);
  }
  SetChanged(true);
}

void CPtzPage::OnCommand(int id, int code) {
  if (code == kSelChange) {
    if (id == L::kChannel) OnChannelChange();
    if (id == L::kPtzType) OnTypeChange();
    if (id == L::kProtocol) L::UpdateMatrixRow(*this);
    return;
  }
  if (code == kEditChange) {
    if (id == L::kAddress || id == L::kCameraId || id == L::kMatrixId) helpers::ClampEditNumber(Item<QLineEdit>(id), 0, 255);
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kSave: OnSave(); break;
    case kRefresh: OnRefresh(); break;
    case L::kCopy: OnCopy(); break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
