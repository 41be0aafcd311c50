/*
 * Tracks a device's client links from accept to deletion. A new link is unbound; an accepted login
 * makes it the main link of a new group, and further links may join that group as sub links.
 * Packets pass the login check here, then the plug-in's verdict decides on binding, reply and
 * forwarding. The tables change under lock_ held exclusively, and each change advances changes_.
 * Removed links wait in closed_ until PurgeClosedLinks deletes them, because a link may close from
 * within its own notice.
 */
#include "libs/relayhub/internal/CLinkRegistry.h"

#include <new>
#include <set>

#include "libs/relayhub/internal/CProxyLink.h"
#include "libs/relayhub/ClientLinkRules.h"
#include "libs/relayhub/net/CLockGuard.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "sdk/devproto/Protocol.h"

namespace tavix::relayhub {

using relaynet::CLockGuard;

namespace {

std::string PeerText(const CProxyLink* link) {
  std::string ip;
  uint16_t port = 0;
  link->GetPeer(ip, port);
  return ip + ":" + std::to_string(port);
}

}  // namespace

CLinkRegistry::CLinkRegistry(relaynet::CNetEngine* engine, ILinkOwner* owner) : engine_(engine), owner_(owner) {}

CLinkRegistry::~CLinkRegistry() { CloseAll(); }

// Returns 1 only when no link could be allocated; a failed Attach is cleaned up here and still
// gives 0.
int CLinkRegistry::AcceptClient(int socket, const char* peerIp, uint16_t peerPort) {
  CProxyLink* link = new (std::nothrow) CProxyLink(engine_, CProxyLink::kClient);
  if (link == nullptr) return 1;
  link->SetPeer(peerIp ? peerIp : "", peerPort);
  // Listed before Attach, because packets may arrive once it is attached and binding requires the
  // link to be in unbound_.
  AddLink(link);
  if (link->Attach(socket, peerIp, peerPort, this) > 0) return 0;
  // Attach closed the socket; nobody else has seen the link.
  {
    CLockGuard guard(lock_, true);
    unbound_.erase(link->ownId());
    ++changes_;
  }
  link->Deactivate();
  delete link;
  return 0;
}

void CLinkRegistry::AddLink(CProxyLink* link) {
  CLockGuard guard(lock_, true);
  unbound_[link->ownId()] = link;
  ++changes_;
}

// Deactivate succeeds for one caller, which then has the duty to queue the link; a repeated or
// concurrent removal returns at once. Nothing is deleted here, so this may run inside the link's
// own notice.
void CLinkRegistry::RemoveLink(CProxyLink* link) {
  if (link == nullptr || !link->Deactivate()) return;
  std::vector<CProxyLink*> taken{link};
  {
    CLockGuard guard(lock_, true);
    switch (link->role()) {
      case CProxyLink::kMain: {
        auto it = groups_.find(link->linkId());
        // The pointer check leaves the group alone if its link id now belongs to another main
        // link.
        if (it != groups_.end() && it->second->main() == link) {
          // A client's main link closing closes all its sub links.
          for (CProxyLink* member : it->second->TakeAllLinks()) {
            // A sub link that another thread is already removing fails Deactivate and is queued by
            // that thread, so it cannot enter closed_ twice.
            if (member != link && member->Deactivate()) taken.push_back(member);
          }
          groups_.erase(it);
        }
        break;
      }
      case CProxyLink::kSub: {
        auto it = groups_.find(link->linkId());
        if (it != groups_.end()) it->second->RemoveSubLink(link);
        break;
      }
      default:
        unbound_.erase(link->ownId());
        break;
    }
    ++changes_;
  }
  {
    std::lock_guard<std::mutex> lock(closedMutex_);
    for (CProxyLink* l : taken) closed_.push_back(l);
  }
  for (CProxyLink* l : taken) l->Drop();  // sub links of a closed main link end too
  // Tells the owner that links are waiting in closed_.
  if (owner_) owner_->NotifyEvent(0);
}

// The active and unbound_ checks are made under the lock, so a link being removed cannot be bound
// again. The link keeps its own link id, which becomes the group's key; the plug-in's id is only
// handed to Bind.
bool CLinkRegistry::PromoteToMain(uint32_t id, CProxyLink* link) {
  CLockGuard guard(lock_, true);
  if (!link->active()) return false;
  auto it = unbound_.find(link->ownId());
  if (it == unbound_.end() || it->second != link) return false;
  const uint32_t linkId = link->linkId();
  auto group = std::unique_ptr<CLinkGroup>(new (std::nothrow) CLinkGroup(linkId, link));
  if (!group) return false;
  groups_[linkId] = std::move(group);
  link->Bind(CProxyLink::kMain, linkId, id);
  unbound_.erase(it);
  ++changes_;
  return true;
}

// Leaves the link unbound on every outcome but Bound. The sub id is validated as a signed number
// before it is cast to the unsigned key.
CLinkRegistry::BindOutcome CLinkRegistry::AttachSubLink(uint32_t mainLinkId, int32_t subId, CProxyLink* link) {
  if (!IsValidSubId(subId)) return BindOutcome::InvalidSubId;
  CLockGuard guard(lock_, true);
  if (!link->active()) return BindOutcome::NotUnbound;
  auto it = unbound_.find(link->ownId());
  if (it == unbound_.end() || it->second != link) return BindOutcome::NotUnbound;
  auto group = groups_.find(mainLinkId);
  if (group == groups_.end()) return BindOutcome::NoSuchClient;
  if (!group->second->AddSubLink(static_cast<uint32_t>(subId), link)) return BindOutcome::SubIdTaken;
  link->Bind(CProxyLink::kSub, mainLinkId, static_cast<uint32_t>(subId));
  // Taken out only after the group has accepted the link, so a refused one is still found by the
  // timers and by CloseAll.
  unbound_.erase(it);
  ++changes_;
  return BindOutcome::Bound;
}

void CLinkRegistry::SendReply(CProxyLink* link, const uint8_t* data, size_t length) {
  if (length > 0) link->Send(data, length);
}

// Drops packets shorter than a header. A login is checked here against the device's credentials
// before the plug-in sees it; other packets go straight to the plug-in for a verdict.
void CLinkRegistry::HandleClientPacket(CProxyLink* link, const uint8_t* packet, size_t length) {
  if (link == nullptr || packet == nullptr || length < devproto::kHeaderSize || !link->active()) return;
  const uint8_t code = packet[0];
  bool checkedLogin = false;
  if (code == devproto::cmd::kLogin) {
    // A bound link cannot log in again, so its role and group stay as they are.
    if (link->role() != CProxyLink::kUnbound) {
      const std::vector<uint8_t> reply = LoginNotPossible();
      SendReply(link, reply.data(), reply.size());
      return;
    }
    std::string user;
    std::string password;
    if (owner_) owner_->GetCredentials(user, password);
    const LoginVerdict verdict = CheckClientLogin(packet, length, user, password);
    if (verdict != LoginVerdict::Accepted) {
      // No session is bound and nothing reaches the plug-in or the device.
      TAVIX_LOG_WARN("proxy: client login from " + PeerText(link) +
                     (verdict == LoginVerdict::Refused ? " refused: wrong user name or password"
                                                       : " refused: malformed login request"));
      const std::vector<uint8_t> reply = LoginRefusal(verdict);
      SendReply(link, reply.data(), reply.size());
      return;
    }
    checkedLogin = true;
  }
  if (owner_ == nullptr) return;
  const ProxyPacketRef ref{packet, static_cast<uint32_t>(length), link->linkId()};
  // Zeroed because ParseCommand returns -1 without filling it when no plug-in device is open; the
  // packet then causes no binding, reply or forwarding.
  ProxyCommandResult result{};
  owner_->ParseCommand(&ref, &result);
  // Must come before the cast to size_t below, where a negative length would become a huge one.
  if (!SanitizeCommandResult(result)) {
    TAVIX_LOG_WARN("proxy: plug-in reply length out of range for packet " + std::to_string(code) + ", no reply sent");
  }
  const size_t replyLength = static_cast<size_t>(result.replyLength);
  switch (result.action) {
    case kProxyActionMain:
      // The plug-in's verdict alone cannot create a main link; the packet must also have passed
      // the login check above.
      if (!checkedLogin) {
        if (replyLength > 0 || result.bind) {
          TAVIX_LOG_WARN("proxy: main-connection verdict for a packet that is no checked login ignored (code " +
                         std::to_string(code) + ")");
        }
        return;
      }
      // Bound before the reply goes out: a client may name its link id at once.
      if (result.bind && !PromoteToMain(static_cast<uint32_t>(result.id), link)) return;
      // Without a reply the login is not passed on to the device either.
      if (replyLength > 0) {
        SendReply(link, result.reply, replyLength);
        owner_->SendToDevice(packet, static_cast<int32_t>(length), link->linkId(), link->secondId());
      }
      return;
    case kProxyActionSub: {
      if (result.connect) owner_->ConnectCommand();
      if (result.bind) {
        const BindOutcome outcome = AttachSubLink(result.mainLinkId, result.id, link);
        if (outcome != BindOutcome::Bound) {
          TAVIX_LOG_WARN("proxy: media bind from " + PeerText(link) + " for sub id " + std::to_string(result.id) +
                         " left unbound");
          // The refusal is 6 for a sub id in use, 3 for an invalid one, and 4 when the client is
          // unknown or the link is no longer unbound.
          const uint8_t refusal = outcome == BindOutcome::SubIdTaken    ? 6
                                  : outcome == BindOutcome::InvalidSubId ? 3
                                                                         : 4;
          const std::vector<uint8_t> reply = MediaBindRefusal(packet, length, refusal);
          SendReply(link, reply.data(), reply.size());
          return;
        }
      }
      SendReply(link, result.reply, replyLength);
      return;
    }
    default:
      if (result.forward) {
        if (link->role() == CProxyLink::kMain) {
          owner_->SendToDevice(packet, static_cast<int32_t>(length), link->linkId(), link->secondId());
        } else {
          // Requests reach the device only from a logged-in main link.
          const std::vector<uint8_t> reply = NotLoggedInReply(code);
          SendReply(link, reply.data(), reply.size());
        }
      } else {
        SendReply(link, result.reply, replyLength);
      }
      return;
  }
}

// The shared lock is held through Send, so the link cannot leave its group, and hence cannot be
// deleted, while it sends.
int CLinkRegistry::SendToClient(uint32_t linkId, uint32_t subId, relaynet::CNetBuffer* buffer) {
  CLockGuard guard(lock_, false);
  auto it = groups_.find(linkId);
  if (it == groups_.end()) return -1;
  CProxyLink* link = it->second->Find(subId);
  if (link == nullptr) return -1;
  return link->Send(buffer);
}

// The one place where queued links are deleted. The queue is swapped out first, so closedMutex_ is
// free while Close waits and other threads can queue more links.
void CLinkRegistry::PurgeClosedLinks() {
  std::deque<CProxyLink*> links;
  {
    std::lock_guard<std::mutex> lock(closedMutex_);
    links.swap(closed_);
  }
  bool deferred = false;
  // RunTimers holds the same mutex around OnTimer, so a link is not destroyed during its step.
  std::lock_guard<std::recursive_mutex> step(stepMutex_);
  for (CProxyLink* link : links) {
    if (link == CProxyLink::InNotice()) {
      // Its notice is still running on this thread: destroyed on a later purge.
      std::lock_guard<std::mutex> lock(closedMutex_);
      closed_.push_back(link);
      deferred = true;
      continue;
    }
    link->Close();
    // Must precede the delete, as it reads the link id. Sub links are skipped: the plug-in hears
    // once per client, when the main link ends.
    if (link->role() == CProxyLink::kMain && owner_) owner_->CloseCommand(link->linkId());
    delete link;
  }
  if (deferred && owner_) owner_->NotifyEvent(0);
}

// Empties the tables first, so nothing new can bind to an old group. Links that another thread
// deactivated first are closed here too but left to that thread's queue entry, which avoids a
// double delete.
void CLinkRegistry::CloseAll() {
  std::vector<CProxyLink*> links;
  {
    CLockGuard guard(lock_, true);
    links = AllLinksLocked();
    unbound_.clear();
    groups_.clear();
    ++changes_;
  }
  std::vector<CProxyLink*> owned;
  for (CProxyLink* link : links) {
    if (link->Deactivate()) owned.push_back(link);
  }
  // Closing waits for running notices, so a removal already under way has queued its
  // link when Close returns; the purge below takes it.
  for (CProxyLink* link : links) link->Close();
  for (CProxyLink* link : owned) {
    // A link whose notice is running on this thread cannot be deleted beneath it, so it is queued
    // instead.
    if (link == CProxyLink::InNotice()) {
      std::lock_guard<std::mutex> lock(closedMutex_);
      closed_.push_back(link);
      continue;
    }
    delete link;
  }
  PurgeClosedLinks();
}

// Needs lock_ held by the caller. Returns a copy, so the tables may change while it is walked, but
// its pointers are then stale.
std::vector<CProxyLink*> CLinkRegistry::AllLinksLocked() const {
  std::vector<CProxyLink*> links;
  for (const auto& [id, link] : unbound_) links.push_back(link);
  for (const auto& [id, group] : groups_) {
    for (CProxyLink* link : group->Links()) links.push_back(link);
  }
  return links;
}

std::vector<CLinkRegistry::ClientEntry> CLinkRegistry::ListMainLinks(size_t maximum) const {
  std::vector<ClientEntry> entries;
  CLockGuard guard(lock_, false);
  for (const auto& [id, group] : groups_) {
    if (entries.size() >= maximum) break;
    ClientEntry entry;
    group->GetPeer(entry.ip, entry.port);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Steps each link once and closes unbound links that are too old. With a limit of 5000 ms, a link
// created at 1000 survives at 6000 and is closed at 6001. RemoveLink takes lock_ again on this
// thread, so the lock has to allow nested exclusive use.
void CLinkRegistry::RunTimers() {
  const int64_t now = platform::MonotonicMs();
  const int64_t loginTimeout = loginTimeoutMs_.load();
  CLockGuard guard(lock_, true);
  std::set<uint32_t> visited;  // own ids of links already stepped
  bool restart = true;
  while (restart) {
    restart = false;
    // Detects closures. If stepping main link M closes it and its sub link S, the list still holds
    // both pointers; changes_ has moved, so the list is rebuilt without them and visited prevents
    // second steps.
    const uint64_t seen = changes_;
    for (CProxyLink* link : AllLinksLocked()) {
      if (!visited.insert(link->ownId()).second) continue;
      if (link->role() == CProxyLink::kUnbound && now - link->createdMs() > loginTimeout) {
        TAVIX_LOG_WARN("proxy: client link from " + PeerText(link) + " closed: no login within " +
                       std::to_string(loginTimeout) + " ms");
        RemoveLink(link);
      } else {
        std::lock_guard<std::recursive_mutex> step(stepMutex_);
        link->OnTimer();
      }
      // A step may close links (this one, or a main link's subs); the tables are walked
      // again from the start, skipping the links already stepped.
      if (changes_ != seen) {
        restart = true;
        break;
      }
    }
  }
}

size_t CLinkRegistry::unboundCount() const {
  CLockGuard guard(lock_, false);
  return unbound_.size();
}

size_t CLinkRegistry::groupCount() const {
  CLockGuard guard(lock_, false);
  return groups_.size();
}

size_t CLinkRegistry::closedCount() const {
  std::lock_guard<std::mutex> lock(closedMutex_);
  return closed_.size();
}

}  // namespace tavix::relayhub
