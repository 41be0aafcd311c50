/*
 * Builds the decoder list editor's window and runs its browsing side, while the checks and the
 * saving are done by ValidateFields, Commit and SaveAll. Constant tables describe the controls,
 * edit rules, columns and hints, and the constructor hands them to the shared base dialog.
 * LoadUserList gives each listed operator a private CNvdManager, FillList shows the selected one
 * as rows, and FillFields copies the selected row into the form. The mode steers the buttons: a
 * first click on Add or Update enters the mode and a second one commits. Edits touch the private
 * lists until OK calls SaveAll.
 */
#include "View/decoders/CNvdManageDlg.h"

#include <QCoreApplication>
#include <array>

#include "config/CClientConfig.h"
#include "core/DeviceInfo.h"
#include "core/INvdManageCore.h"
#include "platform/MessageBox.h"
#include "ui/CSupperEdit.h"
#include "ui/ControlIds.h"
#include "ui/ListEditorKit.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using ui::CtrlKind;
using ui::CtrlStyle;
using D = CNvdManageDlg;

constexpr int kStatic = 0xFFFF;
// ValidateFields checks against constants of the same names in CNvdManageDlgEdit.cpp, so a changed
// limit has to be changed in both places.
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
  using listeditor::AddFields;
  AddFields(t, {16, y0, 36, 38, 96, 16}, {{kStatic, "Title:", D::kTitle}, {kStatic, "Desc:", D::kDesc}});
  AddFields(t, {160, y0, 26, 28, 90, 16}, {{kStatic, "IP:", D::kIp}, {kStatic, "Port:", D::kPort, 0, "37777"}});
  AddFields(t, {288, y0, 80, 82, 56, 16},
            {{kStatic, "User:", D::kUser},
             {kStatic, "PassWord:", D::kPassword, CtrlStyle::Password},
             {kStatic, "Confirm Password:", D::kConfirm, CtrlStyle::Password}});
  // 188 + 42 = 230, and the buttons are 15 high, so they end at 245, inside the group box that
  // spans 174 to 254.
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
// Five digits still admit a port such as 99999, so ValidateFields checks the value as well.
constexpr std::array<listeditor::EditRule, 7> kEditRules{{
    {D::kTitle, nullptr, "\"", kTitleBytes, true, false},
    {D::kDesc, nullptr, "\"", kDescBytes, true, false},
    {D::kIp, kAddressChars, nullptr, kAddressBytes, false, false},
    {D::kPort, kDigits, nullptr, 5, false, false},
    {D::kUser, kUserChars, nullptr, kUserBytes, false, false},
    {D::kPassword, kUserChars, nullptr, kPasswordBytes, false, true},
    {D::kConfirm, kUserChars, nullptr, kPasswordBytes, false, true},
}};

// SetRow passes its texts in this order, starting at Title; the number column is not among them.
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

}  // namespace

CNvdManageDlg::CNvdManageDlg(INvdManageCore& core, CClientConfig& config, INvdManageHost& host, QWidget* parent)
    : COperatorListDlg(MakeTemplate(), config, {.workerName = "decoder list calls",
                        .hintsOnlyForInput = true,
                        .cancelId = kCancel,
                        .closeId = ids::nvdmanage::kClose}, parent),
      core_(core),
      host_(host) {
  setObjectName(QStringLiteral("CNvdManageDlg"));
  DressSkin(skin_, config_.NvdManage.MainSettings);
  skin_.title.SetText(Tr(config_.NvdManage.Title.Text.empty() ? "NVD Manage" : config_.NvdManage.Title.Text));
  SetUpControls(kEditRules, kColumns, kHints);
  if (auto* port = Item<CSupperEdit>(kPort)) {
    port->SetDefaultText(std::to_string(kDefaultPort));
    port->setText(QString::number(kDefaultPort));
  }
  // No row is ticked yet; OnRowsChanged enables the button once ticked_ is above zero.
  EnableItem(kDelete, false);
  SetEditMode(kBrowse);
}

// Closes the worker while the dialog's members still exist.
CNvdManageDlg::~CNvdManageDlg() { CloseWorker(); }

// The worker is drained first and the events are run afterwards, so results it has handed to the
// UI thread are taken before this returns.
void CNvdManageDlg::WaitIdle() {
  worker_.WaitIdle();
  QCoreApplication::processEvents();
}

// busy_ is a counter, so this bracket can nest with others. The mode is set directly before
// loading and applied to the buttons and the focus only once the new rows are there.
void CNvdManageDlg::Reload() {
  ++busy_;
  mode_ = kBrowse;
  LoadUserList();
  FillList();
  SetEditMode(kBrowse);
  --busy_;
}

void CNvdManageDlg::LoadUserList() {
  LoadOperators({
      .right = RIGHT_NVD,
      .current = core_.CurrentUser(),
      .listUsers = [this](std::vector<UserInfo>& users) { core_.ListUsers(users); },
      .ownFile = config_.DecoderWareFile,
      .fileName = "decoderware.xml",
      .refusedLog = "decoder list editor: the logged-in operator may not manage decoders",
      .label = [this](const OperatorListFile& list, bool superOwn) {
        // An operator "op1" with information "Night shift" is shown as "op1 - Night shift", and as
        // plain "op1" when the information is empty.
        if (superOwn) return config_.SUser_ID + " - " + Tr("Super Manage User");
        return list.user.information.empty() ? list.user.id : list.user.id + " - " + list.user.information;
      },
      .load = [this](const std::string& file) -> std::shared_ptr<void> {
        // The base keeps the list as shared_ptr<void>, which still deletes it as a CNvdManager;
        // StoreAt casts it back. The limit set here is the one in force when Commit asks IsFull.
        std::shared_ptr<CNvdManager> manager = core_.MakeDecoderList();
        manager->Clear();
        manager->SetMaxDecoders(config_.DevMaxCount);
        manager->Load(file);
        return manager;
      },
  });
}

// With no list selected the fill still runs but adds no rows, and the result is -1.
int CNvdManageDlg::FillList() {
  CNvdManager* manager = SelectedManager();
  if (!Rows()) return -1;
  FillRows([this, manager] {
    std::vector<NvdDeviceInfo> records;
    if (manager != nullptr) manager->GetDevices(records);
    for (const NvdDeviceInfo& record : records) SetRow(record, -1);
  });
  return manager != nullptr ? 0 : -1;
}

// Row -1 appends, any other value rewrites that row. The record id is stored with the row, and
// RowDecoderId reads it back to find the record.
void CNvdManageDlg::SetRow(const NvdDeviceInfo& record, int row) {
  PutRow(row, record.id,
         {GetText(record.title), GetText(record.desc), GetText(record.ip), std::to_string(record.port),
          GetText(record.user)});
}

void CNvdManageDlg::ClearFields() {
  for (int id : {kTitle, kDesc, kIp, kUser}) SetItemText(id, "");
  passwords_.Clear();
  SetItemText(kPort, std::to_string(kDefaultPort));
}

void CNvdManageDlg::FillFields() {
  ClearFields();
  // Commit updates the row remembered here, so this must run whenever the selection or the list
  // changes.
  editedRow_ = SelectedRow();
  CNvdManager* manager = SelectedManager();
  if (manager == nullptr || editedRow_ < 0) return;
  const int id = RowDecoderId(editedRow_);
  const NvdDeviceInfo record = manager->GetDevice(id);
  // An id of 0 or a different id means the list holds no such record; the form then stays cleared.
  if (record.id == 0 || record.id != id) return;
  SetItemText(kTitle, GetText(record.title));
  SetItemText(kDesc, GetText(record.desc));
  SetItemText(kIp, GetText(record.ip));
  SetItemText(kPort, std::to_string(record.port));
  SetItemText(kUser, GetText(record.user));
  passwords_.SetStored(GetText(record.password));
  // The stored password goes in twice, as password and as confirmation, so changing another field
  // does not require typing it again.
  passwords_.Put(GetText(record.password), GetText(record.password));
}

// Only adding clears the form; updating keeps the values that FillFields loaded from the selected
// row.
void CNvdManageDlg::SetEditMode(int mode) {
  mode_ = mode;
  if (mode == kAdding) ClearFields();
  ApplyModeButtons();
  FocusForMode();
}

// When Commit refuses, the mode and the typed text stay, so the user can correct the entry and
// click again. After success FillFields shows the record as stored.
void CNvdManageDlg::OnAdd() {
  if (mode_ != kAdding) {
    SetEditMode(kAdding);
  } else if (Commit() == 0) {
    SetEditMode(kBrowse);
    FillFields();
  }
}

void CNvdManageDlg::OnUpdate() {
  if (mode_ != kUpdating) {
    SetEditMode(kUpdating);
  } else if (Commit() == 0) {
    SetEditMode(kBrowse);
    FillFields();
  }
}

// With a row selected the form returns to its stored values; with none it ends up blank except for
// the default port.
void CNvdManageDlg::OnReset() {
  SetEditMode(kBrowse);
  FillFields();
}

// Works on the ticked rows, not the selected one, and only in the private list. The running
// decoder list follows when SaveAll reloads it.
void CNvdManageDlg::OnDelete() {
  SetEditMode(kBrowse);
  if (CNvdManager* manager = SelectedManager()) DeleteTicked([manager](int id) { manager->DeleteDevice(id); }, true);
}

void CNvdManageDlg::OnOk() {
  SetEditMode(kBrowse);
  // With no entries, the -1 only says that there was nothing to save, so the window closes all the
  // same.
  if (SaveAll() != 0 && !entries_.empty()) return;  // a write failed (shown): the lists stay
  ReleaseOperators();
  EndDialog(platform::IDOK);
}

// Reads already queued by ReadDecoderInfo hold their own reference to a list, so releasing the
// operators here does not destroy it under them.
void CNvdManageDlg::OnCancelButton() {
  ReleaseOperators();
  EndDialog(platform::IDCANCEL);
}

// An add or update in progress is dropped, because editedRow_ refers to a row of the previous
// operator's list; FillFields sets it anew.
void CNvdManageDlg::OnUserChosen() {
  ++busy_;
  SetEditMode(kBrowse);
  FillList();
  FillFields();
  --busy_;
}

void CNvdManageDlg::OnRowsChanged() {
  SetEditMode(kBrowse);
  FillFields();
  EnableItem(kDelete, ticked_ > 0);
}

}  // namespace tavix
