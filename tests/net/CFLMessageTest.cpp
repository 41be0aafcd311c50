// Platform message base: the "CFL_Asynch" line, unit and operation names, default bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/CFLBodyCodec.h"
#include "net/CFLMessageResponse.h"
#include "net/CFLOperationTable.h"
#include "net/CFLUnknownPacketRequest.h"
#include "net/CFLUnknownPacketResponse.h"
#include "net/NetDiagnostics.h"
#include "tests/net/NetTestSupport.h"

namespace tavix::net {
namespace {

using test::Golden;

// A response with the default reply body, for the base's codec.
class DefaultReply : public CFLMessageResponse {
 public:
  // The operation id goes straight to the base, so a test can start from 0 and know that any other
  // id after Decode came from the text.
  explicit DefaultReply(int32_t op) : CFLMessageResponse(op) {}
  int Encode() override { return DefaultReplyEncode(*this); }
  int Decode(const char* text, int length) override { return DefaultReplyDecode(*this, text, length); }
};

// The defaults describe a message the line has not changed, which is why refused rows can expect
// `{}`. The case rows fill the members by position, so reordering them would change the meaning of
// those rows.
struct Fields {
  std::string version = "1.0.0.0";
  int32_t unit = 0;
  int32_t operation = 0;
  uint32_t session = 0;
  uint32_t sequence = 0;
  uint32_t id = 0;
};

void ExpectFields(const CFLMessage& m, const Fields& f, const std::string& what) {
  EXPECT_EQ(m.version, f.version) << what;
  EXPECT_EQ(m.unit, f.unit) << what;
  EXPECT_EQ(m.operation, f.operation) << what;
  EXPECT_EQ(m.session, f.session) << what;
  EXPECT_EQ(m.sequence, f.sequence) << what;
  EXPECT_EQ(m.id, f.id) << what;
}

// Each row parses one header line and checks both the result and the six fields. Items with an
// unknown key, an unknown name or no "=" are passed over, but an empty item ends the walk: in
// "session=1&&sequence=2&id=3" only session is set, and sequence and id stay 0. A repeated key
// takes its last value, and names match by exact case.
TEST(CFLMessageTest, AsynchLineItemsFollowTheWalkRules) {
  struct Case {
    std::string line;
    int result;
    Fields expected;
  };
  const std::vector<Case> cases = {
      {"CFL_Asynch:unit=MTS&session=7", 0, {"1.0.0.0", 2, 0, 7, 0, 0}},
      {"CFL_Asynch:sequence=12x&session=", 0, {"1.0.0.0", 0, 0, 0, 12, 0}},
      {"CFL_Asynch:operation=noSuchOperation&id=3", 0, {"1.0.0.0", 0, 0, 0, 0, 3}},
      {"CFL_Asynch:operation=cuSaveData", 0, {"1.0.0.0", 0, 86, 0, 0, 0}},
      {"CFL_Asynch:operation=cusavedata", 0, {"1.0.0.0", 0, 0, 0, 0, 0}},
      {"CFL_Asynch:version=12345678901234567890", 0, {"123456789012345", 0, 0, 0, 0, 0}},
      {"CFL_Asynch:session=1&&sequence=2&id=3", 0, {"1.0.0.0", 0, 0, 1, 0, 0}},
      {"CFL_Asynch:&session=1", 0, {}},
      {"CFL_Asynch", -1, {}},
      {":CFL_Asynch=1", -1, {}},
      {"X-Other: session=5", -1, {}},
      {"CFL_Asynch: session = 9 & unit = OP_CLIENT & id=1&id=2", 0, {"1.0.0.0", 7, 0, 9, 0, 2}},
      {"CFL_Asynch:session&id=4&unit=SS", 0, {"1.0.0.0", 1, 0, 0, 0, 4}},
      {"CFL_Asynch:session=-1", 0, {"1.0.0.0", 0, 0, 4294967295u, 0, 0}},
      {"CFL_Asynch:" + std::string(300, 'k') + "=1&id=5", 0, {"1.0.0.0", 0, 0, 0, 0, 5}},
  };
  for (const Case& c : cases) {
    CFLUnknownPacketRequest m;
    // Starts from 0, so rows that name no known operation can expect 0 whatever the constructor
    // left there.
    m.operation = 0;
    EXPECT_EQ(m.ParseAsynchHeader(c.line), c.result) << c.line;
    // Runs for refused lines as well, which shows that a result of -1 leaves the fields at their
    // defaults.
    ExpectFields(m, c.expected, c.line);
  }
}

// Name and number do not map back and forth in full: 0 and 9 both give "UnKnown", and a name in
// the wrong case gives 0 rather than an error.
TEST(CFLMessageTest, UnitAndOperationNames) {
  EXPECT_STREQ(CFLUnitToName(9), "UnKnown");
  EXPECT_STREQ(CFLUnitToName(0), "UnKnown");
  EXPECT_STREQ(CFLUnitToName(7), "OP_CLIENT");
  EXPECT_EQ(CFLUnitFromName("WEB"), 5);
  EXPECT_EQ(CFLUnitFromName("web"), 0);
  EXPECT_EQ(CFLOperationFromName("cuSaveData"), 86);
  EXPECT_EQ(CFLOperationFromName("CUSAVEDATA"), 0);
  EXPECT_STREQ(CFLOperationToName(73), "invalidOperation");
  EXPECT_STREQ(CFLOperationToName(115), "cuControlOut");
  // Pins the table size. Adding or removing an operation row means changing this number and the
  // same one in CatalogueTest.cpp.
  EXPECT_EQ(CFLOperationRowCount(), 110u);
}

TEST(CFLMessageTest, UnknownPacketRequestMatchesGoldenAndReadsBack) {
  // Messages start with a reference count of 0, so AddRef makes the test the holder and the
  // Release at the end frees the object.
  auto* m = new CFLUnknownPacketRequest();
  m->AddRef();
  m->serverAddress = "127.0.0.1";
  m->serverPort = 8000;
  m->unit = 9;  // written as UnKnown
  EXPECT_EQ(m->Encode(), 0);
  const std::string golden = Golden("cfl_unknown_request.bin");
  // The string is built from pointer and length, so all encoded bytes are compared and a zero byte
  // would not cut the check short.
  EXPECT_EQ(std::string(m->GetEncoded(), static_cast<size_t>(m->GetEncodedLength())), golden);

  auto* in = new CFLUnknownPacketRequest();
  in->AddRef();
  // Planted so that the 0 expected below proves Decode overwrote the field instead of leaving it
  // alone.
  in->session = 99;
  EXPECT_EQ(in->Decode(golden.data(), static_cast<int>(golden.size())), static_cast<int>(golden.size()));
  EXPECT_EQ(in->url, "http://127.0.0.1:8000/invalidOperation");
  EXPECT_EQ(in->session, 0u);
  EXPECT_EQ(in->operation, 0);
  m->Release();
  in->Release();
}

TEST(CFLMessageTest, DefaultReplyMatchesGoldenAndDecodes) {
  DefaultReply out(86);
  out.session = 5;
  out.sequence = 6;
  out.unit = kUnitMTS;
  out.id = 7;
  out.useless = "ok";
  ASSERT_EQ(out.Encode(), 0);
  const std::string golden = Golden("cusavedata_response.bin");
  EXPECT_EQ(std::string(out.GetEncoded(), static_cast<size_t>(out.GetEncodedLength())), golden);

  // Built with operation 0, so the 86 checked below can only have come from the golden text.
  DefaultReply in(0);
  EXPECT_EQ(in.Decode(golden.data(), static_cast<int>(golden.size())), static_cast<int>(golden.size()));
  EXPECT_EQ(in.operation, 86);
  EXPECT_EQ(in.useless, "ok");
  EXPECT_EQ(in.unit, kUnitMTS);
  EXPECT_EQ(in.id, 7u);
}

TEST(CFLMessageTest, DefaultReplyDecodeRefusesBadBodies) {
  // A result of 0 stands for the whole text being consumed; the check below turns it into the
  // text's size.
  struct Case {
    std::string body;
    int result;
    bool diagnostic;
  };
  // A missing `useless` element or a wrong root is refused silently, while a body that breaks off
  // inside an element is refused with one diagnostic. An empty element is accepted.
  const std::vector<Case> cases = {
      {"<?xml version=\"1.0\"?><body><other/></body>", -1, false},
      {"<root><useless>a</useless></root>", -1, false},
      {"<body><useless>secret", -1, true},
      {"<body><useless>abcdef</useless></body>", 0, false},
      {"<body><useless/></body>", 0, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> diagnostics;
    SetNetDiagnosticSink([&](const std::string& t) { diagnostics.push_back(t); });
    // Content-Length is computed from the body, so a refusal here comes from the body's content
    // and not from a wrong length.
    const std::string text = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(c.body.size()) +
                             "\r\nContent-Type: text/xml\r\n\r\n" + c.body;
    DefaultReply in(0);
    in.useless = "old";
    const int result = in.Decode(text.data(), static_cast<int>(text.size()));
    // The sink holds a reference to `diagnostics`, which dies at the end of this pass, so it must
    // be removed before then.
    SetNetDiagnosticSink(nullptr);
    EXPECT_EQ(result, c.result == 0 ? static_cast<int>(text.size()) : -1) << c.body;
    EXPECT_EQ(diagnostics.size(), c.diagnostic ? 1u : 0u) << c.body;
    for (const std::string& d : diagnostics) {
      EXPECT_EQ(d.rfind("Error in ", 0), 0u);
      EXPECT_EQ(d.find("secret"), std::string::npos);  // bodies never reach diagnostics
    }
    // Only three characters are kept: "abcdef" is accepted and stored as "abc".
    if (c.body.find("abcdef") != std::string::npos) {
      EXPECT_EQ(in.useless, "abc");
    }
    // An empty element counts as present but stores nothing, so the value planted before Decode
    // survives.
    if (c.body.find("<useless/>") != std::string::npos) {
      EXPECT_EQ(in.useless, "old");
    }
  }
}

// A finished header with 10 announced body bytes still to come gives -2, so more data can help. A
// response whose header block never ends gives -1.
TEST(CFLMessageTest, UnparsedDecodeTellsIncompleteFromBroken) {
  const std::string head = "POST /x HTTP/1.1\r\nContent-Length: 10\r\n\r\n";
  CFLUnknownPacketRequest m;
  EXPECT_EQ(m.Decode(head.data(), static_cast<int>(head.size())), -2);
  const std::string whole = head + "0123456789";
  CFLUnknownPacketRequest w;
  EXPECT_EQ(w.Decode(whole.data(), static_cast<int>(whole.size())), static_cast<int>(whole.size()));
  CFLUnknownPacketResponse r;
  const std::string noEnd = "HTTP/1.1 200 OK\r\n";
  EXPECT_EQ(r.Decode(noEnd.data(), static_cast<int>(noEnd.size())), -1);

  // The text is read only up to the given length: bytes behind it are never touched.
  std::string guarded = whole + "GUARD";
  CFLUnknownPacketRequest g;
  EXPECT_EQ(g.Decode(guarded.data(), static_cast<int>(whole.size())), static_cast<int>(whole.size()));
  EXPECT_EQ(guarded.substr(whole.size()), "GUARD");
}

TEST(CFLMessageTest, LiveCountFollowsConstructionAndRelease) {
  // The count is compared with its value at the start, because other messages may be alive when
  // this test runs.
  const int before = CFLMessage::LiveCount();
  // An unknown name still yields an object, with operation 0, so callers cannot use null to detect
  // one.
  CFLMessage* m = CFLCreateRequest("noSuchOperation");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->RefCount(), 0);
  EXPECT_EQ(m->operation, 0);
  EXPECT_EQ(CFLMessage::LiveCount(), before + 1);
  m->AddRef();
  // Release returns the remaining count. At 0 the object is gone, so `m` must not be used after
  // this line.
  EXPECT_EQ(m->Release(), 0);
  EXPECT_EQ(CFLMessage::LiveCount(), before);
}

}  // namespace
}  // namespace tavix::net
