/*
 * Makes one message object from the front of a byte buffer. It waits for the end of the header,
 * picks the class by the first letters and lets Decode do the reading; consumed and outcome may
 * both be null.
 */
#include "net/ParseHTTPMessage.h"

#include <string_view>

#include "net/HTTPRequest.h"
#include "net/HTTPResponse.h"

namespace tavix::net {

HTTPCommon* ParseHTTPMessage(const char* data, int available, int* consumed, HttpParseOutcome* outcome) {
  auto tell = [outcome](HttpParseOutcome o) {
    if (outcome != nullptr) *outcome = o;
  };
  if (consumed != nullptr) *consumed = 0;
  if (data == nullptr || available <= 0) {
    tell(HttpParseOutcome::Incomplete);
    return nullptr;
  }
  const std::string_view all(data, static_cast<size_t>(available));
  const size_t end = all.find("\r\n\r\n");
  if (end == std::string_view::npos) {
    tell(HttpParseOutcome::Incomplete);
    return nullptr;
  }
  const bool isResponse = all.rfind("HTTP", 0) == 0 || all.rfind("SIP", 0) == 0 || all.rfind("RTSP", 0) == 0;
  HTTPCommon* message = nullptr;
  if (isResponse) {
    message = new HTTPResponse();
  } else {
    message = new HTTPRequest();
  }
  // This reference passes to the caller with the returned pointer; the failure path below gives it
  // back.
  message->AddRef();
  const int taken = message->Decode(data, available);
  if (taken <= 0) {
    message->Release();
    // Only the header is skipped: with "\r\n\r\n" at 40, consumed is 44.
    if (consumed != nullptr) *consumed = static_cast<int>(end + 4);
    tell(HttpParseOutcome::Malformed);
    return nullptr;
  }
  if (consumed != nullptr) *consumed = taken;
  tell(HttpParseOutcome::Message);
  return message;
}

}  // namespace tavix::net
