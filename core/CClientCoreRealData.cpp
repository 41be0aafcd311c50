// Live data of the shared connections: routed to the windows on the network data thread,
// copied for the recordings into the real-data queue, written by the real-data worker.
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "core/CClientCore.h"
#include "core/liveview/CExtScreenWndTable.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

// Carries live stream blocks from the network callback to windows and recordings. RouteRealData
// feeds each block to the ports in the current route table, then queues a copy if the connection
// records; RealDataWorker pops the copies and writes them. RepublishRoutes must run after a
// window's stream or port changes: it swaps in a new table and returns only when nobody uses the
// old one. Blocks longer than INT32_MAX are refused because lengths are signed from here on.
void CClientCore::OnRealData(int32_t handle, int32_t, const uint8_t* data, uint32_t length, intptr_t user) {
  auto* core = reinterpret_cast<CClientCore*>(user);
  if (core == nullptr || data == nullptr || length == 0 || length > INT32_MAX) return;
  core->RouteRealData(handle, data, static_cast<int32_t>(length));
}

int CClientCore::RouteRealData(int32_t handle, const uint8_t* data, int32_t length) {
  {
    // Holding the pointer keeps the table alive during the loop, and letting it go is what
    // RepublishRoutes waits for. Slow work added inside this block would stall window changes.
    const std::shared_ptr<const RouteTable> routes = CurrentRoutes();  // held for this block
    if (routes) {
      auto found = routes->sinks.find(handle);
      if (found != routes->sinks.end()) {
        // One connection can feed several windows, so a handle maps to a list of sinks.
        for (const RouteSink& sink : found->second) {
          if (sink.decodeCard) {
            decodeCards_.InputData(sink.target, data, length);
          } else {
            playPorts_.InputData(sink.target, data, length);
          }
        }
      }
    }
  }
  extScreens_.InputStreamData(handle, data, static_cast<size_t>(length));
  // Only connections that record are queued for the worker.
  if (!realPlayShare_.HasRecordings(handle)) return 0;
  RealDataBlock block;
  block.handle = handle;
  block.length = length;
  // The worker writes after this call has returned, so it needs its own copy. The buffer is left
  // unzeroed since the copy fills all of it.
  block.data = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(length));
  std::memcpy(block.data.get(), data, static_cast<size_t>(length));
  // The log line comes only when the queue turns to dropping; after that each lost block is just
  // counted against its connection until the queue recovers.
  switch (realDeque_.Push(std::move(block))) {
    case CRealDeque::PushResult::Queued:
      break;
    case CRealDeque::PushResult::QueuedEnteringDrop:
      WriteDebugLog("Realdeque is Full ,  enter full deal");
      break;
    case CRealDeque::PushResult::Dropped:
      realPlayShare_.NoteLostBlock(handle);
      break;
  }
  return 0;
}

// Builds a full new table, publishes it and waits out the readers of the old one. A thread that
// itself holds a copy from CurrentRoutes must not call this, as it would wait for itself forever.
void CClientCore::RepublishRoutes() {
  auto table = std::make_shared<RouteTable>();
  std::shared_ptr<const RouteTable> old;
  // Pictures with no connection or a negative port get no sink.
  auto add = [&table](int32_t handle, RouteSink sink) {
    if (handle != 0 && sink.target >= 0) table->sinks[handle].push_back(sink);
  };
  {
    CScopedLock lock(windowTableLock_);
    for (int w = 0; w < windowCount_ && w < kMainWindowTableSize; ++w) {
      const VideoWndInfo& window = mainWindows_[static_cast<size_t>(w)];
      bool marked = false;
      for (int p = 0; p < window.pictureCount && p < kPicturesPerWindow; ++p) {
        const SubWndInfo& picture = window.pictures[static_cast<size_t>(p)];
        if (!picture.HasStream()) continue;
        if (window.decodeCard != 0) {
          add(picture.realPlayHandle, {picture.port, true});
          continue;
        }
        add(picture.realPlayHandle, {picture.port, false});
        if (!marked && picture.port >= 0) {
          // Set whether or not the window has an alarm, so later pictures are not considered. With
          // ports -1, 4 and 5, only 4 can be marked.
          marked = true;  // only the first picture with a stream of each window
          if (!window.alarmAction.Empty() && window.alarmAction[AlarmLinkAction::kView] == 1) {
            table->alarmMarkedPorts.push_back(picture.port);
          }
        }
      }
    }
    // Alarm-link and e-map windows change on the UI thread, as this runs.
    for (int w = 0; w < alarmWindowCount_ && w < kAlarmWindowTableSize; ++w) {
      const SubWndInfo& picture = alarmWindows_[static_cast<size_t>(w)].pictures[0];
      if (picture.HasStream()) add(picture.realPlayHandle, {picture.port, false});
    }
    const SubWndInfo& emap = emapWindow_[0].pictures[0];
    if (emap.HasStream()) add(emap.realPlayHandle, {emap.port, false});
    if (configPreview_.HasStream()) add(configPreview_.realPlayHandle, {configPreview_.port, false});
    // Published under the window-table lock so that copies appear in change order.
    std::lock_guard guard(routeMutex_);
    // The old table is kept so that the wait below can run after both locks are released.
    old = std::exchange(routes_, std::move(table));
  }
  // Every routing pass that took the old copy ends within one block.
  while (old && old.use_count() > 1) std::this_thread::yield();
}

// The mutex covers just the pointer copy; the table is const and can be read without a lock.
std::shared_ptr<const CClientCore::RouteTable> CClientCore::CurrentRoutes() const {
  std::lock_guard guard(routeMutex_);
  return routes_;
}

int CClientCore::IsAlarmMarkedPort(int port) {
  const std::shared_ptr<const RouteTable> routes = CurrentRoutes();
  if (!routes) return 0;
  for (int32_t marked : routes->alarmMarkedPorts) {
    if (marked == port) return 1;
  }
  return 0;
}

// If emptying the queue ends the dropping state, the losses are totalled here, because the worker
// will not see that change.
void CClientCore::ClearRealDeque() {
  bool restored = false;
  realDeque_.Clear(&restored);
  if (restored) {
    WriteDebugLog("Realdeque will empty, state restore");
    const int64_t lost = realPlayShare_.ReportLostBlocks();
    lostRecordBlocks_ += lost;
    WriteDebugLog("recordings lost " + std::to_string(lost) + " blocks while the queue was full");
  }
}

// Pops and writes until workerRun_ is no longer 1. Blocks still queued at that point are left
// there, not written.
void CClientCore::RealDataWorker() {
  while (workerRun_.load() == 1) {
    if (parts_.realDataWorkerPass) parts_.realDataWorkerPass();
    if (workerRun_.load() != 1) break;  // stopped while this pass began: take nothing more
    RealDataBlock block;
    bool restored = false;
    if (realDeque_.Pop(block, &restored) != 0) {
      // The condition lets a stop request end the wait even though no data arrives.
      realDeque_.WaitForData([this] { return workerRun_.load() != 1; });
      continue;
    }
    if (restored) {
      WriteDebugLog("Realdeque will empty, state restore");
      const int64_t lost = realPlayShare_.ReportLostBlocks();
      lostRecordBlocks_ += lost;
      WriteDebugLog("recordings lost " + std::to_string(lost) + " blocks while the queue was full");
    }
    if (block.data) realPlayShare_.WriteRecordData(block.handle, block.data.get(), block.length);
  }
  workerRun_.store(0);
  {
    // Set under the mutex so that the stopping thread cannot miss the signal between its test and
    // its wait.
    std::lock_guard lock(workerMutex_);
    workerStopped_.store(1);
  }
  workerDone_.notify_all();
}

// The flag is cleared before the wake-up so that the worker finds it when it looks. False means
// the time ran out and the worker may still be using the core. Waits last up to 100 ms each, so
// 250 can take about 300 ms.
bool CClientCore::StopRealDataWorker(int64_t waitMs) {
  workerRun_.store(0);
  realDeque_.Wake();
  const int64_t deadline = platform::MonotonicMs() + waitMs;
  std::unique_lock lock(workerMutex_);
  while (workerStopped_.load() == 0 && platform::MonotonicMs() < deadline) {
    workerDone_.wait_for(lock, std::chrono::milliseconds(100));
  }
  return workerStopped_.load() == 1;
}

// Kinds 1 and 2 concern live connections, 3 playback and 4 the download slot; others are ignored.
// Without a user value the shared instance is used.
void CClientCore::OnStreamEvent(int32_t kind, int32_t, int32_t handle, int32_t login, intptr_t user) {
  auto* core = user != 0 ? reinterpret_cast<CClientCore*>(user) : Instance();
  if (core == nullptr) return;
  int32_t deviceId = 0;
  int32_t channel = 0;
  if (kind == 1 || kind == 2) {
    // Kind 2 still needs a known handle, although its channel is then replaced by 0.
    if (core->realPlayShare_.GetChannel(handle, channel) != 0) return;
    if (kind == 2) channel = 0;
    deviceId = core->devices_.FindByLoginHandle(login).id;
  } else if (kind == 3 || kind == 4) {
    // One lock covers both the playback lookup and the download slot, and is released before the
    // message is posted.
    CScopedLock lock(core->playback_.Lock());
    bool found = false;
    if (kind == 3) {
      found = core->playback_.FindPlaybackStream(handle, &deviceId, &channel) == 0;
    } else if (!core->downloadList_.empty() && core->downloadList_.front().pictures[0].realPlayHandle == handle) {
      const SubWndInfo& slot = core->downloadList_.front().pictures[0];
      deviceId = slot.deviceId;
      channel = slot.recordBlock.channel;
      found = true;
    }
    if (!found) {
      // No window plays it: a conversion reads it (the queue takes no lock of the core).
      if (kind == 3) core->OnUnownedPlaybackLost(handle);
      return;
    }
  } else {
    return;
  }
  // Device and channel share one parameter: device 12, channel 3 is sent as 120003, so the
  // receiver must split it by 10000.
  platform::PostToMainWindow(platform::WM_STREAM_EVENT, static_cast<intptr_t>(deviceId) * 10000 + channel, kind);
}

}  // namespace tavix
