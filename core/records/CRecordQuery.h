#pragma once
// The record-day query: for one channel at a time it finds which seconds of a day the
// device holds recordings for, and of which type, and writes them into the request's day
// map step by step (at most 100 files a step, one step per querying request per pass).
//
// One worker thread serves every request: it sleeps on a condition variable while no
// request queries, runs a pass over a copy of the request list, then waits the pass
// interval (500 ms in the program). The destructor stops and joins it.
//
// Requests belong to the caller (the client core holds one per playback window) and
// outlive the query. Each request's block lock guards its map and its query state; the
// map is what a painter and the core's time-of-day seek read under that lock. Lock order:
// block lock before the query's own lock; the SDK call and the host's notices run with
// neither held.
//
// Notices carry values only: the request's notify value (the playback window index) and
// its generation. Start and Cancel bump the generation, so a receiver that finds another
// generation in the request, or no map, paints nothing.
//
// Cancel never blocks: under the block lock it frees the map, clears prepared, bumps the
// generation and takes the request off the list. A step that was running for the old
// generation writes nothing and sends nothing when it ends.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/records/RecordFileRecord.h"
#include "ui/base/CScopedLock.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

// One byte per second of the day: 0x7F not yet known, 0x7E no recording, else the type.
using RecordDayMap = std::array<uint8_t, 86400>;
inline constexpr uint8_t kDayMapUnknown = 0x7F;
inline constexpr uint8_t kDayMapNone = 0x7E;

struct RecordQueryRequest {
  static constexpr int32_t kIdle = 0;
  static constexpr int32_t kQuerying = 2;

  // Filled by the requester before Start (read by Start only).
  RecordTime start{};  // first second to query
  RecordTime end{};    // last second, the same day
  int32_t deviceId = 0;
  int32_t channel = 0;

  // The block lock: guards every field below.
  CSectionLock dayMapLock;
  std::unique_ptr<RecordDayMap> dayMap;  // null when not prepared
  uint8_t prepared = 0;                  // 1 while the map exists
  uint32_t generation = 0;               // bumped by Start and Cancel
  int32_t notifyValue = 0;               // set by Start
  int32_t state = kIdle;
  // The running query, as Start took it over.
  RecordTime queryStart{};
  RecordTime queryEnd{};
  int32_t queryDevice = 0;
  int32_t queryChannel = 0;
  int32_t login = 0;     // looked up at the first step; 0 not yet
  int32_t failures = 0;  // failed SDK queries of this generation
  RecordTime nextStart{};
};

// What the query needs of its owner; the client core gives its own, tests a fake.
class IRecordQueryHost {
 public:
  virtual ~IRecordQueryHost() = default;
  // The login handle of a device that is in the table and logged in, else 0.
  virtual int32_t DeviceLogin(int32_t deviceId) = 0;
  // The network SDK's record-file query: nonzero on success with *count records (at most
  // capacity) in buffer, 0 on failure.
  virtual int32_t QueryRecordFile(int32_t login, int32_t channel, int32_t recordType, const RecordTime& start,
                                  const RecordTime& end, RecordFileRecord* buffer, int32_t capacity, int32_t* count,
                                  int32_t waitMs) = 0;
  // A step wrote the map (final false) or the request ended (final true). Called on the
  // worker thread with no lock held; the program posts message 0x480 (notify value,
  // generation) to the main window.
  virtual void Notify(int32_t notifyValue, uint32_t generation, bool final) = 0;
};

class CRecordQuery {
 public:
  static constexpr int32_t kStepFiles = 100;
  static constexpr int32_t kMaxFailures = 5;
  static constexpr int32_t kWaitMs = 5000;
  static constexpr std::chrono::milliseconds kPassInterval{500};

  // Starts the worker thread; the host outlives the query.
  explicit CRecordQuery(IRecordQueryHost& host, std::chrono::milliseconds passInterval = kPassInterval);
  CRecordQuery(const CRecordQuery&) = delete;
  CRecordQuery& operator=(const CRecordQuery&) = delete;
  // Stops and joins the worker (after the step it may be in); requests keep their maps.
  virtual ~CRecordQuery();

  // Cancels what runs for the request, then starts it afresh over a new all-0x7F map from
  // its start to its end: 0, or -1 when the map cannot be made or the query is stopping
  // (the request is then released: no map, not prepared).
  int32_t Start(RecordQueryRequest& request, int32_t notifyValue);
  // Ends the request at once and frees its map; 0. Never waits for the worker.
  int32_t Cancel(RecordQueryRequest& request);

  // Writes count records over the map (the caller holds the request's block lock or owns
  // the request alone): each record's start and end clamped into the query's span, its
  // type over seconds start .. end - 1. Then next start moves to the first unknown second
  // after the last record's end. With no records the rest of the day from next start
  // becomes 0x7E. 1 when no unknown second is left after that point (the day is
  // complete), 0 when next start moved, -1 without a map.
  static int32_t FillDayMap(RecordQueryRequest& request, const RecordFileRecord* records, int32_t count);

  // Passes the worker has ended, a wait for at least count of them, and a wait until no
  // request queries and no pass runs (false when the limit passed first).
  uint64_t PassesDone() const;
  bool WaitForPasses(uint64_t count, std::chrono::milliseconds limit) const;
  bool WaitIdle(std::chrono::milliseconds limit) const;
  // Requests on the list (querying).
  size_t QueryingCount() const;

 private:
  void Run();
  void Step(RecordQueryRequest& request, RecordFileRecord* buffer);
  void Finish(RecordQueryRequest& request, uint32_t generation);
  void RemoveFromList(RecordQueryRequest& request);

  IRecordQueryHost& host_;
  const std::chrono::milliseconds interval_;
  mutable std::mutex mutex_;                   // the query lock: list_, stop_, passes_
  mutable std::condition_variable wake_;       // list_ grew or stop_
  mutable std::condition_variable passEnded_;  // passes_ grew
  std::vector<RecordQueryRequest*> list_;      // guarded by mutex_, in start order
  bool stop_ = false;                          // guarded by mutex_
  uint64_t passes_ = 0;                        // guarded by mutex_
  bool inPass_ = false;                        // guarded by mutex_
  std::thread worker_;
};

}  // namespace tavix
