/*
 * Builds the configuration, disk, device-setting and data-loading messages from fixed key layouts,
 * and hand-codes the one request that puts a value in its URL. A constructor hands its base class
 * an operation number and one of the constants below. From then on the shared form or XML codec
 * works from that layout and the fields the class binds in the header. The GET request has no
 * layout, so its Encode and Decode spell out the keys themselves.
 */
#include "net/CFLConfigDataOperations.h"

#include "net/CFLBodyCodec.h"
#include "net/HttpText.h"

namespace tavix::net {
namespace {

// A key here must match a name bound by the request class or its bases, since fields are looked up
// by text. The order in this string, not the binding order, sets the order on the wire.
const CFLFormLayout kSetConfig{"configtype useless", nullptr, 128, 0, nullptr};
const CFLFormLayout kAddDiskConfig{"type readblock writeblock port prot diskid root ip useless", nullptr, 256, 0, nullptr};
const CFLFormLayout kDeleteDiskConfig{"diskid useless", nullptr, 128, 0, nullptr};
// Same keys as kDeviceSet; the two differ only in the pair buffer, 1024 bytes here and 128 there.
const CFLFormLayout kCUDeviceSet{"clientid channelno stream size quality rate cameraid devid", nullptr, 1024, 0, nullptr};
const CFLFormLayout kDeviceSet{"clientid channelno stream size quality rate cameraid devid", nullptr, 128, 0, nullptr};
const CFLFormLayout kCUQuerySetting{"clientid channelno cameraid devid", nullptr, 512, 0, nullptr};
const CFLFormLayout kQuerySetting{"clientid channelno cameraid devid", nullptr, 128, 0, nullptr};
const CFLFormLayout kLoadData{"clientid filename", nullptr, 512, 0, nullptr};

const CFLXmlLayout kConfigTextReply{"stream", "stream", 0};
const CFLXmlLayout kClientLevelReply{"clientname level useless", "clientname? level? useless", 0};
const CFLXmlLayout kClientLevelReplyShort{"clientname level useless", "clientname? level? useless",
                                        kXmlIncompleteMinusTwo};
const CFLXmlLayout kDeviceSetReply{"useless", "useless", kXmlIncompleteMinusTwo};
const CFLXmlLayout kQuerySettingReply{"rate quality size stream", "rate quality size stream", kXmlIncompleteMinusTwo};

}  // namespace

CFLGetConfigRequest::CFLGetConfigRequest(int32_t operationId) : CFLMessageRequest(operationId) { method = kMethodGet; }

int CFLGetConfigRequest::Encode() {
  // The cast makes large values travel as negatives: 4294967295 is written as "-1".
  url = BuildUrl() + "?configtype=" + std::to_string(static_cast<int32_t>(configtype));
  return EncodeFormMessage(*this, "useless=" + useless);
}

int CFLGetConfigRequest::Decode(const char* text, int length) {
  // This has to run first, because BodyText below takes nothing but the message object. Any
  // negative result is reported as -1.
  const int consumed = DecodeWholeMessage(*this, text, length, false);
  if (consumed < 0) return -1;
  const std::string_view message(text, static_cast<size_t>(length));
  const size_t question = message.find('?');
  if (question != std::string_view::npos) {
    // For "GET /x?configtype=3 HTTP/1.1" the query is "configtype=3 HTTP/1.1", the cut at the
    // space leaves "configtype=3", and "3" is parsed. Without "configtype" in the query the member
    // keeps its earlier value.
    const std::string query = CutText(message.substr(question + 1), 127);
    if (query.find("configtype") != std::string::npos) {
      const std::string beforeSpace = CutText(std::string_view(query).substr(0, query.find(' ')), 55);
      configtype = ParseUnsigned32(TrimHttpView(CopyAfterChar(beforeSpace, '=', 63)));
    }
  }
  const std::string_view body = BodyText(*this);
  // Three characters are kept, matching the capacity of 4 given in BindFields.
  if (body.find("useless") != std::string_view::npos) useless = CutText(TrimHttpView(CopyAfterChar(body, '=', 63)), 3);
  return consumed;
}

CFLSetConfigRequest::CFLSetConfigRequest(int32_t operationId) : CFLFormRequest(operationId, kSetConfig) {}
CFLAddDiskConfigRequest::CFLAddDiskConfigRequest() : CFLFormRequest(22, kAddDiskConfig) {}
CFLDeleteDiskConfigRequest::CFLDeleteDiskConfigRequest() : CFLFormRequest(23, kDeleteDiskConfig) {}
CFLCUDeviceSetRequest::CFLCUDeviceSetRequest() : CFLDeviceSetBody(80, kCUDeviceSet) {}
CFLDeviceSetRequest::CFLDeviceSetRequest() : CFLDeviceSetBody(83, kDeviceSet) {}
CFLCUQueryDeviceSettingRequest::CFLCUQueryDeviceSettingRequest() : CFLQuerySettingBody(81, kCUQuerySetting) {}
CFLQueryDeviceSettingRequest::CFLQueryDeviceSettingRequest() : CFLQuerySettingBody(82, kQuerySetting) {}
CFLCULoadDataRequest::CFLCULoadDataRequest() : CFLFormRequest(87, kLoadData) {}

CFLConfigTextResponse::CFLConfigTextResponse(int32_t operationId) : CFLXmlResponse(operationId, kConfigTextReply) {}
// Both arms are constants of the same type, so the base receives the chosen constant itself and
// not a temporary copy.
CFLClientLevelResponse::CFLClientLevelResponse(int32_t operationId, bool incompleteMinusTwo)
    : CFLXmlResponse(operationId, incompleteMinusTwo ? kClientLevelReplyShort : kClientLevelReply) {}
CFLDeviceSetResponse::CFLDeviceSetResponse() : CFLXmlResponse(83, kDeviceSetReply) {}
CFLQuerySettingResponse::CFLQuerySettingResponse(int32_t operationId)
    : CFLXmlResponse(operationId, kQuerySettingReply) {}

}  // namespace tavix::net
