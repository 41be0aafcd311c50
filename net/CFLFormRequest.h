#pragma once
// A platform request whose body is a form, written and read from the class's field list
// and a layout of keys, orders and limits.
#include <string>

#include "net/CFLField.h"
#include "net/CFLMessageRequest.h"

namespace tavix::net {

enum CFLFormFlags : unsigned {
  kFormTrailingAmp = 1u << 0,  // every pair, the last included, is followed by "&"
  kFormUrlQuery = 1u << 1,     // the URL ends with "?" and an empty query
  kFormUselessOnly = 1u << 2,  // reads useless from the text after the body's first "="
};

struct CFLFormLayout {
  const char* write;          // keys in write order; "k~": left out when its text is empty
  const char* read;           // keys decoded; nullptr: the keys of write
  int workBuffer;             // bytes of the decoder's pair buffer
  unsigned flags;             // CFLFormFlags
  const char* resetOnDecode;  // keys set to 0 before the walk (nullptr: none)
};

class CFLFormRequest : public CFLMessageRequest {
 public:
  // The URL, the form body (rebuilt from the fields each time), content type 5; 0, or -1
  // when the body does not fit the message.
  int Encode() override;
  // Bytes consumed, or -1 for a message that cannot be parsed, is incomplete, or holds a
  // pair longer than any this operation can carry.
  int Decode(const char* text, int length) override;
  void BindFields(CFLFieldBinder& binder) override;
  std::string CarriedKeys() const override;

 protected:
  CFLFormRequest(int32_t operationId, const CFLFormLayout& layout);
  virtual void BindOwn(CFLFieldBinder&) {}
  const CFLFormLayout& Layout() const { return layout_; }

 private:
  const CFLFormLayout& layout_;
};

}  // namespace tavix::net
