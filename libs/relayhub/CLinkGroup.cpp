/*
 * Holds one client's main link and its media sub links by sub id. It stores plain pointers and
 * deletes none of them, and it takes no lock, so the registry calls it under its own.
 */
#include "libs/relayhub/internal/CLinkGroup.h"

#include "libs/relayhub/internal/CProxyLink.h"

namespace tavix::relayhub {

namespace {
constexpr int kSubHeartbeatSeconds = 5;  // half a client's 10 s media silence time
constexpr uint8_t kSubHeartbeatCode = 0xB1;
}  // namespace

// Refuses sub id 0, since Find uses it for the main link, and an id already in use, so an existing
// sub link is never replaced.
bool CLinkGroup::AddSubLink(uint32_t subId, CProxyLink* link) {
  if (link == nullptr || subId == 0 || subs_.count(subId) != 0) return false;
  subs_[subId] = link;
  // The remaining 31 bytes are zero.
  uint8_t heartbeat[32] = {kSubHeartbeatCode};
  link->SetHeartbeat(heartbeat, sizeof heartbeat, kSubHeartbeatSeconds);
  link->SetRecvTimeoutCheck(false);
  return true;
}

bool CLinkGroup::RemoveSubLink(CProxyLink* link) {
  for (auto it = subs_.begin(); it != subs_.end(); ++it) {
    if (it->second == link) {
      subs_.erase(it);
      return true;
    }
  }
  return false;
}

// Empties the group, so the caller must close the returned links.
std::vector<CProxyLink*> CLinkGroup::TakeAllLinks() {
  std::vector<CProxyLink*> links = Links();
  subs_.clear();
  main_ = nullptr;
  return links;
}

// The main link comes last, when there is one.
std::vector<CProxyLink*> CLinkGroup::Links() const {
  std::vector<CProxyLink*> links;
  for (const auto& [id, link] : subs_) links.push_back(link);
  if (main_) links.push_back(main_);
  return links;
}

CProxyLink* CLinkGroup::Find(uint32_t subId) const {
  if (subId == 0) return main_;
  auto it = subs_.find(subId);
  return it == subs_.end() ? nullptr : it->second;
}

void CLinkGroup::GetPeer(std::string& ip, uint16_t& port) const {
  ip.clear();
  port = 0;
  if (main_) main_->GetPeer(ip, port);
}

}  // namespace tavix::relayhub
