#pragma once
// One physical device of a registered (possibly combined) device: its main link and
// media links, its login to the device, its online state and its command filter.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "libs/enrollee/internal/CCommandFilter.h"
#include "libs/enrollee/internal/EnrolleeTypes.h"
#include "libs/relayhub/net/CRWLock.h"

namespace tavix::enrollee {

class CDeviceLink;
class CRegisteredDevice;

class CMemberDevice {
 public:
  static constexpr int kHeartbeatSeconds = 10;

  CMemberDevice(CRegisteredDevice* owner, int index, const MemberConfig& config);
  // Closes every link.
  ~CMemberDevice();
  CMemberDevice(const CMemberDevice&) = delete;
  CMemberDevice& operator=(const CMemberDevice&) = delete;

  // Offers a link that registered under `name` with `linkIndex`: 0 when the member took it
  // (it owns the link from then on), -1 when it did not (the caller keeps it). A main link
  // is refused while the member's main link is alive; it takes over once that one is gone.
  int Register(const std::string& name, std::unique_ptr<CDeviceLink>& link, int linkIndex);
  // A client request for this member: filtered, then sent on the main link.
  int Send(const uint8_t* request, size_t length, uint32_t linkId, uint32_t subId, int merge);
  // The timer step: the main link's heartbeat and time-out; a lost member is closed.
  void Tick();
  // Closes every link and forgets the login; `report` tells the device it went offline.
  void CloseLinks(bool report);
  // Hands a packet of this member to its device's clients.
  void Deliver(int linkIndex, std::vector<Target>& targets, const uint8_t* packet, size_t length, int merge);
  void ReleaseLink(uint32_t linkId);

  bool online() const { return online_.load(); }
  int channelCount() const { return channels_.load(); }
  int streamOption() const { return config_.streamOption; }
  int index() const { return index_; }
  const MemberConfig& config() const { return config_; }
  // The stored login reply (empty when none).
  std::vector<uint8_t> loginReply() const;
  uint32_t loginId() const;
  CCommandFilter& filter() { return filter_; }

  // Link callbacks (the user value is the member).
  static void OnLinkData(CDeviceLink* link, const uint8_t* packet, size_t length, void* user);
  static void OnLinkLoss(CDeviceLink* link, int value, void* user);

 private:
  void HandleData(CDeviceLink* link, const uint8_t* packet, size_t length);
  void HandleLoss(CDeviceLink* link, int value);
  void MarkLostIfDead(CDeviceLink* link);
  // The main link is connected and no loss of it is noted (its receive time-out closes a
  // link that stays silent). The caller holds linkLock_ and the main link is present.
  bool MainLinkAlive();
  // Sends the bind on every media link still waiting for one; true when the member has
  // just come online. The caller holds linkLock_ (exclusive) and the login id is known.
  bool BindWaitingLinks();
  void ReportOnline(const std::string& peer);
  // Takes every link out of its slot and forgets the login; the caller holds linkLock_
  // (exclusive) and closes the returned links after releasing it.
  std::vector<std::unique_ptr<CDeviceLink>> TakeLinks();
  static void Dispose(std::vector<std::unique_ptr<CDeviceLink>>& links);

  CRegisteredDevice* owner_;
  const int index_;
  const MemberConfig config_;
  std::atomic<int> channels_;

  // Held while links are installed, taken out or used; never while a link is closed or a
  // callback of the proxy runs.
  mutable relaynet::CRWLock linkLock_;
  std::array<std::unique_ptr<CDeviceLink>, kMaxMediaLinks + 1> links_;  // guarded by linkLock_
  std::array<bool, kMaxMediaLinks + 1> bindSent_{};                     // guarded by linkLock_

  mutable std::mutex flagMutex_;
  uint32_t loginId_ = 0;             // guarded by flagMutex_
  std::vector<uint8_t> loginReply_;  // guarded by flagMutex_
  bool lost_ = false;                // guarded by flagMutex_
  std::atomic<bool> online_{false};  // written under flagMutex_

  CCommandFilter filter_;
};

}  // namespace tavix::enrollee
