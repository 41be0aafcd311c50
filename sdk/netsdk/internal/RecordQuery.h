#pragma once
// Record file queries of a login (0xA5 -> 0xB6) and the 196-byte record the library
// hands out for each file.
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/RecordPackets.h"
#include "sdk/netsdk/internal/DeviceSession.h"
#include "sdk/netsdk/NetSdk.h"

namespace tavix::netsdk {

static_assert(sizeof(NetSdkRecordFile) == 196, "record file layout");
static_assert(sizeof(NetSdkTime) == 24, "record time layout");

devproto::DeviceTime ToDeviceTime(const NetSdkTime& time);
NetSdkTime ToNetSdkTime(const devproto::DeviceTime& time);

// The record of one file of the channel as the device described it.
NetSdkRecordFile MakeRecordFile(int channel, const devproto::WireRecord& record);
// The wire record of a record (for a start by file).
devproto::WireRecord MakeWireRecord(const NetSdkRecordFile& file);

// Up to `capacity` files of the channel that overlap the span, in time order, asking
// again from the end of the last file while the device's answers are full. 0 or a
// NETSDK_ERR_ code; a device that has none is a success with no files.
int32_t QueryRecords(DeviceSession& session, int channel, uint8_t recordType, const devproto::DeviceTime& start,
                     const devproto::DeviceTime& end, const std::string& card, size_t capacity, int64_t deadlineMs,
                     std::vector<NetSdkRecordFile>& files);

}  // namespace tavix::netsdk
