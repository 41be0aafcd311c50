#pragma once
// A platform request: the message fields joined with an HTTP request (method POST).
#include <string>

#include "net/CFLMessage.h"
#include "net/HTTPRequest.h"

namespace tavix::net {

class CFLMessageRequest : public CFLMessage, public HTTPRequest {
 public:
  explicit CFLMessageRequest(int32_t operationId = 0);

  // One count for the whole message: the message part's.
  int32_t AddRef() override { return CFLMessage::AddRef(); }
  int32_t Release() override { return CFLMessage::Release(); }
  int32_t RefCount() const { return CFLMessage::RefCount(); }
  using CFLMessage::Decode;
  using CFLMessage::Encode;

  int GetKind() const override { return kKindRequest; }
  HTTPCommon& Http() override { return *this; }
  int OnUnknownHeader(const std::string& line) override { return ParseAsynchHeader(line); }
  int WriteExtraHeaders() override { return WriteAsynchHeader(*this); }

  // "http://<server address>:<server port>/<operation name>".
  std::string BuildUrl() const;

  std::string serverAddress;  // 16 bytes, dotted IPv4
  uint32_t reserved = 0;
  int32_t serverPort = 0;
};

}  // namespace tavix::net
