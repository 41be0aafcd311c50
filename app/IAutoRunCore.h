#pragma once
// What the start-up worker needs of the client core: device, decoder and decoder-server
// lists and logins, health checks, clock setting and the backup list. The program's
// implementation forwards to CClientCore (MakeAutoRunCore); tests give a fake.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/BackupFileItem.h"
#include "core/DeviceInfo.h"
#include "core/DeviceSummary.h"
#include "core/decoders/DecoderRecords.h"

namespace tavix {

class CClientCore;

class IAutoRunCore {
 public:
  virtual ~IAutoRunCore() = default;
  virtual int ListDevices(std::vector<DeviceInfo>& out) = 0;
  virtual int ListLoggedInDevices(std::vector<DeviceInfo>& out) = 0;
  // The same lists as summaries (the worker keeps ids only); by default made from the lists
  // above.
  virtual int ListDeviceSummaries(std::vector<DeviceSummary>& out) {
    std::vector<DeviceInfo> devices;
    const int result = ListDevices(devices);
    out.clear();
    for (const DeviceInfo& d : devices) out.push_back(SummaryOf(d));
    return result;
  }
  virtual int ListLoggedInDeviceSummaries(std::vector<DeviceSummary>& out) {
    std::vector<DeviceInfo> devices;
    const int result = ListLoggedInDevices(devices);
    out.clear();
    for (const DeviceInfo& d : devices) out.push_back(SummaryOf(d));
    return result;
  }
  virtual DeviceInfo GetDevice(int id) = 0;
  virtual int LoginDevice(int id) = 0;
  // The English text of the device's last login error ("" when none).
  virtual std::string GetLoginErrorText(int id) = 0;
  virtual int CheckDeviceHealth(int id) = 0;
  virtual int SyncDeviceTime(int id, int64_t time, int restart) = 0;
  virtual int ListDecoders(std::vector<NvdDeviceInfo>& out) = 0;
  virtual NvdDeviceInfo GetDecoder(int id) = 0;
  virtual int LoginDecoder(int id) = 0;
  virtual int ListVornServers(std::vector<VornServerInfo>& out) = 0;
  virtual VornServerInfo GetVornServer(int id) = 0;
  virtual int LoginVornServer(int id) = 0;
  // The decoder-server manager's text for an error code.
  virtual std::string VornErrorText(int code) = 0;
  virtual int GetBackupCount() = 0;
  virtual BackupFileItem FrontBackupFile() = 0;
  virtual int PopBackupFile() = 0;
  virtual int ClearBackupFiles() = 0;
  // The SDK wait time in ms (the first word of the core's timeout record): the longest
  // that stopping the start-up worker waits for a worker in a core call.
  virtual int SdkWaitMs() { return 3000; }
};

std::unique_ptr<IAutoRunCore> MakeAutoRunCore(CClientCore& core);

}  // namespace tavix
