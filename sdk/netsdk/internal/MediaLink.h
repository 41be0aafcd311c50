#pragma once
// A media link of a login: a TCP connection to the device (or the proxy) bound to the
// login by 0xF1, then read by its own thread. Kind 1 links carry one channel's live data
// (0xBC), the kind 2 link playback and download data (0xBB). Heartbeats (0xB1) are taken
// silently; a packet that breaks the framing closes the link with a log line. A link
// started with a silence time counts as lost once nothing (data or heartbeat) came for
// that long.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sdk/devproto/Packet.h"
#include "sdk/devproto/SessionPackets.h"
#include "sdk/netsdk/internal/SocketLink.h"

namespace tavix::netsdk {

class MediaLink : public std::enable_shared_from_this<MediaLink> {
 public:
  // The packet is read in place: it is valid during the call only.
  using PacketFn = std::function<void(const devproto::PacketView&)>;
  using LostFn = std::function<void(const std::string& why)>;

  // Connects and binds within waitMs. 0 with the link in *out, or a NETSDK_ERR_ code.
  static int32_t Open(const std::string& address, uint16_t port, uint32_t loginId, devproto::MediaLinkKind kind,
                      uint8_t index, int waitMs, std::shared_ptr<MediaLink>* out);
  ~MediaLink();
  MediaLink(const MediaLink&) = delete;
  MediaLink& operator=(const MediaLink&) = delete;

  // Starts the reading thread: every data packet goes to onPacket on it, and onLost is
  // called once on it when the link fails, the peer closes it or (silenceMs > 0) nothing
  // arrived for silenceMs, seen at most a quarter of that (and 250 ms) later (never after
  // Close()).
  void Start(PacketFn onPacket, LostFn onLost, int silenceMs = 0);
  // Closes the link; joins the reading thread unless called on it. Idempotent.
  void Close();
  bool OnLinkThread() const { return std::this_thread::get_id() == threadId_.load(); }
  uint8_t index() const { return index_; }
  // Packets refused as malformed so far.
  uint64_t refused() const { return refused_.load(); }

 private:
  MediaLink() = default;
  void Run(PacketFn onPacket, LostFn onLost, int silenceMs);

  SocketLink socket_;
  uint8_t index_ = 0;
  std::thread thread_;
  std::atomic<std::thread::id> threadId_{};
  std::mutex closeMutex_;
  bool closed_ = false;  // guarded by closeMutex_
  std::atomic<bool> closing_{false};
  std::atomic<uint64_t> refused_{0};
};

}  // namespace tavix::netsdk
