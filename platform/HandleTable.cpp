/*
 * Issues and checks positive 32-bit handles, each a slot index packed with that slot's generation.
 * Add fills a slot; Resolve and Remove unpack the handle and compare generations; Remove raises
 * the slot's generation, which makes the handle just removed stale. One mutex guards slots, free
 * list and live count, and the objects are not owned.
 */
#include "platform/HandleTable.h"

namespace tavix::platform {
namespace {

constexpr uint32_t kIndexMask = HandleTable::kMaxSlots - 1;
constexpr uint32_t kGenerationMax = (uint32_t{1} << HandleTable::kGenerationBits) - 1;

int32_t MakeHandle(uint32_t index, uint32_t generation) {
  // Index 5 with generation 3 gives 3 * 1048576 + 5 = 3145733.
  return static_cast<int32_t>((generation << HandleTable::kIndexBits) | index);
}

}  // namespace

HandleTable::HandleTable() = default;

int32_t HandleTable::Add(void* object) {
  if (!object) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  uint32_t index;
  if (!free_.empty()) {
    index = free_.front();
    free_.pop_front();
  } else {
    if (slots_.size() >= kMaxSlots) return 0;
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  slot.object = object;
  ++live_;
  return MakeHandle(index, slot.generation);
}

void* HandleTable::Resolve(int32_t handle) const {
  if (handle <= 0) return nullptr;
  const auto bits = static_cast<uint32_t>(handle);
  const uint32_t index = bits & kIndexMask;
  const uint32_t generation = bits >> kIndexBits;
  std::lock_guard<std::mutex> lock(mutex_);
  if (index >= slots_.size()) return nullptr;
  const Slot& slot = slots_[index];
  if (slot.generation != generation) return nullptr;
  // Null for a free slot, even if the handle happens to match the generation it will use next.
  return slot.object;
}

bool HandleTable::Remove(int32_t handle) {
  if (handle <= 0) return false;
  const auto bits = static_cast<uint32_t>(handle);
  const uint32_t index = bits & kIndexMask;
  const uint32_t generation = bits >> kIndexBits;
  std::lock_guard<std::mutex> lock(mutex_);
  if (index >= slots_.size()) return false;
  Slot& slot = slots_[index];
  if (slot.generation != generation || !slot.object) return false;
  slot.object = nullptr;
  // Raised on removal, not on reuse, so the old handle fails at once. Generation 2047 wraps to 1,
  // since 0 with index 0 would make handle 0.
  slot.generation = slot.generation >= kGenerationMax ? 1 : slot.generation + 1;  // 0 is never used
  free_.push_back(index);
  --live_;
  return true;
}

size_t HandleTable::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return live_;
}

}  // namespace tavix::platform
