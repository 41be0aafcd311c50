/*
 * Lets an operator edit lists of decoder servers through a row list and a form below it.
 * LoadServerList builds one manager per operator, FillList turns the chosen manager into rows, and
 * ShowRow copies a row into the form. ReadForm collects the typed values and Validate judges them
 * before they may be stored. The mode decides which controls are usable, while editedRow_
 * remembers which row the form came from. busy_ and pending_ hold off list switches while lists
 * load or worker calls are outstanding.
 */
#include "View/decoders/CVORNManageDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "config/CClientConfig.h"
#include "core/HostProbe.h"
#include "core/IVornManageCore.h"
#include "platform/MessageBox.h"
#include "ui/CSupperEdit.h"
#include "ui/ListEditorKit.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

// The decoder-server library logs in to a dotted IPv4 address only. True with the address
// to store: a dotted address as typed, or a host name's first IPv4 address. A text that is
// neither a dotted address nor a host name is not looked up.
bool LoginAddress(const std::string& typed, std::string& address) {
  in_addr parsed{};
  // inet_pton accepts only the full four-part form, so "10.0.0" falls through to the name checks
  // below.
  if (inet_pton(AF_INET, typed.c_str(), &parsed) == 1) {
    address = typed;
    return true;
  }
  if (typed.empty() || typed.size() > 253) return false;
  bool letter = false;
  // The loop also runs at start == size, so a trailing dot yields an empty label and is refused:
  // "host." has size 5, the second pass starts at 5 and finds nothing.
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

// Labels and group boxes share this id, so it cannot single out one of them.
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
  const int y0 = 178;
  using listeditor::AddFields;
  AddFields(t, {14, y0, 44, 46, 110, 18},
            {{kStatic, "Title:", D::kTitle},
             {kStatic, "Desc:", D::kDesc},
             {kStatic, "DisplayNum:", D::kDisplayNum, 0, "", CtrlKind::ComboDropList, 120}});
  AddFields(t, {182, y0, 44, 46, 110, 18}, {{kStatic, "IP:", D::kIp}, {kStatic, "Port:", D::kPort}});
  AddFields(t, {352, y0, 66, 68, 88, 18},
            {{kStatic, "User:", D::kUser},
             {kStatic, "PassWord:", D::kPassword, CtrlStyle::Password},
             {kStatic, "Confirm Password:", D::kConfirm, CtrlStyle::Password}});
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

// The column order is relied on by index: SetRow supplies the values from column 1 on, ShowRow
// reads 1 to 6 back, and Validate compares 1 (title) and 3 (IP). Moving a column means changing
// all three.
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
  // The bytes must be unsigned: as a signed char, 0xC3 would be -61, fall below 0x20 and make
  // accented titles count as control characters.
  for (unsigned char c : text) {
    if (c == '&' || c == '=' || c == '@' || c == '$' || c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// kClose is not in this set; OnClose checks pending_ itself.
constexpr std::array<int, 16> kBusyControls{D::kUserList, D::kServerList, D::kTitle,  D::kDesc,   D::kIp,
                                            D::kPort,     D::kUser,       D::kPassword, D::kConfirm, D::kDisplayNum,
                                            D::kReset,    D::kAdd,        D::kUpdate, D::kDelete, D::kOk,
                                            D::kCancel};

}  // namespace

CVORNManageDlg::CVORNManageDlg(IVornManageCore& core, CClientConfig& config, QWidget* parent)
    : COperatorListDlg(MakeTemplate(), config,
                       {.workerName = "decoder-server logins",
                        .warningIcon = platform::MB_ICONWARNING,
                        .askIcon = platform::MB_ICONWARNING,
                        .anyHeadingTicksAll = true,
                        .cancelId = kCancel,
                        .closeId = kClose},
                       parent),
      core_(core) {
  setObjectName(QStringLiteral("CVORNManageDlg"));
  DressSkin(skin_, config_.VornManage.MainSettings);
  const std::string title = config_.VornManage.Title.Text.empty() ? "VORN Manage" : config_.VornManage.Title.Text;
  skin_.title.SetText(Tr(title));
  // Must be set before BuildControls and ClearForm below, which both write it into the port field.
  defaultPort_ = config_.SpecialSettings.ManufactureType == 1 ? 4000 : 37777;
  SetBusyControls(kBusyControls);
  BuildControls();
  ClearForm();
  SetMode(kBrowsing);
}

// Closes the worker while this class's members still exist; they are already gone when the base
// destructor runs.
CVORNManageDlg::~CVORNManageDlg() { CloseWorker(); }

void CVORNManageDlg::BuildControls() {
  SetUpControls(kEditRules, kColumns, kHints);
  if (auto* port = Item<CSupperEdit>(kPort)) port->SetDefaultText(std::to_string(defaultPort_));

  if (auto* combo = Item<QComboBox>(kDisplayNum)) {
    // The number is stored as item data too, so ShowRow can find an entry by value and ReadForm
    // can read it back without parsing text.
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
  // Both boxes hold a single entry and stay hidden, though ClearForm still resets them.
  ShowItem(kManufacturer, false);
  ShowItem(kType, false);
}

// ---- lists ----

void CVORNManageDlg::LoadServerList() {
  // While busy_ is above zero OnUserChosen does nothing, so selections made as the operator box is
  // filled do not each rebuild the rows. FillList runs once at the end, after the count has
  // dropped again.
  ++busy_;
  LoadOperators({
      .right = RIGHT_VORN,
      .current = core_.CurrentUser(),
      .listUsers = [this](std::vector<UserInfo>& users) { core_.ListUsers(users); },
      .ownFile = config_.VornFile,
      .fileName = "VORN.xml",
      .refusedLog = "decoder-server list: the logged-in operator may not manage decoder servers",
      .label = [](const OperatorListFile& list, bool superOwn) {
        // An operator "op1" named "Ann" is listed as "op1 - Ann"; the super user's own list shows
        // the translated role instead of the name.
        return list.user.id + " - " + (superOwn ? Tr("Super Manage User") : list.user.name);
      },
      .load = [this](const std::string& file) -> std::shared_ptr<void> {
        // The shared_ptr is created with the manager's real type, so its deleter still destroys a
        // CVornServerMgr after the conversion to shared_ptr<void>.
        std::shared_ptr<CVornServerMgr> list(core_.MakeServerList().release());
        // Set before Load, so the limit is already in force while the file is read.
        list->SetLimit(config_.DevMaxCount);
        list->Load(file);  // a list that does not load stays empty and is not saved over
        return list;
      },
  });
  --busy_;
  FillList();
}

void CVORNManageDlg::FillList() {
  if (!Rows()) return;
  ClearForm();
  // The old index belonged to the previous rows. Left in place, it could make Validate skip an
  // unrelated row in its duplicate check.
  editedRow_ = -1;
  FillRows([this] {
    std::vector<VornServerInfo> servers;
    if (CVornServerMgr* chosen = ChosenList()) chosen->GetServers(servers);  // ascending id
    for (const VornServerInfo& server : servers) SetRow(server, -1);
  });
  // Fills the form from the first row, which also sets editedRow_ to 0. With no rows the form
  // stays cleared and editedRow_ stays -1.
  if (RowCount() > 0) ShowRow(0);
  SetMode(kBrowsing);
}

// The server's id goes with the row so that RowServerId can lead back to the manager's entry. The
// password is left out of the columns; ShowRow fetches it by that id.
void CVORNManageDlg::SetRow(const VornServerInfo& server, int row) {
  PutRow(row, server.id,
         {server.title, server.desc, server.ip, std::to_string(static_cast<unsigned>(server.port)), server.user,
          std::to_string(server.displayCount)});
}

void CVORNManageDlg::OnRowsChanged() {
  const int row = SelectedRow();
  if (row < 0) {
    ClearForm();
    SetMode(kBrowsing);
    return;
  }
  ShowRow(row);
  // Keeps the current mode but applies it again, since what is allowed can depend on the
  // selection.
  SetMode(mode_);
}

// ---- form ----

void CVORNManageDlg::ClearForm() {
  for (int id : kFormEdits) SetItemText(id, "");
  passwords_.Clear();
  // The loop above has just emptied this field along with the others, so the default port has to
  // be written after it.
  SetItemText(kPort, std::to_string(defaultPort_));
  for (int id : {kManufacturer, kType, kDisplayNum}) {
    if (auto* combo = Item<QComboBox>(id)) combo->setCurrentIndex(0);
  }
}

void CVORNManageDlg::ShowRow(int row) {
  auto* list = Rows();
  if (!list || row < 0 || row >= list->GetItemCount()) return;
  SetItemText(kTitle, list->GetItemText(row, 1));
  SetItemText(kDesc, list->GetItemText(row, 2));
  SetItemText(kIp, list->GetItemText(row, 3));
  SetItemText(kPort, list->GetItemText(row, 4));
  SetItemText(kUser, list->GetItemText(row, 5));
  if (auto* combo = Item<QComboBox>(kDisplayNum)) {
    // Looks up the count, not the position: "4" is found at index 3. A count such as 12 gives -1,
    // which leaves the box without a choice and makes ReadForm report 0.
    combo->setCurrentIndex(combo->findData(std::atoi(list->GetItemText(row, 6).c_str())));  // 9 to 16: none
  }
  // Without a chosen list this stays default-constructed, and its password is what the form gets.
  VornServerInfo stored;
  if (CVornServerMgr* chosen = ChosenList()) stored = chosen->GetServer(RowServerId(row));
  passwords_.SetStored(stored.password);
  // Both fields receive the stored password, so an update that leaves them alone passes the
  // comparison in Validate.
  passwords_.Put(stored.password, stored.password);
  editedRow_ = row;
}

void CVORNManageDlg::SetMode(int mode) {
  // Updating needs a selected row to write to, so without one the request becomes browsing.
  if (mode == kUpdating && SelectedRow() < 0) mode = kBrowsing;
  // Stored before the calls below, which take no mode argument.
  mode_ = mode;
  ApplyModeButtons();
  EnableItem(kDisplayNum, mode != kBrowsing);
  FocusForMode();
}

// Only collects values and always returns true; judging them is left to Validate. The passwords
// come from passwords_, not from the text of their edits.
bool CVORNManageDlg::ReadForm(Form& form) const {
  form.title = GetItemText(kTitle);
  form.desc = GetItemText(kDesc);
  form.ip = GetItemText(kIp);
  form.user = GetItemText(kUser);
  form.password = passwords_.Password();
  form.confirm = passwords_.Confirm();
  bool ok = false;
  form.port = GetDlgItemInt(kPort, &ok, false);
  // An empty or unreadable port becomes 0, so the form never carries a leftover number.
  if (!ok) form.port = 0;
  auto* combo = Item<QComboBox>(kDisplayNum);
  form.displayCount = combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
  return true;
}

// Stops at the first failing check, so one warning is shown per call. It is not a pure test: a
// host name in the IP field may be replaced by its address.
bool CVORNManageDlg::Validate() {
  auto* port = Item<QLineEdit>(kPort);
  // A read-only port field is exempt, as the user could not fill it in.
  if (port && !port->isReadOnly() && port->text().isEmpty()) {
    ShowWarning(Tr("Please input device's port!"));
    return false;
  }
  Form f;
  ReadForm(f);
  // size() counts bytes, so text in a multi-byte encoding reaches the limit with fewer characters
  // than the number suggests.
  if (f.title.size() > 32) {
    ShowWarning(listeditor::TooLongWide("Device name length can not be more than", 32));
    return false;
  }
  if (f.desc.size() > 256) {
    ShowWarning(listeditor::TooLongWide("Descant length can not be more than", 256));
    return false;
  }
  if (f.user.size() > 32) {
    ShowWarning(listeditor::TooLong("Login device's user id length can not be more than", 32));
    return false;
  }
  if (f.password.size() > 32) {
    ShowWarning(listeditor::TooLong("Login device's password length can not be more than", 32));
    return false;
  }
  // Five digits can still exceed the range, as 70000 does.
  if (f.port > 65535) {
    ShowWarning(listeditor::TooLong("Port can not be more than", 65535));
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
  // Comes after the cheaper checks, so a name is looked up only for a form that passed them, and
  // before the duplicate check, which needs the final address.
  if (!LoginAddress(f.ip, address)) {
    ShowWarning(Tr("IP is wrong!") + " " + Tr("Please input an IPv4 address or a host name that resolves!"));
    return false;
  }
  if (address != f.ip) {
    // The name is stored as the address it resolved to, which the library can log in to.
    SetItemText(kIp, address);
    f.ip = address;
  }
  auto* list = Rows();
  for (int row = 0; list && row < list->GetItemCount(); ++row) {
    // Without this, an update that keeps its title or IP would collide with its own row.
    if (mode_ == kUpdating && row == editedRow_) continue;
    // Either match is enough, and the port is not compared: two servers at one address are refused
    // even on different ports.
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
  // Reset discards typed changes: a selected row is read back into the form, and the form is
  // emptied only when no row is selected.
  const int row = SelectedRow();
  if (row < 0) {
    ClearForm();
  } else {
    ShowRow(row);
  }
}

void CVORNManageDlg::OnUserChosen() {
  // Switching lists during a worker call would replace the rows and form that its result refers
  // to.
  if (busy_ == 0 && pending_ == 0) FillList();
}

void CVORNManageDlg::OnClose() {
  if (pending_ > 0) return;  // the sessions are being brought in line
  // Ends as a cancel and writes no list.
  EndDialog(platform::IDCANCEL);
  hide();
}

void CVORNManageDlg::PopupNotice(const std::string& title, const std::string& text) { core_.PopupNotice(title, text); }

}  // namespace tavix
