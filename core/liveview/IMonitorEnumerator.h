#pragma once
// The attached extra displays: every screen but the primary one, in the system's order.
#include <functional>
#include <memory>
#include <vector>

#include "core/liveview/ExtScreenMonitor.h"

namespace tavix {

class IMonitorEnumerator {
 public:
  virtual ~IMonitorEnumerator() = default;
  // One entry per display (the first of a connector id only); the primary is skipped.
  virtual std::vector<ExtScreenDisplay> EnumExtraMonitors() = 0;
  // Called on the UI thread when displays are added, removed or moved.
  virtual void SetChangeHandler(std::function<void()> handler) = 0;
};

// Over the application's screens (needs a QGuiApplication; none gives no displays).
std::unique_ptr<IMonitorEnumerator> MakeScreenMonitorEnumerator();

// The displays with the first of each connector id only, in their order.
std::vector<ExtScreenDisplay> DistinctDisplays(std::vector<ExtScreenDisplay> displays);

}  // namespace tavix
