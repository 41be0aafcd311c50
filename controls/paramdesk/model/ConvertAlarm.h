#pragma once
// The alarm conversions' shared pieces: the three forms of an event linkage and the week
// schedule. Each works on whole records of the sizes named.
#include <cstdint>

#include "controls/paramdesk/model/AlarmRecords.h"

namespace tavix::paramdesk {

constexpr size_t kLinkage16Size = 240;   // inside the legacy records, 16 channels
constexpr size_t kAlarmHandlerSize = 696;  // inside the per-channel records

// Entries 0..15 from the 240-byte form; entries 16..31 keep what they held.
void LinkageFrom16(EventLinkage& linkage, const uint8_t* form);
void LinkageTo16(uint8_t* form, const EventLinkage& linkage);
// From and to the per-channel records' handler; wirelessOut is not part of it.
void LinkageFromNew(EventLinkage& linkage, const uint8_t* handler);
void LinkageToNew(uint8_t* handler, const EventLinkage& linkage);
void CopySchedule(uint8_t* dest, const uint8_t* source);

}  // namespace tavix::paramdesk
