#pragma once
// One client of the alarm publish server and the blocks kept alive for it until the
// framework reports them sent.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "net/CFLCUSaveDataRequest.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

class AlarmPublishClient {
 public:
  AlarmPublishClient(const std::string& address, uint32_t port, uint32_t clientId);
  // Releases every kept request and frees every kept buffer.
  ~AlarmPublishClient();
  AlarmPublishClient(const AlarmPublishClient&) = delete;
  AlarmPublishClient& operator=(const AlarmPublishClient&) = delete;

  // Keeps a queued request (one reference of its own) under its send tag; 0.
  int KeepRequest(uint32_t tag, net::CFLCUSaveDataRequest* request);
  // Keeps a queued buffer under its send tag; 0.
  int KeepBuffer(uint32_t tag, std::vector<char> buffer);
  // Releases the oldest entry under the tag (blocks complete in queue order, so a tag that
  // wrapped never frees a block still queued); 0, or -1 when none is kept under it.
  int ReleaseSent(uint32_t tag);
  size_t KeptCount();
  // Bytes held by the kept entries: buffer sizes, and for a request its object, data and form.
  size_t KeptBytes();

  // Stall accounting, used under the server's lock: an alarm skipped because the queue
  // was full, and a block the framework reported sent.
  void NoteSkipped(int64_t nowMs) {
    if (skippedInRow_++ == 0) fullSinceMs_ = nowMs;
  }
  void NoteProgress() {
    skippedInRow_ = 0;
    fullSinceMs_ = -1;
  }
  int SkippedInRow() const { return skippedInRow_; }
  // Drain accounting, used under the server's lock: bytes handed to the network layer for
  // the client, with the time they were queued, and its unsent bytes as measured (the
  // network layer's and the socket's), which forget every alarm whose bytes have all gone.
  void NoteQueued(size_t bytes, int64_t nowMs);
  void NoteUnsent(int64_t unsent);
  // How long ago the oldest byte still unsent at the last measure was queued; 0 when none.
  int64_t UndrainedForMs(int64_t nowMs) const { return queued_.empty() ? 0 : nowMs - queued_.front().atMs; }
  // Alarms remembered for the drain accounting at most; later ones join the last.
  static constexpr size_t kMaxQueuedAlarms = 4096;
  // Milliseconds its queue has been full, 0 when it is not.
  int64_t FullForMs(int64_t nowMs) const { return fullSinceMs_ < 0 ? 0 : nowMs - fullSinceMs_; }

  const std::string& Address() const { return address_; }
  uint32_t Port() const { return port_; }
  uint32_t ClientId() const { return clientId_; }

 private:
  struct Kept {
    uint32_t tag = 0;
    net::CFLCUSaveDataRequest* request = nullptr;  // one reference, or none
    std::vector<char> buffer;
    size_t bytes = 0;
  };

  std::string address_;  // dotted IPv4, at most 19 characters
  uint32_t port_;
  uint32_t clientId_;
  CSectionLock lock_;
  std::deque<Kept> kept_;  // guarded by lock_, in queue order
  size_t keptBytes_ = 0;   // guarded by lock_
  int skippedInRow_ = 0;    // alarms skipped since the last block sent
  int64_t fullSinceMs_ = -1;  // when the first of them was skipped
  struct Queued {
    uint64_t end;  // queuedTotal_ once this alarm was queued
    int64_t atMs;
  };
  std::deque<Queued> queued_;  // alarms not known to have gone whole, oldest first
  uint64_t queuedTotal_ = 0;   // bytes handed to the network layer since connecting
};

}  // namespace tavix
