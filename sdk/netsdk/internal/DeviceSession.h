#pragma once
// One login on one device: the main link, its receiving thread (replies, notifications,
// old-style alarm reports, heartbeats) and the requests of the caller's threads. Replies
// carry no request id: they are matched to the oldest outstanding request of their reply
// code, and where the reply copies fields of its request (command number, offset,
// channel field, type, kind) they must be that request's: a reply naming another request
// is a stray (sent twice, say), dropped with a log line. A request that gets no reply in time, or a send that cannot finish in time, ends
// the login as a lost link: the link closes, `lost` is reported and every other waiting
// request fails at once, so a late reply never answers a later request.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdk/devproto/Packet.h"
#include "sdk/netsdk/internal/TimedMutex.h"
#include "sdk/devproto/PacketSplitter.h"
#include "sdk/devproto/SessionPackets.h"
#include "sdk/netsdk/internal/SocketLink.h"

namespace tavix::netsdk {

class DeviceSession {
 public:
  struct Timing {
    int heartbeatMs = 10000;  // 0xA1 on the main link
    int silenceMs = 60000;    // the link counts as lost after this long without a packet
    int sendMs = 3000;        // bounds a send without a deadline of its own (Send)
  };
  struct Sink {
    // A device message (command, buffer) for the message callback.
    std::function<void(uint32_t, std::vector<uint8_t>)> message;
    // The link was lost (not closed by Close()).
    std::function<void()> lost;
    // Talk audio from the device (notification kind 156).
    std::function<void(std::vector<uint8_t>)> talkAudio;
    // A GPS status (the 136 bytes of a 0xE9 report).
    std::function<void(std::vector<uint8_t>)> gps;
  };

  DeviceSession(std::string address, uint16_t port);
  ~DeviceSession();
  DeviceSession(const DeviceSession&) = delete;
  DeviceSession& operator=(const DeviceSession&) = delete;

  // Connects and logs in; returns 0 or a NETSDK_ERR_ code, with the login error code in
  // loginError. connectMs bounds each connect attempt and the wait for the login reply.
  int32_t Login(const std::string& user, const std::string& password, int32_t mode, int connectMs, int tries,
                int32_t& loginError);
  const devproto::LoginReply& loginReply() const { return loginReply_; }

  // Starts the receiving thread after a successful login.
  void Start(Sink sink, Timing timing);
  // Closes the link and joins the receiving thread (unless called on it). Idempotent.
  void Close();
  bool alive() const;

  // Sends a request and waits for its reply until the monotonic deadline (ms). 0 or a
  // NETSDK_ERR_ code; a reply with a failure result is returned as it is.
  int32_t Request(const devproto::Packet& request, uint8_t replyCode, int64_t deadlineMs, devproto::Packet& reply);
  // A request answered by a series of packets of one code, the last one marked (`last`
  // true); more than maxPackets ends the series as malformed (NETSDK_ERR_MALFORMED).
  int32_t RequestSeries(const devproto::Packet& request, uint8_t replyCode, int64_t deadlineMs, size_t maxPackets,
                        std::function<bool(const devproto::Packet&)> last, std::vector<devproto::Packet>& replies);
  // A request without a reply, sent within timing.sendMs.
  int32_t Send(const devproto::Packet& packet);

  // A whole configuration record, fragment by fragment.
  int32_t GetConfig(uint16_t command, int channel, int64_t deadlineMs, std::vector<uint8_t>& record);
  // `operation` travels in bytes 8..11 of each fragment; `reason` (when given) gets the
  // account refusal reason of a refused write.
  int32_t SetConfig(uint16_t command, int channel, const std::vector<uint8_t>& record, int64_t deadlineMs,
                    uint32_t operation = 0, uint8_t* reason = nullptr);

  const std::string& address() const { return address_; }
  uint16_t port() const { return port_; }

 private:
  struct Waiter {
    uint8_t code = 0;
    devproto::Packet request;  // header only: the fields a reply names it by
    bool done = false;
    bool abandoned = false;
    devproto::Packet packet;
    // A series (RequestSeries): the packets so far; the waiter keeps its place until `last`
    // says the series ended or `maxPackets` arrived.
    std::function<bool(const devproto::Packet&)> last;
    size_t maxPackets = 0;
    std::vector<devproto::Packet> packets;
  };

  void Run();
  // Queues the waiter, sends the request and waits until the waiter is done or the
  // deadline passes; then the waiter keeps its place, marked abandoned, and the link ends.
  int32_t SendAndWait(const devproto::Packet& request, const std::shared_ptr<Waiter>& waiter, int64_t deadlineMs);
  // Sends with sendMutex_ held; a send that fails or cannot finish ends the link, lost
  // for `late` or for `failed`.
  int32_t SendLocked(const devproto::Packet& packet, int64_t deadlineMs, const char* late, const char* failed);
  bool Handle(const devproto::Packet& packet);
  // A GPS report of another size: the first is logged, later ones as a count at most once
  // a second (receiving thread only).
  void RefuseGpsReport(size_t bytes);
  void DeliverReply(const devproto::Packet& packet);
  // Ends a live link: no request is queued from now on, the socket is shut down (which
  // wakes the receiving thread and a blocked send) and waiting requests fail. Returns
  // true when the caller must report the loss (ReportLost, outside mutex_).
  bool EndLinkLocked();  // mutex_ held
  void ReportLost(const char* why);
  void EndLink(const char* why);

  const std::string address_;
  const uint16_t port_;
  devproto::LoginReply loginReply_;  // written by Login() before Start()
  SocketLink link_;                  // fd fixed after Login(); shut down under mutex_; closed
                                     // under both locks after the thread ends
  Sink sink_;                        // set before the thread starts
  Timing timing_;
  std::thread thread_;

  // One writer on the socket at a time; taken before mutex_ when both are needed. Held
  // only for bounded sends; the receiving thread only ever tries it.
  TimedMutex sendMutex_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Waiter>> waiters_;  // guarded by mutex_
  bool alive_ = false;                           // guarded by mutex_
  bool closing_ = false;                         // guarded by mutex_

  // Refused GPS reports, receiving thread only: not logged yet, and when the last line went.
  bool gpsRefusedOnce_ = false;
  int64_t gpsRefusedUnlogged_ = 0;
  int64_t gpsRefusedLoggedMs_ = 0;
};

// The NETSDK_ERR_ code of a failure result in a device reply.
int32_t ErrorFromResult(devproto::ResultCode result);

}  // namespace tavix::netsdk
