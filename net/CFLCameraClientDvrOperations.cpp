#include "net/CFLCameraClientDvrOperations.h"

namespace tavix::net {
namespace {

const CFLFormLayout kAddCamera{
    "cameraid devip devport devtype username userpsw streamtype prot keyframe url token useless",
    "cameraid devip devport devtype username userpsw streamtype prot keyframe url token", 320, 0, nullptr};
const CFLFormLayout kCameraSession{"cameraSessionId useless", nullptr, 128, 0, nullptr};
const CFLFormLayout kAddClient{"clientport clienttype prot token cameraSessionId clientname clientip clientid useless",
                             nullptr, 320, 0, nullptr};
const CFLFormLayout kClientSession{"clientSessionId useless", nullptr, 128, 0, nullptr};
const CFLFormLayout kAddDvr{"port streamtype model ip username userpsw provider id devtype useless", nullptr, 256, 0,
                          nullptr};
const CFLFormLayout kIdBody{"id", nullptr, 128, 0, nullptr};
const CFLFormLayout kIdBodyQuery{"id", nullptr, 128, kFormUrlQuery, nullptr};

const CFLXmlLayout kAddCameraReply{"url cameraSessionId useless", "url cameraSessionId useless", 0};
const CFLXmlLayout kAddClientReply{"clientSessionId token", "clientSessionId token?", 0};
const CFLXmlLayout kSessionReply{"session", "session", 0};

}  // namespace

CFLAddCameraRequest::CFLAddCameraRequest() : CFLFormRequest(4, kAddCamera) {}
CFLCameraSessionRequest::CFLCameraSessionRequest(int32_t operationId) : CFLFormRequest(operationId, kCameraSession) {}
CFLAddClientRequest::CFLAddClientRequest() : CFLFormRequest(8, kAddClient) {}
CFLClientSessionRequest::CFLClientSessionRequest(int32_t operationId) : CFLFormRequest(operationId, kClientSession) {}
CFLAddDvrRequest::CFLAddDvrRequest() : CFLFormRequest(54, kAddDvr) {}
CFLIdBodyRequest::CFLIdBodyRequest(int32_t operationId, bool urlQuery)
    : CFLFormRequest(operationId, urlQuery ? kIdBodyQuery : kIdBody) {}

CFLAddCameraResponse::CFLAddCameraResponse() : CFLXmlResponse(4, kAddCameraReply) {}
CFLAddClientResponse::CFLAddClientResponse() : CFLXmlResponse(8, kAddClientReply) {}
CFLSessionReplyResponse::CFLSessionReplyResponse(int32_t operationId) : CFLXmlResponse(operationId, kSessionReply) {}

}  // namespace tavix::net
