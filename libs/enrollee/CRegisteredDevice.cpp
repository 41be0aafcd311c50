/*
 * Presents up to four member devices as one device whose channels run on from member to member.
 * SendData copies a request, RouteRequest translates its channel field and picks one member or
 * all, and SendToAll cuts requests that cover many channels into one part per member. Replies come
 * back through DeliverReply, which shifts channel numbers to the combined count and hands them to
 * the callback, directly or through the merger. Callbacks and status masks have a mutex each, and
 * neither is held while a callback runs. Replies arriving before a data callback is set are
 * dropped.
 */
#include "libs/enrollee/internal/CRegisteredDevice.h"

#include <algorithm>
#include <cstring>

#include "libs/enrollee/internal/CDeviceLink.h"
#include "libs/enrollee/internal/ChannelMapping.h"
#include "libs/enrollee/internal/RegistrationPackets.h"
#include "platform/Log.h"
#include "sdk/devproto/ByteOrder.h"

namespace tavix::enrollee {

using devproto::ReadU32;
using devproto::WriteU32;

namespace {
constexpr size_t kMaxTargetsPerCall = 1024;
constexpr size_t kMaskChannelBytes = 16;

bool IsMergedTable(uint16_t kind) { return kind == 127 || kind == 126 || kind == 123; }

// A kind other than 127 and 126 gets 16, so call this only after IsMergedTable has accepted the
// kind. TableSize must know each size returned here, or SliceRecords yields a bare header.
size_t TableRecordSize(uint16_t kind) { return kind == 127 ? 180 : kind == 126 ? 40 : 16; }
}  // namespace

// A member keeps the index of its record, so a rejected record leaves a null entry and later loops
// have to test for it. The combined count is taken from record 0 even if that record was left out.
CRegisteredDevice::CRegisteredDevice(const PluginDeviceRecord* records, int count) {
  if (records == nullptr || count < 1) return;
  if (count > kMaxMembers) {
    TAVIX_LOG_WARN("a registered device has at most four members; " + std::to_string(count - kMaxMembers) +
                   " further record(s) ignored");
  }
  int sum = 0;
  for (int i = 0; i < std::min(count, kMaxMembers); ++i) {
    MemberConfig config;
    std::string why;
    if (!ReadMemberConfig(records[i], config, why)) {
      TAVIX_LOG_WARN("record " + std::to_string(i) + " of a registered device: " + why + "; member left out");
      continue;
    }
    sum += config.channels;
    members_[static_cast<size_t>(i)] = std::make_unique<CMemberDevice>(this, i, config);
  }
  combinedChannels_ = records[0].combinedChannels;
  if (combinedChannels_ < 1 || combinedChannels_ > kMaxCombinedChannels) {
    TAVIX_LOG_WARN("combined channel count " + std::to_string(combinedChannels_) +
                   " out of range; the members' sum is used");
    combinedChannels_ = std::min(sum, kMaxCombinedChannels);
  }
  // Depends on the number of records passed, not of members accepted. Without a merger
  // RouteRequest returns a single target and leaves the link id as it came.
  if (count > 1) merger_ = std::make_unique<CReplyMerger>(&CRegisteredDevice::DeliverMerged, this);
}

CRegisteredDevice::~CRegisteredDevice() { CloseAll(); }

int CRegisteredDevice::memberCount() const {
  return static_cast<int>(std::count_if(members_.begin(), members_.end(), [](const auto& m) { return m != nullptr; }));
}

// The values change under one lock, and CallState and CallData copy callback and user together, so
// a callback does not run with the user pointer of another registration.
void CRegisteredDevice::SetCallbacks(PluginStateCallback state, PluginDataCallbackEx data, void* user) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  stateCallback_ = state;
  dataCallback_ = data;
  user_ = user;
}

// With members of 4, 8 and 4 channels the bases are 0, 4 and 12. A left-out member adds nothing,
// so the members after it move up.
int CRegisteredDevice::Base(int member) const {
  int base = 0;
  for (int k = 0; k < member && k < kMaxMembers; ++k) {
    if (members_[static_cast<size_t>(k)]) base += members_[static_cast<size_t>(k)]->channelCount();
  }
  return base;
}

// Takes a combined channel counted from 0. With members of 4 and 8 channels, channel 6 is not
// below 4 but below 12, so it becomes channel 2 of member 1. On -1 memberChannel is not written.
int CRegisteredDevice::FindMember(int channel, int& memberChannel) const {
  if (channel < 0) return -1;
  int sum = 0;
  for (int k = 0; k < kMaxMembers; ++k) {
    const CMemberDevice* m = members_[static_cast<size_t>(k)].get();
    if (m == nullptr) continue;
    const int n = m->channelCount();
    if (channel < sum + n) {
      memberChannel = channel - sum;
      return k;
    }
    sum += n;
  }
  return -1;
}

// Returns the member to send to, or -1 for SendToAll. A channel that belongs to no member stays as
// it is, and the target remains the first online member, or index 0 if none is online. The packet
// must hold a full header, which SendData has checked, because header fields are read here without
// further tests.
int CRegisteredDevice::RouteRequest(std::vector<uint8_t>& p, uint32_t& linkId, uint32_t subId) {
  int target = 0;
  for (int k = 0; k < kMaxMembers; ++k) {
    if (members_[static_cast<size_t>(k)] && members_[static_cast<size_t>(k)]->online()) {
      target = k;
      break;
    }
  }
  const size_t length = p.size();
  // A channel field counted from 1: looked up as value - 1, written back as member channel + 1.
  auto oneBased = [&](size_t at) {
    int memberChannel = 0;
    const int k = FindMember(static_cast<int>(p[at]) - 1, memberChannel);
    // A field of 0 is looked up as -1 and matches no member, so packet and target stay as they
    // were.
    if (k < 0) return;
    p[at] = static_cast<uint8_t>(memberChannel + 1);
    target = k;
  };
  const uint8_t command = p[0];
  switch (command) {
    case 0x12: {
      int memberChannel = 0;
      const int k = FindMember(p[9], memberChannel);
      if (k >= 0) {
        p[9] = static_cast<uint8_t>(memberChannel);
        target = k;
      }
      break;
    }
    case 0xA5:
    case 0xC2:
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
      oneBased(8);
      break;
    case 0xA3:
    case 0xC1:
      if (ConfigCommand(p.data()) == 125) oneBased(25);
      break;
    case 0x83:
      if (p[9] == 2) oneBased(8);
      break;
    case 0x11:
      // The channel is a 32-bit word behind the header, hence the length test, which also covers
      // the copy to bytes 52 to 55. The word is compared unsigned before the cast to int, so a
      // huge value cannot turn into a negative channel.
      if (p[28] == 10 && length >= 72) {
        const uint32_t channel = ReadU32(p.data() + 32);
        int memberChannel = 0;
        const int k = channel <= static_cast<uint32_t>(kMaxCombinedChannels)
                          ? FindMember(static_cast<int>(channel), memberChannel)
                          : -1;
        if (k >= 0) {
          WriteU32(p.data() + 32, static_cast<uint32_t>(memberChannel));
          target = k;
        }
        std::memcpy(p.data() + 52, p.data() + 44, 4);
      }
      break;
    default:
      break;
  }
  if (!merger_) return target;
  // These go out to the members untracked, so the merger waits for no reply to them; the 0x69
  // masks of kinds 2 to 5 are joined in RemapReply instead.
  if ((command == 0x11 && p[28] != 10) ||
      (command == 0x68 && (p[12] == 2 || p[12] == 3 || p[12] == 4 || p[12] == 5 || p[12] == 155))) {
    return -1;
  }
  CReplyMerger::MemberInfo infos[kMaxMembers];
  for (int k = 0; k < kMaxMembers; ++k) {
    const CMemberDevice* m = members_[static_cast<size_t>(k)].get();
    if (m == nullptr) continue;
    infos[k].present = true;
    infos[k].channels = m->channelCount();
    infos[k].offline = !m->online();
  }
  // Track replaces linkId with its own sequence number, under which OnReply later finds the
  // request, so this has to happen before anything is sent. Members are reported as offline here
  // because the merged reply would otherwise wait for them.
  if (merger_->Track(p.data(), length, linkId, subId, infos, kMaxMembers) == 0) return -1;
  if (command == 0xC6 || (command == 0xC1 && IsMergedTable(ConfigCommand(p.data())))) return -1;
  return target;
}

// Returns -1 for a null or short packet. A 0 means that the packet was routed, not that a member
// has received it.
int CRegisteredDevice::SendData(const uint8_t* packet, size_t length, uint32_t linkId, uint32_t subId) {
  if (packet == nullptr || length < kHeader) return -1;
  std::vector<uint8_t> p(packet, packet + length);
  uint32_t link = linkId;
  const int target = RouteRequest(p, link, subId);
  if (target >= 0) {
    CMemberDevice* m = members_[static_cast<size_t>(target)].get();
    if (m) m->Send(p.data(), p.size(), link, subId, 0);
    return 0;
  }
  SendToAll(p, link, subId);
  return 0;
}

void CRegisteredDevice::SendToAll(const std::vector<uint8_t>& p, uint32_t linkId, uint32_t subId) {
  const uint8_t command = p[0];
  const size_t length = p.size();
  for (int k = 0; k < kMaxMembers; ++k) {
    CMemberDevice* m = members_[static_cast<size_t>(k)].get();
    if (m == nullptr) continue;
    const int base = Base(k);
    const int n = m->channelCount();
    std::vector<uint8_t> out;
    if (command == 0x11) {
      // Only the request's own 16 channel bytes are read: a member whose channels lie
      // beyond them gets "no change".
      const bool streams = length == 48;
      out.assign(streams ? 48 : 32, 0);
      out[0] = 0x11;
      WriteU32(out.data() + 4, streams ? 16 : 0);
      std::memcpy(out.data() + 26, p.data() + 26, 6);
      // With members of 4 and 8 channels, member 1 has base 4: its bytes 8 to 15 are taken from
      // bytes 12 to 19 of the request. Bytes after the member's last channel stay 0.
      for (int i = 0; i < n && i < static_cast<int>(kMaskChannelBytes); ++i) {
        const size_t source = static_cast<size_t>(base + i);
        out[8 + static_cast<size_t>(i)] = source < kMaskChannelBytes ? p[8 + source] : 2;
        if (streams) out[32 + static_cast<size_t>(i)] = source < kMaskChannelBytes ? p[32 + source] : 0;
      }
      m->Send(out.data(), out.size(), linkId, subId, 0);
    } else if (command == 0xC6) {
      out = SliceNames(p.data(), length, base, base + n);
      m->Send(out.data(), out.size(), linkId, subId, 0);
    } else if (command == 0xC1 && IsMergedTable(ConfigCommand(p.data()))) {
      out = SliceRecords(p.data(), length, base, base + n, TableRecordSize(ConfigCommand(p.data())));
      m->Send(out.data(), out.size(), linkId, subId, 0);
    } else if (m->online()) {
      // Apart from 0x68, what arrives here is a query accepted by Track, and it is sent with 1 as
      // the last argument. Skipping offline members matches the slots that Track marked as
      // answered.
      m->Send(p.data(), length, linkId, subId, command == 0x68 ? 0 : 1);
    }
  }
}

void CRegisteredDevice::ParseCommand(const uint8_t* packet, size_t length, uint32_t linkId,
                                     ProxyCommandResult& result) {
  std::memset(&result, 0, sizeof result);
  if (packet == nullptr || length < kHeader) {
    result.action = kProxyActionOrdinary;
    return;
  }
  switch (packet[0]) {
    case 0xA0: {
      const CMemberDevice* first = nullptr;
      for (const auto& m : members_) {
        if (m) {
          first = m.get();
          break;
        }
      }
      // The login is checked against the first member present, whichever member supplies the reply
      // below.
      if (first == nullptr ||
          !CheckClientLogin(packet, length, first->config().user, first->config().password)) {
        TAVIX_LOG_WARN("client link " + std::to_string(linkId) + ": login refused (user name or password wrong)");
        const std::vector<uint8_t> refusal = BuildLoginRefusal();
        std::memcpy(result.reply, refusal.data(), refusal.size());
        result.replyLength = static_cast<int32_t>(refusal.size());
        result.action = kProxyActionOrdinary;
        return;
      }
      for (const auto& m : members_) {
        if (!m) continue;
        std::vector<uint8_t> reply = m->loginReply();
        // A member whose stored login reply is shorter than a header is passed over, as is one
        // whose reply would overrun the result buffer; the next member is tried.
        if (reply.size() < kHeader || reply.size() > sizeof result.reply) continue;
        // The stored reply is reused with the client's link id and the combined channel count, so
        // that the client sees one device.
        WriteU32(reply.data() + 16, linkId);
        reply[10] = static_cast<uint8_t>(combinedChannels_);
        std::memcpy(result.reply, reply.data(), reply.size());
        result.replyLength = static_cast<int32_t>(reply.size());
        result.action = kProxyActionMain;
        result.bind = 1;
        return;
      }
      return;  // no member has logged in yet: nothing to answer
    }
    case 0xF1:
      // The main link id in bytes 8 to 11 and the id in byte 13 are echoed and also returned in
      // result. The id is signed there, so 0xFF becomes -1.
      result.reply[0] = 0xF1;
      result.reply[3] = packet[3];
      std::memcpy(result.reply + 8, packet + 8, 4);
      result.reply[12] = packet[12];
      result.reply[13] = packet[13];
      result.replyLength = static_cast<int32_t>(kHeader);
      result.action = kProxyActionSub;
      result.bind = 1;
      result.mainLinkId = ReadU32(packet + 8);
      result.id = static_cast<int8_t>(packet[13]);
      return;
    case 0xA1:
      result.reply[0] = 0xB1;
      result.replyLength = static_cast<int32_t>(kHeader);
      result.action = kProxyActionOrdinary;
      return;
    default:
      result.action = kProxyActionOrdinary;
      result.forward = 1;
      return;
  }
}

// The link is offered in member order, and the first member that returns 0 ends the search. The
// unique_ptr is passed by reference so that a member can take it over.
int CRegisteredDevice::TryRegister(const std::string& name, std::unique_ptr<CDeviceLink>& link, int linkIndex) {
  for (auto& m : members_) {
    if (m && m->Register(name, link, linkIndex) == 0) return 0;
  }
  return -1;
}

void CRegisteredDevice::Tick() {
  for (auto& m : members_) {
    if (m) m->Tick();
  }
}

void CRegisteredDevice::CloseCommand(uint32_t linkId) {
  for (auto& m : members_) {
    if (m) m->ReleaseLink(linkId);
  }
}

void CRegisteredDevice::CloseAll() {
  for (auto& m : members_) {
    if (m) m->CloseLinks(false);
  }
}

// The callback runs after the lock is released, so it may call SetCallbacks without a deadlock.
void CRegisteredDevice::CallState(int state) {
  PluginStateCallback callback;
  void* user;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callback = stateCallback_;
    user = user_;
  }
  if (callback) callback(0, state, user);
}

void CRegisteredDevice::OnMemberState(int member, bool online) {
  if (online) {
    // Offline first, so that the proxy takes the device as coming online again.
    CallState(kPluginStateOffline);
    CallState(kPluginStateOnline);
    return;
  }
  const CMemberDevice* m = members_[static_cast<size_t>(member)].get();
  const int base = Base(member);
  const int n = m ? m->channelCount() : 0;
  {
    // The offline member's bits are reset in the four masks: to 1 for kind 3, to 0 for kinds 2, 4
    // and 5. With base 4 and 4 channels these are bits 4 to 7; the other members' bits stay.
    std::lock_guard<std::mutex> lock(maskMutex_);
    for (int kind = 2; kind <= 5; ++kind) {
      uint32_t& mask = masks_[static_cast<size_t>(kind - 2)];
      mask = SpliceBits(mask, kind == 3 ? 0xFFFFFFFFu : 0u, base, n);
    }
  }
  // While another member is online, the loss of this one changes the masks but reports no state.
  const bool anyOnline = std::any_of(members_.begin(), members_.end(), [](const auto& x) { return x && x->online(); });
  if (!anyOnline) CallState(kPluginStateOffline);
}

// The counterpart of RouteRequest: a member's channel numbers become combined ones by adding its
// base. It works in place and keeps the packet length.
void CRegisteredDevice::RemapReply(std::vector<uint8_t>& p, int member) {
  const size_t length = p.size();
  if (length < kHeader) return;
  const CMemberDevice* m = members_[static_cast<size_t>(member)].get();
  const int base = Base(member);
  const int n = m ? m->channelCount() : 0;
  switch (p[0]) {
    case 0xBC:
    case 0xBB:
      p[8] = static_cast<uint8_t>(p[8] + base);
      break;
    case 0xB6:
      // The low four bits hold the channel and the high four are kept: 0x32 with base 4 becomes
      // 0x36. An incomplete entry at the end is left alone.
      for (size_t at = kHeader; at + 24 <= length; at += 24) {
        const uint8_t b = p[at];
        p[at] = static_cast<uint8_t>((b & 0xF0) | ((b + base) & 0x0F));
      }
      break;
    case 0x69:
      if (p[12] >= 2 && p[12] <= 5 && length == 36) {
        std::lock_guard<std::mutex> lock(maskMutex_);
        uint32_t& mask = masks_[static_cast<size_t>(p[12] - 2)];
        // The reply leaves with the mask of the whole device, not just the member's bits. If the
        // stored mask is 0x3 and a member with base 4 and 4 channels reports 0x5, the result is
        // 0x53.
        mask = SpliceBits(mask, ReadU32(p.data() + 32), base, n);
        WriteU32(p.data() + 32, mask);
      }
      break;
    case 0xB4:
      if (p[8] == 1 && length == 64) p[34] = p[35] = static_cast<uint8_t>(combinedChannels_);
      break;
    case 0xB3:
      if (ConfigCommand(p.data()) == 125) {
        p[25] = static_cast<uint8_t>(p[25] + base);
      } else if (ConfigCommand(p.data()) == 16 && length == 40 && members_[0] && members_[0]->channelCount() > 0) {
        // Scales the first member's value up to the combined device: 16 combined channels over 4
        // give a factor of 4, so 500 becomes 2000. The division drops any remainder.
        const uint32_t factor = static_cast<uint32_t>(combinedChannels_ / members_[0]->channelCount());
        WriteU32(p.data() + 32, factor * ReadU32(p.data() + 32));
      }
      break;
    case 0xC1:
      if (ConfigCommand(p.data()) == 125) p[25] = static_cast<uint8_t>(p[25] + base);
      break;
    case 0x83:
      if (p[9] == 2) p[8] = static_cast<uint8_t>(p[8] + base);
      break;
    default:
      break;
  }
}

void CRegisteredDevice::DeliverReply(int member, int linkIndex, std::vector<Target>& targets,
                                     const uint8_t* packet, size_t length, int merge) {
  if (packet == nullptr || length < kHeader || targets.empty()) return;
  if (member < 0 || member >= kMaxMembers || !members_[static_cast<size_t>(member)]) return;
  {
    // Without a callback the reply ends here, before it reaches the merger. CallData reads the
    // callback again because it may change after this lock.
    std::lock_guard<std::mutex> lock(callbackMutex_);
    if (dataCallback_ == nullptr) return;
  }
  const CMemberDevice* m = members_[static_cast<size_t>(member)].get();
  uint32_t sub = 0;
  // Must be tested before the general case. With two members of 4 channels and 8 combined, link 5
  // of member 0 becomes 9; adding the base would give 5, which is channel link 1 of member 1.
  if (linkIndex == m->channelCount() + 1) {
    sub = static_cast<uint32_t>(combinedChannels_ + 1);
  } else if (linkIndex > 0) {
    sub = static_cast<uint32_t>(linkIndex + Base(member));
  }
  for (Target& t : targets) t.subId = sub;
  std::vector<uint8_t> p(packet, packet + length);
  RemapReply(p, member);
  if (merge == 1) {
    if (merger_) merger_->OnReply(member, targets.data(), static_cast<int>(targets.size()), p.data(), p.size());
    return;
  }
  CallData(targets, p.data(), p.size());
}

void CRegisteredDevice::CallData(const std::vector<Target>& targets, const uint8_t* packet, size_t length) {
  PluginDataCallbackEx callback;
  void* user;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callback = dataCallback_;
    user = user_;
  }
  if (callback == nullptr || targets.empty()) return;
  // 2,500 targets go out as 1,024, 1,024 and 452, each time with the same packet buffer.
  for (size_t at = 0; at < targets.size(); at += kMaxTargetsPerCall) {
    const size_t count = std::min(kMaxTargetsPerCall, targets.size() - at);
    callback(targets.data() + at, static_cast<int32_t>(count), const_cast<uint8_t*>(packet),
             static_cast<int32_t>(length), 1, user);
  }
}

// Static so that the merger can hold it as a plain function pointer; user is the device passed
// along in the constructor.
void CRegisteredDevice::DeliverMerged(const std::vector<Target>& targets, const uint8_t* packet, size_t length,
                                      void* user) {
  if (user) static_cast<CRegisteredDevice*>(user)->CallData(targets, packet, length);
}

}  // namespace tavix::enrollee
