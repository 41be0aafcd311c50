/*
 * Declares the interface for loading decoders, finding them, logging them in and out and updating
 * them, together with an implementation that has none. Lookups return records by value, and a
 * record with id 0 means nothing was found.
 */
#pragma once
// The network decoder manager as the core uses it.
#include <string>
#include <vector>

#include "View/decoders/model/DecoderRecords.h"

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
};

// The program's manager until the decoders are built: it holds no decoders.
class CNvdManagerNone : public CNvdManager {
 public:
  void SetManufactureType(int) override {}
  void SetMaxDecoders(int) override {}
  // Reports 0 without opening the path, unlike the login, logout and update calls below, which
  // return -1.
  int Load(const std::string&) override { return 0; }
  int Logout(const NvdDeviceInfo&) override { return -1; }
  // A default record has id 0, so callers see it as not found.
  NvdDeviceInfo FindByLoginHandle(int) override { return {}; }
  NvdDeviceInfo GetDevice(int) override { return {}; }
  // Returns 0 and leaves the caller's vector as it was, whereas GetLoggedDevices returns -1.
  int GetDevices(std::vector<NvdDeviceInfo>&) override { return 0; }
  int GetLoggedDevices(std::vector<NvdDeviceInfo>&) override { return -1; }
  int LoginAndNotify(int) override { return -1; }
  int LogoutNotify(int) override { return -1; }
  int UpdateDevice(int, NvdDeviceInfo) override { return -1; }
};

}  // namespace tavix
