// The HTTP stream splitter: messages cut by header end and Content-Length, bodies handed on
// in the pieces in which they arrive, damaged input skipped without losing what follows.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "net/HTTPPacketSplitter.h"
#include "net/NetDiagnostics.h"
#include "net/ParseHTTPMessage.h"
#include "tests/net/NetTestSupport.h"

namespace tavix::net {
namespace {

// One message as the listener saw it: its body pieces joined, and how it ended.
struct Seen {
  int sequence = -1;
  std::string body;
  // Set to 0 on both sides where a test does not care how a body was divided.
  int pieces = 0;
  // Taken from the first data call of a message. It is -1 when the body length is not known in
  // advance, and also when a message ends without any data call.
  int contentLength = -1;
  int status = -1;  // -1 while not complete
  // Compares the piece count as well, so tests that ignore it have to clear it first.
  bool operator==(const Seen&) const = default;
};

// GoogleTest finds this function by argument type and uses it in failure messages. Only the first
// 40 body bytes are printed, since some bodies here have 200000.
void PrintTo(const Seen& s, std::ostream* out) {
  *out << "{" << s.sequence << ", \"" << s.body.substr(0, 40) << "\" (" << s.body.size() << "), " << s.pieces << ", "
       << s.contentLength << ", " << s.status << "}";
}

class Recorder : public IHTTPStreamListener {
 public:
  int onStreamData(int32_t id, int sequence, const char* data, int length, int contentLength) override {
    EXPECT_EQ(id, 17);
    // A new entry starts when there is none, when the last one has completed, or when the sequence
    // changes. Two messages with the same sequence are therefore told apart by the completion
    // between them.
    if (seen.empty() || seen.back().status != -1 || seen.back().sequence != sequence) {
      seen.push_back(Seen{sequence, {}, 0, contentLength, -1});
    }
    seen.back().body.append(data, static_cast<size_t>(length));
    ++seen.back().pieces;
    return 0;
  }
  int onStreamComplete(int32_t id, int sequence, int status) override {
    EXPECT_EQ(id, 17);
    // An entry is opened here only when no data came first, as with a refused header. A message
    // with an empty body does not get here without an entry, because it first makes a data call of
    // length 0.
    if (seen.empty() || seen.back().status != -1 || seen.back().sequence != sequence) {
      seen.push_back(Seen{sequence, {}, 0, -1, -1});
    }
    seen.back().status = status;
    return 0;
  }
  std::vector<Seen> seen;
};

// Builds a response whose Content-Length matches its body. A negative cseq leaves that header out,
// and the splitter then reports sequence 0.
std::string Response(int status, const std::string& body, int cseq) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  if (cseq >= 0) text += "CSeq: " + std::to_string(cseq) + "\r\n";
  return text + "\r\n" + body;
}

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  // The first term alone repeats every 256 bytes. The second shifts it slowly, so a lost or
  // doubled block shows: byte 0 is 0, while byte 256 is (1792 + 1) & 0xff = 1.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return s;
}

class QuietDiagnostics {
 public:
  QuietDiagnostics() {
    // The sink holds a pointer to this object, so the destructor has to remove it before lines is
    // destroyed. Setting a sink replaces the previous one, so two of these objects must not
    // overlap.
    SetNetDiagnosticSink([this](const std::string& t) { lines.push_back(t); });
  }
  ~QuietDiagnostics() { SetNetDiagnosticSink(nullptr); }
  std::vector<std::string> lines;
};

// Feeds all pieces to a single splitter, so an unfinished message carries over from one piece to
// the next. Feed has to return 0 even for damaged messages, which are reported through the
// listener. The end of the stream is not signalled.
std::vector<Seen> FeedPieces(const std::vector<std::string>& pieces) {
  Recorder recorder;
  HTTPPacketSplitter splitter(17, &recorder);
  for (const std::string& p : pieces) EXPECT_EQ(splitter.Feed(p.data(), static_cast<int>(p.size())), 0);
  return recorder.seen;
}

// The last piece may be shorter: 10 bytes in pieces of 4 give 4, 4 and 2. The piece size must not
// be 0, or the loop would never advance, and empty input gives no pieces.
std::vector<std::string> Chop(const std::string& all, size_t piece) {
  std::vector<std::string> out;
  for (size_t i = 0; i < all.size(); i += piece) out.push_back(all.substr(i, piece));
  return out;
}

struct SplitCase {
  const char* name;
  std::vector<std::string> pieces;
  std::vector<Seen> expected;
  const char* diagnostic;  // nullptr: none
};

TEST(HttpSplitterTest, CutsTheStreamAsTabled) {
  const std::string big = Pattern(20000);
  // These 32773 bytes are more than the 8192 a message object holds as its body. The table expects
  // them in two data calls although they arrive in one feed.
  const std::string four = Pattern(4 * 8192 + 5);
  const std::string a = Response(200, "abc", 1);
  const std::string b = Response(404, "missing", 2);
  const std::string bigResponse = Response(200, big, 5);
  const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nCSeq: 8\r\n\r\n";
  // A refused header gives status 400 with no data call, and cutting resumes right behind its
  // blank line, so the message after it still arrives. Its sequence is still reported when a CSeq
  // was present, as 12 and 3 show, and is 0 otherwise. An expected piece count of 0 means that the
  // count is not checked.
  const std::vector<SplitCase> cases = {
      {"one piece", {Response(200, "0123456789", 4)}, {{4, "0123456789", 1, 10, 200}}, nullptr},
      {"empty body", {Response(204, "", 6)}, {{6, "", 1, 0, 204}}, nullptr},
      {"split header", {header.substr(0, 20), header.substr(20) + "body"}, {{8, "body", 1, 4, 200}}, nullptr},
      {"header cut at its blank line", {header.substr(0, header.size() - 2), header.substr(header.size() - 2) + "body"},
       {{8, "body", 1, 4, 200}}, nullptr},
      {"20000-byte body in pieces", Chop(bigResponse, 1000), {{5, big, 0, 20000, 200}}, nullptr},
      {"body end and next message in one piece",
       {bigResponse.substr(0, 15000), bigResponse.substr(15000) + a},
       {{5, big, 0, 20000, 200}, {1, "abc", 1, 3, 200}}, nullptr},
      {"body beyond the inline part in one piece", {Response(200, four, 3)}, {{3, four, 2, static_cast<int>(four.size()), 200}}, nullptr},
      {"two in one piece", {a + b}, {{1, "abc", 1, 3, 200}, {2, "missing", 1, 7, 404}}, nullptr},
      {"without CSeq", {Response(200, "x", -1)}, {{0, "x", 1, 1, 200}}, nullptr},
      {"a request completes with 200",
       {"POST http://127.0.0.1:1/a HTTP/1.1\r\nContent-Length: 2\r\nCSeq: 9\r\n\r\nhi"}, {{9, "hi", 1, 2, 200}}, nullptr},
      {"negative Content-Length is refused, the next message still arrives",
       {"HTTP/1.1 200 OK\r\nCSeq: 12\r\nContent-Length: -5\r\n\r\n" + a},
       {{12, "", 0, -1, 400}, {1, "abc", 1, 3, 200}}, "error packet, header cannot be decoded\n"},
      {"Content-Length beyond 32 bits is refused",
       {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n" + a},
       {{0, "", 0, -1, 400}, {1, "abc", 1, 3, 200}}, "error packet, header cannot be decoded\n"},
      {"no message start is skipped", {"HELLO there\r\nCSeq: 3\r\n\r\n" + a},
       {{3, "", 0, -1, 400}, {1, "abc", 1, 3, 200}}, "error packet, header cannot be decoded\n"},
  };
  for (const SplitCase& c : cases) {
    // Created anew for each case, so that lines from an earlier case cannot count for this one.
    QuietDiagnostics diagnostics;
    std::vector<Seen> seen = FeedPieces(c.pieces);
    // Piece counts are checked only where the case fixes them.
    for (size_t i = 0; i < seen.size() && i < c.expected.size(); ++i) {
      if (c.expected[i].pieces == 0) seen[i].pieces = 0;
    }
    // Compares the number of messages as well, so a missing or surplus one fails here although the
    // loop above stops at the shorter list.
    EXPECT_EQ(seen, c.expected) << c.name;
    if (c.diagnostic != nullptr) {
      // This has to stop the test, because front() on an empty vector is undefined.
      ASSERT_FALSE(diagnostics.lines.empty()) << c.name;
      EXPECT_EQ(diagnostics.lines.front(), c.diagnostic) << c.name;
    } else {
      EXPECT_TRUE(diagnostics.lines.empty()) << c.name;
    }
  }
}

TEST(HttpSplitterTest, EverySplitOfARecordedResponseGivesTheSameMessages) {
  const std::string recorded = test::Golden("http_picture_responses.bin");
  ASSERT_GT(recorded.size(), 100u);
  // The undivided feed is the reference for all the splits. It is checked against fixed values
  // first, as otherwise every split could agree on the same wrong result.
  const std::vector<Seen> whole = FeedPieces({recorded});
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_EQ(whole[0].sequence, 3);
  EXPECT_EQ(whole[0].body.size(), 40u);
  EXPECT_EQ(whole[0].status, 200);
  EXPECT_EQ(whole[1].sequence, 4);
  EXPECT_EQ(whole[1].body, "no such picture");
  EXPECT_EQ(whole[1].status, 404);
  // Both ends are included, so an empty piece is fed once before and once after the whole
  // recording and must change nothing.
  for (size_t first = 0; first <= recorded.size(); ++first) {
    std::vector<Seen> seen = FeedPieces({recorded.substr(0, first), recorded.substr(first)});
    // A split inside a body adds a data call, so the piece counts differ from the reference and
    // are cleared in both lists.
    for (Seen& s : seen) s.pieces = 0;
    std::vector<Seen> expected = whole;
    for (Seen& s : expected) s.pieces = 0;
    ASSERT_EQ(seen, expected) << "split at " << first;
  }
  // Byte by byte as well.
  std::vector<Seen> bytes = FeedPieces(Chop(recorded, 1));
  for (Seen& s : bytes) s.pieces = 0;
  for (Seen& s : const_cast<std::vector<Seen>&>(whole)) s.pieces = 0;
  EXPECT_EQ(bytes, whole);
}

TEST(HttpSplitterTest, WhatWouldOverflowTheBufferDropsTheOlderBytes) {
  QuietDiagnostics diagnostics;
  Recorder recorder;
  HTTPPacketSplitter splitter(17, &recorder);
  // Without a line end no header can be completed, so these bytes stay in the buffer.
  const std::string x(40000, 'x');
  const std::string y(25535, 'y');
  splitter.Feed(x.data(), static_cast<int>(x.size()));
  EXPECT_EQ(splitter.BufferedLength(), 40000);
  splitter.Feed(y.data(), static_cast<int>(y.size()) - 1);  // 65534 in all: kept
  EXPECT_EQ(splitter.BufferedLength(), 65534);
  splitter.Feed("yy", 2);  // 65536: the older bytes go
  EXPECT_EQ(splitter.BufferedLength(), 2);
  // The blank line turns the two remaining bytes into a header that is refused with 400. The
  // response behind it then arrives, which shows that the overflow did no lasting harm to the
  // stream.
  const std::string rest = "\r\n\r\n" + Response(200, "abc", 1);
  splitter.Feed(rest.data(), static_cast<int>(rest.size()));
  EXPECT_EQ(recorder.seen, (std::vector<Seen>{{0, "", 0, -1, 400}, {1, "abc", 1, 3, 200}}));
  EXPECT_EQ(splitter.BufferedLength(), 0);
}

TEST(HttpSplitterTest, OneFeedLargerThanTheBufferIsCutWhole) {
  // The body is about three times what the buffer can take, so it has to be handed on without
  // being collected there first, and the message behind it must still be found.
  const std::string body = Pattern(200000);
  const std::string stream = Response(200, body, 1) + Response(200, "tail", 2);
  const std::vector<Seen> seen = FeedPieces({stream});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].body, body);
  EXPECT_EQ(seen[0].status, 200);
  EXPECT_EQ(seen[1].body, "tail");
}

TEST(HttpSplitterTest, ResetForgetsAnUnfinishedMessage) {
  Recorder recorder;
  HTTPPacketSplitter splitter(17, &recorder);
  const std::string first = Response(200, Pattern(500), 1);
  // The header takes 48 bytes, so 252 of the 500 body bytes are fed and have already reached the
  // listener.
  splitter.Feed(first.data(), 300);
  ASSERT_TRUE(splitter.HasPending());
  // Without the reset, the 51 bytes of the next response would be taken for part of the 248 body
  // bytes still due.
  splitter.Reset();
  EXPECT_FALSE(splitter.HasPending());
  const std::string next = Response(200, "fresh", 2);
  splitter.Feed(next.data(), static_cast<int>(next.size()));
  ASSERT_EQ(recorder.seen.size(), 2u);
  EXPECT_EQ(recorder.seen[0].status, -1);  // never completed
  EXPECT_EQ(recorder.seen[1], (Seen{2, "fresh", 1, 5, 200}));
}

// Bodies framed by chunks or by the end of the stream; chunked streams that cannot be
// framed complete with 400 and break the stream.
TEST(HttpSplitterTest, ChunkedAndCloseDelimitedBodiesAreFramed) {
  struct Case {
    const char* name;
    std::string stream;
    // Finish is called only for these cases. It completes a body that runs to the end of the
    // stream, but not a chunked body that was cut off.
    bool finish;  // the stream ends after it
    std::vector<Seen> expected;
    bool broken;
  };
  const std::string a = Response(200, "abc", 1);
  // The capital letter is deliberate, since the coding name has to be matched without regard to
  // case.
  const std::string chunkedHead = "HTTP/1.1 200 OK\r\nCSeq: 4\r\nTransfer-Encoding: Chunked\r\n\r\n";
  // Chunk sizes are hexadecimal: A stands for ten bytes, and 80000000 is 2147483648, one above the
  // 31-bit maximum. Bytes that were framed before an error are still delivered, as "ab" shows, but
  // nothing after it is, so the response a is missing from those rows. Without length or chunks, a
  // response body swallows a as plain data, while a 204 or a request ends at its header.
  const std::vector<Case> cases = {
      {"chunks with extensions and a trailer, then the next message",
       chunkedHead + "3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\nX-T: 1\r\n\r\n" + a, false,
       {{4, "abc0123456789", 0, -1, 200}, {1, "abc", 0, 3, 200}}, false},
      {"bare line feeds", chunkedHead + "2\nhi\n0\n\n", false, {{4, "hi", 0, -1, 200}}, false},
      {"an unfinished chunked body never completes", chunkedHead + "5\r\nab", true, {{4, "ab", 0, -1, -1}}, false},
      {"a size that is no number", chunkedHead + "zz\r\nWRONG!\r\n0\r\n\r\n" + a, false, {{4, "", 0, -1, 400}}, true},
      {"a size above 31 bits", chunkedHead + "80000000\r\n" + a, false, {{4, "", 0, -1, 400}}, true},
      {"data longer than its size", chunkedHead + "2\r\nabc\r\n0\r\n\r\n", false, {{4, "ab", 0, -1, 400}}, true},
      {"chunked and a length",
       "HTTP/1.1 200 OK\r\nCSeq: 5\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", false,
       {{5, "", 0, -1, 400}}, true},
      {"a size line without end", chunkedHead + std::string(300, '1'), false, {{4, "", 0, -1, 400}}, true},
      {"no length: until the stream ends", "HTTP/1.1 200 OK\r\nCSeq: 6\r\n\r\npicture" + a, true,
       {{6, "picture" + a, 0, -1, 200}}, false},
      {"no length and no end", "HTTP/1.1 200 OK\r\nCSeq: 6\r\n\r\npicture", false, {{6, "picture", 0, -1, -1}}, false},
      {"204 without a length has no body", "HTTP/1.1 204 No\r\nCSeq: 7\r\n\r\n" + a, false,
       {{7, "", 0, 0, 204}, {1, "abc", 0, 3, 200}}, false},
      {"a request without a length has no body", "GET http://127.0.0.1:1/a HTTP/1.1\r\nCSeq: 8\r\n\r\n" + a, false,
       {{8, "", 0, 0, 200}, {1, "abc", 0, 3, 200}}, false},
  };
  for (const Case& c : cases) {
    // One feed, single bytes and pieces of five put the cuts inside size lines, data and trailers,
    // so the framing state has to survive between feeds.
    for (size_t piece : {c.stream.size(), size_t{1}, size_t{5}}) {
      QuietDiagnostics diagnostics;
      Recorder recorder;
      HTTPPacketSplitter splitter(17, &recorder);
      for (const std::string& p : Chop(c.stream, piece)) splitter.Feed(p.data(), static_cast<int>(p.size()));
      // Checked before Finish, so it reflects only the bytes that were fed.
      EXPECT_EQ(splitter.Broken(), c.broken) << c.name;
      if (c.finish) splitter.Finish();
      std::vector<Seen> seen = recorder.seen;
      for (Seen& s : seen) s.pieces = 0;
      EXPECT_EQ(seen, c.expected) << c.name << " in pieces of " << piece;
      // A broken stream must leave at least one diagnostic. The opposite is not required of
      // streams that stay intact.
      EXPECT_FALSE(c.broken && diagnostics.lines.empty()) << c.name;
    }
  }
}

TEST(HttpSplitterTest, ParseHTTPMessageTellsIncompleteFromMalformed) {
  struct Case {
    std::string text;
    HttpParseOutcome outcome;
    int consumed;
    uint32_t kind;  // 0: no message
  };
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n";
  // A message counts as found once its header is complete, even with 5 of 10 body bytes, so a
  // caller has to compare the lengths itself. Malformed text reports the bytes up to and including
  // the blank line, 17 + 4 = 21 for FETCH, which lets a caller go on with "more". Incomplete text
  // uses up nothing.
  const std::vector<Case> cases = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n", HttpParseOutcome::Incomplete, 0, 0},
      {head + "12345", HttpParseOutcome::Message, static_cast<int>(head.size()) + 5, kKindResponse},
      {head + "1234567890tail", HttpParseOutcome::Message, static_cast<int>(head.size()) + 10, kKindResponse},
      {"RTSP/1.0 200 OK\r\n\r\n", HttpParseOutcome::Message, 19, kKindResponse},
      {"GET /a HTTP/1.1\r\n\r\n", HttpParseOutcome::Message, 19, kKindRequest},
      {"FETCH /a HTTP/1.1\r\n\r\nmore", HttpParseOutcome::Malformed, 21, 0},
      {"\r\n\r\n", HttpParseOutcome::Malformed, 4, 0},
  };
  for (const Case& c : cases) {
    // No row expects -1, so the function has to write this value whatever the outcome.
    int consumed = -1;
    HttpParseOutcome outcome = HttpParseOutcome::Message;
    HTTPCommon* m = ParseHTTPMessage(c.text.data(), static_cast<int>(c.text.size()), &consumed, &outcome);
    EXPECT_EQ(outcome, c.outcome) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
    EXPECT_EQ(m == nullptr ? 0u : m->Kind(), c.kind) << c.text;
    if (m != nullptr) {
      // The message comes with one reference that belongs to the caller, so it must be released
      // here.
      EXPECT_EQ(m->RefCount(), 1);
      m->Release();
    }
  }
}

}  // namespace
}  // namespace tavix::net
