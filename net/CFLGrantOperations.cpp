/*
 * Supplies the key layouts of the grant, client and auto-registration messages and ties them to
 * operation numbers. The constructors only pass these constants on; encoding and decoding happen
 * in the form and XML base classes, using the fields bound in the header.
 */
#include "net/CFLGrantOperations.h"

namespace tavix::net {
namespace {

const CFLFormLayout kDeleteDMSClient{"session clientid", nullptr, 128, 0, nullptr};
const CFLFormLayout kAddDMSClient{"token clientid clientname", nullptr, 128, 0, nullptr};
const CFLFormLayout kCancelGrant{"session clientid cameraid", nullptr, 128, 0, nullptr};
// The two string pieces are joined by the compiler, so the space after alarmRight is needed to
// keep it apart from alarmChannel. One channel mask can take 256 characters, more than the
// 128-byte pair buffer used by the other layouts here.
const CFLFormLayout kGrant{
    "id reserved diskspace diskfailed clientid level ptzRight ptzChannel configRight configChannel alarmRight "
    "alarmChannel statusRight videoRight videoChannel",
    nullptr, 1024, 0, nullptr};
const CFLFormLayout kSessionOnly{"session", nullptr, 128, 0, nullptr};
const CFLFormLayout kAddAutoRegCamera{"cameraid devtype devip devport username userpsw streamtype protocol keyframe",
                                    nullptr, 128, 0, nullptr};

// Both lists hold the same eight keys in different orders; the second marks clientid and token as
// optional.
const CFLXmlLayout kAddDMSClientReply{"ip devip port prot session devport clientid token",
                                    "session ip port devip devport prot clientid? token?", 0};
const CFLXmlLayout kGrantClientReply{"session useless", "session useless", 0};
const CFLXmlLayout kDeviceGrantReply{"session port token ip devip devport", "session port token ip devip devport", 0};
// Here port and time are marked optional, ip is not.
const CFLXmlLayout kAutoRegReply{"ip port time", "ip port? time?", 0};

}  // namespace

CFLDeleteDMSClientRequest::CFLDeleteDMSClientRequest() : CFLFormRequest(58, kDeleteDMSClient) {}
CFLAddDMSClientRequest::CFLAddDMSClientRequest() : CFLFormRequest(59, kAddDMSClient) {}
CFLCancelGrantRequest::CFLCancelGrantRequest() : CFLFormRequest(60, kCancelGrant) {}
// The number comes from the derived class, since operations 61 and 67 share this layout.
CFLGrantBody::CFLGrantBody(int32_t operationId) : CFLFormRequest(operationId, kGrant) {}
CFLSessionOnlyRequest::CFLSessionOnlyRequest(int32_t operationId) : CFLFormRequest(operationId, kSessionOnly) {}
CFLAddAutoRegCameraRequest::CFLAddAutoRegCameraRequest() : CFLFormRequest(113, kAddAutoRegCamera) {}

CFLAddDMSClientResponse::CFLAddDMSClientResponse() : CFLXmlResponse(59, kAddDMSClientReply) {}
CFLGrantClientResponse::CFLGrantClientResponse() : CFLXmlResponse(61, kGrantClientReply) {}
CFLCUDeviceGrantResponse::CFLCUDeviceGrantResponse() : CFLXmlResponse(67, kDeviceGrantReply) {}
CFLAddAutoRegCameraResponse::CFLAddAutoRegCameraResponse() : CFLXmlResponse(113, kAutoRegReply) {}

}  // namespace tavix::net
