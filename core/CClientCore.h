#pragma once
// The one object through which the program reaches devices. It owns the device table, the
// per-operator stores and the services behind them, starts the network SDK and the
// libraries, and turns their callbacks into posted application messages. The program
// creates it once, after the configuration object; tests create and destroy it in turn.
//
// Threads: the UI thread unless a section or a method says otherwise. The others that call
// in are the device-call workers (the ordered device-call queues, PTZ included, and the
// device status panel's health worker), the start-up worker (logins, health checks, clock
// setting, the backup list), the record-query worker (only the file lists' day-query
// requests, under their own locks), SDK callback threads (device messages, disconnects,
// stream events, the LAN search, replay progress; live data on each stream's own thread,
// playback data also on the replay manager's local reader), the real-data worker (writes
// recordings) and the play layer's decode workers (the draw callback).
//
// Locks, outer first, as the code takes them: following every call made while a lock is
// held, a lock is only ever taken while holding locks of rows above it, never one of a row
// below; the right-hand column lists what each one takes. CSectionLocks are re-entrant. The
// own locks of the objects the core owns or is given (device table, real-play sharing, play
// ports, replay manager, decode cards, extended screens, download queue, the stores other
// than recentAlarms_) are taken under any of these and take none of them.
//
//   lock                      guards                                  takes while held
//   messageLock_              device messages, handled one at a time  alarmConfigLock_, soundLock_,
//                                                                     recentAlarms_, the action queues
//   schemeWindowLock_         schemeWindows_                          windowTableLock_
//   windowTableLock_          mainWindows_, windowBindings_; held     the playback lock, routeMutex_,
//                             through a window's PTZ commands and     debugLogLock_
//                             the stop before its pictures close,
//                             with their pauses (up to 300 ms)
//   a file list's lock        its items and current item              the playback lock
//   the playback lock         the playback windows, group flags,      none (the replay manager's and
//     (playback_.Lock())      speed steps and opens in flight; the    the download queue's own only)
//                             download slots (downloadList_,
//                             startingSlotId_, earlyProgress_)
//   an alarm record list's    its entries                             debugLogLock_
//   recordPlanLock_           recordPlans_                            debugLogLock_
//   recentAlarms_'s own       the recent alarm lists                  alarmConfigLock_
//   alarmConfigLock_          alarmGlobal_, alarmEnable_, alarmLink_  debugLogLock_
//   alarmVideoLock_           alarmVideos_                            debugLogLock_
//   foundLock_                found_                                  debugLogLock_
//   the action queues' own    linkActions_, alarmListActions_         debugLogLock_
//   rotationLock_             rotation_                               none
//   hotKeyLock_               hotKeys_                                none
//   backupLock_               backupFiles_                            none
//   soundLock_                alarmSoundPath_ and the sound player    none
//   routeMutex_               routes_ (held only to copy or swap it)  none
//   workerMutex_              with workerDone_, the worker's stop     none
//   debugLogLock_             the debug log file                      none
//   a request's day map lock  its day map and query state             none (the record query's own only);
//     (query.dayMapLock)                                              the core takes it alone
//
// PTZ: a window's PTZ commands, and the stop sent before its pictures close, run with their
// pauses (100 ms after ending a continuous move, 300 ms after a stop) under windowTableLock_,
// so the command a stop reads and clears is the one the device last got; whoever takes the
// window table meanwhile waits for them.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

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
#include "core/AlarmActionQueue.h"
#include "core/BackupFileItem.h"
#include "core/CDevProxy.h"
#include "core/CDeviceManager.h"
#include "core/CLocalRecordService.h"
#include "core/CPlayPortPool.h"
#include "core/CPlaybackService.h"
#include "core/CRealDeque.h"
#include "core/CRealPlayShare.h"
#include "core/CSdkCallHelper.h"
#include "core/CoreResults.h"
#include "core/CoreLogWriter.h"
#include "core/CoreParts.h"
#include "core/DiskSpaceProvider.h"
#include "core/HeapArray.h"
#include "core/HostProbe.h"
#include "core/IDecodeCardCore.h"
#include "core/IDeviceTreeCore.h"
#include "core/IDevicesCore.h"
#include "core/IEmapCore.h"
#include "core/ILiveCore.h"
#include "core/IRecordsCore.h"
#include "core/ISettingsCore.h"
#include "core/IAlarmVideoCore.h"
#include "core/ISchedulesCore.h"
#include "core/IAlarmConfigCore.h"
#include "core/IAlarmPopupCore.h"
#include "core/LanScoutApi.h"
#include "core/NetSdkApi.h"
#include "core/NetSdkOps.h"
#include "core/RelayHubApi.h"
#include "core/VideoWndInfo.h"
#include "core/alarms/CAlarmInfoOutput.h"
#include "core/alarms/CAlarmPublishServer.h"
#include "core/alarms/CDeviceCommand.h"
#include "core/decoders/CDecodeCardMgr.h"
#include "core/decoders/DecoderRecords.h"
#include "core/records/CDownloadQueue.h"
#include "core/records/CRecordQuery.h"
#include "core/records/CReplayManager.h"
#include "core/schedules/CRecordScheme.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

class CAlarmLinkVideoOutput;
class CClientConfig;
class CExtScreenWndTable;
class CNvdManager;
class CVornServerMgr;
class IAlarmLinkVideoOutputHost;
class INvdHostResolver;
class INvdManageCore;
class INvdOperateCore;
namespace platform {
class ISoundPlayer;
}

// The core's SDK timeouts: the first word is the wait time in ms.
struct TimeoutRecord {
  std::array<int32_t, 5> words{3000, 0, 0, 0, 0};
};

// The windows see it through the views it implements (core/I*Core.h), never whole.
class CClientCore : public ILiveCore,
                    public IEmapCore,
                    public IRecordsCore,
                    public IDevicesCore,
                    public IDeviceTreeCore,
                    public ISettingsCore,
                    public ISchedulesCore,
                    public IAlarmConfigCore,
                    public IAlarmPopupCore,
                    public IAlarmVideoCore,
                    public IDecodeCardCore {
 public:
  // Builds the core over the configuration object, which outlives it.
  CClientCore(CClientConfig& config, CoreParts parts = {});
  ~CClientCore() override;
  CClientCore(const CClientCore&) = delete;
  CClientCore& operator=(const CClientCore&) = delete;

  // The live instance, or null.
  static CClientCore* Instance();

  // ---- lifecycle ----
  // Threads: the UI thread (LoadUserConfig also in construction and at a change of operator).
  int LoadUserConfig();
  int Shutdown();

  // ---- the operator's file set ----
  // Threads: the UI thread.
  // Copies the operator's set, the device key and the e-map pictures into <folder>/<id>/.
  int ExportConfigFiles(const std::string& folder);
  // Replaces the operator's set with the one in the folder, all files or none.
  int ImportConfigFiles(const std::string& folder);
  // Removes a deleted device from every per-device store of the operator's set.
  int RemoveDeviceEverywhere(const std::string& operatorId, const DeviceInfo& device) override;
  // Tests: copies of the file set whose source path the predicate accepts fail.
  static void SetFileSetCopyFault(std::function<bool(const std::string&)> fails);

  // ---- alarm handling ----
  // Threads: the SDK's message thread filters, logs and queues (FilterArmedAlarms to LogAlarm,
  // with IsAlarmArmed and GetAlarmRecordPlanActions); the UI thread takes the queued actions,
  // reads the notices and stops the sound. The drop counts: any thread.
  void FilterArmedAlarms(std::vector<AlarmInfoRecord>& records);
  void StopAlarmSound() override;
  int GetAlarmLinkPriority(int alarmType) override;
  static std::string GetAlarmTypeName(const AlarmLinkAction& action);
  int TakeLinkAction(AlarmLinkAction& out);
  int TakeAlarmListAction(AlarmLinkAction& out);
  // The alarm type of a device alarm code (0 for codes without one) and its log sub type.
  static int AlarmTypeOfCode(int code);
  static int AlarmLogSubType(int code);
  // The looping alarm sound now playing (empty when none).
  std::string LastAlarmSound();
  CAlarmRecordList& RecentAlarms() { return recentAlarms_; }

  // ---- pending alarm video ----
  // Threads: the UI thread (the list has its lock for its drop count and log line).
  int QueueAlarmVideo(const ActiveAlarmAction& entry, int front) override;
  int SetAlarmVideoState(int kind, const AlarmLinkAction& action) override;
  int RemoveAlarmVideo(int kind, const AlarmLinkAction& action) override;
  int TakeAlarmVideo(int window, ActiveAlarmAction& out) override;
  int CollectAlarmVideos(int deviceId, std::vector<ActiveAlarmAction>& out, int channel);
  int RefreshAlarmWindow(const AlarmLinkAction* action) override;
  std::vector<ActiveAlarmAction> PendingAlarmVideos();
  uint64_t PendingAlarmVideosDropped() const { return alarmVideoDropped_.load(); }
  static constexpr size_t kMaxPendingAlarmVideos = 1024;

  // ---- services ----
  // Threads: WriteDebugLog any thread; OnDeviceFound and QueueFoundDevice the LAN search's
  // callback thread; SendSchemeToVornServer also device-call workers; the rest the UI thread.
  void WriteDebugLog(const std::string& text);
  int GetHotKeys(const std::string& name, std::vector<HotKeyEntry>& out) override;
  int SetHotKeys(const std::string& name, const HotKeyEntry& entry) override;
  int SetAlarmHandlingEnabled(int enabled);
  int AlarmHandlingEnabled() const { return alarmHandling_.load(); }
  int IsDeviceTypeShown(const std::string& type) override;
  std::string GetAlarmSoundPath();
  // After a login: initialises the decode card once when Tavix_AutoInitVDC is set (the
  // progress callback is called with the user value per processor started) and binds the
  // main windows to its outputs. 0.
  int InitDecodeCardAndPublish(DecodeCardProgress progress, intptr_t user);
  // Without Tavix_AutoInitVDC every main window in use plays through a play port with one
  // picture; with it, a window with exactly one output ("VDCConfig.xml") on an existing
  // display channel is bound to the card, that display channel split, its video mode, TV
  // margins and brightness set; the other windows play through play ports. 0.
  int BindDecodeCardOutputs();
  // The card's display channel and decode channel counts. 0.
  int GetDecodeCardInfo(int& displayChannels, int& decodeChannels) override;
  int GetDisplayChannel(int index, DisplayChannelInfo& out) override { return decodeCards_.GetDisplayChannel(index, out); }
  // A display channel's output mode (1 VGA, 2 TV), brightness and TV margins: the card's
  // result.
  int SetDisplayMode(int displayChannel, int mode) override;
  int SetDisplayBrightness(int displayChannel, int value) override;
  int SetTvMargin(int displayChannel, int left, int top, int right, int bottom) override;
  int RegisterProxyDevices();
  CDevProxy& DevProxy() { return proxy_; }
  int SetVornPlan(int serverId, int planWindow, std::vector<VornTaskRecord> records) override;
  int SendSchemeToVornServer(int serverId, int planWindow, const std::string& schemeName, int kind) override;
  int SaveVornServers(const std::string& path);
  int LogoffVornServer(const VornServerInfo& server);
  int LogoutDecoderByRecord(NvdDeviceInfo decoder);
  // A fresh manager for one operator's decoder list, set up as the core's own.
  std::unique_ptr<CNvdManager> MakeDecoderList();
  // Writes the running decoder list to its file: CNvdManager::Save's result.
  int SaveDecoders();
  // The decoder list editor's view of the core.
  std::unique_ptr<INvdManageCore> MakeNvdManageView();
  // The decoder operation window's view of the core.
  std::unique_ptr<INvdOperateCore> MakeNvdOperateView();
  static int OnDeviceFound(const ::FoundDeviceRecord* record, int user);
  int QueueFoundDevice(const ::FoundDeviceRecord& record);
  int TakeFoundDevice(::FoundDeviceRecord& out) override;
  uint64_t FoundDevicesDropped() const { return foundDropped_.load(); }

  // ---- logs ----
  // Threads: any.
  void WriteAppLog(int logType, int subType, const std::string& info, const std::string& otherInfo,
                   int sourceDevice, int sourceChannel, int destDevice, int destChannel,
                   int64_t start, int64_t stop, int64_t update) override;
  void WriteAlarmLog(int logType, int subType, const std::string& info, const std::string& otherInfo,
                     int sourceDevice, int sourceChannel, int destDevice, int destChannel,
                     int64_t start, int64_t stop, int64_t update);

  // ---- callbacks of the SDK and the decoder-server library ----
  // Threads: SDK callback threads (disconnects, device messages) and the decoder-server
  // library's thread.
  static void OnDisconnect(int32_t login, const char* address, int32_t port, intptr_t user);
  static void OnVornDisconnect(int32_t login, int32_t event, int32_t reserved, intptr_t user);
  void HandleDeviceMessage(int command, int login, const uint8_t* buffer, uint32_t length);

  // ---- pass-throughs ----
  // Threads: the UI thread, device-call workers (device operations, clock, renames, alarm
  // outputs, health) and the start-up worker (lists, logins, health, clock). The tables they
  // reach have their own locks.
  DeviceInfo GetDevice(int id) override;
  DeviceInfo FindDeviceByAddress(const std::string& address, uint16_t port) override;
  ChannelInfo GetChannelInfo(int channelKey) override;
  int ListDevices(std::vector<DeviceInfo>& out) override;
  int ListLoggedInDevices(std::vector<DeviceInfo>& out) override;
  void ListDeviceTypes(std::vector<std::string>& out) override;
  NvdDeviceInfo GetDecoder(int id) override;
  int SetDecoder(int id, NvdDeviceInfo decoder);
  int LoginDecoder(int id);
  int LogoutDecoder(int id) override;
  int ListDecoders(std::vector<NvdDeviceInfo>& out) override;
  int ListLoggedInDecoders(std::vector<NvdDeviceInfo>& out) override;
  VornServerInfo GetVornServer(int id) override;
  int LoginVornServer(int id);
  int LogoutVornServer(int id) override;
  int StopVornPlan(int id, int window) override;
  int ListVornServers(std::vector<VornServerInfo>& out) override;
  int ListLoggedInVornServers(std::vector<VornServerInfo>& out) override;
  int StartDeviceSearch(int user) override;
  int StopDeviceSearch() override;
  int SaveDeviceFile(const std::string& path);
  int LoginDevice(int id);
  int CheckDeviceHealth(int id) override;
  int GetCardSearchTerms(int id, std::vector<std::string>& list1, std::vector<std::string>& list2);
  int DeviceOperation(int id, int operation, int formatIndex) override;
  int SyncDeviceTime(int id, int64_t time, int restart) override;
  int RenameChannel(int id, int index, const std::string& name) override;
  int RenameAlarmInput(int id, int index, const std::string& name) override;
  int RenameAlarmOutput(int id, int index, const std::string& name) override;
  int SetAlarmOutput(int id, int index, int state) override;

  // ---- live windows: tables, opening and closing, routing ----
  // Threads: the UI thread; PtzControl and PtzControlEx device-call workers; OnRealData and
  // RouteRealData the streams' data threads; OnStreamEvent the SDK's callback thread;
  // OnDrawPicture and IsAlarmMarkedPort the play layer's decode workers; the counters any.
  // Whole copies of a main, alarm-link or e-map window (e-map: index 0 only). 0 / -1.
  int GetWindowInfo(int index, VideoWndInfo& out) override;
  int GetAlarmWindowInfo(int index, VideoWndInfo& out) override;
  int GetEmapWindowInfo(int index, VideoWndInfo& out) override;
  // Table 0 main, 1 playback (another table: 0, nothing done). 0; -1 bad a; -2 bad b.
  int SwapWindows(int a, int b, int table) override;
  int SwapAlarmWindows(int a, int b) override;
  int FindFreeAlarmWindow();
  int SetWindowStreamCount(int index, int count) override;
  // 0 a picture was switched, 1 none was; -1 bad index or more than one picture.
  int SetWindowSound(int index, int on) override;
  int SetAlarmWindowSound(int index, int on) override;
  int SetWindowDisplayRegion(int index, int region, const PlaySdkRect& rect, const PlaySdkRect& reference,
                             intptr_t window, int enable) override;
  int SetAlarmWindowDisplayRegion(int index, int region, const PlaySdkRect& rect, const PlaySdkRect& reference,
                                  intptr_t window, int enable) override;
  int SetEmapWindowDisplayRegion(int index, int region, const PlaySdkRect& rect, const PlaySdkRect& reference,
                                 intptr_t window, int enable) override;
  int SetWindowPictureQuality(int index, int quality) override;
  int SetWindowFluency(int index, int level) override;
  int GetWindowColour(int index, int* brightness, int* contrast, int* saturation, int* hue) override;
  int SetWindowColour(int index, int brightness, int contrast, int saturation, int hue) override;
  int GetWindowFrameRate(int index);
  int GetWindowVideoState(int index) override;
  int FindWindowsShowing(std::vector<SubWndInfo>& out, int deviceId, int channel) override;
  void AnnounceOpenStreams() override;
  // 1 when a main play-port window shows alarm video marked for view on the port.
  int IsAlarmMarkedPort(int port);
  // The play ports' draw callback: the alarm icon at (5, 5) of a marked port's picture.
  static void OnDrawPicture(int32_t port, PlaySdkDrawContext* dc, intptr_t user);
  // The play ports' draw filter: 1 when OnDrawPicture draws on the port (alarm-marked).
  static int32_t DrawsOnPort(int32_t port, intptr_t user);
  CopiedVideoEntry* GetCopiedVideoInfo(CopiedVideoEntry* out) override;
  int SetCopiedVideoHead(int32_t deviceId, int32_t channel) override;
  int SetCopiedVideoInfo(const CopiedVideoInfo& info) override;
  int CopiedVideoHasEntry(int kind) override;

  // The stream key of WM_USER + 120: id x 10000 + channel below 1000, else id x 1000000 +
  // channel, pointer-sized.
  static intptr_t StreamKey(int deviceId, int channel);
  // 0 opened or nothing to do; 201 another stream type; -1 bad index; -201 alarm video
  // holds the window; -202 decode-card channel; -203 no play port; -204 no stream.
  OpenResult OpenVideo(int deviceId, int channel, int window, intptr_t drawWindow, const AlarmLinkAction* action,
                int streamType);
  // Picture -1: every picture. 0; -1 bad index.
  int CloseVideo(int window, int picture, int keepPort) override;
  // Closes what uses the device, then logs it out; the logout's result.
  int LogoutDevice(int deviceId, int keepBindings) override;
  int PtzControl(int window, int command, int param1, int param2, int param3, int stop) override;
  int PtzControlEx(int window, int command) override;
  int AlarmWindowPtzControl(int window, int command, int param1, int param2, int param3, int stop) override;
  // One value per main window in use: the summed stream rates, -1 for a window without.
  int GetWindowBitRates(std::vector<int32_t>& out);
  // Alarm-link and e-map windows (UI thread, no lock).
  int CloseAlarmWindow(int index, int unused) override;
  int CloseEmapWindowVideo(int index) override;
  // WM_USER + 120 (key, 0) when nothing shows the picture's device and channel any more.
  void AnnounceChannelClosed(const SubWndInfo& picture) override;
  // Stops a picture's local recording on its stream and adds its row to the recording
  // index (channel as given: 1000 for a multi-picture view). The size in KB, or -1 when
  // the stream had no such recording. The file is kept, and its path logged, when the
  // stop or the row fails.
  int32_t FinishPictureRecording(const SubWndInfo& picture, int32_t channelForRow, int32_t rowType = 0,
                                 int32_t sourceDevice = 0, int32_t sourceChannel = 0);
  // A copy of the window-binding list (channels to reopen when their device logs in).
  std::vector<MonitorWndItem> WindowBindings();
  // Pauses between PTZ commands (tests: a recorder).
  void SetPtzSleep(std::function<void(int ms)> sleep);

  // Live data of every connection (network data threads).
  static void OnRealData(int32_t handle, int32_t dataType, const uint8_t* data, uint32_t length, intptr_t user);
  int RouteRealData(int32_t handle, const uint8_t* data, int32_t length);
  static void OnStreamEvent(int32_t kind, int32_t reserved, int32_t handle, int32_t login, intptr_t user);
  void ClearRealDeque();
  CRealPlayShare& RealPlayShare() { return realPlayShare_; }
  CExtScreenWndTable& ExtScreens() { return extScreens_; }
  CDecodeCardMgr& DecodeCards() { return decodeCards_; }
  // The decode-card outputs of the operator ("VDCConfig.xml").
  CVdcOutputConfig& VdcOutputs() override { return vdcOutputs_; }
  size_t RealDequeSize() const { return realDeque_.Size(); }
  bool RealDequeDropping() const { return realDeque_.DropMode(); }
  // Blocks lost by recordings in drop mode, as reported when drop mode ended.
  int64_t LostRecordBlocks() const { return lostRecordBlocks_.load(); }

  // ---- end of live windows ----

  // ---- alarm-link, e-map and scheme windows; local recording ----
  // Threads: the UI thread.
  // Alarm-link windows: 0; -1 bad index; -203 no free play port; -204 the stream failed.
  // (Their closes and the closed-channel announcement are with the live windows.)
  OpenResult OpenAlarmWindowVideo(int index, intptr_t window, const AlarmLinkAction& action) override;
  // E-map window (index 0 only): 0; -1 bad index; -2 device missing or logged out; -3
  // channel out of range; -4 no free play port; -5 the stream failed.
  EmapOpenResult OpenEmapWindowVideo(intptr_t window, int index, int deviceId, int channel, int streamType) override;
  // Monitor schemes: a running scheme is stopped before the next one takes its windows.
  void RunScheme(const MonitorTask& scheme) override;
  void StopScheme() override;
  // A copy of the scheme window list (position = main window index).
  std::vector<std::vector<SchemeChannelItem>> SchemeWindows();
  // Saved monitor state ("LastMonitor.xml") and the bindings of logged-out devices.
  void SetLastMonitorFlag(int flag) { lastMonitorFlag_.store(flag); }
  void SaveLastMonitor(int windowType, int fullWindow, int fullWindowIndex);
  void LoadLastMonitor(int& windowType, std::vector<int>& deviceIds, int& fullWindow, int& fullWindowIndex);
  int TakeDeviceBindings(int deviceId, std::vector<MonitorWndItem>& out);
  int RemoveWindowBinding(int deviceId, int channel);
  // Binds the window's picture to the channel again (a reopen that failed, a lost stream),
  // replacing what the picture was bound to. 0; -1 bad window index.
  int AddWindowBinding(const MonitorWndItem& item);
  // Drops exactly this entry (a reopen that worked). 0.
  int DropWindowBinding(const MonitorWndItem& item);

  // Local recording of live windows. File kinds: 0 recording, 1 download or conversion,
  // 2 picture. 0 and the path of a file that does not exist yet, or -1.
  int BuildRecordFilePath(const DeviceInfo& device, int channel, time_t time, const std::string& recordType,
                          std::string& path, int kind, const std::string& alarmInfo) override;
  // The folder with the most free space of a ";" list; empty when none is usable.
  std::string SelectRecordFolder(const std::string& folders);
  // Start: 0 and the new file's path; -1 (nothing started). Stop: 0; -1 when the file's row
  // could not be added (the file is kept and the recording has ended either way).
  int SetLocalRecord(int window, const std::string& recordType, int start, std::string& path) override;
  // 0; -1 failure (the recording ended); -2 no next file could be named.
  int RollOverLocalRecord(int window, std::string& path);
  // 1 when the current file is due for replacement; noSpace 1 when it has to stop.
  int IsRollOverDue(const VideoWndInfo& window, int& noSpace);
  // The 1-second step: rolls over or stops the recordings of the main windows.
  int CheckLocalRecords();
  // Drives and free space (null: the machine's). Set before recording starts.
  // Free space and drives of folders; null: the file system's.
  void SetDiskSpace(IDiskSpaceProvider* space) { localRecords_.SetDiskSpace(space); }

  // ---- end of alarm-link, e-map and scheme windows; local recording ----


  // ---- playback windows and their control ----
  // Threads: the UI thread; the replay callbacks (OnFileReplayPos to OnReplayData) the SDK's
  // callback threads and the replay manager's local reader; FindPlaybackStream the SDK's
  // callback thread; the record-query worker reads and fills PlaybackFiles(w)->query under the
  // request's own lock.
  // Stops every remote playback of the device and clears its file lists.
  int StopDevicePlaybacks(int deviceId);

  // Opening a playback window (0..15). Results: 0 (1 for a file), -1 bad window or
  // request, -201 the channel plays elsewhere, -202 it downloads, -203 no play port,
  // -204 the device refused, -205 it converts. Every open first stops the window.
  PlaybackResult OpenPlaybackByTime(int window, intptr_t display, int deviceId, int channel, const NetSdkTime& start,
                                    const NetSdkTime& end);
  PlaybackResult OpenPlaybackByFile(int window, intptr_t display, int deviceId, const NetSdkRecordFile& record);
  PlaybackResult OpenLocalPlayback(int window, int deviceId, int channel, intptr_t display, const std::string& path);
  // File lists: play the first file now, the others with PlayNextListItem / PlayListItem.
  PlaybackResult PlayLocalFiles(int window, int deviceId, int channel, intptr_t display,
                                const std::vector<std::string>& paths);
  PlaybackResult PlayDeviceFiles(int window, intptr_t display, int deviceId,
                                 const std::vector<NetSdkRecordFile>& records);
  // 0, or the failure of the open (-1 for a bad window or index).
  PlaybackResult PlayListItem(int window, intptr_t display, int index) override;
  // 0, -1 when the list is empty or at its last item, or the failure of the open.
  PlaybackResult PlayNextListItem(int window, intptr_t display) override;
  int GetPlaybackFileList(int window, int* current, std::vector<SubWndInfo>& items) override;
  int ClearPlaybackFileList(int window) override;
  // The file list with its day query, which the record dialogs and the day query fill;
  // null outside 0..15.
  PlaybackFileList* PlaybackFiles(int window) override;
  int GetPlaybackWindowInfo(int window, VideoWndInfo& out) override;
  // 1 when a playback window or a file list holds the local file.
  int IsPlaybackFileOpen(const std::string& path) override;
  // 1 played, 2 downloaded, 4 converted, 0 free.
  int GetChannelReplayState(int deviceId, const NetSdkRecordFile& record);
  int AddPlaybackSyncWindow(int window) override;
  int GetSyncPlaybackWindows(int window, std::vector<int>& out) override;
  static std::string GetPlaybackErrorText(int code);

  // Commands: 1 stop, 2 jump to percent of the size, 3 pause, 4 resume at normal speed,
  // 5 faster, 6 slower, 7 jump to percent of the total, 8 jump to a second of the day.
  int PlaybackControl(int window, int command, int value) override;
  int StopPlaybackWindow(int window) override;
  int SetPlaybackWindowSound(int window, int on) override;
  int SetPlaybackWindowDisplayRegion(int window, int region, const PlaySdkRect& rect, const PlaySdkRect& reference,
                                     intptr_t displayWindow, int enable) override;
  int GetPlaybackTime(int window, int* hour, int* minute, int* second) override;
  int IsPlaybackEnded(int window) override;
  int RefreshPlaybackPort(int window) override;
  int GetPlaybackSpeedStep(int window);

  // Replay callbacks (user value: the core).
  static void OnFileReplayPos(int32_t handle, uint32_t totalKb, uint32_t doneKb, intptr_t user);
  static void OnTimeReplayPos(int32_t handle, uint32_t totalKb, uint32_t doneKb, int32_t fileIndex,
                              const NetSdkRecordFile* record, intptr_t user);
  static int32_t OnReplayDataCallback(int32_t handle, int32_t dataType, const uint8_t* data, uint32_t length,
                                      intptr_t user);
  // 0 taken, -1 not taken (paused, port full, or a source still being opened).
  int OnReplayData(int32_t handle, const uint8_t* data, uint32_t length);
  // Posts WM_USER + 122 (device id x 10000 + channel, 3) for it; -1 when no window plays it.
  int PostPlaybackStreamEvent(int32_t handle);

  // The download queue's side of the channel checks and of the replay callbacks. Set
  // before any playback or download starts; an empty entry means no job.
  using ReplayDownloadHooks = CPlaybackService::ReplayDownloadHooks;
  void SetReplayDownloadHooks(ReplayDownloadHooks hooks) { playback_.SetReplayDownloadHooks(std::move(hooks)); }
  CReplayManager& Replay() { return playback_.Replay(); }
  // The record-day query; each playback window's request is PlaybackFiles(w)->query.
  CRecordQuery& RecordQuery() { return recordQuery_; }

  // ---- end of playback windows ----


  // ---- downloads, conversions, captures, recycling ----
  // Threads: the UI thread; OnDownloadSlotPos the SDK's callback threads (replay progress);
  // the backup list also the start-up worker.
  // Stops the device's active download, requeues it and deletes its partial file.
  int RequeueDeviceDownload(int deviceId);

  // Download slots, downloaded one at a time, the first slot being the active one. A slot
  // is a VideoWndInfo: decodeCard holds its started flag, displayChannel its id, and its
  // first picture the device, the record's channel, the download handle (0 not started,
  // -1 could not start), the record, the file's path and the progress (done KB, total KB,
  // and the file index in bytesFed).
  // 0; -1 when a slot of the device, channel, start and end time exists.
  int AddDownloadSlot(int deviceId, const NetSdkRecordFile& record) override;
  // Starts or finishes the first slot (a finished one leaves with its index row). 0.
  int StepDownloadSlots() override;
  // Removes the slot, stops its download and deletes its partial file. 0.
  int CancelDownloadSlot(int slotId) override;
  int GetDownloadSlots(std::vector<VideoWndInfo>& out) override;
  static int32_t DownloadSlotId(const VideoWndInfo& slot) { return slot.displayChannel; }
  static int32_t DownloadSlotStarted(const VideoWndInfo& slot) { return slot.decodeCard; }
  // Progress of a download handle, from the replay progress callbacks: stored in the first
  // slot when the handle is its download. 1 stored, else 0.
  int OnDownloadSlotPos(int32_t handle, uint32_t doneKb, uint32_t totalKb, int32_t fileIndex);
  // Queues the conversion of a device file to AVI in the folder. 0; -1 when no output
  // name can be made (no folder, or no usable recording folder).
  int AddConvertJob(int deviceId, const std::string& folder, const NetSdkRecordFile& record) override;

  // Pictures of a main, playback or alarm-link window, with their index rows: the path,
  // empty on any failure.
  std::string CapturePicture(int window) override;
  std::string CapturePlaybackPicture(int window) override;
  std::string CaptureAlarmWindowPicture(int window) override;

  // Space recycling: only regular files whose real path lies below a recording or picture
  // folder that is or was configured (RememberRecordFolder) are deleted, and never one
  // that is backed up, played or converted.
  int CheckRecordSpace();
  int RecycleRecordSpace(const std::string& folders);
  // Mode 0 the drive of the first recording folder, 1 every indexed file. 0.
  int ForceRecycle(int mode);
  // The backup list: jobs the start-up worker copies; a listed source file is never
  // recycled. 1 when the path is the source of a job, else 0.
  int IsBackupFile(const std::string& path) override;
  // Appends a job (the path alone: no destination). 0.
  int AddBackupFile(const BackupFileItem& item) override;
  int AddBackupFile(const std::string& path);
  int GetBackupCount();
  // A copy of the first job; an empty one when there is none.
  BackupFileItem FrontBackupFile();
  // Removes the first job; -1 when there is none.
  int PopBackupFile();
  int ClearBackupFiles();

  CDownloadQueue& DownloadQueue() { return downloadQueue_; }
  // The decoder and decoder-server tables.
  CNvdManager& Decoders() { return decoders_; }
  CVornServerMgr& VornServers() { return vornServers_; }
  // The replay manager that starts and stops the slots' downloads.
  void SetDownloadReplayManager(CReplayManager* manager);

  // ---- end of downloads ----


  // ---- card search lists (CClientCoreCardLists.cpp) ----
  // Threads: the UI thread.
  // The device's trade types and abnormal conditions (configuration block 28, each text
  // translated); both lists are emptied first. 0; -1 when the device is not logged in or
  // the block could not be read whole.
  int GetCardTradeLists(int deviceId, std::vector<std::string>& tradeTypes,
                        std::vector<std::string>& conditions) override;

  // ---- end of card search lists ----


  // ---- alarm configuration and publish text ----
  // Threads: the UI thread; PublishAlarm the SDK's message thread.
  // Copies of the three alarm stores, taken under the alarm configuration lock, for a dialog
  // to edit and hand back.
  void CopyAlarmConfig(CAlarmGlobalConfig& global, CAlarmEnableConfig& enable, CAlarmLinkConfig& link) override;
  // Takes copies of the three stores over and writes "AlarmGlobal.xml", "AlarmEnable.xml"
  // and "AlarmLink.xml"; 0 and an operation log row, or -1 when a file could not be written
  // (the core keeps the new content; no success is logged).
  int SaveAlarmConfig(const CAlarmGlobalConfig& global, const CAlarmEnableConfig& enable,
                      const CAlarmLinkConfig& link);
  // Switches the arming of alarm type 1..7; arming it fills every empty week day with the
  // full-day template. SaveAlarmConfig's result; -1 for another type.
  int ToggleAlarmType(int type);
  // Arms (flag) one detection of one channel: type 1 video loss, 3 motion, 4 video cover.
  // 0; -1 for a channel outside 0..255 or another type; -2 when the file could not be
  // written (the store keeps the flag).
  int SetChannelAlarmEnable(int deviceId, int channel, int type, uint8_t flag) override;
  // Removes a deleted device from the alarm record plans, the three alarm stores, the alarm
  // information output rules and the monitor schemes; 0, or -1 when a file could not be
  // written.
  int RemoveDeviceAlarmConfig(const DeviceInfo& device) override;
  // Hands the alarm's publish line to the publish server; 0, or -1 when nothing was
  // published (output off, device gone, the output rules keep it back).
  int PublishAlarm(const AlarmInfoRecord& record);
  // The alarm information and extra texts under the output rules; 0, or -1 when the alarm
  // is not published.
  int BuildAlarmInfo(const AlarmInfoRecord& record, std::string& info, std::string& ext);
  // The alarm publish server (its port and subscribers).
  CAlarmPublishServer& AlarmPublisher() { return publishServer_; }

  // ---- end of alarm configuration ----

  // ---- only for the alarm configuration dialog (IAlarmConfigCore) ----
  void CopyAlarmStores(CAlarmGlobalConfig& global, CAlarmEnableConfig& enable, CAlarmLinkConfig& link) override {
    CopyAlarmConfig(global, enable, link);
  }
  int SaveAlarmConfigStores(const CAlarmGlobalConfig& global, const CAlarmEnableConfig& enable,
                            const CAlarmLinkConfig& link) override {
    return SaveAlarmConfig(global, enable, link);
  }
  CAlarmInfoOutput& AlarmInfoOutputRules() override { return alarmInfoRules_; }
  int AlarmHandling() const override { return AlarmHandlingEnabled(); }
  int SetAlarmHandling(int enabled) override { return SetAlarmHandlingEnabled(enabled); }
  std::string DefaultAlarmSoundPath() override { return GetAlarmSoundPath(); }
  int ExclusiveAlarmVideo() const override { return ExclusiveAlarmWindow(); }
  // ---- end of the alarm configuration dialog's view ----



  // ---- alarm recording, record plan, scheme tour and stream loss ----
  // Threads: the UI thread (its timers and the stream-event message).
  // Alarm recordings: one stream reference and one chain of files per running entry, ended
  // when the action's seconds have passed on the monotonic clock (word 9 keeps its low
  // bits). 0 started or extended; -1 device not logged in, channel out of range, no folder,
  // no stream or no file.
  int StartAlarmRecord(const AlarmLinkAction& action);
  int StartAlarmLinkRecord(const AlarmLinkAction& action);
  // One step of a list: ends expired entries, rolls files over, stops on a full drive. 0.
  int CheckAlarmRecords();
  int CheckAlarmLinkRecords();
  // Ends the device's entries (device -1: every device; channel -1: every channel) with
  // their rows. 0.
  int StopAlarmRecords(int deviceId, int channel);
  int StopAlarmLinkRecords(int deviceId, int channel);
  // Copies of the running alarm-plan (link 0) or alarm-link (link 1) recordings.
  std::vector<VideoWndInfo> AlarmRecordings(int link);

  // Record plan: 1 ends every plan recording, any other value runs one step. 0.
  int RunRecordPlan(int stop) override;
  // Copies of the running plan recordings, by channel key (device id x 10000 + channel).
  std::map<int32_t, VideoWndInfo> PlanRecordings();

  // A lost stream (kind 1 live channel, 2 multi-picture view, 3 network playback, 4
  // download; value: the channel or the record's channel): everything that used it is torn
  // down. 0.
  int HandleStreamEvent(int kind, int deviceId, int value);
  // The logged-in device after the one returned last, cycling through the device table;
  // an all-zero record when none is logged in.
  DeviceInfo GetNextLoggedInDevice() override;

  // ---- end of alarm recording, record plan, scheme tour and stream loss ----



  // ---- device list editor (CClientCoreDeviceStores.cpp) ----
  // Threads: the UI thread.
  // Gives a private device store what the live table has: the network SDK, the host probe,
  // the program folder (the password key), the SDK wait time, the device limit, the
  // manufacturer type, the refused versions and the types written without channels.
  void PrepareDeviceStore(CDeviceManager& store) override;
  // ---- end of device list editor ----


  // ---- members the windows reach ----
  // Threads: the UI thread; the values read only after construction any thread. The objects
  // have their own locks.
  CDeviceManager& Devices() { return devices_; }
  CLogDb& LogDb() { return logDb_; }
  CPlayPortPool& PlayPorts() { return playPorts_; }
  CRecordListDb& RecordList() { return recordList_; }
  CUserStore& Users() { return users_; }
  CRecordScheme& RecordSchedule() override { return recordScheme_; }
  CMonitorSchemeStore& MonitorSchemes() override { return monitorSchemes_; }
  const TimeoutRecord& Timeouts() const { return timeouts_; }
  int WindowCount() const override { return windowCount_; }
  int AlarmWindowCount() const override { return alarmWindowCount_; }
  int ExclusiveAlarmWindow() const override { return exclusiveAlarmWindow_; }
  int AlarmInfoOutputEnabled() const { return alarmInfoOutput_; }

  // Largest number of found devices kept for the search dialog; older ones are dropped.
  static constexpr size_t kMaxFoundDevices = 1024;

  // ---- the video grid host (CClientCoreShellGrid.cpp) ----
  // Threads: the UI thread.
  // Removes the window-binding entries of a main window (picture -1: all of its pictures),
  // so that a later login does not reopen what the operator closed there. 0; -1 bad index.
  int RemoveWindowBindingsOf(int window, int picture) override;
  // ---- end of the video grid host ----

  // ---- only for the live windows (ILiveCore) ----
  int32_t AttachRealDataRoute(const NetSdkApi& sdk, int32_t handle) override {
    return sdk.SetRealDataCallback(handle, &OnRealData, reinterpret_cast<intptr_t>(this));
  }
  int DecodeCardDisplayChannelCount() override { return DecodeCards().DisplayChannelCount(); }
  // ---- end of ILiveCore ----

  // ---- only for the device listing (IDeviceDirectory) ----
  int ListDeviceSummaries(std::vector<DeviceSummary>& out) override { return devices_.ListDeviceSummaries(out); }
  int ListLoggedInDeviceSummaries(std::vector<DeviceSummary>& out) override {
    return devices_.ListLoggedInDeviceSummaries(out);
  }
  void VisitDevices(const std::function<void(const DeviceInfo&)>& visit) override { devices_.VisitDevices(visit); }
  // ---- end of IDeviceDirectory listing ----

  // ---- only for the e-map windows (IEmapCore) ----
  // ---- end of IEmapCore ----

  // ---- only for the record windows (IRecordsCore) ----
  // Forwards to the record-day query, the replay manager, the conversion queue and the
  // recording index (CClientCoreRecordsView.cpp).
  int32_t StartRecordDayQuery(RecordQueryRequest& request, int32_t notifyValue) override;
  int32_t CancelRecordDayQuery(RecordQueryRequest& request) override;
  int32_t QueryRecordFiles(int32_t recordType, int32_t login, int32_t channel, const RecordTime* start,
                           const RecordTime* end, const std::string& card, RecordFileRecord* buffer,
                           uint32_t bufferSize, int32_t* count) override;
  int32_t QueryRecordExists(int32_t login, int32_t channel, const RecordTime* start, const RecordTime* end) override;
  int32_t AddDownloadJob(const DownloadJob& job) override;
  int32_t HasDownloadJobForFile(const std::string& path) override;
  int QueryRecordListByTime(RecordTimeQuery& query) override;
  int DeleteRecordListRows(const RecordListFilter& filter) override;
  // ---- end of IRecordsCore ----

  // ---- only for the device dialogs (IDevicesCore) ----
  int NextDeviceId() override { return devices_.NextDeviceId(); }
  int AddDevice(DeviceInfo& device) override { return devices_.AddDevice(device); }
  int SetDevice(int id, const DeviceInfo& device) override { return devices_.SetDevice(id, device); }
  int RemoveDevice(int id) override { return devices_.RemoveDevice(id); }
  int MoveDeviceAddress(int id, const std::string& address) override;
  UserInfo CurrentUser() override { return users_.CurrentUser(); }
  int ListUsers(std::vector<UserInfo>& out) override { return users_.GetUsers("", out); }
  int SetDecoderDisplayName(int id, int display, const std::string& name) override;
  int SetVornChannelName(int id, int display, const std::string& name) override;
  int StartConfigPreview(intptr_t window, int deviceId, int channel) override;
  void StopConfigPreview() override;
  void ConfigPreview(int& deviceId, int& channel) const override;
  // ---- end of IDevicesCore ----

  // ---- only for the device tree (IDeviceTreeCore) ----
  std::string GetDeviceLoginErrorText(int id) override { return devices_.GetLoginErrorText(id); }
  std::string GetDeviceLoginFailure(int id) override { return devices_.GetLoginFailureText(id); }
  int SdkWaitTime() const override { return timeouts_.words[0]; }
  int ListMonitorProjects(std::vector<MonitorProject>& out) override { return monitorSchemes_.GetProjects("", out); }
  int ListMonitorTasks(std::vector<MonitorTask>& out) override { return monitorSchemes_.GetTasks("", out); }
  // ---- end of IDeviceTreeCore ----

  // ---- only for the alarm video (IAlarmVideoCore) ----
  CAlarmLinkVideoOutput& AlarmLinkVideoOutput() override { return alarmLinkVideoOutput_; }
  // ---- end of IAlarmVideoCore ----

  // ---- only for the settings windows and bars (ISettingsCore) ----
  void SetRecentAlarmCapacity(int count) override { recentAlarms_.SetCapacity(count); }
  // ---- end of ISettingsCore ----

  // ---- only for the alarm pop-up and the alarm record plan dialog (IAlarmPopupCore) ----
  void QueryRecentAlarms(int selector, int deviceId, std::vector<AlarmInfoRecord>& out) override {
    recentAlarms_.Query(selector, deviceId, out);
  }
  CAlarmRecordPlanStore& AlarmRecordPlans() override { return alarmRecordPlans_; }
  // ---- end of IAlarmPopupCore ----

 private:
  // ---- used only inside the core ----
  // Alarm handling (the SDK's message thread; the drop counts any thread).
  int IsAlarmArmed(int deviceId, int index, int alarmType);
  int CollectLinkActions(int deviceId, int index, int sourceKind, int alarmType, std::vector<AlarmLinkAction>& out);
  int QueueAlarmRecordPlans(const std::vector<AlarmInfoRecord>& records);
  int GetAlarmRecordPlanActions(int deviceId, int index, int alarmType, std::vector<AlarmLinkAction>& out);
  void LogAlarm(const AlarmInfoRecord& record);
  int GetAlarmNotice(int alarmType, std::string& soundFile);
  // Actions dropped because a queue was full, since construction.
  uint64_t LinkActionsDropped() const { return linkActions_.Dropped(); }
  uint64_t AlarmListActionsDropped() const { return alarmListActions_.Dropped(); }
  // Pending alarm video (UI thread).
  int IsAlarmActive(int deviceId, int alarmType, int index);
  // Services (UI thread).
  void StartAlarmPublish();
  int StopAlarmPublish();
  // Device messages (SDK callback threads).
  static int32_t OnDeviceMessage(int32_t command, int32_t login, const uint8_t* buffer, uint32_t length,
                                 const char* address, int32_t port, intptr_t user);
  // Live windows (as their public neighbours).
  int FindOtherAlarmWindow(const AlarmLinkAction& action);
  int FindLastOtherAlarmWindow(const AlarmLinkAction& action);
  void ResetPlaybackSpeeds();
  int StopWindowPtz(int window);
  // Routing and the alarm mark read a copy of the window tables; every change of a
  // window's stream, port or alarm state republishes it (also for alarm-link and e-map
  // windows). Returns once no routing pass can still use the old copy.
  void RepublishRoutes();
  // Playback (the UI thread; OnReplayPos and FindPlaybackStream the SDK's callback threads).
  int SeekPlaybackToTime(int window, int second);
  int OnReplayPos(int32_t handle, uint32_t doneKb, uint32_t totalKb, int32_t value);
  // A lost network playback (stream event kind 3): the device and record channel of the
  // window that plays the handle; -1 when none does.
  int FindPlaybackStream(int32_t handle, int* deviceId, int* channel);
  // Downloads and recycling (UI thread). Adds a folder that files were written below (kept in the operator's data folder).
  void RememberRecordFolder(const std::string& folder);
  // Byte budget of one cleaning pass, in KB.
  static constexpr int64_t kRecycleBudgetKb = 102400;
  static constexpr int kRecycleRowsPerPass = 200;
  // Alarm recording and record plan (UI thread). The recording index's type of an alarm action's files.
  static int AlarmRecordType(const AlarmLinkAction& action);
  // The row of the entry's current file (source columns when `source` is not 0); 0, or -1
  // when the row failed (the file is kept and logged).
  int WriteAlarmRecordRow(const VideoWndInfo& entry, int32_t sizeKb, int source);
  // Ends the device's plan recordings (channel -1: every channel) with their rows. 0.
  int StopPlanRecords(int deviceId, int channel);
  // Lost conversion streams (CClientCoreConversionLoss.cpp; the SDK's callback thread with
  // the playback lock held). A network stream that no playback window plays was lost: the conversion job reading
  // it fails. 0, or -1 when no job reads it.
  int OnUnownedPlaybackLost(int32_t handle);
  // The alarm video output's host over this core (CClientCoreAlarms.cpp).
  static std::unique_ptr<IAlarmLinkVideoOutputHost> MakeAlarmOutputHost(CClientCore& core);
  // ---- end of used only inside the core ----

  void Trace(const char* step) const;
  // Under the alarm configuration lock, after the global alarm settings are read.
  void LogMissingAlarmSounds();
  // Under the window-table lock: the binding of the item's window and picture becomes it.
  void BindWindowLocked(const MonitorWndItem& item);
  std::string StorePath(const std::string& path) const;

  CClientConfig& config_;
  CoreParts parts_;
  NetSdkOps sdk_;
  const LanScoutApi& lanSearch_;
  const VornApi& vorn_;

  // ---- live windows: private ----
  // Threads: RealDataWorker the real-data worker; routing reads the published copy on the
  // streams' data threads; the rest as its public callers.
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

  CRealPlayShare realPlayShare_;             // its own lock
  CSdkCallHelper sdkCall_;
  CDecodeCardMgr& decodeCards_;
  CRealDeque realDeque_;                     // its own lock and drop-mode flag
  std::atomic<int> workerRun_{0};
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

  // ---- alarm-link, e-map and scheme windows; local recording: private ----
  // Threads: the UI thread.
  // Closes the scheme windows of the list and empties it; schemeWindowLock_ held.
  void StopSchemeLocked();
  // Adds a finished file's index row; a file whose row fails is kept and its path logged.
  int AddRecordRow(const SubWndInfo& picture, int channel, int sizeKb, int type = 0, int sourceDevice = 0,
                   int sourceChannel = 0);

  CSectionLock schemeWindowLock_;            // before windowTableLock_
  std::vector<std::deque<SchemeChannelItem>> schemeWindows_;  // guarded by schemeWindowLock_
  std::atomic<int> lastMonitorFlag_{0};

  // ---- end of alarm-link, e-map and scheme windows; local recording: private ----


  // ---- playback: private ----
  // Threads: the playback service's host is called where the service is (the UI thread and
  // the SDK's callback threads), with the playback lock held for the download slots.
  friend struct PlaybackTestPeer;
  // The playback service's side of the core: logins and the download slots
  // (CClientCorePlayback.cpp).
  class PlaybackHost;
  std::unique_ptr<IPlaybackHost> MakePlaybackHost();
  // The playback service of a core given as a callback's user value (0 for none).
  static intptr_t PlaybackUser(intptr_t coreUser);

  // ---- end of playback: private ----


  // ---- downloads: private ----
  // Threads: the UI thread; the early progress the SDK's callback threads.
  friend struct DownloadsTestAccess;
  struct EarlyProgress {
    uint32_t doneKb = 0;
    uint32_t totalKb = 0;
    int32_t fileIndex = 0;
  };
  // The folder choice and file naming of recordings (kind 0), downloads (1) and pictures (2).
  void MoveSlotToBack(int32_t slotId);
  void FinishSlotIfDone(int32_t slotId);
  std::string SavePicture(const SubWndInfo& picture, int decodeCard, int rowChannel);
  std::vector<std::string> RecycleRoots();
  std::string recycleFoldersRemembered_;  // the folder texts RecycleRoots last remembered
  std::vector<std::string> RootsOnDrives(const std::vector<std::string>& roots, const std::vector<std::string>& drives);
  int RecyclePass(const std::vector<RecordFileRow>& rows, const std::vector<std::string>& roots);

  // The real conversion queue over the core (core/CClientCoreDownloadQueue.cpp).
  static std::unique_ptr<CDownloadQueue> MakeDownloadQueue(CClientCore& core);

  CSectionLock backupLock_;
  std::vector<BackupFileItem> backupFiles_;  // guarded by backupLock_
  CDownloadQueue& downloadQueue_;            // its own lock
  CReplayManager* downloadReplay_ = nullptr;  // set once, before the first step
  int32_t startingSlotId_ = 0;                // guarded by playback_.Lock(): a slot whose start runs
  std::map<int32_t, EarlyProgress> earlyProgress_;  // guarded by playback_.Lock(): during that start

  // ---- end of downloads: private ----


  // ---- alarm configuration: private ----
  // Threads: the UI thread.
  // Writes the three alarm stores to their files; 0, or -1 when any could not be written.
  // The caller holds alarmConfigLock_.
  int SaveAlarmStores();

  // ---- end of alarm configuration: private ----


  // ---- alarm recording, record plan, scheme tour and stream loss: private ----
  // Threads: the UI thread.
  struct AlarmRecordList {
    CSectionLock lock;
    std::vector<VideoWndInfo> entries;  // guarded by lock
  };
  int StartAlarmRecording(AlarmRecordList& list, const AlarmLinkAction& action, bool link);
  int CheckAlarmRecordList(AlarmRecordList& list);
  int StopAlarmRecordList(AlarmRecordList& list, int deviceId, int channel);
  // Ends a recording that no window shows: stops the stream's file, adds its row with the
  // type and source (a file whose stop or row fails is kept and logged) and releases the
  // stream reference.
  void EndStreamRecording(const SubWndInfo& picture, int32_t rowType, int32_t sourceDevice, int32_t sourceChannel);
  void EndPlanRecordingLocked(std::map<int32_t, VideoWndInfo>::iterator entry);

  AlarmRecordList alarmPlanRecords_;
  AlarmRecordList alarmLinkRecords_;
  CSectionLock recordPlanLock_;
  std::map<int32_t, VideoWndInfo> recordPlans_;  // guarded by recordPlanLock_
  CSectionLock rotationLock_;
  std::deque<int32_t> rotation_;             // guarded by rotationLock_

  // ---- end of alarm recording, record plan, scheme tour and stream loss: private ----


  // Members in construction order; later features insert theirs in place.
  CSectionLock messageLock_;                 // one device message at a time
  CVdcOutputConfig vdcOutputs_;
  CRecordScheme recordScheme_;
  CRecordListDb recordList_;
  CUserStore users_;
  CDeviceManager devices_;                   // its own lock
  CVornServerMgr& vornServers_;
  CSectionLock windowTableLock_;             // guards mainWindows_ and windowBindings_
  HeapArray<VideoWndInfo, kMainWindowTableSize> mainWindows_;  // guarded by windowTableLock_
  std::deque<MonitorWndItem> windowBindings_;  // guarded by windowTableLock_
  CMonitorSchemeStore monitorSchemes_;
  CSectionLock hotKeyLock_;
  std::vector<HotKeyEntry> hotKeys_;         // guarded by hotKeyLock_
  CAlarmRecordList recentAlarms_;            // its own lock
  CSectionLock alarmConfigLock_;             // guards the three alarm stores
  CAlarmGlobalConfig alarmGlobal_;           // guarded by alarmConfigLock_
  CAlarmEnableConfig alarmEnable_;           // guarded by alarmConfigLock_
  CAlarmLinkConfig alarmLink_;               // guarded by alarmConfigLock_
  std::unique_ptr<IPlaybackHost> playbackHost_{MakePlaybackHost()};
  // The playback windows with their lock (which guards the download slots too), the replay
  // manager, the file lists, group flags and speed steps.
  CPlaybackService playback_{*playbackHost_, playPorts_, ReplaySdkApiFrom(sdk_.api())};
  // The record-day query over the windows' requests (CClientCoreRecordQuery.cpp); ends
  // before them.
  std::unique_ptr<IRecordQueryHost> MakeRecordQueryHost();
  std::unique_ptr<IRecordQueryHost> recordQueryHost_{MakeRecordQueryHost()};
  CRecordQuery recordQuery_{*recordQueryHost_, parts_.recordQueryPass};
  std::deque<VideoWndInfo> downloadList_;    // guarded by playback_.Lock()
  AlarmActionQueue linkActions_{"link-action"};           // its own lock
  std::atomic<int> alarmHandling_{0};
  CPlayPortPool playPorts_;
  CNvdManager& decoders_;
  std::unique_ptr<INvdHostResolver> nvdResolver_;  // made once, before the first decoder login
  // Gives a decoder manager the core's SDK, resolver, program folder and hooks.
  void PrepareDecoderManager(CNvdManager& manager);
  CSectionLock foundLock_;
  std::deque<::FoundDeviceRecord> found_;    // guarded by foundLock_
  std::atomic<uint64_t> foundDropped_{0};
  CSectionLock debugLogLock_;                // the debug log file
  CAlarmRecordPlanStore alarmRecordPlans_;
  AlarmActionQueue alarmListActions_{"alarm-list action"};  // its own lock
  CSectionLock alarmVideoLock_;
  std::deque<ActiveAlarmAction> alarmVideos_;               // guarded by alarmVideoLock_
  std::atomic<uint64_t> alarmVideoDropped_{0};
  CopiedVideoInfo copiedVideo_;              // UI thread only
  TimeoutRecord timeouts_;                   // read only after construction
  CLogDb logDb_;
  CoreLogWriter logWriter_;                  // writes into logDb_
  CDevProxy proxy_;
  HeapArray<VideoWndInfo, kAlarmWindowTableSize> alarmWindows_;  // UI thread
  int alarmWindowCount_ = 4;                 // read only after construction
  int exclusiveAlarmWindow_ = 0;             // read only after construction
  int alarmInfoOutput_ = 0;                  // read only after construction
  CAlarmPublishServer publishServer_;
  CAlarmInfoOutput alarmInfoRules_;
  std::string alarmSoundPath_;               // the looping sound, guarded by soundLock_
  CSectionLock soundLock_;
  platform::ISoundPlayer& soundPlayer_;
  CDeviceCommand deviceCommand_;
  std::array<VideoWndInfo, kEmapWindowCount> emapWindow_{};  // UI thread
  SubWndInfo configPreview_{};  // the device configuration window's preview; UI thread
  CAlarmLinkVideoOutput& alarmLinkVideoOutput_;
  std::unique_ptr<IAlarmLinkVideoOutputHost> alarmOutputHost_;  // the output's view of the core
  CExtScreenWndTable& extScreens_;           // its own lock
  int windowCount_ = 36;                     // set once at construction
  // Local recording over the main window table; the record folders and disk space.
  CLocalRecordService localRecords_{config_, devices_, realPlayShare_, recordList_,
                                    MainWindowTable{windowTableLock_, mainWindows_, windowCount_},
                                    [this](const std::string& line) { WriteDebugLog(line); }};
};

}  // namespace tavix
