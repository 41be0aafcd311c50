#pragma once
// A platform response: the message fields joined with an HTTP response (200 "OK").
#include <string>

#include "net/CFLMessage.h"
#include "net/HTTPResponse.h"

namespace tavix::net {

class CFLMessageResponse : public CFLMessage, public HTTPResponse {
 public:
  explicit CFLMessageResponse(int32_t operationId = 0);

  // One count for the whole message: the message part's.
  int32_t AddRef() override { return CFLMessage::AddRef(); }
  int32_t Release() override { return CFLMessage::Release(); }
  int32_t RefCount() const { return CFLMessage::RefCount(); }
  using CFLMessage::Decode;
  using CFLMessage::Encode;

  int GetKind() const override { return kKindResponse; }
  HTTPCommon& Http() override { return *this; }
  int OnUnknownHeader(const std::string& line) override { return ParseAsynchHeader(line); }
  int WriteExtraHeaders() override { return WriteAsynchHeader(*this); }
};

}  // namespace tavix::net
