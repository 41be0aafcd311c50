/*
 * Converts record entries between the caller's structures and the device's, and collects the files
 * of a time span. The device limits the records in one reply, so QueryRecords asks repeatedly,
 * each time from the end of the last file received, until the span or the capacity is used up.
 * Replies that do not match the question end the query as malformed.
 */
#include "sdk/netsdk/internal/RecordQuery.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

#include "platform/Log.h"

namespace tavix::netsdk {

namespace {

int64_t LocalSeconds(const devproto::DeviceTime& t) {
  return devproto::CivilSeconds(t);
}

}  // namespace

devproto::DeviceTime ToDeviceTime(const NetSdkTime& t) {
  return devproto::DeviceTime{t.year, t.month, t.day, t.hour, t.minute, t.second};
}

NetSdkTime ToNetSdkTime(const devproto::DeviceTime& t) {
  return NetSdkTime{t.year, t.month, t.day, t.hour, t.minute, t.second};
}

NetSdkRecordFile MakeRecordFile(int channel, const devproto::WireRecord& record) {
  NetSdkRecordFile file;
  // Callers copy the structure out byte by byte, so unused bytes are zeroed too.
  std::memset(&file, 0, sizeof file);
  file.channel = channel;
  // Channel 0 with serial 7 and a start at 2024-03-05 14:07:09 gives "ch01_20240305140709_7".
  std::snprintf(file.fileName, sizeof file.fileName, "ch%02d_%04d%02d%02d%02d%02d%02d_%u", channel + 1,
                record.start.year, record.start.month, record.start.day, record.start.hour, record.start.minute,
                record.start.second, record.serial);
  file.sizeKb = record.sizeKb;
  file.start = ToNetSdkTime(record.start);
  file.end = ToNetSdkTime(record.end);
  file.serial = record.serial;
  file.recordType = record.recordType;
  return file;
}

devproto::WireRecord MakeWireRecord(const NetSdkRecordFile& file) {
  devproto::WireRecord record;
  // Only the low four bits fit the wire record: channel 18 becomes 2. The full number therefore
  // has to travel beside the record, as in PlayStart.
  record.channelLow = static_cast<uint8_t>(file.channel & 0x0F);
  record.recordType = file.recordType;
  record.start = ToDeviceTime(file.start);
  record.end = ToDeviceTime(file.end);
  record.sizeKb = file.sizeKb;
  record.serial = file.serial;
  return record;
}

// On success files holds at most capacity entries, possibly none. After an error it may hold part
// of the result and should not be used. The one deadline covers all requests together.
int32_t QueryRecords(DeviceSession& session, int channel, uint8_t recordType, const devproto::DeviceTime& start,
                     const devproto::DeviceTime& end, const std::string& card, size_t capacity, int64_t deadlineMs,
                     std::vector<NetSdkRecordFile>& files) {
  files.clear();
  devproto::RecordQuery query;
  query.channel = channel;
  query.recordType = recordType;
  query.start = start;
  query.end = end;
  query.card = card;
  std::set<uint32_t> seen;
  while (files.size() < capacity) {
    query.maxRecords = static_cast<uint32_t>(std::min(capacity - files.size(), devproto::kMaxRecordsPerReply));
    auto request = devproto::EncodeRecordQuery(query);
    if (!request) return NETSDK_ERR_BAD_ARGUMENT;
    devproto::Packet reply;
    const int32_t code = session.Request(*request, devproto::cmd::kRecordReply, deadlineMs, reply);
    if (code != NETSDK_NOERROR) return code;
    auto answer = devproto::DecodeRecordReply(reply);
    if (!answer) {
      TAVIX_LOG_WARN("record reply from " + session.address() + " refused: " + answer.what());
      return NETSDK_ERR_MALFORMED;
    }
    // Not an error: files from earlier replies are kept.
    if (answer->result == devproto::ResultCode::NoData) break;
    if (answer->result != devproto::ResultCode::Ok) return ErrorFromResult(answer->result);
    // The size check keeps files within capacity, on which the caller's buffer copy relies.
    if (answer->channel != channel || answer->records.size() > query.maxRecords) {
      TAVIX_LOG_WARN("record reply from " + session.address() + " refused: " +
                     (answer->channel != channel ? "another channel" : "more records than asked for"));
      return NETSDK_ERR_MALFORMED;
    }
    for (const devproto::WireRecord& record : answer->records) {
      if (record.channelLow != (channel & 0x0F)) {
        TAVIX_LOG_WARN("record reply from " + session.address() + " refused: a record of another channel");
        return NETSDK_ERR_MALFORMED;
      }
      // The next request starts where the last file ended, so the device may name a file again;
      // its serial tells.
      if (!seen.insert(record.serial).second) continue;
      files.push_back(MakeRecordFile(channel, record));
    }
    // Fewer records than asked for means that nothing is left.
    if (answer->records.size() < query.maxRecords || answer->records.empty()) break;
    // A full answer: ask again from where its last file ends.
    const devproto::DeviceTime next = answer->records.back().end;
    // The start must move forward, or the same question would be repeated forever.
    if (LocalSeconds(next) <= LocalSeconds(query.start) || LocalSeconds(next) > LocalSeconds(end)) break;
    query.start = next;
  }
  return NETSDK_NOERROR;
}

}  // namespace tavix::netsdk
