#pragma once
// A text message of the HTTP family (HTTP/1.1, RTSP/1.0, SIP/2.0) with a fixed set of
// header fields, a body of at most 8192 bytes and one send buffer of 9216 bytes. It parses
// and writes whole messages held in memory; it neither reads sockets nor waits for bytes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/AX_IAddRefAble.h"

namespace tavix::net {

enum class HttpHeader : int {
  From, To, CSeq, CallId, Contact, Via, Accept, UserAgent, Host, XClientAddress,
  XTransactionId, SetCookie, Date, Server, Cookie, AcceptEncoding, AcceptLanguage, Allow,
  Scale, Speed, Conference, Connection, ContentBase, ContentEncoding, ContentLanguage, Range,
  RtpInfo, Session, Timestamp, Transport, WwwAuthenticate, Unsupported, Vary, Expires,
  LastModified, CacheControl, XAcceptRetransmit, XAcceptDynamicRate, XDynamicRate, Public,
  Count
};

enum HttpProtocol : uint32_t { kProtocolHttp = 1, kProtocolSip = 2, kProtocolRtsp = 3 };
enum HttpContentType : int32_t {
  kContentXml = 1,
  kContentSdp = 2,
  kContentHttp = 3,
  kContentHtml = 4,
  kContentOctetStream = 5,
};
enum HttpMessageKind : uint32_t { kKindRequest = 1, kKindResponse = 2 };

class HTTPCommon : public AX_IAddRefAble {
 public:
  static constexpr int kMaxBody = 8192;
  static constexpr int kSendBufferSize = 9216;

  explicit HTTPCommon(uint32_t kind);
  ~HTTPCommon() override;

  // Start line and headers from a header block; 0, -1 for a bad numeric field, -101 for a
  // request method not in the table.
  virtual int ParseHead(std::string_view text) = 0;
  // Appends the start line and the headers to the send buffer.
  virtual void WriteHead() = 0;
  // A header line the layer does not know, whole.
  virtual int OnUnknownHeader(const std::string& line);
  // Appends headers of a derived message after the known ones.
  virtual int WriteExtraHeaders();

  // Builds the wire text in the send buffer and returns it. The body is copied behind the
  // headers only when the content length is below 8192 and fits; otherwise the sender sends
  // GetEncodedLength bytes and then the body from its own storage.
  const char* Encode();
  const char* GetEncoded() const { return sendBuffer_.data(); }
  // Bytes held in the send buffer (never more than it holds).
  int GetEncodedLength() const { return encodedLength_; }
  // Length of the text before the body.
  int GetHeaderLength() const { return headerLength_; }
  bool IsBodyInSendBuffer() const { return bodyInSendBuffer_; }

  // Copies a body; 0, -1 above 8192 bytes, -2 without data. Sets the body length only.
  int SetBody(const char* data, int length);
  const char* GetBody() const { return body_.data(); }
  int GetBodyLength() const { return bodyLength_; }

  // Reads one whole message; the bytes consumed, -100 without end of header block, -1
  // when the head cannot be parsed. Never reads past length, never writes into the text.
  int Decode(const char* text, int length);
  // Every field back to its initial value; the message kind stays.
  virtual void Reset();

  // Appends to the send buffer, never beyond 9215 bytes.
  void AppendToSendBuffer(std::string_view text);

  std::string& Header(HttpHeader h) { return headers_[static_cast<int>(h)]; }
  const std::string& Header(HttpHeader h) const { return headers_[static_cast<int>(h)]; }
  // Stores a header value cut to its field.
  void SetHeader(HttpHeader h, std::string_view value);
  static size_t HeaderCapacity(HttpHeader h);
  static const char* HeaderName(HttpHeader h);
  static const char* ContentTypeText(int32_t code);  // nullptr for codes without text

  uint32_t Kind() const { return kind_; }

  // Fields (public, as the platform codecs fill them).
  int32_t method = -1;
  int32_t maxForwards = -1;
  int32_t contentType = -1;
  int32_t contentLength = 0;
  std::string url;              // 256 bytes
  std::string contentTypeText;  // 64 bytes
  int32_t bandwidth = -1;
  int32_t blocksize = -1;
  int32_t token = 0;
  uint32_t protocol = kProtocolHttp;

 protected:
  // Parses the header lines after the start line; 0, or -1 for a bad numeric field.
  int ParseHeaderLines(std::string_view block);
  void WriteHeaders();
  // Formats one line in a work buffer of 512 bytes and appends it.
  void AppendLine(std::string_view line);

 private:
  void InitFields();

  uint32_t kind_;
  std::array<std::string, static_cast<int>(HttpHeader::Count)> headers_;
  std::array<char, kMaxBody> body_{};
  std::array<char, kSendBufferSize> sendBuffer_{};
  int32_t bodyLength_ = 0;
  int32_t encodedLength_ = 0;
  int32_t headerLength_ = 0;
  size_t sendUsed_ = 0;  // text bytes in the send buffer
  bool bodyInSendBuffer_ = false;
};

}  // namespace tavix::net
