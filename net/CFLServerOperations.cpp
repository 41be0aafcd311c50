/*
 * Supplies the layouts and constructors for login, registration, heartbeat, time and media session
 * messages, and codes two notifications by hand. CFLMessageNotifyRequest puts text pairs in front
 * of raw bytes, and CFLDdnsConfigNotifyRequest sends a fixed record of 32-bit words. Both encoders
 * store the body first, then the content type and length, and call HTTPCommon::Encode() last. Both
 * decoders run DecodeWholeMessage() before they touch GetBody(), and return its byte count on
 * success.
 */
#include "net/CFLServerOperations.h"

#include <cstring>

#include "net/CFLBodyCodec.h"
#include "net/HttpText.h"

namespace tavix::net {
namespace {

// Has the same single key as kUnregister but carries a flag, so the two tables are not
// interchangeable.
const CFLFormLayout kUselessOnly{"useless", nullptr, 128, kFormUselessOnly, nullptr};
const CFLFormLayout kUnregister{"useless", nullptr, 128, 0, nullptr};
const CFLFormLayout kServerHeartBeat{"expires capability session count", nullptr, 128, 0, nullptr};
const CFLFormLayout kServerChangePassword{"oldpassword newpassword useless", nullptr, 256, 0, nullptr};
const CFLFormLayout kChangeSessionKey{"oldsession newsession useless", nullptr, 128, 0, nullptr};
// MINUTE is in upper case, unlike its neighbours. The text is the key itself, so the spelling has
// to be kept.
const CFLFormLayout kTimeSync{"year month day hour MINUTE second ntsserver useless", nullptr, 256, 0, nullptr};
const CFLFormLayout kMessageSubscribe{"type port ip useless", nullptr, 128, 0, nullptr};
const CFLFormLayout kStartDeviceSession{
    "devsession prot audioenable devvideoport devaudioport ssrc encryptalg devid devip encryptkey useless", nullptr,
    128, 0, nullptr};
const CFLFormLayout kStopDeviceSession{"devsession useless", nullptr, 128, 0, nullptr};
const CFLFormLayout kStartClientSession{
    "clientsession prot devsessionid audioenable clientvideoport clientaudioport ssrc encryptalg clientid clientip "
    "encryptkey useless",
    nullptr, 128, 0, nullptr};
const CFLFormLayout kStopClientSession{"clientsession devsession useless", nullptr, 128, 0, nullptr};
const CFLFormLayout kRegister{"type id capability session", nullptr, 128, kFormTrailingAmp, nullptr};

const CFLXmlLayout kServerLoginReply{"sessionkey heartbeat useless", "sessionkey heartbeat useless", 0};
const CFLXmlLayout kServerHeartBeatReply{"expires time useless", "expires time useless", 0};
const CFLXmlLayout kStartDeviceSessionReply{"mtsport devsession mtsip devid", "mtsport devsession mtsip devid", 0};
const CFLXmlLayout kStartClientSessionReply{"mtsport clientsession devsession mtsip useless",
                                          "mtsport clientsession devsession mtsip useless", 0};
const CFLXmlLayout kRegisterReply{"expires time", "expires time", 0};
const CFLXmlLayout kUnregisterReply{"time", "time", 0};

}  // namespace

// One constructor serves several operations, which is why the number is a parameter here and fixed
// in the others.
CFLUselessOnlyRequest::CFLUselessOnlyRequest(int32_t operationId) : CFLFormRequest(operationId, kUselessOnly) {}
CFLUnregisterFromBlsRequest::CFLUnregisterFromBlsRequest() : CFLFormRequest(39, kUnregister) {}
CFLHeartBeatRequest::CFLHeartBeatRequest() : CFLFormRequest(3, kServerHeartBeat) {}
CFLChangePasswordRequest::CFLChangePasswordRequest() : CFLFormRequest(26, kServerChangePassword) {}
CFLChangeSessionKeyRequest::CFLChangeSessionKeyRequest() : CFLFormRequest(27, kChangeSessionKey) {}
CFLTimeSyncRequest::CFLTimeSyncRequest() : CFLFormRequest(28, kTimeSync) {}
CFLMessageSubscribeRequest::CFLMessageSubscribeRequest() : CFLFormRequest(29, kMessageSubscribe) {}
CFLStartDeviceSessionRequest::CFLStartDeviceSessionRequest() : CFLFormRequest(34, kStartDeviceSession) {}
CFLStopDeviceSessionRequest::CFLStopDeviceSessionRequest() : CFLFormRequest(35, kStopDeviceSession) {}
CFLStartClientSessionRequest::CFLStartClientSessionRequest() : CFLFormRequest(36, kStartClientSession) {}
CFLStopClientSessionRequest::CFLStopClientSessionRequest() : CFLFormRequest(37, kStopClientSession) {}
CFLRegisterToBlsRequest::CFLRegisterToBlsRequest() : CFLFormRequest(38, kRegister) {}

CFLLoginFunServerResponse::CFLLoginFunServerResponse() : CFLXmlResponse(1, kServerLoginReply) {}
CFLHeartBeatResponse::CFLHeartBeatResponse() : CFLXmlResponse(3, kServerHeartBeatReply) {}
CFLStartDeviceSessionResponse::CFLStartDeviceSessionResponse() : CFLXmlResponse(34, kStartDeviceSessionReply) {}
CFLStartClientSessionResponse::CFLStartClientSessionResponse() : CFLXmlResponse(36, kStartClientSessionReply) {}
CFLRegisterToBlsResponse::CFLRegisterToBlsResponse() : CFLXmlResponse(38, kRegisterReply) {}
CFLUnregisterFromBlsResponse::CFLUnregisterFromBlsResponse() : CFLXmlResponse(39, kUnregisterReply) {}

int CFLMessageNotifyRequest::Encode() {
  // Tested before anything is changed, so an oversized request leaves the object as it was.
  if (size > kMaxData) return -1;
  url = BuildUrl();
  std::string body = "msgtype=" + std::to_string(msgtype) + "&size=" + std::to_string(size) + "&data=";
  // Appends by length, so zero bytes and "&" inside the data survive. With msgtype 2, size 3 and
  // data "a&b" the body is "msgtype=2&size=3&data=a&b", 25 bytes long.
  body.append(reinterpret_cast<const char*>(data), size);
  if (SetBody(body.data(), static_cast<int>(body.size())) != 0) return -1;
  // Type and length describe the body just stored and have to be set before the base encoder runs.
  contentType = kContentOctetStream;
  contentLength = static_cast<int32_t>(body.size());
  HTTPCommon::Encode();
  return 0;
}

int CFLMessageNotifyRequest::Decode(const char* text, int length) {
  const int consumed = DecodeWholeMessage(*this, text, length, false);
  if (consumed < 0) return -1;
  // A view into the stored body, not a copy; it is valid only while the body is left unchanged, as
  // it is in this function.
  const std::string_view body(GetBody(), static_cast<size_t>(GetBodyLength()));
  // Pairs up to the one that begins with "data"; the rest is raw data, taken by size.
  size_t pos = 0;
  std::string_view dataPiece;
  bool haveData = false;
  CFLFieldBinder fields;
  BindFields(fields);
  while (pos < body.size()) {
    // Tested only at the start of a pair, so "data" inside a value does not match. The scan ends
    // here, so size has to come before data; otherwise the member keeps its earlier value.
    if (body.compare(pos, 4, "data") == 0) {
      dataPiece = body.substr(pos);
      haveData = true;
      break;
    }
    // An empty pair ends the scan: in "a=1&&data=x" the data part is never reached.
    if (body[pos] == '&') break;
    size_t amp = body.find('&', pos);
    if (amp == std::string_view::npos) amp = body.size();
    const std::string_view pair = body.substr(pos, amp - pos);
    // Applies only to pairs in front of data: 383 bytes pass, 384 fail. The raw data is limited by
    // kMaxData instead.
    if (pair.size() > 383) return -1;
    const size_t eq = pair.find('=');
    if (eq != std::string_view::npos) {
      const std::string_view key = TrimHttpView(pair.substr(0, eq));
      // Splits at the first "=", so a value may contain more of them. Keys that are not bound are
      // skipped without an error, as are pairs without "=".
      if (const CFLField* field = fields.Find(key)) StoreFieldValue(*field, TrimHttpView(pair.substr(eq + 1)));
    }
    pos = amp + 1;
  }
  // A message without data is accepted. The pairs have been stored, but the data member still
  // holds what it held before.
  if (!haveData) return consumed;
  // size now comes from the message, so it is checked against the buffer again before the copy.
  if (size > kMaxData) return -1;
  const size_t eq = dataPiece.find('=');
  // Makes sure the body really holds size bytes after the "=". For "data=abc" the "=" is at 4 and
  // 8 - 4 - 1 = 3 bytes remain, so a size of 3 passes and 4 fails. Surplus bytes are ignored.
  if (eq == std::string_view::npos || dataPiece.size() - eq - 1 < size) return -1;
  std::memcpy(data, dataPiece.data() + eq + 1, size);
  return consumed;
}

int CFLDdnsConfigNotifyRequest::Encode() {
  url = BuildUrl();
  char bytes[kRecordBytes];
  for (int i = 0; i < kWords; ++i) {
    // Writes the lowest byte first whatever the byte order of the host: 0x11223344 goes out as 44
    // 33 22 11. kRecordBytes has to equal kWords * 4 for the buffer to be filled exactly.
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<char>((record[i] >> (8 * b)) & 0xFF);
  }
  SetBody(bytes, kRecordBytes);
  contentType = kContentOctetStream;
  contentLength = kRecordBytes;
  HTTPCommon::Encode();
  return 0;
}

int CFLDdnsConfigNotifyRequest::Decode(const char* text, int length) {
  const int consumed = DecodeWholeMessage(*this, text, length, false);
  // A short body is refused before record is touched. A longer one is accepted, and the bytes
  // after the record are ignored.
  if (consumed < 0 || GetBodyLength() < kRecordBytes) return -1;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(GetBody());
  for (int i = 0; i < kWords; ++i) {
    // Reverses the byte order used by Encode(). The bytes are read as unsigned and widened before
    // shifting, because a signed byte above 0x7F would otherwise spread its sign into the higher
    // bits.
    record[i] = static_cast<uint32_t>(bytes[i * 4]) | static_cast<uint32_t>(bytes[i * 4 + 1]) << 8 |
                static_cast<uint32_t>(bytes[i * 4 + 2]) << 16 | static_cast<uint32_t>(bytes[i * 4 + 3]) << 24;
  }
  return consumed;
}

}  // namespace tavix::net
