#pragma once
// The serial, PTZ, DDNS and manual alarm control settings a device starts with: two RS-232
// ports with their function names and a PTZ line a channel with the device's protocols
// (configuration 6; on a per-channel device also each channel's "Ptz" text), three DDNS
// services (12), the remote-channel facts of a device that keeps remote channels (64), and
// the typed lists of the alarm inputs, alarm outputs and output modes (devproto::host).
#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

// The PTZ protocols offered; "PELCOASCII" drives a matrix.
inline constexpr const char* kPtzProtocols[] = {"PELCOD", "PELCOP", "PELCOASCII", "DH-SD1"};
inline constexpr const char* kPortFunctions[] = {"Protocol", "Transparent"};
inline constexpr const char* kDdnsServices[] = {"Private DDNS", "NO-IP DDNS", "Dyndns DDNS"};
// A device of type 28 or 31 whose profile names remote channels.
bool KeepsRemoteChannels(const DeviceProfile& profile);

// Puts the records that are not there yet.
void PutDevicePageRecords(ConfigStore& store, const DeviceProfile& profile);

}  // namespace tavix::devsim
