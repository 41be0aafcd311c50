/*
 * Lists the devices that answer a LAN search and sends login and address-change requests to one of
 * them, chosen by its number in the list. Requests start on the caller's thread, while replies
 * arrive on the receive thread, where OnReceive parses them and passes them to one handler per
 * kind. A login waits on an event for its handler; an address change returns after sending and
 * reports through a callback. The lists and pending requests are shared under mutex_, which is
 * separate from the base class's mutex. A search has to find a device before its number can be
 * used.
 */
#include "libs/lanscout/internal/CDeviceSearcher.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "platform/Log.h"
#include "sdk/devproto/WireText.h"

namespace tavix::lanscout {

using namespace devproto;

namespace {

constexpr size_t kTextIpField = 5;
constexpr size_t kTextMaskField = 6;
constexpr size_t kTextGatewayField = 7;
constexpr size_t kTextMacField = 8;

void CopyText(char* field, size_t capacity, const std::string& text) {
  WriteFixedText(reinterpret_cast<uint8_t*>(field), capacity, text);
}

// The MAC text is the tag's first 17 bytes (fewer when the tag is shorter).
std::string MacFromTag(const std::vector<uint8_t>& tag) {
  const size_t n = std::min(tag.size(), kMacTextBytes);
  return std::string(tag.begin(), tag.begin() + static_cast<std::ptrdiff_t>(n));
}

struct ModifyText {
  int code;
  const char* text;
};

// Turns the device's result into the callback's code, and the two differ: result 3 becomes code 2
// and result 4 becomes code 3, while result 2 falls to the default and gives code 4.
ModifyText ModifyOutcome(int result) {
  switch (result) {
    case 0: return {0, "IP地址修改成功!"};
    case 1: return {1, "IP地址修改失败!"};
    case 3: return {2, "数据不合法!"};
    case 4: return {3, "不能修改!"};
    default: return {4, "未知结果!"};
  }
}

}  // namespace

CDeviceSearcher::~CDeviceSearcher() {
  // The receive thread calls into this object: it stops before the members go.
  CDeviceSearcher::Close();
}

void CDeviceSearcher::Close() {
  {
    // The lock ends before the base Close, which may wait for the receive thread while a handler
    // there needs mutex_. With tags_ empty, DeviceTag refuses each number; with modifies_ empty,
    // late modify replies are ignored.
    std::lock_guard<std::mutex> lock(mutex_);
    tags_.clear();
    modifies_.clear();
    EndDropBurst();
  }
  CBroadcastSocket::Close();
}

void CDeviceSearcher::SetSearchCallback(NET_SearchCallback callback, int user) {
  std::lock_guard<std::mutex> lock(mutex_);
  searchCallback_ = callback;
  searchUser_ = user;
}

void CDeviceSearcher::SetModifyCallback(NET_ModifyCallback callback, int user) {
  std::lock_guard<std::mutex> lock(mutex_);
  modifyCallback_ = callback;
  modifyUser_ = user;
}

int CDeviceSearcher::StartSearch() {
  {
    // The lists are emptied before the query goes out, so an early reply is not wiped. modifies_
    // stays, so address changes sent before this search can still be answered.
    std::lock_guard<std::mutex> lock(mutex_);
    tags_.clear();
    records_.clear();
    configs_.clear();
    origins_.clear();
    EndDropBurst();
  }
  const std::vector<uint8_t> query = EncodeSearchQuery(kSearchBinary);
  return Send(query.data(), query.size()) > 0 ? 1 : -1;
}

int CDeviceSearcher::SendTextQuery() {
  const std::vector<uint8_t> query = EncodeSearchQuery(kSearchText);
  return Send(query.data(), query.size());
}

// Address and port both count. A text reply is recorded with port 0, so it matches only an earlier
// record with the same address and port 0.
int CDeviceSearcher::IsNewDevice(uint32_t address, uint16_t port) const {
  for (const FoundDeviceRecord& r : records_) {
    if (r.address == address && r.port == port) return 0;
  }
  return 1;
}

bool CDeviceSearcher::SetMaxFoundDevices(int count) {
  if (count < 1 || count > kMaxFoundDevices) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  maxFound_ = count;
  return true;
}

int64_t CDeviceSearcher::droppedDevices() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

int64_t CDeviceSearcher::foreignReplies() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return foreign_;
}

void CDeviceSearcher::EndDropBurst() {
  // The foreign count is handled first because the function returns early when no device was
  // dropped.
  if (foreign_ != 0) {
    TAVIX_LOG_WARN("LAN search: " + std::to_string(foreign_) +
                   " login or modify replies from other senders than the devices were dropped");
    foreign_ = 0;
  }
  if (dropped_ == 0) return;
  TAVIX_LOG_WARN("LAN search: " + std::to_string(dropped_) + " replies of devices beyond the list's " +
                 std::to_string(maxFound_) + " were dropped");
  dropped_ = 0;
}

void CDeviceSearcher::DropForeignReply(const char* what, const Origin& from) {
  // Only the reply that raises the count from 0 is logged here; EndDropBurst later logs the total.
  if (foreign_++ == 0) {
    TAVIX_LOG_WARN(std::string("LAN search: a ") + what + " reply from " + Ipv4Text(from.address) + ":" +
                   std::to_string(ntohs(from.port)) + " is not from the device's address and search port; dropped");
  }
}

CDeviceSearcher::Origin CDeviceSearcher::SearchOrigin(const sockaddr_in& from) const {
  // The port is the target's, not the one the datagram came from: with target port 5050, a search
  // reply sent from port 40000 still gives an origin with port 5050. Login and modify replies are
  // compared with this origin.
  return Origin{from.sin_addr.s_addr, htons(TargetPort())};
}

bool CDeviceSearcher::DeviceTag(int device, std::vector<uint8_t>& tag) const {
  // Numbers start at 1, so device 3 reads tags_[2]. Zero and negative numbers are refused before
  // the cast to size_t, which would make a negative one huge.
  if (device < 1 || static_cast<size_t>(device) > tags_.size()) return false;
  tag = tags_[static_cast<size_t>(device) - 1];
  return true;
}

int CDeviceSearcher::Login(const std::string& user, const std::string& password, int device) {
  // Held for the whole call, since there is one set of login fields and one event; a second caller
  // may wait out the first one's 10 seconds. mutex_ is taken only briefly, as OnLoginReply needs
  // it to deliver the answer.
  std::lock_guard<std::mutex> serial(loginMutex_);
  LanLogin login{user, password, {}};
  Origin origin;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!DeviceTag(device, login.tag)) return NET_ERR_BAD_ARGUMENT;
    origin = origins_[static_cast<size_t>(device) - 1];
  }
  Result<std::vector<uint8_t>> request = EncodeLanLogin(login);
  if (!request) return NET_ERR_BAD_ARGUMENT;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before sending, because OnLoginReply ignores replies while no login is pending.
    loginPending_ = true;
    loginTag_ = login.tag;
    loginOrigin_ = origin;
    loginStatus_ = -1;
    loginReason_ = -1;
  }
  // A reply that came just after the previous login's time-out, but before its pending flag was
  // cleared, may have left the event set.
  loginEvent_.Reset();
  const int sent = Send(request->data(), request->size());
  const bool answered = sent > 0 && loginEvent_.Wait(kLoginWaitMs);
  int status;
  int reason;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    loginPending_ = false;
    status = loginStatus_;
    reason = loginReason_;
  }
  if (sent <= 0) return sent;
  if (!answered) return NET_ERR_TIMEOUT;
  // The reason counts only with status 1. Reasons 0 and 1 give -1 and -2, reasons 3 to 6 give -3
  // to -6, and others, 2 included, give -7.
  if (status == 1) {
    switch (reason) {
      case 0: return -1;
      case 1: return -2;
      case 3: return -3;
      case 4: return -4;
      case 5: return -5;
      case 6: return -6;
      default: return -7;
    }
  }
  if (status == 3) return -8;
  return sent;
}

int CDeviceSearcher::ModifyIP(uint32_t address, uint32_t mask, uint32_t gateway, int device) {
  PendingModify pending;
  DeviceNetConfig config;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!DeviceTag(device, pending.tag) || static_cast<size_t>(device) > configs_.size()) {
      return NET_ERR_BAD_ARGUMENT;
    }
    // The block stored from the search is edited in place, so the request carries the rest of its
    // content along. The copy lets encoding and sending run without the lock.
    DeviceNetConfig& stored = configs_[static_cast<size_t>(device) - 1];
    stored.SetAddress(address);
    stored.SetMask(mask);
    stored.SetGateway(gateway);
    config = stored;
    pending.origin = origins_[static_cast<size_t>(device) - 1];
    // Queued before sending, so that a reply arriving at once finds its entry.
    modifies_.push_back(pending);
  }
  Result<std::vector<uint8_t>> request = EncodeModifyRequest(config, pending.tag);
  const int sent = request ? Send(request->data(), request->size()) : -1;
  if (sent <= 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Searched from the back to withdraw the entry just added, as an older equal one may still
    // await its reply. std::next(it).base() is the forward iterator to the same element: for
    // entries A, B, A it erases index 2.
    auto it = std::find_if(modifies_.rbegin(), modifies_.rend(), [&pending](const PendingModify& m) {
      return m.tag == pending.tag && m.origin == pending.origin;
    });
    if (it != modifies_.rend()) modifies_.erase(std::next(it).base());
    return -1;
  }
  return sent;
}

void CDeviceSearcher::OnReceive(const uint8_t* data, size_t size, const sockaddr_in& from) {
  const Origin sender{from.sin_addr.s_addr, from.sin_port};
  // Parse overwrites the values kept in parser_, so the handlers must copy what has to last beyond
  // this datagram.
  switch (parser_.Parse(data, size)) {
    case CSearchReplyParser::kBinaryReply: {
      const DeviceNetConfig& config = parser_.searchReply().config;
      FoundDeviceRecord record{};
      record.address = config.address();
      record.mask = config.mask();
      record.gateway = config.gateway();
      record.fourth = config.dns();
      record.port = config.port();
      CopyText(record.ipText, sizeof record.ipText, Ipv4Text(record.address));
      CopyText(record.macText, sizeof record.macText, MacFromTag(parser_.currentTag()));
      OnSearchReply(record, config, SearchOrigin(from));
      break;
    }
    case CSearchReplyParser::kTextReply: {
      const std::vector<std::string>& fields = parser_.searchReply().fields;
      // Field 5 holds the address, so at least six fields are needed. With exactly six, the mask,
      // gateway and MAC text stay empty.
      if (fields.size() <= kTextIpField) break;
      const uint32_t address = ParseIpv4(fields[kTextIpField]);
      if (address == 0) break;
      FoundDeviceRecord record{};
      record.address = address;
      if (fields.size() > kTextMaskField) record.mask = ParseIpv4(fields[kTextMaskField]);
      if (fields.size() > kTextGatewayField) record.gateway = ParseIpv4(fields[kTextGatewayField]);
      CopyText(record.ipText, sizeof record.ipText, fields[kTextIpField]);
      if (fields.size() > kTextMacField) CopyText(record.macText, sizeof record.macText, fields[kTextMacField]);
      // The text reply brings no network block; a default one is passed so that configs_ grows in
      // step with the other lists.
      OnSearchReply(record, DeviceNetConfig{}, SearchOrigin(from));
      break;
    }
    case CSearchReplyParser::kLoginReply:
      OnLoginReply(sender);
      break;
    case CSearchReplyParser::kModifyReply:
      OnModifyReply(sender);
      break;
    default:
      break;
  }
}

void CDeviceSearcher::OnSearchReply(const FoundDeviceRecord& record, const DeviceNetConfig& config,
                                    const Origin& from) {
  NET_SearchCallback callback;
  int user;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tested before the cap, so a repeated reply from a listed device is not counted as dropped.
    if (!IsNewDevice(record.address, record.port)) return;
    if (records_.size() >= static_cast<size_t>(maxFound_)) {
      // One line when a search's list fills; the count goes out when the search ends.
      if (dropped_++ == 0) {
        TAVIX_LOG_WARN("LAN search: the list holds " + std::to_string(records_.size()) +
                       " devices; replies of further devices are dropped");
      }
      return;
    }
    // All four lists grow under one lock, because a device number indexes each of them; a new
    // per-device list belongs here too.
    tags_.push_back(parser_.currentTag());
    records_.push_back(record);
    configs_.push_back(config);
    origins_.push_back(from);
    callback = searchCallback_;
    user = searchUser_;
  }
  // Called without the lock: the callback may call back into the library.
  if (callback) callback(&record, user);
}

void CDeviceSearcher::OnLoginReply(const Origin& from) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the reply of the device being logged in to counts: it comes from the device's
  // address and the search port, and carries no tag or the device's.
  if (!loginPending_) return;
  if (from != loginOrigin_) {
    DropForeignReply("login", from);
    return;
  }
  // The right sender with another device's tag is ignored without being counted as foreign.
  if (!parser_.replyTag().empty() && parser_.replyTag() != loginTag_) return;
  loginStatus_ = parser_.loginStatus();
  loginReason_ = parser_.refusalReason();
  // Cleared here so that a repeated reply cannot change the outcome before Login reads it.
  loginPending_ = false;
  loginEvent_.Set();
}

void CDeviceSearcher::OnModifyReply(const Origin& from) {
  NET_ModifyCallback callback;
  int user;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only a device whose address change is awaited counts, answering from its address
    // and the search port. A reply without a tag answers the oldest change awaited from
    // that sender.
    const std::vector<uint8_t>& tag = parser_.replyTag();
    auto fromSender = [&from](const PendingModify& m) { return m.origin == from; };
    // Looking at the sender alone first separates a foreign reply, which is counted, from a known
    // sender's reply with an unmatched tag, which is just ignored.
    if (std::none_of(modifies_.begin(), modifies_.end(), fromSender)) {
      if (!modifies_.empty()) DropForeignReply("modify", from);
      return;
    }
    // With changes for tags T1 and T2 pending from one sender, in that order, a reply tagged T2
    // takes the second and an untagged one takes the first.
    auto it = std::find_if(modifies_.begin(), modifies_.end(), [&](const PendingModify& m) {
      return m.origin == from && (tag.empty() || m.tag == tag);
    });
    if (it == modifies_.end()) return;
    // Erased before the callback runs, so one pending change is reported once even if the reply is
    // repeated.
    modifies_.erase(it);
    callback = modifyCallback_;
    user = modifyUser_;
  }
  const ModifyText outcome = ModifyOutcome(parser_.modifyResult());
  if (callback) callback(outcome.code, outcome.text, user);
}

}  // namespace tavix::lanscout
