#pragma once
// Tells the replies of the LAN search apart: search replies (binary and text), login
// replies and address-change replies, each only in its own shape.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sdk/devproto/SearchPackets.h"

namespace tavix::lanscout {

class CSearchReplyParser {
 public:
  enum Kind { kIgnored = 0, kBinaryReply = 1, kLoginReply = 2, kModifyReply = 3, kTextReply = 4 };

  virtual ~CSearchReplyParser() = default;

  // One of Kind. A datagram whose length differs from 32 + body + tag, a search reply of
  // another body size or sub-code, and a login or modify reply with a body are ignored
  // (our own address-change request carries a body: it is never taken for a reply).
  int Parse(const uint8_t* data, size_t size);

  // Tag of the last accepted search reply (empty when it carried none).
  const std::vector<uint8_t>& currentTag() const { return currentTag_; }
  // Tag at the end of the last login or modify reply (empty when it carried none).
  const std::vector<uint8_t>& replyTag() const { return replyTag_; }
  const devproto::SearchReply& searchReply() const { return searchReply_; }
  int loginStatus() const { return loginStatus_; }
  int refusalReason() const { return refusalReason_; }
  int modifyResult() const { return modifyResult_; }

 private:
  std::vector<uint8_t> currentTag_;
  std::vector<uint8_t> replyTag_;
  devproto::SearchReply searchReply_;
  int loginStatus_ = -1;
  int refusalReason_ = -1;
  int modifyResult_ = -1;
};

}  // namespace tavix::lanscout
