// The decoder list editor's edits and its OK: the form's rules, add and update in the
// selected operator's list, deletion of the ticked rows, and the save that writes every
// list back and brings the running decoder list in line with the logged-in operator's.
#include <QLineEdit>
#include <algorithm>
#include <cstring>

#include "View/decoders/CNvdManageDlg.h"
#include "config/CClientConfig.h"
#include "core/DeviceInfo.h"
#include "core/INvdManageCore.h"
#include "platform/Log.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {
namespace {

constexpr int kTitleBytes = 32, kDescBytes = 256, kUserBytes = 8, kPasswordBytes = 8, kAddressBytes = 256;
constexpr int kMaxPort = 65535;

// Compares at most n bytes, so a text that fills its field without a closing zero is not read past
// its end.
bool SameText(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n) == 0; }

// The login state and what the decoder reported at login, from a running record.
void TakeLogin(NvdDeviceInfo& target, const NvdDeviceInfo& running) {
  // Title, address and credentials stay those of the target; the handles and reported data are
  // copied so that a reloaded record carries on the session already open.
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

// The address is compared as text, so a host name and its numeric form count as different, as do
// ports 37777 and 37778 on one host.
bool CNvdManageDlg::SameAddress(const NvdDeviceInfo& a, const NvdDeviceInfo& b) {
  return SameText(a.ip, b.ip, 256) && a.port == b.port;
}

// False for a record that was not logged in, whatever changed. The address is not looked at;
// callers compare it with SameAddress.
bool CNvdManageDlg::LoginChanged(const NvdDeviceInfo& before, const NvdDeviceInfo& after) {
  return before.loggedIn != 0 &&
         (!SameText(before.password, after.password, 8) || !SameText(before.user, after.user, 8));
}

// Stops at the first rule broken, so the user sees one message at a time.
int CNvdManageDlg::ValidateFields() {
  auto fail = [this](const std::string& text) {
    ShowWarning(text);
    return 0;
  };
  const std::string portText = GetItemText(kPort);
  auto* portEdit = Item<QLineEdit>(kPort);
  // An empty port is refused only while the box can be edited.
  if (portText.empty() && portEdit && portEdit->isEnabled() && !portEdit->isReadOnly()) {
    return fail(Tr("Please input device's port!"));
  }
  if (portText.find_first_not_of("0123456789") != std::string::npos) return fail(Tr("Please enter an integer."));
  long port = 0;
  // Capping at 65536 keeps a long digit string from overflowing yet still too large to pass: 70000
  // runs 7, 70, 700, 7000, 65536 and is refused below.
  for (char c : portText) port = std::min<long>(port * 10 + (c - '0'), kMaxPort + 1L);
  const std::string ip = GetItemText(kIp);
  const std::string refused = listeditor::CheckTexts(
      {GetItemText(kTitle), GetItemText(kDesc), GetItemText(kUser), passwords_.Password(), passwords_.Confirm()},
      {kTitleBytes, kDescBytes, kUserBytes, kPasswordBytes});
  if (!refused.empty()) return fail(refused);
  if (ip.empty() || static_cast<int>(ip.size()) > kAddressBytes) return fail(Tr("IP is wrong!"));
  if (port > kMaxPort) return fail(listeditor::TooLong("Port can not be more than", kMaxPort));
  return 1;
}

// A missing list also gives -1, without a message. An update passes its own row as skipRow, since
// the record would otherwise collide with itself.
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

// The lambda shares ownership of the list, so the call can still run after the dialog has released
// its operators. A logout follows only a login that succeeded.
void CNvdManageDlg::ReadDecoderInfo(std::shared_ptr<CNvdManager> manager, int id) {
  worker_.Post([manager, id] {
    // Connects once: the decoder's description stays in the record.
    if (manager->Login(id) == 0) manager->LogoutQuiet(id);
  });
}

// The list is changed only after ValidateFields and CheckDuplicate have both passed, so a refused
// entry leaves it as it was.
int CNvdManageDlg::Commit() {
  const std::shared_ptr<CNvdManager> manager = SharedStoreAt<CNvdManager>(ChosenEntry());
  if (manager == nullptr) return -1;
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
    // Starting from the stored record keeps the fields that the form does not show.
    record = manager->GetDevice(id);
    if (editedRow_ < 0 || record.id == 0 || record.id != id) return -1;
    old = record;
  }
  if (ValidateFields() == 0) return -1;
  const std::string title = GetItemText(kTitle);
  SetText(record.title, title);
  SetText(record.desc, GetItemText(kDesc));
  SetText(record.ip, GetItemText(kIp));
  SetText(record.user, GetItemText(kUser));
  SetText(record.password, passwords_.Password());
  // The narrowing loses nothing, because ValidateFields has refused values above 65535.
  record.port = static_cast<uint16_t>(GetDlgItemInt(kPort, nullptr, false));
  if (CheckDuplicate(record, mode_ == kAdding ? -1 : editedRow_) != 0) return -1;

  if (mode_ == kAdding) {
    if (manager->AddDevice(record) != 0) {
      ShowWarning(Tr("Add device failed: too many devices!"));
      return -1;
    }
    // Posted after AddDevice because the worker finds the record by its id in the list.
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
  // Changing only the title or the description posts no call to the decoder.
  if (!SameAddress(old, record) || LoginChanged(old, record)) ReadDecoderInfo(manager, record.id);
  SetRow(record, editedRow_);
  Notice(Tr("Device") + " " + title + " " + Tr("Add succeed!"));
  return 0;
}

int CNvdManageDlg::SaveAll() {
  if (entries_.empty() || GetCurSel(kUserList) < 0) return -1;
  CNvdManager& running = core_.Decoders();
  std::vector<NvdDeviceInfo> oldLogins;
  // Must be taken before the reload below, as these copies hold the login handles needed to carry
  // sessions over or to close them.
  running.GetLoggedDevices(oldLogins);

  const std::vector<std::string> failed = SaveEveryOperator(
      [](OperatorEntry& entry, size_t) {
        // A file that did not load is kept as it is (the manager refuses to write over it).
        const int result = static_cast<CNvdManager*>(entry.store.get())->Save(entry.file);
        return result == 0 || result == CNvdManager::kUnreadFile;
      },
      true);
  // Returning here leaves the running list and its logins untouched.
  if (!failed.empty()) {
    ReportUnsaved(failed, "decoder list editor: decoder lists not saved for ", Tr("Save failed!"));
    return -1;
  }

  // Ids are handed out again by the load: old logins and new records meet by address.
  running.Load(config_.DecoderWareFile);
  std::vector<NvdDeviceInfo> fresh;
  running.GetDevices(fresh);
  std::vector<NvdDeviceInfo> logouts;
  std::vector<int> logins;
  // Say A, B and C are logged in, and the file now holds A unchanged, B with a new password, and a
  // new D. A keeps its session, B is logged out and in again, C is left over and removed, and D is
  // not logged in here.
  for (NvdDeviceInfo& record : fresh) {
    const auto match = std::find_if(oldLogins.begin(), oldLogins.end(),
                                    [&record](const NvdDeviceInfo& old) { return SameAddress(old, record); });
    if (match == oldLogins.end()) continue;
    if (LoginChanged(*match, record)) {
      logouts.push_back(*match);
      logins.push_back(record.id);
    } else if (match->loggedIn == 1) {
      TakeLogin(record, *match);
      // The loop works on copies, so the session has to be written back into the running list.
      running.UpdateDevice(record.id, record);
    }
    // Whatever remains in oldLogins after the loop has no record at its address any more.
    oldLogins.erase(match);
  }
  for (const NvdDeviceInfo& gone : oldLogins) {
    running.NotifyRemoved(gone.id);
    logouts.push_back(gone);
  }
  INvdManageCore* core = &core_;
  // The whole old record travels with the call, since the running list has been reloaded. Logouts
  // are queued before logins so that a decoder's old session is closed ahead of its new one.
  for (const NvdDeviceInfo& old : logouts) worker_.Post([core, old] { core->LogoutDecoderRecord(old); });
  for (int id : logins) worker_.Post([core, id] { core->LoginDecoder(id); });

  // The windows refresh once the running list is updated, without waiting for the queued logouts
  // and logins.
  host_.RefreshDecoderOperation();
  host_.RebuildDeviceTree();
  core_.WriteOperationLog(AnnounceSaved(config_.NvdManage.Title.Text, "NVD Manage"));
  return 0;
}

}  // namespace tavix
