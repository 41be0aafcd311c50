#pragma once
// The device function settings a device starts with: the camera settings of each channel
// (24, at most 16 channels), the talk
// encoding in use (38), the SIP account (70) and its registration state (state 212).
// Bytes no page writes hold 0xA5, so that a page that sends them back changed shows.
#include <cstdint>
#include <vector>

#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

inline constexpr const char* kSipAccountName = "tavix-camera";
inline constexpr const char* kSipServerAddress = "127.0.0.1";

// Puts the records that are not there yet.
void PutDeviceFunctionPageRecords(ConfigStore& store, const DeviceProfile& profile);
// The camera page's bytes (5..12) of one 136-byte entry of block 14, whose picture
// settings bytes are the encode records' (EncodePageRecords): four exposure choices,
// backlight in three levels, colour switching, mirror and flip, white balance scenes, the
// signal formats "Inside" and "BT656".
void PutCameraCapability(uint8_t* entry);
// State 212: registered.
std::vector<uint8_t> SipStateDefault();

}  // namespace tavix::devsim
