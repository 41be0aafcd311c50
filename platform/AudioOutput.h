#pragma once
// The process's sound output: decoded samples wait in a bounded queue for one thread that
// writes them to the current sink (AudioSink.h), so a producer never waits for the sound
// card. When the queue holds more than kMaxQueuedMs of sound, the oldest block is dropped
// and counted. Thread-safe; the thread starts with the first block and lives to the exit.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Export.h"

namespace tavix::platform {

class TAVIX_PLATFORM_API AudioOutput {
 public:
  static constexpr int64_t kMaxQueuedMs = 1000;

  static AudioOutput& Instance();

  // Queues mono 16-bit samples at the rate; never blocks.
  void Queue(std::vector<int16_t> samples, uint32_t sampleRate);
  // Blocks dropped from the full queue since the start, and their samples.
  uint64_t droppedBlocks() const;
  uint64_t droppedSamples() const;
  // True once nothing waits and nothing is being written.
  bool WaitIdle(int timeoutMs) const;

 private:
  struct Block {
    std::vector<int16_t> samples;
    uint32_t rate = 0;
  };
  AudioOutput() = default;
  void Run();

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<Block> queue_;      // guarded by mutex_
  int64_t queuedUs_ = 0;         // guarded by mutex_: the sound the queue holds
  bool writing_ = false;         // guarded by mutex_
  uint64_t droppedBlocks_ = 0;   // guarded by mutex_
  uint64_t droppedSamples_ = 0;  // guarded by mutex_
  std::thread thread_;           // guarded by mutex_: started once, never joined
};

}  // namespace tavix::platform
