#pragma once
// A sound card for a program under test: ALSA's file plugin writes the samples into a FIFO
// (DeviceName() is the device to give as TAVIX_SOUND_DEVICE), and a thread takes them out
// at the card's own byte rate, as a card's clock would, so a looping sound neither spins
// nor blocks. The first bytes are kept to compare with what was meant to play.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavix::test {

class FifoSoundCard {
 public:
  // bytesPerSecond: how fast the card takes samples; keep: how many of the first bytes are kept.
  FifoSoundCard(std::filesystem::path fifo, size_t bytesPerSecond, size_t keep)
      : fifo_(std::move(fifo)), bytesPerSecond_(bytesPerSecond), keep_(keep) {
    std::filesystem::remove(fifo_);
    if (mkfifo(fifo_.c_str(), 0600) != 0) return;
    // Read and write: the open never waits for a writer, and a closing writer is no end.
    fd_ = open(fifo_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0) thread_ = std::thread([this] { Drain(); });
  }
  ~FifoSoundCard() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    std::error_code ec;
    std::filesystem::remove(fifo_, ec);
  }
  FifoSoundCard(const FifoSoundCard&) = delete;
  FifoSoundCard& operator=(const FifoSoundCard&) = delete;

  bool Ready() const { return fd_ >= 0; }
  std::string DeviceName() const { return "file:FILE=" + fifo_.string() + ",FORMAT=raw"; }
  // Bytes taken so far, and the first of them.
  size_t Taken() const { return taken_.load(); }
  std::vector<uint8_t> Kept() const {
    std::lock_guard<std::mutex> hold(lock_);
    return kept_;
  }

 private:
  void Drain() {
    using Clock = std::chrono::steady_clock;
    constexpr auto kTick = std::chrono::milliseconds(20);
    const size_t perTick = std::max<size_t>(1, bytesPerSecond_ / 50);
    std::vector<uint8_t> buffer(perTick);
    auto next = Clock::now();
    while (!stop_.load()) {
      pollfd wait{fd_, POLLIN, 0};
      if (poll(&wait, 1, 50) <= 0) {
        next = Clock::now();
        continue;
      }
      const ssize_t n = read(fd_, buffer.data(), buffer.size());
      if (n <= 0) continue;
      {
        std::lock_guard<std::mutex> hold(lock_);
        const size_t room = keep_ - std::min(keep_, kept_.size());
        kept_.insert(kept_.end(), buffer.begin(), buffer.begin() + std::min(room, static_cast<size_t>(n)));
      }
      taken_.fetch_add(static_cast<size_t>(n));
      next += kTick;
      std::this_thread::sleep_until(next);  // the card's clock
    }
  }

  std::filesystem::path fifo_;
  size_t bytesPerSecond_, keep_;
  int fd_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> taken_{0};
  mutable std::mutex lock_;
  std::vector<uint8_t> kept_;
};

}  // namespace tavix::test
