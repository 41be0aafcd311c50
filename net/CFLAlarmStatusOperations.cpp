/*
 * Defines the key lists and numbers for alarm and device status messages, and passes them with the
 * operation numbers to the base classes. The header's BindOwn methods supply the members behind
 * these keys, so the spelling must agree on both sides.
 */
#include "net/CFLAlarmStatusOperations.h"

namespace tavix::net {
namespace {

const CFLFormLayout kAlarmReport{"type status channelno alarmLevel alarmTime devtype id message", nullptr, 384, 0, nullptr};
const CFLFormLayout kAlarmUpdate{
    "channelno devid type status alarmLevel alarmTime userId username confirmTime message", nullptr, 2048, 0, nullptr};
// The key order is set here and need not follow BindOwn: devtype precedes type here but follows it
// there.
const CFLFormLayout kQueryAlarm{"userId devid channelno startTime endtime alarmLevel source devtype type", nullptr, 1024,
                              0, nullptr};
const CFLFormLayout kGetDeviceStatus{"type id", nullptr, 128, 0, nullptr};
const CFLFormLayout kDeviceStatus{"status id", nullptr, 128, 0, nullptr};
const CFLXmlLayout kGetDeviceStatusReply{"status", "status", 0};

}  // namespace

// The number comes from the derived class, so operations 62 and 68 share one layout.
CFLAlarmReportBody::CFLAlarmReportBody(int32_t operationId) : CFLFormRequest(operationId, kAlarmReport) {}
CFLCUAlarmUpdateRequest::CFLCUAlarmUpdateRequest() : CFLFormRequest(108, kAlarmUpdate) {}
CFLCUQueryAlarmRequest::CFLCUQueryAlarmRequest() : CFLFormRequest(109, kQueryAlarm) {}
CFLCUGetDeviceStatusRequest::CFLCUGetDeviceStatusRequest() : CFLFormRequest(63, kGetDeviceStatus) {}
CFLDeviceStatusBody::CFLDeviceStatusBody(int32_t operationId) : CFLFormRequest(operationId, kDeviceStatus) {}
CFLCUGetDeviceStatusResponse::CFLCUGetDeviceStatusResponse() : CFLXmlResponse(63, kGetDeviceStatusReply) {}

}  // namespace tavix::net
