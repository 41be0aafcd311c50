#include "View/decoders/CVORNManageDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidgetItem>
#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "core/HostProbe.h"
#include "core/IVornManageCore.h"
#include "platform/MessageBox.h"
#include "platform/Log.h"
#include "ui/CSupperEdit.h"
#include "ui/ControlUtils.h"
#include "ui/ListEditorKit.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/FileUtils.h"
#include "ui/CCtrlColorChange.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

// The decoder-server library logs in to a dotted IPv4 address only. True with the address
// to store: a dotted address as typed, or a host name's first IPv4 address. A text that is
// neither a dotted address nor a host name is not looked up.
bool LoginAddress(const std::string& typed, std::string& address) {
  in_addr parsed{};
  if (inet_pton(AF_INET, typed.c_str(), &parsed) == 1) {
    address = typed;
    return true;
  }
  if (typed.empty() || typed.size() > 253) return false;
  bool letter = false;
  for (size_t start = 0; start <= typed.size();) {
    const size_t dot = std::min(typed.find('.', start), typed.size());
    const std::string_view label(typed.data() + start, dot - start);
    start = dot + 1;
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (const char c : label) {
      const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (!alpha && !(c >= '0' && c <= '9') && c != '-') return false;
      letter = letter || alpha || c == '-';
    }
  }
  if (!letter) return false;  // digits and dots that are no address
  const std::vector<std::string> found = SystemHostProbe().Resolve(typed);
  if (found.empty()) return false;
  address = found.front();
  return true;
}

using ui::CtrlKind;
using ui::CtrlStyle;
using D = CVORNManageDlg;

constexpr int kStatic = 0xFFFF;

ui::DialogTemplate MakeTemplate() {
  // Sized to the skin's 920 x 600 window with the dialog font.
  ui::DialogTemplate t;
  t.caption = "VORN Manage";
  t.cx = 522;
  t.cy = 316;
  auto& c = t.controls;
  c.push_back({D::kManufacturer, CtrlKind::ComboDropList, "", 300, 22, 80, 60, 0});
  c.push_back({D::kType, CtrlKind::ComboDropList, "", 390, 22, 80, 60, 0});
  c.push_back({kStatic, CtrlKind::Static, "User:", 12, 24, 30, 10, 0});
  c.push_back({D::kUserList, CtrlKind::ComboDropList, "", 44, 22, 170, 80, 0});
  c.push_back({kStatic, CtrlKind::GroupBox, "Device Info List", 6, 38, 510, 122, 0});
  c.push_back({D::kServerList, CtrlKind::ReportList, "", 12, 50, 498, 104, CtrlStyle::CheckBoxes});
  c.push_back({kStatic, CtrlKind::GroupBox, "Device Information", 6, 164, 510, 98, 0});
  // Three columns of fields.
  const int y0 = 178, x0 = 14, x1 = 182, x2 = 352;
  c.push_back({kStatic, CtrlKind::Static, "Title:", x0, y0 + 2, 44, 10, 0});
  c.push_back({D::kTitle, CtrlKind::Edit, "", x0 + 46, y0, 110, 12, 0});
  c.push_back({kStatic, CtrlKind::Static, "Desc:", x0, y0 + 20, 44, 10, 0});
  c.push_back({D::kDesc, CtrlKind::Edit, "", x0 + 46, y0 + 18, 110, 12, 0});
  c.push_back({kStatic, CtrlKind::Static, "DisplayNum:", x0, y0 + 38, 44, 10, 0});
  c.push_back({D::kDisplayNum, CtrlKind::ComboDropList, "", x0 + 46, y0 + 36, 110, 120, 0});
  c.push_back({kStatic, CtrlKind::Static, "IP:", x1, y0 + 2, 44, 10, 0});
  c.push_back({D::kIp, CtrlKind::Edit, "", x1 + 46, y0, 110, 12, 0});
  c.push_back({kStatic, CtrlKind::Static, "Port:", x1, y0 + 20, 44, 10, 0});
  c.push_back({D::kPort, CtrlKind::Edit, "", x1 + 46, y0 + 18, 110, 12, 0});
  c.push_back({kStatic, CtrlKind::Static, "User:", x2, y0 + 2, 66, 10, 0});
  c.push_back({D::kUser, CtrlKind::Edit, "", x2 + 68, y0, 88, 12, 0});
  c.push_back({kStatic, CtrlKind::Static, "PassWord:", x2, y0 + 20, 66, 10, 0});
  c.push_back({D::kPassword, CtrlKind::Edit, "", x2 + 68, y0 + 18, 88, 12, CtrlStyle::Password});
  c.push_back({kStatic, CtrlKind::Static, "Confirm Password:", x2, y0 + 38, 66, 10, 0});
  c.push_back({D::kConfirm, CtrlKind::Edit, "", x2 + 68, y0 + 36, 88, 12, CtrlStyle::Password});
  const int yb = 238;
  c.push_back({D::kReset, CtrlKind::PushButton, "Reset", 236, yb, 52, 16, 0});
  c.push_back({D::kAdd, CtrlKind::PushButton, "Add", 294, yb, 52, 16, 0});
  c.push_back({D::kUpdate, CtrlKind::PushButton, "Update", 352, yb, 52, 16, 0});
  c.push_back({D::kDelete, CtrlKind::PushButton, "Delete", 410, yb, 52, 16, 0});
  c.push_back({D::kHint, CtrlKind::Static, "", 12, 292, 380, 10, CtrlStyle::NoTranslate});
  c.push_back({D::kOk, CtrlKind::PushButton, "OK", 400, 288, 54, 16, 0});
  c.push_back({D::kCancel, CtrlKind::PushButton, "Cancel", 460, 288, 54, 16, 0});
  return t;
}

using listeditor::kAddressChars;
using listeditor::kDigits;
using listeditor::kUserChars;
constexpr std::array<listeditor::EditRule, 7> kEditRules{{
    {D::kTitle, nullptr, nullptr, 32, true, false},
    {D::kDesc, nullptr, nullptr, 256, true, false},
    {D::kIp, kAddressChars, nullptr, 256, true, false},
    {D::kPort, kDigits, nullptr, 5, false, false},
    {D::kUser, kUserChars, nullptr, 32, false, false},
    {D::kPassword, kUserChars, nullptr, 32, false, true},
    {D::kConfirm, kUserChars, nullptr, 32, false, true},
}};

constexpr std::array<ui::ReportListView::Column, 7> kColumns{{
    {"No.", 50, ui::ReportListView::kFormatRight},
    {"Title", 200, ui::ReportListView::kFormatLeft},
    {"Desc", 200, ui::ReportListView::kFormatLeft},
    {"IP", 120, ui::ReportListView::kFormatLeft},
    {"Port", 80, ui::ReportListView::kFormatRight},
    {"UserID", 100, ui::ReportListView::kFormatLeft},
    {"DisplayNum", 100, ui::ReportListView::kFormatLeft},
}};

constexpr std::array<std::pair<int, const char*>, 13> kHints{{
    {D::kUserList, "Please select user!"},
    {D::kTitle, "Please input VORN title!"},
    {D::kDesc, "Please input VORN desc!"},
    {D::kIp, "Please input VORN IP or domain information!"},
    {D::kPort, "Please input connect VORN device port!"},
    {D::kUser, "Please input login VORN device user ID!"},
    {D::kPassword, "Please input login VORN device password!"},
    {D::kConfirm, "Please reinput login VORN device password!"},
    {D::kReset, "Clear all input information!"},
    {D::kAdd, "Add VORN device information!"},
    {D::kUpdate, "Update VORN device information!"},
    {D::kDelete, "Delete VORN device information!"},
    {D::kDisplayNum, "Please select display number!"},
}};

constexpr std::array<int, 7> kFormEdits{D::kTitle, D::kDesc, D::kIp, D::kPort, D::kUser, D::kPassword, D::kConfirm};

// A byte the decoder server's form body or its device info separates with.
bool HoldsSeparator(const std::string& text) {
  for (unsigned char c : text) {
    if (c == '&' || c == '=' || c == '@' || c == '$' || c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

std::string Format(const char* pattern, const std::string& a, int b, const std::string& c = {}, int d = 0) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, pattern, a.c_str(), b, c.c_str(), d);
  return buffer;
}

}  // namespace

CVORNManageDlg::CVORNManageDlg(IVornManageCore& core, CClientConfig& config, QWidget* parent)
    : CSkinDialog(MakeTemplate(), parent), core_(core), config_(config) {
  setObjectName(QStringLiteral("CVORNManageDlg"));
  const QSize wanted = size();
  BindSkin(skin_, config_.VornManage.MainSettings);
  resize(std::max(width(), wanted.width()), std::max(height(), wanted.height()));
  const std::string title = config_.VornManage.Title.Text.empty() ? "VORN Manage" : config_.VornManage.Title.Text;
  skin_.title.SetText(Tr(title));
  SetDraggable(true);
  SetDragMargins(30, 10, 10, 10);
  defaultPort_ = config_.SpecialSettings.ManufactureType == 1 ? 4000 : 37777;
  BuildControls();
  passwords_.Attach(Item<QLineEdit>(kPassword), Item<QLineEdit>(kConfirm));
  ClearForm();
  SetMode(kBrowsing);
}

CVORNManageDlg::~CVORNManageDlg() {
  ++generation_;
  worker_.Close();
}

void CVORNManageDlg::BuildControls() {
  listeditor::PlaceEdits(*this, kEditRules, colours_, config_);
  if (auto* port = Item<CSupperEdit>(kPort)) port->SetDefaultText(std::to_string(defaultPort_));

  if (auto* combo = Item<QComboBox>(kDisplayNum)) {
    for (int n = 1; n <= 8; ++n) combo->addItem(QString::number(n), n);
    combo->setCurrentIndex(0);
  }
  if (auto* combo = Item<QComboBox>(kManufacturer)) {
    combo->addItem(QString::fromStdString(Tr("Manufacturer1")));
    combo->setCurrentIndex(0);
  }
  if (auto* combo = Item<QComboBox>(kType)) {
    combo->addItem(QStringLiteral("VORN"));
    combo->setCurrentIndex(0);
  }
  ShowItem(kManufacturer, false);
  ShowItem(kType, false);

  if (auto* list = Item<ui::ReportListView>(kServerList)) {
    list->SetColumns(kColumns, Tr);
    listeditor::PrepareList(*list, *this);
    connect(list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
      OnListItemChanged(item, column);
    });
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] {
      if (busy_ == 0) OnListClicked();
    });
    connect(list->header(), &QHeaderView::sectionDoubleClicked, this, [this](int) { ToggleAllChecked(); });
  }

  listeditor::InstallHints(*this, prompt_, kHint, kHints);
}

bool CVORNManageDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
    if (auto* control = qobject_cast<QWidget*>(watched)) prompt_.ShowFor(control);
  }
  return CSkinDialog::eventFilter(watched, event);
}

// ---- lists ----

std::string CVORNManageDlg::UserText(int entry) const {
  const auto* found = listeditor::EntryAt(entries_, entry);
  return found ? found->text : std::string();
}

CVornServerMgr* CVORNManageDlg::List(int entry) const {
  const auto* found = listeditor::EntryAt(entries_, entry);
  return found ? found->list.get() : nullptr;
}

CVornServerMgr* CVORNManageDlg::ChosenList() const { return List(GetCurSel(kUserList)); }

int CVORNManageDlg::RowCount() const { return listeditor::RowCount(Item<ui::ReportListView>(kServerList)); }

int CVORNManageDlg::RowServerId(int row) const { return listeditor::RowId(Item<ui::ReportListView>(kServerList), row); }

void CVORNManageDlg::ReleaseLists() {
  ++generation_;  // results of calls still running are dropped
  if (pending_ > 0) {
    pending_ = 0;
    SetBusy(false);
  }
  entries_.clear();
  if (auto* combo = Item<QComboBox>(kUserList)) combo->clear();
}

void CVORNManageDlg::LoadServerList() {
  ++busy_;
  ReleaseLists();
  auto addEntry = [this](const std::string& id, const std::string& name, const std::string& file, bool own) {
    UserEntry entry;
    entry.operatorId = id;
    entry.text = id + " - " + name;
    entry.file = file;
    entry.own = own;
    entry.list = std::shared_ptr<CVornServerMgr>(core_.MakeServerList().release());
    entry.list->SetLimit(config_.DevMaxCount);
    entry.list->Load(file);  // a list that does not load stays empty and is not saved over
    entries_.push_back(std::move(entry));
  };
  const UserInfo current = core_.CurrentUser();
  bool others = false;
  if (current.id.empty() || !HasRight(RIGHT_VORN)) {
    TAVIX_LOG_WARN("decoder-server list: the logged-in operator may not manage decoder servers");
  } else {
    std::vector<UserInfo> users;
    if (IsSuperUserId(current.id, config_)) core_.ListUsers(users);
    for (const OperatorListFile& list : EditableOperatorLists(current, users, config_, config_.VornFile, "VORN.xml")) {
      const bool superOwn = list.own && IsSuperUserId(list.user.id, config_);
      addEntry(list.user.id, superOwn ? Tr("Super Manage User") : list.user.name, list.file, list.own);
      others = others || !list.own;
    }
  }
  if (auto* combo = Item<QComboBox>(kUserList)) {
    for (const UserEntry& entry : entries_) combo->addItem(QString::fromStdString(entry.text));
    combo->setCurrentIndex(entries_.empty() ? -1 : 0);
    combo->setEnabled(others);
  }
  --busy_;
  FillList();
}

void CVORNManageDlg::FillList() {
  auto* list = Item<ui::ReportListView>(kServerList);
  if (!list) return;
  ++busy_;
  list->DeleteAllItems();
  ClearForm();
  currentRow_ = -1;
  checkedRows_ = 0;
  allChecked_ = false;
  std::vector<VornServerInfo> servers;
  if (CVornServerMgr* chosen = ChosenList()) chosen->GetServers(servers);  // ascending id
  for (const VornServerInfo& server : servers) SetRow(server, -1);
  --busy_;
  SelectRow(0);
  if (RowCount() > 0) ShowRow(0);
  SetMode(kBrowsing);
}

void CVORNManageDlg::SetRow(const VornServerInfo& server, int row) {
  auto* list = Item<ui::ReportListView>(kServerList);
  if (!list) return;
  ++busy_;
  if (row < 0) {
    row = list->InsertItem(list->GetItemCount(), std::to_string(list->GetItemCount() + 1));
    list->SetItemData(row, server.id);
    list->SetCheck(row, false);
  }
  list->SetItemText(row, 1, server.title);
  list->SetItemText(row, 2, server.desc);
  list->SetItemText(row, 3, server.ip);
  list->SetItemText(row, 4, std::to_string(static_cast<unsigned>(server.port)));
  list->SetItemText(row, 5, server.user);
  list->SetItemText(row, 6, std::to_string(server.displayCount));
  --busy_;
}

int CVORNManageDlg::SelectedRow() const { return listeditor::SelectedRow(Item<ui::ReportListView>(kServerList)); }

void CVORNManageDlg::SelectRow(int row) {
  ++busy_;
  listeditor::SelectOnly(Item<ui::ReportListView>(kServerList), row);
  --busy_;
}

void CVORNManageDlg::OnListClicked() {
  const int row = SelectedRow();
  if (row < 0) {
    ClearForm();
    SetMode(kBrowsing);
    return;
  }
  ShowRow(row);
  SetMode(mode_);
}

void CVORNManageDlg::OnListItemChanged(QTreeWidgetItem* item, int column) {
  if (busy_ > 0 || column != 0 || item == nullptr) return;
  const int checked = listeditor::TickedRows(Item<ui::ReportListView>(kServerList));
  if (checked == checkedRows_) return;  // a text change, not a check
  checkedRows_ = checked;
  OnListClicked();
}

void CVORNManageDlg::ToggleAllChecked() {
  auto* list = Item<ui::ReportListView>(kServerList);
  if (!list || pending_ > 0) return;
  allChecked_ = !allChecked_;
  ++busy_;
  for (int row = 0; row < list->GetItemCount(); ++row) list->SetCheck(row, allChecked_);
  --busy_;
  checkedRows_ = allChecked_ ? list->GetItemCount() : 0;
  EnableItem(kDelete, checkedRows_ > 0 && mode_ == kBrowsing);
}

// ---- form ----

void CVORNManageDlg::ClearForm() {
  for (int id : kFormEdits) SetItemText(id, "");
  passwords_.Clear();
  SetItemText(kPort, std::to_string(defaultPort_));
  for (int id : {kManufacturer, kType, kDisplayNum}) {
    if (auto* combo = Item<QComboBox>(id)) combo->setCurrentIndex(0);
  }
}

void CVORNManageDlg::ShowRow(int row) {
  auto* list = Item<ui::ReportListView>(kServerList);
  if (!list || row < 0 || row >= list->GetItemCount()) return;
  SetItemText(kTitle, list->GetItemText(row, 1));
  SetItemText(kDesc, list->GetItemText(row, 2));
  SetItemText(kIp, list->GetItemText(row, 3));
  SetItemText(kPort, list->GetItemText(row, 4));
  SetItemText(kUser, list->GetItemText(row, 5));
  if (auto* combo = Item<QComboBox>(kDisplayNum)) {
    combo->setCurrentIndex(combo->findData(std::atoi(list->GetItemText(row, 6).c_str())));  // 9 to 16: none
  }
  VornServerInfo stored;
  if (CVornServerMgr* chosen = ChosenList()) stored = chosen->GetServer(RowServerId(row));
  passwords_.SetStored(stored.password);
  passwords_.Put(stored.password, stored.password);
  currentRow_ = row;
}

void CVORNManageDlg::SetMode(int mode) {
  if (mode == kUpdating && SelectedRow() < 0) mode = kBrowsing;
  mode_ = mode;
  const bool editing = mode != kBrowsing;
  const bool selected = SelectedRow() >= 0;
  ShowItem(kReset, editing);
  EnableItem(kAdd, mode != kUpdating);
  SetItemText(kAdd, Tr(mode == kAdding ? "Save" : "Add"));
  EnableItem(kUpdate, mode == kUpdating || (mode == kBrowsing && selected));
  SetItemText(kUpdate, Tr(mode == kUpdating ? "Save" : "Update"));
  EnableItem(kDelete, mode == kBrowsing && checkedRows_ > 0);
  for (int id : kFormEdits) {
    if (auto* edit = Item<QLineEdit>(id)) edit->setReadOnly(!editing);
  }
  EnableItem(kDisplayNum, editing);
  if (editing) {
    if (auto* title = Item<QLineEdit>(kTitle)) {
      title->setFocus();
      title->selectAll();
    }
  } else if (QWidget* list = GetDlgItem(kServerList)) {
    list->setFocus();
  }
}

bool CVORNManageDlg::ReadForm(Form& form) const {
  form.title = GetItemText(kTitle);
  form.desc = GetItemText(kDesc);
  form.ip = GetItemText(kIp);
  form.user = GetItemText(kUser);
  form.password = passwords_.Password();
  form.confirm = passwords_.Confirm();
  bool ok = false;
  form.port = GetDlgItemInt(kPort, &ok, false);
  if (!ok) form.port = 0;
  auto* combo = Item<QComboBox>(kDisplayNum);
  form.displayCount = combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
  return true;
}

bool CVORNManageDlg::Validate() {
  auto* port = Item<QLineEdit>(kPort);
  if (port && !port->isReadOnly() && port->text().isEmpty()) {
    ShowWarning(Tr("Please input device's port!"));
    return false;
  }
  Form f;
  ReadForm(f);
  if (f.title.size() > 32) {
    ShowWarning(Format("%s %d (%s:%d)!", Tr("Device name length can not be more than"), 32, Tr("Wide Char"), 16));
    return false;
  }
  if (f.desc.size() > 256) {
    ShowWarning(Format("%s %d (%s:%d)!", Tr("Descant length can not be more than"), 256, Tr("Wide Char"), 128));
    return false;
  }
  if (f.user.size() > 32) {
    ShowWarning(Format("%s %d !", Tr("Login device's user id length can not be more than"), 32));
    return false;
  }
  if (f.password.size() > 32) {
    ShowWarning(Format("%s %d !", Tr("Login device's password length can not be more than"), 32));
    return false;
  }
  if (f.port > 65535) {
    ShowWarning(Format("%s %d !", Tr("Port can not be more than"), 65535));
    return false;
  }
  if (f.title.empty()) {
    ShowWarning(Tr("Title is empty!"));
    return false;
  }
  if (f.password != f.confirm) {
    ShowWarning(Tr("Two password is different!"));
    return false;
  }
  // The decoder server's form and device info would cut or misread such a value.
  if (HoldsSeparator(f.title) || HoldsSeparator(f.user) || HoldsSeparator(f.password)) {
    ShowWarning(Tr("Title, user and password cannot hold &, @, $, an equals sign or control characters!"));
    return false;
  }
  std::string address;
  if (!LoginAddress(f.ip, address)) {
    ShowWarning(Tr("IP is wrong!") + " " + Tr("Please input an IPv4 address or a host name that resolves!"));
    return false;
  }
  if (address != f.ip) {
    // The name is stored as the address it resolved to, which the library can log in to.
    SetItemText(kIp, address);
    f.ip = address;
  }
  auto* list = Item<ui::ReportListView>(kServerList);
  for (int row = 0; list && row < list->GetItemCount(); ++row) {
    if (mode_ == kUpdating && row == currentRow_) continue;
    if (list->GetItemText(row, 1) == f.title || list->GetItemText(row, 3) == f.ip) {
      ShowWarning(Tr("Device Title or IP has in list!"));
      return false;
    }
  }
  return true;
}

// ---- commands ----

void CVORNManageDlg::OnReset() {
  SetMode(kBrowsing);
  const int row = SelectedRow();
  if (row < 0) {
    ClearForm();
  } else {
    ShowRow(row);
  }
}

void CVORNManageDlg::OnCommand(int id, int code) {
  if (id == kUserList && code == kSelChange) {
    if (busy_ == 0 && pending_ == 0) FillList();
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kReset: OnReset(); break;
    case kAdd: OnAdd(); break;
    case kUpdate: OnUpdate(); break;
    case kDelete: OnDelete(); break;
    case kOk: OnOk(); break;
    case kCancel:
    case kClose: OnClose(); break;
    default: break;
  }
}

void CVORNManageDlg::OnClose() {
  if (pending_ > 0) return;  // the sessions are being brought in line
  EndDialog(platform::IDCANCEL);
  hide();
}

void CVORNManageDlg::ShowWarning(const std::string& text) {
  QWidget* focus = focusWidget();
  const bool allowed = platform::PopupsAllowed();
  platform::SetPopupsAllowed(false);
  ShowMessage(text, platform::MB_OK | platform::MB_ICONWARNING);
  platform::SetPopupsAllowed(allowed);
  if (focus) focus->setFocus();
}

void CVORNManageDlg::Notice(const std::string& text) { core_.PopupNotice(Tr("Prompt:"), text); }

void CVORNManageDlg::SetBusy(bool busy) {
  for (int id : {kUserList, kServerList, kTitle, kDesc, kIp, kPort, kUser, kPassword, kConfirm, kDisplayNum, kReset,
                 kAdd, kUpdate, kDelete, kOk, kCancel}) {
    if (QWidget* widget = GetDlgItem(id)) widget->setEnabled(!busy);
  }
  if (!busy) {
    EnableItem(kUserList, entries_.size() > 1);
    SetMode(mode_);
  }
}

}  // namespace tavix
