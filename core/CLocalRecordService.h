#pragma once
// Local recording of the live streams of the main windows: the naming of recording,
// download and picture files and the choice of their folder by free space, manual start and
// stop, the roll-over into the next file, the index row of every finished file, and the
// remembered folders that files were written below. The client core owns it over its main
// window table and forwards to it.
//
// Threads: the UI thread; the window table's lock guards the windows it records.
#include <array>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "core/DiskSpaceProvider.h"
#include "core/HeapArray.h"
#include "core/VideoWndInfo.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

class CClientConfig;
class CDeviceManager;
class CRealPlayShare;
class CRecordListDb;
struct DeviceInfo;

// The main window table as the recordings see it.
struct MainWindowTable {
  CSectionLock& lock;
  HeapArray<VideoWndInfo, kMainWindowTableSize>& windows;  // guarded by lock
  const int& count;                                         // windows in use, set at construction
};

class CLocalRecordService {
 public:
  // Everything given outlives the service; `debugLog` writes a line into the debug log.
  CLocalRecordService(CClientConfig& config, CDeviceManager& devices, CRealPlayShare& realPlayShare,
                      CRecordListDb& recordList, MainWindowTable windows,
                      std::function<void(const std::string&)> debugLog);
  CLocalRecordService(const CLocalRecordService&) = delete;
  CLocalRecordService& operator=(const CLocalRecordService&) = delete;

  // Free space and drives of folders; null: the file system's. Set before recording starts.
  void SetDiskSpace(IDiskSpaceProvider* space) { diskSpace_ = space ? space : &SystemDiskSpace(); }
  IDiskSpaceProvider& DiskSpace() { return *diskSpace_; }

  // File kinds: 0 recording, 1 download or conversion, 2 picture. 0 and the path of a file
  // that does not exist yet, or -1.
  int BuildRecordFilePath(const DeviceInfo& device, int channel, time_t time, const std::string& recordType,
                          std::string& path, int kind, const std::string& alarmInfo);
  // The folder with the most free space of a ";" list; empty when none is usable.
  std::string SelectRecordFolder(const std::string& folders);
  // Start: 0 and the new file's path; -1 (nothing started). Stop: 0; -1 when the file's row
  // could not be added (the file is kept and the recording has ended either way).
  int SetLocalRecord(int window, const std::string& recordType, int start, std::string& path);
  // 0; -1 failure (the recording ended); -2 no next file could be named.
  int RollOverLocalRecord(int window, std::string& path);
  // 1 when the current file is due for replacement; noSpace 1 when it has to stop.
  int IsRollOverDue(const VideoWndInfo& window, int& noSpace);
  // The 1-second step: rolls over or stops the recordings of the main windows.
  int CheckLocalRecords();
  // Adds a finished file's index row; a file whose row fails is kept and its path logged.
  int AddRecordRow(const SubWndInfo& picture, int channel, int sizeKb, int type = 0, int sourceDevice = 0,
                   int sourceChannel = 0);

  // The remembered folders (real paths), loaded from the operator's data folder.
  void LoadRecordFolders();
  // Adds a folder that files were written below and saves the list.
  void RememberRecordFolder(const std::string& folder);
  const std::vector<std::string>& RecordFolders() const { return recordFolders_; }

  // The real absolute path (links of existing parts resolved), or empty.
  static std::string RealPath(const std::string& path);
  // True when the path lies strictly below the root folder.
  static bool IsBelow(const std::string& path, const std::string& root);

 private:
  // The window's only picture when it may record: a device and a stream; else null. The
  // window table's lock held.
  SubWndInfo* RecordablePicture(int window);
  std::string RecordFoldersFile() const;

  CClientConfig& config_;
  CDeviceManager& devices_;
  CRealPlayShare& realPlayShare_;
  CRecordListDb& recordList_;
  MainWindowTable windows_;
  std::function<void(const std::string&)> debugLog_;
  IDiskSpaceProvider* diskSpace_ = &SystemDiskSpace();  // set before recording starts
  std::vector<std::string> recordFolders_;               // UI thread: real paths
  std::string recordFoldersFile_;                        // the file they were loaded from
};

}  // namespace tavix
