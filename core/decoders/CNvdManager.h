#pragma once
// The network decoder manager as the core uses it.
#include <string>
#include <vector>

#include "core/decoders/DecoderRecords.h"

namespace tavix {

class CNvdManager {
 public:
  virtual ~CNvdManager();
  virtual void SetManufactureType(int value) = 0;
  virtual void SetMaxDecoders(int count) = 0;
  virtual int Load(const std::string& path) = 0;
  virtual int Logout(const NvdDeviceInfo& decoder) = 0;
  virtual NvdDeviceInfo FindByLoginHandle(int handle) = 0;
  virtual NvdDeviceInfo GetDevice(int id) = 0;
  virtual int GetDevices(std::vector<NvdDeviceInfo>& out) = 0;
  virtual int GetLoggedDevices(std::vector<NvdDeviceInfo>& out) = 0;
  virtual int LoginAndNotify(int id) = 0;
  virtual int LogoutNotify(int id) = 0;
  virtual int UpdateDevice(int id, NvdDeviceInfo decoder) = 0;
  // Starts (1) or stops (0) the tour of a decode channel of a logged-in decoder; 0 or -1.
  virtual int ControlDecodeTour(int id, int decodeChannel, int start, int waitMs) = 0;
  // Reads or writes a decode channel's configuration block; 0 on success, -1 on failure.
  virtual int GetConfig(int id, int decodeChannel, DecodeChannelBlock& block, int waitMs) = 0;
  virtual int SetConfig(int id, int decodeChannel, const DecodeChannelBlock& block, int waitMs) = 0;
  // Names a display (below the configured display count and below 4; up to 256
  // characters) and saves the decoder file; 0 or -1.
  virtual int SetDisplayName(int id, int display, const std::string& name) = 0;
};

// The program's manager until the decoders are built: it holds no decoders.
class CNvdManagerNone : public CNvdManager {
 public:
  void SetManufactureType(int) override {}
  void SetMaxDecoders(int) override {}
  int Load(const std::string&) override { return 0; }
  int Logout(const NvdDeviceInfo&) override { return -1; }
  NvdDeviceInfo FindByLoginHandle(int) override { return {}; }
  NvdDeviceInfo GetDevice(int) override { return {}; }
  int GetDevices(std::vector<NvdDeviceInfo>&) override { return 0; }
  int GetLoggedDevices(std::vector<NvdDeviceInfo>&) override { return -1; }
  int LoginAndNotify(int) override { return -1; }
  int LogoutNotify(int) override { return -1; }
  int UpdateDevice(int, NvdDeviceInfo) override { return -1; }
  int ControlDecodeTour(int, int, int, int) override { return -1; }
  int GetConfig(int, int, DecodeChannelBlock&, int) override { return -1; }
  int SetConfig(int, int, const DecodeChannelBlock&, int) override { return -1; }
  int SetDisplayName(int, int, const std::string&) override { return -1; }
};

}  // namespace tavix
