#pragma once
#include <string>

#include "net/CFLField.h"
#include "net/CFLMessageResponse.h"

namespace tavix::net {

// A response with the default reply body: the single element "useless".
class CFLDefaultReplyResponse : public CFLMessageResponse {
 public:
  int Encode() override;
  int Decode(const char* text, int length) override;
  void BindFields(CFLFieldBinder& binder) override;
  std::string CarriedKeys() const override { return "useless"; }

 protected:
  explicit CFLDefaultReplyResponse(int32_t operationId) : CFLMessageResponse(operationId) {}
};

}  // namespace tavix::net
