/*
 * Holds one atomic pointer per slot in a fixed array, null at start. Release stores pair with
 * acquire loads, so a thread that reads a pointer also sees the object built before it was stored.
 * An out-of-range slot yields null and stores nothing.
 */
#include "platform/ProcessSlots.h"

#include <atomic>
#include <cstddef>

namespace tavix::platform {
namespace {

constexpr size_t kSlotCount = static_cast<size_t>(ProcessSlot::Count);
// Atomic so a stray read from another thread is never a data race.
std::atomic<void*> g_slots[kSlotCount];

}  // namespace

void* GetProcessSlot(ProcessSlot slot) {
  const auto index = static_cast<size_t>(slot);
  if (index >= kSlotCount) return nullptr;
  return g_slots[index].load(std::memory_order_acquire);
}

void SetProcessSlot(ProcessSlot slot, void* value) {
  const auto index = static_cast<size_t>(slot);
  if (index >= kSlotCount) return;
  g_slots[index].store(value, std::memory_order_release);
}

void* ClaimProcessSlot(ProcessSlot slot, void* candidate) {
  const auto index = static_cast<size_t>(slot);
  if (index >= kSlotCount) return nullptr;
  void* expected = nullptr;
  if (g_slots[index].compare_exchange_strong(expected, candidate, std::memory_order_acq_rel)) {
    return candidate;
  }
  // The failed exchange has loaded the pointer already there into expected.
  return expected;
}

}  // namespace tavix::platform
