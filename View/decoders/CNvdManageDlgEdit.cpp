// The decoder list editor's edits and its OK: the form's rules, add and update in the
// selected operator's list, deletion of the ticked rows, and the save that writes every
// list back and brings the running decoder list in line with the logged-in operator's.
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "View/decoders/CNvdManageDlg.h"
#include "config/CClientConfig.h"
#include "core/INvdManageCore.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

constexpr int kTitleBytes = 32, kDescBytes = 256, kUserBytes = 8, kPasswordBytes = 8, kAddressBytes = 256;
constexpr int kMaxPort = 65535;

template <size_t N>
void PutField(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

std::string Format(const char* format, const std::string& text, int value) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, text.c_str(), value);
  return buffer;
}

std::string FormatWide(const std::string& text, int bytes, const std::string& wide, int chars) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%s %d (%s:%d)!", text.c_str(), bytes, wide.c_str(), chars);
  return buffer;
}

bool SameText(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n) == 0; }

// The login state and what the decoder reported at login, from a running record.
void TakeLogin(NvdDeviceInfo& target, const NvdDeviceInfo& running) {
  target.loggedIn = running.loggedIn;
  target.loginHandle = running.loginHandle;
  target.talking = running.talking;
  target.decoderTalkHandle = running.decoderTalkHandle;
  target.peerTalkHandle = running.peerTalkHandle;
  std::memcpy(target.talkFormatSelected, running.talkFormatSelected, sizeof target.talkFormatSelected);
  target.talkFormats = running.talkFormats;
  target.decoderInfo = running.decoderInfo;
  target.decoderConfig = running.decoderConfig;
  std::memcpy(target.localIp, running.localIp, sizeof target.localIp);
}

}  // namespace

bool CNvdManageDlg::SameAddress(const NvdDeviceInfo& a, const NvdDeviceInfo& b) {
  return SameText(a.ip, b.ip, 256) && a.port == b.port;
}

bool CNvdManageDlg::LoginChanged(const NvdDeviceInfo& before, const NvdDeviceInfo& after) {
  return before.loggedIn != 0 &&
         (!SameText(before.password, after.password, 8) || !SameText(before.user, after.user, 8));
}

int CNvdManageDlg::ValidateFields() {
  auto fail = [this](const std::string& text) {
    ShowWarning(text);
    return 0;
  };
  const std::string portText = GetItemText(kPort);
  auto* portEdit = Item<QLineEdit>(kPort);
  if (portText.empty() && portEdit && portEdit->isEnabled() && !portEdit->isReadOnly()) {
    return fail(Tr("Please input device's port!"));
  }
  if (portText.find_first_not_of("0123456789") != std::string::npos) return fail(Tr("Please enter an integer."));
  long port = 0;
  for (char c : portText) port = std::min<long>(port * 10 + (c - '0'), kMaxPort + 1L);
  const std::string title = GetItemText(kTitle);
  const std::string desc = GetItemText(kDesc);
  const std::string ip = GetItemText(kIp);
  const std::string user = GetItemText(kUser);
  const std::string password = passwords_.Password();
  const std::string confirm = passwords_.Confirm();
  if (title.empty()) return fail(Tr("Title is empty!"));
  if (static_cast<int>(title.size()) > kTitleBytes) {
    return fail(FormatWide(Tr("Device name length can not be more than"), kTitleBytes, Tr("Wide Char"), 16));
  }
  if (static_cast<int>(desc.size()) > kDescBytes) {
    return fail(FormatWide(Tr("Descant length can not be more than"), kDescBytes, Tr("Wide Char"), 128));
  }
  if (static_cast<int>(user.size()) > kUserBytes) {
    return fail(Format("%s %d !", Tr("Login device's user id length can not be more than"), kUserBytes));
  }
  if (password != confirm) return fail(Tr("Two password is different!"));
  if (static_cast<int>(password.size()) > kPasswordBytes) {
    return fail(Format("%s %d !", Tr("Login device's password length can not be more than"), kPasswordBytes));
  }
  if (ip.empty() || static_cast<int>(ip.size()) > kAddressBytes) return fail(Tr("IP is wrong!"));
  if (port > kMaxPort) return fail(Format("%s %d !", Tr("Port can not be more than"), kMaxPort));
  return 1;
}

int CNvdManageDlg::CheckDuplicate(const NvdDeviceInfo& record, int skipRow) {
  CNvdManager* manager = SelectedManager();
  if (manager == nullptr) return -1;
  for (int row = 0; row < RowCount(); ++row) {
    if (row == skipRow) continue;
    const NvdDeviceInfo other = manager->GetDevice(RowDecoderId(row));
    if (other.id == 0) continue;
    if (SameText(other.title, record.title, 32) || SameAddress(other, record)) {
      ShowWarning(Tr("Device Title or IP has in list!"));
      return -1;
    }
  }
  return 0;
}

void CNvdManageDlg::ReadDecoderInfo(std::shared_ptr<CNvdManager> manager, int id) {
  calls_.Post([manager, id] {
    // Connects once: the decoder's description stays in the record.
    if (manager->Login(id) == 0) manager->LogoutQuiet(id);
  });
}

int CNvdManageDlg::Commit() {
  const int entry = GetCurSel(kUserList);
  if (entry < 0 || entry >= UserCount()) return -1;
  const std::shared_ptr<CNvdManager> manager = entries_[static_cast<size_t>(entry)].manager;
  NvdDeviceInfo record;
  NvdDeviceInfo old;
  if (mode_ == kAdding) {
    if (manager->IsFull()) {
      ShowWarning(Tr("Add device failed: too many devices!"));
      return -1;
    }
    record.id = manager->LastDecoderId() + 1;
  } else {
    const int id = RowDecoderId(editedRow_);
    record = manager->GetDevice(id);
    if (editedRow_ < 0 || record.id == 0 || record.id != id) return -1;
    old = record;
  }
  if (ValidateFields() == 0) return -1;
  const std::string title = GetItemText(kTitle);
  PutField(record.title, title);
  PutField(record.desc, GetItemText(kDesc));
  PutField(record.ip, GetItemText(kIp));
  PutField(record.user, GetItemText(kUser));
  PutField(record.password, passwords_.Password());
  record.port = static_cast<uint16_t>(GetDlgItemInt(kPort, nullptr, false));
  if (CheckDuplicate(record, mode_ == kAdding ? -1 : editedRow_) != 0) return -1;

  if (mode_ == kAdding) {
    if (manager->AddDevice(record) != 0) {
      ShowWarning(Tr("Add device failed: too many devices!"));
      return -1;
    }
    ReadDecoderInfo(manager, record.id);
    SetRow(record, -1);
    SelectRow(RowCount() - 1);
    Notice(Tr("Device") + " " + title + " " + Tr("Add succeed!"));
    return 0;
  }
  if (manager->UpdateDevice(record.id, record) != 0) {
    Notice(Tr("Device") + " " + title + " " + Tr("Add faild!") + Tr("Device reach the limit!"));
    return -1;
  }
  old.loggedIn = 1;  // a list copy is never logged in: any changed credential reads the decoder again
  if (!SameAddress(old, record) || LoginChanged(old, record)) ReadDecoderInfo(manager, record.id);
  SetRow(record, editedRow_);
  Notice(Tr("Device") + " " + title + " " + Tr("Add succeed!"));
  return 0;
}

void CNvdManageDlg::DeleteChecked() {
  auto* list = Item<ui::ReportListView>(kDecoderList);
  CNvdManager* manager = SelectedManager();
  if (ticked_ == 0 || list == nullptr || manager == nullptr) return;
  const bool allowed = platform::PopupsAllowed();
  platform::SetPopupsAllowed(false);
  const int answer =
      ShowMessage(Tr("Are you sure to delete this item?"), platform::MB_OKCANCEL | platform::MB_ICONQUESTION);
  platform::SetPopupsAllowed(allowed);
  if (answer != platform::IDOK) return;
  ++busy_;
  const int n = list->GetItemCount();
  int deleted = 0;
  for (int row = n - 1; row >= 0; --row) {
    if (!list->GetCheck(row)) continue;
    manager->DeleteDevice(static_cast<int>(list->GetItemData(row)));
    list->DeleteItem(row);
    ++deleted;
    SelectRow(row < n - deleted ? row : n - deleted - 1);
  }
  if (deleted > 0) {
    for (int row = 0; row < list->GetItemCount(); ++row) list->SetItemText(row, 0, std::to_string(row + 1));
    const int selected = SelectedRow();
    SelectRow(selected >= 0 ? selected : 0);
  }
  ticked_ = 0;
  allTicked_ = 0;
  --busy_;
  if (deleted > 0) FillFields();
  EnableItem(kDelete, false);
}

int CNvdManageDlg::SaveAll() {
  if (entries_.empty() || GetCurSel(kUserList) < 0) return -1;
  CNvdManager& running = core_.Decoders();
  std::vector<NvdDeviceInfo> oldLogins;
  running.GetLoggedDevices(oldLogins);

  std::vector<std::string> failed;
  for (UserEntry& entry : entries_) {
    // A file that did not load is kept as it is (the manager refuses to write over it).
    const int result = entry.manager->Save(entry.file);
    if (result != 0 && result != CNvdManager::kUnreadFile) failed.push_back(entry.text);
  }
  if (!failed.empty()) {
    std::string names;
    for (const std::string& name : failed) names += (names.empty() ? "" : ", ") + name;
    TAVIX_LOG_ERROR("decoder list editor: decoder lists not saved for " + names);
    ShowWarning(Tr("Save failed!") + " " + names);
    return -1;
  }

  // Ids are handed out again by the load: old logins and new records meet by address.
  running.Load(config_.DecoderWareFile);
  std::vector<NvdDeviceInfo> fresh;
  running.GetDevices(fresh);
  std::vector<NvdDeviceInfo> logouts;
  std::vector<int> logins;
  for (NvdDeviceInfo& record : fresh) {
    const auto match = std::find_if(oldLogins.begin(), oldLogins.end(),
                                    [&record](const NvdDeviceInfo& old) { return SameAddress(old, record); });
    if (match == oldLogins.end()) continue;
    if (LoginChanged(*match, record)) {
      logouts.push_back(*match);
      logins.push_back(record.id);
    } else if (match->loggedIn == 1) {
      TakeLogin(record, *match);
      running.UpdateDevice(record.id, record);
    }
    oldLogins.erase(match);
  }
  for (const NvdDeviceInfo& gone : oldLogins) {
    running.NotifyRemoved(gone.id);
    logouts.push_back(gone);
  }
  INvdManageCore* core = &core_;
  for (const NvdDeviceInfo& old : logouts) calls_.Post([core, old] { core->LogoutDecoderRecord(old); });
  for (int id : logins) calls_.Post([core, id] { core->LoginDecoder(id); });

  host_.RefreshDecoderOperation();
  host_.RebuildDeviceTree();
  const std::string text = Tr(config_.NvdManage.Title.Text.empty() ? "NVD Manage" : config_.NvdManage.Title.Text) +
                           " " + Tr("Save succeed!");
  Notice(text);
  core_.WriteOperationLog(text);
  return 0;
}

}  // namespace tavix
