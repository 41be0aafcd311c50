// Cutting a byte stream into whole messages, whatever the split of the arriving bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/CFLStreamSplitter.h"
#include "tests/net/NetTestSupport.h"

namespace tavix::net {
namespace {

// Feeds the same stream cut at every position, both ends included, where one of the two parts is
// empty. Draining after each part checks that an incomplete message is held back and completed by
// the second.
TEST(StreamSplitterTest, EverySplitOfTwoGoldenMessagesGivesBothWhole) {
  const std::string first = test::Golden("cusavedata_hello.bin");
  const std::string second = test::Golden("op_cuLogin_request.bin");
  const std::string stream = first + second;
  for (size_t split = 0; split <= stream.size(); ++split) {
    CFLStreamSplitter s;
    std::vector<std::string> got;
    std::string m;
    s.Feed(stream.data(), split);
    while (s.Next(m) == 1) got.push_back(m);
    s.Feed(stream.data() + split, stream.size() - split);
    while (s.Next(m) == 1) got.push_back(m);
    ASSERT_EQ(got.size(), 2u) << split;
    EXPECT_EQ(got[0], first);
    EXPECT_EQ(got[1], second);
    // Nothing may be left over, or the next message would start with stray bytes.
    EXPECT_EQ(s.Pending(), 0u);
  }
}

TEST(StreamSplitterTest, BrokenStreamsAreRefused) {
  struct Case {
    std::string bytes;
    int result;
  };
  // -1 means the stream cannot be continued, 0 that more bytes are needed, and 1 that a message
  // was cut. A length of 5 with only abc present waits, while a head of over 3000 bytes without an
  // end is refused. No length at all means an empty body.
  const std::vector<Case> cases = {
      {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", -1},
      {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", -1},
      {"POST / HTTP/1.1\r\nContent-Length: 12x\r\n\r\n", -1},
      {"POST / HTTP/1.1\r\nContent-Length:\r\n\r\n", -1},
      {"POST / HTTP/1.1\r\nX: " + std::string(3000, 'x'), -1},
      {"POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nabc", 0},
      {"POST / HTTP/1.1\r\n\r\n", 1},
  };
  for (const Case& c : cases) {
    CFLStreamSplitter s(1 << 20);
    s.Feed(c.bytes.data(), c.bytes.size());
    std::string m;
    EXPECT_EQ(s.Next(m), c.result) << c.bytes.substr(0, 60);
  }
}

}  // namespace
}  // namespace tavix::net
