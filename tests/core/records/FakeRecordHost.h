#pragma once
// A fake SDK and device table for the record-day query: answers from a script of steps,
// records every query and notice, and can hold a query until the test releases it.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "core/records/CRecordQuery.h"

namespace tavix::test {

inline RecordTime T(int y, int mo, int d, int h, int mi, int s) { return RecordTime{y, mo, d, h, mi, s}; }

inline RecordFileRecord File(const RecordTime& start, const RecordTime& end, uint8_t type) {
  RecordFileRecord record{};
  record.start = start;
  record.end = end;
  record.recordType = type;
  return record;
}

// One answer of the device: failed, or these files.
struct Answer {
  bool ok = true;
  std::vector<RecordFileRecord> files;
};

struct QueryCall {
  int32_t login = 0;
  int32_t channel = 0;
  int32_t recordType = -1;
  RecordTime start{};
  RecordTime end{};
  int32_t capacity = 0;
  int32_t waitMs = 0;
};

struct Notice {
  int32_t value = 0;
  uint32_t generation = 0;
  bool final = false;
  bool operator==(const Notice&) const = default;
};

class FakeRecordHost : public IRecordQueryHost {
 public:
  static constexpr auto kLimit = std::chrono::seconds(20);  // a fault, never the pace

  int32_t DeviceLogin(int32_t deviceId) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++lookups;
    auto it = logins.find(deviceId);
    return it == logins.end() ? 0 : it->second;
  }

  int32_t QueryRecordFile(int32_t login, int32_t channel, int32_t recordType, const RecordTime& start,
                          const RecordTime& end, RecordFileRecord* buffer, int32_t capacity, int32_t* count,
                          int32_t waitMs) override {
    std::unique_lock<std::mutex> lock(mutex_);
    calls.push_back({login, channel, recordType, start, end, capacity, waitMs});
    if (hold) {
      held = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return !hold; });
      held = false;
    }
    const size_t index = calls.size() - 1;
    const Answer answer = index < script.size() ? script[index] : fallback;
    *count = 0;
    if (!answer.ok) return 0;
    const size_t n = std::min(answer.files.size(), static_cast<size_t>(capacity));
    if (n > 0) std::memcpy(buffer, answer.files.data(), n * sizeof(RecordFileRecord));
    *count = static_cast<int32_t>(n);
    return 1;
  }

  void Notify(int32_t value, uint32_t generation, bool final) override {
    std::lock_guard<std::mutex> lock(mutex_);
    notices.push_back({value, generation, final});
    changed_.notify_all();
  }

  // Waits for the final notice of a generation.
  bool WaitFinal(uint32_t generation) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kLimit, [&] {
      for (const Notice& n : notices) {
        if (n.final && n.generation == generation) return true;
      }
      return false;
    });
  }
  // Holds the next queries until Release; waits until one is held.
  void Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    hold = true;
  }
  bool WaitHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kLimit, [this] { return held; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    hold = false;
    changed_.notify_all();
  }
  template <typename F>
  auto Locked(F f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return f();
  }

  // Set before the query starts.
  std::map<int32_t, int32_t> logins;
  std::vector<Answer> script;  // answers by call index
  Answer fallback{false, {}};  // after the script
  // Read through Locked (or after the worker is idle).
  std::vector<QueryCall> calls;
  std::vector<Notice> notices;
  int lookups = 0;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool hold = false;
  bool held = false;
};

}  // namespace tavix::test
