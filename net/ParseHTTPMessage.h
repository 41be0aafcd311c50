#pragma once
// Reads one HTTP-family message from the front of received bytes.
#include "net/HTTPCommon.h"

namespace tavix::net {

enum class HttpParseOutcome {
  Message,     // a message was read
  Incomplete,  // the blank line that ends the header has not arrived yet
  Malformed,   // the header is complete but is no message: *consumed covers the header
};

// A request when the first line begins with a known method, a response when it begins with
// "HTTP", "SIP" or "RTSP"; nothing otherwise, while "\r\n\r\n" is missing, or when the
// header cannot be decoded. On success *consumed is the header length plus the body bytes
// taken in: the smaller of Content-Length and the bytes after the header, at most 8192.
// At most 2048 header bytes are read. The caller owns the one reference of the message.
// When outcome is given it tells why nothing was returned; for Malformed, *consumed is
// the length up to and including the blank line, so a reader can step past it.
HTTPCommon* ParseHTTPMessage(const char* data, int available, int* consumed, HttpParseOutcome* outcome = nullptr);

}  // namespace tavix::net
