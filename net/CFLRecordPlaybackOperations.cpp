/*
 * Supplies the key lists and constructors of the recording and playback messages. A constructor
 * hands its base an operation number and a layout from the tables below, and a request and its
 * reply use the same number, such as 14 for startRecord. CFLCUGetFileRequest has no layout: its
 * Encode() and Decode() place the fields in the URL's query and use BindFields() in both
 * directions, so the two key lists there must stay the same.
 */
#include "net/CFLRecordPlaybackOperations.h"

#include "net/CFLBodyCodec.h"

namespace tavix::net {
namespace {

// The list continues over two adjacent string literals. The space after alarmTime has to stay, or
// the keys would join into alarmTimepreRecTime.
const CFLFormLayout kStartRecord{
    "id token policy policyValue rectype recmode audioenable protocol type cameraid model provider alarmTime "
    "preRecTime url",
    nullptr, 384, 0, nullptr};
const CFLFormLayout kStopRecord{"id type cameraid alarmTime", nullptr, 128, 0, nullptr};
const CFLFormLayout kStartPlayback{"token id ssId handle source diskid cameraid filename", nullptr, 192, 0, nullptr};
const CFLFormLayout kDeleteRecord{"id ssId handle diskid filename useless", nullptr, 384, 0, nullptr};
const CFLFormLayout kCUStartPlayBack{"id source ssId handle diskid cameraid filename", nullptr, 256, 0, nullptr};
const CFLFormLayout kSessionUseless{"session useless", nullptr, 128, 0, nullptr};
const CFLFormLayout kCUTimePlay{"id source cameraid endtime begintime", nullptr, 256, 0, nullptr};
const CFLFormLayout kTimePlay{"id source cameraid endtime token begintime", nullptr, 256, 0, nullptr};
const CFLFormLayout kDomainPlay{"id cameraid devtype url token", nullptr, 256, 0, nullptr};

const CFLXmlLayout kStartRecordReply{"id type cameraid alarmTime", "id type cameraid alarmTime?", 0};
const CFLXmlLayout kStartPlaybackReply{"url prot session token", "url prot session token?", 0};
// A and B start with the same list but differ in the second, where A puts token first and B puts
// it last with a "?". They cannot be merged.
const CFLXmlLayout kPlaybackReplyA{"session prot url token", "token url prot session", 0};
const CFLXmlLayout kPlaybackReplyB{"session prot url token", "url prot session token?", 0};
const CFLXmlLayout kDomainPlayReply{"session url token prot", "session url token prot", 0};
const CFLXmlLayout kDeleteRecordReply{"id ssId handle diskid filename", "id ssId handle diskid filename", 0};

}  // namespace

CFLStartRecordRequest::CFLStartRecordRequest() : CFLFormRequest(14, kStartRecord) {}
CFLStopRecordRequest::CFLStopRecordRequest() : CFLFormRequest(17, kStopRecord) {}
CFLStartPlaybackRequest::CFLStartPlaybackRequest() : CFLFormRequest(20, kStartPlayback) {}
CFLDeleteRecordRequest::CFLDeleteRecordRequest() : CFLFormRequest(21, kDeleteRecord) {}
CFLCUStartPlayBackRequest::CFLCUStartPlayBackRequest() : CFLFormRequest(52, kCUStartPlayBack) {}
CFLSessionUselessRequest::CFLSessionUselessRequest(int32_t operationId) : CFLFormRequest(operationId, kSessionUseless) {}
CFLCUTimePlayRequest::CFLCUTimePlayRequest() : CFLFormRequest(84, kCUTimePlay) {}
CFLTimePlayRequest::CFLTimePlayRequest() : CFLFormRequest(85, kTimePlay) {}
CFLDomainPlayRequest::CFLDomainPlayRequest() : CFLFormRequest(110, kDomainPlay) {}

CFLStartRecordResponse::CFLStartRecordResponse() : CFLXmlResponse(14, kStartRecordReply) {}
CFLStartPlaybackResponse::CFLStartPlaybackResponse() : CFLPlaybackReply(20, kStartPlaybackReply) {}
// Shares its layout with CFLCUTimePlayResponse, so a change to kPlaybackReplyA affects operations
// 52 and 84.
CFLCUStartPlayBackResponse::CFLCUStartPlayBackResponse() : CFLPlaybackReply(52, kPlaybackReplyA) {}
CFLCUTimePlayResponse::CFLCUTimePlayResponse() : CFLPlaybackReply(84, kPlaybackReplyA) {}
CFLTimePlayResponse::CFLTimePlayResponse() : CFLPlaybackReply(85, kPlaybackReplyB) {}
CFLDomainPlayResponse::CFLDomainPlayResponse() : CFLPlaybackReply(110, kDomainPlayReply) {}
CFLDeleteRecordResponse::CFLDeleteRecordResponse() : CFLXmlResponse(21, kDeleteRecordReply) {}

int CFLCUGetFileRequest::Encode() {
  CFLFieldBinder fields;
  BindFields(fields);
  const std::string target = BuildUrl() + "?" + BuildFormBody(fields, "id type filename", false);
  // Checked before url is assigned, so a rejected request keeps its old URL. Path, "?" and query
  // count together: 255 bytes pass and 256 fail, which leaves filename less room than its own 256
  // byte limit.
  if (target.size() > 255) return -1;
  url = target;
  return EncodeFormMessage(*this, "useless=" + useless);
}

int CFLCUGetFileRequest::Decode(const char* text, int length) {
  // Has to come first, because it fills url, which is searched next. Any negative result is
  // reported as -1.
  const int consumed = DecodeWholeMessage(*this, text, length, false);
  if (consumed < 0) return -1;
  const size_t question = url.find('?');
  if (question == std::string::npos) return -1;
  CFLFieldBinder fields;
  BindFields(fields);
  // The query starts one past the "?". With "/f?id=5&type=1" the "?" is at index 2, so parsing
  // begins at "id=5".
  if (DecodeFormPairs(fields, std::string_view(url).substr(question + 1), "id type filename", 384) != 0) return -1;
  return consumed;
}

}  // namespace tavix::net
