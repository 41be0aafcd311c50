// Feeds arbitrary datagrams to the LAN search's reply parser, one after another on the
// same parser (as its receive thread does), and reads every value it exposes.
//
// Input: a sequence of chunks, each [length low][length high][bytes...].
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "libs/lanscout/internal/CSearchReplyParser.h"

using tavix::lanscout::CSearchReplyParser;

namespace {

void Touch(const CSearchReplyParser& parser, int kind) {
  size_t sum = parser.currentTag().size() + parser.replyTag().size();
  switch (kind) {
    case CSearchReplyParser::kBinaryReply:
      sum += parser.searchReply().config.port() + parser.searchReply().config.name().size();
      break;
    case CSearchReplyParser::kTextReply:
      for (const std::string& field : parser.searchReply().fields) sum += field.size();
      break;
    case CSearchReplyParser::kLoginReply:
      sum += static_cast<size_t>(parser.loginStatus() + parser.refusalReason());
      break;
    case CSearchReplyParser::kModifyReply:
      sum += static_cast<size_t>(parser.modifyResult());
      break;
    case CSearchReplyParser::kIgnored:
      break;
    default:
      std::abort();  // no other kind exists
  }
  volatile size_t sink = sum;
  (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSearchReplyParser parser;
  // The whole input as one datagram first, then as chunks.
  Touch(parser, parser.Parse(data, size));
  size_t at = 0;
  while (at + 2 <= size) {
    const size_t length = static_cast<size_t>(data[at]) | (static_cast<size_t>(data[at + 1]) << 8);
    at += 2;
    const size_t take = length < size - at ? length : size - at;
    Touch(parser, parser.Parse(data + at, take));
    at += take;
  }
  return 0;
}
