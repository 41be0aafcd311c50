// OK: every operator's edited list is written back to its "device.xml" and the live device
// table follows the logged-in operator's list. Edited devices are matched to the saved
// ones by address and take over their ids. A list's effects on the running client (logouts,
// removals, cascades) run only once its file is written.
#include <algorithm>
#include <functional>
#include <memory>
#include <new>

#include "View/devices/CDevManageDlg.h"
#include "config/CClientConfig.h"
#include "core/CDeviceManager.h"
#include "core/IDevicesCore.h"
#include "platform/Clock.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {
namespace {

// The channel and alarm keys are built from the device id, so they have to change with it. The
// whole arrays are rewritten, not just the slots within the counts, so no key of an earlier id
// stays behind.
void AssignDeviceIds(DeviceInfo& record, int id) {
  record.id = id;
  for (int i = 0; i < kMaxDeviceChannels; ++i) record.channels[i].key = MakeChannelKey(id, kChannelVideo, i);
  for (int i = 0; i < kMaxAlarmInputs; ++i) record.alarmIns[i].key = MakeChannelKey(id, kChannelAlarmIn, i);
  for (int i = 0; i < kMaxAlarmOutputs; ++i) record.alarmOuts[i].key = MakeChannelKey(id, kChannelAlarmOut, i);
}

template <size_t N>
void CopyText(char (&target)[N], const char (&source)[N]) {
  SetText(target, GetText(source));
}

// What the editor owns of a device; ids, login state and the rest of the target stay.
void CopyEditableFields(DeviceInfo& target, const DeviceInfo& source) {
  CopyText(target.title, source.title);
  CopyText(target.desc, source.desc);
  CopyText(target.ip, source.ip);
  CopyText(target.user, source.user);
  CopyText(target.password, source.password);
  CopyText(target.type, source.type);
  CopyText(target.model, source.model);
  target.port = source.port;
  target.loginType = source.loginType;
  // With another login type the target keeps the card number it already had.
  if (source.loginType == 2) CopyText(target.cardSn, source.cardSn);
  target.useDdns = source.useDdns;
  // Switching DDNS off resets these fields, so leftovers of an earlier setup are not saved with
  // the device.
  if (source.useDdns != 0) {
    CopyText(target.ddnsIp, source.ddnsIp);
    CopyText(target.ddnsDevName, source.ddnsDevName);
    target.ddnsPort = source.ddnsPort;
  } else {
    SetText(target.ddnsIp, "");
    SetText(target.ddnsDevName, "");
    target.ddnsPort = kDefaultDdnsPort;
  }
  target.channelCount = source.channelCount;
  for (int i = 0; i < kMaxDeviceChannels; ++i) CopyText(target.channels[i].name, source.channels[i].name);
  target.alarmInCount = source.alarmInCount;
  for (int i = 0; i < kMaxAlarmInputs; ++i) CopyText(target.alarmIns[i].name, source.alarmIns[i].name);
  target.alarmOutCount = source.alarmOutCount;
  for (int i = 0; i < kMaxAlarmOutputs; ++i) CopyText(target.alarmOuts[i].name, source.alarmOuts[i].name);
}

}  // namespace

// Returns 0 when every list was written or none was loaded, and -1 when the scratch table could
// not be made or a list failed. A -1 does not undo lists already written.
int CDevManageDlg::SaveAll() {
  if (entries_.empty()) return 0;  // nothing was loaded: nothing to write or announce
  const std::string operatorName = entries_.empty() ? core_.CurrentUser().id : entries_.front().operatorId;
  auto failed = [this](const std::vector<std::string>& operators) {
    ReportUnsaved(operators, "device list editor: device lists not saved for ",
                  Tr("The device list could not be saved for user:"));
  };
  // A second device table for reading the other operators' files, so comparing their lists leaves
  // the live table alone.
  std::unique_ptr<CDeviceManager> scratch;
  if (scratchMaker_) {
    scratch = scratchMaker_();
  } else {
    scratch.reset(new (std::nothrow) CDeviceManager());
    if (scratch) core_.PrepareDeviceStore(*scratch);
  }
  if (!scratch) {
    failed({operatorName});
    return -1;
  }
  scratch->SetMaxDevices(config_.DevMaxCount);

  bool liveChanged = false;
  const std::vector<std::string> unsaved = SaveEveryOperator([&](OperatorEntry& entry, size_t i) {
    CDeviceManager& store = *static_cast<CDeviceManager*>(entry.store.get());
    // Entry 0 is the logged-in operator. If A (id 3) and B (id 5) were saved and the edited list
    // holds A and C, then A keeps 3, C gets a new id, and B stays behind in saved and is removed.
    const bool current = i == 0;
    std::vector<DeviceInfo> edited;
    store.ListDevices(edited);
    std::vector<DeviceInfo> saved;
    if (current) {
      core_.ListDevices(saved);
    } else {
      // The operators share the scratch table, so the previous operator's devices must go before
      // the next file is read.
      scratch->Clear();
      scratch->LoadOrganization(store.FilePath());
      scratch->ListDevices(saved);
    }
    store.Clear();

    // The live table's changes, run once the file is written.
    std::vector<std::function<void()>> effects;
    std::vector<int> newIds;
    for (DeviceInfo& e : edited) {
      auto match = std::find_if(saved.begin(), saved.end(), [&e](const DeviceInfo& s) { return IsSameAddress(s, e) == 1; });
      if (match != saved.end()) {
        const DeviceInfo s = *match;
        AssignDeviceIds(e, s.id);
        // With changed credentials the edited record is taken whole, and the live device is logged
        // out before it is replaced.
        if (CredentialsChanged(s, e) == 1) {
          if (current) {
            effects.push_back([this, id = s.id, record = e] {
              core_.LogoutDevice(id, 1);
              core_.SetDevice(id, record);
            });
          }
        } else if (s.loggedIn == 1 || current) {
          // Starting from the saved record keeps the login state and the other fields the editor
          // does not own; only the edited fields go over it.
          DeviceInfo kept = s;
          CopyEditableFields(kept, e);
          e = kept;
          if (current) effects.push_back([this, record = e] { core_.SetDevice(record.id, record); });
        }
        store.AddDevice(e);
        // A matched device must leave saved, or it would match twice and be treated as deleted
        // below.
        saved.erase(match);
      } else if (current) {
        // Live additions wait until the file is written, so the ids handed out in this pass are
        // counted on top. If NextDeviceId() gives 12, three new devices get 12, 13 and 14.
        const int id = core_.NextDeviceId() + static_cast<int>(newIds.size());
        AssignDeviceIds(e, id);
        store.AddDevice(e);
        newIds.push_back(id);
      } else {
        AssignDeviceIds(e, store.NextDeviceId());
        store.AddDevice(e);
      }
    }
    // What is left in saved was deleted.
    if (current) {
      for (const DeviceInfo& gone : saved) {
        effects.push_back([this, record = gone] {
          // The login state is asked for when the effect runs, not taken from the captured copy.
          // The copy is still needed for the alarm configuration once the device has left the
          // table.
          if (core_.GetDevice(record.id).loggedIn == 1) core_.LogoutDevice(record.id, 1);
          core_.RemoveDevice(record.id);
          core_.RemoveDeviceAlarmConfig(record);
        });
      }
      for (int id : newIds) {
        effects.push_back([this, &store, id] {
          DeviceInfo added = store.GetDevice(id);
          // A device the store does not hold under this id is not added to the live table. The
          // reference to store is valid because the effects run before this callback returns.
          if (added.id == id) core_.AddDevice(added);
        });
      }
    } else {
      for (const DeviceInfo& gone : saved) {
        effects.push_back([this, operatorId = entry.operatorId, record = gone] { core_.RemoveDeviceEverywhere(operatorId, record); });
      }
    }

    if (store.SaveToXml("") != 0) return false;  // nothing of this list reaches the running client
    for (const std::function<void()>& effect : effects) effect();
    if (current) liveChanged = true;
    return true;
  });
  scratch.reset();

  ++busy_;
  // One written list is enough: with three operators and one failure the windows are refreshed,
  // with three failures they are not.
  if (liveChanged || unsaved.size() < entries_.size()) RefreshOtherWindows();
  --busy_;
  if (!unsaved.empty()) {
    failed(unsaved);
    ++busy_;
    // The stores were emptied and refilled with final ids above, so the list is filled anew.
    FillList();
    --busy_;
    SetMode(kViewing);
    return -1;
  }
  const std::string text = AnnounceSaved(config_.DevMge.Title.Text, "Device Manage");
  const int64_t now = platform::WallTime();
  core_.WriteAppLog(0, 2, text, "", 0, 0, 0, 0, now, now, now);
  return 0;
}

// Keeps the order set out in IDevManageHost, with the device tree first.
void CDevManageDlg::RefreshOtherWindows() {
  host_.RebuildDeviceTree();
  host_.ResetPlayback();
  host_.RefreshDecoderOperation();
  host_.RefreshHealthReport();
  host_.ReloadAlarmPlanDevices();
  host_.ReloadEmap();
  host_.ReloadEmapManageControl();
  host_.ReloadSchemePages();
  host_.DropMissingRecordPlanDevices();
  host_.ReloadAlarmConfigPages();
}

}  // namespace tavix
