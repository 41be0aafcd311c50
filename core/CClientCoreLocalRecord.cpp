// The core's local recording: forwards to the local-record service.
#include "core/CClientCore.h"

namespace tavix {

// Every method here hands its arguments unchanged to localRecords_ and gives back whatever that
// call returns, adding no check, lock or state of its own.
std::string CClientCore::SelectRecordFolder(const std::string& folders) {
  return localRecords_.SelectRecordFolder(folders);
}

// path is the output: the plan step passes it in empty, skips the channel unless the result is 0,
// and then records into it.
int CClientCore::BuildRecordFilePath(const DeviceInfo& device, int channel, time_t time,
                                     const std::string& recordType, std::string& path, int kind,
                                     const std::string& alarmInfo) {
  return localRecords_.BuildRecordFilePath(device, channel, time, recordType, path, kind, alarmInfo);
}

// The plan step calls this after switching files but before it updates picture, so the row is
// built from the finished file's path and start time.
int CClientCore::AddRecordRow(const SubWndInfo& picture, int channel, int sizeKb, int type, int sourceDevice,
                              int sourceChannel) {
  return localRecords_.AddRecordRow(picture, channel, sizeKb, type, sourceDevice, sourceChannel);
}

int CClientCore::SetLocalRecord(int window, const std::string& recordType, int start, std::string& path) {
  return localRecords_.SetLocalRecord(window, recordType, start, path);
}

int CClientCore::IsRollOverDue(const VideoWndInfo& window, int& noSpace) {
  return localRecords_.IsRollOverDue(window, noSpace);
}

int CClientCore::RollOverLocalRecord(int window, std::string& path) {
  return localRecords_.RollOverLocalRecord(window, path);
}

int CClientCore::CheckLocalRecords() { return localRecords_.CheckLocalRecords(); }

void CClientCore::RememberRecordFolder(const std::string& folder) { localRecords_.RememberRecordFolder(folder); }

}  // namespace tavix
