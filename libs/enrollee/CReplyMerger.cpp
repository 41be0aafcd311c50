/*
 * Joins the separate answers of several members to one query into a single answer. Track opens a
 * request with one slot per member and replaces the link id with a sequence number. OnReply finds
 * the request by that number, stores the answer in its slot and, once no slot is open, has Build
 * join the slots in member order. Queries of other kinds are refused by Track and keep their link
 * id. The open requests are guarded by one mutex, which is released before delivery.
 */
#include "libs/enrollee/internal/CReplyMerger.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "libs/enrollee/internal/ChannelMapping.h"
#include "platform/Log.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/WireText.h"

namespace tavix::enrollee {

namespace {
// The case values are the numbers of Kind, cast by the callers, so reordering that enum would
// break the sizes. Names have no record size and give 0.
size_t RecordSize(int kindValue) {
  switch (kindValue) {
    case 1: return 180;
    case 2: return 40;
    case 3: return 16;
    default: return 0;
  }
}
}  // namespace

bool CReplyMerger::KindOfQuery(const uint8_t* q, size_t length, Kind& kind) {
  if (q == nullptr || length < kHeader) return false;
  if (q[0] == 0xA8 && q[8] == 1) {
    kind = Kind::Names;
    return true;
  }
  if (q[0] != 0xA3) return false;
  switch (ConfigCommand(q)) {
    case 127: kind = Kind::Table180; return true;
    case 126: kind = Kind::Table40; return true;
    case 123: kind = Kind::Table16; return true;
    default: return false;
  }
}

// The answer code must pair with the query code, 0xB8 with 0xA8 and 0xB3 with 0xA3, and a table
// must also carry the same config command.
bool CReplyMerger::AnswerFits(Kind kind, const uint8_t* a, size_t length) {
  if (length < kHeader) return false;
  switch (kind) {
    case Kind::Names: return a[0] == 0xB8 && a[8] == 1;
    case Kind::Table180: return a[0] == 0xB3 && ConfigCommand(a) == 127;
    case Kind::Table40: return a[0] == 0xB3 && ConfigCommand(a) == 126;
    case Kind::Table16: return a[0] == 0xB3 && ConfigCommand(a) == 123;
  }
  return false;
}

int CReplyMerger::Track(const uint8_t* query, size_t length, uint32_t& linkId, uint32_t subId,
                        const MemberInfo* members, int memberCount) {
  Kind kind;
  if (!KindOfQuery(query, length, kind) || members == nullptr) return -1;
  const size_t slotSize = kind == Kind::Names ? kNameSlotBytes : TableSize(RecordSize(static_cast<int>(kind)));
  MergeRequest request;
  request.linkId = linkId;
  request.subId = subId;
  request.kind = kind;
  for (int k = 0; k < memberCount; ++k) {
    if (!members[k].present) continue;
    Slot slot;
    slot.member = k;
    slot.channels = members[k].channels;
    // An offline member counts as answered from the start. Its zeroed buffer still enters the
    // merged reply, so the channels of later members keep their place.
    slot.answered = members[k].offline;
    slot.buffer.assign(slotSize, 0);
    request.slots.push_back(std::move(slot));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  request.sequence = ++counter_;
  // Skips 0 when the counter wraps, so no request has the sequence number 0.
  if (request.sequence == 0) request.sequence = ++counter_;
  // The oldest request gives way when the list is full; answers to it then find nothing in OnReply
  // and are ignored.
  if (requests_.size() >= kMaxOpen) requests_.erase(requests_.begin());
  linkId = request.sequence;
  requests_.push_back(std::move(request));
  return 0;
}

// Length must be at least the header, which OnReply checks; otherwise bodyLength would wrap. Names
// are spread over fixed-size cells so that Build finds channel c at c * kNameBytes.
void CReplyMerger::Store(Kind kind, Slot& slot, const uint8_t* answer, size_t length) {
  const size_t bodyLength = length - kHeader;
  if (kind == Kind::Names) {
    const size_t take = std::min(bodyLength, kMaxNamesBody);
    const std::string text(reinterpret_cast<const char*>(answer + kHeader), take);
    const std::vector<std::string> names = devproto::SplitNames(text);
    const size_t count = std::min({names.size(), static_cast<size_t>(std::max(slot.channels, 0)),
                                   kNameSlotBytes / kNameBytes});
    for (size_t i = 0; i < count; ++i) {
      devproto::WriteFixedText(slot.buffer.data() + i * kNameBytes, kNameBytes, names[i]);
    }
    return;
  }
  // A table too large for its slot is not kept; the slot stays zero but counts as answered.
  if (slot.buffer.size() >= bodyLength) std::memcpy(slot.buffer.data(), answer + kHeader, bodyLength);
}

std::vector<uint8_t> CReplyMerger::Build(const MergeRequest& request, const uint8_t* answer, size_t length) {
  if (request.kind == Kind::Names) {
    std::string text;
    bool cut = false;
    for (const Slot& slot : request.slots) {
      for (int c = 0; c < slot.channels; ++c) {
        std::string name;
        if (static_cast<size_t>(c) < kNameSlotBytes / kNameBytes) {
          name = devproto::ReadFixedText(slot.buffer.data() + static_cast<size_t>(c) * kNameBytes, kNameBytes);
        }
        // The final packet, header included, may reach kMaxMergedNames. The 2 on the right allows
        // for the last separator, which is cut off below.
        if (kHeader + text.size() + name.size() + 2 > kMaxMergedNames + 2) {
          cut = true;
          break;
        }
        text += name;
        text += "&&";
      }
    }
    if (!text.empty()) text.resize(text.size() - 2);
    if (cut) TAVIX_LOG_WARN("merged channel names cut at 1,280 bytes");
    std::vector<uint8_t> out(answer, answer + kHeader);
    out.insert(out.end(), text.begin(), text.end());
    // The header comes from the answer that completed the set, so its body length has to be
    // replaced.
    devproto::WriteU32(out.data() + 4, static_cast<uint32_t>(text.size()));
    return out;
  }
  std::vector<uint8_t> out(answer, answer + length);
  uint8_t* body = out.data() + kHeader;
  const size_t bodyLength = length - kHeader;
  const size_t record = RecordSize(static_cast<int>(request.kind));
  if (request.kind == Kind::Table16) {
    // Byte 12 of each record is left as in the last answer. With 4 channels in the first member,
    // record 0 of the second goes to index 4, offset 64.
    size_t index = 0;  // merged record number
    for (const Slot& slot : request.slots) {
      const size_t own = std::min(static_cast<size_t>(std::max(slot.channels, 0)), slot.buffer.size() / record);
      for (size_t r = 0; r < own; ++r, ++index) {
        const size_t at = index * record;
        if (at + record > bodyLength) return out;
        std::memcpy(body + at, slot.buffer.data() + r * record, 12);
        std::memcpy(body + at + 13, slot.buffer.data() + r * record + 13, 3);
      }
    }
    return out;
  }
  size_t at = 0;
  for (const Slot& slot : request.slots) {
    const size_t bytes = std::min(static_cast<size_t>(std::max(slot.channels, 0)) * record, slot.buffer.size());
    // Stops at the end of the last answer's body; bytes behind the members' records keep that
    // answer's content. With 40-byte records and 4 channels in the first member, the second starts
    // at 160.
    const size_t fit = std::min(bytes, bodyLength - std::min(at, bodyLength));
    std::memcpy(body + at, slot.buffer.data(), fit);
    at += fit;
  }
  return out;
}

void CReplyMerger::OnReply(int member, const Target* targets, int count, const uint8_t* answer, size_t length) {
  if (targets == nullptr || count < 1 || answer == nullptr || length < kHeader) return;
  std::vector<uint8_t> merged;
  std::vector<Target> out;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(requests_.begin(), requests_.end(),
                           [&](const MergeRequest& r) { return r.sequence == targets[0].linkId; });
    if (it == requests_.end()) return;
    if (!AnswerFits(it->kind, answer, length)) {
      TAVIX_LOG_WARN("member " + std::to_string(member) + " answered a merged query with code " +
                     std::to_string(answer[0]) + "; dropped");
      return;
    }
    auto slot = std::find_if(it->slots.begin(), it->slots.end(), [&](const Slot& s) { return s.member == member; });
    if (slot == it->slots.end()) return;
    slot->answered = true;
    Store(it->kind, *slot, answer, length);
    if (std::any_of(it->slots.begin(), it->slots.end(), [](const Slot& s) { return !s.answered; })) return;
    merged = Build(*it, answer, length);
    // Restores the ids the query came with, replacing the sequence number and the sub id set in
    // DeliverReply.
    out.assign(static_cast<size_t>(count), Target{it->linkId, it->subId});
    // Also drops older requests that are still incomplete, as the list is in order of age. Answers
    // arriving for them later are ignored.
    requests_.erase(requests_.begin(), it + 1);
  }
  // Called without the lock, so the receiver may send a new query that enters Track.
  if (deliver_) deliver_(out, merged.data(), merged.size(), user_);
}

}  // namespace tavix::enrollee
