/*
 * Reads and writes the head of a response. ParseHead takes the protocol from the first letters of
 * the status line, then the status and the reason, and leaves the header lines to HTTPCommon;
 * WriteHead builds the same line from these fields.
 */
#include "net/HTTPResponse.h"

#include <limits>

#include "net/HttpText.h"

namespace tavix::net {

HTTPResponse::HTTPResponse() : HTTPCommon(kKindResponse) {}

int HTTPResponse::ParseHead(std::string_view text) {
  std::string line = CopyToDelimiter(text, '\r', 255);
  TrimHttp(line);
  if (line.rfind("HTTP", 0) == 0) protocol = kProtocolHttp;
  if (line.rfind("SIP", 0) == 0) protocol = kProtocolSip;
  if (line.rfind("RTSP", 0) == 0) protocol = kProtocolRtsp;
  const std::string code = CopyNthToken(line, ' ', 2, 63);
  // A missing code counts as 0, while a signed or too large one ends the parse before any header
  // line is read.
  if (!ParseHeaderNumber(code, std::numeric_limits<int32_t>::max(), status)) return -1;
  const int second = FindNthChar(line, ' ', 2);
  // In "HTTP/1.1 404 Not Found" the second blank is at 12, so the reason starts at 13 and keeps
  // its own blank.
  reason = second < 0 ? std::string() : CutText(std::string_view(line).substr(static_cast<size_t>(second) + 1), 63);
  return ParseHeaderLines(text);
}

void HTTPResponse::Reset() {
  HTTPCommon::Reset();
  status = 200;
  reason = "OK";
}

void HTTPResponse::WriteHead() {
  const char* version = nullptr;
  if (protocol == kProtocolHttp) version = "HTTP/1.1";
  if (protocol == kProtocolSip) version = "SIP/2.0";
  if (protocol == kProtocolRtsp) version = "RTSP/1.0";
  // With any other protocol no status line is written, only the headers.
  if (version != nullptr) AppendLine(std::string(version) + " " + std::to_string(status) + " " + reason + "\r\n");
  WriteHeaders();
}

}  // namespace tavix::net
