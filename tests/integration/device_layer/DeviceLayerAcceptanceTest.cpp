// The device layer end to end, driven the way the client core drives it: the demonstration
// devices run in this process on 127.0.0.1; the network library logs in to them, reads
// their configuration, receives their messages, shows live video through play ports,
// queries, plays back and downloads recordings, converts a recording to AVI, moves a camera
// and reports a dropped link.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/CivilTime.h"
#include "platform/Clock.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/devproto/StreamFrame.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/playsdk/PlaySdk.h"
#include "sdk/playsdk/VideoSurface.h"
#include "sim/devsim/DemoSet.h"
#include "tests/support/LiveRecorders.h"
#include "tests/support/NetSdkRecorder.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;
namespace kind = devproto::kind;

constexpr int kDvr = 0;                     // demonstration set: a 4-channel recorder,
constexpr int kNvr = 1;                     // a 16-channel recorder (an older one: old-style alarms),
constexpr int kCamera = 2;                  // and a camera
constexpr uint32_t kStreamBuffer = 921600;  // play-port buffers of stream and file mode
constexpr uint32_t kFileBuffer = 102400;
constexpr size_t kBlock = 307200;    // a recording file receives whole blocks of this size
constexpr size_t kReadBlock = 4096;  // the local reader's block
constexpr uint32_t kDoneAll = 0xFFFFFFFFu;

NetSdkTime T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return NetSdkTime{y, mo, d, h, mi, s}; }

// Device-local time as the stream's time stamps carry it.
int64_t EpochMs(const NetSdkTime& t) {
  return static_cast<int64_t>(platform::LocalCivilSeconds({t.year, t.month, t.day, t.hour, t.minute, t.second})) * 1000;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the login road learnt about a device.
struct LoggedIn {
  int32_t login = 0;
  NetSdkDeviceInfo info{};
  std::vector<std::string> names;
  bool notifications = false;  // NetSdk_Ordinal85 (else NetSdk_Ordinal8)
};

// Routes a real-play's frames to the play ports of every window that shows it, as the core
// routes a shared live connection. Remembers the first key frame each port was given.
class LiveRoute {
 public:
  static void OnData(int32_t, int32_t type, const uint8_t* data, uint32_t length, intptr_t user) {
    auto* self = reinterpret_cast<LiveRoute*>(user);
    if (type != NETSDK_DATA_VIDEO) return;
    const auto header = devproto::DecodeFrameHeader(data, length);
    std::lock_guard<std::mutex> lock(self->mutex_);
    for (int32_t port : self->ports_) {
      PlaySdk_InputData(port, data, length);
      if (header && header->type == uint8_t(devproto::FrameType::VideoKey) && !self->firstKey_.count(port)) {
        self->firstKey_[port] = header->frameNumber;
      }
    }
    ++self->frames_;
    self->changed_.notify_all();
  }
  void AddPort(int32_t port) {
    std::lock_guard<std::mutex> lock(mutex_);
    ports_.push_back(port);
  }
  bool WaitFrames(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kLiveWaitMs), [&] { return frames_ >= count; });
  }
  size_t frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
  }
  std::optional<uint32_t> firstKey(int32_t port) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = firstKey_.find(port);
    return it == firstKey_.end() ? std::nullopt : std::optional<uint32_t>(it->second);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int32_t> ports_;
  std::map<int32_t, uint32_t> firstKey_;
  size_t frames_ = 0;
};

// The pictures a port drew (time stamp and frame number), from its draw callback.
class DrawLog {
 public:
  static void OnDraw(int32_t, PlaySdkDrawContext* dc, intptr_t user) {
    auto* self = reinterpret_cast<DrawLog*>(user);
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->pictures_.push_back({dc->timestampMs, dc->frameNumber});
    self->changed_.notify_all();
  }
  struct Picture {
    int64_t timestampMs;
    uint32_t frameNumber;
  };
  bool Wait(const std::function<bool(const std::vector<Picture>&)>& done, int waitMs = kLiveWaitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return done(pictures_); });
  }
  std::vector<Picture> pictures() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictures_;
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictures_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Picture> pictures_;
};

// A play port opened as the port pool opens one: stream mode with a window for live video,
// file mode (a window for playback, none for conversion).
class Port {
 public:
  Port(int32_t port, int32_t mode, intptr_t window) : port_(port), window_(window) {
    if (window_ != 0) registered_ = playsdk::RegisterSurface(window_, &surface_);
    EXPECT_EQ(PlaySdk_SetStreamMode(port_, mode), 1);
    EXPECT_EQ(PlaySdk_OpenStream(port_, nullptr, 0, mode == 1 ? kFileBuffer : kStreamBuffer), 1);
    EXPECT_EQ(PlaySdk_SetDrawCallback(port_, &DrawLog::OnDraw, reinterpret_cast<intptr_t>(&draws_)), 1);
  }
  ~Port() {
    PlaySdk_Stop(port_);
    PlaySdk_CloseStream(port_);
    if (registered_) playsdk::UnregisterSurface(window_);
  }
  bool Play() { return PlaySdk_Play(port_, window_) != 0; }
  // What the pool's Flush does after a playback seek.
  void Flush() {
    const PlaySdkRect none{1, 1, 1, 1};
    PlaySdk_SetDisplayRegion(port_, 0, &none, 0, 0);
    PlaySdk_FlushSource(port_);
    PlaySdk_FlushBuffers(port_, 3);
  }
  bool Ended() { return PlaySdk_GetPendingData(port_) == 0 && PlaySdk_GetBufferedCount(port_, 3) == 0; }
  // Nothing signals the end of the data: looks again after each picture, or every 10 ms.
  bool WaitEnded(int64_t deadlineMs) {
    while (!Ended()) {
      if (platform::MonotonicMs() >= deadlineMs) return false;
      const size_t seen = draws_.count();
      draws_.Wait([&](const auto& p) { return p.size() > seen; }, 10);
    }
    return true;
  }
  int32_t port() const { return port_; }
  CountingSurface& surface() { return surface_; }
  DrawLog& draws() { return draws_; }

 private:
  const int32_t port_;
  const intptr_t window_;
  bool registered_ = false;
  CountingSurface surface_;
  DrawLog draws_;
};

// Progress and data of a playback or download.
class StreamSink {
 public:
  static void OnPos(int32_t, uint32_t total, uint32_t done, intptr_t user) {
    reinterpret_cast<StreamSink*>(user)->Add(total, done, -1);
  }
  static void OnTimePos(int32_t, uint32_t total, uint32_t done, int32_t index, const NetSdkRecordFile*, intptr_t user) {
    reinterpret_cast<StreamSink*>(user)->Add(total, done, index);
  }
  // Playback data goes to the port; a refusal makes the library offer the bytes again.
  static int32_t OnData(int32_t, int32_t, const uint8_t* data, uint32_t length, intptr_t user) {
    auto* self = reinterpret_cast<StreamSink*>(user);
    return PlaySdk_InputData(self->port_, data, length) != 0 ? 1 : 0;
  }
  void FeedPort(int32_t port) { port_ = port; }
  bool WaitDone() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return done_ == kDoneAll; });
  }
  std::set<int32_t> fileIndexes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileIndexes_;
  }
  uint32_t firstTotal() {
    std::lock_guard<std::mutex> lock(mutex_);
    return firstTotal_;
  }

 private:
  void Add(uint32_t total, uint32_t done, int32_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (firstTotal_ == 0) firstTotal_ = total;
    done_ = done;
    if (index >= 0) fileIndexes_.insert(index);
    changed_.notify_all();
  }
  std::atomic<int32_t> port_{-1};
  std::mutex mutex_;
  std::condition_variable changed_;
  uint32_t firstTotal_ = 0;
  uint32_t done_ = 0;
  std::set<int32_t> fileIndexes_;
};

// A recording written the way the client writes local recordings: one write per complete
// block, the block in progress when the file is closed, and a move to a next file that
// starts with the last complete block and the block in progress.
class BlockRecording {
 public:
  bool Open(const fs::path& path) {
    file_.open(path, std::ios::binary | std::ios::trunc);
    return file_.good();
  }
  // At most one block per call.
  void Write(const uint8_t* data, size_t length) {
    const size_t take = std::min(length, kBlock - current_.size());
    current_.insert(current_.end(), data, data + take);
    if (current_.size() == kBlock) {
      file_.write(reinterpret_cast<const char*>(current_.data()), kBlock);
      previous_ = current_;
      current_.assign(data + take, data + length);
    }
    counted_ += length;
  }
  bool MoveTo(const fs::path& path) {
    Close();
    if (!Open(path)) return false;
    if (!previous_.empty()) {
      file_.write(reinterpret_cast<const char*>(previous_.data()), kBlock);
      counted_ = kBlock + current_.size();
    }
    return file_.good();
  }
  void Close() {
    if (!file_.is_open()) return;
    file_.write(reinterpret_cast<const char*>(current_.data()), static_cast<std::streamsize>(current_.size()));
    file_.close();
  }
  uint64_t counted() const { return counted_; }

 private:
  std::ofstream file_;
  std::vector<uint8_t> current_;
  std::vector<uint8_t> previous_;
  uint64_t counted_ = 0;
};

// "codec,width,height" lines of ffprobe for the file.
std::string Probe(const fs::path& path) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
  if (program.isEmpty()) return "ffprobe is not installed; scripts/install-deps.sh installs ffmpeg, which brings it";
  QProcess probe;
  probe.start(program, {"-v", "error", "-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0",
                        QString::fromStdString(path.string())});
  if (!probe.waitForFinished(20000)) return std::string("ffprobe did not finish");
  return probe.readAllStandardOutput().toStdString() + probe.readAllStandardError().toStdString();
}

class DeviceLayerTest : public ::testing::Test {
 protected:
  static int32_t OnMessage(int32_t command, int32_t login, const uint8_t* buffer, uint32_t length, const char* address,
                           int32_t port, intptr_t user) {
    reinterpret_cast<Recorder*>(user)->AddMessage({command, login, std::vector<uint8_t>(buffer, buffer + length),
                                                   address ? address : "", port, std::this_thread::get_id()});
    return 1;
  }
  static void OnDisconnect(int32_t login, const char* address, int32_t port, intptr_t user) {
    reinterpret_cast<Recorder*>(user)->AddDisconnect(login, address ? address : "", port);
  }

  void SetUp() override {
    set_ = std::make_unique<devsim::DemoSet>(devsim::DemoSet::Settings{}, devsim::DemoSet::DemonstrationDevices());
    ASSERT_TRUE(set_->Start());
    // The older recorder reports a protocol level below 5: it gets the old-style alarms.
    set_->server(kNvr).config().Put(8, devproto::kDeviceWide, {4, 0, 0, 0});
    ASSERT_EQ(NetSdk_Init(&OnDisconnect, reinterpret_cast<intptr_t>(&recorder_)), 1);
    ASSERT_EQ(NetSdk_SetMessageCallback(&OnMessage, reinterpret_cast<intptr_t>(&recorder_)), 1);
    ASSERT_EQ(NetSdk_Ordinal157(&StreamEventLog::Callback, reinterpret_cast<intptr_t>(&events_)), 1);
    for (int i : {kDvr, kNvr, kCamera}) {
      SCOPED_TRACE(set_->device(i).title);
      LoginRoad(i);
      if (HasFatalFailure()) return;
    }
  }

  void TearDown() override {
    NetSdk_Cleanup();
    if (set_) set_->Stop();
  }

  // The automatic login of the core: the login, the state 0x101, the channel names, the
  // configuration blocks at their sizes and wait times, and the message subscription that
  // block 8 selects.
  void LoginRoad(int i) {
    const devsim::DemoDevice& device = set_->device(i);
    LoggedIn& d = devices_[i];
    std::memset(&d.info, 0, sizeof d.info);
    int32_t error = -1;
    d.login = NetSdk_LoginEx("127.0.0.1", device.port, device.profile.user.c_str(), device.profile.password.c_str(), 0,
                             nullptr, &d.info, &error);
    ASSERT_GT(d.login, 0) << "error " << error;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&d.info);
    EXPECT_EQ(bytes[48], device.profile.alarmInputs);
    EXPECT_EQ(bytes[49], device.profile.alarmOutputs);
    EXPECT_EQ(bytes[51], device.profile.deviceType);
    EXPECT_EQ(bytes[52], device.profile.channels);

    uint8_t state[12];
    uint32_t length = 0;
    ASSERT_EQ(NetSdk_QueryDevState(d.login, 0x101, state, sizeof state, &length, 1000), 1);
    EXPECT_EQ(length, 12u);

    std::vector<uint8_t> names(8192, 0);
    int32_t count = 0;
    ASSERT_EQ(NetSdk_QueryChannelNames(d.login, names.data(), 8192, &count, 1000), 1);
    ASSERT_EQ(count, device.profile.channels);
    for (int32_t c = 0; c < count; ++c) {
      const char* entry = reinterpret_cast<const char*>(&names[static_cast<size_t>(c) * 32]);
      d.names.emplace_back(entry, strnlen(entry, 32));
    }
    EXPECT_EQ(d.names, set_->server(i).channelNames());

    struct Block {
      int32_t number;
      uint32_t size;
      int32_t waitMs;
    };
    uint32_t level = 0;
    for (const Block& b : {Block{15, 1004, 5000}, Block{17, 280, 3000}, Block{9, 4932, 3000}, Block{4, 3076, 1000},
                           Block{10, 3076, 1000}, Block{8, 4, 1000}, Block{3, 256, 1000}, Block{28, 131080, 1000}}) {
      SCOPED_TRACE("block " + std::to_string(b.number));
      std::vector<uint8_t> buffer(b.size, 0xAB);
      ASSERT_EQ(NetSdk_GetDevConfig(d.login, b.number, buffer.data(), b.size, &length, b.waitMs), 1);
      EXPECT_EQ(length, b.size);
      const uint32_t first = devproto::ReadU32(buffer.data());
      switch (b.number) {
        case 15:
          EXPECT_NE(buffer[88], 0) << "the version text";
          break;
        case 9:
          EXPECT_LE(first, (4932u - 4u) / 76u) << "talk formats";
          break;
        case 4:
          EXPECT_LE(first, (3076u - 4u) / 12u) << "disks";
          break;
        case 8:
          level = first;
          break;
        default:
          break;
      }
    }
    d.notifications = level >= 5;
    ASSERT_EQ(d.notifications ? NetSdk_Ordinal85(d.login) : NetSdk_Ordinal8(d.login), 1);
  }

  std::unique_ptr<devsim::DemoSet> set_;
  Recorder recorder_;
  StreamEventLog events_;
  LoggedIn devices_[3];
  // Targets of the data callbacks: they live until NetSdk_Cleanup has stopped every stream.
  LiveRoute routes_[3];
  StreamSink sink_;
};

TEST_F(DeviceLayerTest, EveryMessageLayoutReachesTheMessageCallback) {
  ASSERT_TRUE(devices_[kDvr].notifications);
  ASSERT_FALSE(devices_[kNvr].notifications);
  const int32_t dvr = devices_[kDvr].login, nvr = devices_[kNvr].login;
  devsim::DeviceServer& dvrServer = set_->server(kDvr);
  devsim::DeviceServer& nvrServer = set_->server(kNvr);
  const uint8_t kinds[] = {kind::kExternalAlarm, kind::kMotion,   kind::kVideoLoss, kind::kVideoCover,
                           kind::kSoundDetect,   kind::kDiskFull, kind::kDiskError, kind::kEncoderAlarm};
  for (uint8_t k : kinds) ASSERT_TRUE(dvrServer.WaitForSubscribers(k, 1, kDeviceWaitMs)) << int(k);
  ASSERT_TRUE(nvrServer.WaitForSubscribers(0, 1, kDeviceWaitMs));
  // A subscription first brings the current state of every kind.
  ASSERT_TRUE(recorder_.WaitMessagesOf(dvr, std::size(kinds)));
  const size_t before = recorder_.messagesOf(dvr).size();

  struct Case {
    uint8_t kind;  // 0: an old-style report of the older recorder
    int32_t command;
    std::vector<uint8_t> buffer;
  };
  std::vector<uint8_t> alarmState(56, 0);
  alarmState[8] = 1;       // external alarm of channel 0
  alarmState[24 + 1] = 1;  // motion of channel 1
  alarmState[40 + 2] = 1;  // video loss of channel 2
  std::vector<uint8_t> perChannel(16, 0);
  perChannel[5] = 1;
  const std::vector<Case> cases = {
      {kind::kExternalAlarm, 0x2101, {0, 1, 0, 1}},
      {kind::kMotion, 0x2102, {0, 1, 1, 0}},
      {kind::kVideoLoss, 0x2103, {1, 0, 0, 0}},
      {kind::kVideoCover, 0x2104, {0, 0, 0, 1}},
      {kind::kSoundDetect, 0x2105, {0, 0, 1, 0}},
      {kind::kDiskFull, 0x2106, {1}},
      {kind::kDiskError, 0x2107, {1}},
      {kind::kEncoderAlarm, 0x210a, {0, 1, 0, 0}},
      {0, 0x1100, alarmState},
      {0, 0x1101, perChannel},
      {0, 0x1102, {1, 0, 0, 0}},
      {0, 0x1103, {5, 0, 0, 0}},
      {0, 0x1104, perChannel},
  };
  ASSERT_EQ(cases.size(), 13u);
  for (const Case& c : cases) {
    if (c.kind != 0) {
      ASSERT_EQ(dvrServer.SendNotification(c.kind, c.buffer), 1u) << c.command;
    } else {
      ASSERT_EQ(nvrServer.SendAlarmReport(static_cast<uint32_t>(c.command), c.buffer), 1u) << c.command;
    }
  }
  ASSERT_TRUE(recorder_.WaitMessagesOf(dvr, before + 8));
  ASSERT_TRUE(recorder_.WaitMessagesOf(nvr, 5));
  auto fromDvr = recorder_.messagesOf(dvr);
  fromDvr.erase(fromDvr.begin(), fromDvr.begin() + static_cast<std::ptrdiff_t>(before));
  const auto fromNvr = recorder_.messagesOf(nvr);
  ASSERT_EQ(fromDvr.size(), 8u);
  ASSERT_EQ(fromNvr.size(), 5u);
  for (size_t i = 0; i < cases.size(); ++i) {
    const ReceivedMessage& m = i < 8 ? fromDvr[i] : fromNvr[i - 8];
    const int device = i < 8 ? kDvr : kNvr;
    SCOPED_TRACE(cases[i].command);
    EXPECT_EQ(m.command, cases[i].command);
    EXPECT_EQ(m.buffer, cases[i].buffer);
    EXPECT_EQ(m.address, "127.0.0.1");
    EXPECT_EQ(m.port, set_->device(device).port);
    EXPECT_EQ(m.thread, fromDvr[0].thread) << "one thread of the library delivers every message";
  }
  EXPECT_NE(fromDvr[0].thread, std::this_thread::get_id());
  EXPECT_EQ(recorder_.maxRunning(), 1) << "one message at a time";
}

TEST_F(DeviceLayerTest, LiveVideoOnTwoChannelsAJoiningWindowAndPtz) {
  const int32_t dvr = devices_[kDvr].login;
  struct Window {
    int32_t channel, sdkType, port;
    intptr_t window;
    int width, height;
  } windows[] = {{0, 0, 0, 0x5101, 704, 576}, {1, 3, 1, 0x5102, 352, 288}};
  std::vector<std::unique_ptr<Port>> ports;
  int32_t handles[2] = {};
  for (int i = 0; i < 2; ++i) {
    const Window& w = windows[i];
    ports.push_back(std::make_unique<Port>(w.port, 0, w.window));
    ASSERT_TRUE(ports.back()->Play());
    routes_[i].AddPort(w.port);
    handles[i] = NetSdk_StartRealPlay(dvr, w.channel, 0, w.sdkType);
    ASSERT_GT(handles[i], 0) << std::hex << NetSdk_GetLastError();
    ASSERT_EQ(NetSdk_SetRealDataCallback(handles[i], &LiveRoute::OnData, reinterpret_cast<intptr_t>(&routes_[i])), 1);
  }
  for (int i = 0; i < 2; ++i) {
    const Window& w = windows[i];
    SCOPED_TRACE("channel " + std::to_string(w.channel));
    ASSERT_TRUE(ports[i]->surface().WaitReady(2));
    std::shared_ptr<const playsdk::VideoFrame> frame;
    while (auto next = playsdk::TakeFrame(w.port)) frame = next;
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, w.width);
    EXPECT_EQ(frame->height, w.height);
    int32_t width = 0, height = 0;
    EXPECT_EQ(PlaySdk_GetPictureSize(w.port, &width, &height), 1);
    EXPECT_EQ(width, w.width);
    QImage picture(frame->pixels.data(), frame->width, frame->height, frame->stride, QImage::Format_RGB32);
    const fs::path png = ArtifactDir() / ("device_layer_live_channel" + std::to_string(w.channel + 1) + ".png");
    EXPECT_TRUE(picture.save(QString::fromStdString(png.string())));
    EXPECT_GT(fs::file_size(png), 0u);
  }

  // A third window joins the running stream of channel 0: the same connection feeds its port
  // from now on, and its pictures start at the first key frame it was given.
  ASSERT_TRUE(routes_[0].WaitFrames(routes_[0].frames() + 3));
  Port joined(2, 0, 0x5103);
  ASSERT_TRUE(joined.Play());
  routes_[0].AddPort(joined.port());
  ASSERT_TRUE(joined.surface().WaitReady(2));
  const auto firstKey = routes_[0].firstKey(joined.port());
  ASSERT_TRUE(firstKey.has_value());
  EXPECT_GT(*firstKey, 0u) << "the window joined mid-stream";
  ASSERT_FALSE(joined.draws().pictures().empty());
  EXPECT_EQ(joined.draws().pictures().front().frameNumber, *firstKey);
  EXPECT_EQ(set_->server(kDvr).live().viewers(0, 0), 1u) << "the device sends the stream once";
  for (int32_t handle : handles) EXPECT_EQ(NetSdk_StopRealPlay(handle), 1);
  EXPECT_TRUE(set_->server(kDvr).live().WaitForViewers(0, 0, 0, kDeviceWaitMs));

  // PTZ moves the camera's picture. PTZ has no reply: a request behind it proves it arrived.
  const int32_t camera = devices_[kCamera].login;
  devsim::PtzState& ptz = set_->server(kCamera).ptz();
  const int64_t now = platform::MonotonicMs();
  const devsim::PtzView before = ptz.View(0, now);
  ASSERT_EQ(NetSdk_PtzControl(camera, 0, 51, 4096, 0, 2, 0), 1);  // to an offset, zoom x2
  NetSdkTime time{};
  ASSERT_EQ(NetSdk_QueryDeviceTime(camera, &time, kDeviceWaitMs), 1);
  EXPECT_EQ(ptz.lastCommand(0), 51);
  EXPECT_NE(ptz.View(0, now), before);
}

TEST_F(DeviceLayerTest, RecordingsOfADayPlaybackByTimeAndSeek) {
  const int32_t dvr = devices_[kDvr].login;
  // The day query: at most 100 files a step, each step from the first second not yet known
  // after the last file's end, until a step returns fewer.
  std::vector<uint8_t> day(86400, 0x7F);
  NetSdkTime next = T(2026, 3, 5), end = T(2026, 3, 5, 23, 59, 59);
  std::vector<NetSdkRecordFile> files(100);
  size_t queries = 0, total = 0;
  std::set<int> types;
  for (;;) {
    ASSERT_LT(++queries, 10u);
    int32_t count = -1;
    ASSERT_EQ(NetSdk_QueryRecordFile(dvr, 2, 0, &next, &end, nullptr, files.data(), 100 * sizeof(NetSdkRecordFile),
                                     &count, 5000, 0),
              1);
    total += static_cast<size_t>(count);
    int lastEnd = 0;
    for (int32_t f = 0; f < count; ++f) {
      const NetSdkRecordFile& file = files[f];
      EXPECT_EQ(file.channel, 2);
      const int s = file.start.day == 5 ? file.start.hour * 3600 + file.start.minute * 60 + file.start.second : 0;
      const int e = file.end.day == 5 ? file.end.hour * 3600 + file.end.minute * 60 + file.end.second : 86399;
      for (int t = s; t < e; ++t) day[t] = file.recordType;
      lastEnd = e;
      types.insert(file.recordType);
    }
    if (count < 100) break;
    const int from = lastEnd + 1;
    next.hour = from / 3600;
    next.minute = from / 60 % 60;
    next.second = from % 60;
  }
  EXPECT_EQ(queries, 2u) << "two steps for the day";
  EXPECT_EQ(total, 144u);
  EXPECT_EQ(types, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(std::count(day.begin(), day.end(), 0x7F), 1) << "every second is known but the end second";
  EXPECT_EQ(day[86399], 0x7F);

  // Playback by time into a playback window (file mode), then a seek: the window is flushed
  // and the pictures go on from the key frame at or before the target.
  const NetSdkTime start = T(2026, 3, 5, 10, 0, 0), stop = T(2026, 3, 5, 10, 9, 59);
  Port window(484, 1, 0x5201);
  ASSERT_TRUE(window.Play());
  sink_.FeedPort(window.port());
  const int32_t handle =
      NetSdk_PlayBackByTime(dvr, 0, &start, &stop, 0, &StreamSink::OnPos, reinterpret_cast<intptr_t>(&sink_),
                            &StreamSink::OnData, reinterpret_cast<intptr_t>(&sink_));
  ASSERT_GT(handle, 0) << std::hex << NetSdk_GetLastError();
  ASSERT_TRUE(window.surface().WaitReady(2));
  EXPECT_EQ(window.draws().pictures().front().timestampMs, EpochMs(start));

  const int64_t target = EpochMs(start) + 120000;
  ASSERT_EQ(NetSdk_SeekPlayBack(handle, 120, -1), 1);
  window.Flush();
  ASSERT_TRUE(window.draws().Wait([&](const auto& p) { return !p.empty() && p.back().timestampMs >= target - 10000; }));
  const auto pictures = window.draws().pictures();
  auto jump =
      std::find_if(pictures.begin(), pictures.end(), [&](const auto& p) { return p.timestampMs >= target - 10000; });
  ASSERT_NE(jump, pictures.end());
  EXPECT_LE(jump->timestampMs, target);
  EXPECT_GE(jump->timestampMs, target - 2000) << "the key frame before the target (one every 2 s)";
  // The play time is that of the last picture shown: the one before the picture now drawn.
  const size_t shown = static_cast<size_t>(jump - pictures.begin()) + 1;
  ASSERT_TRUE(window.draws().Wait([&](const auto& p) { return p.size() > shown; }));
  int32_t playTime[6] = {};
  int32_t written = 0;
  ASSERT_EQ(PlaySdk_QueryInfo(window.port(), 1, playTime, sizeof playTime, &written), 1);
  EXPECT_EQ(playTime[3], 10);
  EXPECT_GE(playTime[4], 1);
  EXPECT_EQ(NetSdk_StopPlayBack(handle), 1);
  EXPECT_GT(sink_.firstTotal(), 0u) << "the size of the span was reported";
}

TEST_F(DeviceLayerTest, DownloadOverlappingRecordingFilesAndConversionToAvi) {
  const int32_t dvr = devices_[kDvr].login;
  const fs::path folder = MakeTempDir("download");
  // A span across a file boundary of the device (a file starts every ten minutes).
  const NetSdkTime start = T(2026, 3, 5, 10, 9, 30), end = T(2026, 3, 5, 10, 10, 29);
  const fs::path span = folder / "span.tvr";
  const int32_t handle = NetSdk_DownloadByTime(dvr, 1, 0, &start, &end, span.c_str(), &StreamSink::OnTimePos,
                                               reinterpret_cast<intptr_t>(&sink_));
  ASSERT_GT(handle, 0) << std::hex << NetSdk_GetLastError();
  ASSERT_TRUE(sink_.WaitDone());
  EXPECT_EQ(NetSdk_StopDownload(handle), 1);
  EXPECT_EQ(sink_.fileIndexes(), (std::set<int32_t>{0, 1})) << "both files of the span were reported";
  const std::vector<uint8_t> stream = ReadBytes(span);
  ASSERT_GT(stream.size(), 800000u);
  ASSERT_EQ(devproto::FindFrameStart(stream.data(), stream.size(), 0), 0u) << "the download starts at a frame";

  // A recording of this stream moves on to its next file after 700,000 bytes: the next file
  // starts with the last complete block and the block in progress.
  BlockRecording recording;
  ASSERT_TRUE(recording.Open(folder / "a.tvr"));
  size_t at = 0;
  for (; at < 700000; at += 10000) recording.Write(stream.data() + at, 10000);
  ASSERT_TRUE(recording.MoveTo(folder / "b.tvr"));
  EXPECT_EQ(recording.counted(), 392800u);
  for (; at < stream.size(); at += 10000) {
    recording.Write(stream.data() + at, std::min<size_t>(10000, stream.size() - at));
  }
  recording.Close();
  const std::vector<uint8_t> a = ReadBytes(folder / "a.tvr"), b = ReadBytes(folder / "b.tvr");
  EXPECT_EQ(a, std::vector<uint8_t>(stream.begin(), stream.begin() + 700000));
  ASSERT_EQ(b, std::vector<uint8_t>(stream.begin() + kBlock, stream.end()));
  EXPECT_NE(devproto::FindFrameStart(b.data(), b.size(), 0), 0u) << "the next file begins inside a frame";

  // The conversion of the next file: a windowless file-mode port writes AVI while the local
  // reader pushes the file 4,096 bytes at a time. Before the port decodes, the reader's
  // blocks fill its buffer until one is refused.
  const fs::path avi = folder / "b.avi";
  {
    Port port(485, 1, 0);
    ASSERT_EQ(PlaySdk_StartFileWrite(port.port(), avi.c_str(), 1), 1);
    // Once the whole file is in, the queue adds 8,192 zero bytes.
    std::vector<uint8_t> input = b;
    input.resize(b.size() + 8192, 0);
    size_t fed = 0;
    auto offer = [&] {
      const uint32_t n = static_cast<uint32_t>(std::min(kReadBlock, input.size() - fed));
      if (PlaySdk_InputData(port.port(), input.data() + fed, n) == 0) return false;
      fed += n;
      return true;
    };
    while (fed < input.size() && offer()) {
    }
    ASSERT_LT(fed, input.size()) << "the port never refused a block";
    EXPECT_LE(fed, size_t{kFileBuffer} + kReadBlock + 256 * 1024) << "refused only beyond its buffer";
    EXPECT_GT(fed, 0u);
    ASSERT_TRUE(port.Play());
    // The reader offers a refused block again until the port takes it.
    const int64_t deadline = platform::MonotonicMs() + 20000;
    while (fed < input.size()) {
      const size_t pictures = port.draws().count();
      if (!offer()) {
        ASSERT_LT(platform::MonotonicMs(), deadline) << "stuck at byte " << fed;
        port.draws().Wait([&](const auto& p) { return p.size() > pictures; }, 10);
      }
    }
    ASSERT_TRUE(port.WaitEnded(deadline)) << "the port played everything it was given";
    EXPECT_GT(port.draws().count(), 100u) << "the file decodes from its first key frame on";
    ASSERT_EQ(PlaySdk_StopFileWrite(port.port()), 1);
  }
  const std::vector<uint8_t> aviBytes = ReadBytes(avi);
  ASSERT_GT(aviBytes.size(), 12u);
  EXPECT_EQ(std::string(aviBytes.begin(), aviBytes.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(aviBytes.begin() + 8, aviBytes.begin() + 12), "AVI ");
  EXPECT_EQ(Probe(avi), "h264,352,288\n");
}

TEST_F(DeviceLayerTest, ADroppedLinkReachesTheDisconnectCallback) {
  const int32_t dvr = devices_[kDvr].login;
  const int32_t handle = NetSdk_StartRealPlay(dvr, 3, 0, 0);
  ASSERT_GT(handle, 0);
  ASSERT_EQ(NetSdk_SetRealDataCallback(handle, &LiveRoute::OnData, reinterpret_cast<intptr_t>(&routes_[0])), 1);
  ASSERT_TRUE(routes_[0].WaitFrames(1));
  ASSERT_GT(set_->server(kDvr).DropLinks(), 0u);
  ASSERT_TRUE(recorder_.WaitDisconnects(1));
  const auto reports = recorder_.disconnects();
  ASSERT_EQ(reports.size(), 1u) << "only the recorder that dropped its links";
  EXPECT_EQ(reports[0].login, dvr);
  EXPECT_EQ(reports[0].address, "127.0.0.1");
  EXPECT_EQ(reports[0].port, set_->device(kDvr).port);
  ASSERT_TRUE(events_.Wait(1));
  EXPECT_EQ(events_.events().front().kind, NETSDK_STREAM_LIVE_LOST);
  EXPECT_EQ(events_.events().front().handle, handle);
  // The core then logs the device out; the others stay logged in.
  EXPECT_EQ(NetSdk_StopRealPlay(handle), 1);
  EXPECT_EQ(NetSdk_Logout(dvr), 1);
  uint8_t state[12];
  uint32_t length = 0;
  EXPECT_EQ(NetSdk_QueryDevState(devices_[kNvr].login, 0x101, state, sizeof state, &length, 1000), 1);
}

}  // namespace
}  // namespace tavix::test
