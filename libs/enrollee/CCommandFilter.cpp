/*
 * Decides which requests from several callers, told apart by linkId, reach one device, and which
 * callers get the packets that come back. On the way out, FilterRequest keeps subscriptions in
 * shared tables: joining one that others hold causes no new request, and a stop goes out when the
 * last holder leaves. Other commands are mostly noted in a queue of pending requests. On the way
 * back, RouteReply sends subscription data to the holders and other replies to the pending request
 * they match. Table locks are released before anything is delivered. Reset must run when the
 * device's links go, or old entries would hold back new starts.
 */
#include "libs/enrollee/internal/CCommandFilter.h"

#include <algorithm>
#include <cstring>

#include "libs/enrollee/internal/CMemberDevice.h"
#include "platform/Log.h"
#include "sdk/devproto/ByteOrder.h"

namespace tavix::enrollee {

using devproto::ReadU32;
using devproto::WriteU32;

namespace {
constexpr size_t kMaskChannels = 16;
constexpr size_t kMediaPacket = 48;
constexpr size_t kChannelStreamPacket = 72;
constexpr size_t kEmptyTableAnswer = 1212;
constexpr uint8_t kStop = 3;

// The request code a reply answers.
uint8_t RequestFor(uint8_t reply) {
  switch (reply) {
    case 0xB2: return 0xA2;
    case 0xB3: return 0xA3;
    case 0xB4: return 0xA4;
    // This pair is crossed, 0xB5 answering 0xA6 and 0xB6 answering 0xA5, so the plain step of 0x10
    // that fits 0xB2 to 0xB4 cannot replace the table.
    case 0xB5: return 0xA6;
    case 0xB6: return 0xA5;
    case 0xB8: return 0xA8;
    case 0xBA: return 0xC7;
    case 0xC0: return 0x1D;
    case 0xE4: return 0xCD;
    default: return reply;
  }
}
}  // namespace

// False means that nothing is to be sent, whether the request was refused, absorbed by a shared
// table or answered here. On true, out holds the packet to send, which for a media mask is one
// rebuilt by ShareMedia.
bool CCommandFilter::FilterRequest(const uint8_t* request, size_t length, uint32_t linkId, uint32_t subId,
                                   int merge, std::vector<uint8_t>& out) {
  out.clear();
  if (request == nullptr || length < kHeader) return false;
  const bool online = owner_->online();
  const uint8_t command = request[0];
  switch (command) {
    case 0xA0:
    case 0xF1:
    case 0xA1:
    case 0x0A:
      return false;
    case 0xA8:
      if (request[8] == 0) return false;
      break;
    // Passed on even with the device offline, and without a pending entry, so no caller is noted
    // for a reply.
    case 0xCC:
    case 0xCA:
    case 0x12:
      out.assign(request, request + length);
      return true;
    case 0x11:
      if (request[28] != 10) {
        if (!online) return false;
        std::vector<uint8_t> copy(request, request + length);
        // The 48-byte form has a stream byte per channel at offsets 32 to 47. Option 1 forces all
        // sixteen to 0 and option 2 to 1, on a copy because the caller's packet is const.
        if (length == kMediaPacket) {
          const int option = owner_->streamOption();
          if (option == 1 || option == 2) std::memset(copy.data() + 32, option == 1 ? 0 : 1, kMaskChannels);
        }
        return ShareMedia(copy.data(), copy.size(), linkId, subId, out);
      }
      if (!online) return false;
      // The checks below read up to offset 56, so a shorter packet has to be turned away first.
      if (length < kChannelStreamPacket) {
        TAVIX_LOG_WARN("channel stream request of " + std::to_string(length) + " bytes refused (72 needed)");
        return false;
      }
      if (request[56] > 1) return false;
      if (!ShareKeyed(channelStreams_, ReadU32(request + 32), request[56] == 1, linkId, subId, 0)) return false;
      out.assign(request, request + length);
      return true;
    case 0x68:
      if (!online || !ShareKeyed(notifications_, request[12], request[8] != kStop, linkId, subId, merge)) return false;
      out.assign(request, request + length);
      return true;
    case 0xC2:
    case 0xC9:
    case 0xCB:
      if (!online || !ShareKeyed(channelServices_, request[8], command != 0xC9, linkId, subId, 0)) return false;
      out.assign(request, request + length);
      return true;
    case 0x1D:
    case 0xC0:
      if (!online || !ShareAlarm(request, linkId, subId)) return false;
      out.assign(request, request + length);
      return true;
    case 0xA3:
      if (ConfigCommand(request) == 125 && !online) {
        // The device is away: an empty channel record, answered here.
        std::vector<uint8_t> answer(kEmptyTableAnswer, 0);
        answer[0] = 0xB3;
        // The length field counts the bytes after the header, just as the 48-byte media packet
        // writes 16.
        WriteU32(answer.data() + 4, static_cast<uint32_t>(kEmptyTableAnswer - kHeader));
        std::memcpy(answer.data() + 8, request + 8, kHeader - 8);
        DeliverTo(static_cast<int>(subId), {Target{linkId, subId}}, answer.data(), answer.size(), merge);
        return false;
      }
      break;
    default:
      break;
  }
  // Noted before the packet is sent, so that even a quick reply finds its caller.
  QueuePending(command, linkId, subId, merge);
  if (command == 0xA2) {
    // Each reply takes one entry out of the queue, so this command needs kDeviceLogReplies of
    // them; the loop starts at 1 because one is queued already.
    for (int i = 1; i < kDeviceLogReplies; ++i) QueuePending(command, linkId, subId, merge);
  }
  out.assign(request, request + length);
  return true;
}

// Turns one caller's mask into the change the device has to see. A mask byte of 1 joins a channel,
// 0 leaves it, and other values do nothing. If links 5 and 7 both hold channel 3, a 0 from link 5
// only removes its entry; a later 0 from link 7 sets packet byte 11 to 0 and the packet goes out.
bool CCommandFilter::ShareMedia(const uint8_t* request, size_t length, uint32_t linkId, uint32_t subId,
                                std::vector<uint8_t>& out) {
  std::vector<uint8_t> packet(kMediaPacket, 0);
  packet[0] = 0x11;
  WriteU32(packet.data() + 4, 16);
  // Channels that are neither opened nor closed keep the 2, which sets them apart from 1 for open
  // and 0 for close.
  std::memset(packet.data() + 8, 2, kMaskChannels);
  std::memcpy(packet.data() + 26, request + 26, 6);
  const bool streams = length == kMediaPacket;
  bool changed = false;
  {
    std::lock_guard<std::mutex> lock(mediaMutex_);
    for (int i = 0; i < static_cast<int>(kMaskChannels); ++i) {
      const uint8_t wanted = request[8 + i];
      auto own = std::find_if(media_.begin(), media_.end(),
                              [&](const MediaEntry& e) { return e.channel == i && e.linkId == linkId; });
      if (own != media_.end() && wanted == 0) {
        const uint8_t stream = own->stream;
        media_.erase(own);
        const bool others = std::any_of(media_.begin(), media_.end(), [&](const MediaEntry& e) { return e.channel == i; });
        if (!others) {
          packet[8 + i] = 0;
          // The stop names the stream the channel was opened with, whatever this request says.
          packet[32 + i] = stream;
          changed = true;
        }
      } else if (own == media_.end() && wanted == 1) {
        auto other = std::find_if(media_.begin(), media_.end(), [&](const MediaEntry& e) { return e.channel == i; });
        uint8_t stream;
        if (other != media_.end()) {
          // An open channel keeps its stream, so a caller asking for the other one joins what is
          // already running.
          stream = other->stream;
        } else {
          stream = streams && request[32 + i] == 1 ? 1 : 0;
          packet[8 + i] = 1;
          packet[32 + i] = stream;
          changed = true;
        }
        media_.push_back({i, stream, linkId, subId});
      }
    }
  }
  if (changed) out = std::move(packet);
  return changed;
}

// Returns true when the device must be told: at the first start for a key and at the stop that
// removes its last holder. A repeated start from the same link, or a stop from a link without an
// entry, changes nothing and returns false.
bool CCommandFilter::ShareKeyed(KeyList& list, uint32_t key, bool start, uint32_t linkId, uint32_t subId,
                                int merge) {
  std::lock_guard<std::mutex> lock(list.mutex);
  auto same = [&](const KeyEntry& e) { return e.key == key; };
  auto own = std::find_if(list.entries.begin(), list.entries.end(),
                          [&](const KeyEntry& e) { return e.key == key && e.linkId == linkId; });
  if (own != list.entries.end() && !start) {
    list.entries.erase(own);
    return std::none_of(list.entries.begin(), list.entries.end(), same);
  }
  if (own == list.entries.end() && start) {
    const bool existed = std::any_of(list.entries.begin(), list.entries.end(), same);
    list.entries.push_back({key, linkId, subId, merge});
    return !existed;
  }
  return false;
}

// Unlike in ShareKeyed, a repeated start from a listed link is sent again. A 0xC0 request changes
// no entry: it goes out with byte 12 at 1 while exactly one link is listed, or at 0 while none is,
// so with two links listed it stays here.
bool CCommandFilter::ShareAlarm(const uint8_t* request, uint32_t linkId, uint32_t subId) {
  bool answerLocally = false;
  bool send = false;
  {
    std::lock_guard<std::mutex> lock(alarmMutex_);
    auto own = std::find_if(alarms_.begin(), alarms_.end(), [&](const KeyEntry& e) { return e.linkId == linkId; });
    if (request[0] == 0x1D) {
      if (own != alarms_.end()) {
        if (request[8] == kStop) {
          alarms_.erase(own);
          send = alarms_.empty();
        } else {
          send = true;
        }
      } else if (request[8] != kStop) {
        alarms_.push_back({0, linkId, subId, 0});
        send = alarms_.size() == 1;
        answerLocally = !send;
      }
    } else {
      send = (alarms_.size() == 1 && request[12] == 1) || (alarms_.empty() && request[12] == 0);
    }
  }
  // Joining an existing subscription sends nothing to the device, so the caller gets its answer
  // from here. The lock is released by now, because a receiver that sent another alarm request in
  // turn would block on it.
  if (answerLocally) {
    std::vector<uint8_t> answer(kHeader, 0);
    answer[0] = 0xC0;
    answer[3] = 0x58;
    answer[8] = 1;
    DeliverTo(static_cast<int>(subId), {Target{linkId, subId}}, answer.data(), answer.size(), 0);
  }
  return send;
}

void CCommandFilter::QueuePending(uint8_t command, uint32_t linkId, uint32_t subId, int merge) {
  std::lock_guard<std::mutex> lock(pendingMutex_);
  // At the limit the oldest request gives way to the new one.
  if (pending_.size() >= kMaxPending) pending_.pop_front();
  pending_.push_back({command, linkId, subId, merge});
}

void CCommandFilter::CollectKeyed(KeyList& list, uint32_t key, int linkIndex, std::vector<Target>& targets,
                                  int* merge) {
  std::lock_guard<std::mutex> lock(list.mutex);
  for (const KeyEntry& e : list.entries) {
    if (e.key != key) continue;
    targets.push_back({e.linkId, static_cast<uint32_t>(linkIndex)});
    if (merge) *merge = e.merge;
  }
}

void CCommandFilter::RouteReply(int linkIndex, const uint8_t* packet, size_t length) {
  if (packet == nullptr || length < kHeader) return;
  std::vector<Target> targets;
  int merge = 0;
  switch (packet[0]) {
    // Dropped ahead of the default branch, where a packet matching no request would empty the
    // pending queue.
    case 0xF1:
    case 0xB1:
      return;
    case 0xBC:
      if (packet[28] == 10) {
        CollectKeyed(channelStreams_, packet[8], linkIndex, targets, nullptr);
      } else {
        if (length == kHeader) return;
        std::lock_guard<std::mutex> lock(mediaMutex_);
        for (const MediaEntry& e : media_) {
          if (e.channel == packet[8]) targets.push_back({e.linkId, static_cast<uint32_t>(linkIndex)});
        }
      }
      break;
    case 0x69:
      CollectKeyed(notifications_, packet[12], linkIndex, targets, &merge);
      break;
    case 0xBB:
      CollectKeyed(channelServices_, packet[8], linkIndex, targets, nullptr);
      break;
    case 0x1D:
    case 0xC0: {
      std::lock_guard<std::mutex> lock(alarmMutex_);
      for (const KeyEntry& e : alarms_) targets.push_back({e.linkId, static_cast<uint32_t>(linkIndex)});
      break;
    }
    default:
      MatchPending(linkIndex, packet, length);
      return;
  }
  if (!targets.empty()) DeliverTo(linkIndex, targets, packet, length, merge);
}

// Relies on replies arriving in the order of the requests: entries ahead of the match count as
// unanswered and are discarded. With 0xA4, 0xA8 and 0xA3 queued, a 0xB3 reply looks for 0xA3,
// drops the first two and goes to the third caller.
void CCommandFilter::MatchPending(int linkIndex, const uint8_t* packet, size_t length) {
  const uint8_t wanted = RequestFor(packet[0]);
  bool found = false;
  PendingRequest match{};
  {
    std::lock_guard<std::mutex> lock(pendingMutex_);
    while (!pending_.empty()) {
      const PendingRequest front = pending_.front();
      pending_.pop_front();
      if (front.command == wanted) {
        match = front;
        found = true;
        break;
      }
    }
  }
  if (found) DeliverTo(linkIndex, {Target{match.linkId, static_cast<uint32_t>(linkIndex)}}, packet, length, match.merge);
}

void CCommandFilter::DeliverTo(int linkIndex, const std::vector<Target>& targets, const uint8_t* packet,
                               size_t length, int merge) {
  std::vector<Target> copy = targets;
  owner_->Deliver(linkIndex, copy, packet, length, merge);
}

// Takes the locks one after another and not together, so no lock order arises.
void CCommandFilter::Reset() {
  {
    std::lock_guard<std::mutex> lock(pendingMutex_);
    pending_.clear();
  }
  {
    std::lock_guard<std::mutex> lock(mediaMutex_);
    media_.clear();
  }
  for (KeyList* list : {&channelStreams_, &notifications_, &channelServices_}) {
    std::lock_guard<std::mutex> lock(list->mutex);
    list->entries.clear();
  }
  std::lock_guard<std::mutex> lock(alarmMutex_);
  alarms_.clear();
}

// Sends stop requests in the departing link's name through owner_->Send, which leads back into
// FilterRequest. The shared tables then decide which stops reach the device, so the loops need not
// know what the link had subscribed to. No table lock may be held here, since these calls take
// them.
void CCommandFilter::ReleaseLink(uint32_t linkId) {
  const int channels = owner_->channelCount();
  std::vector<uint8_t> media(kMediaPacket, 0);
  media[0] = 0x11;
  WriteU32(media.data() + 4, 16);
  owner_->Send(media.data(), media.size(), linkId, 0, 0);
  for (int i = 0; i < channels; ++i) {
    std::vector<uint8_t> stop(kChannelStreamPacket, 0);
    stop[0] = 0x11;
    WriteU32(stop.data() + 4, 40);
    stop[28] = 10;
    WriteU32(stop.data() + 32, static_cast<uint32_t>(i));
    owner_->Send(stop.data(), stop.size(), linkId, 0, 0);
  }
  std::vector<uint8_t> kinds;
  for (uint8_t k = 1; k <= 16; ++k) kinds.push_back(k);
  for (uint8_t k : {155, 156, 161, 162}) kinds.push_back(k);
  for (uint8_t kind : kinds) {
    std::vector<uint8_t> unsubscribe(kHeader, 0);
    unsubscribe[0] = 0x68;
    unsubscribe[8] = kStop;
    unsubscribe[12] = kind;
    owner_->Send(unsubscribe.data(), unsubscribe.size(), linkId, 0, 0);
  }
  // Channel service keys count from 1, while the channel stream keys above count from 0.
  for (int i = 1; i <= channels; ++i) {
    std::vector<uint8_t> stop(kHeader, 0);
    stop[0] = 0xC9;
    stop[8] = static_cast<uint8_t>(i);
    owner_->Send(stop.data(), stop.size(), linkId, 0, 0);
  }
}

}  // namespace tavix::enrollee
