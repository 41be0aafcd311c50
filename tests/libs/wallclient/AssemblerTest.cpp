// The receive-stream assembler over one table of chunkings, and the body cap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/wallclient/VornStreamAssembler.h"
#include "net/CFLClientUnitOperations.h"
#include "net/CFLUnknownPacketResponse.h"

namespace tavix::wallclient {
namespace {

struct Event {
  char kind;  // 'm' message, 'L' large message, 'e' stream error
  int32_t value;  // operation, or error code
  std::string body;
};

// Writes down each callback in order of arrival and accepts it with 0, so a test can compare the
// whole sequence afterwards.
class Recorder : public ICmdListener {
 public:
  int32_t OnMessage(int32_t, int32_t, net::CFLMessage* m) override {
    events.push_back({'m', m->operation, std::string()});
    return 0;
  }
  int32_t OnLargeMessage(int32_t, int32_t, net::CFLMessage* m, const char* body) override {
    // Copied by length during the callback, so the comparison later needs neither the message nor
    // a terminating NUL.
    events.push_back({'L', m->operation, std::string(body, static_cast<size_t>(m->Http().contentLength))});
    return 0;
  }
  int32_t OnStreamError(int32_t, int32_t, int32_t code) override {
    events.push_back({'e', code, std::string()});
    return 0;
  }
  std::vector<Event> events;
};

// Takes over a newly created message: callers do not touch it after this call. The encoded text is
// copied out before the Release, as it is read through the message.
std::string Encoded(net::CFLMessage* m) {
  m->AddRef();
  m->session = 5;
  m->id = 9;
  EXPECT_EQ(m->Encode(), 0);
  std::string text(m->Http().GetEncoded(), static_cast<size_t>(m->Http().GetEncodedLength()));
  m->Release();
  return text;
}

std::string LoginAnswer() {
  auto* r = new net::CFLCULoginResponse();
  r->id = 101;
  r->sessionkey = "k";
  r->addr = "127.0.0.1";
  r->expires = 30;
  return Encoded(r);
}

std::string HeartbeatAnswer() { return Encoded(new net::CFLCUHeartBeatResponse()); }

// The head of a cuStartMatrix answer announcing a body of the given length.
std::string LargeHead(int32_t length) {
  // Only the head is produced, although it announces a body. Tests append that many bytes
  // themselves, or leave them out.
  auto* r = new net::CFLUnknownPacketResponse();
  r->operation = 90;
  r->contentType = net::kContentOctetStream;
  r->contentLength = length;
  return Encoded(r);
}

// Repeats a to z, so index 26 is 'a' again. A lost or doubled piece shows in the comparison unless
// its size is a multiple of 26.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

// Gives for example "m41 m43 "; the space after the last event is part of the expected texts.
std::string Events(const std::vector<Event>& events) {
  std::string out;
  for (const Event& e : events) out += std::string(1, e.kind) + std::to_string(e.value) + " ";
  return out;
}

// The last piece may be shorter, and an empty text gives no pieces.
std::vector<std::string> Chunks(const std::string& all, size_t size) {
  std::vector<std::string> out;
  for (size_t at = 0; at < all.size(); at += size) out.push_back(all.substr(at, size));
  return out;
}

struct Case {
  const char* name;
  std::vector<std::string> chunks;
  std::string expected;  // the event sequence
  // False only for the byte-by-byte row, where errors are left out of the comparison.
  bool withErrors;       // stream errors are part of it
};

TEST(VornStreamAssemblerTest, TableOfChunkings) {
  const std::string login = LoginAnswer();
  const std::string beat = HeartbeatAnswer();
  // Just past the blank line. The assertion after it makes sure that a body follows, so the second
  // chunk of the split case is not empty.
  const size_t headEnd = login.find("\r\n\r\n") + 4;
  ASSERT_GT(login.size(), headEnd);
  const std::string large = LargeHead(10000) + Pattern(10000) + beat;
  std::vector<std::string> noise = Chunks(std::string(70000, 'x'), 10000);

  // By these rows a chunk that leaves a message incomplete gives e1, except while a large body is
  // being collected. The noise comes in seven chunks: six give e1, the seventh overflows the
  // buffer with e2 and, as the new start, gives e1 again.
  const std::vector<Case> cases = {
      {"two messages in one chunk", {login + beat}, "m41 m43 ", true},
      {"head and body apart", {login.substr(0, headEnd), login.substr(headEnd)}, "e1 m41 ", true},
      {"byte by byte", Chunks(beat, 1), "m43 ", false},
      {"large body in 4000-byte chunks, then a short message", Chunks(large, 4000), "L90 m43 ", true},
      {"70000 bytes without boundary", noise, "e1 e1 e1 e1 e1 e1 e2 e1 ", true},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    VornStreamAssembler assembler(&recorder);
    // Feed gives 0 even when it reports e1 or e2: the stream goes on after those.
    for (const std::string& chunk : c.chunks) EXPECT_EQ(assembler.Feed(chunk.data(), static_cast<int>(chunk.size())), 0) << c.name;
    std::vector<Event> delivered;
    for (const Event& e : recorder.events) {
      if (e.kind != 'e' || c.withErrors) delivered.push_back(e);
    }
    EXPECT_EQ(Events(delivered), c.expected) << c.name;
    for (const Event& e : recorder.events) {
      if (e.kind == 'L') {
        EXPECT_EQ(e.body, Pattern(10000)) << c.name;
      }
    }
  }
}

// The first six chunks, 60000 bytes, are discarded at the overflow and the seventh is kept, hence
// 10000 bytes used and not 0.
TEST(VornStreamAssemblerTest, OverflowRestartsWithTheSeventhChunk) {
  Recorder recorder;
  VornStreamAssembler assembler(&recorder);
  const std::string chunk(10000, 'x');
  for (int i = 0; i < 7; ++i) assembler.Feed(chunk.data(), static_cast<int>(chunk.size()));
  EXPECT_EQ(assembler.Used(), 10000);
}

TEST(VornStreamAssemblerTest, LargeBufferGrowsToTheContentLength) {
  Recorder recorder;
  VornStreamAssembler assembler(&recorder);
  const std::string text = LargeHead(3000000) + Pattern(3000000);
  for (const std::string& c : Chunks(text, 49152)) assembler.Feed(c.data(), static_cast<int>(c.size()));
  EXPECT_EQ(assembler.LargeCapacity(), 3000000u);
  // Fatal on a mismatch, because the next line indexes the first event. The capacity above equals
  // the body alone, without the head.
  ASSERT_EQ(Events(recorder.events), "L90 ");
  EXPECT_EQ(recorder.events[0].body, Pattern(3000000));
}

TEST(VornStreamAssemblerTest, ALyingLengthAboveTheCapBreaksTheStream) {
  Recorder recorder;
  VornStreamAssembler assembler(&recorder);
  // One byte above the cap, and no body follows: the head alone must break the stream, before a
  // buffer of the announced size is set aside.
  const std::string head = LargeHead(VornStreamAssembler::kMaxBody + 1);
  EXPECT_EQ(assembler.Feed(head.data(), static_cast<int>(head.size())), -1);
  EXPECT_EQ(Events(recorder.events), "e3 ");
  EXPECT_TRUE(assembler.Broken());
  EXPECT_LE(assembler.LargeCapacity(), static_cast<size_t>(VornStreamAssembler::kInitialLargeCapacity));
  // Even a correct message is refused after the break, and it adds no event.
  const std::string beat = HeartbeatAnswer();
  EXPECT_EQ(assembler.Feed(beat.data(), static_cast<int>(beat.size())), -1);
  EXPECT_EQ(recorder.events.size(), 1u);
}

TEST(VornStreamAssemblerTest, AWholeMessageItsClassRefusesIsSteppedPast) {
  // A login answer without its required elements is not delivered; the next one is.
  const std::string bad =
      "HTTP/1.1 200 OK\r\nCFL_Asynch:version=1.0.0.0&operation=cuLogin&session=1&sequence=1&unit=VMS&id=1\r\n"
      "Content-Type: text/xml\r\nContent-Length: 13\r\n\r\n<body></body>";
  // The refused body is exactly 13 bytes, as its Content-Length says, so the assembler can find
  // where the next message starts.
  const std::string text = bad + HeartbeatAnswer();
  Recorder recorder;
  VornStreamAssembler assembler(&recorder);
  assembler.Feed(text.data(), static_cast<int>(text.size()));
  EXPECT_EQ(Events(recorder.events), "e1 m43 ");
}

}  // namespace
}  // namespace tavix::wallclient
