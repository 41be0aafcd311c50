// The core's side of the record-day query: device logins from the device table, the
// record-file query through the core's SDK table, and message 0x480 to the main window.
#include "core/CClientCore.h"
#include "platform/AppMessages.h"

namespace tavix {
namespace {

class CoreRecordQueryHost : public IRecordQueryHost {
 public:
  CoreRecordQueryHost(CDeviceManager& devices, const NetSdkOps& sdk) : devices_(devices), sdk_(sdk) {}

  int32_t DeviceLogin(int32_t deviceId) override {
    const DeviceInfo device = devices_.GetDevice(deviceId);
    return device.id == deviceId ? device.loginHandle : 0;
  }

  int32_t QueryRecordFile(int32_t login, int32_t channel, int32_t recordType, const RecordTime& start,
                          const RecordTime& end, RecordFileRecord* buffer, int32_t capacity, int32_t* count,
                          int32_t waitMs) override {
    const auto bytes = static_cast<uint32_t>(capacity) * static_cast<uint32_t>(sizeof(RecordFileRecord));
    return sdk_.api().QueryRecordFile(login, channel, recordType, &start, &end, nullptr, buffer, bytes, count, waitMs,
                                      0);
  }

  // Values only: the window index and the request's generation.
  void Notify(int32_t notifyValue, uint32_t generation, bool) override {
    platform::PostToMainWindow(platform::WM_RECORD_DAY_QUERY, notifyValue, static_cast<intptr_t>(generation));
  }

 private:
  CDeviceManager& devices_;
  const NetSdkOps& sdk_;
};

}  // namespace

std::unique_ptr<IRecordQueryHost> CClientCore::MakeRecordQueryHost() {
  return std::make_unique<CoreRecordQueryHost>(devices_, sdk_);
}

}  // namespace tavix
