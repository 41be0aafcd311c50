/*
 * Holds, for one connected client, the blocks handed to the network layer until they are reported
 * sent. Each entry is either a request, on which it takes its own reference, or a raw buffer it
 * owns, filed under the send tag. One lock guards the list.
 */
#include "View/alarms/model/AlarmPublishClient.h"

namespace tavix {

AlarmPublishClient::AlarmPublishClient(const std::string& address, uint32_t port, uint32_t clientId)
    : address_(address.substr(0, 19)), port_(port), clientId_(clientId) {
  lock_.Init();
}

AlarmPublishClient::~AlarmPublishClient() {
  lock_.Lock();
  for (Kept& k : kept_) {
    if (k.request != nullptr) k.request->Release();
  }
  kept_.clear();
  lock_.Unlock();
  lock_.Destroy();
}

int AlarmPublishClient::KeepRequest(uint32_t tag, net::CFLCUSaveDataRequest* request) {
  lock_.Lock();
  Kept k;
  k.tag = tag;
  k.request = request;
  if (request != nullptr) request->AddRef();
  kept_.push_back(std::move(k));
  lock_.Unlock();
  return 0;
}

int AlarmPublishClient::KeepBuffer(uint32_t tag, std::vector<char> buffer) {
  lock_.Lock();
  Kept k;
  k.tag = tag;
  k.buffer = std::move(buffer);
  kept_.push_back(std::move(k));
  lock_.Unlock();
  return 0;
}

// Drops the first entry with the tag, and with it the buffer or the request reference; -1 when no
// entry has it.
int AlarmPublishClient::ReleaseSent(uint32_t tag) {
  lock_.Lock();
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if (it->tag != tag) continue;
    if (it->request != nullptr) it->request->Release();
    kept_.erase(it);
    lock_.Unlock();
    return 0;
  }
  lock_.Unlock();
  return -1;
}

size_t AlarmPublishClient::KeptCount() {
  lock_.Lock();
  const size_t n = kept_.size();
  lock_.Unlock();
  return n;
}

}  // namespace tavix
