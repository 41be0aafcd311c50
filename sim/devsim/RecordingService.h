#pragma once
// The recordings role of a simulated device: answers record queries (0xA5 -> 0xB6) from
// the recording schedule, keeps each session's extra link (0xF1 kind 2) and runs the
// session's playbacks and downloads on it (0xC2, 0xCB, 0xC9, 0xCA, 0xCC -> 0xBB), one per
// channel, and a 0xB1 on it whenever it has been quiet for the heartbeat interval. The
// device server calls it from its link threads.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sdk/devproto/Packet.h"
#include "sim/devsim/RecordingSchedule.h"
#include "sim/devsim/RecordingStream.h"
#include "sim/devsim/SyntheticVideo.h"

namespace tavix::devsim {

class RecordingService {
 public:
  // `audioCodecs`: as DeviceProfile::AudioCodecs; recordings of a channel with sound keep it.
  RecordingService(std::string deviceName, int channels, std::vector<uint8_t> audioCodecs = {});
  ~RecordingService();
  RecordingService(const RecordingService&) = delete;
  RecordingService& operator=(const RecordingService&) = delete;

  RecordingSchedule& schedule() { return schedule_; }
  // Size, rate and key-frame distance of recorded video (default CIF, 12 fps, a key
  // frame every 2 seconds).
  void SetVideo(const SyntheticVideoOptions& options);
  // 0xB1 on an extra link after this long without anything else sent there (default
  // 5000 ms; 0 or less: none). Applies to links attached later.
  void SetHeartbeatMs(int ms) { heartbeatMs_ = ms; }
  int heartbeatMs() const { return heartbeatMs_.load(); }

  // Record queries: type 0 every file, 1 and 2 that type; card (5) and field (10)
  // searches answer with the card recordings (the channel's files as type 3).
  devproto::Packet AnswerRecordQuery(const devproto::Packet& request) const;
  // Fault: every record query is refused (result Failed) while on.
  void RefuseRecordQueries(bool refuse) { refuseQueries_ = refuse; }
  bool refusingRecordQueries() const { return refuseQueries_.load(); }
  // The search text of the last record query (empty for one without), and the queries
  // received so far, refused ones included.
  std::string lastSearchText() const;
  uint64_t recordQueries() const { return recordQueries_.load(); }

  // Writes bytes on a bound extra link (false: the link failed or is being dropped), and
  // drops the link.
  using LinkSend = std::function<bool(const std::vector<uint8_t>&)>;
  using LinkDrop = std::function<void()>;
  // The session's extra link was bound; a second bind replaces the first. `owner` names the
  // link (compared only, never used), so a replaced link closing late ends nothing.
  void AttachExtraLink(uint32_t loginId, LinkSend send, LinkDrop drop, const void* owner = nullptr);
  // The extra link `owner` closed: the session's streams end, unless another link took over.
  void DetachExtraLink(uint32_t loginId, const void* owner);
  // A playback request of the session's main link; these requests have no reply.
  void OnPlayRequest(uint32_t loginId, const devproto::Packet& request);
  // The session ended: its streams stop and its extra link closes.
  void EndSession(uint32_t loginId);
  void Stop();

  // Fault: every extra link is cut once it has sent this many more bytes.
  void CutExtraLinksAfter(std::optional<uint64_t> bytes);
  // Streams that are running (not yet at their end).
  size_t runningStreams() const;
  bool WaitForRunningStreams(size_t count, int timeoutMs) const;

 private:
  struct Session {
    LinkSend send;  // fixed at attach; serialises its writers itself
    LinkDrop drop;
    const void* owner = nullptr;  // the link's identity, set at attach
    std::mutex budgetMutex;
    uint64_t budget = UINT64_MAX;  // guarded by budgetMutex
    std::map<int, std::unique_ptr<RecordingStream>> streams;  // guarded by the service's mutex_
    std::vector<std::unique_ptr<RecordingStream>> ended;      // guarded by mutex_: joined later
    int heartbeatMs = 0;                                      // fixed at attach
    std::mutex beatMutex;
    std::condition_variable beatWake;
    std::chrono::steady_clock::time_point lastSent;  // guarded by beatMutex
    bool closing = false;                            // guarded by beatMutex
    std::thread beater;                              // sends the 0xB1 of a quiet link
  };

  bool Send(const std::shared_ptr<Session>& session, const devproto::Packet& packet, const std::atomic<bool>& stop);
  // The beater of a session: 0xB1 whenever the link was quiet for its interval.
  void Beat(const std::shared_ptr<Session>& session);
  void StartStream(uint32_t loginId, const std::shared_ptr<Session>& session, RecordingStream::Request request);
  // Stops and joins the streams of a session that left the table, and drops its link.
  void DetachSession(const std::shared_ptr<Session>& session);

  const std::string deviceName_;
  const int channels_;
  const std::vector<uint8_t> audioCodecs_;
  RecordingSchedule schedule_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  SyntheticVideoOptions video_;                              // guarded by mutex_
  std::map<uint32_t, std::shared_ptr<Session>> sessions_;    // guarded by mutex_
  std::optional<uint64_t> cutAfter_;                         // guarded by mutex_
  std::atomic<int> heartbeatMs_{5000};
  std::atomic<bool> refuseQueries_{false};
  mutable std::atomic<uint64_t> recordQueries_{0};
  mutable std::mutex searchMutex_;
  mutable std::string lastSearch_;  // guarded by searchMutex_
};

}  // namespace tavix::devsim
