#pragma once
// One client's connections: its main link and the sub links bound to it by sub id.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tavix::relayhub {

class CProxyLink;

class CLinkGroup {
 public:
  CLinkGroup(uint32_t mainLinkId, CProxyLink* main) : mainLinkId_(mainLinkId), main_(main) {}

  // False when the sub id is taken. Gives the sub link its heartbeat and switches its
  // receive time-out check off.
  bool AddSubLink(uint32_t subId, CProxyLink* link);
  bool RemoveSubLink(CProxyLink* link);
  // Every link of the group (subs, then main); the group is empty afterwards.
  std::vector<CProxyLink*> TakeAllLinks();
  // Every link, subs first, for the timer walk.
  std::vector<CProxyLink*> Links() const;
  // Sub id 0: the main link. Null when missing.
  CProxyLink* Find(uint32_t subId) const;
  void GetPeer(std::string& ip, uint16_t& port) const;

  uint32_t mainLinkId() const { return mainLinkId_; }
  CProxyLink* main() const { return main_; }
  size_t subCount() const { return subs_.size(); }

 private:
  uint32_t mainLinkId_;
  CProxyLink* main_;
  std::map<uint32_t, CProxyLink*> subs_;
};

}  // namespace tavix::relayhub
