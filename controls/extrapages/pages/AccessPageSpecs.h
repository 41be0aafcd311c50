#pragma once
// The specs of the platform access pages with fixed records, channel tables, the ACS page
// with its mobile identity, and the text-block pages; null for the other types.
#include <cstddef>
#include <optional>

#include "controls/extrapages/PlatformPageSpec.h"

namespace tavix::extrapages::access {

// Type, dialog, class name, template, buttons and a record of `size` bytes read whole.
PlatformPageSpec AccessBase(int type, size_t size);

std::optional<PlatformPageSpec> RecordPageSpec(int type);   // 5, 6, 7, 8, 9, 10, 13, 39, 40, 44, 45
std::optional<PlatformPageSpec> ChannelPageSpec(int type);  // 11, 30
std::optional<PlatformPageSpec> AcsPageSpec(int type);      // 3
std::optional<PlatformPageSpec> TextPageSpec(int type);     // 26, 28, 29, 32, 34, 37, 38

std::optional<PlatformPageSpec> AccessPageSpec(int type);

}  // namespace tavix::extrapages::access
