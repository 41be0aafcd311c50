// The client core's side of IRecordsCore that is not a declaration of its own: forwards to
// the record-day query, the replay manager, the conversion queue and the recording index,
// and the free forms of its statics.
#include "core/CClientCore.h"
#include "core/RecordsCoreFunctions.h"

namespace tavix {

int32_t CClientCore::StartRecordDayQuery(RecordQueryRequest& request, int32_t notifyValue) {
  return RecordQuery().Start(request, notifyValue);
}

int32_t CClientCore::CancelRecordDayQuery(RecordQueryRequest& request) { return RecordQuery().Cancel(request); }

int32_t CClientCore::QueryRecordFiles(int32_t recordType, int32_t login, int32_t channel, const RecordTime* start,
                                      const RecordTime* end, const std::string& card, RecordFileRecord* buffer,
                                      uint32_t bufferSize, int32_t* count) {
  return Replay().QueryRecordFiles(recordType, login, channel, start, end, card, buffer, bufferSize, count);
}

int32_t CClientCore::QueryRecordExists(int32_t login, int32_t channel, const RecordTime* start,
                                       const RecordTime* end) {
  return Replay().QueryRecordExists(login, channel, start, end);
}

int32_t CClientCore::AddDownloadJob(const DownloadJob& job) { return DownloadQueue().AddJob(job); }

int32_t CClientCore::HasDownloadJobForFile(const std::string& path) { return DownloadQueue().HasJobForFile(path); }

int CClientCore::QueryRecordListByTime(RecordTimeQuery& query) { return RecordList().QueryByTime(query); }

int CClientCore::DeleteRecordListRows(const RecordListFilter& filter) { return RecordList().Delete(filter); }

std::string GetPlaybackErrorText(int code) { return CClientCore::GetPlaybackErrorText(code); }

int32_t DownloadSlotId(const VideoWndInfo& slot) { return CClientCore::DownloadSlotId(slot); }

int32_t DownloadSlotStarted(const VideoWndInfo& slot) { return CClientCore::DownloadSlotStarted(slot); }

}  // namespace tavix
