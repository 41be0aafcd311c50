#pragma once
// The device table as the plan editors see it: id, title, whether the type is offered and
// the channel names.
#include <vector>

#include "core/IDeviceDirectory.h"
#include "core/schedules/RecordPlanRows.h"

namespace tavix {

// Every device of the directory, in its list order (by title).
std::vector<PlanDevice> PlanDevicesOf(IDeviceDirectory& directory);

}  // namespace tavix
