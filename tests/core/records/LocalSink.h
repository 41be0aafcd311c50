/*
 * Records what a replay manager passes to its data callback, for a test to compare later. The
 * static callback finds its object through the user value, asks the policy for an answer, stores
 * block and answer together, and wakes a waiting test. The test thread reads through accessors
 * that return copies and through waits with a time limit, so one mutex guards the state shared by
 * the two threads. A sink must outlive the manager that holds its address, so declare it before
 * the manager.
 */
#pragma once
// A data callback for the replay manager's tests: keeps every offered block per handle and
// answers by a policy (taken by default).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/records/CReplayManager.h"

namespace tavix::test {

class LocalSink {
 public:
  struct Offer {
    std::string bytes;
    int32_t answer = 0;
  };

  // The policy is copied under the lock but called without it, so a policy may block or read this
  // sink without a deadlock. Only answer 1 adds to taken_; offers_ keeps refused blocks too, so a
  // block refused once and offered again stands there twice.
  static int32_t OnData(int32_t handle, int32_t type, const uint8_t* data, uint32_t length, intptr_t user) {
    auto* self = reinterpret_cast<LocalSink*>(user);
    std::function<int32_t(int32_t, const std::string&)> policy;
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      policy = self->policy_;
      if (type != 0) ++self->badTypes_;
    }
    const std::string bytes(reinterpret_cast<const char*>(data), length);
    const int32_t answer = policy ? policy(handle, bytes) : 1;
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->offers_[handle].push_back({bytes, answer});
    if (answer == 1) self->taken_[handle] += bytes;
    self->changed_.notify_all();
    return answer;
  }

  CReplayManager::Callbacks Callbacks() {
    CReplayManager::Callbacks callbacks;
    callbacks.data = &LocalSink::OnData;
    callbacks.dataUser = reinterpret_cast<intptr_t>(this);
    return callbacks;
  }

  void SetPolicy(std::function<int32_t(int32_t, const std::string&)> policy) {
    std::lock_guard<std::mutex> lock(mutex_);
    policy_ = std::move(policy);
  }
  // Waits until `taken` bytes of the handle were taken.
  bool WaitTaken(int32_t handle, size_t taken) {
    std::unique_lock<std::mutex> lock(mutex_);
    // operator[] makes an empty entry for a handle not seen yet, so the wait may begin before its
    // first block. False means that 20 seconds passed.
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return taken_[handle].size() >= taken; });
  }
  bool WaitOffers(int32_t handle, size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return offers_[handle].size() >= count; });
  }
  std::vector<Offer> offers(int32_t handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    return offers_[handle];
  }
  std::string taken(int32_t handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    return taken_[handle];
  }
  int badTypes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return badTypes_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<int32_t(int32_t, const std::string&)> policy_;  // guarded by mutex_
  std::map<int32_t, std::vector<Offer>> offers_;                  // guarded by mutex_
  std::map<int32_t, std::string> taken_;                          // guarded by mutex_
  int badTypes_ = 0;                                              // guarded by mutex_
};

// Bytes 0, 1, 2, ... 250, 0, 1, ... (a period that no block size divides).
inline std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  // 4096 % 251 is 80, so each 4,096-byte block starts at another phase than the one before it, and
  // a lost or repeated block shows in a comparison.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

}  // namespace tavix::test
