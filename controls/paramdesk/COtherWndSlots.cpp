/*
 * Keeps the table of lent windows packed while windows are taken in, given back and looked up.
 * Insert, Delete and Get pack before they use an index, so it refers to the packed order. The
 * table is touched only under the mutex, but the WindowOps callbacks run with it released:
 * std::mutex is not recursive, so a callback that came back into the slots would otherwise
 * deadlock.
 */
#include "controls/paramdesk/COtherWndSlots.h"

#include "ui/base/TextConvert.h"

namespace tavix::paramdesk {

// The caller holds mutex_. Used slots 0, 2 and 3 become 0, 1 and 2; the rest is then reset, which
// also clears what the moves left behind.
void COtherWndSlots::PackLocked() {
  int next = 0;
  for (int i = 0; i < kSlots; ++i) {
    if (slots_[i].window == 0) continue;
    if (i != next) slots_[next] = std::move(slots_[i]);
    ++next;
  }
  for (int i = next; i < kSlots; ++i) slots_[i] = OtherWndSlot{};
}

void COtherWndSlots::Pack() {
  std::lock_guard<std::mutex> lock(mutex_);
  PackLocked();
}

int32_t COtherWndSlots::Insert(int32_t index, int32_t window, const std::string& name) {
  if (index < 0 || index >= kSlots) return -1;
  if (window == 0 || !ops_.alive || !ops_.alive(window)) return -1;
  Pack();
  OtherWndSlot old = Slot(index);
  if (old.window != 0 && old.window != window && ops_.alive(old.window) && ops_.giveBack) {
    ops_.giveBack(old.window, old.parent, false);
  }
  const int32_t parent = ops_.parentOf ? ops_.parentOf(window) : 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A window lent twice keeps one slot.
    for (int i = 0; i < kSlots; ++i) {
      if (i != index && slots_[i].window == window) slots_[i] = OtherWndSlot{};
    }
    // A window lent again to its own slot keeps the stored parent, since after adopt parentOf
    // would name the control.
    slots_[index] = OtherWndSlot{window, old.window == window ? old.parent : parent,
                                 Utf8TruncateBytes(name, kNameBytes)};
  }
  if (ops_.adopt) ops_.adopt(window);
  // The used slots before index tell where packing puts the window: with 0 and 1 used, index 5
  // becomes slot 2.
  int32_t below = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < index; ++i) {
      if (slots_[i].window != 0) ++below;
    }
    PackLocked();
  }
  return below;
}

int32_t COtherWndSlots::Delete(int32_t index) {
  if (index < -1 || index >= kSlots) return -1;
  Pack();
  const int first = index == -1 ? 0 : index;
  const int last = index == -1 ? kSlots - 1 : index;
  int32_t given = 0;
  for (int i = first; i <= last; ++i) {
    const OtherWndSlot slot = Slot(i);
    if (slot.window == 0) continue;
    // A dead window is not counted, yet its slot is freed below.
    if (ops_.alive && ops_.alive(slot.window)) {
      if (ops_.giveBack) ops_.giveBack(slot.window, slot.parent, true);
      ++given;
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = first; i <= last; ++i) slots_[i] = OtherWndSlot{};
    PackLocked();
  }
  return index == -1 ? given : index;
}

int32_t COtherWndSlots::Get(int32_t index) {
  Pack();
  if (index < 0 || index >= kSlots) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  return slots_[index].window;
}

OtherWndSlot COtherWndSlots::Slot(int index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < 0 || index >= kSlots) return {};
  return slots_[index];
}

int COtherWndSlots::UsedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int used = 0;
  for (const OtherWndSlot& slot : slots_) {
    if (slot.window != 0) ++used;
  }
  return used;
}

}  // namespace tavix::paramdesk
