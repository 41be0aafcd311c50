#pragma once
// The registration family of platform access pages, each a PlatformPageSpec: registration
// records (types 50, 48, 42, 41, 51), address records (14, 15, 12), entry lists (49, 47,
// 33), per-channel identities (2, 31), registration servers (4, 36) and the CPE gateway
// (53).
#include <cstddef>
#include <string>

#include "controls/extrapages/PlatformPageSpec.h"
#include "controls/extrapages/model/PageTypes.h"

namespace tavix::extrapages {

PlatformPageSpec FixedPuidSpec(const PageType& row);
PlatformPageSpec GpsIntervalSpec(const PageType& row);
PlatformPageSpec CameraIdSpec(const PageType& row);
PlatformPageSpec AutoRegisterSpec(const PageType& row);
PlatformPageSpec EncoderSerialSpec(const PageType& row);
PlatformPageSpec NatAddressSpec(const PageType& row);
PlatformPageSpec NetLoginSpec(const PageType& row);
PlatformPageSpec ManageAddressSpec(const PageType& row);
PlatformPageSpec SequenceNumSpec(const PageType& row);
PlatformPageSpec ServerListSpec(const PageType& row);
PlatformPageSpec ChannelIpListSpec(const PageType& row);
PlatformPageSpec ChannelUaSpec(const PageType& row);
PlatformPageSpec ChannelUaTextSpec(const PageType& row);
PlatformPageSpec RegisterServerSpec(const PageType& row);
PlatformPageSpec RegisterModeSpec(const PageType& row);
PlatformPageSpec CpeGatewaySpec(const PageType& row);

// The spec's frame: the row's type, dialog and class, a record of `size` bytes read whole.
PlatformPageSpec RegistrationBase(const PageType& row, size_t size);
// "Operation failed!" captioned "Error!" (translated, information icon) after a save that
// did not go through.
void OwnFailureBox(PlatformPageSpec& spec);

}  // namespace tavix::extrapages
