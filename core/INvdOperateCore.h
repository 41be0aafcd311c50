#pragma once
// What the decoder operation window needs of the core: the running decoder list and its
// manager (whose decoder calls block on the decoder: run them off the UI thread), the
// device table as video sources, the copied video source of "Copy Video Info", and device
// logins for the talk bridge.
#include <cstdint>
#include <string>
#include <vector>

#include "core/DeviceInfo.h"
#include "core/VideoWndInfo.h"
#include "core/decoders/CNvdManager.h"

namespace tavix {

class INvdOperateCore {
 public:
  virtual ~INvdOperateCore() = default;
  // The client's own decoder manager (locks internally; any thread).
  virtual CNvdManager& Decoders() = 0;
  virtual int ListDecoders(std::vector<NvdDeviceInfo>& out) = 0;
  // A copy; the all-zero record for an unknown id.
  virtual NvdDeviceInfo GetDecoder(int id) = 0;
  // Logs the decoder out and announces it; blocks on the decoder.
  virtual int LogoutDecoder(int id) = 0;

  // Devices, ordered by title; copies, the all-zero record for an unknown id or address.
  virtual int ListDevices(std::vector<DeviceInfo>& out) = 0;
  virtual DeviceInfo GetDevice(int id) = 0;
  virtual DeviceInfo FindDeviceByAddress(const std::string& address, uint16_t port) = 0;
  // 0 for device types the operator does not see as sources.
  virtual int IsDeviceTypeShown(const std::string& type) = 0;
  // Logs a device in: 0 logged in; blocks on the device. Its error text afterwards.
  virtual int LoginDevice(int id) = 0;
  virtual std::string GetDeviceLoginErrorText(int id) = 0;
  // The display text of a talk encoding.
  virtual std::string GetTalkFormatName(int encoding) = 0;

  // The copied video source (device id, channel) that "Copy Video Info" stores (UI thread).
  virtual CopiedVideoEntry GetCopiedVideoHead() = 0;
  virtual void SetCopiedVideoHead(int32_t deviceId, int32_t channel) = 0;
  // 1 when a copied source of the kind exists (0: device id at least 1, channel 0..999).
  virtual int CopiedVideoHasDevice(int kind) = 0;
};

}  // namespace tavix
