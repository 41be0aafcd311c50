#pragma once
// One device of the proxy as the plug-in serves it: up to four member devices whose
// channels follow one another. Client requests are routed to members with their channel
// fields rewritten; member replies are rewritten back, merged where needed, and handed
// to the proxy's data callback.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "libs/enrollee/internal/CMemberDevice.h"
#include "libs/enrollee/internal/CReplyMerger.h"
#include "libs/enrollee/internal/EnrolleeTypes.h"

namespace tavix::enrollee {

class CDeviceLink;

class CRegisteredDevice {
 public:
  static constexpr int kAlarmKinds = 4;  // status kinds 2, 3, 4 and 5

  // Members from the records (at most four; a record that cannot be used leaves its slot
  // empty). The merger exists when more than one record was given.
  CRegisteredDevice(const PluginDeviceRecord* records, int count);
  ~CRegisteredDevice();
  CRegisteredDevice(const CRegisteredDevice&) = delete;
  CRegisteredDevice& operator=(const CRegisteredDevice&) = delete;

  int memberCount() const;
  int combinedChannels() const { return combinedChannels_; }
  void SetCallbacks(PluginStateCallback state, PluginDataCallbackEx data, void* user);

  // A client request: -1 for no packet or a length under 32, else 0.
  int SendData(const uint8_t* packet, size_t length, uint32_t linkId, uint32_t subId);
  // The proxy's verdict on a client packet.
  void ParseCommand(const uint8_t* packet, size_t length, uint32_t linkId, ProxyCommandResult& result);
  // 0 when a member took the link.
  int TryRegister(const std::string& name, std::unique_ptr<CDeviceLink>& link, int linkIndex);
  void Tick();
  void CloseCommand(uint32_t linkId);
  void CloseAll();

  // From the members.
  void OnMemberState(int member, bool online);
  void DeliverReply(int member, int linkIndex, std::vector<Target>& targets, const uint8_t* packet, size_t length,
                    int merge);

  // Routing steps.
  int FindMember(int channel, int& memberChannel) const;
  int RouteRequest(std::vector<uint8_t>& packet, uint32_t& linkId, uint32_t subId);
  void RemapReply(std::vector<uint8_t>& packet, int member);
  int Base(int member) const;

 private:
  static void DeliverMerged(const std::vector<Target>& targets, const uint8_t* packet, size_t length, void* user);
  void CallData(const std::vector<Target>& targets, const uint8_t* packet, size_t length);
  void CallState(int state);
  void SendToAll(const std::vector<uint8_t>& packet, uint32_t linkId, uint32_t subId);

  std::array<std::unique_ptr<CMemberDevice>, kMaxMembers> members_;  // fixed after construction
  int combinedChannels_ = 0;
  std::unique_ptr<CReplyMerger> merger_;

  mutable std::mutex callbackMutex_;  // taken alone, never around a call
  PluginStateCallback stateCallback_ = nullptr;  // guarded by callbackMutex_
  PluginDataCallbackEx dataCallback_ = nullptr;  // guarded by callbackMutex_
  void* user_ = nullptr;                         // guarded by callbackMutex_

  mutable std::mutex maskMutex_;
  std::array<uint32_t, kAlarmKinds> masks_{};  // guarded by maskMutex_; index = kind - 2
};

}  // namespace tavix::enrollee
