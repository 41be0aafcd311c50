/*
 * Queue appends blocks under the mutex, and Run, on one thread started with the first block, takes
 * them off and writes them to the sink with the mutex released. Both sides keep the queued
 * duration in step with the queue. One condition variable serves Run's wait for work and
 * WaitIdle's wait for its end.
 */
#include "platform/AudioOutput.h"

#include <pthread.h>

#include <chrono>

#include "platform/AudioSink.h"

namespace tavix::platform {

namespace {
// Rounds down to whole microseconds: 480 samples at 48000 give 10000. A block yields the same
// figure when added and when taken off, so the total comes back to exactly zero.
int64_t DurationUs(size_t samples, uint32_t rate) {
  return rate == 0 ? 0 : static_cast<int64_t>(samples) * 1000000 / rate;
}
}  // namespace

AudioOutput& AudioOutput::Instance() {
  static AudioOutput* output = new AudioOutput;  // never destroyed: its thread may outlive statics
  return *output;
}

void AudioOutput::Queue(std::vector<int16_t> samples, uint32_t sampleRate) {
  if (samples.empty() || sampleRate == 0) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queuedUs_ += DurationUs(samples.size(), sampleRate);
    queue_.push_back(Block{std::move(samples), sampleRate});
    // The newest block stays even when it alone is over the limit: with 600 ms queued, a block of
    // 1500 ms pushes out the older one and is kept.
    while (queuedUs_ > kMaxQueuedMs * 1000 && queue_.size() > 1) {
      const Block& oldest = queue_.front();
      queuedUs_ -= DurationUs(oldest.samples.size(), oldest.rate);
      ++droppedBlocks_;
      droppedSamples_ += oldest.samples.size();
      queue_.pop_front();
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

uint64_t AudioOutput::droppedBlocks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return droppedBlocks_;
}

uint64_t AudioOutput::droppedSamples() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return droppedSamples_;
}

bool AudioOutput::WaitIdle(int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return queue_.empty() && !writing_; });
}

void AudioOutput::Run() {
  pthread_setname_np(pthread_self(), "tavix-sound");
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return !queue_.empty(); });
    Block block = std::move(queue_.front());
    queue_.pop_front();
    queuedUs_ -= DurationUs(block.samples.size(), block.rate);
    // Set before the unlock, so WaitIdle does not take the emptied queue for idle while this block
    // is still being written.
    writing_ = true;
    lock.unlock();
    CurrentAudioSink()->Write(block.samples.data(), block.samples.size(), block.rate);
    lock.lock();
    writing_ = false;
    changed_.notify_all();
  }
}

}  // namespace tavix::platform
