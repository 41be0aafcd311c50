/*
 * Asks devices for their recordings on one worker thread and paints the answers into a day map
 * with one entry per second. Start lists a request, each pass gives every request in its copy of
 * the list one step, and Finish or Cancel takes it off again. A request's fields are guarded by
 * its dayMapLock, the list and pass counters by mutex_; where both are needed, dayMapLock comes
 * first. Host calls run with neither lock held, and the generation number then shows whether the
 * answer still belongs to the current query.
 */
#include "core/records/CRecordQuery.h"

#include <pthread.h>

#include <algorithm>
#include <new>

#include "platform/Log.h"

namespace tavix {

using records::ClampRecordTime;
using records::SecondOfDay;

CRecordQuery::CRecordQuery(IRecordQueryHost& host, std::chrono::milliseconds passInterval)
    : host_(host), interval_(std::max(passInterval, std::chrono::milliseconds(0))) {
  // Started in the body, when all members are constructed, because Run uses them at once.
  worker_ = std::thread([this] { Run(); });
}

CRecordQuery::~CRecordQuery() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so that the worker cannot miss it between testing its condition and
    // going to sleep. A pass under way still finishes its steps before the join returns.
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

int32_t CRecordQuery::Start(RecordQueryRequest& request, int32_t notifyValue) {
  // Takes the request off the list first, so it is never listed twice, and outdates any step still
  // running for it.
  Cancel(request);
  CScopedLock block(request.dayMapLock);
  request.dayMap.reset(new (std::nothrow) RecordDayMap);
  if (!request.dayMap) {
    TAVIX_LOG_WARN("record query: no memory for a day map");
    return -1;
  }
  request.dayMap->fill(kDayMapUnknown);
  request.prepared = 1;
  ++request.generation;
  request.notifyValue = notifyValue;
  request.queryStart = request.start;
  request.queryEnd = request.end;
  request.queryDevice = request.deviceId;
  request.queryChannel = request.channel;
  request.login = 0;
  request.failures = 0;
  request.nextStart = request.start;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tested under the same lock as the insertion, so no request joins the list once the worker
    // has been told to stop.
    if (stop_) {
      request.dayMap.reset();
      request.prepared = 0;
      return -1;
    }
    request.state = RecordQueryRequest::kQuerying;
    list_.push_back(&request);
  }
  wake_.notify_all();
  return 0;
}

int32_t CRecordQuery::Cancel(RecordQueryRequest& request) {
  CScopedLock block(request.dayMapLock);
  // A finished query is idle but still has its map, so it does not return here and the map is
  // freed below.
  if (!request.prepared && !request.dayMap && request.state == RecordQueryRequest::kIdle) return 0;
  request.dayMap.reset();
  request.prepared = 0;
  ++request.generation;
  request.state = RecordQueryRequest::kIdle;
  request.login = 0;
  request.failures = 0;
  RemoveFromList(request);
  return 0;
}

void CRecordQuery::RemoveFromList(RecordQueryRequest& request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Removing a request that is not listed changes nothing.
    list_.erase(std::remove(list_.begin(), list_.end(), &request), list_.end());
  }
  passEnded_.notify_all();
}

int32_t CRecordQuery::FillDayMap(RecordQueryRequest& request, const RecordFileRecord* records, int32_t count) {
  // Step already holds this lock when it calls here, so it must be one that the same thread can
  // take twice.
  CScopedLock block(request.dayMapLock);
  if (!request.dayMap) return -1;
  RecordDayMap& map = *request.dayMap;
  const int32_t from = SecondOfDay(request.nextStart);
  if (count <= 0 || records == nullptr) {
    if (from >= 0 && from < records::kSecondsPerDay) {
      // No records from here on: the rest of the day is marked as empty, while seconds before the
      // step's start keep their values.
      std::fill(map.begin() + from, map.end(), kDayMapNone);
    }
    return 1;
  }
  // If every record is skipped, the search below begins at the step's own start.
  int32_t lastEnd = from - 1;
  for (int32_t i = 0; i < count; ++i) {
    const RecordFileRecord& record = records[i];
    const int32_t s = SecondOfDay(ClampRecordTime(record.start, request.queryStart, request.queryEnd));
    if (s < 0 || s >= records::kSecondsPerDay) continue;
    const int32_t e = SecondOfDay(ClampRecordTime(record.end, request.queryStart, request.queryEnd));
    lastEnd = e;
    // The end second is exclusive, so an end equal to the day's length is still valid. Records 100
    // to 200 and 200 to 300 paint seconds 100 to 299; the search then starts at 301, and nextStart
    // moves there if that second is still unknown.
    if (s < e && e <= records::kSecondsPerDay) std::fill(map.begin() + s, map.begin() + e, record.recordType);
  }
  const int32_t searchFrom = std::max(lastEnd + 1, 0);
  if (searchFrom >= records::kSecondsPerDay) return 1;
  const auto unknown = std::find(map.begin() + searchFrom, map.end(), kDayMapUnknown);
  if (unknown == map.end()) return 1;
  request.nextStart = records::AtSecondOfDay(request.nextStart, static_cast<int32_t>(unknown - map.begin()));
  return 0;
}

void CRecordQuery::Run() {
  pthread_setname_np(pthread_self(), "recordquery");
  std::vector<RecordFileRecord> buffer;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    wake_.wait(lock, [this] { return stop_ || !list_.empty(); });
    if (stop_) break;
    // The copy lets Start and Cancel change the list while the steps run unlocked. It holds plain
    // pointers, so a request must outlive the pass even when it is cancelled meanwhile.
    const std::vector<RecordQueryRequest*> pass = list_;
    inPass_ = true;
    lock.unlock();
    if (buffer.empty()) buffer.resize(static_cast<size_t>(kStepFiles));
    for (RecordQueryRequest* request : pass) Step(*request, buffer.data());
    lock.lock();
    ++passes_;
    inPass_ = false;
    passEnded_.notify_all();
    // Only a stop ends this pause early; a request added during it waits for the next pass.
    if (interval_.count() > 0) wake_.wait_for(lock, interval_, [this] { return stop_; });
  }
}

void CRecordQuery::Step(RecordQueryRequest& request, RecordFileRecord* buffer) {
  uint32_t generation = 0;
  int32_t login = 0;
  int32_t device = 0;
  int32_t channel = 0;
  int32_t notifyValue = 0;
  RecordTime from{};
  RecordTime to{};
  {
    CScopedLock block(request.dayMapLock);
    if (request.state != RecordQueryRequest::kQuerying) return;
    generation = request.generation;
    login = request.login;
    device = request.queryDevice;
    channel = request.queryChannel;
    notifyValue = request.notifyValue;
    from = request.nextStart;
    to = request.queryEnd;
  }
  if (login == 0) {
    login = host_.DeviceLogin(device);
    if (login == 0) {
      Finish(request, generation);  // the map keeps what is known
      return;
    }
    CScopedLock block(request.dayMapLock);
    // The request may have been cancelled or restarted during the login lookup, and the login must
    // not be stored in a newer query.
    if (request.generation != generation) return;
    request.login = login;
  }
  int32_t count = 0;
  // With no lock held, a slow device does not block Cancel or readers of the map.
  const int32_t ok = host_.QueryRecordFile(login, channel, 0, from, to, buffer, kStepFiles, &count, kWaitMs);
  bool done = false;
  bool progress = false;
  {
    CScopedLock block(request.dayMapLock);
    if (request.generation != generation || request.state != RecordQueryRequest::kQuerying) return;
    if (ok != 0) {
      // Keeps the count within the buffer, whatever the host reported.
      count = std::clamp(count, 0, kStepFiles);
      const bool complete = FillDayMap(request, buffer, count) == 1;
      // A short step was the device's last: the final notice covers it.
      done = complete || count < kStepFiles;
      progress = !done;
    } else if (++request.failures >= kMaxFailures) {
      FillDayMap(request, nullptr, 0);
      done = true;
    }
  }
  if (progress) host_.Notify(notifyValue, generation, false);
  if (done) Finish(request, generation);
}

void CRecordQuery::Finish(RecordQueryRequest& request, uint32_t generation) {
  int32_t notifyValue = 0;
  {
    CScopedLock block(request.dayMapLock);
    if (request.generation != generation) return;
    request.state = RecordQueryRequest::kIdle;
    request.login = 0;
    request.failures = 0;
    notifyValue = request.notifyValue;
    // Done before dayMapLock is released; otherwise a Start in between could list the request anew
    // and this call would remove it.
    RemoveFromList(request);
  }
  host_.Notify(notifyValue, generation, true);
}

uint64_t CRecordQuery::PassesDone() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return passes_;
}

bool CRecordQuery::WaitForPasses(uint64_t count, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The count runs from construction. If PassesDone() gives 5 while the sixth pass runs, only the
  // seventh is sure to include a request added now.
  return passEnded_.wait_for(lock, limit, [&] { return passes_ >= count; });
}

bool CRecordQuery::WaitIdle(std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // An empty list is not enough, because Finish removes the request before it sends the last
  // notice.
  return passEnded_.wait_for(lock, limit, [&] { return list_.empty() && !inPass_; });
}

size_t CRecordQuery::QueryingCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return list_.size();
}

}  // namespace tavix
