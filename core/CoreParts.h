#pragma once
// What the client core is given at construction, apart from the configuration. Only
// declarations: a test or the composition root fills it without compiling the whole core.
#include <chrono>
#include <functional>
#include <memory>

namespace tavix {

struct NetSdkApi;
struct LanScoutApi;
struct RelayHubApi;
struct VornApi;
struct PlaySdkApi;
class IHostProbe;
class IDiskSpaceProvider;
class CNvdManager;
class CVornServerMgr;
class CAlarmLinkVideoOutput;
class CExtScreenWndTable;
class CDownloadQueue;
class CDecodeCardMgr;

namespace platform {
class ISoundPlayer;
}

// The libraries' entry points and the managers of features that are not built yet. Empty
// fields get the program's own.
struct CoreParts {
  CoreParts();
  ~CoreParts();
  CoreParts(CoreParts&&) noexcept;
  CoreParts& operator=(CoreParts&&) noexcept;

  const NetSdkApi* netSdk = nullptr;
  const LanScoutApi* lanSearch = nullptr;
  const RelayHubApi* proxy = nullptr;
  IHostProbe* hostProbe = nullptr;
  const VornApi* vorn = nullptr;
  const PlaySdkApi* playSdk = nullptr;
  std::unique_ptr<platform::ISoundPlayer> soundPlayer;
  std::unique_ptr<CNvdManager> decoders;
  std::unique_ptr<CVornServerMgr> vornServers;
  std::unique_ptr<CAlarmLinkVideoOutput> alarmLinkVideoOutput;
  std::unique_ptr<CExtScreenWndTable> extScreens;
  std::unique_ptr<CDownloadQueue> downloadQueue;
  IDiskSpaceProvider* diskSpace = nullptr;
  std::unique_ptr<CDecodeCardMgr> decodeCards;
  // Pause between the record-day query's passes (the query's own by default).
  std::chrono::milliseconds recordQueryPass;
  // Called by the real-data worker before each pass (tests stall the worker here).
  std::function<void()> realDataWorkerPass;
  // Called with the name of each step of construction, reload, shutdown and destruction.
  std::function<void(const char*)> trace;
};

}  // namespace tavix
