// The start-up worker's view of the program's client core.
#include "app/IAutoRunCore.h"
#include "core/CClientCore.h"
#include "core/decoders/CVornServerMgr.h"

namespace tavix {

namespace {

// Passes the start-up worker's calls on to the client core and keeps no state or lock of its own.
// A call runs on the thread that makes it, so a login made by a worker blocks that worker until
// the core returns.
class AutoRunCore : public IAutoRunCore {
 public:
  // Keeps a reference, so the core has to outlive this object.
  explicit AutoRunCore(CClientCore& core) : core_(core) {}

  int ListDevices(std::vector<DeviceInfo>& out) override { return core_.ListDevices(out); }
  int ListLoggedInDevices(std::vector<DeviceInfo>& out) override { return core_.ListLoggedInDevices(out); }
  int ListDeviceSummaries(std::vector<DeviceSummary>& out) override { return core_.ListDeviceSummaries(out); }
  int ListLoggedInDeviceSummaries(std::vector<DeviceSummary>& out) override {
    return core_.ListLoggedInDeviceSummaries(out);
  }
  DeviceInfo GetDevice(int id) override { return core_.GetDevice(id); }
  int LoginDevice(int id) override { return core_.LoginDevice(id); }
  // Asked of the object behind Devices(), where the other device calls go to the core itself.
  std::string GetLoginErrorText(int id) override { return core_.Devices().GetLoginErrorText(id); }
  int CheckDeviceHealth(int id) override { return core_.CheckDeviceHealth(id); }
  int SyncDeviceTime(int id, int64_t time, int restart) override { return core_.SyncDeviceTime(id, time, restart); }
  int ListDecoders(std::vector<NvdDeviceInfo>& out) override { return core_.ListDecoders(out); }
  NvdDeviceInfo GetDecoder(int id) override { return core_.GetDecoder(id); }
  int LoginDecoder(int id) override { return core_.LoginDecoder(id); }
  int ListVornServers(std::vector<VornServerInfo>& out) override { return core_.ListVornServers(out); }
  VornServerInfo GetVornServer(int id) override { return core_.GetVornServer(id); }
  int LoginVornServer(int id) override { return core_.LoginVornServer(id); }
  // Needs no core object: ErrorText is called on the class with the code as its input.
  std::string VornErrorText(int code) override { return CVornServerMgr::ErrorText(code); }
  int GetBackupCount() override { return core_.GetBackupCount(); }
  BackupFileItem FrontBackupFile() override { return core_.FrontBackupFile(); }
  int PopBackupFile() override { return core_.PopBackupFile(); }
  int ClearBackupFiles() override { return core_.ClearBackupFiles(); }
  // A first timeout word of 0 or less gives 3000 ms, so a caller that waits this long does not get
  // an empty wait: 5000 stays 5000, 0 becomes 3000.
  int SdkWaitMs() override { return core_.Timeouts().words[0] > 0 ? core_.Timeouts().words[0] : 3000; }

 private:
  CClientCore& core_;
};

}  // namespace

std::unique_ptr<IAutoRunCore> MakeAutoRunCore(CClientCore& core) { return std::make_unique<AutoRunCore>(core); }

}  // namespace tavix
