/*
 * Builds the text for one alarm as name=value pairs joined by "&&". Free text passes through
 * `EscapeAmpersands`, so a value such as "A&&B" cannot be taken for a separator, and the device's
 * alarm code is mapped to its published number on the way.
 */
#include "core/alarms/AlarmPublishText.h"

namespace tavix {

int32_t PublishedAlarmType(int32_t alarmCode) {
  switch (alarmCode) {
    case kAlarmExternalInput: return 3003;
    case kAlarmMotion: return 3000;
    case kAlarmVideoLoss: return 3001;
    case kAlarmVideoCover: return 3002;
    case kAlarmSound: return 3007;
    case kAlarmDiskFull: return 3004;
    case kAlarmDiskError: return 3005;
    case kAlarmEncoder: return 3006;
    default: return 3200;
  }
}

std::string EscapeAmpersands(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Existing entities are not recognised: "&amp;" in the input comes out as "&amp;amp;".
    if (c == '&') {
      out += "&amp;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string BuildAlarmPublishText(const AlarmPublishFields& f) {
  // The DDNS flag wins over the login type: with it the address is left empty and the ddns fields
  // are filled; without it they are empty or 0.
  const std::string devip = f.useDdns ? std::string() : (f.loginType == 2 ? std::string("127.0.0.1") : f.ip);
  return "datatype=0&&devname=" + EscapeAmpersands(f.devname) + "&&useddns=" + (f.useDdns ? "1" : "0") +
         "&&devip=" + EscapeAmpersands(devip) + "&&devport=" + std::to_string(f.port) +
         "&&ddnsip=" + EscapeAmpersands(f.useDdns ? f.ddnsIp : std::string()) +
         "&&ddnspport=" + std::to_string(f.useDdns ? f.ddnsPort : 0) +
         "&&ddnsdevname=" + EscapeAmpersands(f.useDdns ? f.ddnsDevName : std::string()) +
         "&&alarmtype=" + std::to_string(PublishedAlarmType(f.alarmCode)) +
         "&&alarmchannel=" + std::to_string(f.channel) + "&&alarmtime=" + f.alarmTime +
         "&&alarminfo=" + EscapeAmpersands(f.alarmInfo) + "&&alarminfoext=" + EscapeAmpersands(f.alarmInfoExt);
}

}  // namespace tavix
