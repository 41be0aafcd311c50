/*
 * Reads and writes the head of a request through one table of methods. ParseHead looks the first
 * word of the start line up by name and takes from the row a code and, for SIP and RTSP methods,
 * the protocol; WriteHead goes the other way and finds the row by code. The header lines below the
 * start line are left to HTTPCommon in both directions.
 */
#include "net/HTTPRequest.h"

#include "net/HttpText.h"

namespace tavix::net {
namespace {

// One row serves both directions, so a name, its code and its version must stay in step. The
// version is used only for writing; the one received is not compared with it.
struct MethodInfo {
  const char* name;
  int32_t code;
  uint32_t protocol;  // 0: leaves the protocol
  const char* version;  // nullptr: no start line
};

// In the order the start line is matched.
constexpr MethodInfo kMethods[] = {
    {"POST", kMethodPost, 0, "HTTP/1.1"},
    {"GET", kMethodGet, 0, "HTTP/1.1"},
    {"PUT", kMethodPut, 0, "HTTP/1.1"},
    {"DELETE", kMethodNoStartLine, 0, nullptr},
    {"CONNECT", kMethodNoStartLine, 0, nullptr},
    {"TRACE", kMethodNoStartLine, 0, nullptr},
    {"INVITE", kMethodInvite, kProtocolSip, "SIP/2.0"},
    {"ACK", kMethodAck, kProtocolSip, "SIP/2.0"},
    {"BYE", kMethodBye, kProtocolSip, "SIP/2.0"},
    {"INFO", kMethodInfo, kProtocolSip, "SIP/2.0"},
    {"REGISTER", kMethodRegister, kProtocolSip, "SIP/2.0"},
    {"OPTIONS", kMethodOptions, kProtocolRtsp, "RTSP/1.0"},
    {"DESCRIBE", kMethodDescribe, kProtocolRtsp, "RTSP/1.0"},
    {"ANNOUNCE", kMethodAnnounce, kProtocolRtsp, "RTSP/1.0"},
    {"SETUP", kMethodSetup, kProtocolRtsp, "RTSP/1.0"},
    {"PLAY", kMethodPlay, kProtocolRtsp, "RTSP/1.0"},
    {"PAUSE", kMethodPause, kProtocolRtsp, "RTSP/1.0"},
    {"TEARDOWN", kMethodTeardown, kProtocolRtsp, "RTSP/1.0"},
    {"GET_PARAMETER", kMethodGetParameter, kProtocolRtsp, "RTSP/1.0"},
    {"SET_PARAMETER", kMethodSetParameter, kProtocolRtsp, "RTSP/1.0"},
    {"REDIRECT", kMethodRedirect, kProtocolRtsp, "RTSP/1.0"},
    {"RECORD", kMethodRecord, kProtocolRtsp, "RTSP/1.0"},
};

}  // namespace

HTTPRequest::HTTPRequest() : HTTPCommon(kKindRequest) {}

int HTTPRequest::ParseHead(std::string_view text) {
  std::string line = CopyToDelimiter(text, '\r', 255);
  TrimHttp(line);
  // The method is the whole first word: GET_PARAMETER is not GET.
  const std::string word = line.substr(0, line.find(' '));
  const MethodInfo* found = nullptr;
  for (const MethodInfo& m : kMethods) {
    if (word == m.name) {
      found = &m;
      break;
    }
  }
  // The header lines are not read in this case, and url and protocol keep the values they had.
  if (found == nullptr) {
    method = kMethodUnknown;
    return -101;
  }
  method = found->code;
  // POST, GET and PUT carry 0 here, so the protocol set before the call stays.
  if (found->protocol != 0) protocol = found->protocol;
  // For "GET /a HTTP/1.1" the second token is "/a"; a line with only the method gives an empty
  // url.
  url = CopyNthToken(line, ' ', 2, 255);
  return ParseHeaderLines(text);
}

void HTTPRequest::WriteHead() {
  for (const MethodInfo& m : kMethods) {
    // Rows that share kMethodNoStartLine have no version and are passed over, so such a message is
    // written with its headers alone, as is one whose code is in no row.
    if (m.code != method || m.version == nullptr) continue;
    AppendLine(std::string(m.name) + " " + url + " " + m.version + "\r\n");
    break;
  }
  WriteHeaders();
}

}  // namespace tavix::net
