// The operation catalogue: every row of the operation table round-trips through its
// classes, hand-written golden messages encode and decode exactly, and the catalogue's
// particular rules hold.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/CFLCatalogue.h"
#include "net/CFLOperationTable.h"
#include "net/NetDiagnostics.h"
#include "tests/net/NetTestSupport.h"

namespace tavix::net {
namespace {

using test::Golden;

// Messages are reference counted, so the smart pointer gives back its reference instead of
// deleting. unique_ptr does not call its deleter for null, so no check is needed.
struct Released {
  void operator()(CFLMessage* m) const { m->Release(); }
};
using MessagePtr = std::unique_ptr<CFLMessage, Released>;

// Takes the first reference on a newly created message, which starts at 0. Null passes through, so
// the caller can assert on it.
MessagePtr Hold(CFLMessage* m) {
  if (m != nullptr) m->AddRef();
  return MessagePtr(m);
}

// Copies by length because some bodies, such as those of msgNotify and dnsNotify, are raw and may
// contain zero bytes.
std::string Wire(CFLMessage& m) {
  return std::string(m.Http().GetEncoded(), static_cast<size_t>(m.Http().GetEncodedLength()));
}

// A distinct value for each field, within what its kind carries.
void Fill(const CFLField& f, int index) {
  // Counts from 1, so no number is 0 and an untouched zero field cannot pass for a carried one.
  const std::string n = std::to_string(index + 1);
  switch (f.kind) {
    case CFLFieldKind::Text: StoreFieldValue(f, "v" + n); break;
    case CFLFieldKind::Mask256: {
      auto* flags = static_cast<uint8_t*>(f.data);
      // The pattern depends on the index: index 0 sets flags 0, 7, 14 and so on. Where index + 3
      // is a multiple of 7, as at index 4, every flag is set.
      for (int i = 0; i < 256; ++i) flags[i] = (i * (index + 3)) % 7 == 0;
      break;
    }
    case CFLFieldKind::Mask32: {
      auto* flags = static_cast<uint8_t*>(f.data);
      // Shifts with the index: index 0 sets flags 0, 3, 6 and index 1 sets 2, 5, 8, so
      // neighbouring masks differ.
      for (int i = 0; i < 32; ++i) flags[i] = (i + index) % 3 == 0;
      break;
    }
    // Negative and too large for 32 bits, so losing the sign or the upper half would change the
    // value.
    case CFLFieldKind::I64: *static_cast<int64_t*>(f.data) = -1234567890123LL - index; break;
    // Kept small on purpose of the round trip: MasksAndParticularRules shows a begintime of 2^32 +
    // 5 arriving as 5, so larger values need not survive.
    case CFLFieldKind::Time64: *static_cast<uint64_t*>(f.data) = index + 1; break;
    case CFLFieldKind::S16: *static_cast<int16_t*>(f.data) = static_cast<int16_t>(-100 - index); break;
    // Stays within eight bits only up to index 118, where it reaches -128.
    case CFLFieldKind::S8: *static_cast<int8_t*>(f.data) = static_cast<int8_t>(-10 - index); break;
    default: StoreFieldValue(f, n); break;
  }
}

// For each row and each direction, fills a message with distinct values, encodes it, decodes the
// bytes into a second object and compares header and body fields. No golden files are involved, so
// this shows that the two directions agree, not that the format is right.
TEST(CatalogueTest, EveryTableRowRoundTripsThroughItsClasses) {
  ASSERT_EQ(CFLOperationRowCount(), 110u);
  size_t compared = 0;
  for (size_t r = 0; r < CFLOperationRowCount(); ++r) {
    const CFLOperationRow& row = CFLOperationRows()[r];
    for (bool request : {true, false}) {
      const std::string what = std::string(row.name) + (request ? " request" : " response");
      ASSERT_NE(request ? row.createRequest : row.createResponse, nullptr) << what;
      MessagePtr out = Hold((request ? row.createRequest : row.createResponse)());
      ASSERT_NE(out, nullptr) << what;
      EXPECT_EQ(out->RefCount(), 1) << what;
      EXPECT_EQ(out->GetKind(), request ? 1 : 2) << what;
      // Two rows share a response class with another operation, so their responses report the
      // other id: row 95 gives 89 and row 79 gives 78. Requests and the remaining responses report
      // their own row's id.
      const int32_t expectedId = !request && row.id == 95 ? 89 : !request && row.id == 79 ? 78 : row.id;
      EXPECT_EQ(out->operation, expectedId) << what;

      // These are the base's header values. Some operations also have a body field called session
      // or id, and the qualified names make plain which one is meant. Three different numbers
      // expose a mix-up between them.
      out->CFLMessage::session = 11;
      out->CFLMessage::sequence = 12;
      out->CFLMessage::id = 13;
      out->unit = kUnitVMS;
      // Only requests have a server address; for a response the cast gives null and the block is
      // skipped.
      if (auto* r2 = dynamic_cast<CFLMessageRequest*>(out.get())) {
        r2->serverAddress = "127.0.0.1";
        r2->serverPort = 9000;
      }
      CFLFieldBinder outFields;
      // The bound fields point into the message, so what Fill writes through them is what Encode
      // sends. The message must therefore outlive its binder.
      out->BindFields(outFields);
      for (size_t i = 0; i < outFields.Fields().size(); ++i) Fill(outFields.Fields()[i], static_cast<int>(i));
      ASSERT_EQ(out->Encode(), 0) << what;
      const std::string wire = Wire(*out);

      // Looks the class up by the id the message reports, not by the row, so the shared responses
      // are found under the operation they claim.
      MessagePtr in = Hold(request ? CFLCreateRequest(CFLOperationToName(out->operation))
                                   : CFLCreateResponse(CFLOperationToName(out->operation)));
      ASSERT_NE(in, nullptr) << what;
      ASSERT_EQ(in->Decode(wire.data(), static_cast<int>(wire.size())), static_cast<int>(wire.size())) << what;
      EXPECT_EQ(in->operation, out->operation) << what;
      EXPECT_EQ(in->CFLMessage::session, 11u) << what;
      EXPECT_EQ(in->CFLMessage::sequence, 12u) << what;
      EXPECT_EQ(in->CFLMessage::id, 13u) << what;
      EXPECT_EQ(in->unit, kUnitVMS) << what;

      CFLFieldBinder inFields;
      in->BindFields(inFields);
      // Only the keys the sender says it carries are compared, since the receiver cannot know the
      // value of a bound field that was not sent.
      for (const CFLKey& key : SplitKeys(out->CarriedKeys())) {
        const CFLField* a = outFields.Find(key.name);
        const CFLField* b = inFields.Find(key.name);
        ASSERT_TRUE(a != nullptr && b != nullptr) << what << " " << key.name;
        // Compares the text forms, which lets one check serve numbers, masks and strings alike.
        EXPECT_EQ(FormatFieldValue(*b), FormatFieldValue(*a)) << what << " " << key.name;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 500u);  // the walk really compares the catalogue's fields
}

// A golden message: the class named by the operation, the fields it holds.
struct GoldenOp {
  std::string file;
  std::string operation;
  bool request;
  // Values are in the text form FormatFieldValue gives back. The map sorts its keys, so the order
  // on the wire comes from the message class and not from how a row is written.
  std::map<std::string, std::string> fields;
};

// The rows cover both directions and the less common field kinds. The matrix `output` value "5" is
// a mask with entries 0 and 2 set, and "-2" for recordDBID needs a signed field. Keys must be
// spelled exactly as the class binds them, as in "autiotype".
std::vector<GoldenOp> GoldenOps() {
  return {
      {"op_heartbeat_request.bin", "heartbeat", true, {{"expires", "30"}, {"capability", "1"}, {"session", "7"}, {"count", "2"}}},
      {"op_loginSvr_response.bin", "loginSvr", false, {{"sessionkey", "4711"}, {"heartbeat", "60"}, {"useless", "ok"}}},
      {"op_register_request.bin", "register", true, {{"type", "1"}, {"id", "2"}, {"capability", "3"}, {"session", "4"}}},
      {"op_deleteDvr_request.bin", "deleteDvr", true, {{"id", "5"}}},
      {"op_addClient_response.bin", "addClient", false, {{"clientSessionId", "77"}, {"token", "9"}}},
      {"op_cuCloseMatrix_request.bin", "cuCloseMatrix", true, {{"clientid", "1"}, {"output", "5"}, {"matrixId", "2"}}},
      {"op_cuStartMatrix_response.bin", "cuStartMatrix", false, {{"session", "12"}}},
      {"op_dmsDeleteClient_request.bin", "dmsDeleteClient", true, {{"session", "7"}, {"clientid", "3"}}},
      {"op_funAddAutoRegCamera_response.bin", "funAddAutoRegCamera", false, {{"ip", "10.0.0.5"}, {"port", "70000"}, {"time", "1"}}},
      {"op_dmsGrantClient_request.bin", "dmsGrantClient", true,
       {{"id", "dev1"}, {"reserved", "0"}, {"diskspace", "1"}, {"diskfailed", "0"}, {"clientid", "4"}, {"level", "2"},
        {"ptzRight", "1"}, {"ptzChannel", "101"}, {"configRight", "0"}, {"configChannel", "0"}, {"alarmRight", "1"},
        {"alarmChannel", "0"}, {"statusRight", "1"}, {"videoRight", "1"}, {"videoChannel", "1"}}},
      {"op_getMTSConfig_request.bin", "getMTSConfig", true, {{"configtype", "3"}}},
      {"op_cuQueryDevSetting_response.bin", "cuQueryDevSetting", false, {{"rate", "25"}, {"quality", "3"}, {"size", "1"}, {"stream", "0"}}},
      {"op_cuQueryAlarm_request.bin", "cuQueryAlarm", true,
       {{"userId", "1"}, {"devid", "d9"}, {"channelno", "300"}, {"startTime", "10"}, {"endtime", "20"}, {"alarmLevel", "2"},
        {"source", "1"}, {"devtype", "5"}, {"type", "3"}}},
      {"op_cuGetDeviceStatus_response.bin", "cuGetDeviceStatus", false, {{"status", "1"}}},
      {"op_cuGetFile_request.bin", "cuGetFile", true, {{"id", "3"}, {"type", "1"}, {"filename", "f1"}}},
      {"op_startPlayback_response.bin", "startPlayback", false, {{"url", "rtsp://10.0.0.5/a&b"}, {"prot", "1"}, {"session", "8"}, {"token", "6"}}},
      {"op_recordPlanAdd_request.bin", "recordPlanAdd", true,
       {{"id", "1"}, {"cameraid", "cam1"}, {"devip", "10.0.0.9"}, {"devport", "8000"}, {"devtype", "2"}, {"username", "admin"},
        {"userpsw", "pw"}, {"rectype", "1"}, {"policy", "0"}, {"policyValue", "0"}, {"provider", "p"}, {"model", "m"},
        {"mtsIp", "10.0.0.1"}, {"mtsPort", "554"}, {"begintime", "100"}}},
      {"op_funRecordFileNotify_response.bin", "funRecordFileNotify", false, {{"isPreSSRecord", "1"}, {"recordDBID", "-2"}, {"useless", "ok"}}},
      {"op_cuLogin_request.bin", "cuLogin", true, {{"id", "42"}, {"username", "operator"}, {"password", "secret"}}},
      {"op_cuLogin_response.bin", "cuLogin", false, {{"sessionkey", "abc"}, {"time", "100"}, {"id", "42"}, {"expires", "60"}, {"addr", "10.1.1.1"}}},
      {"op_cuFunMessage_request.bin", "cuFunMessage", true,
       {{"code", "4294967295"}, {"fromtype", "1"}, {"totype", "2"}, {"param1", "3"}, {"param2", "4"}, {"msg2", "two"}, {"msg1", "one"}}},
      {"op_cuPrePoint_request.bin", "cuPrePoint", true,
       {{"channelno", "1"}, {"type", "2"}, {"point", "3"}, {"clientid", "4"}, {"devid", "d1"}, {"filename", "f"}}},
      {"op_cuPtzArrange_response.bin", "cuPtzArrange", false, {{"level", "2"}, {"clientname", "ops"}}},
      {"op_cuStopTalk_request.bin", "cuStopTalk", true, {{"cameraid", "cam2"}, {"session", "9"}}},
      {"op_cuStartTalk_response.bin", "cuStartTalk", false,
       {{"token", "1"}, {"autiotype", "2"}, {"session", "3"}, {"url", "rtsp://x"}, {"audiobit", "16"}, {"auSampleRate", "16000"}}},
  };
}

// CFLCreateRequest gives an object even for an unknown name, so a mistyped request is not caught
// by the null check but has to fail on its fields or bytes.
MessagePtr Create(const GoldenOp& g) {
  return Hold(g.request ? CFLCreateRequest(g.operation) : CFLCreateResponse(g.operation));
}

TEST(CatalogueTest, GoldenMessagesEncodeAndDecodeExactly) {
  for (const GoldenOp& g : GoldenOps()) {
    const std::string golden = Golden(g.file);
    MessagePtr out = Create(g);
    ASSERT_NE(out, nullptr) << g.file;
    // The header session is 1 while rows such as heartbeat set a body session of 7, so a confusion
    // of the two would break the comparison.
    out->CFLMessage::session = 1;
    out->CFLMessage::sequence = 2;
    out->CFLMessage::id = 3;
    out->unit = kUnitSS;
    if (auto* r = dynamic_cast<CFLMessageRequest*>(out.get())) {
      r->serverAddress = "127.0.0.1";
      r->serverPort = 9000;
    }
    CFLFieldBinder fields;
    out->BindFields(fields);
    for (const auto& [key, value] : g.fields) {
      const CFLField* f = fields.Find(key);
      // Stops the test on a key the class does not bind, before the pointer is used. The lookup
      // after decoding relies on this, as it binds the same class.
      ASSERT_NE(f, nullptr) << g.file << " " << key;
      StoreFieldValue(*f, value);
    }
    ASSERT_EQ(out->Encode(), 0) << g.file;
    EXPECT_EQ(Wire(*out), golden) << g.file;

    // A fresh object reads the golden file rather than the bytes just encoded, so matching
    // mistakes in Encode and Decode cannot cancel out.
    MessagePtr in = Create(g);
    ASSERT_EQ(in->Decode(golden.data(), static_cast<int>(golden.size())), static_cast<int>(golden.size())) << g.file;
    CFLFieldBinder inFields;
    in->BindFields(inFields);
    for (const auto& [key, value] : g.fields) {
      EXPECT_EQ(FormatFieldValue(*inFields.Find(key)), value) << g.file << " " << key;
    }
    EXPECT_EQ(in->CFLMessage::session, 1u) << g.file;
    EXPECT_EQ(in->CFLMessage::id, 3u) << g.file;
  }
}

// Stricter than the sweep in GoldenSweepTest.cpp: every cut-off message must give a negative
// result, either -1 or -2, and only the full length may succeed.
TEST(CatalogueTest, EveryPrefixOfEveryCatalogueGolden) {
  for (const GoldenOp& g : GoldenOps()) {
    const std::string whole = Golden(g.file);
    for (size_t n = 0; n <= whole.size(); ++n) {
      // The buffer has exactly the prefix's size, so a read past its end leaves the allocation,
      // where a memory checker can see it. Length 0 still gets one byte.
      std::unique_ptr<char[]> prefix(new char[n == 0 ? 1 : n]);
      std::copy(whole.data(), whole.data() + n, prefix.get());
      // A new message for each prefix keeps fields from a shorter attempt out of the next one.
      MessagePtr m = Create(g);
      const int result = m->Decode(prefix.get(), static_cast<int>(n));
      ASSERT_LE(result, static_cast<int>(n)) << g.file << " prefix " << n;
      if (n < whole.size()) {
        EXPECT_LT(result, 0) << g.file << " prefix " << n;
      } else {
        EXPECT_EQ(result, static_cast<int>(whole.size())) << g.file;
      }
    }
  }
}

// Decodes a body with a fresh object of the operation; returns the result.
int DecodeBody(CFLMessage& m, bool request, const std::string& body, int contentLength = -1,
               const std::string& url = "/x") {
  // The URL matters only to requests, and there to operations that read their values from it.
  const std::string head = request ? "POST " + url + " HTTP/1.1\r\n" : "HTTP/1.1 200 OK\r\n";
  // The default of -1 announces the real body size. A larger number imitates a body that has not
  // fully arrived.
  const std::string text = head + "Content-Length: " +
                           std::to_string(contentLength < 0 ? static_cast<int>(body.size()) : contentLength) +
                           "\r\n\r\n" + body;
  const int result = m.Decode(text.data(), static_cast<int>(text.size()));
  // Negative codes pass through, so callers can tell -1 from -2; any other result becomes 0, which
  // spares them from working out the text's length.
  return result < 0 ? result : 0;
}

TEST(CatalogueTest, FormWalkRules) {
  CFLTimeSyncRequest t;
  // Spaces around keys and values are dropped, "1x" reads as 1, and keys match by case: "minute=5"
  // is ignored while "MINUTE=7" is stored.
  EXPECT_EQ(DecodeBody(t, true, " year = 2024 &minute=5&MINUTE=7&hour=1x&&second=9"), 0);
  EXPECT_EQ(t.year, 2024u);
  EXPECT_EQ(t.MINUTE, 7u);
  EXPECT_EQ(t.hour, 1u);
  EXPECT_EQ(t.second, 0u);  // after "&&" nothing is read

  CFLRegisterToBlsRequest r;
  // The order of keys does not matter, and a single "&" at the end does no harm.
  EXPECT_EQ(DecodeBody(r, true, "session=4&capability=3&id=2&type=1&"), 0);
  EXPECT_EQ(r.type, 1u);
  EXPECT_EQ(r.session, 4u);

  CFLStartDeviceSessionRequest s;
  EXPECT_EQ(DecodeBody(s, true, "devvideoport=70000&devid=" + std::string(40, 'd')), 0);
  // The port keeps 16 bits: 70000 - 65536 = 4464. The over-long devid is cut to 31 characters, and
  // neither makes the decode fail.
  EXPECT_EQ(s.devvideoport, 4464);
  EXPECT_EQ(s.devid, std::string(31, 'd'));

  CFLAddCameraRequest a;
  EXPECT_EQ(DecodeBody(a, true, "useless=abc&url=" + std::string(300, 'u')), 0);
  // The key arrives in the body but is not stored for this request, and it does not cause a
  // refusal either.
  EXPECT_EQ(a.useless, "");
  EXPECT_EQ(a.url, std::string(255, 'u'));

  // A pair longer than anything the operation can carry refuses the body.
  CFLChangeSessionKeyRequest k;
  EXPECT_EQ(DecodeBody(k, true, "oldsession=" + std::string(500, '1')), -1);
  // Bodies longer than announced, or announced beyond what arrived, are refused.
  CFLHeartBeatRequest h;
  // Nine bytes arrive while 20 are announced. This request answers -1, not the -2 that other
  // classes give for missing bytes.
  EXPECT_EQ(DecodeBody(h, true, "expires=1", 20), -1);
  CFLHeartBeatRequest big;
  // The announced length is correct here, yet a body of 9000 bytes is refused.
  EXPECT_EQ(DecodeBody(big, true, std::string(9000, 'x')), -1);
}

TEST(CatalogueTest, XmlRequiredAndOptionalElements) {
  CFLLoginFunServerResponse login;
  EXPECT_EQ(DecodeBody(login, false, "<body><sessionkey>5</sessionkey><useless/></body>"), -1);
  // A refused decode can leave fields changed: sessionkey was stored before the empty `useless`
  // element caused the failure.
  EXPECT_EQ(login.sessionkey, 5u);

  CFLAddClientResponse client;
  // The token may be missing and stays 0, but the next case shows that clientSessionId may not.
  EXPECT_EQ(DecodeBody(client, false, "<body><clientSessionId>8</clientSessionId></body>"), 0);
  EXPECT_EQ(client.token, 0u);
  CFLAddClientResponse noSession;
  EXPECT_EQ(DecodeBody(noSession, false, "<body><token>8</token></body>"), -1);

  CFLCUGetDeviceStatusResponse status;
  status.status = 4;
  EXPECT_EQ(DecodeBody(status, false, "<body><status></status></body>"), 0);
  // An empty element is accepted and keeps the earlier value.
  EXPECT_EQ(status.status, 4);

  CFLCUStartPlayBackResponse a;
  EXPECT_EQ(DecodeBody(a, false, "<body><url>u</url><prot>300</prot><session>1</session></body>"), -1);
  EXPECT_EQ(a.url, "");  // token is read first
  CFLStartPlaybackResponse b;
  // The same body is refused by the class above, which needs a token, and accepted by this one.
  // Its `prot` keeps eight bits: 300 - 256 = 44.
  EXPECT_EQ(DecodeBody(b, false, "<body><url>u</url><prot>300</prot><session>1</session></body>"), 0);
  EXPECT_EQ(b.prot, 44);

  CFLCUStartTalkResponse talk;
  EXPECT_EQ(DecodeBody(talk, false, "<body><token>1</token><autiotype>2</autiotype><session>3</session><url>x</url></body>"), 0);
  // With the two audio elements absent, the message ends up with 8 and 8000.
  EXPECT_EQ(talk.audiobit, 8u);
  EXPECT_EQ(talk.auSampleRate, 8000u);

  CFLCUDeviceSetResponse devSet;
  // Both bodies hold 16 of 100 announced bytes, but the answer depends on the class: -2 for
  // incomplete here, -1 for the disk response. Code that waits for more data on -2 must not assume
  // that every class reports it.
  EXPECT_EQ(DecodeBody(devSet, false, "<body><useless/>", 100), -2);
  CFLAddDiskConfigResponse disk;
  EXPECT_EQ(DecodeBody(disk, false, "<body><useless/>", 100), -1);

  CFLCUControlOutResponse out;
  EXPECT_EQ(DecodeBody(out, false, "<body><level>300</level><useless/></body>"), 0);
  // The same element has different widths: this class keeps 300, while the ptz response keeps only
  // the low eight bits, 44.
  EXPECT_EQ(out.level, 300u);
  CFLCUPtzResponse ptz;
  EXPECT_EQ(DecodeBody(ptz, false, "<body><level>300</level><useless/></body>"), 0);
  EXPECT_EQ(ptz.level, 44);

  CFLFunRecordFileNotifyResponse notify;
  notify.recordDBID = 9;
  EXPECT_EQ(DecodeBody(notify, false, "<body><isPreSSRecord>1</isPreSSRecord><recordDBID>-5</recordDBID></body>"), -1);
  // The body lacks `useless`, and the refusal leaves recordDBID at 9 although -5 was present.
  EXPECT_EQ(notify.recordDBID, 9);
  EXPECT_EQ(DecodeBody(notify, false, "<body><isPreSSRecord>1</isPreSSRecord><recordDBID/><useless/></body>"), 0);
  // Here an empty element sets the field to 0, unlike `status` above, which keeps its old value.
  EXPECT_EQ(notify.recordDBID, 0);
}

TEST(CatalogueTest, RawBodiesAreBoundsChecked) {
  // msgNotify: data taken by size, refused when size lies.
  CFLMessageNotifyRequest out;
  out.msgtype = 3;
  out.size = 5;
  // The data contains "&" and a zero byte, so neither a split at separators nor a string copy
  // could carry it; only `size` says where it ends.
  std::memcpy(out.data, "a&b\0c", 5);
  ASSERT_EQ(out.Encode(), 0);
  const std::string wire = Wire(out);
  CFLMessageNotifyRequest in;
  ASSERT_EQ(in.Decode(wire.data(), static_cast<int>(wire.size())), static_cast<int>(wire.size()));
  EXPECT_EQ(in.size, 5u);
  EXPECT_EQ(std::memcmp(in.data, "a&b\0c", 5), 0);
  CFLMessageNotifyRequest tooBig;
  tooBig.size = 257;
  EXPECT_EQ(tooBig.Encode(), -1);
  CFLMessageNotifyRequest lying;
  EXPECT_EQ(DecodeBody(lying, true, "msgtype=1&size=300&data=abc"), -1);
  CFLMessageNotifyRequest shortData;
  // Ten bytes are claimed and three follow, so the size is checked against what is there as well
  // as against the field.
  EXPECT_EQ(DecodeBody(shortData, true, "msgtype=1&size=10&data=abc"), -1);
  CFLMessageNotifyRequest empty;
  EXPECT_EQ(DecodeBody(empty, true, "msgtype=1&size=0&data="), 0);

  // dnsNotify: the record comes back unchanged; a short body is refused.
  CFLDdnsConfigNotifyRequest dns;
  // The words differ from one another and the bytes within the first one differ too, so swapped
  // words or bytes would show up.
  for (int i = 0; i < CFLDdnsConfigNotifyRequest::kWords; ++i) dns.record[i] = 0x01020304u * (i + 1);
  ASSERT_EQ(dns.Encode(), 0);
  const std::string dnsWire = Wire(dns);
  CFLDdnsConfigNotifyRequest dnsIn;
  ASSERT_GT(dnsIn.Decode(dnsWire.data(), static_cast<int>(dnsWire.size())), 0);
  EXPECT_EQ(std::memcmp(dnsIn.record, dns.record, sizeof(dns.record)), 0);
  // The record is the last 96 bytes of the message. Its first word is 0x01020304, whose lowest
  // byte, 0x04, must come first.
  EXPECT_EQ(static_cast<unsigned char>(dnsWire[dnsWire.size() - 96]), 0x04);  // little-endian
  CFLDdnsConfigNotifyRequest dnsShort;
  EXPECT_EQ(DecodeBody(dnsShort, true, std::string(95, 'x')), -1);

  // cuQueryPoint: at most 128 records; the count comes from the content length.
  CFLCUQueryPointResponse points;
  EXPECT_EQ(DecodeBody(points, false, std::string(100, 'p')), 0);
  // Records are 36 bytes long: 100 / 36 gives 2, and the 28 bytes left over are ignored.
  EXPECT_EQ(points.count, 2);
  CFLCUQueryPointResponse tooMany;
  EXPECT_EQ(DecodeBody(tooMany, false, std::string(129 * 36, 'p')), -1);
  CFLCUQueryPointResponse partial;
  // Ten bytes are announced and none has arrived, so the answer is incomplete rather than refused.
  EXPECT_EQ(DecodeBody(partial, false, "", 10), -2);
  CFLCUQueryPointResponse encodeMany;
  encodeMany.count = 129;
  EXPECT_EQ(encodeMany.Encode(), -1);
}

TEST(CatalogueTest, MasksAndParticularRules) {
  CFLGrantClientRequest grant;
  // Preset to 1 to show that a short mask changes only the positions it contains: "00" clears
  // entries 0 and 1 and leaves entry 2.
  for (int i = 0; i < 10; ++i) grant.ptzChannel[i] = 1;
  EXPECT_EQ(DecodeBody(grant, true, "ptzChannel=00"), 0);
  EXPECT_EQ(grant.ptzChannel[0], 0);
  EXPECT_EQ(grant.ptzChannel[1], 0);
  EXPECT_EQ(grant.ptzChannel[2], 1);
  CFLGrantClientRequest one;
  one.videoChannel[255] = 1;
  ASSERT_EQ(one.Encode(), 0);
  // A mask is written in full, one digit per flag in index order, so entry 255 is the last digit.
  EXPECT_NE(Wire(one).find("videoChannel=" + std::string(255, '0') + "1"), std::string::npos);

  CFLCUMatrixCloseRequest close;
  // Entry 0 holds 3, whose lowest bit is set and adds 1; entry 2 adds 4; entry 4 holds 2, whose
  // lowest bit is clear, and adds nothing. The sum is 5.
  close.output[0] = 3;
  close.output[2] = 1;
  close.output[4] = 2;  // only the lowest bit counts
  ASSERT_EQ(close.Encode(), 0);
  EXPECT_NE(Wire(close).find("output=5&"), std::string::npos);

  CFLCUMatrixStartRequest start;
  start.clientid = 1;
  ASSERT_EQ(start.BuildForm(), 0);
  // The length is 1024 although the text ends after 36 characters. Reading the body as a C string
  // stops at its zero byte.
  EXPECT_EQ(start.GetBodyLength(), 1024);
  EXPECT_EQ(std::string(start.GetBody()), "clientid=1&matrixId=0&output=0&task=");
  const std::string task(7200, 't');
  // The data has to be set before the form is built again. With 7200 bytes of it, the body no
  // longer lies in the send buffer.
  start.SetData(static_cast<int>(task.size()), task.data());
  ASSERT_EQ(start.BuildForm(), 0);
  ASSERT_EQ(start.EncodeWithForm(), 0);
  EXPECT_FALSE(start.IsBodyInSendBuffer());

  CFLCUVideoRequest video;
  video.cameraid = "c";
  ASSERT_EQ(video.Encode(), 0);
  EXPECT_EQ(std::string(video.HTTPCommon::GetBody()), "cameraid=c&type=0&streamtype=0");
  // msg1 is written only when it is not empty. Encoding the same object again rebuilds the body
  // instead of adding to the old one.
  video.msg1 = "m";
  ASSERT_EQ(video.Encode(), 0);
  EXPECT_EQ(std::string(video.HTTPCommon::GetBody()), "cameraid=c&type=0&streamtype=0&msg1=m");

  CFLCUPtzNotifyRequest notify;
  notify.msgtype = 9;
  EXPECT_EQ(DecodeBody(notify, true, "level=1"), 0);
  // A missing key resets this field to 0, so the 9 from before does not survive.
  EXPECT_EQ(notify.msgtype, 0u);

  CFLGetMtsConfigRequest get;
  get.configtype = 4294967295u;
  ASSERT_EQ(get.Encode(), 0);
  // The unsigned value is written as signed, so 4294967295 becomes -1 in the URL, and reading it
  // back restores the same 32 bits.
  EXPECT_NE(get.url.find("?configtype=-1"), std::string::npos);
  const std::string getWire = Wire(get);
  CFLGetMtsConfigRequest getIn;
  ASSERT_GT(getIn.Decode(getWire.data(), static_cast<int>(getWire.size())), 0);
  EXPECT_EQ(getIn.configtype, 4294967295u);

  CFLCUGetUsergroupRequest groups;
  // The URL has no query part, and the decode is refused although the empty body agrees with its
  // announced length.
  EXPECT_EQ(DecodeBody(groups, true, "", 0, "http://1.2.3.4:5/cuGetUserGroups"), -1);
  CFLCUGetFileRequest file;
  file.filename = std::string(250, 'f');
  EXPECT_EQ(file.Encode(), -1);  // the URL would not fit its field

  CFLCUGetUsergroupResponse groupReply;
  std::string many = "<body><groups>";
  for (int i = 0; i < 40; ++i) many += "<groupid>" + std::to_string(i) + "</groupid>";
  EXPECT_EQ(DecodeBody(groupReply, false, many + "</groups></body>"), 0);
  // Forty ids arrive and the first 32 are kept. The surplus is dropped without failing the decode.
  EXPECT_EQ(groupReply.count, 32u);
  EXPECT_EQ(groupReply.groups[31], 31u);

  CFLFunRecordFileNotifyRequest record;
  record.begintime = (1ull << 32) + 5;
  record.recordDBID = -2;
  ASSERT_EQ(record.Encode(), 0);
  const std::string recordWire = Wire(record);
  CFLFunRecordFileNotifyRequest recordIn;
  recordIn.recordDBID = 77;
  ASSERT_GT(recordIn.Decode(recordWire.data(), static_cast<int>(recordWire.size())), 0);
  // Only the low 32 bits of begintime make the trip, so 2^32 + 5 comes back as 5.
  EXPECT_EQ(recordIn.begintime, 5u);
  EXPECT_EQ(recordIn.recordDBID, -2);
  CFLFunRecordFileNotifyRequest noId;
  noId.recordDBID = 77;
  EXPECT_EQ(DecodeBody(noId, true, "planId=1"), 0);
  // An absent recordDBID clears the planted 77 to 0, so callers cannot keep an older id by leaving
  // the key out.
  EXPECT_EQ(noId.recordDBID, 0);

  // Fresh objects of the shared response creators report the first operation of the pair.
  MessagePtr closeReply = Hold(CFLCreateResponse("cuCloseMatrix"));
  // The same exception as `expectedId` in the round-trip test; a change to the shared creators has
  // to be made in both places.
  EXPECT_EQ(closeReply->operation, 89);
  MessagePtr pointReply = Hold(CFLCreateResponse("prePoint"));
  EXPECT_EQ(pointReply->operation, 78);
}

TEST(CatalogueTest, PasswordsNeverReachDiagnostics) {
  std::vector<std::string> diagnostics;
  SetNetDiagnosticSink([&](const std::string& t) { diagnostics.push_back(t); });
  CFLCUVideoResponse video;
  // The mismatched end tag and, below, the unclosed element make the parser fail right next to the
  // marked text, where a message quoting its input would reveal it. The results are ignored
  // because only the diagnostics matter.
  DecodeBody(video, false, "<body><password>hunter2</pass></body>");
  CFLCULoginResponse login;
  DecodeBody(login, false, "<body><hunter2>");
  CFLCULoginRequest request;
  request.password = "hunter2";
  request.Encode();
  SetNetDiagnosticSink(nullptr);
  // Without this the loop below could pass simply because nothing was reported.
  EXPECT_FALSE(diagnostics.empty());
  for (const std::string& d : diagnostics) EXPECT_EQ(d.find("hunter2"), std::string::npos) << d;
}

}  // namespace
}  // namespace tavix::net
