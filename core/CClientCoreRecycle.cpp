// Recycling of recording space and the backup list.
//
// Only files that the program itself may have written are deleted: regular files whose
// real path lies below a recording or picture folder that is configured now or was
// configured or written to before (the remembered folders, kept in the operator's data
// folder, so that a change of folders strands nothing). A row naming anything else is
// left alone, as are files that are backed up, played or converted, in forced mode too.
#include <algorithm>
#include <filesystem>

#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "platform/Log.h"
#include "ui/base/CScopedLock.h"
#include "ui/base/FileUtils.h"

namespace tavix {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kBytesPerMb = 1048576;
constexpr uint64_t kCleanNowBelowMb = 200;

std::vector<std::string> SplitList(std::string list) {
  while (!list.empty() && list.back() == ';') list.pop_back();
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= list.size() && !list.empty()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) parts.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string RealPath(const std::string& path) { return CLocalRecordService::RealPath(path); }

bool IsBelow(const std::string& path, const std::string& root) { return CLocalRecordService::IsBelow(path, root); }

// Query prefixes: the real roots and the configured folders as written, since rows keep
// the paths as they were written (the real path of each row is checked afterwards).
std::vector<std::string> WithConfiguredTexts(std::vector<std::string> roots, const std::string& recordFolders,
                                             const std::string& pictureFolder) {
  std::vector<std::string> texts = SplitList(recordFolders);
  texts.push_back(pictureFolder);
  for (std::string text : texts) {
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    if (text.size() > 1 && text.front() == '/' && std::find(roots.begin(), roots.end(), text) == roots.end()) {
      roots.push_back(text);
    }
  }
  return roots;
}

}  // namespace

// ---- remembered folders ----

std::vector<std::string> CClientCore::RecycleRoots() {
  // The configured folders are resolved when their texts change, not at every check.
  const std::string texts = config_.RecordDefalutDir + '\n' + config_.CapturePicDefalutDir;
  if (texts != recycleFoldersRemembered_) {
    for (const std::string& f : SplitList(config_.RecordDefalutDir)) RememberRecordFolder(f);
    RememberRecordFolder(config_.CapturePicDefalutDir);
    recycleFoldersRemembered_ = texts;
  }
  return localRecords_.RecordFolders();
}

std::vector<std::string> CClientCore::RootsOnDrives(const std::vector<std::string>& roots,
                                                    const std::vector<std::string>& drives) {
  std::vector<std::string> out;
  for (const std::string& root : roots) {
    const std::string drive = localRecords_.DiskSpace().Drive(root);
    if (!drive.empty() && std::find(drives.begin(), drives.end(), drive) != drives.end()) out.push_back(root);
  }
  return out;
}

// ---- cleaning ----

int CClientCore::RecyclePass(const std::vector<RecordFileRow>& rows, const std::vector<std::string>& roots) {
  const std::string index = RealPath(recordList_.path());
  int64_t freedKb = 0;
  for (const RecordFileRow& row : rows) {
    const std::string& path = row.filePath;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(fs::path(path), ec);
    const bool exists = !ec && fs::exists(status);
    if (exists && !fs::is_regular_file(status)) continue;  // links, folders, devices stay
    const std::string real = RealPath(path);
    if (real.empty() || real == index) continue;
    if (std::none_of(roots.begin(), roots.end(), [&](const std::string& root) { return IsBelow(real, root); })) {
      continue;
    }
    if (IsBackupFile(path) != 0 || IsPlaybackFileOpen(path) != 0 || downloadQueue_.HasJobForFile(path) != 0) continue;
    const int deleted = DeleteFileIfExists(path);
    if (deleted == -2) {
      TAVIX_LOG_WARN("recycling: cannot delete " + path);
      continue;
    }
    if (deleted == 0) freedKb += row.fileLengthKb;
    recordList_.DeleteWhere(row);
    if (freedKb > kRecycleBudgetKb) break;
  }
  return 0;
}

int CClientCore::CheckRecordSpace() {
  RecycleRecordSpace(config_.RecordDefalutDir);
  RecycleRecordSpace(config_.CapturePicDefalutDir);
  return 0;
}

int CClientCore::RecycleRecordSpace(const std::string& folders) {
  const std::vector<std::string> parts = SplitList(folders);
  if (parts.empty()) return 0;
  const std::vector<std::string> roots = RecycleRoots();
  const std::vector<std::string> candidates =
      WithConfiguredTexts(roots, config_.RecordDefalutDir, config_.CapturePicDefalutDir);
  bool allLow = true;
  std::vector<std::string> deferred;
  for (const std::string& part : parts) {
    const std::string drive = localRecords_.DiskSpace().Drive(part);
    if (drive.empty()) continue;
    const uint64_t bytes = localRecords_.DiskSpace().FreeBytes(part);
    const uint64_t mb = bytes / kBytesPerMb;
    if (static_cast<int64_t>(mb) > config_.DriveFreeSpaceLimit) {
      allLow = false;
    } else if (mb >= kCleanNowBelowMb) {
      if (std::find(deferred.begin(), deferred.end(), drive) == deferred.end()) deferred.push_back(drive);
    } else if (bytes != 0) {
      const std::vector<std::string> prefixes = RootsOnDrives(candidates, {drive});
      if (prefixes.empty()) continue;  // an empty list would match every row
      std::vector<RecordFileRow> rows;
      recordList_.QueryByPaths(rows, kRecycleRowsPerPass, prefixes);
      RecyclePass(rows, roots);
    }
  }
  if (allLow && !deferred.empty()) {
    const std::vector<std::string> prefixes = RootsOnDrives(candidates, deferred);
    if (prefixes.empty()) return 0;
    std::vector<RecordFileRow> rows;
    recordList_.QueryByPaths(rows, kRecycleRowsPerPass, prefixes);
    RecyclePass(rows, roots);
  }
  return 0;
}

int CClientCore::ForceRecycle(int mode) {
  if (mode != 0 && mode != 1) return 0;
  const std::vector<std::string> roots = RecycleRoots();
  const std::vector<std::string> candidates =
      WithConfiguredTexts(roots, config_.RecordDefalutDir, config_.CapturePicDefalutDir);
  std::vector<std::string> prefixes = candidates;
  if (mode == 0) {
    const std::vector<std::string> parts = SplitList(config_.RecordDefalutDir);
    const std::string drive = parts.empty() ? std::string() : localRecords_.DiskSpace().Drive(parts.front());
    if (drive.empty()) return 0;
    prefixes = RootsOnDrives(candidates, {drive});
  }
  if (prefixes.empty()) return 0;
  std::vector<RecordFileRow> rows;
  recordList_.QueryByPaths(rows, kRecycleRowsPerPass, prefixes);
  RecyclePass(rows, roots);  // protection stays in forced mode
  return 0;
}

// ---- backup list ----

int CClientCore::IsBackupFile(const std::string& path) {
  CScopedLock lock(backupLock_);
  for (const BackupFileItem& item : backupFiles_) {
    if (item.source == path) return 1;
  }
  return 0;
}

int CClientCore::AddBackupFile(const BackupFileItem& item) {
  CScopedLock lock(backupLock_);
  backupFiles_.push_back(item);
  return 0;
}

int CClientCore::AddBackupFile(const std::string& path) { return AddBackupFile(BackupFileItem{path, {}, {}}); }

int CClientCore::GetBackupCount() {
  CScopedLock lock(backupLock_);
  return static_cast<int>(backupFiles_.size());
}

BackupFileItem CClientCore::FrontBackupFile() {
  CScopedLock lock(backupLock_);
  return backupFiles_.empty() ? BackupFileItem{} : backupFiles_.front();
}

int CClientCore::PopBackupFile() {
  CScopedLock lock(backupLock_);
  if (backupFiles_.empty()) return -1;
  backupFiles_.erase(backupFiles_.begin());
  return 0;
}

int CClientCore::ClearBackupFiles() {
  CScopedLock lock(backupLock_);
  backupFiles_.clear();
  return 0;
}

}  // namespace tavix
