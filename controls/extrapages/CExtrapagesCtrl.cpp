// The extended pages control's shell: construction and end, the host's callbacks and the
// device-call queue, the page table, the dispatch table and the registration entry points.
#include "controls/extrapages/CExtrapagesCtrl.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <atomic>
#include <cstring>

#include "controls/extrapages/CInterPageDlg.h"
#include "controls/extrapages/ExtrapagesIds.h"
#include "controls/extrapages/pages/PageMakers.h"
#include "platform/MessageBox.h"
#include "platform/ObjectHandles.h"
#include "platform/ThreadCheck.h"
#include "platform/com/ControlLibrary.h"
#include "ui/kit/ModalService.h"

namespace tavix::extrapages {

namespace {

// Controls now between constructor and destructor. LiveInstances reads it without a thread check,
// so it is atomic.
std::atomic<int> g_live{0};

// Asks each group's maker in turn and takes the first page offered. A row not marked built, or one
// that no maker takes, gives null, which GetWndInterDlg reports as 0.
CInterPageDlg* MakePage(const PageType& row, CExtrapagesCtrl* control) {
  if (row.built) {
    if (CInterPageDlg* page = MakeRegistrationPage(row, control)) return page;
    if (CInterPageDlg* page = MakeAccessRecordPage(row, control)) return page;
    if (CInterPageDlg* page = MakeLinkagePage(row, control)) return page;
    if (CInterPageDlg* page = MakeCapturePage(row, control)) return page;
    if (CInterPageDlg* page = MakeNetFunctionPage(row, control)) return page;
    if (CInterPageDlg* page = MakeWirelessPage(row, control)) return page;
    if (CInterPageDlg* page = MakeDeviceFunctionPage(row, control)) return page;
  }
  return nullptr;
}

}  // namespace

CExtrapagesCtrl::CExtrapagesCtrl(QWidget* parent) : QWidget(parent) {
  ++g_live;
  setObjectName(QStringLiteral("ExtrapagesCtrl"));
  // A control paints its own ground, so its pages' texts never stand on a host's skin.
  setAutoFillBackground(true);
}

// The call queue is closed first, while the store and the pages still exist. Pages are deleted
// here because the QWidget destructor would delete remaining children only after this class's
// members are gone. DeleteDvrData asserts the UI thread, so the control must end there too.
CExtrapagesCtrl::~CExtrapagesCtrl() {
  calls_.Close();
  DeleteDvrData();
  for (QPointer<CInterPageDlg>& page : pages_) {
    // The QPointer is null if the page was already destroyed elsewhere, and deleting null does
    // nothing.
    delete page.data();
    page = nullptr;
  }
  --g_live;
}

int CExtrapagesCtrl::LiveInstances() { return g_live.load(); }

// Draws nothing, because Qt fills the background before this call when autoFillBackground is set.
void CExtrapagesCtrl::paintEvent(QPaintEvent*) {}

bool CExtrapagesCtrl::event(QEvent* event) {
  // An event held here never reaches QWidget, whose handling of a deferred delete would destroy
  // the control. RunDeviceCall counts its waits in the same object.
  if (waits_.HoldDelete(event)) return true;
  return QWidget::event(event);
}

// ---- host callbacks ----

void CExtrapagesCtrl::RegisterGetParmBackCall(const ParmCallbackRecord& record) {
  TAVIX_ASSERT_UI_THREAD();
  host_.SetGet(record);
}

void CExtrapagesCtrl::RegisterSaveParmBackcall(const ParmCallbackRecord& record) {
  TAVIX_ASSERT_UI_THREAD();
  host_.SetSave(record);
}

void CExtrapagesCtrl::RegisterGetConfigValue(const ConfigValueRecord& record) {
  TAVIX_ASSERT_UI_THREAD();
  host_.SetConfigValue(record);
}

// A wait that ends without a result gives 0, the value callers already take as failure.
int32_t CExtrapagesCtrl::RunDeviceCall(std::function<int32_t()> call) {
  return waits_.Counted([this, &call] { return configkit::WaitInputHeld(calls_, std::move(call)).value_or(0); });
}

// The lambda works on its own copy of the record, so registering another callback during the wait
// does not affect this call. The buffer is captured as a bare pointer and must live until the
// return.
int32_t CExtrapagesCtrl::GetParm(int32_t command, int32_t channel, void* buffer, int32_t size) {
  const ParmCallbackRecord call = host_.Get();
  if (!call.callback || !buffer || size <= 0) return 0;
  return RunDeviceCall([call, command, channel, buffer, size] {
    return call.callback(command, channel, buffer, size, call.user, 0, 0);
  });
}

// Calls the host directly on the calling thread, past the queue and the counted wait. Only the
// callback is checked; buffer and size go on as given.
int32_t CExtrapagesCtrl::GetParmNow(int32_t command, int32_t channel, void* buffer, int32_t size) {
  const ParmCallbackRecord call = host_.Get();
  if (!call.callback) return 0;
  return call.callback(command, channel, buffer, size, call.user, 0, 0);
}

int32_t CExtrapagesCtrl::SaveParm(int32_t command, int32_t channel, void* buffer, int32_t size) {
  const ParmCallbackRecord call = host_.Save();
  if (!call.callback || !buffer || size <= 0) return 0;
  const int32_t result = RunDeviceCall([call, command, channel, buffer, size] {
    return call.callback(command, channel, buffer, size, call.user, 0, 0);
  });
  // Only a save that was tried shows the message; with no callback, a null buffer or a size of 0
  // the method has already returned 0 silently.
  if (result == 0) {
    ui::ModalMessageBox(this, Translate("Operation failed!"), Translate("Error!"),
                        platform::MB_OK | platform::MB_ICONINFORMATION);
  }
  return result;
}

// Asks the host once and keeps the answer. The block is stored only after a successful call, so a
// failure leaves nothing cached and the next call asks again. The pointer is valid until
// DeleteDvrData.
const uint8_t* CExtrapagesCtrl::GetSystemRecord() {
  if (systemRecord_) return systemRecord_->data();
  auto block = std::make_unique<std::vector<uint8_t>>(CInterCfgStore::kSystemSize, 0);
  if (GetParm(CInterCfgStore::kSystemCommand, -1, block->data(), CInterCfgStore::kSystemSize) == 0) return nullptr;
  systemRecord_ = std::move(block);
  return systemRecord_->data();
}

std::string CExtrapagesCtrl::GetConfigValue(const std::string& section, const std::string& key) {
  return host_.ConfigValue(section, key);
}

bool CExtrapagesCtrl::GetSwitch(const std::string& section, const std::string& key) {
  const std::string value = GetConfigValue(section, key);
  // atoi reads leading digits only, so "1" and "2x" are on, while "0", "on" and an empty value are
  // off.
  return !value.empty() && std::atoi(value.c_str()) != 0;
}

// ---- dispatch members ----

void CExtrapagesCtrl::SetLanguageIniFilePath(const std::string& path) {
  TAVIX_ASSERT_UI_THREAD();
  lang_.SetLanguagePath(path);
  for (const QPointer<CInterPageDlg>& page : pages_) {
    if (page) page->RequestRetranslate();
  }
}

void CExtrapagesCtrl::RefreshParm() {
  TAVIX_ASSERT_UI_THREAD();
  // Fetches only when no record is held; a fresh read needs DeleteDvrData first.
  GetSystemRecord();
}

void CExtrapagesCtrl::SetExParam(int32_t value) {
  TAVIX_ASSERT_UI_THREAD();
  exParam_ = value;
}

void CExtrapagesCtrl::DeleteDvrData() {
  TAVIX_ASSERT_UI_THREAD();
  store_.FreeAll();
  systemRecord_.reset();
}

CInterPageDlg* CExtrapagesCtrl::Page(int type) const {
  // Checked before the cast, which would turn a negative type into a huge index. Unlike
  // GetWndInterDlg, this never makes a page.
  if (type < 0 || type >= kPageSlots) return nullptr;
  return pages_[static_cast<size_t>(type)].data();
}

// Makes a page on first request and returns the same one afterwards. If that page is destroyed its
// QPointer turns null, and the next request makes a new one. Types out of range or without a row
// give 0.
int32_t CExtrapagesCtrl::GetWndInterDlg(int32_t type, int32_t /*parentWindow*/) {
  TAVIX_ASSERT_UI_THREAD();
  if (type < 0 || type >= kPageSlots) return 0;
  QPointer<CInterPageDlg>& slot = pages_[static_cast<size_t>(type)];
  if (slot) return platform::ObjectHandle(slot.data());
  const PageType* row = FindPageType(type);
  if (!row) return 0;
  CInterPageDlg* page = MakePage(*row, this);
  if (!page) return 0;
  // In Qt a child hidden explicitly stays hidden when its parent is shown, so the page waits for
  // its own show.
  page->hide();
  slot = page;
  return platform::ObjectHandle(page);
}

const ui::DispatchTable<CExtrapagesCtrl>& CExtrapagesCtrl::Dispatch() {
  using C = CExtrapagesCtrl;
  using ui::ArgLong;
  using ui::ArgText;
  using ui::ControlArgs;
  using ui::ControlValue;
  constexpr auto M = &ui::Method<C>;
  auto none = [](void (C::*member)()) {
    return [member](C& c, const ControlArgs&) -> ControlValue {
      (c.*member)();
      return {};
    };
  };
  // Built once, on the first call, and shared by all instances; the handlers therefore receive the
  // control as an argument and capture none.
  static const ui::DispatchTable<C> table{
      "extended pages control",
      {
          M(kRegisterGetParmBackCall, "RegisterGetParmBackCall", {"RegisterGetParmBackcall"},
            {ui::RecordArg<ParmCallbackRecord>()},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.RegisterGetParmBackCall(ui::ArgRecord<ParmCallbackRecord>(a, 0));
              return {};
            }),
          M(kRegisterSaveParmBackcall, "RegisterSaveParmBackcall", {"RegisterSaveParmBackCall"},
            {ui::RecordArg<ParmCallbackRecord>()},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.RegisterSaveParmBackcall(ui::ArgRecord<ParmCallbackRecord>(a, 0));
              return {};
            }),
          M(kSetLanguageIniFilePath, "SetLanguageIniFilePath", {}, {ui::kTextArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.SetLanguageIniFilePath(ArgText(a, 0));
              return {};
            }),
          M(kRefreshParm, "RefreshParm", {}, {}, none(&C::RefreshParm)),
          M(kSetExParam, "SetExParam", {}, {ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.SetExParam(ArgLong(a, 0));
              return {};
            }),
          M(kGetWndInterDlg, "GetWndInterDlg", {}, {ui::kLongArg, ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              return int64_t{c.GetWndInterDlg(ArgLong(a, 0), ArgLong(a, 1))};
            }),
          M(kDeleteDvrData, "DeleteDvrData", {}, {}, none(&C::DeleteDvrData)),
          M(kRegisterGetConfigValue, "RegisterGetConfigValue", {}, {ui::RecordArg<ConfigValueRecord>()},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.RegisterGetConfigValue(ui::ArgRecord<ConfigValueRecord>(a, 0));
              return {};
            }),
      }};
  return table;
}

}  // namespace tavix::extrapages

// ---- registration ----

TAVIX_CONTROL_LIBRARY_WITH_PAGE(tavix::extrapages, ui::DispatchControlClass<CExtrapagesCtrl>, "extended pages control")
