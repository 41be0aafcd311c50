#pragma once
// A request of the HTTP family: method, URL and version on the start line.
#include "net/HTTPCommon.h"

namespace tavix::net {

// Method codes; 7 marks a start line whose method is not in the table.
enum HttpMethod : int32_t {
  kMethodGet = 0,
  kMethodPut = 1,
  kMethodPost = 2,
  kMethodOptions = 5,
  kMethodUnknown = 7,
  kMethodNoStartLine = 9,  // DELETE, CONNECT, TRACE
  kMethodInvite = 11,
  kMethodAck = 12,
  kMethodBye = 13,
  kMethodInfo = 14,
  kMethodRegister = 15,
  kMethodDescribe = 22,
  kMethodAnnounce = 23,
  kMethodSetup = 24,
  kMethodPlay = 25,
  kMethodPause = 26,
  kMethodTeardown = 27,
  kMethodGetParameter = 28,
  kMethodSetParameter = 29,
  kMethodRedirect = 30,
  kMethodRecord = 31,
};

class HTTPRequest : public HTTPCommon {
 public:
  HTTPRequest();

  int ParseHead(std::string_view text) override;
  void WriteHead() override;
};

}  // namespace tavix::net
