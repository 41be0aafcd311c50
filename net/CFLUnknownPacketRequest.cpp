#include "net/CFLUnknownPacketRequest.h"

#include "net/CFLBodyCodec.h"

namespace tavix::net {

int CFLUnknownPacketRequest::Encode() {
  url = BuildUrl();
  HTTPCommon::Encode();
  return 0;
}

// Decoding is bounded by the length, so nothing is written behind the caller's text.
int CFLUnknownPacketRequest::Decode(const char* text, int length) { return UnparsedDecode(*this, text, length); }

}  // namespace tavix::net
