/*
 * Collects the devices found by a network search in a list and hands the checked ones to a sink as
 * new device records. StartSearch empties the list and starts the core's search, and OnDeviceFound
 * then takes one record from the core per call and adds a row for it. The list cells are the
 * dialog's storage: duplicates are found by comparing their text, and MakeDevice reads the address
 * and port back from them. Closing stops the search and hides the window, leaving the rows in
 * place until the next StartSearch.
 */
#include "View/devices/CSearchDeviceDlg.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <cstring>

#include "config/CClientConfig.h"
#include "core/DeviceInfo.h"
#include "core/IDevicesCore.h"
#include "platform/MessageBox.h"
#include "ui/CSupperEdit.h"
#include "ui/WindowUtils.h"
#include "ui/base/AddressText.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

// The list and the login row, in dialog units.
constexpr int kSearchListX = 12, kSearchListY = 16, kSearchListCx = 316, kSearchListCy = 150;
constexpr int kLoginY = 190;
constexpr int kLoginEditCy = 12;
constexpr int kUserX = 40, kPasswordX = 132, kConfirmX = 222, kLoginEditCx = 50;

ui::DialogTemplate SearchTemplate() {
  using ui::CtrlKind;
  ui::DialogTemplate t;
  t.caption = "Search Device";
  t.cx = 340;
  t.cy = 234;
  t.controls = {
      {CSearchDeviceDlg::kGroup, CtrlKind::GroupBox, "Device Info List", 7, 4, 326, 168, 0},
      {CSearchDeviceDlg::kLoginGroup, CtrlKind::GroupBox, "Default Device Login", 7, 176, 326, 32, 0},
      {0, CtrlKind::Static, "User:", 14, kLoginY + 2, 26, 8, 0},
      {0, CtrlKind::Static, "Password:", 96, kLoginY + 2, 36, 8, 0},
      {0, CtrlKind::Static, "Confirm:", 188, kLoginY + 2, 34, 8, 0},
      {CSearchDeviceDlg::kLoginSave, CtrlKind::PushButton, "Set", 280, kLoginY - 1, 46, 14, 0},
      {CSearchDeviceDlg::kSearch, CtrlKind::PushButton, "Search Device", 7, 214, 70, 14, 0},
      {CSearchDeviceDlg::kAdd, CtrlKind::PushButton, "Add to device list", 83, 214, 80, 14, 0},
      {CSearchDeviceDlg::kOk, CtrlKind::PushButton, "OK", 221, 214, 52, 14, 0},
      {CSearchDeviceDlg::kCancel, CtrlKind::PushButton, "Cancel", 281, 214, 52, 14, 0},
  };
  return t;
}

// A NUL-terminated text of a fixed field (none when the field is full).
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

CSearchDeviceDlg::CSearchDeviceDlg(IDevicesCore& core, CClientConfig& config, ISearchedDeviceSink& sink,
                                   ISearchDeviceHost& host, QWidget* parent)
    : ui::CTemplateDialog(SearchTemplate(), parent), core_(core), config_(config), sink_(sink), host_(host) {
  setObjectName(QStringLiteral("CSearchDeviceDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  const ui::DluBase base = ui::DluBaseOf(font());

  list_ = new ui::ReportListView(this);
  list_->setGeometry(ui::DluToPixels(base, kSearchListX, kSearchListY, kSearchListCx, kSearchListCy));
  TagControl(list_, kList);
  list_->SetCheckBoxes(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setRootIsDecorated(false);
  // The order must match kColNo to kColMac, by which the rows are written and read back.
  static constexpr ui::ReportListView::Column kColumns[] = {{"No.", 40},     {"IP", 100},         {"Port", 60},
                                                            {"SubMask", 100}, {"GateWay IP", 100}, {"Mac addr", 120}};
  list_->SetColumns(kColumns, Tr);
  list_->header()->setSectionsClickable(true);
  connect(list_->header(), &QHeaderView::sectionDoubleClicked, this, [this](int column) { OnHeaderDblClk(column); });

  auto makeEdit = [&](int id, int x, bool secret) {
    auto* edit = new CSupperEdit(this);
    edit->setGeometry(ui::DluToPixels(base, x, kLoginY, kLoginEditCx, kLoginEditCy));
    edit->SetMaxByteLength(CClientConfig::kDefaultDevLoginMaxBytes);
    if (secret) edit->setEchoMode(QLineEdit::Password);
    TagControl(edit, id);
    return edit;
  };
  user_ = makeEdit(kLoginUser, kUserX, false);
  password_ = makeEdit(kLoginPassword, kPasswordX, true);
  confirm_ = makeEdit(kLoginConfirm, kConfirmX, true);
  // The password boxes start empty, which OnSaveDefaultLogin takes to mean that the stored
  // password is kept.
  user_->setText(QString::fromStdString(config_.DefaultDevUser()));

  // Enter alone does nothing: no button takes it.
  for (int id : {kLoginSave, kSearch, kAdd, kOk, kCancel}) {
    if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(id))) {
      button->setAutoDefault(false);
      button->setDefault(false);
    }
  }
  hide();
}

CSearchDeviceDlg::~CSearchDeviceDlg() = default;

void CSearchDeviceDlg::StartSearch() {
  // Rows of the previous search go first, so that devices answering again are not dropped as
  // duplicates and numbering restarts at 1.
  list_->DeleteAllItems();
  if (core_.StartDeviceSearch(0) < 0) host_.PopupNotice(Tr("Prompt:"), Tr("Search Device Fail!"));
}

void CSearchDeviceDlg::Close() {
  // Ends the search before hiding. OK, Cancel, Escape and reject() go through here, so none of
  // them leaves a search running behind a hidden window.
  core_.StopDeviceSearch();
  hide();
}

// Returns 0 when a row was added, -1 when there was nothing to take or the device is already
// listed, and -2 when the record is incomplete.
int CSearchDeviceDlg::OnDeviceFound() {
  ::FoundDeviceRecord record{};
  if (core_.TakeFoundDevice(record) != 0) return -1;
  const std::string mac = FieldText(record.macText);
  // A record needs an address, mask, gateway, port and MAC text; one that lacks any of them is
  // taken from the core but not listed.
  if (record.address == 0 || record.mask == 0 || record.gateway == 0 || record.port == 0 || mac.empty()) return -2;
  const std::string ip = FieldText(record.ipText);
  const std::string port = std::to_string(record.port);
  for (int row = 0; row < list_->GetItemCount(); ++row) {
    // The three cells must match together, so one address answering on ports 80 and 8000 gets two
    // rows.
    if (list_->GetItemText(row, kColIp) == ip && list_->GetItemText(row, kColPort) == port &&
        list_->GetItemText(row, kColMac) == mac) {
      return -1;
    }
  }
  // With three rows present, the new one goes in at index 3 and shows number 4.
  const int row = list_->InsertItem(list_->GetItemCount(), std::to_string(list_->GetItemCount() + 1));
  list_->SetItemText(row, kColIp, ip);
  list_->SetItemText(row, kColPort, port);
  list_->SetItemText(row, kColMask, IpToString(record.mask));
  list_->SetItemText(row, kColGateway, IpToString(record.gateway));
  list_->SetItemText(row, kColMac, mac);
  for (int c = 0; c < list_->GetColumnCount(); ++c) list_->topLevelItem(row)->setTextAlignment(c, Qt::AlignCenter);
  // Selects the newest row and scrolls to it, so the list follows the search as it runs.
  list_->SetItemSelected(row, true);
  list_->setCurrentItem(list_->topLevelItem(row));
  list_->scrollToItem(list_->topLevelItem(row));
  return 0;
}

// The address also serves as title and description.
DeviceInfo CSearchDeviceDlg::MakeDevice(int row, const std::string& user, const std::string& password) const {
  DeviceInfo device;
  const std::string ip = list_->GetItemText(row, kColIp);
  SetText(device.title, ip);
  SetText(device.desc, ip);
  SetText(device.ip, ip);
  // The port comes from the cell's text. Text without digits gives 0, and the mask keeps the value
  // within 16 bits.
  device.port = static_cast<uint16_t>(std::strtoul(list_->GetItemText(row, kColPort).c_str(), nullptr, 10) & 0xFFFF);
  SetText(device.type, kAddedType);
  SetText(device.user, user);
  SetText(device.password, password);
  device.ddnsPort = kAddedDdnsPort;
  return device;
}

int CSearchDeviceDlg::Ask(const std::string& english, uint32_t type) {
  return ShowMessageBox(this, Tr(english), type, Tr("Tavix"));
}

void CSearchDeviceDlg::OnAddToDeviceList() {
  bool any = false;
  for (int row = 0; row < list_->GetItemCount() && !any; ++row) any = list_->GetCheck(row);
  // With nothing checked there is no question to confirm.
  if (!any) return;
  if (Ask("You sure to add those selected?", platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK) return;
  // The login comes from the configuration, so text typed into the boxes below the list has no
  // effect here until it has been saved with Set.
  const std::string user = config_.DefaultDevUser();
  const std::string password = config_.DefaultDevPassword();
  for (int row = 0; row < list_->GetItemCount(); ++row) {
    if (!list_->GetCheck(row)) continue;
    // The check is cleared before the sink is asked. If rows 1 to 3 are checked and row 2 is
    // refused, row 3 stays checked and a second run goes on from there.
    list_->SetCheck(row, false);
    list_->SetItemSelected(row, true);
    list_->setCurrentItem(list_->topLevelItem(row));
    list_->scrollToItem(list_->topLevelItem(row));
    if (sink_.AddSearchedDevice(MakeDevice(row, user, password)) != 0) break;
  }
}

void CSearchDeviceDlg::OnHeaderDblClk(int column) {
  if (column != kColNo) return;
  // The toggle follows its own state, not the checks on screen: after ResetSelectAll the first
  // double click checks all rows, even if some are checked already, and the second clears them.
  selectAll_ = selectAll_ == 0 ? 1 : 0;
  for (int row = 0; row < list_->GetItemCount(); ++row) list_->SetCheck(row, selectAll_ != 0);
}

int CSearchDeviceDlg::OnSaveDefaultLogin() {
  const std::string user = user_->text().toStdString();
  const std::string password = password_->text().toStdString();
  const std::string confirm = confirm_->text().toStdString();
  // Emptied before the checks and message boxes, so the early returns leave no password on screen
  // either.
  password_->clear();
  confirm_->clear();
  if (user.empty()) {
    Ask("User name can not be empty!", platform::MB_ICONINFORMATION);
    return -1;
  }
  if (password != confirm) {
    Ask("The two passwords differ!", platform::MB_ICONINFORMATION);
    return -1;
  }
  // Both boxes empty: only the user name changes.
  const std::string stored = password.empty() ? config_.DefaultDevPassword() : password;
  if (config_.SaveDefaultDevLogin(user, stored) != 0) {
    Ask("Save default device login failed!", platform::MB_ICONSTOP);
    return -1;
  }
  Ask("Default device login saved!", platform::MB_ICONINFORMATION);
  return 0;
}

void CSearchDeviceDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  switch (id) {
    case kSearch:
      StartSearch();
      break;
    case kAdd:
      OnAddToDeviceList();
      break;
    case kLoginSave:
      OnSaveDefaultLogin();
      break;
    // OK adds no devices. It closes like Cancel and differs in the result code it sets.
    case kOk:
      Close();
      setResult(QDialog::Accepted);
      break;
    case kCancel:
      Close();
      break;
    default:
      break;
  }
}

void CSearchDeviceDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();  // Enter alone does nothing
      return;
    case Qt::Key_Escape:
      event->accept();
      Close();
      return;
    default:
      ui::CTemplateDialog::keyPressEvent(event);
  }
}

}  // namespace tavix
