// HTTP, RTSP and SIP text messages: encoding, decoding, limits and golden texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/HTTPRequest.h"
#include "net/HTTPResponse.h"
#include "net/HttpText.h"
#include "tests/net/NetTestSupport.h"

namespace tavix::net {
namespace {

using test::Golden;

// Runs Encode first, since the pointer and the length read below describe its result. The string
// is built from both, so a zero byte in the text would not cut it short.
std::string Encoded(HTTPCommon& m) {
  m.Encode();
  return std::string(m.GetEncoded(), static_cast<size_t>(m.GetEncodedLength()));
}

TEST(HttpMessageTest, GoldenRequestsAndResponsesEncodeExactly) {
  HTTPRequest post;
  post.method = kMethodPost;
  post.url = "/path";
  EXPECT_EQ(Encoded(post), Golden("http_post_empty.bin"));

  // No protocol is set here, yet the same golden file must decode as kProtocolRtsp in the next
  // test, so a start line written as HTTP would fail.
  HTTPRequest describe;
  describe.method = kMethodDescribe;
  describe.url = "rtsp://127.0.0.1/x";
  describe.SetHeader(HttpHeader::CSeq, "2");
  describe.SetHeader(HttpHeader::Accept, "application/sdp");
  EXPECT_EQ(Encoded(describe), Golden("rtsp_describe.bin"));

  HTTPResponse xml;
  xml.contentType = kContentXml;
  xml.SetBody("<a/>", 4);
  EXPECT_EQ(Encoded(xml), Golden("http_response_xml.bin"));

  HTTPResponse sip;
  sip.protocol = kProtocolSip;
  sip.status = 486;
  sip.reason = "Busy Here";
  sip.SetHeader(HttpHeader::From, "alice");
  sip.SetHeader(HttpHeader::To, "bob");
  sip.SetHeader(HttpHeader::CallId, "77");
  sip.maxForwards = 70;
  EXPECT_EQ(Encoded(sip), Golden("sip_response.bin"));
}

TEST(HttpMessageTest, GoldenMessagesDecodeToTheirFields) {
  const std::string describeText = Golden("rtsp_describe.bin");
  HTTPRequest describe;
  // Decode returns the number of bytes it used. Comparing that with the file size shows that
  // nothing was left over.
  EXPECT_EQ(describe.Decode(describeText.data(), static_cast<int>(describeText.size())),
            static_cast<int>(describeText.size()));
  EXPECT_EQ(describe.method, kMethodDescribe);
  EXPECT_EQ(describe.protocol, kProtocolRtsp);
  EXPECT_EQ(describe.url, "rtsp://127.0.0.1/x");
  EXPECT_EQ(describe.Header(HttpHeader::CSeq), "2");
  EXPECT_EQ(describe.Header(HttpHeader::Accept), "application/sdp");

  const std::string sipText = Golden("sip_response.bin");
  HTTPResponse sip;
  EXPECT_EQ(sip.Decode(sipText.data(), static_cast<int>(sipText.size())), static_cast<int>(sipText.size()));
  EXPECT_EQ(sip.protocol, kProtocolSip);
  EXPECT_EQ(sip.status, 486);
  EXPECT_EQ(sip.reason, "Busy Here");
  EXPECT_EQ(sip.maxForwards, 70);
  EXPECT_EQ(sip.Header(HttpHeader::CallId), "77");

  const std::string xmlText = Golden("http_response_xml.bin");
  HTTPResponse xml;
  EXPECT_EQ(xml.Decode(xmlText.data(), static_cast<int>(xmlText.size())), static_cast<int>(xmlText.size()));
  EXPECT_EQ(xml.contentType, kContentXml);
  // The length is given because the body is raw bytes and nothing here relies on a terminator
  // behind it.
  EXPECT_EQ(std::string(xml.GetBody(), 4), "<a/>");
}

TEST(HttpMessageTest, MethodsAreRecognisedByTheirWholeName) {
  struct Case {
    const char* line;
    int result;
    int32_t method;
    uint32_t protocol;
  };
  // GET_PARAMETER and POSTED begin with the names of other methods, so matching by prefix would
  // take them for GET and POST. DELETE is accepted without a method of its own and gives
  // kMethodNoStartLine, while FETCH is refused with -101. The protocol is filled in even for the
  // refused lines.
  const std::vector<Case> cases = {
      {"GET_PARAMETER rtsp://x RTSP/1.0", 0, kMethodGetParameter, kProtocolRtsp},
      {"REGISTER sip:x SIP/2.0", 0, kMethodRegister, kProtocolSip},
      {"GET /x HTTP/1.1", 0, kMethodGet, kProtocolHttp},
      {"OPTIONS * RTSP/1.0", 0, kMethodOptions, kProtocolRtsp},
      {"DELETE /x HTTP/1.1", 0, kMethodNoStartLine, kProtocolHttp},
      {"FETCH /x HTTP/1.1", -101, kMethodUnknown, kProtocolHttp},
      {"POSTED /x HTTP/1.1", -101, kMethodUnknown, kProtocolHttp},
  };
  for (const Case& c : cases) {
    HTTPRequest r;
    // The blank line closes the header block, so the same text can serve both ParseHead and
    // Decode.
    const std::string text = std::string(c.line) + "\r\n\r\n";
    EXPECT_EQ(r.ParseHead(text), c.result) << c.line;
    EXPECT_EQ(r.method, c.method) << c.line;
    EXPECT_EQ(r.protocol, c.protocol) << c.line;
    // Decode does not pass on the -101 of ParseHead but returns -1. An accepted line has no body,
    // so the whole text is used up.
    EXPECT_EQ(r.Decode(text.data(), static_cast<int>(text.size())), c.result == 0 ? static_cast<int>(text.size()) : -1);
  }
}

TEST(HttpMessageTest, DecodeResultsForShortLyingAndOddTexts) {
  // result: a negative code, or kWhole for "end of header block + bodyBytes".
  constexpr int kWhole = 1;
  struct Case {
    std::string text;
    int result;
    int bodyBytes;
    int32_t contentLength;
  };
  const std::string head = "POST /x HTTP/1.1\r\n";
  // The code -100 means that there is no complete header block: empty text, no blank line, or a
  // blank line before anything else. The code -1 means a number that was refused. 2147483647 is
  // the largest length accepted and 2147483648 the first one refused; 4294967296 would turn into 0
  // if it were cut to 32 bits.
  const std::vector<Case> cases = {
      {"", -100, 0, 0},
      {"\r\n\r\nPOST /x HTTP/1.1", -100, 0, 0},
      {head + "Content-Length: 3\r\n", -100, 0, 3},
      // Only 5 of 20 announced bytes arrived: stored as far as they go.
      {head + "Content-Length: 20\r\n\r\nhello", kWhole, 5, 20},
      // A lower-case name is not the content length: no body is read.
      {head + "content-length: 5\r\n\r\nhello", kWhole, 0, 0},
      {head + "Content-Length: 12ab\r\n\r\n0123456789ab", kWhole, 12, 12},
      // Out-of-range numeric fields are refused, never wrapped.
      {head + "Content-Length: 4294967296\r\n\r\n", -1, 0, 0},
      {head + "Content-Length: 2147483648\r\n\r\n", -1, 0, 0},
      {head + "Content-Length: -5\r\n\r\n", -1, 0, 0},
      {head + "Max-Forwards: 99999999999\r\n\r\n", -1, 0, 0},
      {head + "Content-Length: 2147483647\r\n\r\nab", kWhole, 2, 2147483647},
  };
  for (const Case& c : cases) {
    HTTPRequest r;
    // For the row that announces 20 bytes, the blank line is found at 36, so the result is 36 + 4
    // + 5 = 45, counting the five bytes that arrived and not the 20 announced.
    const int expected =
        c.result == kWhole ? static_cast<int>(c.text.find("\r\n\r\n")) + 4 + c.bodyBytes : c.result;
    EXPECT_EQ(r.Decode(c.text.data(), static_cast<int>(c.text.size())), expected) << c.text;
    // After a negative result the fields are not compared, so the last two columns of those rows
    // have no effect.
    if (c.result == kWhole) {
      EXPECT_EQ(r.contentLength, c.contentLength) << c.text;
      EXPECT_EQ(r.GetBodyLength(), c.bodyBytes) << c.text;
    }
  }
}

TEST(HttpMessageTest, ValuesAreCutToTheirFieldsAndBodiesToTheLimit) {
  HTTPRequest r;
  const std::string date(100, 'd');
  // The rate has blanks on both sides of its value. They must go before the cut: three bytes taken
  // from the untrimmed value would give two blanks and "1" instead of "123".
  const std::string text = "GET /x HTTP/1.1\r\nDate: " + date + "\r\nx-Accept-Dynamic-Rate:  12345 \r\n\r\n";
  ASSERT_GT(r.Decode(text.data(), static_cast<int>(text.size())), 0);
  EXPECT_EQ(r.Header(HttpHeader::Date), std::string(63, 'd'));
  EXPECT_EQ(r.Header(HttpHeader::XAcceptDynamicRate), "123");

  // A cut never splits a UTF-8 sequence.
  HTTPRequest u;
  // One byte plus a two-byte character fills the three bytes of this field exactly, so nothing is
  // cut.
  u.SetHeader(HttpHeader::XAcceptDynamicRate, "a\xC3\xA9");
  EXPECT_EQ(u.Header(HttpHeader::XAcceptDynamicRate), "a\xC3\xA9");
  // These are four bytes. Keeping three would leave the first half of the last character, so the
  // whole character is dropped and "ab" remains.
  u.SetHeader(HttpHeader::XAcceptDynamicRate, "ab\xC3\xA9");
  EXPECT_EQ(u.Header(HttpHeader::XAcceptDynamicRate), "ab");

  HTTPResponse big;
  // One byte more than the 8192 that SetBody accepts. A null pointer with a length has its own
  // code, -2.
  std::string body(8193, 'b');
  EXPECT_EQ(big.SetBody(body.data(), 8193), -1);
  EXPECT_EQ(big.SetBody(nullptr, 3), -2);
  EXPECT_EQ(big.SetBody(body.data(), 8192), 0);
  big.contentLength = 8192;
  big.Encode();
  // The encoder never reports bytes it does not hold: the body is sent separately.
  EXPECT_FALSE(big.IsBodyInSendBuffer());
  EXPECT_EQ(big.GetEncodedLength(), big.GetHeaderLength());
  EXPECT_LE(big.GetEncodedLength(), HTTPCommon::kSendBufferSize);
  // The header still announces all 8192 bytes although the encoded text ends at the blank line, so
  // the sender has to add the body itself.
  const std::string head(big.GetEncoded(), static_cast<size_t>(big.GetEncodedLength()));
  EXPECT_EQ(head, "HTTP/1.1 200 OK\r\nContent-Length: 8192\r\n\r\n");
}

TEST(HttpMessageTest, EncodeAndDecodeRoundTripEveryHeader) {
  HTTPRequest out;
  out.method = kMethodSetup;
  out.url = "rtsp://127.0.0.1:554/a";
  // Running up to Count takes in headers added to the enum later. Each value differs, so two
  // swapped fields would show. The values must stay short: XAcceptDynamicRate keeps three bytes,
  // enough for "v99" but not for "v100".
  for (int i = 0; i < static_cast<int>(HttpHeader::Count); ++i) {
    out.SetHeader(static_cast<HttpHeader>(i), "v" + std::to_string(i));
  }
  out.maxForwards = 3;
  out.bandwidth = 4;
  out.blocksize = 5;
  out.token = 6;
  // A type that is not among the known ones must come back as contentType -1 with its text
  // preserved.
  out.contentTypeText = "application/x-other";
  out.SetBody("xyz", 3);
  out.Encode();
  // The decoder below reads header and body from one buffer, so the test cannot go on if the body
  // was left out of it.
  ASSERT_TRUE(out.IsBodyInSendBuffer());

  HTTPRequest in;
  EXPECT_EQ(in.Decode(out.GetEncoded(), out.GetEncodedLength()), out.GetEncodedLength());
  for (int i = 0; i < static_cast<int>(HttpHeader::Count); ++i) {
    EXPECT_EQ(in.Header(static_cast<HttpHeader>(i)), "v" + std::to_string(i)) << HTTPCommon::HeaderName(static_cast<HttpHeader>(i));
  }
  EXPECT_EQ(in.maxForwards, 3);
  EXPECT_EQ(in.bandwidth, 4);
  EXPECT_EQ(in.blocksize, 5);
  EXPECT_EQ(in.token, 6);
  EXPECT_EQ(in.contentType, -1);
  EXPECT_EQ(in.contentTypeText, "application/x-other");
  EXPECT_EQ(in.contentLength, 3);
  EXPECT_EQ(in.method, kMethodSetup);
  EXPECT_EQ(in.url, "rtsp://127.0.0.1:554/a");
}

TEST(HttpMessageTest, UnsignedConversionFollowsTheStandardRules) {
  struct Case {
    const char* text;
    uint32_t value;
  };
  // Unlike the decoder's numeric fields, this conversion refuses nothing. It skips leading blanks,
  // stops at the first character that is no digit and gives 0 when there is none. Values too large
  // end at 4294967295, and -1 wraps to that same number.
  const std::vector<Case> cases = {
      {"12ab", 12}, {"", 0}, {"x", 0}, {"  +7", 7}, {"-1", 4294967295u},
      {"4294967295", 4294967295u}, {"99999999999", 4294967295u}, {"-99999999999", 4294967295u}, {" \t42", 42},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseUnsigned32(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace tavix::net

#include "net/ByteBuffer.h"

namespace tavix::net {
namespace {

// A request must be smaller than the free room, not equal to it, which leaves a byte for the
// terminator. With 7 of 8 bytes used, one more character would take that byte, so the buffer grows
// first.
TEST(ByteBufferTest, GrowsByItsStepAndStaysTerminated) {
  ByteBuffer b(8);
  b.Reserve(3);
  EXPECT_EQ(b.Capacity(), 8u);
  b.Reserve(3);  // 3 is less than the free room: nothing happens
  EXPECT_EQ(b.Capacity(), 8u);
  b.Append("abcdefg");
  EXPECT_EQ(b.Capacity(), 8u);  // 7 is less than the 8 free bytes
  b.Append("h");
  EXPECT_EQ(b.Capacity(), 16u);  // 1 is not less than the 1 free byte: one step
  // Eight of 16 bytes are free, too few for 20, so the capacity becomes 16 + 8 + 20 = 44.
  b.Append(std::string(20, 'x'));
  EXPECT_EQ(b.Capacity(), 44u);  // step plus the request
  EXPECT_EQ(b.Text(), "abcdefgh" + std::string(20, 'x'));
  // Free clears the growth step too, so the buffer does not return to the state in which it was
  // constructed.
  b.Free();
  EXPECT_EQ(b.Capacity(), 0u);
  EXPECT_EQ(b.GrowthStep(), 0u);
  EXPECT_EQ(b.Text(), "");
}

}  // namespace
}  // namespace tavix::net
