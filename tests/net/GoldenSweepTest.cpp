// Every golden message decoded from every prefix: no prefix is read past its end, none is
// taken for more bytes than it holds, and only the whole message decodes completely.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/CFLCUSaveDataRequest.h"
#include "net/CFLOperationTable.h"
#include "net/HTTPRequest.h"
#include "net/HTTPResponse.h"
#include "tests/net/NetTestSupport.h"

namespace tavix::net {
namespace {

using test::Golden;

// Decodes a text with a fresh object; returns the decoder's result.
using Decoder = std::function<int(const char* text, int length)>;

template <class T>
Decoder HttpDecoder() {
  return [](const char* text, int length) {
    T m;
    return m.Decode(text, length);
  };
}

Decoder PlatformDecoder(bool request, const std::string& operation) {
  return [request, operation](const char* text, int length) {
    CFLMessage* m = request ? CFLCreateRequest(operation) : CFLCreateResponse(operation);
    if (m == nullptr) return -999;
    m->AddRef();
    const int result = m->Decode(text, length);
    m->Release();
    return result;
  };
}

struct GoldenCase {
  std::string file;
  Decoder decode;
};

std::vector<GoldenCase> GoldenCases() {
  return {
      {"http_post_empty.bin", HttpDecoder<HTTPRequest>()},
      {"rtsp_describe.bin", HttpDecoder<HTTPRequest>()},
      {"http_response_xml.bin", HttpDecoder<HTTPResponse>()},
      {"sip_response.bin", HttpDecoder<HTTPResponse>()},
      {"cfl_unknown_request.bin", PlatformDecoder(true, "noSuchOperation")},
      {"cusavedata_hello.bin", PlatformDecoder(true, "cuSaveData")},
  };
}

TEST(GoldenSweepTest, EveryPrefixOfEveryGoldenMessage) {
  for (const GoldenCase& c : GoldenCases()) {
    const std::string whole = Golden(c.file);
    ASSERT_FALSE(whole.empty()) << c.file;
    for (size_t n = 0; n <= whole.size(); ++n) {
      // A copy of exactly n bytes, so a read past the prefix is caught by the sanitizer.
      std::unique_ptr<char[]> prefix(new char[n == 0 ? 1 : n]);
      std::copy(whole.data(), whole.data() + n, prefix.get());
      const int result = c.decode(prefix.get(), static_cast<int>(n));
      ASSERT_LE(result, static_cast<int>(n)) << c.file << " prefix " << n;
      if (n < whole.size()) {
        EXPECT_NE(result, static_cast<int>(whole.size())) << c.file << " prefix " << n;
      } else {
        EXPECT_EQ(result, static_cast<int>(whole.size())) << c.file;
      }
    }
  }
}

TEST(GoldenSweepTest, IncompleteSaveDataIsReportedAsIncomplete) {
  const std::string whole = Golden("cusavedata_hello.bin");
  const size_t head = whole.find("\r\n\r\n") + 4;
  for (size_t n = head; n < whole.size(); ++n) {
    CFLCUSaveDataRequest m;
    EXPECT_EQ(m.Decode(whole.data(), static_cast<int>(n)), -2) << n;
  }
}

}  // namespace
}  // namespace tavix::net
