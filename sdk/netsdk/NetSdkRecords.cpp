// The exported record operations: record queries, playback and download by time and by
// file, seek, pace and stop (docs/device-protocol.md, "Playback and download").
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "sdk/netsdk/internal/LastError.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/netsdk/internal/PlaybackManager.h"
#include "sdk/netsdk/internal/RecordQuery.h"
#include "sdk/netsdk/internal/SdkContext.h"

using tavix::netsdk::Deadline;
using tavix::netsdk::DeviceSession;
using tavix::netsdk::FailWith;
using tavix::netsdk::PlaybackManager;
using tavix::netsdk::PlaybackStream;
using tavix::netsdk::SdkContext;
using tavix::netsdk::Session;
using tavix::netsdk::Succeed;
namespace devproto = tavix::devproto;

namespace {

constexpr size_t kRecordBytes = sizeof(NetSdkRecordFile);
constexpr size_t kSpanFilesLimit = 2000;

// Both pointers must be set and both times must be valid device times. The order of start and end
// is not compared here.
bool ValidSpan(const NetSdkTime* start, const NetSdkTime* end) {
  return start && end && devproto::IsValidDeviceTime(tavix::netsdk::ToDeviceTime(*start)) &&
         devproto::IsValidDeviceTime(tavix::netsdk::ToDeviceTime(*end));
}

// Channels count from 0, so a device with 16 channels accepts 0 to 15. The login reply's own count
// is used unless it is 0, in which case the summary's count stands in. 254 is the highest channel
// accepted, whatever count the device reports.
bool ValidChannel(const DeviceSession& session, int32_t channel) {
  const auto& reply = session.loginReply();
  const int channels = reply.channels != 0 ? reply.channels : reply.summary.channels;
  return channel >= 0 && channel < channels && channel < 255;
}

// Reads at most one byte beyond the card limit, so a buffer without a terminator is not read
// without end. An overlong card comes out one byte longer than the limit instead of being cut to a
// length that would pass as valid. A null card gives an empty text.
std::string CardText(const char* card) {
  if (!card) return {};
  std::string text(card, strnlen(card, devproto::kMaxCardTextBytes + 1));
  return text;
}

// Gives the base to which PlaybackStream::Report adds the device's time offsets when it looks for
// the file being written.
int64_t LocalSeconds(const NetSdkTime& t) {
  return devproto::CivilSeconds({t.year, t.month, t.day, t.hour, t.minute, t.second});
}

// Shared end of the four play and download calls. It owns file from the moment it is called: the
// early returns close it, and after that the stream does so in its destructor. Callers must
// therefore not touch the file again, whatever is returned. The result is a positive handle, or 0
// on failure.
int32_t StartStream(int32_t login, const devproto::PlayStart& start, PlaybackStream::Callbacks callbacks,
                    std::FILE* file, std::vector<NetSdkRecordFile> spanFiles, int64_t spanStart) {
  auto session = Session(login);
  if (!session) {
    if (file) std::fclose(file);
    return 0;
  }
  if (!ValidChannel(*session, start.channel)) {
    if (file) std::fclose(file);
    return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  }
  // From here the stream owns the file, so the failure return below needs no fclose: dropping the
  // last reference closes it.
  auto stream = std::make_shared<PlaybackStream>(login, start.channel, start.download, callbacks, file,
                                                 std::move(spanFiles), spanStart);
  int32_t error = NETSDK_NOERROR;
  const int32_t handle = PlaybackManager::Instance().Start(login, session, start, stream, Deadline(0), &error);
  if (handle <= 0) return FailWith(error);
  // The return value is the handle, so the last error is cleared directly instead of by returning
  // Succeed().
  tavix::netsdk::SetLastError(NETSDK_NOERROR);
  return handle;
}

// Mode "wb" empties a file that already exists, so arguments are checked before this is called. A
// null or empty path gives null without a log line.
std::FILE* CreateFile(const char* path) {
  if (!path || !*path) return nullptr;
  std::FILE* file = std::fopen(path, "wb");
  if (!file) TAVIX_LOG_WARN(std::string("download file cannot be created: ") + path);
  return file;
}

}  // namespace

extern "C" {

// Fills buffer with as many whole records as fit. A span without recordings is a success with a
// count of 0, not an error.
int32_t NetSdk_QueryRecordFile(int32_t login, int32_t channel, int32_t recordType, const NetSdkTime* start,
                               const NetSdkTime* end, const char* card, void* buffer, uint32_t size, int32_t* count,
                               int32_t waitMs, int32_t /*reserved*/) {
  // Set before any check, so every failure leaves the caller with a count of 0.
  if (count) *count = 0;
  // The buffer must hold at least one record. The range check on recordType makes the later cast
  // to uint8_t lossless.
  if (!buffer || size < kRecordBytes || !ValidSpan(start, end) || recordType < 0 || recordType > 255) {
    return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  }
  auto session = Session(login);
  if (!session) return 0;
  if (!ValidChannel(*session, channel)) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  std::vector<NetSdkRecordFile> files;
  // Integer division drops a partial record at the end of the buffer: room for two and a half
  // records gives a capacity of 2.
  const int32_t code = tavix::netsdk::QueryRecords(
      *session, channel, static_cast<uint8_t>(recordType), tavix::netsdk::ToDeviceTime(*start),
      tavix::netsdk::ToDeviceTime(*end), CardText(card), size / kRecordBytes, Deadline(waitMs), files);
  if (code != NETSDK_NOERROR) return FailWith(code);
  // The copy fits because QueryRecords returns no more files than the capacity it was given. An
  // empty vector may have a null data pointer, which memcpy must not receive even for zero bytes.
  if (!files.empty()) std::memcpy(buffer, files.data(), files.size() * kRecordBytes);
  if (count) *count = static_cast<int32_t>(files.size());
  return Succeed();
}

// Runs the record query with room for one record, so the device is asked for a single file however
// many the span holds. The return value tells whether the query worked; the answer itself is in
// exists, which is 0 on failure too.
int32_t NetSdk_QueryRecordExists(int32_t login, int32_t channel, int32_t recordType, const NetSdkTime* start,
                                 const NetSdkTime* end, const char* card, int32_t* exists, int32_t waitMs) {
  if (exists) *exists = 0;
  NetSdkRecordFile file;
  int32_t count = 0;
  if (!NetSdk_QueryRecordFile(login, channel, recordType, start, end, card, &file, sizeof file, &count, waitMs, 0)) {
    // The inner call has already set the last error, so it is passed on unchanged.
    return 0;
  }
  if (exists) *exists = count > 0 ? 1 : 0;
  return Succeed();
}

int32_t NetSdk_PlayBackByTime(int32_t login, int32_t channel, const NetSdkTime* start, const NetSdkTime* end,
                              intptr_t window, NetSdkPlayPosCallback pos, intptr_t posUser,
                              NetSdkPlayDataCallback data, intptr_t dataUser) {
  // Playback hands its data to the callback only, so a window is refused and the data callback is
  // required. The position callback may be null, as Report tests it before calling.
  if (!ValidSpan(start, end) || window != 0 || !data) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  devproto::PlayStart play;
  play.channel = channel;
  play.start = tavix::netsdk::ToDeviceTime(*start);
  play.end = tavix::netsdk::ToDeviceTime(*end);
  PlaybackStream::Callbacks callbacks;
  callbacks.pos = pos;
  callbacks.posUser = posUser;
  callbacks.data = data;
  callbacks.dataUser = dataUser;
  // There is no file to write and no file list: the list serves only the timePos callback, which
  // playback does not set.
  return StartStream(login, play, callbacks, nullptr, {}, LocalSeconds(*start));
}

// Plays one record, normally an entry filled by NetSdk_QueryRecordFile. The request carries the
// record itself in play.file, and the record also supplies the channel and the start time.
int32_t NetSdk_PlayBackByFile(int32_t login, const NetSdkRecordFile* file, intptr_t window, NetSdkPlayPosCallback pos,
                              intptr_t posUser, NetSdkPlayDataCallback data, intptr_t dataUser) {
  if (!file || !ValidSpan(&file->start, &file->end) || window != 0 || !data || file->recordType > 15) {
    return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  }
  devproto::PlayStart play;
  play.channel = file->channel;
  play.byFile = true;
  play.file = tavix::netsdk::MakeWireRecord(*file);
  PlaybackStream::Callbacks callbacks;
  callbacks.pos = pos;
  callbacks.posUser = posUser;
  callbacks.data = data;
  callbacks.dataUser = dataUser;
  return StartStream(login, play, callbacks, nullptr, {}, LocalSeconds(file->start));
}

// Queries the span before anything is created on disk, then downloads it into one file. The order
// matters: a failed query or an empty span returns before CreateFile could empty an existing file
// at that path.
int32_t NetSdk_DownloadByTime(int32_t login, int32_t channel, int32_t recordType, const NetSdkTime* start,
                              const NetSdkTime* end, const char* path, NetSdkTimePosCallback pos, intptr_t user) {
  if (!ValidSpan(start, end) || !path || !*path || recordType < 0 || recordType > 255) {
    return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  }
  auto session = Session(login);
  if (!session) return 0;
  if (!ValidChannel(*session, channel)) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  // The files of the span tell the progress callback which one is being written.
  std::vector<NetSdkRecordFile> files;
  // The list is capped at kSpanFilesLimit entries. In a span with more files, progress beyond the
  // last listed one is reported with that last entry.
  const int32_t code = tavix::netsdk::QueryRecords(*session, channel, static_cast<uint8_t>(recordType),
                                                   tavix::netsdk::ToDeviceTime(*start),
                                                   tavix::netsdk::ToDeviceTime(*end), {}, kSpanFilesLimit,
                                                   Deadline(0), files);
  if (code != NETSDK_NOERROR) return FailWith(code);
  // Unlike the record query, a download treats an empty span as an error.
  if (files.empty()) return FailWith(NETSDK_ERR_NO_DATA);
  std::FILE* out = CreateFile(path);
  if (!out) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  devproto::PlayStart play;
  play.channel = channel;
  play.download = true;
  play.start = tavix::netsdk::ToDeviceTime(*start);
  play.end = tavix::netsdk::ToDeviceTime(*end);
  PlaybackStream::Callbacks callbacks;
  callbacks.timePos = pos;
  callbacks.timePosUser = user;
  // The start of the span goes along because the device reports progress as an offset from it,
  // while the listed files carry calendar times.
  return StartStream(login, play, callbacks, out, std::move(files), LocalSeconds(*start));
}

// Saves one record to path. Progress goes through the plain pos callback, since with a single file
// there is no index to report.
int32_t NetSdk_DownloadByFile(int32_t login, const NetSdkRecordFile* file, const char* path,
                              NetSdkPlayPosCallback pos, intptr_t user) {
  if (!file || !ValidSpan(&file->start, &file->end) || !path || !*path || file->recordType > 15) {
    return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  }
  std::FILE* out = CreateFile(path);
  if (!out) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  devproto::PlayStart play;
  play.channel = file->channel;
  play.download = true;
  play.byFile = true;
  play.file = tavix::netsdk::MakeWireRecord(*file);
  PlaybackStream::Callbacks callbacks;
  callbacks.pos = pos;
  callbacks.posUser = user;
  return StartStream(login, play, callbacks, out, {}, LocalSeconds(file->start));
}

// One of the two targets may be negative, but not both: (120, -1) is passed on and (-1, -1) is
// refused. Handles of downloads are refused by Seek.
int32_t NetSdk_SeekPlayBack(int32_t handle, int32_t timeOffset, int32_t positionKb) {
  if (timeOffset < 0 && positionKb < 0) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  const int32_t code = PlaybackManager::Instance().Seek(handle, timeOffset, positionKb);
  return code == NETSDK_NOERROR ? Succeed() : FailWith(code);
}

// The ranges of command and value are checked in PlaybackManager::Pace, before the handle is
// looked up.
int32_t NetSdk_PlayBackControl(int32_t handle, int32_t command, int32_t value) {
  const int32_t code = PlaybackManager::Instance().Pace(handle, command, value);
  return code == NETSDK_NOERROR ? Succeed() : FailWith(code);
}

// The flag must match the kind of stream: the handle of a download gives NETSDK_ERR_BAD_HANDLE
// here and the download goes on. Called from a stream's own callback, it returns without waiting
// for the stream's thread.
int32_t NetSdk_StopPlayBack(int32_t handle) {
  const int32_t code = PlaybackManager::Instance().Stop(handle, false);
  return code == NETSDK_NOERROR ? Succeed() : FailWith(code);
}

// Counterpart of NetSdk_StopPlayBack for downloads. What was received until then stays in the
// file, because the stream's thread flushes its last partial block as it ends.
int32_t NetSdk_StopDownload(int32_t handle) {
  const int32_t code = PlaybackManager::Instance().Stop(handle, true);
  return code == NETSDK_NOERROR ? Succeed() : FailWith(code);
}

}  // extern "C"
