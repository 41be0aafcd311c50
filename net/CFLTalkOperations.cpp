/*
 * Gives the talk messages their operation numbers and the key lists that order their fields. The
 * layouts are static objects because CFLXmlResponse keeps a reference to its layout and not a
 * copy.
 */
#include "net/CFLTalkOperations.h"

namespace tavix::net {
namespace {

const CFLFormLayout kCUStartTalk{"cameraid autiotype", nullptr, 128, 0, nullptr};
// Used by cuStopTalk and stopTalk alike, through CFLStopTalkBody, so a change here affects both.
const CFLFormLayout kStopTalk{"cameraid session", nullptr, 128, 0, nullptr};
const CFLFormLayout kStartTalk{"cameraid devport devip username userpsw autiotype", nullptr, 128, 0, nullptr};

const CFLXmlLayout kCUStartTalkReply{"token autiotype session url audiobit auSampleRate",
                                   "token autiotype session url audiobit? auSampleRate?", 0};
const CFLXmlLayout kStartTalkReply{"token session autiotype cameraid url audiobit auSampleRate",
                                 "token session autiotype cameraid url audiobit? auSampleRate?", 0};
// Lists useless, the field that CFLXmlResponse binds for its subclasses; the two start replies
// leave it out of their layouts.
const CFLXmlLayout kStopTalkReply{"cameraid useless", "cameraid useless", 0};

}  // namespace

CFLCUStartTalkRequest::CFLCUStartTalkRequest() : CFLFormRequest(98, kCUStartTalk) {}
CFLStopTalkBody::CFLStopTalkBody(int32_t operationId) : CFLFormRequest(operationId, kStopTalk) {}
CFLStartTalkRequest::CFLStartTalkRequest() : CFLFormRequest(100, kStartTalk) {}

CFLCUStartTalkResponse::CFLCUStartTalkResponse() : CFLXmlResponse(98, kCUStartTalkReply) {}
CFLStartTalkResponse::CFLStartTalkResponse() : CFLXmlResponse(100, kStartTalkReply) {}
CFLStopTalkResponse::CFLStopTalkResponse() : CFLXmlResponse(101, kStopTalkReply) {}

}  // namespace tavix::net
