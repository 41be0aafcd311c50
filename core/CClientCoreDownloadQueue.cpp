// The core's conversion queue: the real queue over a host made of the core's device
// table, channel busy test, play ports and replay manager.
#include <memory>

#include "core/CClientCore.h"
#include "core/records/DownloadConversionQueue.h"

namespace tavix {

namespace {

// Lets the conversion queue reach the core without knowing it: most calls pass through to the play
// ports or the replay manager, while starting a file write and asking for pending data go straight
// to the play SDK.
class CoreQueueHost : public DownloadQueueHost {
 public:
  CoreQueueHost(CClientCore& core, const PlaySdkApi& playSdk) : core_(core), playSdk_(playSdk) {}

  int32_t DeviceLogin(int32_t deviceId) override {
    const DeviceInfo device = core_.GetDevice(deviceId);
    // 0 stands for no usable login; the id test also rejects the empty record of an unknown
    // device.
    return device.id == deviceId && device.loggedIn != 0 ? device.loginHandle : 0;
  }
  int32_t ChannelBusy(int32_t deviceId, const NetSdkRecordFile& record) override {
    return core_.GetChannelReplayState(deviceId, record);
  }
  int32_t OpenFilePort() override { return core_.PlayPorts().OpenStreamPort(0, 1); }
  bool StartFileWrite(int32_t port, const std::string& path) override {
    // The pool's own call drops the play layer's answer, which decides the job here.
    if (!core_.PlayPorts().IsPortInUse(port)) return false;
    return playSdk_.StartFileWrite(port, path.c_str(), 1) != 0;
  }
  bool InputData(int32_t port, const uint8_t* data, uint32_t length) override {
    // The pool takes a signed length; a larger value would turn negative in the cast.
    if (length > static_cast<uint32_t>(INT32_MAX)) return false;
    return core_.PlayPorts().InputData(port, data, static_cast<int32_t>(length)) > 0;
  }
  uint32_t PendingData(int32_t port) override { return playSdk_.GetPendingData(port); }
  void StopFileWrite(int32_t port) override { core_.PlayPorts().StopFileWrite(port); }
  void ClosePort(int32_t port) override { core_.PlayPorts().ClosePort(port); }
  // Returns a handle above 0, or -1. The size is written just on success, in bytes taken from the
  // local state, as the open call reports kilobytes.
  int32_t OpenLocalFile(const std::string& path, int64_t* sizeBytes) override {
    int32_t sizeKb = 0;
    const int32_t handle = core_.Replay().OpenLocalFile(path, &sizeKb);
    if (handle <= 0) return -1;
    CReplayManager::LocalState state;
    if (!core_.Replay().GetLocalState(handle, &state)) {
      // The file is already open here, so it must be stopped or its handle would stay in use.
      core_.Replay().Control(handle, CReplayManager::kKindLocal, CReplayManager::kOpStop, 0);
      return -1;
    }
    *sizeBytes = state.size;
    return handle;
  }
  int32_t StreamByTime(int32_t login, const NetSdkRecordFile& record) override {
    return core_.Replay().StreamByTime(login, record.channel, &record.start, &record.end);
  }
  int32_t StreamByFile(int32_t login, const NetSdkRecordFile& record) override {
    return core_.Replay().StreamByFile(login, &record);
  }
  void CloseSource(int32_t handle, bool local) override {
    // The handle alone does not tell the replay manager which kind of source to stop, so the queue
    // has to say.
    core_.Replay().Control(handle, local ? CReplayManager::kKindLocal : CReplayManager::kKindNetwork,
                           CReplayManager::kOpStop, 0);
  }

 private:
  CClientCore& core_;
  const PlaySdkApi& playSdk_;
};

// The host lives as long as the queue that uses it (a base, so it is built first).
struct CoreQueueHostHolder {
  CoreQueueHost host;
};

// Bases are destroyed in reverse order, so the queue ends before the host it calls. Swapping the
// two bases would break both ends of that.
class CoreConversionQueue : private CoreQueueHostHolder, public DownloadConversionQueue {
 public:
  CoreConversionQueue(CClientCore& core, const PlaySdkApi& playSdk)
      : CoreQueueHostHolder{CoreQueueHost(core, playSdk)}, DownloadConversionQueue(host) {}
};

}  // namespace

std::unique_ptr<CDownloadQueue> CClientCore::MakeDownloadQueue(CClientCore& core) {
  // Without an injected play SDK the real one is used. The host keeps a reference, so an injected
  // one must outlive the queue.
  const PlaySdkApi& playSdk = core.parts_.playSdk != nullptr ? *core.parts_.playSdk : RealPlaySdkApi();
  return std::make_unique<CoreConversionQueue>(core, playSdk);
}

}  // namespace tavix
