/*
 * Tracks which stream plays in each window of the extra screens and feeds stream data to the
 * decoder ports. Opening a channel obtains a port and a stream from the host, records them and
 * republishes a table from stream handle to ports; closing undoes this in reverse. InputStreamData
 * reads just that published table, so data delivery does not wait for the window records' lock.
 * Host calls that open, stop or close a stream are made outside that lock. Snapshots and tasks are
 * built from copied pictures.
 */
#include "core/liveview/CExtScreenWndTable.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <utility>

#include "platform/AppMessages.h"
#include "platform/Log.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

namespace {

constexpr int32_t kMultiChannel = 1000;
constexpr int32_t kGotoPreset = 10;

std::string LocalStamp(time_t t) {
  tm local{};
  localtime_r(&t, &local);
  char text[32];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(text, n);
}

}  // namespace

// Device 1001 gives 10010005 for channel 5 and 1001001002 for channel 1002. The larger factor
// makes room for the longer channel numbers, and widening the id first keeps the product out of
// 32-bit arithmetic where intptr_t is wider.
intptr_t ExtScreenChannelKey(int32_t deviceId, int32_t channel) {
  const intptr_t id = deviceId;
  return channel < kMultiChannel ? id * 10000 + channel : id * 1000000 + channel;
}

// Starts with an empty table, so InputStreamData can search it before anything has been opened.
CExtScreenWndTable::CExtScreenWndTable() : routes_(std::make_shared<const Routes>()) {}

CExtScreenWndTable::~CExtScreenWndTable() = default;

void CExtScreenWndTable::SetHost(IExtScreenHost* host) {
  host_.store(host, std::memory_order_release);
  ExtScreenLookup lookup;
  if (host != nullptr) {
    // The lambda keeps the raw pointer, so the host must live until SetHost replaces it. An id
    // mismatch counts as an unknown device, and its channels are then dropped at the next save.
    lookup.channelCount = [host](int deviceId) {
      const ExtScreenDevice d = host->GetDevice(deviceId);
      return d.id == deviceId && d.id != 0 ? d.channelCount : -1;
    };
    lookup.schemes = host->Schemes();
  }
  config_.SetLookup(std::move(lookup));
}

int CExtScreenWndTable::Load(const std::string& path, const std::string& lastStatePath) {
  if (Host() != nullptr) SetHost(Host());  // the scheme store may have been replaced
  // Comes before Load, which reads and rewrites the last-state file.
  config_.SetLastStatePath(lastStatePath);
  return config_.Load(path);
}

// The clamp keeps every window that InRange accepts inside windowRecords_, whatever the setting
// says.
int CExtScreenWndTable::MaxWindows() {
  const int value = Host() != nullptr ? Host()->MaxWindowSetting() : 16;
  return std::clamp(value, 0, kExtScreenWindows);
}

bool CExtScreenWndTable::InRange(int screen, int window) {
  return screen >= 0 && screen < kExtScreenCount && window >= 0 && window < MaxWindows();
}

ExtScreenRecord* CExtScreenWndTable::Screen(int screen) {
  if (screen < 0 || screen >= kExtScreenCount) return nullptr;
  return &screens_[static_cast<size_t>(screen)];
}

int CExtScreenWndTable::GetWindowInfo(int screen, int window, ExtScreenWndInfo& out) {
  if (!InRange(screen, window)) return -1;
  std::lock_guard guard(mutex_);
  out = windowRecords_[static_cast<size_t>(screen)][static_cast<size_t>(window)];
  return 0;
}

// Validates, then takes the port, then the stream, and records the window only when both exist.
// r.message is set on each outcome: the reason on failure, the device title on success.
int CExtScreenWndTable::OpenChannel(ExtScreenOpenRequest& r) {
  if (!InRange(r.screen, r.window) || Host() == nullptr) {
    r.message = Tr("Invalid Device ID");
    return -1;
  }
  const ExtScreenDevice device = Host()->GetDevice(r.deviceId);
  if (device.id != r.deviceId || device.id == 0) {
    r.message = Tr("Invalid Device ID");
    return -1;
  }
  // From 1000 up, the remainder must be an existing channel: with 4 channels, 1003 passes and 1004
  // does not.
  const bool valid = r.channel >= kMultiChannel ? r.channel % kMultiChannel < device.channelCount
                                                : r.channel >= 0 && r.channel < device.channelCount;
  if (!valid) {
    r.message = Tr("Invalid Channel Index");
    return -1;
  }
  const std::string title = "[" + device.title + "]";
  auto fail = [&r, &title](const char* text) {
    r.message = title + "\n" + Tr(text);
    return -1;
  };
  if (device.login == 0) {
    platform::PostToMainWindow(platform::WM_CONNECTION_LOST, r.deviceId, 0);
    return fail("Device isn't login");
  }
  // The port comes first so that it exists before stream data can arrive; a refused stream must
  // therefore give it back.
  const int32_t port = Host()->OpenStreamPort(r.nativeWindow);
  if (port < 0) return fail("Open Decoder Error!");
  const int32_t handle = Host()->StartRealPlay(device.login, r.channel, r.streamType);
  if (handle == 0) {
    Host()->ClosePort(port);
    return fail("Request Error!");
  }
  if (r.preset != -1) Host()->GotoPreset(device.login, r.channel, r.preset);
  {
    std::lock_guard guard(mutex_);
    ExtScreenWndInfo& w = windowRecords_[static_cast<size_t>(r.screen)][static_cast<size_t>(r.window)];
    w.decodeCard = 0;
    w.pictureCount = 1;
    w.picture = ExtScreenPicture{r.deviceId, r.channel, r.streamType, port, handle, device.login,
                                 r.channel < kMultiChannel ? 1 : 2};
  }
  // Routes are built from the records, so this has to follow the write above. Data arriving
  // earlier finds no route and is dropped.
  RepublishRoutes();
  r.message = title;
  platform::PostToMainWindow(platform::WM_STREAM_STATE, ExtScreenChannelKey(r.deviceId, r.channel), 1);
  return 0;
}

int CExtScreenWndTable::CloseWindow(int screen, int window) {
  if (!InRange(screen, window)) return -1;
  ExtScreenPicture picture;
  {
    // Copying and clearing under one lock means that of two concurrent closes just one sees the
    // stream and stops it.
    std::lock_guard guard(mutex_);
    ExtScreenWndInfo& w = windowRecords_[static_cast<size_t>(screen)][static_cast<size_t>(window)];
    picture = w.picture;
    if (picture.HasStream()) w = ExtScreenWndInfo{};
  }
  if (picture.HasStream()) {
    RepublishRoutes();  // no pass feeds the port after this
    if (Host() != nullptr) {
      Host()->StopRealPlay(picture.realPlayHandle);
      if (picture.port >= 0) Host()->ClosePort(picture.port);
      Host()->NotifyChannelClosed(picture.deviceId, picture.channel);
    }
  }
  // Runs for an idle window too, so its title and buttons are reset either way.
  if (windows_ != nullptr && windows_->HasScreen(screen)) {
    windows_->ClearWindowTitle(screen, window);
    windows_->UpdateToolButtons(screen, window);
  }
  return 0;
}

void CExtScreenWndTable::CloseDevice(int deviceId) {
  // Positions are collected first because CloseWindow takes the same mutex and must be called
  // without it.
  std::vector<std::pair<int, int>> shown;
  {
    std::lock_guard guard(mutex_);
    for (int s = 0; s < kExtScreenCount; ++s) {
      for (int w = 0; w < kExtScreenWindows; ++w) {
        const ExtScreenPicture& p = windowRecords_[static_cast<size_t>(s)][static_cast<size_t>(w)].picture;
        if (p.HasStream() && p.deviceId == deviceId) shown.emplace_back(s, w);
      }
    }
  }
  for (const auto& [s, w] : shown) {
    CloseWindow(s, w);
    if (windows_ != nullptr && windows_->HasScreen(s)) windows_->ResetWindow(s, w);
  }
}

int CExtScreenWndTable::IsChannelShown(int deviceId, int channel) {
  std::lock_guard guard(mutex_);
  for (const auto& screen : windowRecords_) {
    for (const ExtScreenWndInfo& w : screen) {
      if (w.picture.HasStream() && w.picture.deviceId == deviceId && w.picture.channel == channel) return 1;
    }
  }
  return 0;
}

std::string CExtScreenWndTable::Snapshot(int screen, int window) {
  if (!InRange(screen, window) || Host() == nullptr) return {};
  ExtScreenPicture p;
  {
    std::lock_guard guard(mutex_);
    p = windowRecords_[static_cast<size_t>(screen)][static_cast<size_t>(window)].picture;
  }
  if (!p.HasStream()) return {};
  const ExtScreenDevice device = Host()->GetDevice(p.deviceId);
  if (device.id == 0 || device.id != p.deviceId) return {};
  // One time serves both the file and its index row, so the two agree.
  const time_t now = Host()->Now();
  const std::string path = Host()->MakePictureFile(device, p.channel, now);
  if (path.empty()) return {};
  if (!Host()->SnapshotPort(p.port, path)) {
    // Removes whatever a failed capture may have left at the path.
    std::remove(path.c_str());
    return {};
  }
  struct stat st {};
  const int64_t bytes = ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  RecordFileRow row;
  row.deviceId = p.deviceId;
  row.channelIndex = p.channel;
  row.type = 0;
  row.startTime = row.endTime = row.updateTime = LocalStamp(now);
  row.fileType = 1;
  row.filePath = path;
  // Whole kilobytes, rounded down: 2600 bytes give 2. A file that cannot be measured gives 0.
  row.fileLengthKb = static_cast<int32_t>(std::min<int64_t>(bytes / 1024, INT32_MAX));
  if (Host()->InsertRecordRow(row) != 0) {
    std::remove(path.c_str());
    TAVIX_LOG_WARN("extended-screen picture removed: its index row could not be added");
    return {};
  }
  return path;
}

// Builds a fresh table, swaps it in and waits until no pass holds the old one; after that a
// removed port gets no more data. Never call it from inside InputStreamData, whose own hold on the
// table would make the wait endless.
void CExtScreenWndTable::RepublishRoutes() {
  auto table = std::make_shared<Routes>();
  {
    std::lock_guard guard(mutex_);
    for (const auto& screen : windowRecords_) {
      for (const ExtScreenWndInfo& w : screen) {
        // Windows showing the same handle share one entry, each adding its port.
        if (w.picture.HasStream() && w.picture.port >= 0) (*table)[w.picture.realPlayHandle].push_back(w.picture.port);
      }
    }
  }
  std::shared_ptr<const Routes> old;
  {
    std::lock_guard guard(routeMutex_);
    old = std::exchange(routes_, std::move(table));
  }
  // Every pass that took the old copy ends within one block.
  while (old.use_count() > 1) std::this_thread::yield();
}

// The lock covers just the pointer copy; the table itself is never changed once published.
std::shared_ptr<const CExtScreenWndTable::Routes> CExtScreenWndTable::CurrentRoutes() const {
  std::lock_guard guard(routeMutex_);
  return routes_;
}

int CExtScreenWndTable::InputStreamData(int32_t handle, const uint8_t* data, size_t length) {
  // The upper limit protects the cast to int32_t below.
  if (data == nullptr || length == 0 || length > INT32_MAX) return 0;
  const std::shared_ptr<const Routes> routes = CurrentRoutes();  // held for this block
  auto found = routes->find(handle);
  if (found == routes->end()) return 0;
  IExtScreenHost* host = Host();
  if (host == nullptr) return 0;
  for (int32_t port : found->second) host->InputData(port, data, static_cast<int32_t>(length));
  return static_cast<int>(found->second.size());
}

// Turns the pictures of a live view into a task; window -1 takes them all. out is cleared first,
// so a failed call leaves an empty task.
int CExtScreenWndTable::MakeTaskFromView(MonitorTask& out, int window, int source) {
  out = MonitorTask{};
  int n = 0;
  if (Host() != nullptr && (source == 0 || source == 2)) n = Host()->ViewWindowCount(source);
  if (n < 1) return -1;
  n = std::min(n, MaxWindows());
  if (n < 1) return -1;
  int first = 0;
  int last = n - 1;
  if (window != -1) {
    if (window < 0 || window >= n) return -1;
    first = last = window;
  }
  const bool single = window != -1;
  for (int w = first; w <= last; ++w) {
    ExtScreenPicture p;
    if (!Host()->GetViewPicture(source, w, p)) continue;
    if (!p.HasStream() || (p.state != 1 && p.state != 2)) continue;
    // A single window moves to index 0: window 2 of 4 becomes windows[0] with windowCount 1. For a
    // whole view, idle windows get no entry but still count.
    out.windows[single ? 0 : w].push_back(MonitorTaskChannel{p.deviceId, p.channel, p.streamType, 0, 255});
  }
  out.windowCount = single ? 1 : n;
  return 0;
}

std::string CExtScreenWndTable::GetScreenProjectName(int screen) {
  const ExtScreenRecord* s = Screen(screen);
  return s ? s->project.name : std::string();
}

std::string CExtScreenWndTable::GetScreenTaskName(int screen) {
  const ExtScreenRecord* s = Screen(screen);
  // A project takes precedence, so the task name is given just while no project name is set.
  if (s == nullptr || !s->project.name.empty()) return {};
  return s->task.name;
}

}  // namespace tavix
