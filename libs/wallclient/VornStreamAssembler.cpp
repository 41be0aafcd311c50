/*
 * Turns the chunks a connection receives into whole messages for a listener. Feed appends a chunk
 * to a text buffer, and ParseBuffer runs CFLParseMessage over it until what is left is no whole
 * message. A message announcing a large body becomes pending_, and its bytes then go straight to
 * large_, across Feed calls if needed, until DeliverLarge hands it over. While one is pending
 * between Feed calls the text buffer is empty. A body over the cap sets broken_, after which Feed
 * refuses more.
 */
#include "libs/wallclient/VornStreamAssembler.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "net/CFLOperationTable.h"
#include "net/CFLUnknownPacketRequest.h"
#include "net/CFLUnknownPacketResponse.h"
#include "net/HTTPCommon.h"

namespace tavix::wallclient {

using net::CFLMessage;

// Decodes twice: an unknown-packet probe finds the length and the operation, then the class made
// for that operation decodes the same bytes. The probe holds one reference, which is either
// released on the way out or passed to the caller.
CFLMessage* CFLParseMessage(const char* text, int length, int* consumed, CFLMessage** unread) {
  *consumed = 0;
  if (unread != nullptr) *unread = nullptr;
  if (text == nullptr || length < 4) return nullptr;
  const std::string_view all(text, static_cast<size_t>(length));
  CFLMessage* probe = nullptr;
  bool response = false;
  if (all.substr(0, 4) == "HTTP") {
    probe = new (std::nothrow) net::CFLUnknownPacketResponse();
    response = true;
  } else if (all.substr(0, 3) == "GET" || all.substr(0, 4) == "POST") {
    probe = new (std::nothrow) net::CFLUnknownPacketRequest();
  } else {
    return nullptr;
  }
  if (probe == nullptr) return nullptr;
  probe->AddRef();
  const size_t headEnd = all.find("\r\n\r\n");
  if (headEnd == std::string_view::npos) {
    probe->Release();
    return nullptr;
  }
  const int taken = probe->Decode(text, length);
  if (taken == -1) {
    // A whole head that is no message: stepped past.
    *consumed = static_cast<int>(headEnd + 4);
    probe->Release();
    return nullptr;
  }
  if (taken <= 0) {
    probe->Release();
    return nullptr;
  }
  // A large body arrives apart: the head's fields are all the caller needs.
  if (probe->Http().contentLength >= VornStreamAssembler::kLargeBodyThreshold) {
    *consumed = taken;
    return probe;
  }
  const std::string name = net::CFLOperationToName(probe->operation);
  CFLMessage* message = response ? net::CFLCreateResponse(name) : net::CFLCreateRequest(name);
  if (message == nullptr) {
    probe->Release();
    return nullptr;
  }
  message->AddRef();
  // Given taken and not length, so the class cannot read into the message that follows.
  const int used = message->Decode(text, taken);
  if (used <= 0) {
    // The message is whole but its class refuses it: only its head is handed back.
    *consumed = taken;
    message->Release();
    if (unread != nullptr) {
      *unread = probe;
    } else {
      probe->Release();
    }
    return nullptr;
  }
  probe->Release();
  *consumed = taken;
  return message;
}

VornStreamAssembler::VornStreamAssembler(ICmdListener* listener, int32_t a, int32_t b)
    : a_(a), b_(b), listener_(listener), text_(kTextBufferSize + 1, '\0') {}

VornStreamAssembler::~VornStreamAssembler() { Release(); }

void VornStreamAssembler::Release() {
  // Swapping with an empty vector gives the memory back, which clear would not. largeCapacity_
  // stays, so the next large body allocates at least that size again.
  std::vector<char>().swap(large_);
  if (pending_ != nullptr) pending_->Release();
  pending_ = nullptr;
  collected_ = 0;
}

int VornStreamAssembler::Feed(const char* bytes, int length) {
  if (broken_) return -1;
  if (bytes == nullptr || length <= 0) return 0;
  if (pending_ != nullptr) {
    const char* position = bytes;
    int remaining = length;
    // With 10000 bytes announced, 9000 collected and a chunk of 1500, 1000 bytes finish the body
    // and the other 500 go to ParseBuffer as the start of the next message.
    if (!TakeLargeBytes(position, remaining)) return 0;
    DeliverLarge();
    if (remaining > 0) return ParseBuffer(position, remaining);
    return 0;
  }
  return ParseBuffer(bytes, length);
}

bool VornStreamAssembler::TakeLargeBytes(const char*& position, int& remaining) {
  const int want = pending_->Http().contentLength - collected_;
  const int take = std::min(want, remaining);
  if (take > 0) std::memcpy(large_.data() + collected_, position, static_cast<size_t>(take));
  collected_ += take;
  position += take;
  remaining -= take;
  return collected_ == pending_->Http().contentLength;
}

void VornStreamAssembler::DeliverLarge() {
  CFLMessage* message = pending_;
  // Cleared before the notice, so a Release called from inside it does not release the message a
  // second time. The listener's body pointer is into large_, which the next large body overwrites.
  pending_ = nullptr;
  collected_ = 0;
  listener_->OnLargeMessage(a_, b_, message, large_.data());
  message->Release();
}

int VornStreamAssembler::ParseBuffer(const char* bytes, int length) {
  if (used_ + length >= kTextBufferSize) {
    listener_->OnStreamError(a_, b_, kStreamOverflow);
    used_ = 0;
    // A chunk larger than the whole buffer cannot start a message that fits: only its end is kept.
    if (length >= kTextBufferSize) {
      // A chunk of 70000 bytes loses its first 4465 and keeps 65535, leaving room for the NUL.
      bytes += length - (kTextBufferSize - 1);
      length = kTextBufferSize - 1;
    }
  }
  std::memcpy(text_.data() + used_, bytes, static_cast<size_t>(length));
  used_ += length;
  text_[static_cast<size_t>(used_)] = '\0';

  const char* position = text_.data();
  int remaining = used_;
  while (remaining > 0) {
    int consumed = 0;
    CFLMessage* unread = nullptr;
    CFLMessage* message = CFLParseMessage(position, remaining, &consumed, &unread);
    if (message == nullptr) {
      if (consumed > 0) {
        // A whole message that could not be read: its head goes on, the rest parsed on.
        listener_->OnStreamError(a_, b_, kStreamIncomplete);
        if (unread != nullptr) {
          listener_->OnUnreadMessage(a_, b_, unread);
          unread->Release();
        }
        position += consumed;
        remaining -= consumed;
        continue;
      }
      // Also the normal case of a message still on its way, so the listener gets this after chunks
      // that end inside one.
      listener_->OnStreamError(a_, b_, kStreamIncomplete);
      break;
    }
    position += consumed;
    remaining -= consumed;
    const int32_t contentLength = message->Http().contentLength;
    if (contentLength < kLargeBodyThreshold) {
      listener_->OnMessage(a_, b_, message);
      message->Release();
      continue;
    }
    if (contentLength > kMaxBody) {
      message->Release();
      listener_->OnStreamError(a_, b_, kStreamTooLarge);
      broken_ = true;
      used_ = 0;
      return -1;
    }
    // The capacity only grows. The old buffer is freed first, and the empty vector makes the block
    // below allocate the new size.
    if (largeCapacity_ < static_cast<size_t>(contentLength)) {
      largeCapacity_ = static_cast<size_t>(contentLength);
      std::vector<char>().swap(large_);
    }
    if (large_.empty()) {
      try {
        large_.resize(largeCapacity_);
      } catch (const std::bad_alloc&) {
        message->Release();
        listener_->OnStreamError(a_, b_, kStreamTooLarge);
        broken_ = true;
        used_ = 0;
        return -1;
      }
    }
    pending_ = message;
    // The part of the body that came with the head has been counted in consumed, so copying it
    // here and going on from position joins the two without a gap.
    const int already = message->Http().GetBodyLength();
    std::memcpy(large_.data(), message->Http().GetBody(), static_cast<size_t>(already));
    collected_ = already;
    if (collected_ == contentLength) {
      DeliverLarge();
      continue;
    }
    if (remaining == 0) break;
    if (TakeLargeBytes(position, remaining)) {
      DeliverLarge();
      continue;
    }
  }
  // The unfinished tail moves to the front for the next chunk; memmove because the two ranges may
  // overlap.
  if (remaining > 0 && position != text_.data()) std::memmove(text_.data(), position, static_cast<size_t>(remaining));
  used_ = remaining;
  text_[static_cast<size_t>(used_)] = '\0';
  return 0;
}

}  // namespace tavix::wallclient
