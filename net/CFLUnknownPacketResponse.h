#pragma once
// A response whose operation name is not in the table.
#include "net/CFLMessageResponse.h"

namespace tavix::net {

class CFLUnknownPacketResponse : public CFLMessageResponse {
 public:
  CFLUnknownPacketResponse() : CFLMessageResponse(0) {}
  int Encode() override;
  int Decode(const char* text, int length) override;
};

}  // namespace tavix::net
