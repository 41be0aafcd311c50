#pragma once
// What of the clients' requests reaches one member device, and which clients get what the
// device sends. Start and stop requests are shared (the device sees the first start and
// the last stop), login and bind requests never reach it, every other request waits in a
// queue for its reply.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "libs/enrollee/internal/EnrolleeTypes.h"

namespace tavix::enrollee {

class CMemberDevice;

class CCommandFilter {
 public:
  // Requests waiting for replies: the oldest ones go first when the queue is this long.
  static constexpr size_t kMaxPending = 4096;
  static constexpr int kDeviceLogReplies = 21;

  explicit CCommandFilter(CMemberDevice* owner) : owner_(owner) {}
  CCommandFilter(const CCommandFilter&) = delete;
  CCommandFilter& operator=(const CCommandFilter&) = delete;

  // The packet to send to the device for a client's request (false: nothing). Local
  // answers go to the client from here, without a filter lock.
  bool FilterRequest(const uint8_t* request, size_t length, uint32_t linkId, uint32_t subId, int merge,
                     std::vector<uint8_t>& out);
  // Every packet the device sends, with the index of the link it came on.
  void RouteReply(int linkIndex, const uint8_t* packet, size_t length);
  void MatchPending(int linkIndex, const uint8_t* packet, size_t length);
  // Forgets every subscription and waiting request.
  void Reset();
  // A client link left: its subscriptions end (through the sharing rules).
  void ReleaseLink(uint32_t linkId);

 private:
  struct MediaEntry {
    int channel;
    uint8_t stream;
    uint32_t linkId;
    uint32_t subId;
  };
  // Lists 2..4: key, link id, sub id (and the merge flag for notifications).
  struct KeyEntry {
    uint32_t key;
    uint32_t linkId;
    uint32_t subId;
    int merge;
  };
  struct KeyList {
    std::mutex mutex;
    std::vector<KeyEntry> entries;  // guarded by mutex
  };
  struct PendingRequest {
    uint8_t command;
    uint32_t linkId;
    uint32_t subId;
    int merge;
  };

  bool ShareMedia(const uint8_t* request, size_t length, uint32_t linkId, uint32_t subId, std::vector<uint8_t>& out);
  // Start/stop sharing over one keyed list: true when the request goes to the device.
  static bool ShareKeyed(KeyList& list, uint32_t key, bool start, uint32_t linkId, uint32_t subId, int merge);
  bool ShareAlarm(const uint8_t* request, uint32_t linkId, uint32_t subId);
  void QueuePending(uint8_t command, uint32_t linkId, uint32_t subId, int merge);
  void DeliverTo(int linkIndex, const std::vector<Target>& targets, const uint8_t* packet, size_t length, int merge);
  static void CollectKeyed(KeyList& list, uint32_t key, int linkIndex, std::vector<Target>& targets, int* merge);

  CMemberDevice* owner_;

  std::mutex mediaMutex_;
  std::vector<MediaEntry> media_;  // guarded by mediaMutex_ (list 1)
  KeyList channelStreams_;         // list 2: channel
  KeyList notifications_;          // list 3: kind
  KeyList channelServices_;        // list 4: channel byte
  std::mutex alarmMutex_;
  std::vector<KeyEntry> alarms_;   // guarded by alarmMutex_ (list 5, keyed by link id)
  std::mutex pendingMutex_;
  std::deque<PendingRequest> pending_;  // guarded by pendingMutex_
};

}  // namespace tavix::enrollee
