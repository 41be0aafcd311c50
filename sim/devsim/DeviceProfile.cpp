#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

namespace {
// Compares without stopping at the first difference, so the time taken tells nothing.
bool SameText(const std::string& a, const std::string& b) {
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  const size_t n = a.size() > b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned>(x ^ y);
  }
  return diff == 0;
}
}  // namespace

devproto::DeviceSummary DeviceProfile::Summary() const {
  devproto::DeviceSummary s;
  s.alarmInputs = alarmInputs;
  s.alarmOutputs = alarmOutputs;
  s.channels = channels;
  s.channelsCopy = channels;
  s.deviceType = deviceType;
  s.disks = disks;
  s.talkChannels = talkChannels;
  s.serial = serial;
  return s;
}

devproto::DeviceNetConfig DeviceProfile::NetConfig() const {
  devproto::DeviceNetConfig c;
  c.SetMac(mac);
  c.SetName(name);
  c.SetAddress(address);
  c.SetMask(mask);
  c.SetGateway(gateway);
  c.SetSerial(serial);
  c.SetHttpPort(httpPort);
  c.SetPort(servicePort);
  c.SetCounts(deviceType, channels, alarmInputs, alarmOutputs);
  return c;
}

std::vector<uint8_t> DeviceProfile::Tag() const { return devproto::MakeDeviceTag(mac, serial); }

std::vector<std::string> DeviceProfile::SearchTextFields() const {
  return {name,
          deviceType == 31 ? "NVR" : (deviceType == 20 ? "IPC" : "DVR"),
          serial,
          firmware,
          std::to_string(channels),
          devproto::Ipv4Text(address),
          devproto::Ipv4Text(mask),
          devproto::Ipv4Text(gateway),
          devproto::MacText(mac),
          std::to_string(servicePort)};
}

bool DeviceProfile::CheckCredentials(const std::string& u, const std::string& p) const {
  const bool userOk = SameText(u, user);
  const bool passwordOk = SameText(p, password);
  return userOk && passwordOk;
}

}  // namespace tavix::devsim
