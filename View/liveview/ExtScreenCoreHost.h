#pragma once
// The client core as the extended-screen table reaches it: devices, play ports, the
// screens' own connections (their data comes back through the core's routing), pictures
// and their index rows, the views a task is made from.
#include "core/liveview/ExtScreenHost.h"

namespace tavix {

struct NetSdkApi;

class CClientConfig;
class CExtScreenWndTable;
class CMonitorSchemeStore;
class CPlayPortPool;
class CRecordListDb;
class ILiveCore;
class CVideoDisplay;

// The core's stores the extended screens use whole: their table, the play ports, the
// recording index and the monitor schemes. They outlive the screens.
struct ExtScreenStores {
  CExtScreenWndTable& table;
  CPlayPortPool& playPorts;
  CRecordListDb& recordList;
  CMonitorSchemeStore& schemes;
};

class ExtScreenCoreHost : public IExtScreenHost {
 public:
  // sdk null: the real network SDK. grid: the main grid (null: no main windows view).
  ExtScreenCoreHost(ILiveCore& core, const ExtScreenStores& stores, CClientConfig& config,
                    CVideoDisplay* grid = nullptr, const NetSdkApi* sdk = nullptr);
  void SetGrid(CVideoDisplay* grid) { grid_ = grid; }

  ExtScreenDevice GetDevice(int deviceId) override;
  int32_t OpenStreamPort(intptr_t window) override;
  void ClosePort(int32_t port) override;
  void InputData(int32_t port, const uint8_t* data, int32_t length) override;
  int32_t StartRealPlay(int32_t login, int32_t channel, int32_t streamType) override;
  void StopRealPlay(int32_t handle) override;
  void GotoPreset(int32_t login, int32_t channel, int32_t preset) override;
  void NotifyChannelClosed(int32_t deviceId, int32_t channel) override;
  std::string MakePictureFile(const ExtScreenDevice& device, int32_t channel, time_t when) override;
  bool SnapshotPort(int32_t port, const std::string& path) override;
  int InsertRecordRow(const RecordFileRow& row) override;
  int ViewWindowCount(int source) override;
  bool GetViewPicture(int source, int window, ExtScreenPicture& out) override;
  CMonitorSchemeStore* Schemes() override;
  int MaxWindowSetting() override;
  time_t Now() override;

 private:
  ILiveCore& core_;
  CPlayPortPool& playPorts_;
  CRecordListDb& recordList_;
  CMonitorSchemeStore& schemes_;
  CClientConfig& config_;
  CVideoDisplay* grid_;
  const NetSdkApi& sdk_;
};

}  // namespace tavix
