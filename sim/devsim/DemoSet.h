#pragma once
// A set of simulated devices run together: each a DeviceServer on the listen address, with
// an optional LAN search responder for all of them and optional auto-registration (each
// device's server then also serves its registration road). The demonstration set is three
// recorders (4, 16 and 32 channels) and one IP camera. The set writes the matching device list
// ("device.xml" in the client's format) for a fresh operator.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/devsim/DeviceProfile.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/devsim/LanSearchResponder.h"
#include "sim/devsim/RegistrationClient.h"

namespace tavix::devsim {

struct DemoDevice {
  DeviceProfile profile;
  std::string title;         // the device's title in the device list
  std::string model;
  uint16_t port = 0;         // listen port; 0: any free port
  uint16_t webPort = 0;      // the web server's port (rule file); 0: any free port
};

class DemoSet {
 public:
  struct Settings {
    std::string listenAddress = "127.0.0.1";
    std::filesystem::path configFolder;  // device i keeps its records in <folder>/<device id>
    std::optional<uint16_t> searchPort;  // LAN search responder on this port (0: any free)
    std::string registerAddress;         // auto-registration listener, when registerPort is set
    uint16_t registerPort = 0;
    int silenceMs = 60000;
    size_t maxLinks = 256;  // connections each device serves at once
    bool sharedClip = false;  // live streams replay one clip per stream type (no encoder per channel)
    std::function<int64_t()> decoderClockMs;  // the decoders' tour clock (default: monotonic)
  };

  // The description written for every device of a set; a device list whose devices all
  // carry it was written here and may be replaced.
  static constexpr const char* kDescription = "devsim demonstration device";

  static std::vector<DemoDevice> DemonstrationDevices();
  // The device type text the client derives from a device type code.
  static std::string TypeText(uint8_t deviceType);

  DemoSet(Settings settings, std::vector<DemoDevice> devices);
  ~DemoSet();
  DemoSet(const DemoSet&) = delete;
  DemoSet& operator=(const DemoSet&) = delete;

  // Starts every device; on a failure (logged) stops what started and returns false.
  bool Start();
  // Stops every device, responder and registration; safe to call twice.
  void Stop();

  size_t size() const { return devices_.size(); }
  const DemoDevice& device(size_t i) const { return devices_[i]; }
  // Valid between Start and the destruction of the set.
  DeviceServer& server(size_t i) { return *servers_[i]; }
  uint16_t searchPort() const { return search_ ? search_->port() : 0; }

  // The device list: ids 1001 upwards in set order, each device at the listen address and
  // its port, with its channel and alarm names as the device serves them.
  std::string DeviceListXml();
  // Writes the list atomically (owner-only permissions). Refuses (false, with a log line)
  // to replace a list that holds devices of someone else unless `overwrite`.
  bool WriteDeviceList(const std::filesystem::path& path, bool overwrite);

  // True when the file is missing, empty, or every device in it was written by a set.
  static bool IsReplaceableList(const std::filesystem::path& path);

 private:
  const Settings settings_;
  std::vector<DemoDevice> devices_;
  std::vector<std::unique_ptr<DeviceServer>> servers_;
  std::unique_ptr<LanSearchResponder> search_;
  std::vector<std::unique_ptr<RegistrationClient>> registrations_;
};

}  // namespace tavix::devsim
