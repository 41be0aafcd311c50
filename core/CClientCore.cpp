/*
 * Builds the client core from its SDK wrappers, stores and managers, and connects them. The
 * constructor wires the parts, starts the SDKs, loads the user's files through LoadUserConfig and
 * then starts the real-data worker. Shutdown ends the running work, and the destructor releases
 * the SDKs and the worker. Static SDK callbacks reach the core through g_instance, then queue
 * data, post window messages or write log entries. Separate locks guard the hot keys, alarm
 * settings, found devices, debug log and window table; many of the remaining methods forward to a
 * manager.
 */
#include "core/CClientCore.h"
#include "core/CoreTime.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "config/CClientConfig.h"
#include "core/alarms/CAlarmLinkVideoOutput.h"
#include "core/decoders/CCardLinkDecodeCardMgr.h"
#include "core/decoders/CNvdManager.h"
#include "core/decoders/CVornServerMgr.h"
#include "core/liveview/CExtScreenWndTable.h"
#include "net/ITPObject.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/LanSearchTarget.h"
#include "platform/Log.h"
#include "platform/SoundPlayer.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

namespace {

// The static callbacks below look their core up here. It is null before a core has claimed it and
// after that core is destroyed, so each of them tests for null.
std::atomic<CClientCore*> g_instance{nullptr};

// Words 1 to 5 and 7 of the SDK's network parameters per NetworkRateType.
constexpr int32_t kRatePresets[5][6] = {
    {5000, 2000, 2, 50, 2000, 2000},        {3000, 1500, 1, 10, 1500, 1500},
    {8000, 3000, 3, 100, 3000, 3000},       {13000, 5000, 5, 1000, 5000, 5000},
    {40000, 15000, 8, 2000, 10000, 10000},
};

}  // namespace

// Parts the caller supplies are used as they are; a missing manager is made here and stored back
// into parts_, which then owns it while the member keeps a reference. parts_ must therefore be
// initialised before the members that refer into it and must outlive them.
CClientCore::CClientCore(CClientConfig& config, CoreParts parts)
    : config_(config),
      parts_(std::move(parts)),
      sdk_(parts_.netSdk),
      lanSearch_(parts_.lanSearch ? *parts_.lanSearch : RealLanScoutApi()),
      vorn_(parts_.vorn ? *parts_.vorn : WallClientVornApi()),
      realPlayShare_(parts_.netSdk),
      sdkCall_(parts_.netSdk),
      decodeCards_(parts_.decodeCards ? *parts_.decodeCards
                                      : *(parts_.decodeCards = MakeDecodeCardMgr())),
      downloadQueue_(parts_.downloadQueue ? *parts_.downloadQueue
                                          : *(parts_.downloadQueue = MakeDownloadQueue(*this))),
      users_(config),
      vornServers_(parts_.vornServers ? *parts_.vornServers
                                      : *(parts_.vornServers = std::make_unique<CVornServerMgr>())),
      decoders_(parts_.decoders ? *parts_.decoders
                                : *(parts_.decoders = std::make_unique<CNvdManager>())),
      logWriter_(logDb_, [&config] { return config.Snapshot()->UserName; }),
      proxy_(parts_.proxy ? *parts_.proxy : RealRelayHubApi()),
      soundPlayer_(parts_.soundPlayer ? *parts_.soundPlayer
                                      : *(parts_.soundPlayer = platform::MakeAlsaSoundPlayer())),
      alarmLinkVideoOutput_(parts_.alarmLinkVideoOutput
                                ? *parts_.alarmLinkVideoOutput
                                : *(parts_.alarmLinkVideoOutput = std::make_unique<CAlarmLinkVideoOutput>())),
      alarmOutputHost_(MakeAlarmOutputHost(*this)),
      extScreens_(parts_.extScreens ? *parts_.extScreens
                                    : *(parts_.extScreens = std::make_unique<CExtScreenWndTable>())) {
  // Only a plain pointer is handed over; alarmOutputHost_ keeps the ownership.
  alarmLinkVideoOutput_.SetHost(alarmOutputHost_.get());
  // The decoder-server list: relative paths and the password key lie in the program folder;
  // a login re-applies an alarm-linked video rule that names the server.
  vornServers_.SetDataFolder(config_.ProgramDir);
  vornServers_.SetProgramFolder(config_.ProgramDir);
  vornServers_.SetLoginHook([this](int id) { alarmLinkVideoOutput_.OnDecoderServerLogin(id); });
  PrepareDecoderManager(decoders_);
  // The locks are initialised ahead of their first use: LoadUserConfig takes hotKeyLock_ and
  // alarmConfigLock_, and the log hooks set below lead to debugLogLock_.
  messageLock_.Init();
  hotKeyLock_.Init();
  alarmConfigLock_.Init();
  foundLock_.Init();
  debugLogLock_.Init();
  windowTableLock_.Init();
  SetDiskSpace(parts_.diskSpace);
  soundLock_.Init();
  alarmVideoLock_.Init();
  linkActions_.SetLog([this](const std::string& line) { WriteDebugLog(line); });
  alarmListActions_.SetLog([this](const std::string& line) { WriteDebugLog(line); });
  recentAlarms_.SetNoticeLookup([this](int type, int& view, std::string& sound) {
    CScopedLock guard(alarmConfigLock_);
    // The fields are copied out while the lock is held, so the pointer is not used after a reload
    // could have replaced the settings. A sound that is switched off comes back as an empty name.
    const AlarmNotice* notice = alarmGlobal_.GetTypeSetting(type);
    if (notice == nullptr) return false;
    view = notice->view;
    sound = notice->sound ? notice->file : std::string();
    return true;
  });
  playPorts_.SetPlaySdkApi(parts_.playSdk);
  playPorts_.SetDrawCallback(&CClientCore::OnDrawPicture, reinterpret_cast<intptr_t>(this),
                             &CClientCore::DrawsOnPort);
  realPlayShare_.SetDataCallback(&CClientCore::OnRealData, reinterpret_cast<intptr_t>(this));
  routes_ = std::make_shared<RouteTable>();
  CClientCore* expected = nullptr;
  // Only the first living core takes the slot. A second one logs the error and goes on being
  // built, but the static callbacks keep going to the first.
  if (!g_instance.compare_exchange_strong(expected, this)) {
    TAVIX_LOG_ERROR("a second client core was created while one is alive");
  }
  devices_.SetNetSdkApi(parts_.netSdk);
  if (parts_.hostProbe != nullptr) devices_.SetHostProbe(parts_.hostProbe);
  devices_.SetProgramFolder(config_.ProgramDir);
  devices_.SetLogWriter(&logWriter_);
  devices_.SetDeviceCommand(&deviceCommand_);
  devices_.SetDeviceLogout([this](int id) { return LogoutDevice(id, 1); });  // after a shut-down
  // Without a supplied SDK table, the command sender gets the real library's function.
  deviceCommand_.SetControlFunction(parts_.netSdk ? parts_.netSdk->ControlDevice : RealNetSdkApi().ControlDevice);

  Trace("TPStartup");
  net::TPStartup();
  Trace("NetSdk_Init");
  // g_instance is already set here, so a disconnect reported straight after this call finds the
  // core.
  sdk_.Init(&CClientCore::OnDisconnect, 0);

  NetSdkNetworkParam param{};
  const int rate = config_.NetworkRateType;
  // Any other setting leaves the parameters zero and timeouts_ unchanged; SetNetworkParam is
  // called either way.
  if (rate >= 0 && rate <= 4) {
    const int32_t* preset = kRatePresets[rate];
    // The preset's last value skips a word. Rate 2 puts 8000, 3000, 3, 100 and 3000 into words 0
    // to 4 and 3000 into word 6, while word 5 stays 0.
    for (int i = 0; i < 5; ++i) param.words[i] = preset[i];
    param.words[6] = preset[5];
    timeouts_.words[0] = preset[0];
  }
  Trace("NetSdk_SetNetworkParam");
  sdk_.SetNetworkParam(param);
  // Has to follow the preset choice above, which may have replaced words[0]; the command sender
  // and the replay manager get the same timeouts further down.
  devices_.SetSdkWaitTime(timeouts_.words[0]);
  Trace("NetSdk_SetMessageCallback");
  sdk_.SetMessageCallback(&CClientCore::OnDeviceMessage, 0);
  Trace("CDevProxy::Init");
  proxy_.Init();
  // Publishing follows the switch as the program starts; the first load below starts it.
  alarmInfoOutput_ = config_.Tavix_SupportAlarmInfoOutput;

  LoadUserConfig();

  // Both flags are set before the thread exists, so this start-up cannot overwrite anything the
  // worker later stores in them.
  workerRun_.store(1);                                                        // 9
  workerStopped_.store(0);
  worker_ = std::thread([this] { RealDataWorker(); });
  ClearRealDeque();                                                           // 10
  sdk_.SetStreamEventCallback(&CClientCore::OnStreamEvent, 0);                  // 11
  Trace("VORN_Init");
  vorn_.Init(&CClientCore::OnVornDisconnect, 0);
  Trace("CDeviceCommand::Set");
  deviceCommand_.Set(timeouts_.words);                                        // 13
  playback_.Replay().SetWaitTimes(timeouts_.words);
  SetDownloadReplayManager(&playback_.Replay());
  // The replay manager reaches the download queue only through these functions. They capture this
  // core, so replay has to be stopped before the core goes, as the destructor does.
  ReplayDownloadHooks hooks;
  hooks.hasJobForChannel = [this](int deviceId, const NetSdkRecordFile& record, int runningOnly) {
    return static_cast<int>(downloadQueue_.HasJobForChannel(deviceId, record, runningOnly));
  };
  hooks.onDownloadData = [this](int32_t handle, const uint8_t* data, uint32_t length) {
    return static_cast<int>(downloadQueue_.OnDownloadData(handle, data, length));
  };
  hooks.onDownloadPos = [this](int32_t handle, uint32_t doneKb, uint32_t totalKb) {
    downloadQueue_.OnDownloadPos(handle, doneKb, totalKb);
  };
  playback_.SetReplayDownloadHooks(std::move(hooks));
  Trace("CLogDb::SetBaseDir");
  logDb_.SetBaseDir(config_.ProgramDir + "Log/");

  windowCount_ = config_.VideoWndMax;
  alarmWindowCount_ = config_.Tavix_AlarmVideoSubWndCount;
  exclusiveAlarmWindow_ = config_.Tavix_ExclusiveWndForAlarmVideo;
  alarmSoundPath_.clear();
  Trace("constructed");
}

CClientCore::~CClientCore() {
  Trace("NetSdk_SetMessageCallback(null)");
  // Removed before the clean-up, so the SDK has no message handler of this core left to call while
  // it shuts down.
  sdk_.SetMessageCallback(nullptr, 0);
  Trace("NetSdk_Cleanup");
  sdk_.Cleanup();
  Trace("VORN_Cleanup");
  vorn_.Cleanup();
  // 3: a worker still running (or still finishing its last pass) is waited for, bounded.
  if (workerStopped_.load() == 0 && !StopRealDataWorker(kWorkerStopWaitMs)) {
    TAVIX_LOG_ERROR("the real-data worker did not stop; left running");
  }
  // Joining a worker that has not reported its end could block for ever, so that one is detached.
  // One of the two must happen, because destroying a std::thread that is still joinable ends the
  // program.
  if (worker_.joinable()) {
    if (workerStopped_.load() == 1) {
      worker_.join();
    } else {
      worker_.detach();
    }
  }
  // The local reader feeds the playback windows, which go before the replay manager.
  playback_.Replay().Stop();
  // A port a window left open would go on drawing into this core from the decode workers.
  if (const int32_t left = playPorts_.CloseAll(); left > 0) {
    TAVIX_LOG_INFO("closed " + std::to_string(left) + " play ports left open");
  }
  // The device table outlives the log writer and the command sender it was given.
  devices_.SetLogWriter(nullptr);
  devices_.SetDeviceCommand(nullptr);
  Trace("destroyed");
  // The slot is cleared only if it holds this core, so destroying a second core leaves the first
  // one registered.
  CClientCore* expected = this;
  g_instance.compare_exchange_strong(expected, nullptr);
}

CClientCore* CClientCore::Instance() { return g_instance.load(); }

void CClientCore::Trace(const char* step) const {
  if (parts_.trace) parts_.trace(step);
}

namespace {
// The configuration pages' camera search follows the program's LAN search settings.
void ApplyLanSearchTarget(const CClientConfig& config) {
  // Starts from the current target, so an empty address or a port outside 1 to 65535 leaves the
  // present value in place.
  platform::LanSearchTarget target = platform::GetLanSearchTarget();
  if (!config.Tavix_LanSearchIP.empty()) target.address = config.Tavix_LanSearchIP;
  if (config.Tavix_LanSearchPort >= 1 && config.Tavix_LanSearchPort <= 65535)
    target.ownPort = static_cast<uint16_t>(config.Tavix_LanSearchPort);
  platform::SetLanSearchTarget(target);
}
}  // namespace

// Hands the configuration to each store and manager and loads their files. The order matters in
// places: limits and type settings go in before the lists they apply to, the proxy registration
// needs the loaded devices, and publishing starts after its rules are read.
int CClientCore::LoadUserConfig() {
  Trace("LoadUserConfig");
  ApplyLanSearchTarget(config_);
  const int manufactureType = config_.SpecialSettings.ManufactureType;
  decoders_.SetManufactureType(manufactureType);                              // 1
  // The limit is in place before LoadOrganization reads the device file below; the decoders and
  // decoder servers are treated alike.
  devices_.SetMaxDevices(config_.DevMaxCount);                                // 2
  decoders_.SetMaxDecoders(config_.DevMaxCount);
  Trace("CVornServerMgr::Load");
  vornServers_.SetLimit(config_.DevMaxCount);
  vornServers_.Load(config_.VornFile);                                        // 3
  ClearRealDeque();                                                           // 4
  Trace("CRecordListDb::Open");
  // The table is only ensured when Open reports 1; with any other result the list is left alone.
  if (recordList_.Open(config_.RecordListFile) == 1) recordList_.EnsureTable();  // 5
  localRecords_.LoadRecordFolders();
  devices_.SetManufactureType(manufactureType);                               // 6
  devices_.SetRefusedVersions(config_.SpecialSettings.NotSupportedDevVerList);
  devices_.SetDonotRealMonitorDevTypes(config_.SpecialSettings.DonotRealMonitorDevType);
  Trace("CDeviceManager::LoadOrganization");
  devices_.LoadOrganization(config_.DeviceFile);                              // 7
  Trace("CMonitorSchemeStore::Load");
  monitorSchemes_.Load(config_.MonitorSchemeFile);                            // 8
  Trace("RegisterProxyDevices");
  // Reads the device table, so it has to come after LoadOrganization.
  RegisterProxyDevices();                                                     // 9
  {                                                                           // 10
    CScopedLock lock(hotKeyLock_);
    // Cleared first, so loading again does not double the entries. They are added in the order of
    // the configuration arrays, which SetHotKeys relies on when it writes back by position.
    hotKeys_.clear();
    const int count = std::min(config_.ShortKeyCount, kMaxShortKeys);
    for (int i = 0; i < count; ++i) {
      hotKeys_.push_back({config_.ShortKey_ItemName[i], config_.ShortKey_ItemKey[i],
                          config_.ShortKey_KeyValue[i], config_.ShortKey_KeyModifiers[i]});
    }
  }
  {                                                                           // 11, 12
    CScopedLock lock(alarmConfigLock_);
    Trace("alarm stores");
    alarmGlobal_.Load(config_.AlarmGlobalFile);
    LogMissingAlarmSounds();
    alarmEnable_.Load(config_.AlarmEnableFile);
    alarmLink_.Load(config_.AlarmLinkFile);
    for (int day = 1; day <= 7; ++day) {
      for (int type : {3, 1, 4, 2}) {
        int value = 0;
        // A day that cannot be read, or that reads 0, is set to 2; other values stay. The argument
        // order differs between the two calls: GetTypeDay takes the day second, SetTypeDay takes
        // it last.
        if (alarmEnable_.GetTypeDay(type, day, value) != 0 || value == 0) alarmEnable_.SetTypeDay(type, 2, day);
      }
    }
  }
  Trace("CRecordScheme::LoadFile");
  recordScheme_.LoadFile(config_.RecordPlanFile);                             // 13
  recordScheme_.SetMaxPlanCount(config_.RecordPlanCount);
  Trace("CVdcOutputConfig::Load");
  vdcOutputs_.Load(config_.VdcConfigFile);                                    // 14
  Trace("CUserStore::Load");
  users_.Load(config_.UserInfoFile);
  // Alarm handling is on for the rest of the load whatever the user chose; the stored setting
  // replaces this 1 once the alarm rules have been read.
  alarmHandling_.store(1);                                                    // 15
  recentAlarms_.SetCapacity(config_.MaxAlarmRecordInfo);
  Trace("CNvdManager::Load");
  decoders_.Load(config_.DecoderWareFile);                                    // 16
  Trace("CAlarmRecordPlanStore::LoadFile");
  alarmRecordPlans_.LoadFile(config_.AlarmRecordPlanFile);
  Trace("CAlarmLinkVideoOutput::LoadFile");
  alarmLinkVideoOutput_.LoadFile(config_.AlarmLinkVideoOutputFile);           // 17
  Trace("CAlarmInfoOutput::LoadFile");
  alarmInfoRules_.LoadFile(config_.AlarmInfoOutPutConfigFile);
  alarmHandling_.store(config_.Tavix_DefineAllAarm);                          // 18
  StartAlarmPublish();                                                        // 19
  Trace("CExtScreenConfig::Load");
  extScreens_.Load(config_.ExtScrCfgFile, config_.ExtScrLastStateFile);       // 20
  playback_.ResetSpeedStepsAndGroup();                                        // 18 (group flags), 21
  return 0;
}

// Ends the running work in a fixed order: publishing, the worker's run flag, talk, recordings and
// playback, then the SDK, the downloads, the worker itself and the proxy. The object stays usable
// enough for the destructor, which repeats the SDK clean-up and waits again for a worker that has
// not stopped.
int CClientCore::Shutdown() {
  Trace("Shutdown");
  StopAlarmPublish();                                                         // 1
  ClearRealDeque();                                                           // 2
  workerRun_.store(0);                                                        // 3
  // The flag must be cleared before this wake-up. The other way round, a worker could wake, still
  // read 1 and go back to waiting.
  realDeque_.Wake();
  const int talkDevice = devices_.TalkDevice();                               // 4
  if (talkDevice != 0) {
    Trace("end talk");
    devices_.DeviceOperation(talkDevice, 3, 0);
  }
  // Recordings and playback are stopped ahead of sdk_.Cleanup, so a stop that goes through the SDK
  // still finds it initialised.
  StopAlarmLinkRecords(-1, -1);                                               // 5
  StopAlarmRecords(-1, -1);
  RunRecordPlan(1);
  playback_.Replay().RequestStop();                                           // 6
  Trace("NetSdk_Cleanup");
  sdk_.Cleanup();                                                             // 7
  Trace("CDownloadQueue::CancelAll");
  downloadQueue_.CancelAll();                                                 // 8
  StopRealDataWorker(kShutdownWorkerWaitMs);                                  // 9
  // Emptied a second time, because data may have been queued between the first clearing and the
  // end of the SDK and worker.
  ClearRealDeque();
  Trace("CDevProxy::DeleteAll");
  proxy_.DeleteAll();                                                         // 10
  proxy_.Cleanup();
  return 0;
}

// ---- services ----

void CClientCore::WriteDebugLog(const std::string& text) {
  // Held until the file is closed, so lines from different threads do not mix.
  CScopedLock lock(debugLogLock_);
  const time_t now = platform::WallTime();
  // The local date is in the name, for example Log_20240305.log. As the path is built on each
  // call, the first line after midnight opens a new file.
  const std::string path = config_.ProgramDir + "Log_" + LocalTimeText(now, "%Y%m%d") + ".log";
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  line = "[" + LocalTimeText(now, "%Y-%m-%d %H:%M:%S") + "] " + line + "\r\n";
  // Binary append keeps the "\r\n" as written. Trailing line ends were stripped above, so a
  // message that brings its own still gets exactly one.
  FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) {
    TAVIX_LOG_WARN("Write Log File Fail");
    return;
  }
  if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) TAVIX_LOG_WARN("Write Log File Fail");
  std::fclose(file);
}

// An empty name returns all entries, otherwise the first match alone. The result is 0 even when
// nothing matches, so the caller has to look at whether out is empty.
int CClientCore::GetHotKeys(const std::string& name, std::vector<HotKeyEntry>& out) {
  out.clear();
  CScopedLock lock(hotKeyLock_);
  for (const HotKeyEntry& e : hotKeys_) {
    if (name.empty()) {
      out.push_back(e);
    } else if (e.name == name) {
      out.push_back(e);
      break;
    }
  }
  return 0;
}

// Replaces the first entry of that name, both in the list and in the configuration held in memory;
// no save is made here. An unknown name changes nothing and still returns 0, while an empty name
// returns -1.
int CClientCore::SetHotKeys(const std::string& name, const HotKeyEntry& entry) {
  if (name.empty()) return -1;
  CScopedLock lock(hotKeyLock_);
  for (size_t i = 0; i < hotKeys_.size(); ++i) {
    if (hotKeys_[i].name != name) continue;
    hotKeys_[i] = entry;
    // Position i is the same in hotKeys_ and in the configuration arrays; the bound keeps the
    // write inside kMaxShortKeys.
    if (i < static_cast<size_t>(kMaxShortKeys)) {
      config_.ShortKey_ItemKey[i] = entry.keyText;
      config_.ShortKey_KeyValue[i] = entry.keyValue;
      config_.ShortKey_KeyModifiers[i] = entry.keyModifiers;
    }
    break;
  }
  return 0;
}

int CClientCore::SetAlarmHandlingEnabled(int enabled) {
  // The running core follows the new value at once; it is then saved so that the next
  // LoadUserConfig picks up the same one.
  alarmHandling_.store(enabled);
  config_.Tavix_DefineAllAarm = enabled;
  config_.SaveGeneral();
  return 0;
}

int CClientCore::IsDeviceTypeShown(const std::string& type) {
  // Only the exact text "NVR" depends on the setting; any other type, an empty one included, gives
  // 1.
  return type == "NVR" ? config_.SpecialSettings.EnableNVROpenReal : 1;
}

// One warning per sound file the alarm types name that is not there, so that a silent
// alarm is explained before the first one arrives.
void CClientCore::LogMissingAlarmSounds() {
  std::vector<std::string> reported;
  for (int type = 1; type <= 7; ++type) {
    const AlarmNotice* notice = alarmGlobal_.GetTypeSetting(type);
    if (notice == nullptr || notice->sound == 0) continue;
    const std::string& file = notice->file;
    // Types sharing a missing file give one warning, which names the lowest such type. An empty
    // file name is treated the same way and is also reported once.
    if (std::find(reported.begin(), reported.end(), file) != reported.end()) continue;
    std::error_code ec;
    // The error-code form does not throw for a path that cannot be examined; such a file simply
    // counts as missing.
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) continue;
    reported.push_back(file);
    TAVIX_LOG_WARN("alarm sound " + (file.empty() ? std::string("(no file named)") : "\"" + file + "\"") +
                   " cannot be found; alarms of type " + std::to_string(type) + " stay silent");
  }
}

// The program's own alarm tone, shipped in the module's resources.
std::string CClientCore::GetAlarmSoundPath() {
  return platform::FindShippedFile("AlarmSound.wav", config_.ProgramDir);
}

void CClientCore::StartAlarmPublish() {
  // The switch as the core was built: turned on later, it waits for the next program start.
  if (alarmInfoOutput_ == 0) return;
  Trace("CAlarmPublishServer::Start");
  const int port = config_.Tavix_AlarmInfoOutputPort;
  // Checked before the conversion to 16 bits, where 65536 would turn into port 0.
  if (port < 0 || port > 65535) return;
  publishServer_.SetMaxSubscribers(config_.Tavix_AlarmPublishMaxSubscribers);
  const std::string address =
      config_.Tavix_AlarmInfoOutputIP.empty() ? CAlarmPublishServer::kDefaultAddress : config_.Tavix_AlarmInfoOutputIP;
  publishServer_.Start(static_cast<uint16_t>(port), address);
}

int CClientCore::InitDecodeCardAndPublish(DecodeCardProgress progress, intptr_t user) {
  Trace("CClientCore::InitDecodeCardAndPublish");
  // The binding below runs even when the card is not initialised, since it is what resets the
  // windows to drawing without a card.
  if (config_.Tavix_AutoInitVDC) decodeCards_.Init(progress, user);
  BindDecodeCardOutputs();
  return 0;  // the publish server already follows the settings LoadUserConfig read
}

// Matches each main window with its configured decode card output and applies that output's split,
// video mode, margins and brightness. Windows that do not qualify are reset to one picture without
// a card, so it can run again after a change of settings.
int CClientCore::BindDecodeCardOutputs() {
  CScopedLock lock(windowTableLock_);
  const bool enabled = config_.Tavix_AutoInitVDC != 0;
  // With the card disabled the count is 0, and no display channel can pass the range test below.
  const int displays = enabled ? decodeCards_.DisplayChannelCount() : 0;
  for (int i = 0; i < windowCount_; ++i) {
    VideoWndInfo& window = mainWindows_[static_cast<size_t>(i)];
    std::vector<VdcOutputEntry> outputs;
    // A window needs exactly one output, on an existing display channel and with at least one
    // area. The size test must stand before the reads of outputs[0], which an empty list does not
    // have.
    const bool bound = enabled && vdcOutputs_.GetOutputs(i, outputs) == 0 && outputs.size() == 1 &&
                       outputs[0].displayChannel >= 0 && outputs[0].displayChannel < displays &&
                       outputs[0].AreaCount() > 0;
    if (!bound) {
      // Also a window bound under an earlier login whose output is gone now.
      window.decodeCard = 0;
      window.maxPictureCount = 1;
      window.pictureCount = 1;
      continue;
    }
    const VdcOutputEntry& output = outputs[0];
    const int split = output.AreaCount();
    window.decodeCard = 1;
    window.maxPictureCount = split;
    // An output split into four areas gives the window four pictures, and picture k is decoded on
    // the output's channel k.
    for (int k = 0; k < split; ++k) {
      window.pictures[static_cast<size_t>(k)].decodeCardChannel = output.decodeChannel[static_cast<size_t>(k)];
    }
    window.pictureCount = split;
    window.displayChannel = output.displayChannel;
    // A failed split is only logged: the window stays bound, and the mode, margins and brightness
    // are still set.
    if (const int result = decodeCards_.SetDisplayRegion(output.displayChannel, split); result != 0) {
      TAVIX_LOG_WARN("decode card: display channel " + std::to_string(output.displayChannel) +
                     " not split, result " + std::to_string(result));
    }
    decodeCards_.SetVideoMode(output.displayChannel, output.vgaOutputPc);
    decodeCards_.SetTVMargin(output.displayChannel, output.left, output.top, output.right, output.bottom);
    decodeCards_.SetBrightness(output.displayChannel, output.brightness);
  }
  return 0;
}

int CClientCore::GetDecodeCardInfo(int& displayChannels, int& decodeChannels) {
  displayChannels = decodeCards_.DisplayChannelCount();
  decodeChannels = decodeCards_.DecodeChannelCount();
  return 0;
}

int CClientCore::SetDisplayMode(int displayChannel, int mode) { return decodeCards_.SetVideoMode(displayChannel, mode); }

int CClientCore::SetDisplayBrightness(int displayChannel, int value) {
  return decodeCards_.SetBrightness(displayChannel, value);
}

int CClientCore::SetTvMargin(int displayChannel, int left, int top, int right, int bottom) {
  return decodeCards_.SetTVMargin(displayChannel, left, top, right, bottom);
}

int CClientCore::StopAlarmPublish() {
  Trace("CAlarmPublishServer::Stop");
  publishServer_.Stop();
  return 0;
}

int CClientCore::OnDeviceFound(const ::FoundDeviceRecord* record, int) {
  CClientCore* core = Instance();
  if (core == nullptr || record == nullptr) return 0;
  // Queued before the message is posted, so that a handler calling TakeFoundDevice can already
  // find the record; the message itself carries no data.
  core->QueueFoundDevice(*record);
  platform::PostToMainWindow(platform::WM_DEVICE_FOUND, 0, 0);
  return 0;
}

// Keeps at most kMaxFoundDevices records by giving up the oldest, so a main window that is slow to
// collect them cannot make the queue grow without limit. The result is 0 in that case too.
int CClientCore::QueueFoundDevice(const ::FoundDeviceRecord& record) {
  CScopedLock lock(foundLock_);
  if (found_.size() >= kMaxFoundDevices) {
    found_.pop_front();
    const uint64_t dropped = ++foundDropped_;
    // This takes debugLogLock_ while foundLock_ is held, so code holding debugLogLock_ must not go
    // on to take foundLock_.
    WriteDebugLog("found-device queue full: dropped the oldest (" + std::to_string(dropped) + " in all)");
  }
  found_.push_back(record);
  return 0;
}

// Hands out the oldest record first. An empty queue gives -1 and leaves out unchanged; this can
// happen after records were dropped, because their messages had already been posted.
int CClientCore::TakeFoundDevice(::FoundDeviceRecord& out) {
  CScopedLock lock(foundLock_);
  if (found_.empty()) return -1;
  out = found_.front();
  found_.pop_front();
  return 0;
}

// ---- callbacks ----

void CClientCore::OnDisconnect(int32_t login, const char*, int32_t, intptr_t) {
  CClientCore* core = Instance();
  if (core == nullptr) return;
  const int64_t now = platform::WallTime();
  // The handle is looked up among the devices first and then among the decoders; an id of 0 means
  // not found, and a handle known to neither is ignored. The last value posted with
  // WM_CONNECTION_LOST tells the kinds apart: 0 for a device, 1 for a decoder and 2 from
  // OnVornDisconnect.
  const DeviceInfo device = core->devices_.FindByLoginHandle(login);
  if (device.id != 0) {
    platform::PostToMainWindow(platform::WM_CONNECTION_LOST, device.id, 0);
    const std::string text = Tr("Device") + "[" + GetText(device.title) + "]:" + Tr("Device offline!");
    // The same moment serves as start, stop and update time, as going offline is logged as a
    // single event.
    core->WriteAppLog(1, 1014, text, "", device.id, 0, 0, 0, now, now, now);
    return;
  }
  const NvdDeviceInfo decoder = core->decoders_.FindByLoginHandle(login);
  if (decoder.id != 0) {
    platform::PostToMainWindow(platform::WM_CONNECTION_LOST, decoder.id, 1);
    const std::string text = Tr("Nvd Device") + "[" + GetText(decoder.title) + "]:" + Tr("Device offline!");
    core->WriteAppLog(1, 1014, text, "", decoder.id, 0, 0, 0, now, now, now);
  }
}

void CClientCore::OnVornDisconnect(int32_t login, int32_t event, int32_t, intptr_t) {
  // Only event 0 is handled as a lost connection; others return before the server is looked up.
  if (event != 0) return;
  CClientCore* core = Instance();
  if (core == nullptr) return;
  const VornServerInfo server = core->vornServers_.FindByLoginHandle(login);
  if (server.id == 0) return;
  const int64_t now = platform::WallTime();
  platform::PostToMainWindow(platform::WM_CONNECTION_LOST, server.id, 2);
  const std::string text = Tr("VOrn Device") + "[" + GetText(server.title) + "]:" + Tr("Device offline!");
  core->WriteAppLog(1, 1014, text, "", server.id, 0, 0, 0, now, now, now);
}

int32_t CClientCore::OnDeviceMessage(int32_t command, int32_t login, const uint8_t* buffer, uint32_t length,
                                     const char*, int32_t, intptr_t) {
  CClientCore* core = Instance();
  if (core != nullptr) core->HandleDeviceMessage(command, login, buffer, length);
  // The SDK gets 1 even when there is no core to take the message.
  return 1;
}

// ---- pass-throughs ----

int CClientCore::SaveDeviceFile(const std::string& path) { return devices_.SaveToXml(path) == 0 ? 0 : -2; }

// Gives a device a new address in the table and in the device file, then logs it in again. The
// result is -1 when the address or device is not accepted, and -2 when the table has the new
// address but the file could not be updated.
int CClientCore::MoveDeviceAddress(int id, const std::string& address) {
  // The address comes from a device's record: only a whole dotted IPv4 address is taken.
  in_addr parsed{};
  DeviceInfo device = devices_.GetDevice(id);
  // The size test leaves room for the terminating zero in device.ip. inet_pton accepts nothing but
  // four complete parts, so "192.168.1" is turned down.
  if (device.id == 0 || address.size() >= sizeof device.ip || inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
    TAVIX_LOG_WARN("device " + std::to_string(id) + ": the new address \"" + address.substr(0, 64) + "\" is not taken");
    return -1;
  }
  if (device.loggedIn == 1) LogoutDevice(id, 1);
  // Read again because the logout may have changed the stored record; writing back the earlier
  // copy would bring back its old login state.
  device = devices_.GetDevice(id);
  SetText(device.ip, address);
  if (devices_.SetDevice(id, device) != 0) return -1;
  const int saved = devices_.UpdateDeviceInFile(id);
  if (saved != 0) TAVIX_LOG_WARN("device " + std::to_string(id) + ": the new address was not written to the device file");
  TAVIX_LOG_INFO("device " + std::to_string(id) + " moved to " + address);
  // Done even if the file was not written, since the table already holds the new address. The
  // outcome of the login is not part of the result.
  LoginDevice(id);
  return saved == 0 ? 0 : -2;
}
int CClientCore::LoginDevice(int id) { return devices_.AutoLoginDevice(id); }
int CClientCore::CheckDeviceHealth(int id) { return devices_.CheckDeviceHealth(id); }
int CClientCore::GetCardSearchTerms(int id, std::vector<std::string>& list1, std::vector<std::string>& list2) {
  return devices_.GetCardSearchTerms(id, list1, list2);
}
int CClientCore::DeviceOperation(int id, int operation, int formatIndex) {
  if (operation < 0 || operation > 3) return -1;
  // The format index matters to operations 2 and 3 only; for 0 and 1 it is replaced by 0.
  return devices_.DeviceOperation(id, operation, operation <= 1 ? 0 : formatIndex);
}
int CClientCore::SyncDeviceTime(int id, int64_t time, int restart) { return devices_.SyncDeviceTime(id, time, restart); }
int CClientCore::RenameChannel(int id, int index, const std::string& name) { return devices_.RenameChannel(id, index, name); }
int CClientCore::RenameAlarmInput(int id, int index, const std::string& name) {
  return devices_.RenameAlarmInput(id, index, name);
}
int CClientCore::RenameAlarmOutput(int id, int index, const std::string& name) {
  return devices_.RenameAlarmOutput(id, index, name);
}
int CClientCore::SetAlarmOutput(int id, int index, int state) { return devices_.SetAlarmOutput(id, index, state); }

int CClientCore::StartDeviceSearch(int user) {
  // Applied again for each search, so settings changed since the last load are used.
  ApplyLanSearchTarget(config_);
  // Without a configured address the search keeps the target it already has.
  if (!config_.Tavix_LanSearchIP.empty()) {
    lanSearch_.SetSearchTarget(config_.Tavix_LanSearchIP.c_str(), config_.Tavix_LanSearchPort);
  }
  return lanSearch_.SearchDev(&CClientCore::OnDeviceFound, user);
}

int CClientCore::StopDeviceSearch() {
  lanSearch_.FinishOperate();
  return 0;
}

void CClientCore::WriteAppLog(int logType, int subType, const std::string& info, const std::string& otherInfo,
                              int sourceDevice, int sourceChannel, int destDevice, int destChannel, int64_t start,
                              int64_t stop, int64_t update) {
  logWriter_.WriteAppLog(logType, subType, info, otherInfo, sourceDevice, sourceChannel, destDevice, destChannel,
                         start, stop, update);
}

void CClientCore::WriteAlarmLog(int logType, int subType, const std::string& info, const std::string& otherInfo,
                                int sourceDevice, int sourceChannel, int destDevice, int destChannel, int64_t start,
                                int64_t stop, int64_t update) {
  logWriter_.WriteAlarmLog(logType, subType, info, otherInfo, sourceDevice, sourceChannel, destDevice, destChannel,
                           start, stop, update);
}

// Registers the devices of login type 2 with the proxy, building one fixed-layout record for each
// from the device table and the listen settings.
int CClientCore::RegisterProxyDevices() {
  // Starting from an empty proxy lets this run again without registering a device twice.
  proxy_.DeleteAll();
  std::vector<DeviceInfo> devices;
  devices_.ListDevicesByLoginType(2, devices);
  const std::string listenIp = config_.Tavix_InitiativeListenIP.empty() ? "0.0.0.0" : config_.Tavix_InitiativeListenIP;
  for (const DeviceInfo& d : devices) {
    ProxyDeviceRecord record{};
    auto put = [](char* field, size_t size, const std::string& text) {
      // Copies at most one character less than the field holds. The record starts zeroed, so a
      // text that is cut short still ends in a zero.
      std::strncpy(field, text.c_str(), size - 1);
    };
    auto word = [&record](size_t offset, int32_t value) {
      // Copied as bytes, so the offset needs no alignment. The offsets are tied to the layout of
      // ProxyDeviceRecord: moving a member there would send these writes into the wrong field.
      std::memcpy(reinterpret_cast<uint8_t*>(&record) + offset, &value, 4);
    };
    put(record.registrationIp, sizeof(record.registrationIp), listenIp);
    record.registrationPort = config_.Tavix_InitiativeListenPort;
    put(record.userName, sizeof(record.userName), GetText(d.user));
    put(record.password, sizeof(record.password), GetText(d.password));
    put(record.registrationName, sizeof(record.registrationName), GetText(d.cardSn));
    put(record.clientIp, sizeof(record.clientIp), listenIp);
    record.clientPort = d.port;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&record);
    // The user name fills bytes 200 to 231 and the password 232 to 263, each with up to 31
    // characters and a zero, so the word at 264 follows directly.
    std::strncpy(reinterpret_cast<char*>(bytes + 200), GetText(d.user).c_str(), 31);
    std::strncpy(reinterpret_cast<char*>(bytes + 232), GetText(d.password).c_str(), 31);
    word(264, 1);
    record.memberChannels = d.channelCount;
    record.combinedChannels = d.channelCount;
    record.streamOption = 0;
    word(280, d.alarmInCount);
    word(284, d.alarmOutCount);
    // A refused device is logged and the loop goes on, so one bad entry does not keep the others
    // from being registered.
    if (proxy_.AddDevice(1, record) != 0) {
      TAVIX_LOG_WARN("the device proxy refused device " + std::to_string(d.id));
    }
  }
  return 0;
}

// Returned by value, so changing the result does not touch the table. Callers compare its id with
// 0, as MoveDeviceAddress does, to see whether the device exists.
DeviceInfo CClientCore::GetDevice(int id) { return devices_.GetDevice(id); }
DeviceInfo CClientCore::FindDeviceByAddress(const std::string& address, uint16_t port) {
  return devices_.FindDevice(address, port);
}
ChannelInfo CClientCore::GetChannelInfo(int channelKey) { return devices_.GetChannelInfo(channelKey); }
int CClientCore::ListDevices(std::vector<DeviceInfo>& out) { return devices_.ListDevices(out); }
int CClientCore::ListLoggedInDevices(std::vector<DeviceInfo>& out) { return devices_.ListLoggedInDevices(out); }
void CClientCore::ListDeviceTypes(std::vector<std::string>& out) { devices_.ListDeviceTypes(out); }
NvdDeviceInfo CClientCore::GetDecoder(int id) { return decoders_.GetDevice(id); }
int CClientCore::SetDecoder(int id, NvdDeviceInfo decoder) { return decoders_.UpdateDevice(id, decoder); }
int CClientCore::LoginDecoder(int id) { return decoders_.LoginNotify(id); }
int CClientCore::LogoutDecoder(int id) { return decoders_.LogoutNotify(id); }
int CClientCore::ListDecoders(std::vector<NvdDeviceInfo>& out) { return decoders_.GetDevices(out); }
int CClientCore::ListLoggedInDecoders(std::vector<NvdDeviceInfo>& out) {
  // The 0 is supplied here, so the call looks like the other list methods to its callers.
  decoders_.GetLoggedDevices(out);
  return 0;
}
VornServerInfo CClientCore::GetVornServer(int id) { return vornServers_.GetServer(id); }
int CClientCore::LoginVornServer(int id) { return vornServers_.LoginAndNotify(id); }
int CClientCore::LogoutVornServer(int id) { return vornServers_.LogoffAndNotify(id); }
int CClientCore::StopVornPlan(int id, int window) { return vornServers_.StopPlan(id, window); }
int CClientCore::ListVornServers(std::vector<VornServerInfo>& out) { return vornServers_.GetServers(out); }
int CClientCore::ListLoggedInVornServers(std::vector<VornServerInfo>& out) {
  return vornServers_.GetLoggedServers(out);
}
int CClientCore::SaveVornServers(const std::string& path) { return vornServers_.Save(path); }
int CClientCore::LogoffVornServer(const VornServerInfo& server) { return vornServers_.LogoffIfLogged(server); }
int CClientCore::LogoutDecoderByRecord(NvdDeviceInfo decoder) { return decoders_.Logout(decoder); }

}  // namespace tavix
