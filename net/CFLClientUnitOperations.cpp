#include "net/CFLClientUnitOperations.h"

#include <tinyxml2.h>

#include "net/CFLBodyCodec.h"
#include "net/HttpText.h"

namespace tavix::net {
namespace {

const CFLFormLayout kSessionPrepare{"id username", nullptr, 128, 0, nullptr};
const CFLFormLayout kLogin{"id username password", nullptr, 512, 0, nullptr};
const CFLFormLayout kHeartBeat{"id expires", nullptr, 128, 0, nullptr};
const CFLFormLayout kVideo{"cameraid type streamtype msg1~", nullptr, 128, 0, nullptr};
const CFLFormLayout kChangePassword{"unitId newpassword oldpassword", nullptr, 1024, 0, nullptr};
const CFLFormLayout kMessage{"code fromtype totype param1 param2 msg2 msg1", nullptr, 384, 0, nullptr};
const CFLFormLayout kConnectToDMS{"clientid token", nullptr, 128, 0, nullptr};

const CFLXmlLayout kLoginReply{"sessionkey time id expires addr", "sessionkey time id expires addr", 0};
const CFLXmlLayout kHeartBeatReply{"unit time expires", "unit time expires", 0};
const CFLXmlLayout kVideoReply{
    "ip port rate type stum protocol stumport model manufacturer session token url username password",
    "port type rate stum protocol stumport model manufacturer session token ip url username password", 0};

}  // namespace

CFLCUSessionPrepareRequest::CFLCUSessionPrepareRequest() : CFLFormRequest(40, kSessionPrepare) {}
CFLCULoginRequest::CFLCULoginRequest() : CFLFormRequest(41, kLogin) {}
CFLCUHeartBeatRequest::CFLCUHeartBeatRequest() : CFLFormRequest(43, kHeartBeat) {}
CFLCUVideoRequest::CFLCUVideoRequest() : CFLFormRequest(45, kVideo) {}
CFLCUChangePasswordRequest::CFLCUChangePasswordRequest() : CFLFormRequest(46, kChangePassword) {}
CFLCUMessageRequest::CFLCUMessageRequest() : CFLFormRequest(47, kMessage) {}
CFLCUConnectToDMSRequest::CFLCUConnectToDMSRequest() : CFLFormRequest(66, kConnectToDMS) {}

CFLCULoginResponse::CFLCULoginResponse() : CFLXmlResponse(41, kLoginReply) {}
CFLCUHeartBeatResponse::CFLCUHeartBeatResponse() : CFLXmlResponse(43, kHeartBeatReply) {}
CFLCUVideoResponse::CFLCUVideoResponse() : CFLXmlResponse(45, kVideoReply) {}

int CFLCUGetUsergroupRequest::Encode() {
  url = BuildUrl() + "?id=" + std::to_string(id);
  SetBody("", 0);
  contentType = kContentOctetStream;
  contentLength = 0;
  HTTPCommon::Encode();
  return 0;
}

int CFLCUGetUsergroupRequest::Decode(const char* text, int length) {
  const int consumed = DecodeWholeMessage(*this, text, length, false);
  if (consumed < 0) return -1;
  const size_t question = url.find('?');
  if (question == std::string::npos) return -1;
  CFLFieldBinder fields;
  BindFields(fields);
  if (DecodeFormPairs(fields, std::string_view(url).substr(question + 1), "id", 128) != 0) return -1;
  return consumed;
}

int CFLCUUploadMonitorRequest::Encode() { return PreparedBodyEncode(*this); }

int CFLCUUploadMonitorRequest::Decode(const char* text, int length) { return UnparsedDecode(*this, text, length); }

int CFLCUGetUsergroupResponse::Encode() {
  tinyxml2::XMLDocument doc;
  doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
  tinyxml2::XMLElement* body = doc.NewElement("body");
  doc.InsertEndChild(body);
  tinyxml2::XMLElement* list = doc.NewElement("groups");
  body->InsertEndChild(list);
  for (uint32_t i = 0; i < count && i < kMaxGroups; ++i) {
    tinyxml2::XMLElement* group = doc.NewElement("groupid");
    group->SetText(std::to_string(groups[i]).c_str());
    list->InsertEndChild(group);
  }
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  const int printed = printer.CStrSize() - 1;
  if (SetBody(printer.CStr(), printed) != 0) return -1;
  contentLength = printed;
  contentType = kContentXml;
  HTTPCommon::Encode();
  return 0;
}

int CFLCUGetUsergroupResponse::Decode(const char* text, int length) {
  const int consumed = DecodeWholeMessage(*this, text, length, true);
  if (consumed < 0) return consumed;
  count = 0;
  tinyxml2::XMLDocument doc;
  if (doc.Parse(GetBody(), static_cast<size_t>(GetBodyLength())) != tinyxml2::XML_SUCCESS) {
    ReportXmlError("", doc.ErrorName());
    return -1;
  }
  const tinyxml2::XMLElement* body = doc.FirstChildElement("body");
  if (body == nullptr) return -1;
  const tinyxml2::XMLElement* list = body->FirstChildElement("groups");
  if (list == nullptr) return consumed;
  for (const tinyxml2::XMLElement* group = list->FirstChildElement("groupid"); group != nullptr && count < kMaxGroups;
       group = group->NextSiblingElement("groupid")) {
    const char* value = group->GetText();
    groups[count++] = value != nullptr ? ParseUnsigned32(value) : 0;
  }
  return consumed;
}

}  // namespace tavix::net
