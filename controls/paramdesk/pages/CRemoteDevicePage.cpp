/*
 * Edits one remote device entry at a time out of two records held in model_, and searches the
 * local network for cameras that can fill an entry in. Load and OnRefresh read both records in one
 * task batch, FillChannels rebuilds the channel box from them, and ShowEntry puts one entry into
 * the form. What is typed goes back to the model through CheckForm and Store when the user leaves
 * the entry, changes the model class or saves. shown_ names the entry in the form, or is -1, and
 * the handlers that use the form stop on -1. Search answers go from the socket's callback into
 * found_ and reach the list through calls queued on the page.
 */
#include "controls/paramdesk/pages/CRemoteDevicePage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMetaObject>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "platform/MessageBox.h"
#include "ui/base/TextConvert.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/ReportListView.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate RemoteTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "REMOTE DEVICE";
  t.cx = 360;
  t.cy = 262;
  ui::FormBuilder f([&](const std::string& s) { return c.T(s); });
  // The label and field rows lie 18 apart, from 8 down to 98, and the search button follows at
  // 118. One more row means moving the button, the list and the page height with it.
  constexpr int kLeft = 10, kLeftField = 84, kRight = 186, kRightField = 262, kField = 88;
  t.controls = {
      f.Label(2100, "Channel", {kLeft, 8, 72}),
      f.List(CRemoteDevicePage::kChannel, {kLeftField, 8, kField, 150}),
      f.Check(CRemoteDevicePage::kEnable, "Enable", {kRight, 9, 80}),
      f.Label(2101, "Manufacturer", {kLeft, 26, 72}),
      f.List(CRemoteDevicePage::kManufacturer, {kLeftField, 26, kField, 100}),
      f.Label(2102, "Device Type", {kRight, 26, 72}),
      f.List(CRemoteDevicePage::kDeviceType, {kRightField, 26, kField, 60}),
      f.Label(2103, "Model", {kLeft, 44, 72}),
      f.List(CRemoteDevicePage::kModel, {kLeftField, 44, kField, 60}),
      f.Label(2104, "Remote Channel", {kRight, 44, 72}),
      f.Edit(CRemoteDevicePage::kRemoteChannel, {kRightField, 44, 40}, S::Number),
      f.Label(2105, "IP", {kLeft, 62, 72}),
      f.Edit(CRemoteDevicePage::kAddress, {kLeftField, 62, kField}),
      f.Label(2106, "Port", {kRight, 62, 72}),
      f.Edit(CRemoteDevicePage::kPort, {kRightField, 62, 40}, S::Number),
      f.Label(2107, "UserName", {kLeft, 80, 72}),
      f.Edit(CRemoteDevicePage::kUser, {kLeftField, 80, kField}),
      f.Label(2108, "PassWord", {kRight, 80, 72}),
      f.Edit(CRemoteDevicePage::kPassword, {kRightField, 80, kField}, S::Password),
      f.Label(2109, "Decode Buffer Time", {kLeft, 98, 72}),
      f.Edit(CRemoteDevicePage::kBuffer, {kLeftField, 98, 40}, S::Number),
      f.Control(K::Static, CRemoteDevicePage::kRange, "", {kLeftField + 46, 100, 90, 10}, S::NoTranslate),
      f.Control(K::PushButton, CRemoteDevicePage::kSearch, c.T("IP Search"), {kLeft, 118, 60, 14}),
      f.Control(K::ReportList, CRemoteDevicePage::kList, "", {kLeft, 136, 340, 96}),
      f.Control(K::PushButton, CRemoteDevicePage::kSave, c.T("Save"), {244, 240, 50, 14}),
      f.Control(K::PushButton, CRemoteDevicePage::kRefresh, c.T("Refresh"), {300, 240, 50, 14}),
  };
  return t;
}

// Switched on by FillChannels and off by ReadRecords when the read fails. The model box is left
// out because it depends on the entry shown, Search because it depends on the sockets, and Refresh
// so that a failed read can be tried again.
constexpr int kFormIds[] = {CRemoteDevicePage::kEnable,     CRemoteDevicePage::kManufacturer,
                            CRemoteDevicePage::kDeviceType, CRemoteDevicePage::kAddress,
                            CRemoteDevicePage::kPort,       CRemoteDevicePage::kUser,
                            CRemoteDevicePage::kPassword,   CRemoteDevicePage::kRemoteChannel,
                            CRemoteDevicePage::kBuffer,     CRemoteDevicePage::kSave};

std::string Number(int value) { return std::to_string(value); }

// The entry's fields. A port, remote channel or buffer time that is no number keeps the
// value FormFromControls gives it beforehand, which the model then refuses.
const ui::FieldBindings<remote::RemoteForm>& RemoteDeviceFields() {
  using F = remote::RemoteForm;
  using B = ui::FieldBindings<F>;
  // Built at the first call and shared from then on. It holds control ids and member pointers but
  // no state of a page, so the page and the form are passed in with each Show or Read.
  static const B fields = B().Text(CRemoteDevicePage::kAddress, &F::address, remote::kAddressBytes)
                              .UInt(CRemoteDevicePage::kPort, &F::port)
                              .Keep()
                              .UInt(CRemoteDevicePage::kRemoteChannel, &F::remoteChannel)
                              .Keep()
                              .Text(CRemoteDevicePage::kUser, &F::user, remote::kAccountBytes)
                              .Text(CRemoteDevicePage::kPassword, &F::password, remote::kAccountBytes)
                              .Check(CRemoteDevicePage::kEnable, &F::enable)
                              .Int(CRemoteDevicePage::kBuffer, &F::bufferMs)
                              .Keep();
  return fields;
}

}  // namespace

CRemoteDevicePage::CRemoteDevicePage(QWidget* parent, PageContext context)
    : CParamPage(RemoteTemplate(context), kDialogId, parent, std::move(context)) {
  IgnoreChanges(kChannel);
  LimitText(kAddress, static_cast<int>(remote::kAddressEditChars));
  LimitText(kUser, static_cast<int>(remote::kAccountBytes));
  LimitText(kPassword, static_cast<int>(remote::kAccountBytes));
  // Five digits have room for the highest port, 65535, but also for 99999, so the range is still
  // checked in CheckForm. Nine digits for the buffer time stay below the largest 32-bit int,
  // 2147483647.
  LimitText(kPort, 5);
  LimitText(kRemoteChannel, 2);
  LimitText(kBuffer, 9);
  if (auto* list = Item<ui::ReportListView>(kList)) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { OnPick(); });
  }
  // The form stays off until FillChannels has a record behind it, and Search until Initialise has
  // opened the sockets.
  for (int id : kFormIds) EnableItem(id, false);
  EnableItem(kModel, false);
  EnableItem(kSearch, false);
}

// The callback given to Start captures this and adds to found_. The destructor body runs before
// the members are destroyed, so the socket is stopped while both still exist.
CRemoteDevicePage::~CRemoteDevicePage() { socket_.Stop(); }

int CRemoteDevicePage::FoundRows() const {
  const auto* list = Item<ui::ReportListView>(kList);
  return list ? list->GetItemCount() : 0;
}

// Runs once in the life of the page. The flag is set before the read, so a later Load does not ask
// for the manufacturers again after a failure; codeIndex_ then stays at -1 throughout and
// manufacturersRead_ stays false, which ShowEntry and OnSearch check.
void CRemoteDevicePage::Initialise() {
  if (initialised_) return;
  initialised_ = true;
  const PageContext& c = Context();
  if (auto* model = Item<QComboBox>(kModel)) {
    model->clear();
    model->addItem(QString::fromStdString(c.T("Standard")));
    model->addItem(QString::fromStdString(c.T("High definition")));
  }
  std::array<uint8_t, devproto::layout::remote::kManufacturerSize> offered{};
  int32_t read = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kGetDirect, devproto::layout::remote::kManufacturerCommand, &read,
                  std::span<uint8_t>(offered), -1);
    c.runTasks(batch);
  }
  // Without the manufacturers the page has no device types, list columns or search.
  if (read == 0) return;
  manufacturersRead_ = true;
  auto* manufacturers = Item<QComboBox>(kManufacturer);
  manufacturers->clear();
  // Codes the device does not offer are left out of the box, so a code and its place in the box
  // can differ. With codes 0, 2 and 3 offered, codeIndex_ becomes 0, -1, 1, 2, -1, -1. The code
  // travels as the item's data, which FormFromControls reads back.
  std::fill(codeIndex_.begin(), codeIndex_.end(), -1);
  for (int code = 0; code < devproto::layout::remote::kManufacturerCodes; ++code) {
    if (offered[static_cast<size_t>(code)] == 0) continue;
    codeIndex_[static_cast<size_t>(code)] = manufacturers->count();
    manufacturers->addItem(QString::fromStdString(c.T(kManufacturers[code])), code);
  }
  if (auto* types = Item<QComboBox>(kDeviceType)) {
    types->clear();
    types->addItem("IPC");
  }
  if (auto* list = Item<ui::ReportListView>(kList)) {
    static constexpr ui::ReportListView::Column kColumns[] = {
        {"No.", 40, ui::ReportListView::kFormatLeft},         {"Device Name", 100, ui::ReportListView::kFormatLeft},
        {"MAC", 130, ui::ReportListView::kFormatLeft},        {"IP Address", 100, ui::ReportListView::kFormatLeft},
        {"TCP Port", 70, ui::ReportListView::kFormatLeft},    {"ManuFactory", 100, ui::ReportListView::kFormatLeft},
    };
    list->SetColumns(kColumns, [&c](const std::string& text) { return c.T(text); });
  }
  // The sockets open here; nothing is sent before "IP Search".
  socket_.Start([this](int source, uint32_t sender, const uint8_t* bytes, size_t size) {
    OnAnswer(source, sender, bytes, size);
  });
  // Search is offered only when the sockets did open; OnSearch tests the same again, since it can
  // also be called directly.
  EnableItem(kSearch, socket_.Started());
}

void CRemoteDevicePage::Load() {
  Initialise();
  // Needed before FillChannels, which numbers the remote channels after the device's own: with 4
  // own channels the first entry is listed as channel 5.
  if (CCfgManager* m = Context().manager) base_ = std::max(0, m->GetChannelCount());
  loaded_ = ReadRecords(CParamTaskDlg::kGet);
  if (loaded_) FillChannels(0);
  SetChanged(false);
  ShowLoaded();
}

// Both records are zeroed first, so a failed read leaves nothing of the former contents. The
// result follows the device record alone: without the buffers the page still works, and
// buffersRead_ keeps them out of the next save.
bool CRemoteDevicePage::ReadRecords(int kind) {
  model_.record = devproto::layout::remote::RemoteDeviceRecord{};
  model_.buffers = devproto::layout::remote::DecodeBufferRecord{};
  int32_t remoteRead = 0, buffersRead = 0;
  const PageContext& c = Context();
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(kind, kRemoteCommand, &remoteRead, RecordBytes(), -1);
    batch.AddTask(kind, kBufferCommand, &buffersRead, BufferBytes(), -1);
    c.runTasks(batch);
  }
  // The decode buffers go back only when they were read: zeros would replace the device's.
  buffersRead_ = buffersRead != 0;
  if (remoteRead == 0) {
    auto* channels = Item<QComboBox>(kChannel);
    channels->clear();
    // With no entry shown, the channel, model, pick and save handlers return early and cannot
    // write the empty form into the zeroed record.
    shown_ = -1;
    for (int id : kFormIds) EnableItem(id, false);
    EnableItem(kModel, false);
  }
  return remoteRead != 0;
}

// Lists the channels first and "All" after them, so "All" has the index Listed(), which the code
// expects AllIndex() to match. With 4 channels the valid selections are 0 to 4, and anything else
// falls back to 0. With no channels listed, index 0 is "All" itself.
void CRemoteDevicePage::FillChannels(int select, bool keepAll) {
  const PageContext& c = Context();
  auto* channels = Item<QComboBox>(kChannel);
  // Clearing and filling the box changes its current index. Without the blocker OnChannelChange
  // could run halfway through and store the old form into records that have just been read anew.
  const QSignalBlocker quiet(channels);
  channels->clear();
  const int listed = model_.Listed();
  for (int i = 0; i < listed; ++i) {
    channels->addItem(QString::fromStdString(c.T("Channel") + " " + Number(base_ + i + 1)));
  }
  channels->addItem(QString::fromStdString(c.T("All")));
  for (int id : kFormIds) EnableItem(id, true);
  if (select < 0 || select > listed) select = 0;
  channels->setCurrentIndex(select);
  shown_ = -1;
  // Starts the "All" form without a channel to begin from. OnModelChange passes keepAll because it
  // has just stored what was typed for "All", and this call would start that form over.
  if (select == model_.AllIndex() && !keepAll) model_.StartAll(-1);
  ShowEntry(select);
}

// Fills the form from one entry. Values a box cannot show leave it without a selection, and
// FormFromControls then keeps the stored value, so looking at an entry and leaving it does not
// alter them.
void CRemoteDevicePage::ShowEntry(int index) {
  shown_ = index;
  const remote::RemoteForm form = model_.FormOf(index);
  const bool choosable = model_.ModelChoosable(index);
  // An entry without a choice of model shows the first item in a disabled box. FormFromControls
  // skips the box in that case, so this item does not reach the record.
  SetCurSel(kModel, choosable ? form.modelClass : 0);
  EnableItem(kModel, choosable);
  // Setting the texts can raise edit changes; the flag keeps LimitAccountText from answering them
  // while the entry is being shown.
  limiting_ = true;
  RemoteDeviceFields().Show(*this, form);
  limiting_ = false;
  if (form.manufacturer >= 0 && form.manufacturer < devproto::layout::remote::kManufacturerCodes &&
      codeIndex_[static_cast<size_t>(form.manufacturer)] >= 0) {
    SetCurSel(kManufacturer, codeIndex_[static_cast<size_t>(form.manufacturer)]);
  } else {
    SetCurSel(kManufacturer, -1);
  }
  // The box has one item, for type 0. Another type shows as no selection.
  SetCurSel(kDeviceType, form.deviceType == 0 ? 0 : -1);
  const remote::BufferRange range = model_.RangeOf(index);
  char text[64];
  std::snprintf(text, sizeof text, "%d~%d %s", range.low, range.high, Context().T("ms").c_str());
  SetItemText(kRange, text);
}

// Starts from the stored entry and lays the controls over it, so whatever the form does not offer
// is carried along unchanged.
remote::RemoteForm CRemoteDevicePage::FormFromControls() const {
  remote::RemoteForm form = model_.FormOf(shown_);
  // What a value that is no number reads as.
  form.port = -1;
  form.remoteChannel = 0;
  form.bufferMs = model_.RangeOf(shown_).low - 1;
  RemoteDeviceFields().Read(*this, form);
  if (const auto* manufacturers = Item<QComboBox>(kManufacturer); manufacturers && manufacturers->currentIndex() >= 0)
    form.manufacturer = manufacturers->currentData().toInt();
  if (GetCurSel(kDeviceType) >= 0) form.deviceType = GetCurSel(kDeviceType);
  if (model_.ModelChoosable(shown_) && GetCurSel(kModel) >= 0) form.modelClass = GetCurSel(kModel);
  return form;
}

// Fills form even when it returns false, so callers store it only on true. One problem is reported
// at a time, with the limits Validate gave. A result other than the port or the remote channel is
// reported against the buffer time, so a new kind of result needs its own branch here.
bool CRemoteDevicePage::CheckForm(int index, remote::RemoteForm& form) {
  form = FormFromControls();
  const remote::RemoteDeviceModel::Check check = model_.Validate(index, form);
  if (check.result == remote::RemoteDeviceModel::Result::Ok) return true;
  ui::FieldError error;
  error.problem = ui::FieldProblem::OutOfRange;
  error.id = check.result == remote::RemoteDeviceModel::Result::PortOutOfRange            ? kPort
             : check.result == remote::RemoteDeviceModel::Result::RemoteChannelOutOfRange ? kRemoteChannel
                                                                                          : kBuffer;
  error.min = Number(check.low);
  error.max = Number(check.high);
  ui::ModalMessageBox(this, ui::FieldErrorText(error, [this](const std::string& s) { return Context().T(s); }), "",
                      platform::MB_OK | platform::MB_ICONEXCLAMATION);
  return false;
}

void CRemoteDevicePage::OnChannelChange() {
  const int selected = GetCurSel(kChannel);
  // An index equal to shown_ means the entry is already in the form; going on would show the
  // stored values over what has been typed.
  if (selected < 0 || selected == shown_) return;
  if (shown_ >= 0) {
    remote::RemoteForm form;
    if (!CheckForm(shown_, form)) {
      // The values stay where they were typed.
      const QSignalBlocker quiet(Item<QComboBox>(kChannel));
      SetCurSel(kChannel, shown_);
      return;
    }
    model_.Store(shown_, form);
  }
  // Comes after Store, so that an "All" form started from the entry just left can see what was
  // typed there.
  if (model_.IsAll(selected)) model_.StartAll(shown_);
  ShowEntry(selected);
}

// The form is checked and stored before the class changes, because FillChannels shows the entry
// again from the model and would lose unsaved typing.
void CRemoteDevicePage::OnModelChange() {
  if (shown_ < 0 || !model_.ModelChoosable(shown_)) return;
  const int chosen = GetCurSel(kModel);
  if (chosen < 0) return;
  remote::RemoteForm form;
  if (!CheckForm(shown_, form)) return;
  // Taken before the class changes, as the index of "All" moves with the list. If 8 listed
  // channels became 4, "All" would go from 8 to 4, and shown_, still 8, would no longer match it.
  const bool wasAll = model_.IsAll(shown_);
  model_.Store(shown_, form);
  model_.SetModelClass(shown_, chosen);
  // The list may be shorter now; "All" keeps its own form.
  FillChannels(wasAll ? model_.AllIndex() : (shown_ < model_.Listed() ? shown_ : 0), true);
}

// Starts afresh: the cameras and the rows are dropped before anything is sent, so row numbers
// begin at 1 again. Two requests go out because each source has its own request and its own reply
// format, told apart by the source number.
void CRemoteDevicePage::OnSearch() {
  if (!manufacturersRead_ || !socket_.Started()) return;
  found_.Clear();
  if (auto* list = Item<ui::ReportListView>(kList)) list->DeleteAllItems();
  const std::vector<uint8_t> own = remote::OwnSearchRequest();
  const std::vector<uint8_t> aebell = remote::AebellSearchRequest();
  socket_.Send(remote::kOwnSource, own.data(), own.size());
  socket_.Send(remote::kAebellSource, aebell.data(), aebell.size());
}

// Called by the socket, so it leaves the widgets alone and hands the camera to found_. A reply
// that does not parse, or that found_ does not take, is dropped without a message.
void CRemoteDevicePage::OnAnswer(int source, uint32_t sender, const uint8_t* bytes, size_t size) {
  const std::optional<remote::FoundCamera> camera = remote::ParseSearchReply(source, bytes, size);
  if (!camera) return;
  const std::optional<remote::CCameraList::Added> added = found_.Add(*camera, sender);
  // One queued call at a time takes what has come; a call still queued when the page goes is
  // dropped with it.
  if (added && added->wake) QMetaObject::invokeMethod(this, [this] { ShowFound(); }, Qt::QueuedConnection);
}

// Takes at most kRowsPerTurn cameras and queues itself again while more wait. For 600 cameras that
// is 256, 256 and 88 rows, and the event loop can handle input in between.
void CRemoteDevicePage::ShowFound() {
  bool more = false;
  const std::vector<remote::FoundCamera> batch = found_.TakeUnshown(kRowsPerTurn, &more);
  auto* list = Item<ui::ReportListView>(kList);
  if (list && !batch.empty()) {
    list->setUpdatesEnabled(false);
    // The row count before the batch is also the index of its first new row.
    const int first = list->GetItemCount();
    for (const remote::FoundCamera& camera : batch) {
      const int row = list->InsertItem(list->GetItemCount(), Number(list->GetItemCount() + 1));
      list->SetItemText(row, 1, Utf8TruncateBytes(camera.name, 16));
      list->SetItemText(row, 2, Utf8TruncateBytes(camera.mac, 17));
      list->SetItemText(row, 3, camera.addressText);
      list->SetItemText(row, 4, Number(camera.port));
      // Index 1 is the AEBell source and 0 the own one; OnPick uses the same mapping, so both have
      // to change together.
      list->SetItemText(row, 5, Context().T(kManufacturers[camera.source == remote::kAebellSource ? 1 : 0]));
    }
    list->WidenColumnsToTexts(1, first);
    list->SetItemSelected(list->GetItemCount() - 1, true);
    list->setUpdatesEnabled(true);
  }
  if (more) QMetaObject::invokeMethod(this, [this] { ShowFound(); }, Qt::QueuedConnection);
}

// A row holds texts and no link to its camera, so the camera is looked up in found_ by address and
// port. These two columns are shown uncut, unlike the name and the MAC, so they can be compared.
// The first match is taken.
void CRemoteDevicePage::OnPick() {
  auto* list = Item<ui::ReportListView>(kList);
  const int row = list ? list->GetSelectionMark() : -1;
  if (row < 0 || shown_ < 0) return;
  const std::string address = list->GetItemText(row, 3);
  const std::string port = list->GetItemText(row, 4);
  std::optional<remote::FoundCamera> picked;
  for (size_t i = 0; i < found_.Size() && !picked; ++i) {
    std::optional<remote::FoundCamera> camera = found_.At(i);
    if (camera && camera->addressText == address && Number(camera->port) == port) picked = std::move(camera);
  }
  if (!picked) return;
  const int code = picked->source == remote::kAebellSource ? 1 : 0;
  // A manufacturer the device does not offer has no place in the box, and the selection stays as
  // it was.
  if (codeIndex_[static_cast<size_t>(code)] >= 0) SetCurSel(kManufacturer, codeIndex_[static_cast<size_t>(code)]);
  SetItemText(kAddress, picked->addressText);
  SetItemText(kPort, Number(picked->port));
  model_.Pick(shown_, *picked);
  SetChanged(true);
}

void CRemoteDevicePage::OnSave() {
  if (!loaded_ || shown_ < 0) return;
  // Without listed channels the "All" form has nowhere to go: the records go back as read.
  if (model_.Listed() > 0) {
    remote::RemoteForm form;
    if (!CheckForm(shown_, form)) return;
    model_.Store(shown_, form);
    // The "All" form is applied only when it is the entry shown at the time of saving. After
    // leaving it for a channel, a save writes that channel's form and the records as they stand.
    if (model_.IsAll(shown_)) model_.ApplyAll();
  }
  int32_t remoteSaved = 0, buffersSaved = 0;
  const PageContext& c = Context();
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kSave, kRemoteCommand, &remoteSaved, &model_.record, -1);
    if (buffersRead_) batch.AddTask(CParamTaskDlg::kSave, kBufferCommand, &buffersSaved, &model_.buffers, -1);
    c.runTasks(batch);
  }
  // The buffers count as failed only if they were sent. After a failure the changed mark is left
  // as it is and the model keeps the edits, so saving can be tried again.
  if (remoteSaved == 0 || (buffersRead_ && buffersSaved == 0)) {
    ShowOperationFailed();
  } else {
    SetChanged(false);
  }
  FillChannels(0);
}

// Reads again with the refresh task and drops unsaved edits, since ReadRecords overwrites the
// model. The manufacturers and the found cameras are left alone.
void CRemoteDevicePage::OnRefresh() {
  if (CCfgManager* m = Context().manager) base_ = std::max(0, m->GetChannelCount());
  loaded_ = ReadRecords(CParamTaskDlg::kRefresh);
  if (loaded_) FillChannels(0);
  SetChanged(false);
}

// Cuts the user name and password by bytes of UTF-8, which a limit in characters cannot do: an "é"
// is one character but two bytes. The flag keeps the change made by setText from entering here
// again.
void CRemoteDevicePage::LimitAccountText(int id) {
  if (limiting_) return;
  auto* edit = Item<QLineEdit>(id);
  if (!edit) return;
  const std::string text = edit->text().toStdString();
  const std::string cut = Utf8TruncateBytes(text, remote::kAccountBytes);
  if (cut == text) return;
  limiting_ = true;
  edit->setText(QString::fromStdString(cut));
  limiting_ = false;
}

void CRemoteDevicePage::OnCommand(int id, int code) {
  if (code == kSelChange) {
    if (id == kChannel) OnChannelChange();
    if (id == kModel) OnModelChange();
    return;
  }
  if (code == kEditChange) {
    if (id == kUser || id == kPassword) LimitAccountText(id);
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kSearch: OnSearch(); break;
    case kSave: OnSave(); break;
    case kRefresh: OnRefresh(); break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
