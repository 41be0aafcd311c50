#pragma once
// The client link tables of one proxy device: links not bound yet, and the client
// connection groups (a main link and its sub links). Closed links wait in a queue and are
// destroyed on the server's event thread, never inside a notice of their own.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "libs/relayhub/internal/CLinkGroup.h"
#include "libs/relayhub/ClientLinkRules.h"
#include "libs/relayhub/internal/ILinkOwner.h"
#include "libs/relayhub/net/CNetBuffer.h"
#include "libs/relayhub/net/CNetEngine.h"
#include "libs/relayhub/net/CRWLock.h"

namespace tavix::relayhub {

class CProxyLink;

class CLinkRegistry {
 public:
  static constexpr int64_t kDefaultLoginTimeoutMs = kClientLoginDeadlineMs;

  struct ClientEntry {
    std::string ip;
    uint16_t port = 0;
  };

  CLinkRegistry(relaynet::CNetEngine* engine, ILinkOwner* owner);
  ~CLinkRegistry();
  CLinkRegistry(const CLinkRegistry&) = delete;
  CLinkRegistry& operator=(const CLinkRegistry&) = delete;

  // A listener's new connection: 0 when the registry keeps it (or it was closed already),
  // 1 when the listener is to close the socket.
  int AcceptClient(int socket, const char* peerIp, uint16_t peerPort);
  void AddLink(CProxyLink* link);
  // The link's connection is gone (or is being ended): out of the tables and into the
  // closed queue, with its sub links when it is a main link. Once per link.
  void RemoveLink(CProxyLink* link);
  bool PromoteToMain(uint32_t id, CProxyLink* link);
  enum class BindOutcome { Bound, NoSuchClient, SubIdTaken, InvalidSubId, NotUnbound };
  BindOutcome AttachSubLink(uint32_t mainLinkId, int32_t subId, CProxyLink* link);

  // One whole client packet of the link, on the link's poll notice.
  void HandleClientPacket(CProxyLink* link, const uint8_t* packet, size_t length);
  // Device data for (link id, sub id): 1 sent or queued, negative when the link is
  // missing (-1) or the send failed.
  int SendToClient(uint32_t linkId, uint32_t subId, relaynet::CNetBuffer* buffer);

  void PurgeClosedLinks();
  // Closes and destroys every link (the listener stopped).
  void CloseAll();
  // Peers of the main links in ascending link id order, at most `maximum`.
  std::vector<ClientEntry> ListMainLinks(size_t maximum) const;
  // Receive time-outs and heartbeats of every link; unbound links older than the login
  // time-out are closed.
  void RunTimers();
  void SetLoginTimeoutMs(int64_t ms) { loginTimeoutMs_ = ms; }

  size_t unboundCount() const;
  size_t groupCount() const;
  size_t closedCount() const;

 private:
  std::vector<CProxyLink*> AllLinksLocked() const;
  void SendReply(CProxyLink* link, const uint8_t* data, size_t length);

  relaynet::CNetEngine* engine_;
  ILinkOwner* owner_;

  mutable relaynet::CRWLock lock_;                          // guards the two maps and changes_
  std::map<uint32_t, CProxyLink*> unbound_;                 // by the link's own id
  std::map<uint32_t, std::unique_ptr<CLinkGroup>> groups_;  // by main link id
  uint64_t changes_ = 0;                                    // counts changes of the maps

  mutable std::mutex closedMutex_;
  // Held while a timer steps a link and while closed links are deleted, so the event
  // thread never deletes a link that the timer thread is still inside. Taken after lock_.
  std::recursive_mutex stepMutex_;
  std::deque<CProxyLink*> closed_;                          // guarded by closedMutex_

  std::atomic<int64_t> loginTimeoutMs_{kDefaultLoginTimeoutMs};
};

}  // namespace tavix::relayhub
