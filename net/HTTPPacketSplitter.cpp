/*
 * Turns a byte stream, fed in pieces of any size, into listener calls: body data as it arrives,
 * then a completion with the message's CSeq and status. Feed gives bytes to Cut, which buffers and
 * parses headers, or, while pending_ holds a message with an unfinished body, to DeliverPending,
 * which passes them on without storing them. framing_ says whether that body ends by length, by
 * chunks or with the stream. CompletePending returns to header parsing, while a chunk framing
 * error sets broken_ and Feed drops further input until Reset or Finish.
 */
#include "net/HTTPPacketSplitter.h"

#include <algorithm>
#include <cctype>
#include <climits>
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

// A request has no status and is reported as 200. The cast requires that a message of the response
// kind is an HTTPResponse.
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

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts are needed because tolower is undefined for most negative values, which a plain
    // char can have.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// True when the header block has a line naming that field (any case); its value trimmed.
bool FindField(std::string_view header, std::string_view name, std::string_view* value) {
  // The first matching line counts. The value found points into header, so it must be used before
  // that buffer changes.
  size_t pos = header.find("\r\n");  // past the start line
  while (pos != std::string_view::npos && pos + 2 < header.size()) {
    pos += 2;
    size_t next = header.find("\r\n", pos);
    if (next == std::string_view::npos) next = header.size();
    const std::string_view line = header.substr(pos, next - pos);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && SameNoCase(TrimHttpView(line.substr(0, colon)), name)) {
      *value = TrimHttpView(line.substr(colon + 1));
      return true;
    }
    pos = next;
  }
  return false;
}

// Responses that never carry a body whatever their header says.
bool StatusWithoutBody(int status) { return (status >= 100 && status <= 199) || status == 204 || status == 304; }

// The size of a chunk-size line ("1a;ext"); -1 when it is none or above 2^31 - 1.
int64_t ChunkSize(std::string_view line) {
  // "1a;ext" gives 1 * 16 + 10 = 26. The limit of 8 digits keeps size far inside int64_t;
  // "80000000" passes it but equals 2^31 and gives -1.
  const size_t semicolon = line.find(';');
  const std::string_view digits = TrimHttpView(line.substr(0, semicolon));
  if (digits.empty() || digits.size() > 8) return -1;
  int64_t size = 0;
  for (char c : digits) {
    int v = 0;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else {
      return -1;
    }
    size = size * 16 + v;
  }
  return size > INT32_MAX ? -1 : size;
}

}  // namespace

HTTPPacketSplitter::HTTPPacketSplitter(int32_t id, IHTTPStreamListener* listener)
    : id_(id), listener_(listener), buffer_(new char[kBufferSize + 1]) {
  buffer_[0] = 0;
}

HTTPPacketSplitter::~HTTPPacketSplitter() {
  if (pending_ != nullptr) pending_->Release();
}

// Drops an unfinished message without telling the listener. chunkStep_ and chunkLeft_ can stay,
// since Cut sets them when a chunked body starts.
void HTTPPacketSplitter::Reset() {
  if (pending_ != nullptr) pending_->Release();
  pending_ = nullptr;
  delivered_ = 0;
  buffered_ = 0;
  buffer_[0] = 0;
  framing_ = Framing::Length;
  chunkLine_.clear();
  broken_ = false;
}

// The end of the stream completes only a body framed by it; one still short of its length or last
// chunk gets no completion call.
void HTTPPacketSplitter::Finish() {
  if (pending_ != nullptr && framing_ == Framing::UntilEnd) CompletePending();
  Reset();
}

int HTTPPacketSplitter::Feed(const char* data, int length) {
  if (data == nullptr || length <= 0) return 0;
  while (length > 0 && !broken_) {
    int taken = 0;
    if (pending_ != nullptr) {
      taken = DeliverPending(data, length);
    } else {
      // Cut accepts less than kBufferSize at once, so larger input takes several rounds.
      taken = std::min(length, kBufferSize - 1);
      Cut(data, taken);
    }
    data += taken;
    length -= taken;
  }
  return 0;
}

int HTTPPacketSplitter::DeliverPending(const char* data, int length) {
  if (framing_ == Framing::Chunked) return DeliverChunked(data, length);
  if (framing_ == Framing::UntilEnd) {
    if (listener_ != nullptr) listener_->onStreamData(id_, pendingSequence_, data, length, -1);
    return length;
  }
  // With a length of 100, 90 bytes delivered and 30 arriving, 10 go to the listener, the message
  // completes, and the other 20 are left to the caller as the start of the next message.
  const int contentLength = pending_->contentLength;
  const int n = std::min(contentLength - delivered_, length);
  if (listener_ != nullptr) listener_->onStreamData(id_, pendingSequence_, data, n, contentLength);
  delivered_ += n;
  if (delivered_ >= contentLength) CompletePending();
  return n;
}

// The step and a partial line survive between calls, so input may split anywhere. For a body
// "hello", the lines are: size 5, the data, the empty rest of the data line, size 0, then an empty
// line that completes the message. Non-empty trailer lines are dropped.
int HTTPPacketSplitter::DeliverChunked(const char* data, int length) {
  int at = 0;
  while (at < length && pending_ != nullptr) {
    if (chunkStep_ == ChunkStep::Data) {
      const int n = static_cast<int>(std::min<int64_t>(chunkLeft_, length - at));
      if (listener_ != nullptr) listener_->onStreamData(id_, pendingSequence_, data + at, n, -1);
      chunkLeft_ -= n;
      at += n;
      if (chunkLeft_ == 0) chunkStep_ = ChunkStep::DataEnd;
      continue;
    }
    const char c = data[at++];
    if (c != '\n') {
      if (static_cast<int>(chunkLine_.size()) >= kMaxChunkLine) {
        BreakChunked("error packet, chunk line too long\n");
        return length;
      }
      chunkLine_.push_back(c);
      continue;
    }
    std::string_view line(chunkLine_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (chunkStep_ == ChunkStep::DataEnd) {
      if (!line.empty()) {
        BreakChunked("error packet, chunk data longer than its size\n");
        return length;
      }
      chunkStep_ = ChunkStep::Size;
    } else if (chunkStep_ == ChunkStep::Size) {
      const int64_t size = ChunkSize(line);
      if (size < 0) {
        BreakChunked("error packet, chunk size cannot be read\n");
        return length;
      }
      chunkLeft_ = size;
      chunkStep_ = size == 0 ? ChunkStep::Trailer : ChunkStep::Data;
    } else if (line.empty()) {
      chunkLine_.clear();
      CompletePending();  // the empty line after the last chunk's trailer
      return at;
    }
    chunkLine_.clear();
  }
  return at;
}

// After a framing error the next message's start cannot be found, hence broken_. The status is set
// first because CompletePending reports it.
void HTTPPacketSplitter::BreakChunked(const char* why) {
  WriteNetDiagnostic(why);
  pendingStatus_ = 400;
  CompletePending();
  broken_ = true;
  buffered_ = 0;
  buffer_[0] = 0;
}

// The pending state is cleared before the callback, so a Reset from inside it finds no message to
// release a second time; the reference is given up here, last.
void HTTPPacketSplitter::CompletePending() {
  HTTPCommon* message = pending_;
  const int sequence = pendingSequence_;
  const int status = pendingStatus_;
  pending_ = nullptr;
  delivered_ = 0;
  framing_ = Framing::Length;
  chunkLine_.clear();
  if (listener_ != nullptr) listener_->onStreamComplete(id_, sequence, status);
  message->Release();
}

void HTTPPacketSplitter::Cut(const char* data, int length) {
  // An unfinished header that leaves no room for the new piece is discarded. Feed keeps length
  // below kBufferSize, so the piece and its terminating zero then fit.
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
      // Keeps the unfinished header at the front for the next piece to complete; the ranges may
      // overlap, hence memmove.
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
    const int bodyTaken = message->GetBodyLength();
    const std::string_view header(buffer_.get() + pos, static_cast<size_t>(consumed - bodyTaken));
    pos += consumed;
    // Copied now, because DeliverPending may complete and release the message once it is pending.
    const int sequence = SequenceOf(*message);
    const int status = StatusOf(*message);
    const int contentLength = message->contentLength;
    std::string_view field;
    const bool hasLength = FindField(header, "Content-Length", &field);
    const bool chunked = FindField(header, "Transfer-Encoding", &field) && SameNoCase(field, "chunked");
    const bool bodyless = message->Kind() == kKindResponse && StatusWithoutBody(status);
    // Without a length, a response runs to the end of the stream, but a request has no body and
    // goes on to the length branches below.
    if ((chunked || !hasLength) && !bodyless && (chunked || message->Kind() == kKindResponse)) {
      pending_ = message;
      pendingSequence_ = sequence;
      pendingStatus_ = status;
      delivered_ = 0;
      // Two framings could place the end of the body differently, so the message fails with 400.
      if (chunked && hasLength) {
        BreakChunked("error packet, both chunked and a content length\n");
        return;
      }
      framing_ = chunked ? Framing::Chunked : Framing::UntilEnd;
      chunkStep_ = ChunkStep::Size;
      chunkLeft_ = 0;
      chunkLine_.clear();
      if (pos < buffered_) pos += DeliverPending(buffer_.get() + pos, buffered_ - pos);
      // BreakChunked has already emptied the buffer, so pos no longer fits it.
      if (broken_) return;
      if (pending_ != nullptr) break;
      continue;
    }
    if (contentLength > bodyTaken) {
      pending_ = message;
      pendingSequence_ = sequence;
      pendingStatus_ = status;
      delivered_ = bodyTaken;
      // Called even with 0 bytes, so the listener learns the content length before any body data.
      // With 1000 announced and 200 present, it gets 200 here and DeliverPending passes on the
      // other 800.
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
  // Reached once the buffered bytes are used up; an unfinished header returns earlier and stays
  // buffered.
  buffered_ = 0;
  buffer_[0] = 0;
}

}  // namespace tavix::net
