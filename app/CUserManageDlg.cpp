/*
 * Lets the super user edit the operator list on a working copy and writes it to the user store
 * only on OK. LoadUsers copies the store into rows_, whose order matches the list control row for
 * row; add, update and delete change that copy, and deleted records wait in deleted_. SetMode
 * switches the form between browsing, adding and updating, and the Add and Update buttons save on
 * their second click. OnSave rebuilds the store from rows_ and removes or prepares the operators'
 * folders. The right to do this is checked again at loading and at saving.
 */
#include "app/CUserManageDlg.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <algorithm>
#include <array>
#include <cstdio>

#include "app/IShellCore.h"
#include "app/OperatorFolders.h"
#include "app/ShellNotice.h"
#include "config/CClientConfig.h"
#include "config/CUserStore.h"
#include "config/OperatorRights.h"
#include "platform/AppMessages.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "ui/CSupperEdit.h"
#include "ui/ControlIds.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/FileUtils.h"
#include "ui/CCtrlColorChange.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using ui::CtrlKind;
using ui::CtrlStyle;

constexpr int kList = 1022, kId = 1036, kPsw = 1019, kPsw2 = 1024, kName = 1018, kSex = 1034, kInfo = 1023,
              kDir = 1020, kReset = 1012, kAddBtn = 1011, kUpdateBtn = 1141, kDeleteBtn = 1130, kOkBtn = 1424,
              kCancelBtn = 1025, kPrompt = 1856;
constexpr int kMaxIdBytes = 32;
// The message in ValidateInput states this limit also as 63 wide characters, half of 126, so the
// two must change together.
constexpr int kMaxTextBytes = 126;
const char* const kIdChars = "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_+";

// One right: its check box, its bit in the rights number and its label. The form's layout, hints,
// ticks and stored number all come from this table.
struct RightBox {
  int id;
  long bit;
  const char* label;
};
constexpr std::array<RightBox, 14> kRightBoxes{{
    {1026, RIGHT_DEVICE_MANAGE, "Device Manage"},
    {1027, RIGHT_SYSTEM_CONFIG, "System Config"},
    {1028, RIGHT_RECORD_PLAN_CONFIG, "Record Plan Config"},
    {1029, RIGHT_SCHEME_TASK_CONFIG, "Scheme Task Config"},
    {1032, RIGHT_DEVICE_CONFIG, "Device Config"},
    {1033, RIGHT_PTZ_COMMAND, "PTZ Command"},
    {1030, RIGHT_NVD, "NVD"},
    {1031, RIGHT_EMAP_CONFIG, "EMap Config"},
    {1037, RIGHT_DECCARD_CONFIG, "DecCard Config"},
    {1039, RIGHT_VORN, "VORN"},
    {1058, RIGHT_USER_CONFIG, "User Config"},
    {1041, RIGHT_ALARM_CONFIG, "Alarm Config"},
    {1042, RIGHT_ALARM_RECORD_CONFIG, "Alarm Record Config"},
    {1040, RIGHT_EXTEND_SCREEN_MANAGE, "Extend Screen Manage"},
}};
// The edits that SetMode unlocks for typing. kDir is left out because its text is derived from the
// id and it stays read-only.
constexpr std::array<int, 5> kTextEdits{kId, kPsw, kPsw2, kName, kInfo};

ui::DialogTemplate MakeTemplate() {
  ui::DialogTemplate t;
  t.cx = 420;
  t.cy = 300;
  auto& c = t.controls;
  c.push_back({kList, CtrlKind::ReportList, "ID|Compellation|Sex|Info|SystemDir", 10, 24, 400, 90, 0});
  c.push_back({0xFFFF, CtrlKind::Static, "ID", 10, 122, 50, 10, 0});
  c.push_back({kId, CtrlKind::Edit, "", 62, 120, 80, 12, 0});
  c.push_back({0xFFFF, CtrlKind::Static, "Password", 10, 138, 50, 10, 0});
  c.push_back({kPsw, CtrlKind::Edit, "", 62, 136, 80, 12, CtrlStyle::Password});
  c.push_back({0xFFFF, CtrlKind::Static, "Confirm", 10, 154, 50, 10, 0});
  c.push_back({kPsw2, CtrlKind::Edit, "", 62, 152, 80, 12, CtrlStyle::Password});
  c.push_back({0xFFFF, CtrlKind::Static, "Compellation", 150, 122, 50, 10, 0});
  c.push_back({kName, CtrlKind::Edit, "", 202, 120, 80, 12, 0});
  c.push_back({0xFFFF, CtrlKind::Static, "Sex", 150, 138, 50, 10, 0});
  // The order matters: index 1 must be Female, because the index itself is stored as the sex and
  // IsFemale looks for "1".
  c.push_back({kSex, CtrlKind::ComboDropList, "Male|Female", 202, 136, 80, 40, 0});
  c.push_back({0xFFFF, CtrlKind::Static, "Info", 150, 154, 50, 10, 0});
  c.push_back({kInfo, CtrlKind::Edit, "", 202, 152, 80, 12, 0});
  c.push_back({0xFFFF, CtrlKind::Static, "SystemDir", 290, 122, 50, 10, 0});
  c.push_back({kDir, CtrlKind::Edit, "", 290, 136, 120, 12, CtrlStyle::ReadOnly | CtrlStyle::Disabled});
  for (size_t i = 0; i < kRightBoxes.size(); ++i) {
    // Four boxes to a row: index 5 falls in column 1, row 1, at (110, 186). There is room for 16
    // boxes; a fifth row would start at 228 and run into the buttons at 236.
    const int col = static_cast<int>(i % 4), row = static_cast<int>(i / 4);
    c.push_back({kRightBoxes[i].id, CtrlKind::CheckBox, kRightBoxes[i].label, 10 + col * 100, 172 + row * 14, 98, 12, 0});
  }
  const int y = 236;
  c.push_back({kReset, CtrlKind::PushButton, "Reset", 10, y, 60, 16, 0});
  c.push_back({kAddBtn, CtrlKind::PushButton, "Add", 80, y, 60, 16, 0});
  c.push_back({kUpdateBtn, CtrlKind::PushButton, "Update", 150, y, 60, 16, 0});
  c.push_back({kDeleteBtn, CtrlKind::PushButton, "Delete", 220, y, 60, 16, 0});
  c.push_back({kOkBtn, CtrlKind::PushButton, "OK", 290, y, 56, 16, 0});
  c.push_back({kCancelBtn, CtrlKind::PushButton, "Cancel", 354, y, 56, 16, 0});
  c.push_back({kPrompt, CtrlKind::Static, "", 10, 260, 400, 12, CtrlStyle::NoTranslate});
  return t;
}

// Counts bytes, not characters, so a character stored in two bytes uses up two of the limit.
int Bytes(const std::string& text) { return static_cast<int>(text.size()); }

// "1" (or the older "female") is female; "0", "male" and anything else male.
bool IsFemale(const std::string& sex) { return sex == "1" || sex == "female"; }

}  // namespace

CUserManageDlg::CUserManageDlg(IShellCore& core, CClientConfig& config, QWidget* parent)
    : CSkinDialog(MakeTemplate(), parent), core_(core), users_(core.Users()), config_(config) {
  setObjectName(QStringLiteral("CUserManageDlg"));
  // The template's size is noted before the skin is bound. Width and height are then raised
  // separately where needed, so a smaller skin picture cannot cut off the controls.
  const QSize wanted = size();
  BindSkin(skin_, config_.UserManage.MainSettings);
  resize(std::max(width(), wanted.width()), std::max(height(), wanted.height()));
  skin_.title.SetText(Tr("User Manage"));
  SetDraggable(true);
  // The text edits become filtered edits in the template edits' places.
  for (int control : kTextEdits) {
    QWidget* old = GetDlgItem(control);
    // The old edit has to live until its geometry is copied and is deleted before the new one
    // takes over its id, so that two controls never carry the same id. Later lookups by id then
    // find the filtered edit.
    auto* edit = new CSupperEdit(this);
    edit->setGeometry(old->geometry());
    if (control == kPsw || control == kPsw2) edit->setEchoMode(QLineEdit::Password);
    if (control == kId || control == kPsw || control == kPsw2) {
      edit->SetAllowChars(kIdChars);
      edit->SetAllowPaste(false);
      edit->SetMaxByteLength(kMaxIdBytes);
    } else {
      edit->SetRefuseChars("\"");
      edit->SetMaxByteLength(kMaxTextBytes);
    }
    delete old;
    TagControl(edit, control);
    ApplyControlColours(edit);
    edit->show();
  }
  if (auto* id = Item<CSupperEdit>(kId)) {
    id->SetFocusLostHandler([this] {
      // Shows the folder that a new operator would get: leaving the box with "anna" gives "anna"
      // under ".\". While browsing, the record's own folder stays on show.
      if (mode_ != kBrowse) SetItemText(kDir, JoinPath(".\\", GetItemText(kId)));
    });
  }
  if (auto* list = Item<ui::ReportListView>(kList)) {
    // Widths and headings share the column order that RefreshRow writes. The template's columns
    // are removed first, or the list would have ten.
    const std::array<int, 5> widths{160, 120, 60, 100, 250};
    while (list->GetColumnCount() > 0) list->DeleteColumn(0);
    const char* headings[] = {"ID", "Compellation", "Sex", "Info", "SystemDir"};
    for (int i = 0; i < 5; ++i) list->InsertColumn(i, Tr(headings[i]), ui::ReportListView::kFormatLeft, widths[static_cast<size_t>(i)]);
    // The headings in the skin's control colours, like the rows.
    list->SetHeadingColours(CCtrlColorChange::ToQColor(CtlTextColor()), CCtrlColorChange::ToQColor(CtlBackColor()));
  }
  // A hint in the prompt line for the control under the pointer.
  prompt_.Init(this, kPrompt);
  const std::pair<int, const char*> hints[] = {
      {kId, "Please input user's ID!"},          {kPsw, "Please input user's password!"},
      {kPsw2, "Please reinput user's password!"}, {kName, "Please input user's desc!"},
      {kSex, "Please select user's sex!"},        {kInfo, "Please input user's information!"},
      {kDir, "User's current files dirctory!"},   {kReset, "Clear all input information!"},
      {kAddBtn, "Add user information!"},         {kUpdateBtn, "Update user information!"},
      {kDeleteBtn, "Delete user information!"}};
  for (const auto& [control, hint] : hints) prompt_.SetText(control, Tr(hint));
  for (const RightBox& box : kRightBoxes) prompt_.SetText(box.id, Tr("Please select user's right!"));
  // The dialog watches these controls itself, and eventFilter turns pointer events on them into
  // hints.
  for (const auto& [control, hint] : hints) {
    if (QWidget* widget = GetDlgItem(control)) widget->installEventFilter(this);
  }
  for (const RightBox& box : kRightBoxes) {
    if (QWidget* widget = GetDlgItem(box.id)) widget->installEventFilter(this);
  }
  // The edits' focus, normal and read-only colours.
  for (int control : {kId, kPsw, kPsw2, kName, kInfo, kDir}) {
    colours_.SetCtrlColor(this, static_cast<uint32_t>(control), ParseColor(config_.Ctrl_FocusColor),
                          ParseColor(config_.Ctrl_NormalColor), ParseColor(config_.Ctrl_ReadOnlyColor));
  }
  // Borderless: dragged by its title strip and its edges only.
  SetDragMargins(30, 10, 10, 10);
  SetMode(kBrowse);
}

CUserManageDlg::~CUserManageDlg() = default;

// Only looks at the event and passes it on to the base class, so the controls still react as
// usual.
bool CUserManageDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
    if (auto* control = qobject_cast<QWidget*>(watched)) prompt_.ShowFor(control);
  }
  return CSkinDialog::eventFilter(watched, event);
}

// Needs both a login that is still valid and the super user's id. It is asked anew each time
// because the operator can change while this dialog exists.
bool CUserManageDlg::Allowed() const {
  const UserInfo& current = users_.CurrentUser();
  return current.loggedIn == 1 && IsSuperUserId(current.id, config_);
}

// Puts back the popup setting it found instead of simply switching it on, so a caller that had
// popups off keeps them off.
int CUserManageDlg::Warn(const std::string& text, uint32_t type) {
  const bool allowed = platform::PopupsAllowed();
  platform::SetPopupsAllowed(false);
  const int result = ShowMessage(text, type);
  platform::SetPopupsAllowed(allowed);
  return result;
}

// The notice is handed over to the main window with the message, so it must not be used after the
// post.
void CUserManageDlg::Notice(const std::string& text) {
  auto notice = std::make_unique<ShellNotice>();
  notice->title = Tr("Prompt:");
  notice->text = text;
  notice->kind = 0;
  notice->appearMs = 10;
  notice->stayMs = 1000;
  notice->disappearMs = 10;
  notice->spare = 10;
  platform::PostToMainWindow(platform::WM_NOTICE_RECORD, 0, 0, std::move(notice));
}

// Empties the copy, the list and the form before checking the right, so a refused operator sees
// nothing left from an earlier session.
bool CUserManageDlg::ReloadUsers() {
  deleted_.clear();
  rows_.clear();
  if (auto* list = Item<ui::ReportListView>(kList)) list->DeleteAllItems();
  ClearForm();
  if (!Allowed()) {
    TAVIX_LOG_WARN("user manager refused: the logged-in operator is not the super user");
    SetMode(kBrowse);
    return false;
  }
  LoadUsers();
  return true;
}

// Loads before showing, so a refused operator never gets the window. Showing a hidden window then
// loads once more through showEvent.
bool CUserManageDlg::Open() {
  if (!ReloadUsers()) {
    hide();
    return false;
  }
  show();
  raise();
  return true;
}

// Each showing starts from the store again, which drops edits left behind by Cancel.
void CUserManageDlg::showEvent(QShowEvent* event) {
  CSkinDialog::showEvent(event);
  if (Allowed()) {
    LoadUsers();
  } else {
    ReloadUsers();  // refuses and leaves the list empty
  }
}

void CUserManageDlg::LoadUsers() {
  auto* list = Item<ui::ReportListView>(kList);
  if (!list || !Allowed()) return;
  // Updates are held back while the rows are filled and must be switched on again before leaving.
  list->setUpdatesEnabled(false);
  list->DeleteAllItems();
  rows_.clear();
  deleted_.clear();
  std::vector<UserInfo> users;
  users_.GetUsers("", users);
  // Sorted before the rows are inserted, because a row number is used as the index into both the
  // list and rows_.
  std::sort(users.begin(), users.end(), [](const UserInfo& a, const UserInfo& b) { return a.id < b.id; });
  for (UserInfo& user : users) {
    user.psw.clear();  // a clear password never reaches the form; the hash stays in the record
    rows_.push_back(std::move(user));
    // The record goes into rows_ and the list row is inserted first; RefreshRow checks the index
    // against rows_ and only fills an existing row.
    list->InsertItem(list->GetItemCount(), rows_.back().id);
    RefreshRow(static_cast<int>(rows_.size()) - 1);
  }
  list->setUpdatesEnabled(true);
  // SelectRow keeps the current mode, so the return to browsing needs its own call.
  SelectRow(rows_.empty() ? -1 : 0);
  SetMode(kBrowse);
}

void CUserManageDlg::RefreshRow(int row) {
  auto* list = Item<ui::ReportListView>(kList);
  if (!list || row < 0 || row >= RowCount()) return;
  const UserInfo& user = Row(row);
  list->SetItemText(row, 0, user.id);
  list->SetItemText(row, 1, user.name);
  list->SetItemText(row, 2, Tr(IsFemale(user.sex) ? "Female" : "Male"));
  list->SetItemText(row, 3, user.information);
  list->SetItemText(row, 4, user.systemdir);
}

// Gives -1 for no selection and also for a list row without a record, so callers need only one
// test before indexing rows_.
int CUserManageDlg::SelectedRow() const {
  const int row = GetCurSel(kList);
  return row >= 0 && row < RowCount() ? row : -1;
}

void CUserManageDlg::SelectRow(int index) {
  SetCurSel(kList, index);
  if (index >= 0 && index < RowCount()) FillForm(index);
  // Sets the same mode again because the Update and Delete buttons also depend on whether a row is
  // selected.
  SetMode(mode_);
}

// Single place that matches the controls to the mode: the button in use reads "Save", the other
// one is disabled, and Delete works only while browsing with a row selected.
void CUserManageDlg::SetMode(Mode mode) {
  // An update needs a record to write to, so without a selection it falls back to browsing.
  if (mode == kUpdate && SelectedRow() < 0) mode = kBrowse;
  // Stored before the focus moves below, so the id box's focus handler already sees the new mode
  // and leaves the folder text alone when editing ends.
  mode_ = mode;
  const bool editing = mode != kBrowse;
  const bool selected = SelectedRow() >= 0;
  SetItemText(kAddBtn, Tr(mode == kAdd ? "Save" : "Add"));
  SetItemText(kUpdateBtn, Tr(mode == kUpdate ? "Save" : "Update"));
  ShowItem(kReset, editing);
  EnableItem(kAddBtn, mode != kUpdate);
  EnableItem(kUpdateBtn, mode != kAdd && selected);
  EnableItem(kDeleteBtn, mode == kBrowse && selected);
  for (int control : kTextEdits) {
    if (auto* edit = Item<QLineEdit>(control)) edit->setReadOnly(!editing);
  }
  EnableItem(kSex, editing);
  for (const RightBox& box : kRightBoxes) EnableItem(box.id, editing);
  if (editing) {
    if (auto* id = Item<QLineEdit>(kId)) {
      id->setFocus();
      id->selectAll();
    }
  } else if (QWidget* list = GetDlgItem(kList)) {
    list->setFocus();
  }
}

// The row must be valid; the callers check it.
void CUserManageDlg::FillForm(int row) {
  const UserInfo& user = Row(row);
  SetItemText(kId, user.id);
  SetItemText(kName, user.name);
  SetItemText(kPsw, "");  // never filled from a record: empty keeps the password
  SetItemText(kPsw2, "");
  SetCurSel(kSex, IsFemale(user.sex) ? 1 : 0);
  SetItemText(kInfo, user.information);
  SetItemText(kDir, user.systemdir);
  // The rights are a decimal number used as a bit set: "5" ticks the boxes whose bits are 1 and 4.
  // Text that is not a number reads as 0 and ticks nothing.
  const long rights = std::strtol(user.rights.c_str(), nullptr, 10);
  for (const RightBox& box : kRightBoxes) CheckDlgButton(box.id, (rights & box.bit) ? 1 : 0);
}

void CUserManageDlg::ClearForm() {
  for (int control : kTextEdits) SetItemText(control, "");
  SetCurSel(kSex, 0);
  SetItemText(kDir, ".\\");
  for (const RightBox& box : kRightBoxes) CheckDlgButton(box.id, 0);
}

// The reverse of FillForm: joins the bits of the ticked boxes, so bits 1 and 4 give 5. The result
// holds only bits that have a box.
long CUserManageDlg::FormRights() const {
  long rights = 0;
  for (const RightBox& box : kRightBoxes) {
    if (IsDlgButtonChecked(box.id) == 1) rights |= box.bit;
  }
  return rights;
}

// Ends any editing and shows the selected record again, or an empty form without one. Add, update
// and delete finish here too, so the form then shows what rows_ holds.
void CUserManageDlg::OnReset() {
  SetMode(kBrowse);
  const int row = SelectedRow();
  if (row >= 0) {
    FillForm(row);
  } else {
    ClearForm();
  }
}

// Stops at the first failed check, warns about it and returns false without changing any record.
bool CUserManageDlg::ValidateInput(bool add) {
  const std::string id = GetItemText(kId);
  const std::string psw = GetItemText(kPsw);
  const std::string name = GetItemText(kName);
  const std::string info = GetItemText(kInfo);
  auto fail = [this](const std::string& text) {
    Warn(text, platform::MB_OK | platform::MB_ICONWARNING);
    return false;
  };
  auto limit = [this](const char* what, int count) {
    char text[256];
    // The text is cut to the buffer if a translation is too long, so it cannot overrun.
    std::snprintf(text, sizeof text, "%s %d !", Tr(what).c_str(), count);
    return std::string(text);
  };
  auto wideLimit = [this](const char* what) {
    char text[512];
    std::snprintf(text, sizeof text, "%s %d (%s:%d)!", Tr(what).c_str(), kMaxTextBytes, Tr("Wide Char").c_str(), 63);
    return std::string(text);
  };
  if (id.empty()) return fail(Tr("ID is empty!"));
  if (psw != GetItemText(kPsw2)) return fail(Tr("Two password is different!"));
  // Only a new operator needs a password; in an update, empty boxes mean no change.
  if (add && psw.empty()) return fail(Tr("Password is empty!"));
  if (Bytes(id) > kMaxIdBytes) return fail(limit("User id length can not be more than", kMaxIdBytes));
  if (Bytes(psw) > kMaxIdBytes) return fail(limit("Password length can not be more than", kMaxIdBytes));
  if (Bytes(name) > kMaxTextBytes) return fail(wideLimit("User name length can not be more than"));
  if (Bytes(info) > kMaxTextBytes) return fail(wideLimit("User information length can not be more than"));
  auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  const int selected = SelectedRow();
  // The super user's id comes from the configuration, so it is checked apart from the rows.
  bool taken = add ? lower(id) == lower(config_.SUser_ID) : id == config_.SUser_ID;
  for (int row = 0; row < RowCount() && !taken; ++row) {
    // In an update the selected row may keep its own id; a match in another row is still a clash.
    if (Row(row).id == id && (add || row != selected)) taken = true;
  }
  if (taken) return fail(Tr("ID is already existed!"));
  return true;
}

void CUserManageDlg::OnAdd() {
  // The first click only opens an empty form; the second, now labelled "Save", runs the part
  // below.
  if (mode_ != kAdd) {
    SetCurSel(kList, -1);
    ClearForm();
    SetMode(kAdd);
    return;
  }
  if (!ValidateInput(true)) return;
  UserInfo record;  // birthday and the rest start with the record's defaults
  record.id = GetItemText(kId);
  record.name = GetItemText(kName);
  record.psw = GetItemText(kPsw);
  // No selection gives -1, which is raised to 0 and stored as male.
  record.sex = std::to_string(std::max(0, GetCurSel(kSex)));
  record.information = GetItemText(kInfo);
  record.systemdir = JoinPath(".\\", record.id);
  record.rights = FormatLong(FormRights());
  // A copy goes into rows_, as the record is still needed for the notice below. The store itself
  // is not touched until OnSave.
  rows_.push_back(record);
  if (auto* list = Item<ui::ReportListView>(kList)) list->InsertItem(list->GetItemCount(), record.id);
  RefreshRow(RowCount() - 1);
  SetCurSel(kList, RowCount() - 1);
  Notice(Tr("User Info") + " " + record.name + "(ID:" + record.id + ") " + Tr("Add Succeed!"));
  OnReset();
}

void CUserManageDlg::OnUpdate() {
  const int row = SelectedRow();
  if (row < 0) return;
  // As with Add, the first click unlocks the form and the second one writes it back.
  if (mode_ != kUpdate) {
    SetMode(kUpdate);
    return;
  }
  if (!ValidateInput(false)) return;
  // This reference points into rows_, so nothing may add or remove rows while it is in use.
  UserInfo& record = rows_[static_cast<size_t>(row)];
  record.id = GetItemText(kId);
  record.name = GetItemText(kName);
  const std::string psw = GetItemText(kPsw);
  if (!psw.empty()) {  // empty boxes keep the stored password
    record.psw = psw;
    // The old hash belongs to the replaced password and must not stay beside the new one.
    record.pswHash.clear();
  }
  record.sex = std::to_string(std::max(0, GetCurSel(kSex)));
  record.information = GetItemText(kInfo);
  record.rights = FormatLong(FormRights());
  // systemdir, birthday and role stay as loaded
  RefreshRow(row);
  OnReset();
}

void CUserManageDlg::OnDelete() {
  const int row = SelectedRow();
  if (row < 0) return;
  if (Warn(Tr("Are you sure to delete this item?"), platform::MB_OKCANCEL | platform::MB_ICONWARNING) != platform::IDOK) {
    return;
  }
  // Copied before the erase, because OnSave needs the record to find the operator's folder. Until
  // then the folder stays on disk.
  deleted_.push_back(Row(row));
  rows_.erase(rows_.begin() + row);
  if (auto* list = Item<ui::ReportListView>(kList)) list->DeleteItem(row);
  Notice(Tr("User Info") + " " + Tr("Delete Succeed!"));
  // Selects the row that moved up, or the new last one: of five rows, deleting row 2 selects 2
  // again, and deleting row 4 selects 3.
  SetCurSel(kList, rows_.empty() ? -1 : std::min(row, RowCount() - 1));
  OnReset();
}

bool CUserManageDlg::OnSave() {
  // Checked before Clear, so a refused save leaves the store as it was.
  if (!Allowed()) {
    TAVIX_LOG_WARN("user manager: save refused; the logged-in operator is not the super user");
    return false;
  }
  users_.Clear();
  // The list must be complete before the first folder is deleted. If "anna" was deleted and added
  // again, her new row names the same folder, and this keeps it.
  std::vector<std::string> guarded = ConfiguredFolders(config_);
  // A folder that a remaining operator uses is never deleted.
  for (const UserInfo& row : rows_) guarded.push_back(ResolveOperatorFolder(config_.ProgramDir, row.systemdir));
  for (const UserInfo& gone : deleted_) DeleteOperatorFolder(config_, gone, guarded);
  deleted_.clear();
  for (UserInfo& row : rows_) {
    users_.AddUser(row);
    PrepareOperatorFolder(config_.ProgramDir, row.systemdir);
  }
  const int saved = users_.Save("");
  // 0 means success. Either result is announced and logged, but on failure the dialog stays open.
  const std::string text = Tr("User Manage") + " " + Tr(saved == 0 ? "Save succeed!" : "Save failed!");
  Notice(text);
  core_.WriteAppLog(0, 2, text, "");
  if (saved != 0) {
    TAVIX_LOG_ERROR("user manager: the user store could not be written (" + std::to_string(saved) + ")");
    return false;
  }
  hide();
  return true;
}

void CUserManageDlg::OnCommand(int control, int code) {
  // Picking another row refills the form but keeps the mode, so during an update the next save
  // goes to the newly selected record. Losing the selection ends editing.
  if (control == kList && code == kSelChange) {
    const int row = SelectedRow();
    if (row >= 0) {
      FillForm(row);
      SetMode(mode_);
    } else {
      OnReset();
    }
    return;
  }
  if (code != kClicked) return;
  switch (control) {
    case kReset: OnReset(); break;
    case kAddBtn: OnAdd(); break;
    case kUpdateBtn: OnUpdate(); break;
    case kDeleteBtn: OnDelete(); break;
    case kOkBtn: OnSave(); break;
    case kCancelBtn:
    // Hides without saving; the edits in rows_ and deleted_ are dropped by the next load.
    case ids::usermanage::kClose: hide(); break;
    default: break;
  }
}

}  // namespace tavix
