#pragma once
// A platform response whose body is a short XML document under <body>, written and read
// from the class's field list and a layout of element orders.
#include <string>

#include "net/CFLField.h"
#include "net/CFLMessageResponse.h"

namespace tavix::net {

enum CFLXmlFlags : unsigned {
  kXmlIncompleteMinusTwo = 1u << 0,  // a short body below 8192 bytes gives -2, not -1
};

struct CFLXmlLayout {
  const char* write;  // elements in write order
  const char* read;   // elements in read order; "name?" is optional
  unsigned flags;     // CFLXmlFlags
};

class CFLXmlResponse : public CFLMessageResponse {
 public:
  int Encode() override;
  int Decode(const char* text, int length) override;
  void BindFields(CFLFieldBinder& binder) override;
  std::string CarriedKeys() const override;

 protected:
  CFLXmlResponse(int32_t operationId, const CFLXmlLayout& layout);
  virtual void BindOwn(CFLFieldBinder&) {}

 private:
  const CFLXmlLayout& layout_;
};

}  // namespace tavix::net
