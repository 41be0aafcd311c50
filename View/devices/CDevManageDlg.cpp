/*
 * Edits the device lists of the operators: it shows the chosen operator's devices in a checkable
 * list, with a form for one device below it. Each operator's file is loaded by Refresh into a
 * CDeviceManager store; FillList and SetRow show the selected store, and OnOk saves the stores
 * while Cancel drops them. The list, form, mode and background probe handling come from the
 * COperatorListDlg base, to which this class supplies templates, rules and callbacks. Two shared
 * counters steer the flow: busy_ is raised while rows are refilled, and pending_ blocks searching,
 * OK and Delete while probes run. The search window is an optional helper made once and hidden
 * between uses.
 */
#include "View/devices/CDevManageDlg.h"

#include <QComboBox>
#include <array>
#include <utility>

#include "config/CClientConfig.h"
#include "core/CDeviceManager.h"
#include "core/IDevicesCore.h"
#include "ui/CSupperEdit.h"
#include "ui/ControlIds.h"
#include "ui/ControlUtils.h"
#include "ui/ListEditorKit.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {
namespace {

using ui::CtrlKind;
using ui::CtrlStyle;
using ManageDlg = CDevManageDlg;

// The id for a text that is not addressed again; only the "User:" label uses it.
constexpr int kStatic = 0xFFFF;
// These labels have ids of their own because the constructor hides or moves them together with
// their fields when DDNS is disabled.
constexpr int kTitleLabel = 1944, kDescLabel = 1945, kIpLabel = 1946, kPortLabel = 1947, kModelLabel = 1948,
              kTypeLabel = 1115, kUserLabel = 1949, kPasswordLabel = 1950, kConfirmLabel = 1951,
              kLoginTypeLabel = 1952, kDdnsIpLabel = 1941, kDdnsPortLabel = 1942, kDdnsNameLabel = 1943;

// Rows are placed relative to y0 and the action buttons relative to yb, so a block can be moved by
// changing one number. The buttons in a row are 50 wide and 56 apart, leaving gaps of 6.
ui::DialogTemplate MakeManageTemplate() {
  // Sized to the skin's 860 x 600 window with the dialog font.
  ui::DialogTemplate t;
  t.caption = "Device Manage";
  t.cx = 488;
  t.cy = 316;
  auto& c = t.controls;
  c.push_back({kStatic, CtrlKind::Static, "User:", 10, 24, 30, 10, 0});
  c.push_back({ManageDlg::kUserList, CtrlKind::ComboDropList, "", 42, 22, 160, 80, 0});
  c.push_back({ManageDlg::kSearch, CtrlKind::PushButton, "Search Device", 212, 21, 80, 14, 0});
  c.push_back({ManageDlg::kDeviceList, CtrlKind::ReportList, "", 10, 40, 468, 108, CtrlStyle::CheckBoxes});
  // Left column: title, description and the DDNS group.
  const int y0 = 156;
  using listeditor::AddFields;
  AddFields(t, {10, y0, 40, 42, 118, 16}, {{kTitleLabel, "Title:", ManageDlg::kTitle}, {kDescLabel, "Desc:", ManageDlg::kDesc}});
  c.push_back({ManageDlg::kDdnsGroup, CtrlKind::GroupBox, "DDNS Service Info", 10, y0 + 32, 162, 88, 0});
  c.push_back({ManageDlg::kUseDdns, CtrlKind::CheckBox, "Use DDNS", 16, y0 + 44, 100, 12, 0});
  c.push_back({kDdnsIpLabel, CtrlKind::Static, "IP:", 16, y0 + 62, 60, 10, 0});
  c.push_back({ManageDlg::kDdnsIp, CtrlKind::Edit, "", 78, y0 + 60, 88, 12, 0});
  c.push_back({kDdnsPortLabel, CtrlKind::Static, "Port:", 16, y0 + 77, 60, 10, 0});
  c.push_back({ManageDlg::kDdnsPort, CtrlKind::Edit, "7070", 78, y0 + 75, 40, 12, 0});
  c.push_back({kDdnsNameLabel, CtrlKind::Static, "DDNS Device Name:", 16, y0 + 92, 150, 10, 0});
  c.push_back({ManageDlg::kDdnsName, CtrlKind::Edit, "", 78, y0 + 104, 88, 12, 0});
  // Middle column: address, model, type, user and the channel count.
  const int x1 = 176;
  AddFields(t, {x1, y0, 54, 54, 94, 16},
            {{kIpLabel, "IP:", ManageDlg::kIp, 0, "", CtrlKind::Edit, 12, 52},
             {kPortLabel, "Port:", ManageDlg::kPort},
             {kModelLabel, "Model:", ManageDlg::kModel, 0, "", CtrlKind::ComboDropList, 80},
             {kTypeLabel, "Type:", ManageDlg::kType, 0, "", CtrlKind::ComboDropList, 100},
             {kUserLabel, "User:", ManageDlg::kUser},
             {ManageDlg::kChannelCountLabel, "Channel Count:", ManageDlg::kChannelCount, 0, "4"}});
  // Right column: password, login type and the card serial number.
  AddFields(t, {328, y0, 66, 68, 82, 16},
            {{kPasswordLabel, "PassWord:", ManageDlg::kPassword, CtrlStyle::Password},
             {kConfirmLabel, "Confirm Password:", ManageDlg::kConfirm, CtrlStyle::Password},
             {kLoginTypeLabel, "Login Type:", ManageDlg::kLoginType, 0, "", CtrlKind::ComboDropList, 80},
             {ManageDlg::kCardSnLabel, "Card SN:", ManageDlg::kCardSn}});
  // Buttons and the hint line.
  const int yb = 254;
  c.push_back({ManageDlg::kReset, CtrlKind::PushButton, "Reset", x1, yb, 50, 16, 0});
  c.push_back({ManageDlg::kAdd, CtrlKind::PushButton, "Add", x1 + 56, yb, 50, 16, 0});
  c.push_back({ManageDlg::kUpdate, CtrlKind::PushButton, "Update", x1 + 112, yb, 50, 16, 0});
  c.push_back({ManageDlg::kDelete, CtrlKind::PushButton, "Delete", x1 + 168, yb, 50, 16, 0});
  c.push_back({ManageDlg::kOk, CtrlKind::PushButton, "OK", 364, yb + 28, 54, 16, 0});
  c.push_back({ManageDlg::kCancel, CtrlKind::PushButton, "Cancel", 424, yb + 28, 54, 16, 0});
  c.push_back({ManageDlg::kHint, CtrlKind::Static, "", 10, yb + 32, 340, 10, CtrlStyle::NoTranslate});
  return t;
}

// The filtering edits.
using listeditor::kAddressChars;
using listeditor::kDigits;
using listeditor::kUserChars;
constexpr const char* kCardChars = "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-";
// Password and confirmation carry the same rule, so whatever can be typed in one can be typed in
// the other. A change to one must be made to both, or the two could no longer match.
constexpr std::array<listeditor::EditRule, 12> kEditRules{{
    {ManageDlg::kTitle, nullptr, "\"", 32, true, false},
    {ManageDlg::kDesc, nullptr, "\"", 256, true, false},
    {ManageDlg::kIp, kAddressChars, nullptr, 256, false, false},
    {ManageDlg::kPort, kDigits, nullptr, 5, false, false},
    {ManageDlg::kUser, kUserChars, nullptr, 8, false, false},
    {ManageDlg::kPassword, kUserChars, nullptr, 8, false, true},
    {ManageDlg::kConfirm, kUserChars, nullptr, 8, false, true},
    {ManageDlg::kDdnsIp, kAddressChars, nullptr, 256, false, false},
    {ManageDlg::kDdnsPort, kDigits, nullptr, 5, false, false},
    {ManageDlg::kDdnsName, kAddressChars, nullptr, 172, false, false},
    {ManageDlg::kCardSn, kCardChars, nullptr, 32, false, false},
    {ManageDlg::kChannelCount, kDigits, nullptr, 3, false, false},
}};

// The order is tied to SetRow, which passes eleven texts for the columns after "No.". Type comes
// before Model in both places.
constexpr std::array<ui::ReportListView::Column, 12> kManageColumns{{
    {"No.", 50, ui::ReportListView::kFormatRight},
    {"Title", 200, ui::ReportListView::kFormatLeft},
    {"Desc", 180, ui::ReportListView::kFormatLeft},
    {"IP", 80, ui::ReportListView::kFormatLeft},
    {"Port", 60, ui::ReportListView::kFormatRight},
    {"Type", 120, ui::ReportListView::kFormatLeft},
    {"Model", 120, ui::ReportListView::kFormatLeft},
    {"UserID", 100, ui::ReportListView::kFormatLeft},
    {"Use DDNS", 80, ui::ReportListView::kFormatLeft},
    {"DDNS IP", 80, ui::ReportListView::kFormatLeft},
    {"DDNS Port", 100, ui::ReportListView::kFormatLeft},
    {"DDNS Device Name", 136, ui::ReportListView::kFormatLeft},
}};

// The type combo is filled in this order, so its index i stands for kTypes[i].
constexpr std::array<const char*, 7> kTypes{"IPC", "DVR", "IPSD", "NVS", "SVR", "SVR_BS", "NVR"};
struct LoginTypeEntry {
  const char* text;
  int value;
};
// The value is kept apart from the text because it is not the combo's index: the second entry has
// index 1 but value 2, and there is no value 1.
constexpr std::array<LoginTypeEntry, 4> kLoginTypes{{
    {"NetWork Type TCP", 0}, {"Initiative Login", 2}, {"Group BroadCast", 3}, {"NetWork Type UDP", 4}}};

// Keyed by control id, so the order is free. OK, Cancel and the device list have no hint.
constexpr std::array<std::pair<int, const char*>, 22> kHints{{
    {ManageDlg::kUserList, "Please select user!"},
    {ManageDlg::kSearch, "Seach device!"},
    {ManageDlg::kTitle, "Please input device title!"},
    {ManageDlg::kDesc, "Please input device desc!"},
    {ManageDlg::kIp, "Please input device IP or domain information!"},
    {ManageDlg::kPort, "Please input device's port!"},
    {ManageDlg::kUseDdns, "Check this will login device by DDNS!"},
    {ManageDlg::kDdnsIp, "Please input DDNS server's IP or domain information!"},
    {ManageDlg::kDdnsName, "Please input DDNS device name!"},
    {ManageDlg::kDdnsPort, "Please input DDNS server's port!"},
    {ManageDlg::kUser, "Please input login device user ID!"},
    {ManageDlg::kPassword, "Please input login device password!"},
    {ManageDlg::kConfirm, "Please reinput login device password!"},
    {ManageDlg::kType, "Please select device type!"},
    {ManageDlg::kModel, "Please select device model!"},
    {ManageDlg::kLoginType, "Please device login mode!"},
    {ManageDlg::kCardSn, "Please input device card SN!"},
    {ManageDlg::kChannelCount, "Please input device channel count!"},
    {ManageDlg::kReset, "Clear all input information!"},
    {ManageDlg::kAdd, "Add device information!"},
    {ManageDlg::kUpdate, "Update device information!"},
    {ManageDlg::kDelete, "Delete device information!"},
}};

// Everything but Cancel and the close button waits for a probe.
constexpr std::array<int, 24> kBusyControls{
    ManageDlg::kUserList, ManageDlg::kSearch,   ManageDlg::kDeviceList, ManageDlg::kTitle,    ManageDlg::kDesc,    ManageDlg::kUseDdns,      ManageDlg::kDdnsIp, ManageDlg::kDdnsPort,
    ManageDlg::kDdnsName, ManageDlg::kIp,       ManageDlg::kPort,       ManageDlg::kModel,    ManageDlg::kType,    ManageDlg::kUser,         ManageDlg::kChannelCount,
    ManageDlg::kPassword, ManageDlg::kConfirm,  ManageDlg::kLoginType,  ManageDlg::kCardSn,   ManageDlg::kReset,   ManageDlg::kAdd,          ManageDlg::kUpdate, ManageDlg::kDelete,
    ManageDlg::kOk};

}  // namespace

// The controls are built before the search window is made, the defaults are set and the DDNS
// layout is applied, since those later steps look controls up by id.
CDevManageDlg::CDevManageDlg(IDevicesCore& core, CClientConfig& config, IDevManageHost& host,
                             SearchDlgMaker searchMaker, QWidget* parent)
    : COperatorListDlg(MakeManageTemplate(), config, {.workerName = "device probes", .cancelId = kCancel, .closeId = ids::devmanage::kClose}, parent), core_(core), host_(host) {
  setObjectName(QStringLiteral("CDevManageDlg"));
  DressSkin(skin_, config_.DevMge.MainSettings);
  skin_.title.SetText(Tr("Device Manage"));
  SetBusyControls(kBusyControls);
  BuildControls();
  // The maker may be empty or give null. The editor then works without searching: OnSearchDevice
  // does nothing and OnDeviceFound gives -1.
  if (searchMaker) search_ = searchMaker(this, *this);
  if (search_ && search_->Window()) search_->Window()->hide();
  ddnsDisabled_ = config_.DdnsDisable;
  // Manufacture type 1 uses port 4000, other types kDefaultDevicePort. The number goes both to the
  // edit's default text and, below, to form_.port, so the two start out equal.
  defaultPort_ = config_.SpecialSettings.ManufactureType == 1 ? 4000 : kDefaultDevicePort;
  if (auto* port = Item<CSupperEdit>(kPort)) port->SetDefaultText(std::to_string(defaultPort_));
  // With DDNS disabled its eight controls are hidden and the rest closes the space: everything in
  // the form moves right by 80, and the middle and right columns and the buttons also move up. A
  // new field or label has to join the matching list, or it stays behind.
  if (ddnsDisabled_ != 0) {
    for (int id : {kUseDdns, kDdnsGroup, kDdnsIp, kDdnsPort, kDdnsName, kDdnsIpLabel, kDdnsPortLabel, kDdnsNameLabel}) {
      ShowItem(id, false);
    }
    for (int id : {kTitleLabel, kTitle, kDesc, kDescLabel}) OffsetDlgItem(this, id, 80, 0);
    for (int id : {kIp, kIpLabel, kPort, kPortLabel, kModel, kModelLabel, kType, kTypeLabel, kUser, kUserLabel,
                   kChannelCount, kChannelCountLabel, kPassword, kPasswordLabel, kConfirm, kConfirmLabel, kLoginType,
                   kLoginTypeLabel, kCardSn, kCardSnLabel}) {
      OffsetDlgItem(this, id, 80, -23);
    }
    for (int id : {kReset, kAdd, kDelete, kUpdate}) OffsetDlgItem(this, id, 80, -10);
  }
  form_.port = defaultPort_;
  // Delete acts on ticked rows, and there are none yet; OnRowsChanged enables it later.
  EnableItem(kDelete, false);
  SetMode(kViewing);
}

// The worker is closed first, while the members its probes may use still exist. The search window
// goes next, while this object, which was given to it as its host, is still whole.
CDevManageDlg::~CDevManageDlg() {
  CloseWorker();
  search_.reset();
}

// The shared set-up of rules, columns and hints comes first, then the default texts and combo
// entries particular to this dialog. The defaults 7070 and 4 repeat the template's starting texts
// and should be changed together with them.
void CDevManageDlg::BuildControls() {
  SetUpControls(kEditRules, kManageColumns, kHints);
  if (auto* edit = Item<CSupperEdit>(kDdnsPort)) edit->SetDefaultText("7070");
  if (auto* edit = Item<CSupperEdit>(kChannelCount)) edit->SetDefaultText("4");

  if (auto* combo = Item<QComboBox>(kType)) {
    for (const char* type : kTypes) combo->addItem(QString::fromStdString(Tr(type)));
    combo->setCurrentIndex(0);
    FitComboDropWidth(combo);
  }
  if (auto* combo = Item<QComboBox>(kModel)) {
    combo->addItem(QString::fromStdString(Tr("2th version protocol")));
    combo->setCurrentIndex(0);
    FitComboDropWidth(combo);
  }
  if (auto* combo = Item<QComboBox>(kLoginType)) {
    // The login value travels with the entry as item data, so the stored number does not depend on
    // the entry's position or translation.
    for (const LoginTypeEntry& entry : kLoginTypes) combo->addItem(QString::fromStdString(Tr(entry.text)), entry.value);
    combo->setCurrentIndex(0);
    FitComboDropWidth(combo);
  }

}

// Returns at once when a load or refill is already running, so it cannot be re-entered through its
// own list changes. busy_ is a counter, so each raise needs its matching drop on every path out.
void CDevManageDlg::Refresh() {
  if (busy_ > 0) return;
  ++busy_;
  LoadOperators({
      .right = RIGHT_DEVICE_MANAGE,
      .current = core_.CurrentUser(),
      .listUsers = [this](std::vector<UserInfo>& users) { core_.ListUsers(users); },
      .ownFile = config_.DeviceFile,
      .fileName = "device.xml",
      .refusedLog = "device list editor: the logged-in operator may not manage devices",
      .label = [](const OperatorListFile& list, bool superOwn) {
        // The label is the user id with the name after it: id "op1" with name "Gate" reads "op1 -
        // Gate", and an empty name leaves just "op1". For the super user's own list a fixed,
        // translated name takes the place of the stored one.
        const std::string name = superOwn ? Tr("Super Manage User") : list.user.name;
        return name.empty() ? list.user.id : list.user.id + " - " + name;
      },
      .load = [this](const std::string& file) -> std::shared_ptr<void> {
        // Handed to the base as shared_ptr<void>. The deleter of the real type is kept in the
        // pointer, so the store is still destroyed properly when the base lets go of it.
        std::shared_ptr<CDeviceManager> store = NewStore();
        // Cleared before loading, so the list starts from the operator's file alone.
        store->Clear();
        store->LoadOrganization(file);
        return store;
      },
  });
  // Must follow LoadOperators, as it reads the store of the operator selected there.
  FillList();
  SetMode(kViewing);
  --busy_;
}

// The core's preparation and the device limit are applied before the store is handed out, so both
// are in force when the file is loaded into it. Stores for this editor should be made here and not
// directly.
std::unique_ptr<CDeviceManager> CDevManageDlg::NewStore() {
  auto store = std::make_unique<CDeviceManager>();
  core_.PrepareDeviceStore(*store);
  store->SetMaxDevices(config_.DevMaxCount);
  return store;
}

// Without a selected store no rows are added and the result is -1; 0 needs both a store and the
// list. Passing -1 as the row makes SetRow add a new one.
int CDevManageDlg::FillList() {
  CDeviceManager* store = SelectedStore();
  FillRows([this, store] {
    std::vector<DeviceInfo> records;
    if (store != nullptr) store->ListAllDevices(records);  // ascending id
    for (const DeviceInfo& record : records) SetRow(record, -1);
  });
  return store != nullptr && Rows() ? 0 : -1;
}

// Writes one record into a row keyed by its id, which FindRow uses later, and selects that row.
// The address stays blank for login type 2, "Initiative Login". The three DDNS cells are filled
// only when DDNS is in use: a record with useDdns 0 and port 7070 shows "No" and three empty
// cells. The type is translated, the model shown as stored.
void CDevManageDlg::SetRow(const DeviceInfo& record, int row) {
  const bool ddns = record.useDdns != 0;
  SelectRow(PutRow(row, record.id,
                   {GetText(record.title), GetText(record.desc),
                    record.loginType == 2 ? std::string() : GetText(record.ip), std::to_string(record.port),
                    Tr(GetText(record.type)), GetText(record.model), GetText(record.user), Tr(ddns ? "Yes" : "No"),
                    ddns ? GetText(record.ddnsIp) : std::string(), ddns ? std::to_string(record.ddnsPort) : std::string(),
                    ddns ? GetText(record.ddnsDevName) : std::string()}));
}

// Delete is set after SetMode so that this rule has the last word: at least one ticked row and no
// probe running.
void CDevManageDlg::OnRowsChanged() {
  SetMode(kViewing);
  EnableItem(kDelete, ticked_ > 0 && pending_ == 0);
}

// The dropped value is either a device id or an id times 10000 plus a remainder. Values from
// 1001000 up are divided: 1230001 gives 1230 in the test and so id 123, while 123 is used as it
// is. Drops on no control or on the user list are ignored. An id without a row leaves the
// selection alone, and the selected device is shown again.
void CDevManageDlg::OnDropItem(intptr_t wParam, int targetId) {
  int id = static_cast<int>(wParam);
  if (wParam / 1000 > 1000) id = static_cast<int>(wParam / 10000);
  if (targetId == 0 || targetId == kUserList) return;
  const int row = FindRow(id);
  if (row >= 0) SelectRow(row);
  ShowSelectedDevice();
}

int CDevManageDlg::OnDeviceFound() { return search_ ? search_->OnDeviceFound() : -1; }

// Refused while probes run. The old selection is reset before the new search starts, and the
// window is then shown over this one.
void CDevManageDlg::OnSearchDevice() {
  if (!search_ || pending_ > 0) return;
  SetMode(kViewing);
  search_->ResetSelectAll();
  search_->StartSearch();
  if (QWidget* window = search_->Window()) {
    window->show();
    window->raise();
    // Puts the middle of the search window on the middle of the editor: with the editor's centre
    // at 430,300, a window of 400 x 200 has its own centre at 199,99 and goes to 231,201.
    window->move(geometry().center() - window->rect().center());
  }
}

// Waits for probes to finish, as their results may still change the stores. The search window is
// closed before saving, and the stores are released only after SaveAll has succeeded, because it
// reads them.
void CDevManageDlg::OnOk() {
  if (pending_ > 0) return;
  SetMode(kViewing);
  if (search_ && search_->Window() && search_->Window()->isVisible()) search_->Close();
  if (SaveAll() != 0) return;  // the failure was shown; the editor stays with its stores
  ReleaseOperators();
  EndDialog(platform::IDOK);
}

// Unlike OnOk this does not wait for probes, so the operator can leave while a device is slow to
// answer. The stores are released unsaved.
void CDevManageDlg::OnBnClickedExit() {
  if (search_ && search_->Window() && search_->Window()->isVisible()) search_->Close();
  ReleaseOperators();
  EndDialog(platform::IDCANCEL);
}

// Shows the newly chosen operator's store. busy_ is raised so that a Refresh set off by the list
// changes returns at once.
void CDevManageDlg::OnUserChosen() {
  ++busy_;
  FillList();
  SetMode(kViewing);
  --busy_;
}

// Both the id and the notification code must match; other notifications of the same controls, and
// all other commands such as Add or OK, go to the base. Login type and the DDNS box are handled
// here because they decide which fields apply.
void CDevManageDlg::OnCommand(int id, int code) {
  if ((id == kLoginType && code == kSelChange) || (id == kUseDdns && code == kClicked)) {
    UpdateLoginControls();
  } else if (id == kSearch && code == kClicked) {
    OnSearchDevice();
  } else {
    COperatorListDlg::OnCommand(id, code);
  }
}

// The order matters: ApplyMode sets the controls for the present mode, then UpdateLoginControls
// adjusts those that depend on login type and DDNS. The other way round, the mode could undo that
// adjustment.
void CDevManageDlg::OnFormIdle() {
  ApplyMode();
  UpdateLoginControls();
}

}  // namespace tavix
