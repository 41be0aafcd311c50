#include "platform/LanSearchTarget.h"

#include <mutex>

#include "platform/ProcessSlots.h"

namespace tavix::platform {
namespace {

struct Shared {
  std::mutex mutex;
  LanSearchTarget target;  // guarded by mutex
};

Shared& TheShared() {
  if (void* held = GetProcessSlot(ProcessSlot::LanSearchTarget)) return *static_cast<Shared*>(held);
  // Lives for the process: a page may read it while the program ends.
  auto* candidate = new Shared;
  void* held = ClaimProcessSlot(ProcessSlot::LanSearchTarget, candidate);
  if (held != candidate) delete candidate;
  return *static_cast<Shared*>(held);
}

}  // namespace

LanSearchTarget GetLanSearchTarget() {
  Shared& shared = TheShared();
  std::lock_guard<std::mutex> lock(shared.mutex);
  return shared.target;
}

void SetLanSearchTarget(const LanSearchTarget& target) {
  Shared& shared = TheShared();
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.target = target;
}

}  // namespace tavix::platform
