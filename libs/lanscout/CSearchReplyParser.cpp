/*
 * Sorts a datagram by its command and keeps the decoded values in members, where the caller reads
 * them after checking the returned kind; an ignored datagram leaves the earlier values in place.
 */
#include "libs/lanscout/internal/CSearchReplyParser.h"

#include "sdk/devproto/Protocol.h"

namespace tavix::lanscout {

using namespace devproto;

int CSearchReplyParser::Parse(const uint8_t* data, size_t size) {
  Result<SearchDatagram> datagram = ParseDatagram(data, size);
  if (!datagram) return kIgnored;
  const SearchDatagram& d = *datagram;
  switch (d.command()) {
    case cmd::kGetConfigReply: {
      Result<SearchReply> reply = DecodeSearchReply(d);
      if (!reply) return kIgnored;
      searchReply_ = std::move(*reply);
      currentTag_ = d.tag;
      return searchReply_.subCode == kSearchBinary ? kBinaryReply : kTextReply;
    }
    case cmd::kLoginReply:
      if (!d.body.empty()) return kIgnored;
      replyTag_ = d.tag;
      // Stored only for a nonzero status. After status 0 the reason of an earlier refusal remains,
      // so read it only together with a refusing status.
      if (d.header[8] != 0) refusalReason_ = d.header[9];
      loginStatus_ = d.header[8];
      return kLoginReply;
    case cmd::kSetConfig:
      if (!IsModifyReply(d)) return kIgnored;
      replyTag_ = d.tag;
      modifyResult_ = d.header[8];
      return kModifyReply;
    default:
      return kIgnored;
  }
}

}  // namespace tavix::lanscout
