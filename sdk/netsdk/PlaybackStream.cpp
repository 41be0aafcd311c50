/*
 * Passes a stream's packets from the link's thread to a thread of its own, which writes a file or
 * calls the caller's callbacks. The On... methods turn packets into queued items through Push, and
 * Run takes them out in order. WaitStarted gives the device's answer to the starting thread, which
 * then calls Start; Stop ends the thread and may also come from a callback. One mutex guards the
 * queue and the state flags, and all waiters share one condition variable, hence notify_all
 * everywhere.
 */
#include "sdk/netsdk/internal/PlaybackStream.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/CivilTime.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "sdk/netsdk/internal/SdkContext.h"

namespace tavix::netsdk {

namespace {

constexpr size_t kFileBlock = 307200;          // a recording file receives whole blocks
// 8 MiB. The limit is tested before an item is added, so the queue may exceed it by one item.
constexpr size_t kMaxQueuedBytes = 8u << 20;   // the link thread waits beyond this
// Pause before a block that the data callback did not take is offered again.
constexpr auto kRetryWait = std::chrono::milliseconds(10);
// The done value of the very last progress report, sent after the one where done equals the total.
constexpr uint32_t kDoneAll = 0xFFFFFFFFu;

}  // namespace

// Takes ownership of file. The thread is not started here because shared_from_this does not work
// until a shared_ptr owns the object.
PlaybackStream::PlaybackStream(int32_t login, int channel, bool download, Callbacks callbacks, std::FILE* file,
                               std::vector<NetSdkRecordFile> spanFiles, int64_t spanStartLocal)
    : login_(login),
      channel_(channel),
      download_(download),
      callbacks_(callbacks),
      spanFiles_(std::move(spanFiles)),
      spanStartLocal_(spanStartLocal),
      file_(file) {}

PlaybackStream::~PlaybackStream() {
  if (thread_.joinable()) {
    // A thread cannot join itself.
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();  // the last owner was the thread itself, which ends now
    } else {
      thread_.join();
    }
  }
  if (file_) std::fclose(file_);
}

// Called on the link's thread. It waits while the queue is full, which slows the link to the pace
// of the consumer, and Stop ends that wait.
void PlaybackStream::Push(Item item) {
  std::unique_lock<std::mutex> lock(mutex_);
  // What comes before "started" belongs to an earlier stream of the channel.
  if (stop_ || ended_ || (started_ < 0 && item.kind != Kind::Lost)) return;
  changed_.wait(lock, [&] { return stop_ || queuedBytes_ < kMaxQueuedBytes; });
  if (stop_) return;
  // End or Lost is the last item: whatever is pushed later is dropped by the check above.
  if (item.kind == Kind::End || item.kind == Kind::Lost) ended_ = true;
  queuedBytes_ += item.bytes.size();
  queue_.push_back(std::move(item));
  changed_.notify_all();
}

void PlaybackStream::OnStarted(uint8_t result, uint32_t totalKb) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the first answer counts. started_ goes from -1 to the result, or to -2 if the link is
    // lost before.
    if (started_ != -1) return;
    started_ = result;
    changed_.notify_all();
  }
  // Outside the lock, because Push takes the same mutex, which is not recursive.
  if (result == 0) OnPosition(0, totalKb, 0);  // the size is known from the start
}

void PlaybackStream::OnData(std::vector<uint8_t> bytes) { Push(Item{Kind::Data, std::move(bytes), 0, 0, 0}); }

void PlaybackStream::OnPosition(uint32_t doneKb, uint32_t totalKb, uint32_t timeOffset) {
  Push(Item{Kind::Position, {}, doneKb, totalKb, timeOffset});
}

void PlaybackStream::OnEnd() { Push(Item{Kind::End, {}, 0, 0, 0}); }

void PlaybackStream::OnLost() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Wakes WaitStarted with the loss. A stream that had already started keeps its 0 and learns of
    // the loss through the queue.
    if (started_ == -1) started_ = -2;
    changed_.notify_all();
  }
  Push(Item{Kind::Lost, {}, 0, 0, 0});
}

// The deadline is on the platform's clock, so the time left is converted to steady_clock. A
// deadline in the past gives a wait of zero and returns the present state, -1 if nothing has come.
int PlaybackStream::WaitStarted(int64_t deadlineMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(std::max<int64_t>(0, deadlineMs - platform::MonotonicMs()));
  changed_.wait_until(lock, deadline, [&] { return started_ != -1; });
  return started_;
}

void PlaybackStream::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The thread holds its own reference, so the stream lives until Run returns even if the manager
  // has dropped it.
  auto self = shared_from_this();
  thread_ = std::thread([self] { self->Run(); });
  // Set under the lock that Run needs for its first item, so no callback can call Stop before the
  // id is known.
  threadId_ = thread_.get_id();
}

void PlaybackStream::Stop() {
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    changed_.notify_all();
    if (std::this_thread::get_id() == threadId_) return;  // from our own callback
    // Moved out under the lock so that only one caller joins, and joined after it because Run
    // needs the mutex to end.
    thread = std::move(thread_);
  }
  if (thread.joinable()) thread.join();
}

// Collects data into whole blocks. With 200000 bytes in the block and 200000 more arriving, 107200
// fill it up to 307200, the block is written and 92800 stay for the next one.
bool PlaybackStream::WriteFile(const uint8_t* data, size_t size) {
  while (size > 0) {
    const size_t take = std::min(size, kFileBlock - block_.size());
    block_.insert(block_.end(), data, data + take);
    data += take;
    size -= take;
    if (block_.size() == kFileBlock && !FlushFile()) return false;
  }
  return true;
}

bool PlaybackStream::FlushFile() {
  if (!file_ || block_.empty()) return true;
  const bool ok = std::fwrite(block_.data(), 1, block_.size(), file_) == block_.size() && std::fflush(file_) == 0;
  // Cleared even after a failed write, so the final flush in Run does not write the same bytes
  // again.
  block_.clear();
  return ok;
}

// With a timePos callback the file is found by start time. For a span from 10:00:00 with files
// from 09:50, 10:30 and 11:00, an offset of 2400 s is 10:40 and gives index 1. The first file is
// used even if it begins later; an empty list gives -1 and null.
void PlaybackStream::Report(uint32_t total, uint32_t done, uint32_t timeOffset) {
  if (callbacks_.timePos) {
    int32_t index = -1;
    const NetSdkRecordFile* file = nullptr;
    for (size_t i = 0; i < spanFiles_.size(); ++i) {
      // Files are in time order; the last one that began by the offset holds it.
      const NetSdkTime& s = spanFiles_[i].start;
      const int64_t start = platform::UtcCivilSeconds({s.year, s.month, s.day, s.hour, s.minute, s.second});
      if (start <= spanStartLocal_ + timeOffset || i == 0) {
        index = static_cast<int32_t>(i);
        file = &spanFiles_[i];
      }
    }
    callbacks_.timePos(handle_, total, done, index, file, callbacks_.timePosUser);
  } else if (callbacks_.pos) {
    callbacks_.pos(handle_, total, done, callbacks_.posUser);
  }
}

void PlaybackStream::Run() {
  uint32_t lastOffset = 0;
  while (true) {
    Item item;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      // A stop drops what is still queued.
      if (stop_) break;
      item = std::move(queue_.front());
      queue_.pop_front();
      queuedBytes_ -= item.bytes.size();
      changed_.notify_all();
    }
    bool finished = false;
    switch (item.kind) {
      case Kind::Data:
        if (download_) {
          if (!WriteFile(item.bytes.data(), item.bytes.size())) {
            TAVIX_LOG_ERROR("download of channel " + std::to_string(channel_) + ": the file cannot be written");
            SdkContext::Instance().PostStreamEvent(NETSDK_STREAM_DOWNLOAD_LOST, handle_, login_);
            finished = true;
          }
          break;
        }
        // Only a return value of 1 takes the block. After any other value the same block is
        // offered again until it is taken or the stream is stopped.
        while (callbacks_.data &&
               callbacks_.data(handle_, 0, item.bytes.data(), static_cast<uint32_t>(item.bytes.size()),
                               callbacks_.dataUser) != 1) {
          std::unique_lock<std::mutex> lock(mutex_);
          if (changed_.wait_for(lock, kRetryWait, [&] { return stop_; })) break;
        }
        break;
      case Kind::Position:
        lastTotal_ = item.total;
        lastOffset = item.timeOffset;
        Report(item.total, item.done, item.timeOffset);
        break;
      case Kind::End:
        // The last partial block must be on file before completion is reported.
        if (download_ && !FlushFile()) {
          TAVIX_LOG_ERROR("download of channel " + std::to_string(channel_) + ": the file cannot be written");
          SdkContext::Instance().PostStreamEvent(NETSDK_STREAM_DOWNLOAD_LOST, handle_, login_);
          finished = true;
          break;
        }
        Report(lastTotal_, lastTotal_, lastOffset);
        Report(lastTotal_, kDoneAll, lastOffset);
        finished = true;
        break;
      case Kind::Lost:
        SdkContext::Instance().PostStreamEvent(
            download_ ? NETSDK_STREAM_DOWNLOAD_LOST : NETSDK_STREAM_PLAYBACK_LOST, handle_, login_);
        finished = true;
        break;
    }
    if (finished) break;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) break;
  }
  FlushFile();  // a stopped or failed download keeps what it received
}

}  // namespace tavix::netsdk
