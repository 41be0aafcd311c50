/*
 * Calls to the SDK for playback, download and queries pass straight through with their results
 * mapped, while local files are served by a reader thread running over a shared state block.
 * Opening a file puts a reader in that state and wakes the thread, whose passes read a block under
 * the mutex, hand it out with the mutex released, and retake it to move the position on. Seek,
 * close and stop change the same state under the same mutex and signal one condition variable. The
 * thread holds its own reference to the state, so it never touches the manager object.
 */
#include "core/records/CReplayManager.h"

#include <pthread.h>
#include <algorithm>
#include <chrono>
#include <climits>
#include <system_error>
#include <vector>

#include "platform/Clock.h"
#include "platform/Log.h"

namespace tavix {
namespace {

constexpr int kEntryIndexBits = platform::HandleTable::kIndexBits;
constexpr int kLocalIndexBits = 8;
constexpr uint32_t kLocalIndexMask = (uint32_t{1} << kLocalIndexBits) - 1;
static_assert(CReplayManager::kMaxLocalReaders <= kLocalIndexMask + 1, "indexes must fit the local handle");
// A local handle uses only the low generation plus 8 bits, so this keeps the greatest one below 1
// << kEntryIndexBits, the smallest table handle with generation 1.
static_assert(platform::HandleTable::kGenerationBits + kLocalIndexBits < kEntryIndexBits,
              "local handles must stay below every handle of a handle table");

}  // namespace

// Repacks the entry's index and generation into fewer bits. With 20 index bits, index 3 of
// generation 2 is entry 2097155 and becomes (2 << 8) | 3 = 515. Generation 0 is refused, so a
// valid result is at least 256.
int32_t CReplayManager::LocalHandleFromEntry(int32_t entry) {
  if (entry <= 0) return -1;
  const auto bits = static_cast<uint32_t>(entry);
  const uint32_t index = bits & ((uint32_t{1} << kEntryIndexBits) - 1);
  const uint32_t generation = bits >> kEntryIndexBits;
  if (index > kLocalIndexMask || generation == 0) return -1;
  return static_cast<int32_t>((generation << kLocalIndexBits) | index);
}

// The inverse of LocalHandleFromEntry: 515 gives generation 2 and index 3 again. Handles below 256
// or with too large a generation give 0, which FindLocked takes as unknown.
int32_t CReplayManager::EntryFromLocalHandle(int32_t handle) {
  if (handle <= 0) return 0;
  const auto bits = static_cast<uint32_t>(handle);
  const uint32_t generation = bits >> kLocalIndexBits;
  if (generation == 0 || generation >= (uint32_t{1} << platform::HandleTable::kGenerationBits)) return 0;
  return static_cast<int32_t>((generation << kEntryIndexBits) | (bits & kLocalIndexMask));
}

CReplayManager::CReplayManager(const Callbacks& callbacks, const ReplaySdkApi& sdk)
    : sdk_(sdk), state_(std::make_shared<State>()) {
  // Set before the thread starts and not changed afterwards, which is why the callbacks are read
  // without the mutex.
  state_->callbacks = callbacks;
  SetWaitTimes(3000, 0, 0, 0, 0);
  // The thread captures this copy and not the manager, so a detached thread can outlive the
  // object.
  std::shared_ptr<State> state = state_;
  try {
    thread_ = std::thread([state] { ThreadMain(state); });
  } catch (const std::system_error& error) {
    // No reader thread: local files open but deliver nothing; nothing waits for it.
    TAVIX_LOG_ERROR(std::string("replay reader thread not started: ") + error.what());
    state_->stop = true;
    // With ended already set, Stop returns at once instead of waiting out its bound.
    state_->ended = true;
  }
}

CReplayManager::~CReplayManager() {
  // False when the bound passed or when the destructor runs inside the data callback; joining
  // would then block, in the second case on the thread itself.
  const bool ended = Stop();
  if (thread_.joinable()) {
    if (ended) {
      thread_.join();
    } else {
      // The data callback has not returned within the bound; the thread keeps its own
      // reference to the shared state and ends when the callback returns.
      TAVIX_LOG_ERROR("replay reader thread still inside the data callback; left to end on its own");
      thread_.detach();
    }
  }
  std::map<int32_t, std::shared_ptr<Reader>> readers;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (auto& [handle, reader] : state_->readers) {
      // A pass still running in a detached thread works on its own copy of the list; this flag
      // makes it skip the reader.
      reader->closed = true;
      state_->entries.Remove(EntryFromLocalHandle(handle));
    }
    readers.swap(state_->readers);
  }
  for (auto& entry : readers) entry.second->file.Close();
}

void CReplayManager::SetWaitTimes(int32_t w0, int32_t w1, int32_t w2, int32_t w3, int32_t w4) {
  const int32_t words[5] = {w0, w1, w2, w3, w4};
  for (size_t i = 0; i < 5; ++i) waitTimes_[i].store(words[i]);
}

std::array<int32_t, 5> CReplayManager::WaitTimes() const {
  std::array<int32_t, 5> words{};
  for (size_t i = 0; i < 5; ++i) words[i] = waitTimes_[i].load();
  return words;
}

int32_t CReplayManager::StreamByTime(int32_t login, int32_t channel, const RecordTime* start,
                                     const RecordTime* end) {
  if (login == 0 || !start || !end) return -1;
  const Callbacks& cb = state_->callbacks;
  const int32_t handle = sdk_.PlayBackByTime(login, channel, start, end, 0, cb.filePos, cb.filePosUser, cb.data,
                                             cb.dataUser);
  return handle == 0 ? -1 : handle;
}

int32_t CReplayManager::StreamByFile(int32_t login, const RecordFileRecord* record) {
  if (login == 0 || !record) return -1;
  const Callbacks& cb = state_->callbacks;
  const int32_t handle = sdk_.PlayBackByFile(login, record, 0, cb.filePos, cb.filePosUser, cb.data, cb.dataUser);
  return handle == 0 ? -1 : handle;
}

int32_t CReplayManager::DownloadToFile(int32_t login, const RecordFileRecord* record, const std::string& path) {
  if (login == 0) return -1;
  // The path goes to the SDK as a C string, so an embedded NUL would silently shorten it to
  // another file name.
  if (!record || path.empty() || path.find('\0') != std::string::npos) {
    TAVIX_LOG_WARN("download refused: no record or no usable save path");
    return -2;
  }
  const Callbacks& cb = state_->callbacks;
  int32_t handle;
  // Type 255 is fetched by channel and time span, and so reports progress through the time
  // callback instead of the file one.
  if (record->recordType == 255) {
    handle = sdk_.DownloadByTime(login, record->channel, 0, &record->start, &record->end, path.c_str(), cb.timePos,
                                 cb.timePosUser);
  } else {
    handle = sdk_.DownloadByFile(login, record, path.c_str(), cb.filePos, cb.filePosUser);
  }
  if (handle != 0) return handle;
  const int32_t error = sdk_.GetLastError();
  if (error == static_cast<int32_t>(0x80000055) || error == static_cast<int32_t>(0x80000005)) return -1;
  return -2;
}

int32_t CReplayManager::Control(int32_t handle, int32_t kind, int32_t operation, int32_t value) {
  if (kind == kKindNetwork) {
    if (operation == kOpStop) {
      sdk_.StopPlayBack(handle);
    } else if (operation == kOpPosition) {
      // The SDK call takes a time and an offset; -1 fills the one that is not used.
      sdk_.SeekPlayBack(handle, -1, value);
    } else if (operation == kOpTime) {
      sdk_.SeekPlayBack(handle, value, -1);
    }
  } else if (kind == kKindDownload) {
    if (operation == kOpStop) sdk_.StopDownload(handle);
  } else if (kind == kKindLocal) {
    if (operation == kOpStop) {
      CloseLocal(handle);
    } else if (operation == kOpPosition) {
      std::lock_guard<std::mutex> lock(state_->mutex);
      if (auto reader = FindLocked(handle)) {
        reader->file.SetPosition(static_cast<int64_t>(value) * 1024);  // KB; 64-bit past 2 GB
        // Tells a pass whose callback is running that its block belongs to the old position, so
        // Pump does not advance from the new one.
        ++reader->moves;
        state_->wake = true;
      }
      state_->changed.notify_all();
    }
  }
  return 0;
}

// The caller must hold the mutex. The handle has to be live in the table and present in the map.
std::shared_ptr<CReplayManager::Reader> CReplayManager::FindLocked(int32_t handle) const {
  const int32_t entry = EntryFromLocalHandle(handle);
  if (entry == 0 || !state_->entries.Resolve(entry)) return nullptr;
  auto it = state_->readers.find(handle);
  return it == state_->readers.end() ? nullptr : it->second;
}

void CReplayManager::CloseLocal(int32_t handle) {
  std::shared_ptr<Reader> reader;
  {
    std::unique_lock<std::mutex> lock(state_->mutex);
    reader = FindLocked(handle);
    if (!reader) return;
    state_->readers.erase(handle);
    state_->entries.Remove(EntryFromLocalHandle(handle));
    reader->closed = true;
    // On the reader thread the callback being waited for is the caller's own, so waiting would
    // never end. Other callers wait without a time limit and must not hold a lock the callback
    // needs.
    if (std::this_thread::get_id() != state_->thread) {
      state_->changed.wait(lock, [&] { return state_->inCallback != handle; });
    }
  }
  // Nobody reads a closed reader; the file closes outside the lock.
  reader->file.Close();
}

int32_t CReplayManager::OpenLocalFile(const std::string& path, int32_t* sizeKb) {
  auto reader = std::make_shared<Reader>();
  // Opened before the mutex is taken, so slow disk access does not hold up the reader thread.
  if (reader->file.Open(path) != 0) return -1;
  int32_t handle;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->readers.size() >= kMaxLocalReaders) {
      TAVIX_LOG_WARN("local replay refused: " + std::to_string(kMaxLocalReaders) + " files are open");
      return -1;
    }
    handle = LocalHandleFromEntry(state_->entries.Add(reader.get()));
    if (handle <= 0) return -1;
    state_->readers[handle] = reader;
    state_->wake = true;
  }
  state_->changed.notify_all();
  // Whole KB, rounded down: 5,000 bytes give 4. Sizes beyond the 32-bit range are capped.
  if (sizeKb) *sizeKb = static_cast<int32_t>(std::min<int64_t>(reader->file.Size() / 1024, INT32_MAX));
  return handle;
}

int32_t CReplayManager::QueryRecordFiles(int32_t recordType, int32_t login, int32_t channel, const RecordTime* start,
                                         const RecordTime* end, const std::string& card, RecordFileRecord* buffer,
                                         uint32_t bufferSize, int32_t* count) {
  if (login == 0) return -1;
  char text[256] = {};
  const size_t length = std::min(card.size(), sizeof text - 1);
  card.copy(text, length);  // a NUL inside ends the text where it stands
  int32_t result = 0;
  // Only a result of 1 ends the tries early. Another nonzero result is tried again, yet counts as
  // success if the last try returns it; 0, 0, 0 gives -1.
  for (int attempt = 0; attempt < 3 && result != 1; ++attempt) {
    result = sdk_.QueryRecordFile(login, channel, recordType, start, end, text, buffer, bufferSize, count,
                                  WaitTimeMs(), 0);
  }
  return result != 0 ? 0 : -1;
}

int32_t CReplayManager::QueryRecordExists(int32_t login, int32_t channel, const RecordTime* start,
                                          const RecordTime* end) {
  if (login == 0) return 0;
  // Stays 0 if the call writes nothing, so such a query reads as no recordings.
  int32_t exists = 0;
  sdk_.QueryRecordExists(login, channel, 0, start, end, nullptr, &exists, WaitTimeMs());
  return exists;
}

bool CReplayManager::Stop() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->stop = true;
  // Set under the mutex together with stop, so a thread about to sleep finds it in its wait
  // condition and cannot miss the request.
  state_->wake = true;
  state_->changed.notify_all();
  if (std::this_thread::get_id() == state_->thread) return false;  // from the data callback
  return WaitForEnd(lock);
}

// Each wait releases the mutex, which the thread needs in order to set ended.
bool CReplayManager::WaitForEnd(std::unique_lock<std::mutex>& lock) const {
  const int64_t deadline = platform::MonotonicMs() + kStopWaitMs;
  while (!state_->ended) {
    if (platform::MonotonicMs() >= deadline) return false;
    // Short slices, so that a replaced clock decides when the bound has passed.
    state_->changed.wait_for(lock, std::chrono::milliseconds(kIdlePauseMs));
  }
  return true;
}

bool CReplayManager::IsStopRequested() const { return state_->stop.load(); }
bool CReplayManager::IsReaderRunning() const { return !state_->ended.load(); }

bool CReplayManager::GetLocalState(int32_t handle, LocalState* out) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto reader = FindLocked(handle);
  if (!reader || !out) return false;
  out->open = reader->file.IsOpen();
  out->size = reader->file.Size();
  out->position = reader->file.Position();
  return true;
}

size_t CReplayManager::LocalReaderCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->readers.size();
}

void CReplayManager::ThreadMain(const std::shared_ptr<State>& state) {
  pthread_setname_np(pthread_self(), "replay-local");
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    // Lets Stop and CloseLocal recognise a call made from inside the data callback.
    state->thread = std::this_thread::get_id();
  }
  while (!state->stop) {
    const int pass = Pump(*state);
    // A block was taken, so the next pass follows without a pause.
    if (pass == 0) continue;
    std::unique_lock<std::mutex> lock(state->mutex);
    if (pass > 0) {
      // A refused block is offered again after the pause.
      state->changed.wait_for(lock, std::chrono::milliseconds(kIdlePauseMs), [&] { return state->wake; });
    } else {
      // Nothing to offer: an open, a seek or the stop wakes the thread.
      state->changed.wait(lock, [&] { return state->wake; });
    }
    // Cleared only after a wait. An open or seek that came during the pass left it set, so that
    // wait returned at once.
    state->wake = false;
  }
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->ended = true;
  }
  state->changed.notify_all();
}

int CReplayManager::Pump(State& state) {
  std::vector<std::pair<int32_t, std::shared_ptr<Reader>>> readers;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // The copied references keep a reader alive through the pass even if it is closed meanwhile.
    readers.assign(state.readers.begin(), state.readers.end());
  }
  const Callbacks& cb = state.callbacks;
  bool productive = false;
  bool offered = false;
  uint8_t buffer[kChunkBytes];
  for (auto& [handle, reader] : readers) {
    if (state.stop) break;
    uint32_t length = kChunkBytes;
    uint64_t moves;
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      if (reader->closed || reader->file.ReadChunk(buffer, &length) != 0) continue;
      moves = reader->moves;
      // Set under the same lock as the closed check: a close that came earlier is seen there, and
      // a later one finds the handle here and waits.
      state.inCallback = handle;
    }
    offered = true;
    // Without a data callback the block counts as refused and the position stays.
    const int32_t taken = cb.data ? cb.data(handle, 0, buffer, length, cb.dataUser) : 0;
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      state.inCallback = 0;
      if (taken == 1) {
        productive = true;
        // A seek during the callback wins: the taken block belonged to the old position.
        if (!reader->closed && reader->moves == moves) reader->file.Advance(length);
      }
    }
    // Wakes a CloseLocal waiting for this handle's callback to end.
    state.changed.notify_all();
  }
  // One taken block is enough for 0, even if other readers' blocks were refused; those are offered
  // again in the next pass without a pause.
  if (productive) return 0;
  return offered ? 1 : -1;
}

}  // namespace tavix
