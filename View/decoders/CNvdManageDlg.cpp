#include "View/decoders/CNvdManageDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidgetItem>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "config/UserInfo.h"
#include "core/INvdManageCore.h"
#include "platform/AppMessages.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "ui/CSupperEdit.h"
#include "ui/ControlIds.h"
#include "ui/ControlUtils.h"
#include "ui/ListEditorKit.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/FileUtils.h"
#include "ui/CCtrlColorChange.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using ui::CtrlKind;
using ui::CtrlStyle;
using D = CNvdManageDlg;

constexpr int kStatic = 0xFFFF;
constexpr int kTitleBytes = 32, kDescBytes = 256, kUserBytes = 8, kPasswordBytes = 8, kAddressBytes = 256;

ui::DialogTemplate MakeTemplate() {
  // Sized to the skin's 780 x 540 window with the dialog font.
  ui::DialogTemplate t;
  t.caption = "NVD Manage";
  t.cx = 442;
  t.cy = 284;
  auto& c = t.controls;
  c.push_back({kStatic, CtrlKind::GroupBox, "Device Info List", 8, 20, 426, 150, 0});
  c.push_back({kStatic, CtrlKind::Static, "User:", 16, 35, 34, 10, 0});
  c.push_back({D::kUserList, CtrlKind::ComboDropList, "", 52, 33, 170, 80, 0});
  c.push_back({D::kDecoderList, CtrlKind::ReportList, "", 16, 50, 410, 112, CtrlStyle::CheckBoxes});
  c.push_back({kStatic, CtrlKind::GroupBox, "Device Information", 8, 174, 426, 80, 0});
  const int y0 = 188;
  c.push_back({kStatic, CtrlKind::Static, "Title:", 16, y0 + 2, 36, 10, 0});
  c.push_back({D::kTitle, CtrlKind::Edit, "", 54, y0, 96, 12, 0});
  c.push_back({kStatic, CtrlKind::Static, "Desc:", 16, y0 + 18, 36, 10, 0});
  c.push_back({D::kDesc, CtrlKind::Edit, "", 54, y0 + 16, 96, 12, 0});
  const int x1 = 160;
  c.push_back({kStatic, CtrlKind::Static, "IP:", x1, y0 + 2, 26, 10, 0});
  c.push_back({D::kIp, CtrlKind::Edit, "", x1 + 28, y0, 90, 12, 0});
  c.push_back({kStatic, CtrlKind::Static, "Port:", x1, y0 + 18, 26, 10, 0});
  c.push_back({D::kPort, CtrlKind::Edit, "37777", x1 + 28, y0 + 16, 90, 12, 0});
  const int x2 = 288;
  c.push_back({kStatic, CtrlKind::Static, "User:", x2, y0 + 2, 80, 10, 0});
  c.push_back({D::kUser, CtrlKind::Edit, "", x2 + 82, y0, 56, 12, 0});
  c.push_back({kStatic, CtrlKind::Static, "PassWord:", x2, y0 + 18, 80, 10, 0});
  c.push_back({D::kPassword, CtrlKind::Edit, "", x2 + 82, y0 + 16, 56, 12, CtrlStyle::Password});
  c.push_back({kStatic, CtrlKind::Static, "Confirm Password:", x2, y0 + 34, 80, 10, 0});
  c.push_back({D::kConfirm, CtrlKind::Edit, "", x2 + 82, y0 + 32, 56, 12, CtrlStyle::Password});
  const int yb = y0 + 42;
  c.push_back({D::kReset, CtrlKind::PushButton, "Reset", 16, yb, 50, 15, 0});
  c.push_back({D::kAdd, CtrlKind::PushButton, "Add", 72, yb, 50, 15, 0});
  c.push_back({D::kUpdate, CtrlKind::PushButton, "Update", 128, yb, 50, 15, 0});
  c.push_back({D::kDelete, CtrlKind::PushButton, "Delete", 184, yb, 50, 15, 0});
  c.push_back({D::kHint, CtrlKind::Static, "", 10, 264, 300, 10, CtrlStyle::NoTranslate});
  c.push_back({D::kOk, CtrlKind::PushButton, "OK", 320, 260, 54, 16, 0});
  c.push_back({D::kCancel, CtrlKind::PushButton, "Cancel", 380, 260, 54, 16, 0});
  return t;
}

using listeditor::kAddressChars;
using listeditor::kDigits;
using listeditor::kUserChars;
constexpr std::array<listeditor::EditRule, 7> kEditRules{{
    {D::kTitle, nullptr, "\"", kTitleBytes, true, false},
    {D::kDesc, nullptr, "\"", kDescBytes, true, false},
    {D::kIp, kAddressChars, nullptr, kAddressBytes, false, false},
    {D::kPort, kDigits, nullptr, 5, false, false},
    {D::kUser, kUserChars, nullptr, kUserBytes, false, false},
    {D::kPassword, kUserChars, nullptr, kPasswordBytes, false, true},
    {D::kConfirm, kUserChars, nullptr, kPasswordBytes, false, true},
}};

constexpr std::array<ui::ReportListView::Column, 6> kColumns{{
    {"No.", 50, ui::ReportListView::kFormatRight},
    {"Title", 200, ui::ReportListView::kFormatLeft},
    {"Desc", 180, ui::ReportListView::kFormatLeft},
    {"IP", 120, ui::ReportListView::kFormatLeft},
    {"Port", 80, ui::ReportListView::kFormatRight},
    {"UserID", 100, ui::ReportListView::kFormatLeft},
}};

constexpr std::array<std::pair<int, const char*>, 12> kHints{{
    {D::kUserList, "Please select user!"},
    {D::kTitle, "Please input NVD title!"},
    {D::kDesc, "Please input NVD desc!"},
    {D::kIp, "Please input NVD IP or domain information!"},
    {D::kPort, "Please input connect NVD device port!"},
    {D::kUser, "Please input login NVD device user ID!"},
    {D::kPassword, "Please input login NVD device password!"},
    {D::kConfirm, "Please reinput login NVD device password!"},
    {D::kReset, "Clear all input information!"},
    {D::kAdd, "Add NVD device information!"},
    {D::kUpdate, "Update NVD device information!"},
    {D::kDelete, "Delete NVD device information!"},
}};

template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

void SetReadOnly(QWidget* widget, bool readOnly) {
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setReadOnly(readOnly);
}

}  // namespace

CNvdManageDlg::CNvdManageDlg(INvdManageCore& core, CClientConfig& config, INvdManageHost& host, QWidget* parent)
    : CSkinDialog(MakeTemplate(), parent), core_(core), config_(config), host_(host) {
  setObjectName(QStringLiteral("CNvdManageDlg"));
  const QSize wanted = size();
  BindSkin(skin_, config_.NvdManage.MainSettings);
  resize(std::max(width(), wanted.width()), std::max(height(), wanted.height()));
  skin_.title.SetText(Tr(config_.NvdManage.Title.Text.empty() ? "NVD Manage" : config_.NvdManage.Title.Text));
  SetDraggable(true);
  SetDragMargins(30, 10, 10, 10);
  BuildControls();
  passwords_.Attach(Item<QLineEdit>(kPassword), Item<QLineEdit>(kConfirm));
  EnableItem(kDelete, false);
  SetEditMode(kBrowse);
}

CNvdManageDlg::~CNvdManageDlg() {
  calls_.Close();
  ReleaseManagers();
}

void CNvdManageDlg::BuildControls() {
  listeditor::PlaceEdits(*this, kEditRules, colours_, config_);
  if (auto* port = Item<CSupperEdit>(kPort)) {
    port->SetDefaultText(std::to_string(kDefaultPort));
    port->setText(QString::number(kDefaultPort));
  }
  if (auto* list = Item<ui::ReportListView>(kDecoderList)) {
    list->SetColumns(kColumns, Tr);
    listeditor::PrepareList(*list, *this);
    connect(list, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { OnListItemChanged(item, column); });
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { OnListSelectionChanged(); });
    connect(list->header(), &QHeaderView::sectionDoubleClicked, this, [this](int section) {
      if (section == 0) ToggleAllTicked();
    });
  }
  listeditor::InstallHints(*this, prompt_, kHint, kHints);
}

bool CNvdManageDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
    auto* control = qobject_cast<QWidget*>(watched);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (control && control->isEnabled() && !(edit && edit->isReadOnly())) prompt_.ShowFor(control);
  }
  return CSkinDialog::eventFilter(watched, event);
}

std::string CNvdManageDlg::UserText(int entry) const {
  const auto* found = listeditor::EntryAt(entries_, entry);
  return found ? found->text : std::string();
}

CNvdManager* CNvdManageDlg::Manager(int entry) const {
  const auto* found = listeditor::EntryAt(entries_, entry);
  return found ? found->manager.get() : nullptr;
}

CNvdManager* CNvdManageDlg::SelectedManager() const { return Manager(GetCurSel(kUserList)); }

int CNvdManageDlg::RowCount() const { return listeditor::RowCount(Item<ui::ReportListView>(kDecoderList)); }

int CNvdManageDlg::RowDecoderId(int row) const { return listeditor::RowId(Item<ui::ReportListView>(kDecoderList), row); }

void CNvdManageDlg::WaitIdle() {
  calls_.WaitIdle();
  QCoreApplication::processEvents();
}

void CNvdManageDlg::Reload() {
  ++busy_;
  mode_ = kBrowse;
  LoadUserList();
  FillList();
  SetEditMode(kBrowse);
  --busy_;
}

void CNvdManageDlg::ReleaseManagers() {
  entries_.clear();
  if (auto* combo = Item<QComboBox>(kUserList)) combo->clear();
}

void CNvdManageDlg::LoadUserList() {
  auto* combo = Item<QComboBox>(kUserList);
  ReleaseManagers();
  auto addEntry = [this](const std::string& text, const std::string& file) {
    UserEntry entry;
    entry.text = text;
    entry.file = file;
    entry.manager = core_.MakeDecoderList();
    entry.manager->Clear();
    entry.manager->SetMaxDecoders(config_.DevMaxCount);
    entry.manager->Load(file);
    entries_.push_back(std::move(entry));
  };
  auto label = [](const UserInfo& user) {
    return user.information.empty() ? user.id : user.id + " - " + user.information;
  };
  const UserInfo current = core_.CurrentUser();
  if (!HasRight(RIGHT_NVD)) {
    TAVIX_LOG_WARN("decoder list editor: the logged-in operator may not manage decoders");
  } else {
    std::vector<UserInfo> users;
    if (IsSuperUserId(current.id, config_)) core_.ListUsers(users);
    for (const OperatorListFile& list :
         EditableOperatorLists(current, users, config_, config_.DecoderWareFile, "decoderware.xml")) {
      const bool superOwn = list.own && IsSuperUserId(list.user.id, config_);
      addEntry(superOwn ? config_.SUser_ID + " - " + Tr("Super Manage User") : label(list.user), list.file);
    }
  }
  if (combo) {
    for (const UserEntry& entry : entries_) combo->addItem(QString::fromStdString(entry.text));
    combo->setCurrentIndex(entries_.empty() ? -1 : 0);
    combo->setEnabled(entries_.size() > 1);
  }
}

int CNvdManageDlg::FillList() {
  auto* list = Item<ui::ReportListView>(kDecoderList);
  CNvdManager* manager = SelectedManager();
  if (!list) return -1;
  ++busy_;
  list->setUpdatesEnabled(false);
  list->DeleteAllItems();
  if (manager != nullptr) {
    std::vector<NvdDeviceInfo> records;
    manager->GetDevices(records);
    for (const NvdDeviceInfo& record : records) SetRow(record, -1);
    SelectRow(list->GetItemCount() > 0 ? 0 : -1);
  }
  ticked_ = 0;
  allTicked_ = 0;
  EnableItem(kDelete, false);
  list->setUpdatesEnabled(true);
  --busy_;
  return manager != nullptr ? 0 : -1;
}

void CNvdManageDlg::SetRow(const NvdDeviceInfo& record, int row) {
  auto* list = Item<ui::ReportListView>(kDecoderList);
  if (!list) return;
  ++busy_;
  if (row < 0) {
    row = list->InsertItem(list->GetItemCount(), std::to_string(list->GetItemCount() + 1));
    list->SetItemData(row, record.id);
    list->SetCheck(row, false);
  }
  list->SetItemText(row, 1, FieldText(record.title));
  list->SetItemText(row, 2, FieldText(record.desc));
  list->SetItemText(row, 3, FieldText(record.ip));
  list->SetItemText(row, 4, std::to_string(record.port));
  list->SetItemText(row, 5, FieldText(record.user));
  --busy_;
}

int CNvdManageDlg::SelectedRow() const { return listeditor::SelectedRow(Item<ui::ReportListView>(kDecoderList)); }

void CNvdManageDlg::SelectRow(int row) {
  ++busy_;
  listeditor::SelectOnly(Item<ui::ReportListView>(kDecoderList), row);
  --busy_;
}

void CNvdManageDlg::ClearFields() {
  for (int id : {kTitle, kDesc, kIp, kUser}) SetItemText(id, "");
  passwords_.Clear();
  SetItemText(kPort, std::to_string(kDefaultPort));
}

void CNvdManageDlg::FillFields() {
  ClearFields();
  editedRow_ = SelectedRow();
  CNvdManager* manager = SelectedManager();
  if (manager == nullptr || editedRow_ < 0) return;
  const int id = RowDecoderId(editedRow_);
  const NvdDeviceInfo record = manager->GetDevice(id);
  if (record.id == 0 || record.id != id) return;
  SetItemText(kTitle, FieldText(record.title));
  SetItemText(kDesc, FieldText(record.desc));
  SetItemText(kIp, FieldText(record.ip));
  SetItemText(kPort, std::to_string(record.port));
  SetItemText(kUser, FieldText(record.user));
  passwords_.SetStored(FieldText(record.password));
  passwords_.Put(FieldText(record.password), FieldText(record.password));
}

void CNvdManageDlg::SetEditMode(int mode) {
  mode_ = mode;
  const bool editing = mode != kBrowse;
  if (mode == kAdding) ClearFields();
  SetItemText(kAdd, Tr(mode == kAdding ? "Save" : "Add"));
  SetItemText(kUpdate, Tr(mode == kUpdating ? "Save" : "Update"));
  ShowItem(kReset, editing);
  EnableItem(kAdd, mode != kUpdating);
  EnableItem(kUpdate, mode != kAdding && SelectedRow() >= 0);
  EnableItem(kDelete, mode == kBrowse && ticked_ > 0);
  for (int id : {kTitle, kDesc, kIp, kPort, kUser, kPassword, kConfirm}) SetReadOnly(GetDlgItem(id), !editing);
  if (editing) {
    if (auto* title = Item<QLineEdit>(kTitle)) {
      title->setFocus();
      title->selectAll();
    }
  } else if (QWidget* list = GetDlgItem(kDecoderList)) {
    list->setFocus();
  }
}

void CNvdManageDlg::OnAdd() {
  if (mode_ == kAdding) {
    if (Commit() == 0) {
      SetEditMode(kBrowse);
      FillFields();
    }
    return;
  }
  SetEditMode(kAdding);
}

void CNvdManageDlg::OnUpdate() {
  if (mode_ == kUpdating) {
    if (Commit() == 0) {
      SetEditMode(kBrowse);
      FillFields();
    }
    return;
  }
  SetEditMode(kUpdating);
}

void CNvdManageDlg::OnReset() {
  SetEditMode(kBrowse);
  FillFields();
}

void CNvdManageDlg::OnDelete() {
  SetEditMode(kBrowse);
  DeleteChecked();
}

void CNvdManageDlg::OnOk() {
  SetEditMode(kBrowse);
  if (SaveAll() != 0 && !entries_.empty()) return;  // a write failed (shown): the lists stay
  ReleaseManagers();
  EndDialog(platform::IDOK);
}

void CNvdManageDlg::OnCancelButton() {
  ReleaseManagers();
  EndDialog(platform::IDCANCEL);
}

void CNvdManageDlg::OnCommand(int id, int code) {
  if (id == kUserList && code == kSelChange) {
    ++busy_;
    SetEditMode(kBrowse);
    FillList();
    FillFields();
    --busy_;
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kAdd: OnAdd(); break;
    case kUpdate: OnUpdate(); break;
    case kReset: OnReset(); break;
    case kDelete: OnDelete(); break;
    case kOk: OnOk(); break;
    case kCancel:
    case ids::nvdmanage::kClose: OnCancelButton(); break;
    default: break;
  }
}

void CNvdManageDlg::RecountTicked() { ticked_ = listeditor::TickedRows(Item<ui::ReportListView>(kDecoderList)); }

void CNvdManageDlg::OnListItemChanged(QTreeWidgetItem* /*item*/, int column) {
  if (busy_ > 0 || column != 0) return;
  const int before = ticked_;
  RecountTicked();
  if (before == ticked_) return;  // a text change, not a tick
  SetEditMode(kBrowse);
  FillFields();
  EnableItem(kDelete, ticked_ > 0);
}

void CNvdManageDlg::OnListSelectionChanged() {
  if (busy_ > 0) return;
  SetEditMode(kBrowse);
  FillFields();
  EnableItem(kDelete, ticked_ > 0);
}

void CNvdManageDlg::ToggleAllTicked() {
  auto* list = Item<ui::ReportListView>(kDecoderList);
  if (!list) return;
  allTicked_ = allTicked_ == 0 ? 1 : 0;
  ++busy_;
  for (int row = 0; row < list->GetItemCount(); ++row) list->SetCheck(row, allTicked_ != 0);
  --busy_;
  ticked_ = allTicked_ != 0 ? list->GetItemCount() : 0;
  EnableItem(kDelete, ticked_ > 0 && mode_ == kBrowse);
}

void CNvdManageDlg::ShowWarning(const std::string& text) {
  QWidget* focus = focusWidget();
  const bool allowed = platform::PopupsAllowed();
  platform::SetPopupsAllowed(false);
  ShowMessage(text, platform::MB_OK | platform::MB_ICONINFORMATION);
  platform::SetPopupsAllowed(allowed);
  if (focus) focus->setFocus();
}

void CNvdManageDlg::Notice(const std::string& text) { host_.PopupNotice(Tr("Prompt:"), text); }

}  // namespace tavix
