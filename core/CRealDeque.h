#pragma once
// The queue of live data copies between the network data threads and the real-data
// worker: FIFO, with a drop mode entered at 30,000 queued blocks and left below 1,000.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace tavix {

// One queued block: the connection it came from and a copy of its bytes.
struct RealDataBlock {
  int32_t handle = 0;
  int32_t length = 0;
  std::unique_ptr<uint8_t[]> data;
};

class CRealDeque {
 public:
  static constexpr size_t kEnterDropAt = 30000;
  static constexpr size_t kLeaveDropBelow = 1000;

  enum class PushResult { Queued, QueuedEnteringDrop, Dropped };

  // In drop mode the block is freed and Dropped returned. Otherwise it is queued; a push
  // that finds kEnterDropAt or more blocks enters drop mode (QueuedEnteringDrop).
  PushResult Push(RealDataBlock block);
  // 0 and the oldest block, or -1 when empty. `restored`: this pop left drop mode.
  int Pop(RealDataBlock& out, bool* restored = nullptr);
  // Frees every queued block and leaves drop mode; the number freed. `restored`: drop
  // mode was on.
  size_t Clear(bool* restored = nullptr);
  // Waits until a block is queued, Wake is called or `stop` is true.
  template <typename Stop>
  void WaitForData(Stop stop) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !blocks_.empty() || woken_ || stop(); });
    woken_ = false;
  }
  void Wake();

  size_t Size() const;
  bool DropMode() const;

 private:
  mutable std::mutex mutex_;  // the real-data lock: one push or one pop
  std::condition_variable changed_;
  std::deque<RealDataBlock> blocks_;  // guarded by mutex_
  bool dropMode_ = false;             // guarded by mutex_
  bool woken_ = false;                // guarded by mutex_
};

}  // namespace tavix
