#pragma once
// The one object through which the program reaches devices. It owns the device table, the
// per-operator stores and the services behind them, starts the network SDK and the
// libraries, and turns their callbacks into posted application messages. The program
// creates it once, after the configuration object; tests create and destroy it in turn.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "View/alarms/model/CAlarmInfoOutput.h"
#include "View/alarms/model/CAlarmLinkVideoOutput.h"
#include "View/alarms/model/CAlarmPublishServer.h"
#include "View/alarms/model/CDeviceCommand.h"
#include "View/decoders/model/CNvdManager.h"
#include "View/decoders/model/CVornServerMgr.h"
#include "View/liveview/model/CExtScreenWndTable.h"
#include "View/records/model/CDownloadQueue.h"
#include "View/records/model/CReplayManager.h"
#include "config/CAlarmEnableConfig.h"
#include "config/CAlarmGlobalConfig.h"
#include "config/CAlarmLinkConfig.h"
#include "config/CAlarmRecordList.h"
#include "config/CAlarmRecordPlanStore.h"
#include "config/CLogDb.h"
#include "config/CMonitorSchemeStore.h"
#include "config/CRecordListDb.h"
#include "config/CUserStore.h"
#include "config/CVdcOutputConfig.h"
#include "core/CDevProxy.h"
#include "core/CPlayPortPool.h"
#include "core/CDeviceManager.h"
#include "core/CoreLogWriter.h"
#include "core/DiskSpaceProvider.h"
#include "core/HostProbe.h"
#include "core/LanScoutApi.h"
#include "core/NetSdkApi.h"
#include "core/NetSdkOps.h"
#include "core/RelayHubApi.h"
#include "core/VideoWndInfo.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

class CClientConfig;

// One hot key as the core keeps it (from the configuration's ShortKey section).
struct HotKeyEntry {
  std::string name;
  std::string keyText;
  uint16_t keyValue = 0;
  uint16_t keyModifiers = 0;
};

// The core's SDK timeouts: the first word is the wait time in ms.
struct TimeoutRecord {
  std::array<int32_t, 5> words{3000, 0, 0, 0, 0};
};

// What the core is given at construction: the libraries' entry points and the managers
// of features that are not built yet. Empty fields get the program's own.
struct CoreParts {
  const NetSdkApi* netSdk = nullptr;
  const LanScoutApi* lanSearch = nullptr;
  const RelayHubApi* proxy = nullptr;
  IHostProbe* hostProbe = nullptr;
  const VornApi* vorn = nullptr;
  const PlaySdkApi* playSdk = nullptr;
  std::unique_ptr<CNvdManager> decoders;
  std::unique_ptr<CVornServerMgr> vornServers;
  std::unique_ptr<CAlarmLinkVideoOutput> alarmLinkVideoOutput;
  std::unique_ptr<CExtScreenWndTable> extScreens;
  std::unique_ptr<CDownloadQueue> downloadQueue;
  IDiskSpaceProvider* diskSpace = nullptr;
  // Called with the name of each step of construction, reload, shutdown and destruction.
  std::function<void(const char*)> trace;
};

class CClientCore {
 public:
  // Builds the core over the configuration object, which outlives it.
  CClientCore(CClientConfig& config, CoreParts parts = {});
  ~CClientCore();
  CClientCore(const CClientCore&) = delete;
  CClientCore& operator=(const CClientCore&) = delete;

  // The live instance, or null.
  static CClientCore* Instance();

  // ---- lifecycle ----
  int LoadUserConfig();
  int Shutdown();

  // ---- services ----
  void WriteDebugLog(const std::string& text);
  int GetHotKeys(const std::string& name, std::vector<HotKeyEntry>& out);
  int SetHotKeys(const std::string& name, const HotKeyEntry& entry);
  int SetAlarmHandlingEnabled(int enabled);
  int AlarmHandlingEnabled() const { return alarmHandling_.load(); }
  int IsDeviceTypeShown(const std::string& type);
  std::string GetAlarmSoundPath();
  void StartAlarmPublish();
  int StopAlarmPublish();
  int RegisterProxyDevices();
  int SetVornPlan(int serverId, int planWindow, std::vector<VornTaskRecord> records);
  int SendSchemeToVornServer(int serverId, int planWindow, const std::string& schemeName, int kind);
  int SaveVornServers(const std::string& path);
  int LogoffVornServer(const VornServerInfo& server);
  int LogoutDecoderByRecord(NvdDeviceInfo decoder);
  static int OnDeviceFound(const ::FoundDeviceRecord* record, int user);
  int QueueFoundDevice(const ::FoundDeviceRecord& record);
  int TakeFoundDevice(::FoundDeviceRecord& out);
  uint64_t FoundDevicesDropped() const { return foundDropped_.load(); }

  // ---- logs ----
  void WriteAppLog(int logType, int subType, const std::string& info, const std::string& otherInfo,
                   int sourceDevice, int sourceChannel, int destDevice, int destChannel,
                   int64_t start, int64_t stop, int64_t update);
  void WriteAlarmLog(int logType, int subType, const std::string& info, const std::string& otherInfo,
                     int sourceDevice, int sourceChannel, int destDevice, int destChannel,
                     int64_t start, int64_t stop, int64_t update);

  // ---- callbacks of the SDK and the decoder-server library ----
  static void OnDisconnect(int32_t login, const char* address, int32_t port, intptr_t user);
  static void OnVornDisconnect(int32_t login, int32_t event, int32_t reserved, intptr_t user);
  static int32_t OnDeviceMessage(int32_t command, int32_t login, const uint8_t* buffer, uint32_t length,
                                 const char* address, int32_t port, intptr_t user);
  void HandleDeviceMessage(int command, int login, const uint8_t* buffer, uint32_t length);

  // ---- pass-throughs ----
  DeviceInfo GetDevice(int id);
  DeviceInfo FindDeviceByAddress(const std::string& address, uint16_t port);
  ChannelInfo GetChannelInfo(int channelKey);
  int ListDevices(std::vector<DeviceInfo>& out);
  int ListLoggedInDevices(std::vector<DeviceInfo>& out);
  void ListDeviceTypes(std::vector<std::string>& out);
  NvdDeviceInfo GetDecoder(int id);
  int SetDecoder(int id, NvdDeviceInfo decoder);
  int LoginDecoder(int id);
  int LogoutDecoder(int id);
  int ListDecoders(std::vector<NvdDeviceInfo>& out);
  int ListLoggedInDecoders(std::vector<NvdDeviceInfo>& out);
  VornServerInfo GetVornServer(int id);
  int LoginVornServer(int id);
  int LogoutVornServer(int id);
  int StopVornPlan(int id, int window);
  int ListVornServers(std::vector<VornServerInfo>& out);
  int ListLoggedInVornServers(std::vector<VornServerInfo>& out);
  int StartDeviceSearch(int user);
  int StopDeviceSearch();
  int SaveDeviceFile(const std::string& path);
  int LoginDevice(int id);
  int CheckDeviceHealth(int id);
  int GetCardSearchTerms(int id, std::vector<std::string>& list1, std::vector<std::string>& list2);
  int DeviceOperation(int id, int operation, int formatIndex);
  int SyncDeviceTime(int id, int64_t time, int restart);
  int RenameChannel(int id, int index, const std::string& name);
  int RenameAlarmInput(int id, int index, const std::string& name);
  int RenameAlarmOutput(int id, int index, const std::string& name);
  int SetAlarmOutput(int id, int index, int state);

  // ---- live windows: tables, opening and closing, routing ----
  // (declarations of the live window operations)

  // ---- end of live windows ----


  // ---- playback windows and their control ----
  // Stops every remote playback of the device and clears its file lists.
  int StopDevicePlaybacks(int deviceId);

  // ---- end of playback windows ----


  // ---- downloads, conversions, captures, recycling ----
  // Stops the device's active download, requeues it and deletes its partial file.
  int RequeueDeviceDownload(int deviceId);

  // Download slots, downloaded one at a time, the first slot being the active one. A slot
  // is a VideoWndInfo: decodeCard holds its started flag, displayChannel its id, and its
  // first picture the device, the record's channel, the download handle (0 not started,
  // -1 could not start), the record, the file's path and the progress (done KB, total KB,
  // and the file index in bytesFed).
  // 0; -1 when a slot of the device, channel, start and end time exists.
  int AddDownloadSlot(int deviceId, const NetSdkRecordFile& record);
  // Starts or finishes the first slot (a finished one leaves with its index row). 0.
  int StepDownloadSlots();
  // Removes the slot, stops its download and deletes its partial file. 0.
  int CancelDownloadSlot(int slotId);
  int GetDownloadSlots(std::vector<VideoWndInfo>& out);
  static int32_t DownloadSlotId(const VideoWndInfo& slot) { return slot.displayChannel; }
  static int32_t DownloadSlotStarted(const VideoWndInfo& slot) { return slot.decodeCard; }
  // Progress of a download handle, from the replay progress callbacks: stored in the first
  // slot when the handle is its download. 1 stored, else 0.
  int OnDownloadSlotPos(int32_t handle, uint32_t doneKb, uint32_t totalKb, int32_t fileIndex);
  // Queues the conversion of a device file to AVI in the folder. 0; -1 when no output
  // name can be made (no folder, or no usable recording folder).
  int AddConvertJob(int deviceId, const std::string& folder, const NetSdkRecordFile& record);

  // Pictures of a main, playback or alarm-link window, with their index rows: the path,
  // empty on any failure.
  std::string CapturePicture(int window);
  std::string CapturePlaybackPicture(int window);
  std::string CaptureAlarmWindowPicture(int window);

  // Space recycling: only regular files whose real path lies below a recording or picture
  // folder that is or was configured (RememberRecordFolder) are deleted, and never one
  // that is backed up, played or converted.
  int CheckRecordSpace();
  int RecycleRecordSpace(const std::string& folders);
  // Mode 0 the drive of the first recording folder, 1 every indexed file. 0.
  int ForceRecycle(int mode);
  // Adds a folder that files were written below (kept in the operator's data folder).
  void RememberRecordFolder(const std::string& folder);
  int IsBackupFile(const std::string& path);
  int AddBackupFile(const std::string& path);
  int ClearBackupFiles();

  CDownloadQueue& DownloadQueue() { return downloadQueue_; }
  // The replay manager that starts and stops the slots' downloads (member 24).
  void SetDownloadReplayManager(CReplayManager* manager);
  // Byte budget of one cleaning pass, in KB.
  static constexpr int64_t kRecycleBudgetKb = 102400;
  static constexpr int kRecycleRowsPerPass = 200;

  // ---- end of downloads ----


  // ---- members the windows reach ----
  CDeviceManager& Devices() { return devices_; }
  CLogDb& LogDb() { return logDb_; }
  CPlayPortPool& PlayPorts() { return playPorts_; }
  CRecordListDb& RecordList() { return recordList_; }
  CMonitorSchemeStore& MonitorSchemes() { return monitorSchemes_; }
  const TimeoutRecord& Timeouts() const { return timeouts_; }
  int WindowCount() const { return windowCount_; }
  int AlarmWindowCount() const { return alarmWindowCount_; }
  int ExclusiveAlarmWindow() const { return exclusiveAlarmWindow_; }
  int AlarmInfoOutputEnabled() const { return alarmInfoOutput_; }

  // Largest number of found devices kept for the search dialog; older ones are dropped.
  static constexpr size_t kMaxFoundDevices = 1024;

 private:
  void Trace(const char* step) const;
  std::string StorePath(const std::string& path) const;

  CClientConfig& config_;
  CoreParts parts_;
  NetSdkOps sdk_;
  const LanScoutApi& lanSearch_;
  const VornApi& vorn_;

  // ---- live windows: private ----

  // ---- end of live windows: private ----


  // ---- playback: private ----

  // ---- end of playback: private ----


  // ---- downloads: private ----
  friend struct DownloadsTestAccess;
  struct EarlyProgress {
    uint32_t doneKb = 0;
    uint32_t totalKb = 0;
    int32_t fileIndex = 0;
  };
  // The folder choice and file naming of recordings (kind 0), downloads (1) and pictures (2).
  std::string SelectDownloadFolder(const std::string& folders);
  int BuildDownloadFilePath(const DeviceInfo& device, int channel, time_t time, const std::string& typeText,
                            int kind, const std::string& alarmInfo, std::string& path);
  void MoveSlotToBack(int32_t slotId);
  void FinishSlotIfDone(int32_t slotId);
  bool ChannelInNetworkPlayback(int deviceId, int channel);
  bool PlaybackHoldsFile(const std::string& path);
  std::string SavePicture(const SubWndInfo& picture, int decodeCard, int rowChannel);
  std::vector<std::string> RecycleRoots();
  std::vector<std::string> RootsOnDrives(const std::vector<std::string>& roots, const std::vector<std::string>& drives);
  int RecyclePass(const std::vector<RecordFileRow>& rows, const std::vector<std::string>& roots);
  void LoadRecordFolders();
  std::string RecordFoldersFile() const;

  CSectionLock backupLock_;                  // 39
  std::vector<std::string> backupFiles_;     // guarded by backupLock_
  CDownloadQueue& downloadQueue_;            // 40
  IDiskSpaceProvider& diskSpace_;
  CReplayManager* downloadReplay_ = nullptr;  // set once, before the first step
  int32_t startingSlotId_ = 0;                // guarded by playbackLock_: a slot whose start runs
  std::map<int32_t, EarlyProgress> earlyProgress_;  // guarded by playbackLock_: during that start
  std::vector<std::string> recordFolders_;    // UI thread: folders written below, real paths
  std::string recordFoldersFile_;             // the file they were loaded from

  // ---- end of downloads: private ----


  // Members in construction order; later features insert theirs in place.
  CSectionLock messageLock_;                 // 1
  CVdcOutputConfig vdcOutputs_;              // 2
  CRecordListDb recordList_;                 // 4
  CUserStore users_;                         // 5
  CDeviceManager devices_;                   // 6
  CVornServerMgr& vornServers_;              // 7
  CSectionLock windowTableLock_;             // 8: guards 9 to 11
  std::array<VideoWndInfo, kMainWindowTableSize> mainWindows_{};  // 10
  std::deque<MonitorWndItem> windowBindings_;  // 11
  CMonitorSchemeStore monitorSchemes_;       // 13
  CSectionLock hotKeyLock_;                  // 15
  std::vector<HotKeyEntry> hotKeys_;         // guarded by hotKeyLock_
  CAlarmRecordList recentAlarms_;            // 16
  CSectionLock alarmConfigLock_;             // 18: guards 19 to 21
  CAlarmGlobalConfig alarmGlobal_;           // 19
  CAlarmEnableConfig alarmEnable_;           // 20
  CAlarmLinkConfig alarmLink_;               // 21
  CSectionLock playbackLock_;                // 23: guards 25, 27, 28 and 64
  std::array<VideoWndInfo, kPlaybackWindowCount> playbackWindows_{};  // 25
  std::array<PlaybackFileList, kPlaybackWindowCount> fileLists_;      // 26
  std::array<int32_t, kPlaybackWindowCount> syncFlags_{};             // 27
  std::deque<VideoWndInfo> downloadList_;    // 28
  std::atomic<int> alarmHandling_{0};        // 29
  CPlayPortPool playPorts_;                  // 33
  CNvdManager& decoders_;                    // 35
  CSectionLock foundLock_;                   // 38
  std::deque<::FoundDeviceRecord> found_;    // guarded by foundLock_
  std::atomic<uint64_t> foundDropped_{0};
  CSectionLock debugLogLock_;                // 41
  CAlarmRecordPlanStore alarmRecordPlans_;   // 43
  CopiedVideoInfo copiedVideo_;              // 47: UI thread only
  TimeoutRecord timeouts_;                   // 48: read only after construction
  CLogDb logDb_;                             // 49
  CoreLogWriter logWriter_;                  // writes into logDb_
  CDevProxy proxy_;                          // 51
  std::array<VideoWndInfo, kAlarmWindowTableSize> alarmWindows_{};  // 52
  int alarmWindowCount_ = 4;                 // 53: read only after construction
  int exclusiveAlarmWindow_ = 0;             // 54: read only after construction
  int alarmInfoOutput_ = 0;                  // 55: read only after construction
  CAlarmPublishServer publishServer_;        // 56
  CAlarmInfoOutput alarmInfoRules_;          // 57
  std::string alarmSoundPath_;               // 58
  CDeviceCommand deviceCommand_;             // 59
  std::array<VideoWndInfo, kEmapWindowCount> emapWindow_{};  // 60
  CAlarmLinkVideoOutput& alarmLinkVideoOutput_;  // 61
  CExtScreenWndTable& extScreens_;           // 62
  int windowCount_ = 36;                     // 9: set once at construction
  std::array<int32_t, kPlaybackWindowCount> speedSteps_{3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};  // 64
};

}  // namespace tavix
