#pragma once
// A display list the test sets; Change() calls the handler.
#include <functional>
#include <utility>
#include <vector>

#include "core/liveview/IMonitorEnumerator.h"

namespace tavix {

class FakeMonitorEnumerator : public IMonitorEnumerator {
 public:
  std::vector<ExtScreenDisplay> displays;
  std::vector<ExtScreenDisplay> EnumExtraMonitors() override { return DistinctDisplays(displays); }
  void SetChangeHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
  void Change() {
    if (handler_) handler_();
  }

 private:
  std::function<void()> handler_;
};

}  // namespace tavix
