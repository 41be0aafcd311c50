/*
 * Runs one configured device over its registered links: slot 0 holds the main link for login and
 * requests, the slots above hold media links. Register fills the slots and sends the login,
 * HandleData stores the reply, and BindWaitingLinks then binds the media links and turns the
 * member online. linkLock_ guards the slots, taken with true to change them and with false to use
 * them. flagMutex_ guards the login data and state flags and, where both are held, is taken
 * second. A loss only sets flags; Tick closes the links later.
 */
#include "libs/enrollee/internal/CMemberDevice.h"

#include "libs/enrollee/internal/CDeviceLink.h"
#include "libs/enrollee/internal/CRegisteredDevice.h"
#include "libs/enrollee/internal/RegistrationPackets.h"
#include "libs/relayhub/net/CLockGuard.h"
#include "platform/Log.h"
#include "sdk/devproto/SessionPackets.h"

namespace tavix::enrollee {

using relaynet::CLockGuard;

CMemberDevice::CMemberDevice(CRegisteredDevice* owner, int index, const MemberConfig& config)
    : owner_(owner), index_(index), config_(config), channels_(config.channels), filter_(this) {}

// Closes without a report, so the owner is not called from a member that is being destroyed.
CMemberDevice::~CMemberDevice() { CloseLinks(false); }

std::vector<uint8_t> CMemberDevice::loginReply() const {
  std::lock_guard<std::mutex> lock(flagMutex_);
  return loginReply_;
}

uint32_t CMemberDevice::loginId() const {
  std::lock_guard<std::mutex> lock(flagMutex_);
  return loginId_;
}

// The caller must hold linkLock_ with true. The links are moved out and not closed here, so that
// Dispose can run after the lock is released.
std::vector<std::unique_ptr<CDeviceLink>> CMemberDevice::TakeLinks() {
  std::vector<std::unique_ptr<CDeviceLink>> taken;
  for (auto& slot : links_) {
    if (slot) taken.push_back(std::move(slot));
  }
  bindSent_.fill(false);
  std::lock_guard<std::mutex> lock(flagMutex_);
  loginId_ = 0;
  loginReply_.clear();
  online_ = false;
  lost_ = false;
  return taken;
}

// The callbacks are cut first, so that closing is not reported to this member as a loss. Call it
// without linkLock_, which a loss callback already under way would need.
void CMemberDevice::Dispose(std::vector<std::unique_ptr<CDeviceLink>>& links) {
  for (auto& link : links) {
    link->SetCallbacks(nullptr, nullptr, nullptr);
    link->Close();
  }
  links.clear();
}

// On -1 the link still belongs to the caller; on 0 it has moved into a slot, even if no login
// could be built for it. Index 0 asks for the main link, 1 to kMaxMediaLinks for a media link.
int CMemberDevice::Register(const std::string& name, std::unique_ptr<CDeviceLink>& link, int linkIndex) {
  if (!link || !SameDeviceId(name, config_.deviceId)) return -1;
  if (linkIndex < 0 || linkIndex > kMaxMediaLinks) return -1;
  const std::string peer = link->peer();

  if (linkIndex == 0) {
    std::vector<std::unique_ptr<CDeviceLink>> old;
    std::string oldPeer;
    bool wasOnline = false;
    CDeviceLink* main;
    {
      // The check and the change of slot 0 share one hold of the lock, so two registrations cannot
      // both find it free.
      CLockGuard guard(linkLock_, true);
      if (links_[0] && MainLinkAlive()) {
        // The registration names the device but proves nothing: a live link keeps it, and
        // the newcomer gets neither the login nor the member.
        TAVIX_LOG_WARN("device \"" + config_.deviceId + "\": main link registration from " + peer +
                       " refused: the main link from " + links_[0]->peer() + " is alive");
        return -1;
      }
      if (links_[0]) {
        oldPeer = links_[0]->peer();
        wasOnline = online_.load();
        old = TakeLinks();
      }
      links_[0] = std::move(link);
      main = links_[0].get();
      main->SetLinkIndex(0);
      const std::vector<uint8_t> heartbeat = devproto::EncodeHeartbeat().Serialize();
      main->SetHeartbeat(heartbeat.data(), heartbeat.size(), kHeartbeatSeconds);
      main->SetCallbacks(&CMemberDevice::OnLinkLoss, &CMemberDevice::OnLinkData, this);
      // Checked after the callbacks are set: an earlier drop shows here and a later one reaches
      // HandleLoss. In the other order, a drop in between would go unnoticed.
      MarkLostIfDead(main);
    }
    if (!oldPeer.empty()) {
      TAVIX_LOG_WARN("device \"" + config_.deviceId + "\": a new main link from " + peer + " takes over from " +
                     oldPeer + ", which is gone" + (wasOnline ? " (member was online)" : "") +
                     "; the old links are closed");
      // This waits until linkLock_ is free, because an owner that answers the state report with a
      // request ends up in Send, which takes the same lock.
      Dispose(old);
      filter_.Reset();
      owner_->OnMemberState(index_, false);
    }
    const std::vector<uint8_t> login = BuildLoginRequest(config_.user, config_.password);
    if (login.empty()) {
      TAVIX_LOG_ERROR("device \"" + config_.deviceId + "\": its user name or password cannot be sent in a login");
      return 0;
    }
    CLockGuard guard(linkLock_, false);
    // The lock was free for a moment, so the slot may hold another link by now, or none. The
    // pointer is compared and not used unless it is still in place.
    if (links_[0].get() == main) main->Send(login.data(), login.size());
    return 0;
  }

  bool nowOnline = false;
  {
    CLockGuard guard(linkLock_, true);
    // A media link needs a main link to belong to and an empty slot; one already in the slot is
    // not replaced.
    if (!links_[0] || links_[static_cast<size_t>(linkIndex)]) return -1;
    CDeviceLink* media = link.get();
    links_[static_cast<size_t>(linkIndex)] = std::move(link);
    bindSent_[static_cast<size_t>(linkIndex)] = false;
    media->SetLinkIndex(linkIndex);
    media->SetCallbacks(&CMemberDevice::OnLinkLoss, &CMemberDevice::OnLinkData, this);
    MarkLostIfDead(media);
    // The login reply travels on the main link and may still be on its way: the link then
    // waits in its slot and gets its bind when the reply arrives.
    if (loginId() != 0) {
      nowOnline = BindWaitingLinks();
    } else {
      TAVIX_LOG_INFO("device \"" + config_.deviceId + "\": media link " + std::to_string(linkIndex) + " (" + peer +
                     ") waits for the login reply");
    }
  }
  if (nowOnline) ReportOnline(peer);
  return 0;
}

// The caller holds linkLock_ with true. bindSent_ keeps a link from being bound twice. The link
// numbered one above the channel count turns the member online: with 4 channels that is link 5.
// The result is true only for the change from offline to online, so that it is reported once.
bool CMemberDevice::BindWaitingLinks() {
  const uint32_t id = loginId();
  const int channels = channels_.load();
  bool nowOnline = false;
  for (int i = 1; i <= kMaxMediaLinks; ++i) {
    CDeviceLink* media = links_[static_cast<size_t>(i)].get();
    if (media == nullptr || bindSent_[static_cast<size_t>(i)]) continue;
    bindSent_[static_cast<size_t>(i)] = true;
    if (i == channels + 1) {
      // Online before the device learns it, so that nothing it sends next is refused.
      std::lock_guard<std::mutex> lock(flagMutex_);
      // With a loss noted the member stays offline, which Tick needs to see before it closes the
      // links.
      if (!lost_) {
        nowOnline = !online_.load();
        online_ = true;
      }
    }
    const std::vector<uint8_t> bind = BuildBindPacket(id, i, channels);
    media->Send(bind.data(), bind.size());
  }
  return nowOnline;
}

void CMemberDevice::ReportOnline(const std::string& peer) {
  owner_->OnMemberState(index_, true);
  TAVIX_LOG_INFO("device \"" + config_.deviceId + "\" is online (" + peer + ")");
}

// A request the filter keeps back counts as success and returns 0, though nothing went out. -1
// means that there is no main link or that sending failed.
int CMemberDevice::Send(const uint8_t* request, size_t length, uint32_t linkId, uint32_t subId, int merge) {
  std::vector<uint8_t> out;
  if (!filter_.FilterRequest(request, length, linkId, subId, merge, out)) return 0;
  CLockGuard guard(linkLock_, false);
  if (!links_[0]) return -1;
  return links_[0]->Send(out.data(), out.size()) > 0 ? 0 : -1;
}

void CMemberDevice::Tick() {
  bool hasMain;
  {
    CLockGuard guard(linkLock_, false);
    hasMain = links_[0] != nullptr;
    if (hasMain) links_[0]->OnTimer();
  }
  bool close = false;
  {
    std::lock_guard<std::mutex> lock(flagMutex_);
    if (lost_ && !online_.load() && hasMain) {
      // Cleared so that one loss leads to one close. The closing waits until flagMutex_ is
      // released, because TakeLinks locks it again.
      lost_ = false;
      close = true;
    }
  }
  if (close) {
    CloseLinks(true);
    TAVIX_LOG_INFO("device \"" + config_.deviceId + "\" lost a link; all its links are closed");
  }
}

void CMemberDevice::CloseLinks(bool report) {
  std::vector<std::unique_ptr<CDeviceLink>> old;
  {
    CLockGuard guard(linkLock_, true);
    old = TakeLinks();
  }
  Dispose(old);
  filter_.Reset();
  if (report) owner_->OnMemberState(index_, false);
}

void CMemberDevice::Deliver(int linkIndex, std::vector<Target>& targets, const uint8_t* packet, size_t length,
                            int merge) {
  owner_->DeliverReply(index_, linkIndex, targets, packet, length, merge);
}

// While offline, the filter would refuse these stop requests anyway, and closing the links empties
// its tables.
void CMemberDevice::ReleaseLink(uint32_t linkId) {
  if (online()) filter_.ReleaseLink(linkId);
}

void CMemberDevice::OnLinkData(CDeviceLink* link, const uint8_t* packet, size_t length, void* user) {
  if (user) static_cast<CMemberDevice*>(user)->HandleData(link, packet, length);
}

void CMemberDevice::OnLinkLoss(CDeviceLink* link, int value, void* user) {
  if (user) static_cast<CMemberDevice*>(user)->HandleLoss(link, value);
}

void CMemberDevice::HandleData(CDeviceLink* link, const uint8_t* packet, size_t length) {
  if (packet == nullptr || length < kHeader) return;
  const int linkIndex = link->linkIndex();
  // A registration message is no reply: matched against the waiting requests it would
  // push them all out.
  if (packet[0] == 0xB4 && packet[8] == 7) return;
  if (packet[0] == 0xB0 && linkIndex == 0) {
    uint32_t id = 0;
    int channels = 0;
    std::string why;
    if (!ParseLoginReply(packet, length, id, channels, why)) {
      TAVIX_LOG_WARN("device \"" + config_.deviceId + "\" (" + link->peer() + "): " + why + "; not stored");
      return;
    }
    bool nowOnline;
    {
      CLockGuard guard(linkLock_, true);
      if (links_[0].get() != link) return;  // a link on its way out
      {
        std::lock_guard<std::mutex> lock(flagMutex_);
        loginReply_.assign(packet, packet + length);
        loginId_ = id;
        channels_ = channels;
      }
      // Register also binds under linkLock_ held with true. Whichever comes second, the login
      // reply or the media link, therefore sees the other's work and sends the bind.
      nowOnline = BindWaitingLinks();
    }
    if (nowOnline) ReportOnline(link->peer());
    return;
  }
  filter_.RouteReply(linkIndex, packet, length);
}

// Needs linkLock_ and a filled slot 0. lost_ stands for any of the links, so after a media link
// drops, a new main link may take over although the old one is still connected.
bool CMemberDevice::MainLinkAlive() {
  if (!links_[0]->connected()) return false;
  std::lock_guard<std::mutex> lock(flagMutex_);
  return !lost_;
}

void CMemberDevice::MarkLostIfDead(CDeviceLink* link) {
  // A link that dropped while it waited for registration never reports its loss to us.
  if (link->connected()) return;
  std::lock_guard<std::mutex> lock(flagMutex_);
  lost_ = true;
}

// Runs inside the link's own OnDisconnect, which goes on using the link afterwards. Deleting it
// here would pull it away, so only flags are set.
void CMemberDevice::HandleLoss(CDeviceLink* link, int value) {
  if (value != 0) return;
  bool ours = false;
  {
    CLockGuard guard(linkLock_, false);
    for (const auto& slot : links_) ours = ours || slot.get() == link;
  }
  // A link already taken out of its slot must not mark its successors as lost.
  if (!ours) return;
  TAVIX_LOG_INFO("device \"" + config_.deviceId + "\": link " + std::to_string(link->linkIndex()) + " (" +
                 link->peer() + ") lost");
  std::lock_guard<std::mutex> lock(flagMutex_);
  online_ = false;
  lost_ = true;
}

}  // namespace tavix::enrollee
