#include "View/devices/CDevManageDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidgetItem>
#include <algorithm>
#include <array>
#include <utility>

#include "config/CClientConfig.h"
#include "config/UserInfo.h"
#include "config/OperatorRights.h"
#include "core/CDeviceManager.h"
#include "core/IDevicesCore.h"
#include "platform/AppMessages.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "ui/CSupperEdit.h"
#include "ui/ControlIds.h"
#include "ui/ControlUtils.h"
#include "ui/ListEditorKit.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/FileUtils.h"
#include "ui/CCtrlColorChange.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using ui::CtrlKind;
using ui::CtrlStyle;
using D = CDevManageDlg;

constexpr int kStatic = 0xFFFF;
constexpr int kTitleLabel = 1944, kDescLabel = 1945, kIpLabel = 1946, kPortLabel = 1947, kModelLabel = 1948,
              kTypeLabel = 1115, kUserLabel = 1949, kPasswordLabel = 1950, kConfirmLabel = 1951,
              kLoginTypeLabel = 1952, kDdnsIpLabel = 1941, kDdnsPortLabel = 1942, kDdnsNameLabel = 1943;

ui::DialogTemplate MakeTemplate() {
  // Sized to the skin's 860 x 600 window with the dialog font.
  ui::DialogTemplate t;
  t.caption = "Device Manage";
  t.cx = 488;
  t.cy = 316;
  auto& c = t.controls;
  c.push_back({kStatic, CtrlKind::Static, "User:", 10, 24, 30, 10, 0});
  c.push_back({D::kUserList, CtrlKind::ComboDropList, "", 42, 22, 160, 80, 0});
  c.push_back({D::kSearch, CtrlKind::PushButton, "Search Device", 212, 21, 80, 14, 0});
  c.push_back({D::kDeviceList, CtrlKind::ReportList, "", 10, 40, 468, 108, CtrlStyle::CheckBoxes});
  // Left column: title, description and the DDNS group.
  const int y0 = 156;
  c.push_back({kTitleLabel, CtrlKind::Static, "Title:", 10, y0 + 2, 40, 10, 0});
  c.push_back({D::kTitle, CtrlKind::Edit, "", 52, y0, 118, 12, 0});
  c.push_back({kDescLabel, CtrlKind::Static, "Desc:", 10, y0 + 18, 40, 10, 0});
  c.push_back({D::kDesc, CtrlKind::Edit, "", 52, y0 + 16, 118, 12, 0});
  c.push_back({D::kDdnsGroup, CtrlKind::GroupBox, "DDNS Service Info", 10, y0 + 32, 162, 88, 0});
  c.push_back({D::kUseDdns, CtrlKind::CheckBox, "Use DDNS", 16, y0 + 44, 100, 12, 0});
  c.push_back({kDdnsIpLabel, CtrlKind::Static, "IP:", 16, y0 + 62, 60, 10, 0});
  c.push_back({D::kDdnsIp, CtrlKind::Edit, "", 78, y0 + 60, 88, 12, 0});
  c.push_back({kDdnsPortLabel, CtrlKind::Static, "Port:", 16, y0 + 77, 60, 10, 0});
  c.push_back({D::kDdnsPort, CtrlKind::Edit, "7070", 78, y0 + 75, 40, 12, 0});
  c.push_back({kDdnsNameLabel, CtrlKind::Static, "DDNS Device Name:", 16, y0 + 92, 150, 10, 0});
  c.push_back({D::kDdnsName, CtrlKind::Edit, "", 78, y0 + 104, 88, 12, 0});
  // Middle column: address, model, type, user and the channel count.
  const int x1 = 176;
  c.push_back({kIpLabel, CtrlKind::Static, "IP:", x1, y0 + 2, 52, 10, 0});
  c.push_back({D::kIp, CtrlKind::Edit, "", x1 + 54, y0, 94, 12, 0});
  c.push_back({kPortLabel, CtrlKind::Static, "Port:", x1, y0 + 18, 54, 10, 0});
  c.push_back({D::kPort, CtrlKind::Edit, "", x1 + 54, y0 + 16, 94, 12, 0});
  c.push_back({kModelLabel, CtrlKind::Static, "Model:", x1, y0 + 34, 54, 10, 0});
  c.push_back({D::kModel, CtrlKind::ComboDropList, "", x1 + 54, y0 + 32, 94, 80, 0});
  c.push_back({kTypeLabel, CtrlKind::Static, "Type:", x1, y0 + 50, 54, 10, 0});
  c.push_back({D::kType, CtrlKind::ComboDropList, "", x1 + 54, y0 + 48, 94, 100, 0});
  c.push_back({kUserLabel, CtrlKind::Static, "User:", x1, y0 + 66, 54, 10, 0});
  c.push_back({D::kUser, CtrlKind::Edit, "", x1 + 54, y0 + 64, 94, 12, 0});
  c.push_back({D::kChannelCountLabel, CtrlKind::Static, "Channel Count:", x1, y0 + 82, 54, 10, 0});
  c.push_back({D::kChannelCount, CtrlKind::Edit, "4", x1 + 54, y0 + 80, 94, 12, 0});
  // Right column: password, login type and the card serial number.
  const int x2 = 328;
  c.push_back({kPasswordLabel, CtrlKind::Static, "PassWord:", x2, y0 + 2, 66, 10, 0});
  c.push_back({D::kPassword, CtrlKind::Edit, "", x2 + 68, y0, 82, 12, CtrlStyle::Password});
  c.push_back({kConfirmLabel, CtrlKind::Static, "Confirm Password:", x2, y0 + 18, 66, 10, 0});
  c.push_back({D::kConfirm, CtrlKind::Edit, "", x2 + 68, y0 + 16, 82, 12, CtrlStyle::Password});
  c.push_back({kLoginTypeLabel, CtrlKind::Static, "Login Type:", x2, y0 + 34, 66, 10, 0});
  c.push_back({D::kLoginType, CtrlKind::ComboDropList, "", x2 + 68, y0 + 32, 82, 80, 0});
  c.push_back({D::kCardSnLabel, CtrlKind::Static, "Card SN:", x2, y0 + 50, 66, 10, 0});
  c.push_back({D::kCardSn, CtrlKind::Edit, "", x2 + 68, y0 + 48, 82, 12, 0});
  // Buttons and the hint line.
  const int yb = 254;
  c.push_back({D::kReset, CtrlKind::PushButton, "Reset", x1, yb, 50, 16, 0});
  c.push_back({D::kAdd, CtrlKind::PushButton, "Add", x1 + 56, yb, 50, 16, 0});
  c.push_back({D::kUpdate, CtrlKind::PushButton, "Update", x1 + 112, yb, 50, 16, 0});
  c.push_back({D::kDelete, CtrlKind::PushButton, "Delete", x1 + 168, yb, 50, 16, 0});
  c.push_back({D::kOk, CtrlKind::PushButton, "OK", 364, yb + 28, 54, 16, 0});
  c.push_back({D::kCancel, CtrlKind::PushButton, "Cancel", 424, yb + 28, 54, 16, 0});
  c.push_back({D::kHint, CtrlKind::Static, "", 10, yb + 32, 340, 10, CtrlStyle::NoTranslate});
  return t;
}

// The filtering edits.
using listeditor::kAddressChars;
using listeditor::kDigits;
using listeditor::kUserChars;
constexpr const char* kCardChars = "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-";
constexpr std::array<listeditor::EditRule, 12> kEditRules{{
    {D::kTitle, nullptr, "\"", 32, true, false},
    {D::kDesc, nullptr, "\"", 256, true, false},
    {D::kIp, kAddressChars, nullptr, 256, false, false},
    {D::kPort, kDigits, nullptr, 5, false, false},
    {D::kUser, kUserChars, nullptr, 8, false, false},
    {D::kPassword, kUserChars, nullptr, 8, false, true},
    {D::kConfirm, kUserChars, nullptr, 8, false, true},
    {D::kDdnsIp, kAddressChars, nullptr, 256, false, false},
    {D::kDdnsPort, kDigits, nullptr, 5, false, false},
    {D::kDdnsName, kAddressChars, nullptr, 172, false, false},
    {D::kCardSn, kCardChars, nullptr, 32, false, false},
    {D::kChannelCount, kDigits, nullptr, 3, false, false},
}};

constexpr std::array<ui::ReportListView::Column, 12> kColumns{{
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

constexpr std::array<const char*, 7> kTypes{"IPC", "DVR", "IPSD", "NVS", "SVR", "SVR_BS", "NVR"};
struct LoginTypeEntry {
  const char* text;
  int value;
};
constexpr std::array<LoginTypeEntry, 4> kLoginTypes{{
    {"NetWork Type TCP", 0}, {"Initiative Login", 2}, {"Group BroadCast", 3}, {"NetWork Type UDP", 4}}};

constexpr std::array<std::pair<int, const char*>, 22> kHints{{
    {D::kUserList, "Please select user!"},
    {D::kSearch, "Seach device!"},
    {D::kTitle, "Please input device title!"},
    {D::kDesc, "Please input device desc!"},
    {D::kIp, "Please input device IP or domain information!"},
    {D::kPort, "Please input device's port!"},
    {D::kUseDdns, "Check this will login device by DDNS!"},
    {D::kDdnsIp, "Please input DDNS server's IP or domain information!"},
    {D::kDdnsName, "Please input DDNS device name!"},
    {D::kDdnsPort, "Please input DDNS server's port!"},
    {D::kUser, "Please input login device user ID!"},
    {D::kPassword, "Please input login device password!"},
    {D::kConfirm, "Please reinput login device password!"},
    {D::kType, "Please select device type!"},
    {D::kModel, "Please select device model!"},
    {D::kLoginType, "Please device login mode!"},
    {D::kCardSn, "Please input device card SN!"},
    {D::kChannelCount, "Please input device channel count!"},
    {D::kReset, "Clear all input information!"},
    {D::kAdd, "Add device information!"},
    {D::kUpdate, "Update device information!"},
    {D::kDelete, "Delete device information!"},
}};

}  // namespace

CDevManageDlg::CDevManageDlg(IDevicesCore& core, CClientConfig& config, IDevManageHost& host,
                             SearchDlgMaker searchMaker, QWidget* parent)
    : CSkinDialog(MakeTemplate(), parent), core_(core), config_(config), host_(host) {
  setObjectName(QStringLiteral("CDevManageDlg"));
  const QSize wanted = size();
  BindSkin(skin_, config_.DevMge.MainSettings);
  resize(std::max(width(), wanted.width()), std::max(height(), wanted.height()));
  skin_.title.SetText(Tr("Device Manage"));
  SetDraggable(true);
  SetDragMargins(30, 10, 10, 10);
  BuildControls();
  passwords_.Attach(Item<QLineEdit>(kPassword), Item<QLineEdit>(kConfirm));
  if (searchMaker) search_ = searchMaker(this, *this);
  if (search_ && search_->Window()) search_->Window()->hide();
  ddnsDisabled_ = config_.DdnsDisable;
  defaultPort_ = config_.SpecialSettings.ManufactureType == 1 ? 4000 : kDefaultDevicePort;
  if (auto* port = Item<CSupperEdit>(kPort)) port->SetDefaultText(std::to_string(defaultPort_));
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
  EnableItem(kDelete, false);
  SetMode(kViewing);
}

CDevManageDlg::~CDevManageDlg() {
  ++generation_;
  probes_.Close();
  search_.reset();
  ReleaseUserStores();
}

void CDevManageDlg::BuildControls() {
  // The template's edits become filtering edits in their places.
  listeditor::PlaceEdits(*this, kEditRules, colours_, config_);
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
    for (const LoginTypeEntry& entry : kLoginTypes) combo->addItem(QString::fromStdString(Tr(entry.text)), entry.value);
    combo->setCurrentIndex(0);
    FitComboDropWidth(combo);
  }

  if (auto* list = Item<ui::ReportListView>(kDeviceList)) {
    list->SetColumns(kColumns, Tr);
    listeditor::PrepareList(*list, *this);
    connect(list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) { OnListItemChanged(item, column); });
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { OnListSelectionChanged(); });
    connect(list->header(), &QHeaderView::sectionDoubleClicked, this, [this](int section) {
      if (section == 0) ToggleSelectAll();
    });
  }

  listeditor::InstallHints(*this, prompt_, kHint, kHints);
}

bool CDevManageDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
    if (auto* control = qobject_cast<QWidget*>(watched)) prompt_.ShowFor(control);
  }
  return CSkinDialog::eventFilter(watched, event);
}

std::string CDevManageDlg::UserText(int entry) const {
  const auto* found = listeditor::EntryAt(entries_, entry);
  return found ? found->text : std::string();
}

CDeviceManager* CDevManageDlg::Store(int entry) const {
  const auto* found = listeditor::EntryAt(entries_, entry);
  return found ? found->store.get() : nullptr;
}

CDeviceManager* CDevManageDlg::SelectedStore() const { return Store(GetCurSel(kUserList)); }

int CDevManageDlg::RowCount() const { return listeditor::RowCount(Item<ui::ReportListView>(kDeviceList)); }

int CDevManageDlg::RowDeviceId(int row) const { return listeditor::RowId(Item<ui::ReportListView>(kDeviceList), row); }

void CDevManageDlg::Refresh() {
  if (busy_ > 0) return;
  ++busy_;
  ReloadUsers();
  FillList();
  SetMode(kViewing);
  --busy_;
}

void CDevManageDlg::ReleaseUserStores() {
  ++generation_;  // results of running probes are dropped
  if (probesPending_ > 0) {
    probesPending_ = 0;
    SetFormBusy(false);
  }
  entries_.clear();
  if (auto* combo = Item<QComboBox>(kUserList)) combo->clear();
}

std::unique_ptr<CDeviceManager> CDevManageDlg::NewStore() {
  auto store = std::make_unique<CDeviceManager>();
  core_.PrepareDeviceStore(*store);
  store->SetMaxDevices(config_.DevMaxCount);
  return store;
}

void CDevManageDlg::ReloadUsers() {
  auto* combo = Item<QComboBox>(kUserList);
  if (combo) combo->setUpdatesEnabled(false);
  ReleaseUserStores();
  auto addEntry = [this](const std::string& id, const std::string& name, const std::string& file) {
    UserEntry entry;
    entry.operatorId = id;
    entry.text = name.empty() ? id : id + " - " + name;
    entry.store = NewStore();
    entry.store->Clear();
    entry.store->LoadOrganization(file);  // a file that cannot be read leaves the store empty
    entries_.push_back(std::move(entry));
  };
  const UserInfo current = core_.CurrentUser();
  if (!HasRight(RIGHT_DEVICE_MANAGE)) {
    TAVIX_LOG_WARN("device list editor: the logged-in operator may not manage devices");
  } else {
    std::vector<UserInfo> users;
    if (IsSuperUserId(current.id, config_)) core_.ListUsers(users);
    for (const OperatorListFile& list :
         EditableOperatorLists(current, users, config_, config_.DeviceFile, "device.xml")) {
      const bool superOwn = list.own && IsSuperUserId(list.user.id, config_);
      addEntry(list.user.id, superOwn ? Tr("Super Manage User") : list.user.name, list.file);
    }
  }
  if (combo) {
    for (const UserEntry& entry : entries_) combo->addItem(QString::fromStdString(entry.text));
    combo->setCurrentIndex(entries_.empty() ? -1 : 0);
    combo->setEnabled(entries_.size() > 1);
    combo->setUpdatesEnabled(true);
  }
}

int CDevManageDlg::FillList() {
  CDeviceManager* store = SelectedStore();
  if (store == nullptr) {
    if (auto* list = Item<ui::ReportListView>(kDeviceList)) list->DeleteAllItems();
    return -1;
  }
  auto* list = Item<ui::ReportListView>(kDeviceList);
  if (!list) return -1;
  ++busy_;
  list->setUpdatesEnabled(false);
  list->DeleteAllItems();
  std::vector<DeviceInfo> records;
  store->ListAllDevices(records);  // ascending id
  for (const DeviceInfo& record : records) SetRow(record, -1);
  if (list->GetItemCount() > 0) SelectRow(0);
  checkedRows_ = 0;
  selectAll_ = 0;
  EnableItem(kDelete, false);
  list->setUpdatesEnabled(true);
  --busy_;
  return 0;
}

void CDevManageDlg::SetRow(const DeviceInfo& record, int row) {
  auto* list = Item<ui::ReportListView>(kDeviceList);
  if (!list) return;
  ++busy_;
  if (row < 0) {
    row = list->InsertItem(list->GetItemCount(), std::to_string(list->GetItemCount() + 1));
    list->SetItemData(row, record.id);
    list->SetCheck(row, false);
  }
  const bool ddns = record.useDdns != 0;
  list->SetItemText(row, 1, GetText(record.title));
  list->SetItemText(row, 2, GetText(record.desc));
  list->SetItemText(row, 3, record.loginType == 2 ? std::string() : GetText(record.ip));
  list->SetItemText(row, 4, std::to_string(record.port));
  list->SetItemText(row, 5, Tr(GetText(record.type)));
  list->SetItemText(row, 6, GetText(record.model));
  list->SetItemText(row, 7, GetText(record.user));
  list->SetItemText(row, 8, Tr(ddns ? "Yes" : "No"));
  list->SetItemText(row, 9, ddns ? GetText(record.ddnsIp) : std::string());
  list->SetItemText(row, 10, ddns ? std::to_string(record.ddnsPort) : std::string());
  list->SetItemText(row, 11, ddns ? GetText(record.ddnsDevName) : std::string());
  SelectRow(row);
  --busy_;
}

int CDevManageDlg::SelectedRow() const { return listeditor::SelectedRow(Item<ui::ReportListView>(kDeviceList)); }

int CDevManageDlg::FindRow(int deviceId) const {
  for (int row = 0; row < RowCount(); ++row) {
    if (RowDeviceId(row) == deviceId) return row;
  }
  return -1;
}

void CDevManageDlg::SelectRow(int row) {
  ++busy_;
  listeditor::SelectOnly(Item<ui::ReportListView>(kDeviceList), row);
  --busy_;
}

void CDevManageDlg::RecountChecked() { checkedRows_ = listeditor::TickedRows(Item<ui::ReportListView>(kDeviceList)); }

void CDevManageDlg::OnListItemChanged(QTreeWidgetItem* /*item*/, int column) {
  if (busy_ > 0 || column != 0) return;
  const int before = checkedRows_;
  RecountChecked();
  if (before == checkedRows_) return;  // a text change, not a check
  SetMode(kViewing);
  EnableItem(kDelete, checkedRows_ > 0 && probesPending_ == 0);
}

void CDevManageDlg::OnListSelectionChanged() {
  if (busy_ > 0) return;
  SetMode(kViewing);
  EnableItem(kDelete, checkedRows_ > 0 && probesPending_ == 0);
}

void CDevManageDlg::ToggleSelectAll() {
  auto* list = Item<ui::ReportListView>(kDeviceList);
  if (!list || list->GetItemCount() == 0 || probesPending_ > 0) return;
  selectAll_ = selectAll_ == 0 ? 1 : 0;
  ++busy_;
  list->setUpdatesEnabled(false);
  for (int row = 0; row < list->GetItemCount(); ++row) list->SetCheck(row, selectAll_ != 0);
  list->setUpdatesEnabled(true);
  --busy_;
  checkedRows_ = selectAll_ != 0 ? list->GetItemCount() : 0;
  EnableItem(kDelete, checkedRows_ > 0 && mode_ == kViewing);
}

void CDevManageDlg::OnUserChanged() {
  ++busy_;
  FillList();
  SetMode(kViewing);
  --busy_;
}

void CDevManageDlg::OnDropItem(intptr_t wParam, int targetId) {
  int id = static_cast<int>(wParam);
  if (wParam / 1000 > 1000) id = static_cast<int>(wParam / 10000);
  if (targetId == 0 || targetId == kUserList) return;
  const int row = FindRow(id);
  if (row >= 0) SelectRow(row);
  ShowSelectedDevice();
}

int CDevManageDlg::OnDeviceFound() { return search_ ? search_->OnDeviceFound() : -1; }

void CDevManageDlg::OnSearchDevice() {
  if (!search_ || probesPending_ > 0) return;
  SetMode(kViewing);
  search_->ResetSelectAll();
  search_->StartSearch();
  if (QWidget* window = search_->Window()) {
    window->show();
    window->raise();
    window->move(geometry().center() - window->rect().center());
  }
}

void CDevManageDlg::OnOk() {
  if (probesPending_ > 0) return;
  SetMode(kViewing);
  if (search_ && search_->Window() && search_->Window()->isVisible()) search_->Close();
  if (SaveAll() != 0) return;  // the failure was shown; the editor stays with its stores
  ReleaseUserStores();
  EndDialog(platform::IDOK);
}

void CDevManageDlg::OnBnClickedExit() {
  if (search_ && search_->Window() && search_->Window()->isVisible()) search_->Close();
  ReleaseUserStores();
  EndDialog(platform::IDCANCEL);
}

void CDevManageDlg::OnCommand(int id, int code) {
  if (id == kUserList && code == kSelChange) {
    OnUserChanged();
    return;
  }
  if ((id == kLoginType && code == kSelChange) || (id == kUseDdns && code == kClicked)) {
    UpdateLoginControls();
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kAdd: OnAdd(); break;
    case kUpdate: OnUpdate(); break;
    case kReset: OnReset(); break;
    case kDelete: OnDelete(); break;
    case kSearch: OnSearchDevice(); break;
    case kOk: OnOk(); break;
    case kCancel:
    case ids::devmanage::kClose: OnBnClickedExit(); break;
    default: break;
  }
}

void CDevManageDlg::ShowWarning(const std::string& text) {
  QWidget* focus = focusWidget();
  const bool allowed = platform::PopupsAllowed();
  platform::SetPopupsAllowed(false);
  ShowMessage(text, platform::MB_OK | platform::MB_ICONINFORMATION);
  platform::SetPopupsAllowed(allowed);
  if (focus) focus->setFocus();
}

void CDevManageDlg::Notice(const std::string& text) { host_.PopupNotice(Tr("Prompt:"), text); }

void CDevManageDlg::SetFormBusy(bool busy) {
  // Everything but Cancel and the close button waits for the probe.
  for (int id : {kUserList, kSearch, kDeviceList, kTitle, kDesc, kUseDdns, kDdnsIp, kDdnsPort, kDdnsName, kIp, kPort,
                 kModel, kType, kUser, kChannelCount, kPassword, kConfirm, kLoginType, kCardSn, kReset, kAdd,
                 kUpdate, kDelete, kOk}) {
    if (QWidget* widget = GetDlgItem(id)) widget->setEnabled(!busy);
  }
  if (!busy) {
    EnableItem(kUserList, entries_.size() > 1);
    ApplyMode();
    UpdateLoginControls();
  }
}

}  // namespace tavix
