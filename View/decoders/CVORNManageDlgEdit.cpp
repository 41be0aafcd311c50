// The editor's changes to the chosen list (add with its login test, update, delete) and OK:
// every list written, the logged-in operator's list reloaded into the core and its sessions
// brought in line on the worker.
#include <cstring>

#include "View/decoders/CVORNManageDlg.h"
#include "config/CClientConfig.h"
#include "core/IVornManageCore.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/TextConvert.h"

namespace tavix {
namespace {

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  const std::string cut = Utf8TruncateBytes(text, N - 1);
  std::memset(field, 0, N);
  std::memcpy(field, cut.data(), cut.size());
}

// One step of bringing the sessions in line: the old session off, then (id not 0) the
// reloaded server logged in again.
struct SessionStep {
  VornServerInfo logoff;
  int loginId = 0;
};

}  // namespace

void CVORNManageDlg::OnAdd() {
  if (pending_ > 0) return;
  if (mode_ != kAdding) {
    ClearForm();
    SetMode(kAdding);
    return;
  }
  if (!Validate()) return;
  const std::string title = GetItemText(kTitle);
  const int entry = ChosenEntry();
  CVornServerMgr* list = List(entry);
  const std::string failed = Tr("VOrn Device Info") + " " + title + " " + Tr("Add faild!");
  if (list == nullptr) {
    Notice(failed);
    return;
  }
  if (list->IsFull()) {
    ShowWarning(Tr("Add device failed: too many devices!"));
    return;
  }
  Form f;
  ReadForm(f);
  VornServerInfo server;
  server.id = list->GetNextId() + 1;
  Put(server.title, f.title);
  Put(server.desc, f.desc);
  Put(server.ip, f.ip);
  server.port = f.port;
  Put(server.type, GetItemText(kType).empty() ? "VORN" : GetItemText(kType));
  Put(server.manufacturer, GetItemText(kManufacturer));
  Put(server.user, f.user);
  Put(server.password, f.password);
  server.displayCount = f.displayCount > 0 ? f.displayCount : 1;
  if (list->AddServer(server) != 0 || list->GetServer(server.id).id != server.id) {
    Notice(failed);
    return;
  }
  // The login test: in and at once off again on the dialog's list; its outcome is not shown.
  RunOffUi(
      [tested = SharedStoreAt<CVornServerMgr>(entry), id = server.id] {
        if (tested->LoginById(id) == 0) tested->Logoff(id);
        return 0;
      },
      [](int) {}, 0);
  Notice(Tr("VOrn Device Info") + " " + title + " " + Tr("Add succeed!"));
  SetRow(server, -1);
  SelectRow(RowCount() - 1);
  OnReset();
}

void CVORNManageDlg::OnUpdate() {
  if (pending_ > 0) return;
  const int row = SelectedRow();
  if (row < 0) return;
  if (mode_ != kUpdating) {
    SetMode(kUpdating);
    return;
  }
  editedRow_ = row;
  if (!Validate()) return;
  CVornServerMgr* list = ChosenList();
  if (list == nullptr) return;
  Form f;
  ReadForm(f);
  const int id = RowServerId(row);
  const VornServerInfo stored = list->GetServer(id);
  VornServerInfo server;
  server.id = id;
  Put(server.title, f.title);
  Put(server.ip, f.ip);
  Put(server.user, f.user);
  Put(server.password, f.password);
  server.port = f.port;
  Put(server.desc, f.desc);
  Put(server.type, GetItemText(kType).empty() ? "VORN" : GetItemText(kType));
  Put(server.manufacturer, GetItemText(kManufacturer));
  // A count the drop-down list does not offer (9 to 16, from the file) stays as it was.
  server.displayCount = f.displayCount > 0 ? f.displayCount : stored.displayCount;
  // The outputs' names stay with the outputs that remain.
  for (int i = 0; i < server.displayCount && i < kMaxVornDisplays; ++i) {
    std::memcpy(server.displayNames[i], stored.displayNames[i], kDisplayNameSize);
  }
  SetRow(server, row);
  list->UpdateServer(id, server);
  OnReset();
}

void CVORNManageDlg::OnDelete() {
  CVornServerMgr* chosen = ChosenList();
  if (chosen == nullptr || !DeleteTicked([chosen](int id) { chosen->DeleteServer(id); }, false)) return;
  ClearForm();
  SetMode(kBrowsing);
}

void CVORNManageDlg::OnOk() {
  if (pending_ > 0 || entries_.empty()) return;
  SetMode(kBrowsing);
  std::vector<VornServerInfo> old;
  CVornServerMgr& live = core_.LiveServers();
  live.GetServers(old);

  bool ownSaved = false;
  const std::vector<std::string> unsaved = SaveEveryOperator([&ownSaved](OperatorEntry& entry, size_t) {
    if (static_cast<CVornServerMgr*>(entry.store.get())->Save("") != 0) return false;
    ownSaved = ownSaved || entry.own;
    return true;
  });

  // The core's list follows its file only when that file was written.
  std::vector<SessionStep> steps;
  if (ownSaved) {
    live.Load(config_.VornFile);
    std::vector<VornServerInfo> reloaded;
    live.GetServers(reloaded);
    for (VornServerInfo& server : reloaded) {
      if (old.empty()) break;
      auto match = std::find_if(old.begin(), old.end(),
                                [&server](const VornServerInfo& o) { return std::strcmp(o.ip, server.ip) == 0; });
      if (match == old.end()) continue;
      const bool unchanged = match->port == server.port && std::strcmp(match->user, server.user) == 0 &&
                             std::strcmp(match->ip, server.ip) == 0 && match->displayCount == server.displayCount &&
                             std::strcmp(match->password, server.password) == 0;
      if (unchanged || match->loggedIn != 1) {
        server.loggedIn = match->loggedIn;
        server.loginHandle = match->loginHandle;
        server.lastError = match->lastError;
        std::memcpy(server.localAddress, match->localAddress, sizeof server.localAddress);
        live.UpdateServer(server.id, server);
      } else {
        steps.push_back({*match, server.id});
      }
      old.erase(match);
    }
    // Servers removed, or whose address changed.
    for (const VornServerInfo& gone : old) {
      core_.OnServerRemoved(gone.id);
      if (gone.loggedIn == 1) steps.push_back({gone, 0});
    }
  }

  auto finish = [this, unsaved, ownSaved] {
    if (ownSaved) core_.RebuildDeviceTree();
    if (!unsaved.empty()) {
      ReportUnsaved(unsaved, "decoder-server list: lists not saved for ",
                    Tr("The decoder-server list could not be saved for user:"));
      return;
    }
    const std::string text = AnnounceSaved(config_.VornManage.Title.Text, "VORN Manage");
    const int64_t now = platform::WallTime();
    core_.WriteAppLog(0, 2, text, "", 0, 0, 0, 0, now, now, now);
    EndDialog(platform::IDOK);
    hide();
  };
  if (steps.empty()) {
    finish();
    return;
  }
  RunOffUi(
      [core = &core_, steps] {
        for (const SessionStep& step : steps) {
          core->LogoffVornServerRecord(step.logoff);
          if (step.loginId != 0) core->LoginVornServer(step.loginId);
        }
        return 0;
      },
      [finish](int) { finish(); }, 0);
}

}  // namespace tavix
