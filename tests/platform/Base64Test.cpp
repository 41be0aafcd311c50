// The strict base64 shared by sealed texts and the JSON helper: one spelling per byte
// string, every other text refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Base64.h"

namespace tavix::platform {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Base64, KnownSpellingsBothWays) {
  const struct {
    std::string bytes, text;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
               {std::string("\0\xff\xfe", 3), "AP/+"}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = Bytes(c.bytes);
    EXPECT_EQ(EncodeBase64(bytes.data(), bytes.size()), c.text);
    std::vector<uint8_t> back;
    EXPECT_TRUE(DecodeBase64(c.text, back)) << c.text;
    EXPECT_EQ(back, bytes) << c.text;
  }
}

TEST(Base64, RefusesEveryOtherSpelling) {
  for (const char* text : {"Zg=", "Zg", "Z===", "Zh==", "Zm9=", "Zg==Zm9v", "Zm=v", "Zm9v\n", "Zm 9", "Zm-v"}) {
    std::vector<uint8_t> out;
    EXPECT_FALSE(DecodeBase64(text, out)) << text;
  }
}

}  // namespace
}  // namespace tavix::platform
