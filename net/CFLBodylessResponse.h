#pragma once
#include "net/CFLMessageResponse.h"

namespace tavix::net {

// A response sent without a body of its own: the sender prepares body, content type and
// length; decoding only checks that the message is whole (-2 while it is not).
class CFLBodylessResponse : public CFLMessageResponse {
 public:
  int Encode() override;
  int Decode(const char* text, int length) override;

 protected:
  explicit CFLBodylessResponse(int32_t operationId) : CFLMessageResponse(operationId) {}
};

}  // namespace tavix::net
