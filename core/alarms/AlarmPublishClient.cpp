/*
 * Tracks what one publish client still has in flight, in two separate accounts. Blocks stay in
 * `kept_` under their send tag until `ReleaseSent` drops them, and that account is guarded by
 * `lock_`. The drain account measures age by running byte totals and takes no lock here, so its
 * callers must hold the server's lock.
 */
#include "core/alarms/AlarmPublishClient.h"

#include <algorithm>

#include "ui/base/CScopedLock.h"

namespace tavix {

AlarmPublishClient::AlarmPublishClient(const std::string& address, uint32_t port, uint32_t clientId)
    : address_(address.substr(0, 19)), port_(port), clientId_(clientId) {
  lock_.Init();
}

AlarmPublishClient::~AlarmPublishClient() {
  {
    CScopedLock guard(lock_);
    for (Kept& k : kept_) {
      if (k.request != nullptr) k.request->Release();
    }
    kept_.clear();
    keptBytes_ = 0;
  }
  // The inner scope has already let go of the guard, so the lock is not destroyed while held.
  lock_.Destroy();
}

int AlarmPublishClient::KeepRequest(uint32_t tag, net::CFLCUSaveDataRequest* request) {
  Kept k;
  k.tag = tag;
  k.request = request;
  // A null request still gets an entry of 0 bytes, so its tag can be released like the others.
  if (request != nullptr) {
    request->AddRef();
    k.bytes = sizeof(net::CFLCUSaveDataRequest) + static_cast<size_t>(request->DataLength()) +
              static_cast<size_t>(request->GetBodyLength());
  }
  CScopedLock guard(lock_);
  keptBytes_ += k.bytes;
  kept_.push_back(std::move(k));
  return 0;
}

int AlarmPublishClient::KeepBuffer(uint32_t tag, std::vector<char> buffer) {
  Kept k;
  k.tag = tag;
  k.bytes = buffer.size();
  k.buffer = std::move(buffer);
  CScopedLock guard(lock_);
  keptBytes_ += k.bytes;
  kept_.push_back(std::move(k));
  return 0;
}

int AlarmPublishClient::ReleaseSent(uint32_t tag) {
  CScopedLock guard(lock_);
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if (it->tag != tag) continue;
    if (it->request != nullptr) it->request->Release();
    // Subtracts the size stored when the block was kept, so the total stays balanced even if the
    // request's lengths have changed since.
    keptBytes_ -= it->bytes;
    kept_.erase(it);
    return 0;
  }
  return -1;
}

void AlarmPublishClient::NoteQueued(size_t bytes, int64_t nowMs) {
  queuedTotal_ += bytes;
  if (queued_.size() >= kMaxQueuedAlarms) {
    queued_.back().end = queuedTotal_;  // keeps the older time: never younger than it is
  } else {
    queued_.push_back(Queued{queuedTotal_, nowMs});
  }
}

void AlarmPublishClient::NoteUnsent(int64_t unsent) {
  if (unsent < 0) return;
  // The clamp keeps the subtraction below from wrapping under zero. With alarms of 100 and 200
  // bytes queued and 150 unsent, `gone` is 150: the first (end 100) is dropped, the second (end
  // 300) stays.
  const uint64_t left = std::min(static_cast<uint64_t>(unsent), queuedTotal_);
  const uint64_t gone = queuedTotal_ - left;
  while (!queued_.empty() && queued_.front().end <= gone) queued_.pop_front();
}

size_t AlarmPublishClient::KeptCount() {
  CScopedLock guard(lock_);
  return kept_.size();
}

size_t AlarmPublishClient::KeptBytes() {
  CScopedLock guard(lock_);
  return keptBytes_;
}

}  // namespace tavix
