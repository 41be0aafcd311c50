/*
 * Turns the plain settings of one simulated device into the values other code sends or compares:
 * the summary, the network settings, the tag and the search texts. The methods are const and build
 * a fresh result from the fields at each call, so a changed field shows in the next result.
 */
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

std::vector<uint8_t> DeviceProfile::AudioCodecs() const {
  std::vector<uint8_t> codecs(channels, 0);
  for (uint8_t channel : audioChannels) {
    // A channel number beyond the count is skipped: with 4 channels, audioChannels {1, 9} and
    // codec 2 the result is 0, 2, 0, 0.
    if (channel < codecs.size()) codecs[channel] = audioCodec;
  }
  return codecs;
}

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
  // The texts carry no labels, so their order is their meaning.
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
  return devproto::CredentialsMatch(u, p, user, password);
}

}  // namespace tavix::devsim
