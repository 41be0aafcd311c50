#include "net/CFLBodylessResponse.h"

#include "net/CFLBodyCodec.h"

namespace tavix::net {

int CFLBodylessResponse::Encode() { return PreparedBodyEncode(*this); }

int CFLBodylessResponse::Decode(const char* text, int length) { return UnparsedDecode(*this, text, length); }

}  // namespace tavix::net
