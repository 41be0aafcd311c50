#pragma once
// The talk side of a simulated device: 0xCD starts and stops a session's talk with the
// format the client chose; audio from the client (0xCE) is counted and played back to the
// talker as device audio (notification kind 156), so a talk round trip can be checked
// without a sound card. Thread-safe.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "sdk/devproto/Packet.h"

namespace tavix::devsim {

class TalkAudio {
 public:
  using SendFn = std::function<bool(const devproto::Packet&)>;

  // Answers 0xCD with 0xE4.
  devproto::Packet HandleTalk(uint32_t session, const devproto::Packet& request);
  // Audio of a session's talk: counted, then echoed through `send` as kind 156 when
  // `echo` is set (the session subscribed to the kind). Audio outside a talk is dropped
  // with a log line.
  void HandleAudio(uint32_t session, const devproto::Packet& request, bool echo, const SendFn& send);
  void EndSession(uint32_t session);

  bool talking(uint32_t session) const;
  size_t activeTalks() const;
  uint64_t bytesReceived() const;
  std::vector<uint8_t> format(uint32_t session) const;
  // The format of the talk started last (empty before the first).
  std::vector<uint8_t> lastFormat() const;
  bool WaitForBytes(uint64_t count, int timeoutMs) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<uint32_t, std::vector<uint8_t>> talks_;  // session -> format; guarded by mutex_
  uint64_t received_ = 0;                            // guarded by mutex_
  std::vector<uint8_t> lastFormat_;                  // guarded by mutex_
};

}  // namespace tavix::devsim
