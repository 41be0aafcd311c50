// The core's network decoder managers: its own, and the ones the decoder list editor
// makes for the operators' lists. Each calls the core's SDK table, resolves names through
// the core's host probe and tells the alarm-linked video output about logins and removals.
#include <memory>

#include "core/CClientCore.h"
#include "config/CClientConfig.h"
#include "core/HostProbe.h"
#include "core/INvdManageCore.h"
#include "core/INvdOperateCore.h"
#include "core/alarms/CAlarmLinkVideoOutput.h"
#include "core/decoders/CNvdManager.h"
#include "core/decoders/CVornServerMgr.h"
#include "platform/Clock.h"
#include "ui/base/AddressText.h"

namespace tavix {

namespace {

// Wires decoder managers to the core and gives decoder code narrow views of it.
// PrepareDecoderManager hands a manager the SDK table, the shared resolver, the program folder and
// the login and removal hooks; MakeDecoderList does the same for a fresh manager and adds the size
// limit. The two view classes keep only a reference to the core and pass calls on, so neither a
// view nor a prepared manager, whose hooks capture the core, may be used after the core is gone.
constexpr int kDecoderProbeWaitMs = 3000;

class CHostProbeNvdResolver : public INvdHostResolver {
 public:
  explicit CHostProbeNvdResolver(IHostProbe& probe) : probe_(probe) {}
  std::vector<std::string> Resolve(const std::string& host) override { return probe_.Resolve(host); }
  // The output is cleared first, so a failed probe leaves an empty address and not one from an
  // earlier call. The local address is looked up only once the port has answered.
  bool Connect(const std::string& address, uint16_t port, std::string& localAddress) override {
    localAddress.clear();
    if (!probe_.Probe(address, port, kDecoderProbeWaitMs)) return false;
    localAddress = GetLocalAddressFor(address, port);
    return true;
  }

 private:
  IHostProbe& probe_;
};

class CNvdManageView : public INvdManageCore {
 public:
  explicit CNvdManageView(CClientCore& core) : core_(core) {}
  CNvdManager& Decoders() override { return core_.Decoders(); }
  std::unique_ptr<CNvdManager> MakeDecoderList() override { return core_.MakeDecoderList(); }
  int LoginDecoder(int id) override { return core_.LoginDecoder(id); }
  int LogoutDecoderRecord(const NvdDeviceInfo& decoder) override { return core_.LogoutDecoderByRecord(decoder); }
  UserInfo CurrentUser() override { return core_.CurrentUser(); }
  int ListUsers(std::vector<UserInfo>& out) override { return core_.ListUsers(out); }
  // The clock is read once, so the three time arguments of the log row are equal.
  void WriteOperationLog(const std::string& text) override {
    const int64_t now = platform::WallTime();
    core_.WriteAppLog(0, 2, text, "", 0, 0, 0, 0, now, now, now);
  }

 private:
  CClientCore& core_;
};

class CNvdOperateView : public INvdOperateCore {
 public:
  explicit CNvdOperateView(CClientCore& core) : core_(core) {}
  CNvdManager& Decoders() override { return core_.Decoders(); }
  int ListDecoders(std::vector<NvdDeviceInfo>& out) override { return core_.ListDecoders(out); }
  NvdDeviceInfo GetDecoder(int id) override { return core_.GetDecoder(id); }
  int LogoutDecoder(int id) override { return core_.LogoutDecoder(id); }
  int ListDevices(std::vector<DeviceInfo>& out) override { return core_.ListDevices(out); }
  DeviceInfo GetDevice(int id) override { return core_.GetDevice(id); }
  DeviceInfo FindDeviceByAddress(const std::string& address, uint16_t port) override {
    return core_.FindDeviceByAddress(address, port);
  }
  int IsDeviceTypeShown(const std::string& type) override { return core_.IsDeviceTypeShown(type); }
  int LoginDevice(int id) override { return core_.LoginDevice(id); }
  std::string GetDeviceLoginErrorText(int id) override { return core_.GetDeviceLoginErrorText(id); }
  std::string GetTalkFormatName(int encoding) override { return CDeviceManager::GetTalkFormatName(encoding); }
  // The call's result is ignored: if the core fills nothing in, the caller gets a
  // default-constructed entry.
  CopiedVideoEntry GetCopiedVideoHead() override {
    CopiedVideoEntry head;
    core_.GetCopiedVideoInfo(&head);
    return head;
  }
  void SetCopiedVideoHead(int32_t deviceId, int32_t channel) override { core_.SetCopiedVideoHead(deviceId, channel); }
  int CopiedVideoHasDevice(int kind) override { return core_.CopiedVideoHasEntry(kind); }

 private:
  CClientCore& core_;
};

}  // namespace

std::unique_ptr<INvdOperateCore> CClientCore::MakeNvdOperateView() { return std::make_unique<CNvdOperateView>(*this); }

int CClientCore::SetDecoderDisplayName(int id, int display, const std::string& name) {
  return decoders_.SetDisplayTitle(id, display, name);
}

int CClientCore::SetVornChannelName(int id, int display, const std::string& name) {
  return vornServers_.SetChannelName(id, display, name);
}

std::unique_ptr<INvdManageCore> CClientCore::MakeNvdManageView() { return std::make_unique<CNvdManageView>(*this); }

// Gives a manager what it needs from the core. It does not set the decoder limit, which
// MakeDecoderList does separately.
void CClientCore::PrepareDecoderManager(CNvdManager& manager) {
  // One resolver is made on the first call and shared by later managers. It refers to the probe
  // without owning it, so a probe given in parts_ must live as long as the resolver; with none
  // given, the system probe is used.
  if (!nvdResolver_) {
    nvdResolver_ = std::make_unique<CHostProbeNvdResolver>(parts_.hostProbe ? *parts_.hostProbe : SystemHostProbe());
  }
  manager.SetSdk(NvdSdkApiFrom(sdk_.api()));
  manager.SetResolver(*nvdResolver_);
  manager.SetProgramFolder(config_.ProgramDir);
  NvdManagerHooks hooks;
  // Both hooks run on the core's own alarm output, so logins and removals in a separately made
  // list reach it too.
  hooks.decoderLoggedIn = [this](int id) { alarmLinkVideoOutput_.OnDecoderLogin(id); };
  hooks.decoderRemoved = [this](int id) { alarmLinkVideoOutput_.OnDecoderRemoved(id); };
  manager.SetHooks(std::move(hooks));
}

// The caller owns the new manager, which is separate from decoders_; SaveDecoders does not save
// it.
std::unique_ptr<CNvdManager> CClientCore::MakeDecoderList() {
  auto manager = std::make_unique<CNvdManager>();
  PrepareDecoderManager(*manager);
  manager->SetMaxDecoders(config_.DevMaxCount);
  return manager;
}

int CClientCore::SaveDecoders() { return decoders_.Save(); }

}  // namespace tavix
