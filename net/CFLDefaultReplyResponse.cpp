/*
 * Forwards the default reply's encoding and decoding to two shared codec functions and binds its
 * single text field, useless.
 */
#include "net/CFLDefaultReplyResponse.h"

#include "net/CFLBodyCodec.h"

namespace tavix::net {

int CFLDefaultReplyResponse::Encode() { return DefaultReplyEncode(*this); }

int CFLDefaultReplyResponse::Decode(const char* text, int length) { return DefaultReplyDecode(*this, text, length); }

void CFLDefaultReplyResponse::BindFields(CFLFieldBinder& binder) { binder.Text("useless", useless, 4); }

}  // namespace tavix::net
