#pragma once
// The one object through which the program reaches devices. It owns the device table, the
// per-operator stores and the services behind them, starts the network SDK and the
// libraries, and turns their callbacks into posted application messages. The program
// creates it once, after the configuration object; tests create and destroy it in turn.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "View/alarms/model/CAlarmInfoOutput.h"
#include "View/alarms/model/CAlarmLinkVideoOutput.h"
#include "View/alarms/model/CAlarmPublishServer.h"
#include "View/alarms/model/CDeviceCommand.h"
#include "View/decoders/model/CDecodeCardMgr.h"
#include "View/decoders/model/CNvdManager.h"
#include "View/decoders/model/CVornServerMgr.h"
#include "View/liveview/model/CExtScreenWndTable.h"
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
#include "core/CRealDeque.h"
#include "core/CRealPlayShare.h"
#include "core/CSdkCallHelper.h"
#include "core/CDeviceManager.h"
#include "core/CoreLogWriter.h"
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
  std::unique_ptr<CDecodeCardMgr> decodeCards;
  // Called by the real-data worker before each pass (tests stall the worker here).
  std::function<void()> realDataWorkerPass;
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
  // Whole copies of a main, alarm-link or e-map window (e-map: index 0 only). 0 / -1.
  int GetWindowInfo(int index, VideoWndInfo& out);
  int GetAlarmWindowInfo(int index, VideoWndInfo& out);
  int GetEmapWindowInfo(int index, VideoWndInfo& out);
  // Table 0 main, 1 playback (another table: 0, nothing done). 0; -1 bad a; -2 bad b.
  int SwapWindows(int a, int b, int table);
  int SwapAlarmWindows(int a, int b);
  int FindFreeAlarmWindow();
  int FindOtherAlarmWindow(const AlarmLinkAction& action);
  int FindLastOtherAlarmWindow(const AlarmLinkAction& action);
  int SetWindowStreamCount(int index, int count);
  // 0 a picture was switched, 1 none was; -1 bad index or more than one picture.
  int SetWindowSound(int index, int on);
  int SetAlarmWindowSound(int index, int on);
  int SetWindowDisplayRegion(int index, int region, const PlaySdkRect& rect, const PlaySdkRect& reference,
                             intptr_t window, int enable);
  int SetAlarmWindowDisplayRegion(int index, int region, const PlaySdkRect& rect, const PlaySdkRect& reference,
                                  intptr_t window, int enable);
  int SetEmapWindowDisplayRegion(int index, int region, const PlaySdkRect& rect, const PlaySdkRect& reference,
                                 intptr_t window, int enable);
  int SetWindowPictureQuality(int index, int quality);
  int SetWindowFluency(int index, int level);
  int GetWindowColour(int index, int* brightness, int* contrast, int* saturation, int* hue);
  int SetWindowColour(int index, int brightness, int contrast, int saturation, int hue);
  int GetWindowFrameRate(int index);
  int GetWindowVideoState(int index);
  int FindWindowsShowing(std::vector<SubWndInfo>& out, int deviceId, int channel);
  void AnnounceOpenStreams();
  // 1 when a main play-port window shows alarm video marked for view on the port.
  int IsAlarmMarkedPort(int port);
  // The play ports' draw callback: the alarm icon at (5, 5) of a marked port's picture.
  static void OnDrawPicture(int32_t port, PlaySdkDrawContext* dc, intptr_t user);
  CopiedVideoEntry* GetCopiedVideoInfo(CopiedVideoEntry* out);
  int SetCopiedVideoHead(int32_t deviceId, int32_t channel);
  int SetCopiedVideoInfo(const CopiedVideoInfo& info);
  int CopiedVideoHasEntry(int kind);
  void ResetPlaybackSpeeds();

  // The stream key of WM_USER + 120: id x 10000 + channel below 1000, else id x 1000000 +
  // channel, pointer-sized.
  static intptr_t StreamKey(int deviceId, int channel);
  // 0 opened or nothing to do; 201 another stream type; -1 bad index; -201 alarm video
  // holds the window; -202 decode-card channel; -203 no play port; -204 no stream.
  int OpenVideo(int deviceId, int channel, int window, intptr_t drawWindow, const AlarmLinkAction* action,
                int streamType);
  // Picture -1: every picture. 0; -1 bad index.
  int CloseVideo(int window, int picture, int keepPort);
  // Closes what uses the device, then logs it out; the logout's result.
  int LogoutDevice(int deviceId, int keepBindings);
  int PtzControl(int window, int command, int param1, int param2, int param3, int stop);
  int PtzControlEx(int window, int command);
  int StopWindowPtz(int window);
  int AlarmWindowPtzControl(int window, int command, int param1, int param2, int param3, int stop);
  // One value per main window in use: the summed stream rates, -1 for a window without.
  int GetWindowBitRates(std::vector<int32_t>& out);
  // Alarm-link and e-map windows (UI thread, no lock).
  int CloseAlarmWindow(int index, int unused);
  int CloseEmapWindowVideo(int index);
  // WM_USER + 120 (key, 0) when nothing shows the picture's device and channel any more.
  void AnnounceChannelClosed(const SubWndInfo& picture);
  // Stops a picture's local recording on its stream and adds its row to the recording
  // index (channel as given: 1000 for a multi-picture view). The size in KB, or -1 when
  // the stream had no such recording. The file is kept, and its path logged, when the
  // stop or the row fails.
  int32_t FinishPictureRecording(const SubWndInfo& picture, int32_t channelForRow);
  // A copy of the window-binding list (channels to reopen when their device logs in).
  std::vector<MonitorWndItem> WindowBindings();
  // Pauses between PTZ commands (tests: a recorder).
  void SetPtzSleep(std::function<void(int ms)> sleep);

  // Live data of every connection (network data threads).
  static void OnRealData(int32_t handle, int32_t dataType, const uint8_t* data, uint32_t length, intptr_t user);
  int RouteRealData(int32_t handle, const uint8_t* data, int32_t length);
  static void OnStreamEvent(int32_t kind, int32_t reserved, int32_t handle, int32_t login, intptr_t user);
  void ClearRealDeque();
  // Routing and the alarm mark read a copy of the window tables; every change of a
  // window's stream, port or alarm state republishes it (also for alarm-link and e-map
  // windows). Returns once no routing pass can still use the old copy.
  void RepublishRoutes();
  CRealPlayShare& RealPlayShare() { return realPlayShare_; }
  CDecodeCardMgr& DecodeCards() { return decodeCards_; }
  size_t RealDequeSize() const { return realDeque_.Size(); }
  bool RealDequeDropping() const { return realDeque_.DropMode(); }
  // Blocks lost by recordings in drop mode, as reported when drop mode ended.
  int64_t LostRecordBlocks() const { return lostRecordBlocks_.load(); }

  // ---- end of live windows ----


  // ---- playback windows and their control ----
  // Stops every remote playback of the device and clears its file lists.
  int StopDevicePlaybacks(int deviceId);

  // ---- end of playback windows ----


  // ---- downloads, conversions, captures, recycling ----
  // Stops the device's active download, requeues it and deletes its partial file.
  int RequeueDeviceDownload(int deviceId);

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
  struct RouteSink {
    int32_t target = -1;  // play port, or decode-card channel handle
    bool decodeCard = false;
  };
  struct RouteTable {
    std::unordered_map<int32_t, std::vector<RouteSink>> sinks;  // by real-play handle
    std::vector<int32_t> alarmMarkedPorts;
  };
  static constexpr int64_t kWorkerStopWaitMs = 5000;
  static constexpr int64_t kShutdownWorkerWaitMs = 500;
  void RealDataWorker();
  // Stops the worker and waits (bounded, on the monotonic clock) for it; true when stopped.
  bool StopRealDataWorker(int64_t waitMs);
  // Clears a picture's live fields and the window's alarm fields (CloseVideo steps 1.4, 2).
  static void ClearLivePicture(VideoWndInfo& window, SubWndInfo& picture);
  // True while a window or an extended screen shows the device's channel with a stream.
  bool ChannelShown(int deviceId, int channel);
  void Pause(int ms);

  CRealPlayShare realPlayShare_;             // 30
  CSdkCallHelper sdkCall_;                   // 31
  CDecodeCardMgr& decodeCards_;              // 32
  CRealDeque realDeque_;                     // 36: its own lock and drop-mode flag
  std::atomic<int> workerRun_{0};            // 37
  std::atomic<int> workerStopped_{1};
  std::mutex workerMutex_;                   // with workerDone_: the stopped flag's wait
  std::condition_variable workerDone_;
  std::thread worker_;
  std::atomic<int64_t> lostRecordBlocks_{0};
  std::shared_ptr<const RouteTable> CurrentRoutes() const;
  mutable std::mutex routeMutex_;            // held only to copy or swap routes_
  std::shared_ptr<const RouteTable> routes_;  // guarded by routeMutex_
  std::function<void(int)> ptzSleep_;

  // ---- end of live windows: private ----


  // ---- playback: private ----

  // ---- end of playback: private ----


  // ---- downloads: private ----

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
