#pragma once
// A request whose operation name is not in the table, read whole so it can be answered.
#include "net/CFLMessageRequest.h"

namespace tavix::net {

class CFLUnknownPacketRequest : public CFLMessageRequest {
 public:
  CFLUnknownPacketRequest() : CFLMessageRequest(0) {}
  // URL with the name "invalidOperation", no body; 0.
  int Encode() override;
  int Decode(const char* text, int length) override;
};

}  // namespace tavix::net
