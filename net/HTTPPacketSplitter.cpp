#include "net/HTTPPacketSplitter.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "net/HTTPResponse.h"
#include "net/HttpText.h"
#include "net/NetDiagnostics.h"
#include "net/ParseHTTPMessage.h"

namespace tavix::net {

namespace {

int SequenceOf(const HTTPCommon& message) {
  return static_cast<int>(ParseUnsigned32(message.Header(HttpHeader::CSeq)));
}

int StatusOf(const HTTPCommon& message) {
  if (message.Kind() == kKindResponse) return static_cast<const HTTPResponse&>(message).status;
  return 200;
}

// The "CSeq" number of a header block that could not be decoded as a whole; 0 without one.
int SequenceInHeader(std::string_view header) {
  size_t pos = 0;
  while (pos < header.size()) {
    size_t next = header.find("\r\n", pos);
    if (next == std::string_view::npos) next = header.size();
    std::string_view line = header.substr(pos, next - pos);
    if (line.size() > 5 && line.substr(0, 5) == "CSeq:") {
      return static_cast<int>(ParseUnsigned32(TrimHttpView(line.substr(5))));
    }
    pos = next + 2;
  }
  return 0;
}

}  // namespace

HTTPPacketSplitter::HTTPPacketSplitter(int32_t id, IHTTPStreamListener* listener)
    : id_(id), listener_(listener), buffer_(new char[kBufferSize + 1]) {
  buffer_[0] = 0;
}

HTTPPacketSplitter::~HTTPPacketSplitter() {
  if (pending_ != nullptr) pending_->Release();
}

void HTTPPacketSplitter::Reset() {
  if (pending_ != nullptr) pending_->Release();
  pending_ = nullptr;
  delivered_ = 0;
  buffered_ = 0;
  buffer_[0] = 0;
}

int HTTPPacketSplitter::Feed(const char* data, int length) {
  if (data == nullptr || length <= 0) return 0;
  while (length > 0) {
    int taken = 0;
    if (pending_ != nullptr) {
      taken = DeliverPending(data, length);
    } else {
      taken = std::min(length, kBufferSize - 1);
      Cut(data, taken);
    }
    data += taken;
    length -= taken;
  }
  return 0;
}

int HTTPPacketSplitter::DeliverPending(const char* data, int length) {
  const int contentLength = pending_->contentLength;
  const int n = std::min(contentLength - delivered_, length);
  if (listener_ != nullptr) listener_->onStreamData(id_, pendingSequence_, data, n, contentLength);
  delivered_ += n;
  if (delivered_ >= contentLength) CompletePending();
  return n;
}

void HTTPPacketSplitter::CompletePending() {
  HTTPCommon* message = pending_;
  const int sequence = pendingSequence_;
  const int status = pendingStatus_;
  pending_ = nullptr;
  delivered_ = 0;
  if (listener_ != nullptr) listener_->onStreamComplete(id_, sequence, status);
  message->Release();
}

void HTTPPacketSplitter::Cut(const char* data, int length) {
  if (buffered_ + length >= kBufferSize) buffered_ = 0;
  std::memcpy(buffer_.get() + buffered_, data, static_cast<size_t>(length));
  buffered_ += length;
  buffer_[buffered_] = 0;

  int pos = 0;
  while (pos < buffered_) {
    int consumed = 0;
    HttpParseOutcome outcome = HttpParseOutcome::Incomplete;
    HTTPCommon* message = ParseHTTPMessage(buffer_.get() + pos, buffered_ - pos, &consumed, &outcome);
    if (outcome == HttpParseOutcome::Incomplete) {
      std::memmove(buffer_.get(), buffer_.get() + pos, static_cast<size_t>(buffered_ - pos));
      buffered_ -= pos;
      buffer_[buffered_] = 0;
      return;
    }
    if (message == nullptr) {
      // A complete header that is no message: skipped, so later messages still arrive.
      WriteNetDiagnostic("error packet, header cannot be decoded\n");
      const int sequence = SequenceInHeader(std::string_view(buffer_.get() + pos, static_cast<size_t>(consumed)));
      pos += consumed;
      if (listener_ != nullptr) listener_->onStreamComplete(id_, sequence, 400);
      continue;
    }
    pos += consumed;
    const int sequence = SequenceOf(*message);
    const int status = StatusOf(*message);
    const int contentLength = message->contentLength;
    const int bodyTaken = message->GetBodyLength();
    if (contentLength > bodyTaken) {
      pending_ = message;
      pendingSequence_ = sequence;
      pendingStatus_ = status;
      delivered_ = bodyTaken;
      if (listener_ != nullptr) listener_->onStreamData(id_, sequence, message->GetBody(), bodyTaken, contentLength);
      if (pos < buffered_) pos += DeliverPending(buffer_.get() + pos, buffered_ - pos);
      if (pending_ != nullptr) break;
    } else if (contentLength == bodyTaken) {
      if (listener_ != nullptr) {
        listener_->onStreamData(id_, sequence, message->GetBody(), bodyTaken, contentLength);
        listener_->onStreamComplete(id_, sequence, status);
      }
      message->Release();
    } else {
      WriteNetDiagnostic("error packet, content length is less than body length\n");
      if (listener_ != nullptr) listener_->onStreamComplete(id_, sequence, 400);
      message->Release();
    }
  }
  buffered_ = 0;
  buffer_[0] = 0;
}

}  // namespace tavix::net
