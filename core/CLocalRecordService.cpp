// Manual recording of the live stream of a main window into local files: naming and
// folder choice (shared with alarm and plan recording, downloads and pictures), start,
// stop, roll-over into the next file, the index row of every finished file and the
// remembered folders.
#include "core/CLocalRecordService.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "config/CClientConfig.h"
#include "config/CRecordListDb.h"
#include "config/FileNameRule.h"
#include "core/CDeviceManager.h"
#include "core/CRealPlayShare.h"
#include "core/CoreTime.h"
#include "platform/AppMessages.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "ui/base/CScopedLock.h"
#include "ui/base/FileUtils.h"
#include "ui/base/ParseText.h"

namespace tavix {

namespace {

// Decides in SelectRecordFolder whether the best folder is still usable when none exceeds the
// configured limit, and in IsRollOverDue whether the current drive counts as full.
constexpr int64_t kMinUsableFolderMb = 100;
// Files up to this size are not moved or stopped for lack of space; the time limit still applies
// to them.
constexpr int32_t kLocalMinMovableFileKb = 10;
constexpr int kLocalMaxNameCounter = 100000;
constexpr int kLocalMultiViewChannel = 1000;

// A path of separators only comes back empty, which the callers treat as having no folder.
std::string FolderWithoutTrailingSeparators(std::string folder) {
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

// Clears the whole field and copies at most N - 1 bytes, so the text stays terminated; longer text
// is cut.
template <size_t N>
void PutText(char (&field)[N], const std::string& text, size_t maxChars) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min({text.size(), maxChars, N - 1}));
}

}  // namespace

CLocalRecordService::CLocalRecordService(CClientConfig& config, CDeviceManager& devices,
                                         CRealPlayShare& realPlayShare, CRecordListDb& recordList,
                                         MainWindowTable windows, std::function<void(const std::string&)> debugLog)
    : config_(config),
      devices_(devices),
      realPlayShare_(realPlayShare),
      recordList_(recordList),
      windows_(windows),
      debugLog_(std::move(debugLog)) {}

// Picks the folder with the most free space from a list separated by semicolons; on a tie the
// earlier one wins. With a limit of 1000, free space of 500 and 80 MB selects the first folder,
// although neither is above the limit. If 80 MB were the best, the result would be empty; with a
// limit of 50 it would be accepted.
std::string CLocalRecordService::SelectRecordFolder(const std::string& folders) {
  std::string list = folders;
  while (!list.empty() && list.back() == ';') list.pop_back();
  list += ';';
  std::vector<std::string> parts;
  SplitString(list, ";", parts);
  const int64_t limit = config_.DriveFreeSpaceLimit;
  bool aboveLimit = false;
  int64_t best = 0;
  std::string bestFolder;
  for (const std::string& part : parts) {
    // Entries for which no drive is found take no part in the choice.
    if (part.empty() || diskSpace_->Drive(part).empty()) continue;
    const int64_t freeMb = FreeMegabytes(*diskSpace_, part);
    if (freeMb > limit) aboveLimit = true;
    if (freeMb > best) {
      best = freeMb;
      bestFolder = part;
    }
  }
  if (aboveLimit) return bestFolder;
  return best < kMinUsableFolderMb ? std::string() : bestFolder;
}

// Builds folder/device id/date/name, creates the folders and makes the name unique. Kind 2 uses
// the picture rule and its fixed folder; other kinds choose a folder by free space, with kind 1
// taking the download name rule. Returns -1 without a folder, a name or a path that fits.
int CLocalRecordService::BuildRecordFilePath(const DeviceInfo& device, int channel, time_t time,
                                             const std::string& recordType, std::string& path, int kind,
                                             const std::string& alarmInfo) {
  std::string rule;
  std::string folder;
  if (kind == 2) {
    rule = config_.CapturePicFileNameRule;
    folder = config_.CapturePicDefalutDir;
  } else {
    rule = kind == 1 ? config_.DownLoadFileNameRule : config_.RecordFileNameRule;
    folder = SelectRecordFolder(config_.RecordDefalutDir);
  }
  folder = FolderWithoutTrailingSeparators(folder);
  if (folder.empty()) return -1;
  const std::string base = folder;
  folder += '/' + std::to_string(device.id) + '/' + LocalTimeText(time, "%Y-%m-%d") + '/';
  MakeDirectoryPath(folder);

  const bool multiView = channel >= kLocalMultiViewChannel;
  // Names show channels counted from 1, so index 0 appears as "1"; multi-view keeps its fixed
  // number.
  const std::string channelText = multiView ? "1000" : std::to_string(channel + 1);
  std::string channelName = "MultiPlay";
  if (!multiView) channelName = channel >= 0 && channel < kMaxDeviceChannels ? GetText(device.channels[channel].name) : "";
  const std::string name = ExpandFileNameRule(rule, std::to_string(device.id), channelText, GetText(device.title),
                                              channelName, recordType, time, alarmInfo);
  if (name.empty()) return -1;
  std::string unique = name;
  // If the name is taken, "(0)name" is tried, then "(1)name" and so on up to 99999. The prefix
  // goes on the original name each time, so prefixes do not pile up.
  for (int counter = 0; FileExistsInFolder(unique, folder, "") == 1; ++counter) {
    if (counter == kLocalMaxNameCounter) return -1;
    unique = "(" + std::to_string(counter) + ")" + name;
  }
  path = JoinPath(folder, unique);
  // PutText would cut a longer path, and the stop, which looks the file up by the stored path,
  // would not find it.
  if (path.size() >= sizeof(SubWndInfo::recordPath)) {  // would not fit a window record
    path.clear();
    return -1;
  }
  RememberRecordFolder(base);  // the recycler keeps every folder ever recorded to
  return 0;
}

// Returns a pointer into the window table, so the caller must hold windows_.lock for as long as it
// uses it. Null for a bad index, a window without exactly one picture, or a picture without device
// or stream.
SubWndInfo* CLocalRecordService::RecordablePicture(int window) {
  if (window < 0 || window >= windows_.count) return nullptr;
  VideoWndInfo& info = windows_.windows[static_cast<size_t>(window)];
  if (info.pictureCount != 1) return nullptr;
  SubWndInfo& picture = info.pictures[0];
  if (picture.deviceId == 0 || !picture.HasStream()) return nullptr;
  return &picture;
}

// Takes start time and path from the picture, so it must run before the caller clears them or sets
// the next file's.
int CLocalRecordService::AddRecordRow(const SubWndInfo& picture, int channel, int sizeKb, int type,
                                      int sourceDevice, int sourceChannel) {
  const std::string now = LocalTimeText(platform::WallTime(), "%Y-%m-%d %H:%M:%S");
  RecordFileRow row;
  row.deviceId = picture.deviceId;
  row.channelIndex = channel;
  row.srcDeviceId = sourceDevice;
  row.srcChannelIndex = sourceChannel;
  row.type = type;
  row.startTime = NetSdkTimeText(picture.recordBlock.start);
  row.endTime = now;
  row.fileType = 0;
  row.filePath = picture.recordPath;
  row.fileLengthKb = sizeKb;
  row.updateTime = now;
  if (recordList_.Insert(row) == 0) return 0;
  // The file stays: a recording is never lost for want of its index row.
  const std::string text = "recording kept without its index row: " + row.filePath;
  TAVIX_LOG_WARN(text);
  if (debugLog_) debugLog_(text);
  return -1;
}

// Starts or stops under windows_.lock, so the picture and its stream handle stay consistent
// throughout. The path is set only by a successful start.
int CLocalRecordService::SetLocalRecord(int window, const std::string& recordType, int start, std::string& path) {
  path.clear();
  CScopedLock lock(windows_.lock);
  SubWndInfo* picture = RecordablePicture(window);
  if (picture == nullptr) return -1;
  if (start != 0) {
    // A picture records one file at a time; a second start would lose the first.
    if (picture->IsRecording()) return -1;
    const std::string folder = FolderWithoutTrailingSeparators(SelectRecordFolder(config_.RecordDefalutDir));
    if (folder.empty()) return -1;
    MakeDirectoryPath(folder + '/');
    const DeviceInfo device = devices_.GetDevice(picture->deviceId);
    const time_t now = platform::WallTime();
    std::string file;
    if (BuildRecordFilePath(device, picture->channel, now, recordType, file, 0, "") != 0) return -1;
    if (realPlayShare_.SetRecordFile(picture->realPlayHandle, file, 1) < 0) return -1;
    // Filled in only after the sharing accepted the file, so a failed start leaves the picture
    // unchanged.
    PutText(picture->recordName, recordType, 64);
    PutText(picture->recordPath, file, 512);
    picture->recordBlock.start = LocalNetSdkTime(now);
    path = file;
    return 0;
  }
  const std::string file = picture->recordPath;
  // The stored path is the key to the recording, so it must equal the one given at the start.
  const int32_t sizeKb = realPlayShare_.SetRecordFile(picture->realPlayHandle, file, 0);
  int result = 0;
  if (sizeKb < 0) {
    // Unknown to the sharing: nothing to index, but the file (if any) is kept.
    if (!file.empty()) {
      const std::string text = "recording stopped that the stream did not know, file kept: " + file;
      TAVIX_LOG_WARN(text);
      if (debugLog_) debugLog_(text);
    }
  } else {
    const int channel = picture->kind == kPictureMultiView ? kLocalMultiViewChannel : picture->channel;
    result = AddRecordRow(*picture, channel, sizeKb);
  }
  // The recording has ended either way: a later stop must not find it again.
  std::memset(picture->recordName, 0, sizeof(picture->recordName));
  std::memset(picture->recordPath, 0, sizeof(picture->recordPath));
  return result;
}

// Returns 1 when the recording should go on in a new file, and sets noSpace when it should end
// instead. The caller holds windows_.lock.
int CLocalRecordService::IsRollOverDue(const VideoWndInfo& window, int& noSpace) {
  noSpace = 0;
  const SubWndInfo& picture = window.pictures[0];
  const int64_t elapsed = static_cast<int64_t>(platform::WallTime()) -
                          static_cast<int64_t>(LocalSecondsOf(picture.recordBlock.start));
  // Whole minutes count: with RecordTime at 30, 1799 seconds give 29 and 1800 make it due.
  if (elapsed / 60 >= config_.RecordTime) return 1;
  const std::string path = picture.recordPath;
  // This also ends the check for a recording the sharing does not know, whose size is -1.
  if (realPlayShare_.GetRecordFileSize(picture.realPlayHandle, path) <= kLocalMinMovableFileKb) return 0;
  const std::string folder = SelectRecordFolder(config_.RecordDefalutDir);
  if (folder.empty()) {
    noSpace = 1;
    return 0;
  }
  const std::string currentDrive = diskSpace_->Drive(path);
  const int64_t currentFreeMb = FreeMegabytes(*diskSpace_, path);
  if (currentDrive != diskSpace_->Drive(folder)) {
    const int64_t limit = config_.DriveFreeSpaceLimit;
    // Free space must be under both bounds. A limit of 1000 gives 666, so 300 decides: 250 MB
    // moves the recording, 400 MB does not. A limit of 300 gives 200, which then decides.
    return currentFreeMb < limit / 3 * 2 && currentFreeMb < 300 ? 1 : 0;
  }
  // The best folder is on the same drive, so moving would gain nothing; the recording can only go
  // on or end.
  if (currentFreeMb < kMinUsableFolderMb) noSpace = 1;
  return 0;
}

// Moves the recording to a new file. -2 means no next path could be built and the old file is
// still recording; after a failed switch the result is -1 and the picture's recording fields are
// cleared.
int CLocalRecordService::RollOverLocalRecord(int window, std::string& path) {
  CScopedLock lock(windows_.lock);
  SubWndInfo* picture = RecordablePicture(window);
  if (picture == nullptr) return -1;
  const DeviceInfo device = devices_.GetDevice(picture->deviceId);
  const time_t now = platform::WallTime();
  std::string next;
  if (BuildRecordFilePath(device, picture->channel, now, picture->recordName, next, 0, "") != 0) return -2;
  int32_t sizeKb = 0;
  const int switched = realPlayShare_.SwitchRecordFile(picture->realPlayHandle, picture->recordPath, next, &sizeKb);
  // The finished file gets its row even if the switch failed, and before the path and start time
  // change to the next file's.
  AddRecordRow(*picture, picture->channel, std::max<int32_t>(sizeKb, 0));
  if (switched != 0) {
    std::memset(picture->recordName, 0, sizeof(picture->recordName));
    std::memset(picture->recordPath, 0, sizeof(picture->recordPath));
    // The next file holds nothing but a copy of the old file's tail.
    DeleteFileIfExists(next);
    return -1;
  }
  PutText(picture->recordPath, next, 512);
  picture->recordBlock.start = LocalNetSdkTime(now);
  path = next;
  return 0;
}

// Checks each window's recording and rolls it over or stops it. The lock is released before
// acting, because the called methods take it themselves, and the window count is read again on
// each pass.
int CLocalRecordService::CheckLocalRecords() {
  for (int w = 0;; ++w) {
    bool due = false;
    int noSpace = 0;
    {
      CScopedLock lock(windows_.lock);
      if (w >= windows_.count) break;
      const VideoWndInfo& info = windows_.windows[static_cast<size_t>(w)];
      const SubWndInfo& picture = info.pictures[0];
      if (info.pictureCount != 1 || !picture.IsRecording() || !picture.HasStream()) continue;
      due = IsRollOverDue(info, noSpace) == 1;
    }
    std::string path;
    if (due) {
      const int result = RollOverLocalRecord(w, path);
      // A successful roll-over posts no message; only a recording that failed or was stopped does.
      if (result >= 0) continue;
      // After -2 the old file would go on growing, so it is stopped here.
      if (result == -2) SetLocalRecord(w, "", 0, path);
    } else if (noSpace == 1) {
      SetLocalRecord(w, "", 0, path);
    } else {
      continue;
    }
    platform::PostToMainWindow(platform::WM_VIDEO_STATE, w, 0);
  }
  return 0;
}

// ---- remembered folders ----

std::string CLocalRecordService::RealPath(const std::string& path) {
  if (path.empty() || path.front() != '/') return {};
  std::error_code ec;
  // Resolves links and dots in the part of the path that exists, so a folder not yet created is
  // accepted too. Without links, "/data/x/../rec/" becomes "/data/rec".
  const std::filesystem::path real = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
  if (ec || !real.is_absolute()) return {};
  std::string text = real.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// A plain text comparison, so both paths should be resolved already. "/rec/a" is below "/rec", but
// "/rec2/a" is not, as a slash must follow the root. The root itself and anything under "/" give
// false.
bool CLocalRecordService::IsBelow(const std::string& path, const std::string& root) {
  return root.size() > 1 && path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 &&
         path[root.size()] == '/';
}

std::string CLocalRecordService::RecordFoldersFile() const {
  const std::string folder = GetFolderOfPath(config_.RecordListFile);
  return folder.empty() ? std::string() : folder + "RecordFolders.txt";
}

void CLocalRecordService::LoadRecordFolders() {
  recordFolders_.clear();
  recordFoldersFile_ = RecordFoldersFile();
  if (recordFoldersFile_.empty()) return;
  std::ifstream in(recordFoldersFile_, std::ios::binary);
  if (!in) return;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    // The last line counts even without a line end.
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    // The made-up child is below any absolute line except "/", so this test keeps the whole file
    // system out of the list.
    const bool usable = !line.empty() && line.front() == '/' && IsBelow(line + "/x", line);
    if (usable && std::find(recordFolders_.begin(), recordFolders_.end(), line) == recordFolders_.end()) {
      recordFolders_.push_back(line);
    }
    start = end + 1;
  }
}

void CLocalRecordService::RememberRecordFolder(const std::string& folder) {
  std::string trimmed = folder;
  while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
  // Comparing resolved paths lists a folder once, however it was spelled.
  const std::string real = RealPath(trimmed);
  if (real.empty() || real == "/") return;  // never the whole file system
  if (std::find(recordFolders_.begin(), recordFolders_.end(), real) != recordFolders_.end()) return;
  recordFolders_.push_back(real);
  // Without a list file the folder is remembered in memory only.
  if (recordFoldersFile_.empty()) return;
  std::string text;
  for (const std::string& f : recordFolders_) text += f + "\n";
  // The whole list is rewritten, but only when a new folder was added.
  platform::WriteFileAtomically(recordFoldersFile_, text);
}

}  // namespace tavix
