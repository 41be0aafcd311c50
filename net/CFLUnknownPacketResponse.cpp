/*
 * Delegates both directions to shared codec helpers, passing this response as the message to
 * process.
 */
#include "net/CFLUnknownPacketResponse.h"

#include "net/CFLBodyCodec.h"

namespace tavix::net {

int CFLUnknownPacketResponse::Encode() { return PreparedBodyEncode(*this); }

int CFLUnknownPacketResponse::Decode(const char* text, int length) { return UnparsedDecode(*this, text, length); }

}  // namespace tavix::net
