#pragma once
// The 32 slots of the windows a host lends the control as extra pages. A slot holds the
// window's handle, the handle of the parent it had when lent, and its name (at most 255
// bytes, cut at a character boundary). Used slots are kept packed at the front in their
// order; slot i is the tree's node type 46 + i. Every change runs under one mutex.
//
// What a window is (alive, its parent, whose child it becomes) is the owner's: the slots
// ask it through WindowOps.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/com/ParamdeskContract.h"

namespace tavix::paramdesk {

struct OtherWndSlot {
  int32_t window = 0;  // 0: free
  int32_t parent = 0;
  std::string name;
};

struct WindowOps {
  std::function<bool(int32_t window)> alive;
  std::function<int32_t(int32_t window)> parentOf;
  // Makes the window a child of the control (neither moved nor shown).
  std::function<void(int32_t window)> adopt;
  // Gives it back to parent (top-level for 0); hide: it is also hidden.
  std::function<void(int32_t window, int32_t parent, bool hide)> giveBack;
};

class COtherWndSlots {
 public:
  static constexpr int kSlots = kOtherWndSlots;
  static constexpr size_t kNameBytes = 255;

  explicit COtherWndSlots(WindowOps ops) : ops_(std::move(ops)) {}

  // Puts the window into slot index: -1 for a bad index or a dead window, else the slot
  // it sits in after packing.
  int32_t Insert(int32_t index, int32_t window, const std::string& name);
  // Gives slot index's window back (-1: every window): -1 for a bad index, the number of
  // windows given back for -1, index otherwise.
  int32_t Delete(int32_t index);
  // Packs, then the window of slot index (0 outside 0..31 or free).
  int32_t Get(int32_t index);
  // Moves the used slots to the front, keeping their order.
  void Pack();

  OtherWndSlot Slot(int index) const;
  int UsedCount() const;

 private:
  void PackLocked();

  WindowOps ops_;
  mutable std::mutex mutex_;
  std::array<OtherWndSlot, kSlots> slots_{};
};

}  // namespace tavix::paramdesk
