/*
 * Converts one message between its fields and wire text. Encode clears the send buffer, has the
 * derived WriteHead append start line and headers, ends them with an empty line and copies the
 * body behind them if it fits. Decode goes the other way: it finds the empty line, passes the
 * header block to the derived ParseHead and copies the body bytes present, up to the announced
 * length. The stored lengths tell which bytes an earlier use filled, so a buffer and its length
 * have to change together.
 */
#include "net/HTTPCommon.h"

#include <cstring>
#include <limits>

#include "net/HttpText.h"

namespace tavix::net {
namespace {

// capacity counts a terminating zero: SetHeader keeps at most capacity - 1 characters, so 3 for
// x-Accept-Dynamic-Rate.
struct HeaderInfo {
  const char* name;
  size_t capacity;
};

// Indexed by HttpHeader.
constexpr HeaderInfo kHeaders[] = {
    {"From", 64}, {"To", 64}, {"CSeq", 64}, {"Call-ID", 64}, {"Contact", 64}, {"Via", 128},
    {"Accept", 128}, {"User-Agent", 64}, {"Host", 64}, {"X-Client-Address", 64},
    {"X-Transaction-ID", 64}, {"Set-Cookie", 64}, {"Date", 64}, {"Server", 64}, {"Cookie", 64},
    {"Accept-Encoding", 64}, {"Accept-Language", 64}, {"Allow", 64}, {"Scale", 64},
    {"Speed", 64}, {"Conference", 64}, {"Connection", 64}, {"Content-Base", 64},
    {"Content-Encoding", 64}, {"Content-Language", 64}, {"Range", 64}, {"RTP-Info", 64},
    {"Session", 64}, {"Timestamp", 64}, {"Transport", 128}, {"WWW-Authenticate", 64},
    {"Unsupported", 64}, {"Vary", 64}, {"Expires", 64}, {"Last-Modified", 64},
    {"Cache-Control", 32}, {"x-Accept-Retransmit", 32}, {"x-Accept-Dynamic-Rate", 4},
    {"x-Dynamic-Rate", 16}, {"Public", 64},
};
// Catches a missing or extra entry but not two swapped ones; a new header needs the same position
// here and in HttpHeader.
static_assert(sizeof(kHeaders) / sizeof(kHeaders[0]) == static_cast<size_t>(HttpHeader::Count));

// Tells WriteHeaders which integer field supplies the value; None means a text header. Numeric
// items carry HttpHeader::Count as a filler that must not reach Header(), since it lies one past
// the last element.
enum class Numeric { None, MaxForwards, Bandwidth, Blocksize, Token };

struct WriteItem {
  const char* name;
  Numeric number;
  HttpHeader text;
};

// Header lines after Content-Length and Content-Type, in write order.
constexpr WriteItem kWriteOrder[] = {
    {"From", Numeric::None, HttpHeader::From},
    {"To", Numeric::None, HttpHeader::To},
    {"Call-ID", Numeric::None, HttpHeader::CallId},
    {"Contact", Numeric::None, HttpHeader::Contact},
    {"CSeq", Numeric::None, HttpHeader::CSeq},
    {"Max-Forwards", Numeric::MaxForwards, HttpHeader::Count},
    {"Date", Numeric::None, HttpHeader::Date},
    {"X-Client-Address", Numeric::None, HttpHeader::XClientAddress},
    {"X-Transaction-ID", Numeric::None, HttpHeader::XTransactionId},
    {"Via", Numeric::None, HttpHeader::Via},
    {"Server", Numeric::None, HttpHeader::Server},
    {"Set-Cookie", Numeric::None, HttpHeader::SetCookie},
    {"Cookie", Numeric::None, HttpHeader::Cookie},
    {"Host", Numeric::None, HttpHeader::Host},
    {"Accept", Numeric::None, HttpHeader::Accept},
    {"User-Agent", Numeric::None, HttpHeader::UserAgent},
    {"Accept-Encoding", Numeric::None, HttpHeader::AcceptEncoding},
    {"Accept-Language", Numeric::None, HttpHeader::AcceptLanguage},
    {"Allow", Numeric::None, HttpHeader::Allow},
    {"Conference", Numeric::None, HttpHeader::Conference},
    {"Connection", Numeric::None, HttpHeader::Connection},
    {"Content-Base", Numeric::None, HttpHeader::ContentBase},
    {"Content-Encoding", Numeric::None, HttpHeader::ContentEncoding},
    {"Content-Language", Numeric::None, HttpHeader::ContentLanguage},
    {"Range", Numeric::None, HttpHeader::Range},
    {"RTP-Info", Numeric::None, HttpHeader::RtpInfo},
    {"Session", Numeric::None, HttpHeader::Session},
    {"Timestamp", Numeric::None, HttpHeader::Timestamp},
    {"Transport", Numeric::None, HttpHeader::Transport},
    {"WWW-Authenticate", Numeric::None, HttpHeader::WwwAuthenticate},
    {"Scale", Numeric::None, HttpHeader::Scale},
    {"Speed", Numeric::None, HttpHeader::Speed},
    {"Unsupported", Numeric::None, HttpHeader::Unsupported},
    {"Last-Modified", Numeric::None, HttpHeader::LastModified},
    {"Vary", Numeric::None, HttpHeader::Vary},
    {"Expires", Numeric::None, HttpHeader::Expires},
    {"Bandwidth", Numeric::Bandwidth, HttpHeader::Count},
    {"Blocksize", Numeric::Blocksize, HttpHeader::Count},
    {"Cache-Control", Numeric::None, HttpHeader::CacheControl},
    {"x-Accept-Retransmit", Numeric::None, HttpHeader::XAcceptRetransmit},
    {"x-Accept-Dynamic-Rate", Numeric::None, HttpHeader::XAcceptDynamicRate},
    {"x-Dynamic-Rate", Numeric::None, HttpHeader::XDynamicRate},
    {"Public", Numeric::None, HttpHeader::Public},
    {"Token", Numeric::Token, HttpHeader::Count},
};

// The text of code n sits at n - 1; the literal 5 in ContentTypeText and ParseHeaderLines has to
// grow with this table.
constexpr const char* kContentTypes[] = {"text/xml", "application/sdp", "application/http", "text/html",
                                         "application/octet-stream"};

}  // namespace

// The buffers start zeroed; later writers keep every byte behind the used part zero.
HTTPCommon::HTTPCommon(uint32_t kind) : kind_(kind) {}

HTTPCommon::~HTTPCommon() = default;

// Zeroes both buffers in full, which the partial clearing in Encode, SetBody and Decode builds on.
void HTTPCommon::InitFields() {
  method = -1;
  maxForwards = -1;
  contentType = -1;
  contentLength = 0;
  url.clear();
  contentTypeText.clear();
  bandwidth = -1;
  blocksize = -1;
  token = 0;
  protocol = kProtocolHttp;
  for (auto& h : headers_) h.clear();
  body_.fill(0);
  sendBuffer_.fill(0);
  sendUsed_ = 0;
  bodyLength_ = 0;
  encodedLength_ = 0;
  headerLength_ = 0;
  bodyInSendBuffer_ = false;
}

void HTTPCommon::Reset() { InitFields(); }

// ParseHeaderLines ignores the result, so an override cannot stop the parsing by returning an
// error.
int HTTPCommon::OnUnknownHeader(const std::string&) { return 0; }
int HTTPCommon::WriteExtraHeaders() { return 0; }

size_t HTTPCommon::HeaderCapacity(HttpHeader h) { return kHeaders[static_cast<int>(h)].capacity; }
const char* HTTPCommon::HeaderName(HttpHeader h) { return kHeaders[static_cast<int>(h)].name; }

const char* HTTPCommon::ContentTypeText(int32_t code) {
  return code >= 1 && code <= 5 ? kContentTypes[code - 1] : nullptr;
}

void HTTPCommon::SetHeader(HttpHeader h, std::string_view value) {
  Header(h) = CutText(value, HeaderCapacity(h) - 1);
}

// sendUsed_ stays at or below 9215, so room cannot wrap below zero; text that does not fit is cut
// without a report. The body Encode places is not counted in sendUsed_, so appending after Encode
// would overwrite it.
void HTTPCommon::AppendToSendBuffer(std::string_view text) {
  const size_t room = kSendBufferSize - 1 - sendUsed_;
  const std::string piece = CutText(text, room);
  std::memcpy(sendBuffer_.data() + sendUsed_, piece.data(), piece.size());
  sendUsed_ += piece.size();
}

// The 511 bytes include the line break, which a longer line would lose; values stored through
// SetHeader have at most 127 characters and stay well below.
void HTTPCommon::AppendLine(std::string_view line) { AppendToSendBuffer(CutText(line, 511)); }

void HTTPCommon::WriteHeaders() {
  AppendLine("Content-Length: " + std::to_string(contentLength) + "\r\n");
  // A code with a known text wins over contentTypeText. With the code at -1 and no text, the line
  // is left out.
  const char* typeText = contentType >= 0 && ContentTypeText(contentType) != nullptr
                             ? ContentTypeText(contentType)
                             : contentTypeText.c_str();
  if (contentType >= 0 || !contentTypeText.empty()) AppendLine(std::string("Content-Type: ") + typeText + "\r\n");
  for (const WriteItem& item : kWriteOrder) {
    int32_t number = 0;
    switch (item.number) {
      case Numeric::MaxForwards: number = maxForwards; break;
      case Numeric::Bandwidth: number = bandwidth; break;
      case Numeric::Blocksize: number = blocksize; break;
      case Numeric::Token: number = token; break;
      case Numeric::None: {
        const std::string& value = Header(item.text);
        if (!value.empty()) AppendLine(std::string(item.name) + ": " + value + "\r\n");
        continue;
      }
    }
    // The unset values, -1 or 0 for token, produce no line.
    if (number > 0) AppendLine(std::string(item.name) + ": " + std::to_string(number) + "\r\n");
  }
  WriteExtraHeaders();
}

const char* HTTPCommon::Encode() {
  std::memset(sendBuffer_.data(), 0, static_cast<size_t>(encodedLength_ > headerLength_ ? encodedLength_ : headerLength_));
  sendUsed_ = 0;
  // Has to come before WriteHead, which writes this number. With no length set, the body counts up
  // to its first zero byte, so a body that contains zero bytes needs contentLength set by the
  // caller.
  if (contentLength == 0) contentLength = static_cast<int32_t>(strnlen(body_.data(), kMaxBody));
  WriteHead();
  AppendToSendBuffer("\r\n");
  const int textLength = static_cast<int>(sendUsed_);
  headerLength_ = textLength;
  encodedLength_ = textLength;
  bodyInSendBuffer_ = false;
  // With a body of 8191 bytes, 1025 bytes of text fill the buffer exactly (9216), while 1026 leave
  // the body out. A full buffer has no zero at its end, so senders have to use GetEncodedLength.
  if (contentLength > 0 && contentLength < kMaxBody && textLength + contentLength <= kSendBufferSize) {
    std::memcpy(sendBuffer_.data() + textLength, body_.data(), static_cast<size_t>(contentLength));
    encodedLength_ += contentLength;
    bodyInSendBuffer_ = true;
  }
  return sendBuffer_.data();
}

int HTTPCommon::SetBody(const char* data, int length) {
  if (data == nullptr) return -2;
  if (length > kMaxBody || length < 0) return -1;
  std::memcpy(body_.data(), data, static_cast<size_t>(length));
  // After a body of 300 bytes, a new one of 100 zeroes bytes 100 to 299; the strnlen in Encode
  // depends on this.
  if (bodyLength_ > length) std::memset(body_.data() + length, 0, static_cast<size_t>(bodyLength_ - length));
  bodyLength_ = length;
  return 0;
}

// A body that is only partly there is no error. For "HTTP/1.1 200 OK" with "Content-Length: 5",
// the body starts at byte 38: with "hello" present the result is 43, with just "he" it is 40 and
// the body length is 2, so callers compare that length with contentLength.
int HTTPCommon::Decode(const char* text, int length) {
  if (text == nullptr || length <= 0) return -100;
  const std::string_view all(text, static_cast<size_t>(length));
  const size_t end = all.find("\r\n\r\n");
  if (end == std::string_view::npos || end == 0) return -100;
  std::string block;
  CopyHeaderBlock(all, block);
  if (ParseHead(block) != 0) return -1;
  const size_t bodyStart = end + 4;
  if (contentLength < 1) return static_cast<int>(bodyStart);
  size_t n = static_cast<size_t>(contentLength);
  if (n > all.size() - bodyStart) n = all.size() - bodyStart;
  if (n > kMaxBody) n = kMaxBody;
  std::memcpy(body_.data(), all.data() + bodyStart, n);
  if (static_cast<size_t>(bodyLength_) > n) std::memset(body_.data() + n, 0, static_cast<size_t>(bodyLength_) - n);
  bodyLength_ = static_cast<int32_t>(n);
  return static_cast<int>(bodyStart + n);
}

// Skips the start line, then sorts the lines by name into text headers, numbers, Content-Type and
// unknown ones. A repeated header overwrites the earlier value. On -1, fields read before the bad
// number keep their new values.
int HTTPCommon::ParseHeaderLines(std::string_view block) {
  const size_t end = block.find("\r\n\r\n");
  if (end != std::string_view::npos) block = block.substr(0, end + 2);
  size_t pos = block.find("\r\n");
  if (pos == std::string_view::npos) return 0;
  pos += 2;
  while (pos < block.size()) {
    size_t next = block.find("\r\n", pos);
    if (next == std::string_view::npos) next = block.size();
    std::string line = CutText(block.substr(pos, next - pos), 255);
    pos = next + 2;
    TrimHttp(line);
    if (line.empty()) continue;
    std::string name = CopyName(line);
    TrimHttp(name);
    std::string value = CopyAfterChar(line, ':', 127);
    TrimHttp(value);

    bool known = false;
    for (int i = 0; i < static_cast<int>(HttpHeader::Count); ++i) {
      if (name == kHeaders[i].name) {
        SetHeader(static_cast<HttpHeader>(i), value);
        known = true;
        break;
      }
    }
    if (known) continue;
    int32_t* number = nullptr;
    if (name == "Content-Length") number = &contentLength;
    if (name == "Max-Forwards") number = &maxForwards;
    if (name == "Bandwidth") number = &bandwidth;
    if (name == "Blocksize") number = &blocksize;
    if (name == "Token") number = &token;
    if (number != nullptr) {
      if (!ParseHeaderNumber(value, std::numeric_limits<int32_t>::max(), *number)) return -1;
      continue;
    }
    if (name == "Content-Type") {
      contentTypeText = CutText(value, 63);
      contentType = -1;
      // Needs an exact match: "text/html; charset=utf-8" leaves the code at -1, and WriteHeaders
      // then writes the kept text.
      for (int32_t code = 1; code <= 5; ++code) {
        if (contentTypeText == kContentTypes[code - 1]) contentType = code;
      }
      continue;
    }
    OnUnknownHeader(line);
  }
  return 0;
}

}  // namespace tavix::net
