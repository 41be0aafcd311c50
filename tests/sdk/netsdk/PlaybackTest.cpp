// Playback and download of recordings from a simulated device, decoded through play ports.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "NetSdkFixture.h"
#include "platform/CivilTime.h"
#include "sdk/devproto/StreamFrame.h"
#include "sdk/playsdk/PlaySdk.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::netsdk::test {
namespace {

using Clock = std::chrono::steady_clock;

// Fields left out are zero, so T(2012, 3, 5, 10) is ten o'clock sharp.
NetSdkTime T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return NetSdkTime{y, mo, d, h, mi, s}; }

// Takes the fields as local civil time and gives milliseconds, the unit of timestampMs in the
// frame headers.
int64_t EpochMs(const NetSdkTime& t) {
  return static_cast<int64_t>(platform::LocalCivilSeconds({t.year, t.month, t.day, t.hour, t.minute, t.second})) * 1000;
}

// Cuts the device stream into frame headers as bytes arrive.
class FrameLog {
 public:
  // Blocks need not match frame borders. Each call appends its bytes, logs the headers of the
  // frames that are now complete and keeps the rest for the next call.
  void Feed(const uint8_t* data, size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    bytes_.insert(bytes_.end(), data, data + size);
    total_ += size;
    size_t at = 0;
    while (true) {
      at = devproto::FindFrameStart(bytes_.data(), bytes_.size(), at);
      if (at + devproto::kFrameHeaderSize > bytes_.size()) break;
      auto header = devproto::DecodeFrameHeader(bytes_.data() + at, bytes_.size() - at);
      // A header counts only once its whole payload is here, so an entry in headers_ stands for a
      // complete frame.
      if (!header || at + devproto::kFrameHeaderSize + header->payloadLength > bytes_.size()) break;
      headers_.push_back(*header);
      // Stepping over the payload keeps bytes inside it that look like a frame start from being
      // taken for one.
      at += devproto::kFrameHeaderSize + header->payloadLength;
    }
    // Drops what has been cut or skipped. An unfinished frame stays at the front of the buffer.
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    changed_.notify_all();
  }
  // The predicate runs with mutex_ held, so it must look only at the vector it is given. Calling
  // headers() or total() from it would deadlock. The result is false if 20 s pass without the
  // predicate holding.
  bool WaitFor(const std::function<bool(const std::vector<devproto::FrameHeader>&)>& done) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return done(headers_); });
  }
  std::vector<devproto::FrameHeader> headers() {
    std::lock_guard<std::mutex> lock(mutex_);
    return headers_;
  }
  size_t total() {
    std::lock_guard<std::mutex> lock(mutex_);
    return total_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint8_t> bytes_;
  std::vector<devproto::FrameHeader> headers_;
  size_t total_ = 0;
};

// A windowless play port that counts decoded pictures.
class CountingPort {
 public:
  // The port gets this object's address as the user value of its draw callback, so the object has
  // to stay where it is until the destructor has stopped the port. The checks are EXPECT because
  // an ASSERT cannot return from a constructor.
  CountingPort(int32_t port, int32_t mode, uint32_t buffer) : port_(port) {
    EXPECT_EQ(PlaySdk_SetStreamMode(port, mode), 1);
    EXPECT_EQ(PlaySdk_OpenStream(port, nullptr, 0, buffer), 1);
    EXPECT_EQ(PlaySdk_SetDrawCallback(port, &CountingPort::OnDraw, reinterpret_cast<intptr_t>(this)), 1);
  }
  ~CountingPort() {
    // Stopped and closed before the members go, since OnDraw locks mutex_ and writes pictures_.
    PlaySdk_Stop(port_);
    PlaySdk_CloseStream(port_);
  }
  int32_t port() const { return port_; }
  bool Play() { return PlaySdk_Play(port_, 0) == 1; }
  // The count is that of the object's whole life, not of new pictures since the call.
  bool WaitPictures(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return pictures_ >= count; });
  }
  size_t pictures() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictures_;
  }
  // Feeds a whole buffer 4,096 bytes at a time, offering a refused block again.
  bool FeedAll(const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      // For 10,000 bytes the blocks are 4,096, 4,096 and 1,808 long.
      const uint32_t n = static_cast<uint32_t>(std::min<size_t>(4096, bytes.size() - at));
      // A result of 0 means the block was refused, and at then stays put. One more decoded picture
      // is taken as the sign that room has come free. If none appears within 20 s, feeding gives
      // up with false.
      if (PlaySdk_InputData(port_, bytes.data() + at, n) != 0) {
        at += n;
      } else if (!WaitPictures(pictures() + 1)) {
        return false;
      }
    }
    return true;
  }

 private:
  static void OnDraw(int32_t, PlaySdkDrawContext*, intptr_t user) {
    auto* self = reinterpret_cast<CountingPort*>(user);
    std::lock_guard<std::mutex> lock(self->mutex_);
    ++self->pictures_;
    self->changed_.notify_all();
  }
  const int32_t port_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t pictures_ = 0;
};

// One report of a position callback. A done of 0xFFFFFFFF is the end mark and not an amount. OnPos
// names no file, so its reports keep index -1 and serial 0.
struct Progress {
  uint32_t total = 0;
  uint32_t done = 0;
  int32_t fileIndex = -1;
  uint32_t serial = 0;
};

// What a playback or download hands to its callbacks.
class Sink {
 public:
  // Counts each offer, asks the hook, and logs the frames only of blocks that are accepted.
  // Returning 0 refuses the block.
  static int32_t OnData(int32_t handle, int32_t type, const uint8_t* data, uint32_t length, intptr_t user) {
    auto* self = reinterpret_cast<Sink*>(user);
    if (self->afterStop.load()) self->lateCalls.fetch_add(1);
    self->calls.fetch_add(1);
    self->handle = handle;
    EXPECT_EQ(type, 0);
    // The hook decides before the bytes are logged, so a block that is refused and offered again
    // enters the frame log once.
    if (self->hook && !self->hook(handle, data, length)) return 0;
    self->frames.Feed(data, length);
    return 1;
  }
  static void OnPos(int32_t, uint32_t total, uint32_t done, intptr_t user) {
    reinterpret_cast<Sink*>(user)->AddProgress({total, done, -1, 0});
  }
  static void OnTimePos(int32_t, uint32_t total, uint32_t done, int32_t index, const NetSdkRecordFile* file,
                        intptr_t user) {
    reinterpret_cast<Sink*>(user)->AddProgress({total, done, index, file ? file->serial : 0});
  }
  void AddProgress(Progress p) {
    // Position reports count as late calls too, not just data.
    if (afterStop.load()) lateCalls.fetch_add(1);
    std::lock_guard<std::mutex> lock(mutex_);
    progress_.push_back(p);
    changed_.notify_all();
  }
  // Looks at the newest report only, so the end mark has to be the last thing reported.
  bool WaitDone() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60),
                             [&] { return !progress_.empty() && progress_.back().done == 0xFFFFFFFFu; });
  }
  std::vector<Progress> progress() {
    std::lock_guard<std::mutex> lock(mutex_);
    return progress_;
  }

  FrameLog frames;
  // Set this before the playback starts, because OnData reads it without a lock.
  std::function<bool(int32_t, const uint8_t*, uint32_t)> hook;  // false: refuse the block
  std::atomic<int> calls{0};
  std::atomic<int> lateCalls{0};
  // A test sets this once a stop or logout has returned. Callbacks that begin after that are
  // counted in lateCalls.
  std::atomic<bool> afterStop{false};
  std::atomic<int32_t> handle{0};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Progress> progress_;
};

class StreamEvents {
 public:
  static void OnEvent(int32_t kind, int32_t, int32_t handle, int32_t login, intptr_t user) {
    auto* self = reinterpret_cast<StreamEvents*>(user);
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->events_.push_back({kind, handle, login});
    self->changed_.notify_all();
  }
  // Searches the events kept so far as well as new ones, so an event that came before the call is
  // found. The login is stored but not compared.
  bool Wait(int32_t kind, int32_t handle) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] {
      for (const auto& e : events_) {
        if (e[0] == kind && e[1] == handle) return true;
      }
      return false;
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::array<int32_t, 3>> events_;
};

class PlaybackTest : public NetSdkTest {
 protected:
  void SetUp() override {
    // The base class has to run first: it creates server_ and initialises the library, and the
    // lines below need both.
    NetSdkTest::SetUp();
    devsim::SyntheticVideoOptions video;
    video.width = 352;
    video.height = 288;
    // Many expected numbers rest on these settings. A key frame every 24 frames at 12 frames per
    // second means one every 2 s, and 256 kilobits per second are 32 KB per second, the rate
    // behind the size estimates and the seek by KB.
    video.fps = 12;
    video.gop = 24;
    video.bitRateKbps = 256;
    server_->recordings().SetVideo(video);
    ASSERT_EQ(NetSdk_Ordinal157(&StreamEvents::OnEvent, reinterpret_cast<intptr_t>(&events_)), 1);
    login_ = Login();
    ASSERT_GT(login_, 0);
  }

  // The sink serves both callbacks as their user value and must outlive the playback. The default
  // channel is 0.
  int32_t PlayByTime(Sink& sink, const NetSdkTime& start, const NetSdkTime& end, int channel = 0) {
    return NetSdk_PlayBackByTime(login_, channel, &start, &end, 0, &Sink::OnPos, reinterpret_cast<intptr_t>(&sink),
                                 &Sink::OnData, reinterpret_cast<intptr_t>(&sink));
  }

  NetSdkRecordFile FirstFile(int channel, const NetSdkTime& start, const NetSdkTime& end) {
    NetSdkRecordFile file{};
    int32_t count = 0;
    // There is room for one record, and the span given by the caller must hold exactly one file.
    EXPECT_EQ(NetSdk_QueryRecordFile(login_, channel, 0, &start, &end, nullptr, &file, sizeof file, &count, kWaitMs, 0), 1);
    EXPECT_EQ(count, 1);
    return file;
  }

  StreamEvents events_;
  int32_t login_ = 0;
};

TEST_F(PlaybackTest, PlaybackByTimeDeliversAStreamThatDecodes) {
  CountingPort port(300, 0, 921600);
  // The port has to be playing before the playback starts, since the hook feeds it from the first
  // block on.
  ASSERT_TRUE(port.Play());
  Sink sink;
  // A block the port does not take is refused towards the SDK as well, so the frame log and the
  // decoder see the same bytes.
  sink.hook = [&](int32_t, const uint8_t* data, uint32_t length) {
    return PlaySdk_InputData(port.port(), data, length) != 0;
  };
  const NetSdkTime start = T(2012, 3, 5, 10, 0, 0);
  const int32_t handle = PlayByTime(sink, start, T(2012, 3, 5, 10, 0, 30));
  ASSERT_GT(handle, 0) << NetSdk_GetLastError();
  ASSERT_TRUE(port.WaitPictures(3));
  ASSERT_TRUE(sink.frames.WaitFor([](const auto& h) { return h.size() >= 3; }));
  const auto headers = sink.frames.headers();
  EXPECT_EQ(headers[0].type, static_cast<uint8_t>(devproto::FrameType::VideoKey));
  EXPECT_EQ(headers[0].timestampMs, EpochMs(start));
  // Integer division gives 83 ms between two frames at 12 per second.
  EXPECT_EQ(headers[1].timestampMs - headers[0].timestampMs, 1000 / 12);
  EXPECT_EQ(headers[0].width, 352);
  EXPECT_EQ(headers[0].channel, 0);
  ASSERT_EQ(NetSdk_StopPlayBack(handle), 1);
  EXPECT_EQ(NetSdk_StopPlayBack(handle), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_HANDLE);
  const auto progress = sink.progress();
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front().done, 0u);
  // The end second is part of the span, so 10:00:00 to 10:00:30 makes 31 s, and at 32 KB per
  // second the total is 992.
  EXPECT_EQ(progress.front().total, 31u * 32u) << "the size estimate of the span (31 seconds) comes first";
}

TEST_F(PlaybackTest, PlaybackByFileStartsAtTheFileAndEndsWithTheEndMark) {
  // The plan gives a file of 4 s at the start of each minute, so the queried half minute holds a
  // single file that starts at 8:00:00.
  ASSERT_TRUE(server_->recordings().schedule().SetPlan({60, 4, 32768}));
  const NetSdkRecordFile file = FirstFile(1, T(2012, 3, 5, 8, 0, 0), T(2012, 3, 5, 8, 0, 30));
  ASSERT_EQ(file.start.minute, 0);
  CountingPort port(301, 0, 921600);
  ASSERT_TRUE(port.Play());
  Sink sink;
  sink.hook = [&](int32_t, const uint8_t* data, uint32_t length) {
    return PlaySdk_InputData(port.port(), data, length) != 0;
  };
  const int32_t handle = NetSdk_PlayBackByFile(login_, &file, 0, &Sink::OnPos, reinterpret_cast<intptr_t>(&sink),
                                               &Sink::OnData, reinterpret_cast<intptr_t>(&sink));
  ASSERT_GT(handle, 0);
  ASSERT_EQ(NetSdk_PlayBackControl(handle, 3, 4), 1);  // sixteen times as fast
  ASSERT_TRUE(sink.WaitDone());
  ASSERT_TRUE(port.WaitPictures(1));
  const auto headers = sink.frames.headers();
  ASSERT_EQ(headers.size(), 4u * 12u) << "every frame of the four recorded seconds";
  EXPECT_EQ(headers.front().timestampMs, EpochMs(file.start));
  EXPECT_EQ(headers.front().channel, 1);
  const auto progress = sink.progress();
  // At least a first report, one that reaches the total and the end mark. The index from the back
  // further down relies on this.
  ASSERT_GE(progress.size(), 3u);
  const uint32_t total = progress.front().total;
  EXPECT_EQ(total, 4u * 32u);
  EXPECT_EQ(progress[progress.size() - 2].done, total) << "done reaches the total before the end mark";
  // Leaves out the last two reports, the full total and the end mark. The ones before them must
  // stay below the total, here 128 KB.
  for (size_t i = 0; i + 2 < progress.size(); ++i) EXPECT_LT(progress[i].done, total);
  EXPECT_EQ(NetSdk_StopPlayBack(handle), 1);
}

TEST_F(PlaybackTest, SeekRestartsAtTheKeyFrameAtOrBeforeTheTarget) {
  Sink sink;
  const NetSdkTime start = T(2012, 3, 5, 10, 0, 0);
  const int32_t handle = PlayByTime(sink, start, T(2012, 3, 5, 10, 9, 59));
  ASSERT_GT(handle, 0);
  ASSERT_TRUE(sink.frames.WaitFor([](const auto& h) { return !h.empty(); }));
  // 301 s lies one second into the key-frame interval that starts at 300 s (a key frame
  // every 24 frames at 12 frames per second).
  ASSERT_EQ(NetSdk_SeekPlayBack(handle, 301, -1), 1);
  // A mark between the opening seconds and the target. Playing on at normal speed could not get
  // 200 s into the span within the 20 s wait, so the first frame past it must come from the seek.
  const int64_t far = EpochMs(start) + 200000;
  ASSERT_TRUE(sink.frames.WaitFor([&](const auto& h) { return !h.empty() && h.back().timestampMs >= far; }));
  const auto headers = sink.frames.headers();
  auto jump = std::find_if(headers.begin(), headers.end(), [&](const auto& h) { return h.timestampMs >= far; });
  ASSERT_NE(jump, headers.end());
  EXPECT_EQ(jump->type, static_cast<uint8_t>(devproto::FrameType::VideoKey));
  // Key frames fall on even seconds, so 301 s goes back to the one at 300 s.
  EXPECT_EQ(jump->timestampMs, EpochMs(start) + 300000);
  // Seeking by KB: 1,600 KB at 32 KB a second is 50 s into the span.
  ASSERT_EQ(NetSdk_SeekPlayBack(handle, -1, 1600), 1);
  const int64_t back = EpochMs(start) + 50000;
  // The newest frame has to be near the target again. The 2 s of slack allow for frames that have
  // already followed the key frame.
  ASSERT_TRUE(sink.frames.WaitFor([&](const auto& h) { return h.back().timestampMs <= back + 2000; }));
  const auto after = sink.frames.headers();
  // The search begins where the first jump was found, because the frames from the opening of the
  // playback also lie before 50 s. The position still fits, as the log only grows at its end.
  auto rewind = std::find_if(after.begin() + (jump - headers.begin()), after.end(),
                             [&](const auto& h) { return h.timestampMs <= back; });
  ASSERT_NE(rewind, after.end());
  EXPECT_EQ(rewind->type, static_cast<uint8_t>(devproto::FrameType::VideoKey));
  EXPECT_EQ(rewind->timestampMs, back);
  // With -1 for both the seconds and the KB there is no target, so the call is refused.
  EXPECT_EQ(NetSdk_SeekPlayBack(handle, -1, -1), 0);
  EXPECT_EQ(NetSdk_StopPlayBack(handle), 1);
}

TEST_F(PlaybackTest, OnePlaybackPerChannelAndNoneWithoutRecordings) {
  // Leaves channel 3 without recordings on that day, for the request that has to end in
  // NETSDK_ERR_NO_DATA.
  server_->recordings().schedule().ClearDay(3, {2012, 3, 5, 0, 0, 0});
  Sink a, b, c;
  const int32_t first = PlayByTime(a, T(2012, 3, 5, 10), T(2012, 3, 5, 10, 5));
  ASSERT_GT(first, 0);
  // Channel 0 is still taken by the first playback, even though the span is another one. The same
  // span on channel 2 is accepted below.
  EXPECT_EQ(PlayByTime(b, T(2012, 3, 5, 11), T(2012, 3, 5, 11, 5)), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BUSY);
  const int32_t other = PlayByTime(b, T(2012, 3, 5, 11), T(2012, 3, 5, 11, 5), 2);
  EXPECT_GT(other, 0);
  EXPECT_EQ(PlayByTime(c, T(2012, 3, 5, 11), T(2012, 3, 5, 11, 5), 3), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_NO_DATA);
  NetSdkTime s = T(2012, 3, 5, 10), e = T(2012, 3, 5, 11);
  EXPECT_EQ(NetSdk_PlayBackByTime(login_, 0, &s, &e, 0x1234, nullptr, 0, &Sink::OnData, 0), 0) << "no window";
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
  EXPECT_EQ(NetSdk_StopDownload(first), 0) << "a playback is not a download";
  EXPECT_EQ(NetSdk_StopPlayBack(first), 1);
  EXPECT_EQ(NetSdk_StopPlayBack(other), 1);
  // The channel is free again.
  const int32_t again = PlayByTime(a, T(2012, 3, 5, 12), T(2012, 3, 5, 12, 5));
  EXPECT_GT(again, 0);
  EXPECT_EQ(NetSdk_StopPlayBack(again), 1);
}

TEST_F(PlaybackTest, StopFromInsideTheDataCallbackReturnsAndEndsDelivery) {
  Sink sink;
  std::atomic<int32_t> stopResult{-1};
  sink.hook = [&](int32_t handle, const uint8_t*, uint32_t) {
    // Stops on the first block only, so stopResult keeps the answer of the first call and is not
    // overwritten by a later 0.
    if (stopResult.load() == -1) stopResult = NetSdk_StopPlayBack(handle);
    return true;
  };
  const int32_t handle = PlayByTime(sink, T(2012, 3, 5, 10), T(2012, 3, 5, 10, 5));
  ASSERT_GT(handle, 0);
  ASSERT_TRUE(sink.frames.WaitFor([](const auto& h) { return !h.empty(); }));
  // Once the device has no running stream, no further block can be on its way, and the count of
  // one call below is final.
  ASSERT_TRUE(server_->recordings().WaitForRunningStreams(0, kWaitMs)) << "the device stopped sending";
  EXPECT_EQ(stopResult.load(), 1);
  EXPECT_EQ(sink.calls.load(), 1);
  EXPECT_EQ(NetSdk_StopPlayBack(handle), 0) << "already stopped";
}

TEST_F(PlaybackTest, NoCallbackStartsAfterStopReturns) {
  for (int round = 0; round < 3; ++round) {
    Sink sink;
    sink.hook = [&](int32_t, const uint8_t*, uint32_t) {
      std::this_thread::yield();
      // OnData raises calls before it asks the hook, so the first offer is number 1 and is
      // refused, while the second is accepted.
      return round != 1 || sink.calls.load() % 2 == 0;  // round 1 refuses every other offer
    };
    const int32_t handle = PlayByTime(sink, T(2012, 3, 5, 10), T(2012, 3, 5, 10, 5));
    ASSERT_GT(handle, 0);
    ASSERT_EQ(NetSdk_PlayBackControl(handle, 3, 4), 1);
    ASSERT_TRUE(sink.frames.WaitFor([](const auto& h) { return h.size() >= 5; }))
        << round << " calls " << sink.calls.load() << " frames " << sink.frames.headers().size();
    ASSERT_EQ(NetSdk_StopPlayBack(handle), 1);
    // Set only after the stop has returned. A callback still running during the stop is allowed.
    sink.afterStop = true;
    // Gives a stray block time to show up before lateCalls is read.
    ASSERT_TRUE(server_->recordings().WaitForRunningStreams(0, kWaitMs));
    EXPECT_EQ(sink.lateCalls.load(), 0) << round;
  }
}

// Cuts a recording in two the way a recording moves on to its next file: the new file
// starts with the last complete 307,200-byte block and the block in progress.
std::vector<uint8_t> NextFileAfter(const std::vector<uint8_t>& stream, size_t switchAt) {
  constexpr size_t kBlock = 307200;
  // For switchAt 700,000 there are two complete blocks, so the new file starts at (2 - 1) *
  // 307,200 = 307,200. switchAt must be at least one block, or the subtraction would wrap around.
  const size_t lastBlock = (switchAt / kBlock - 1) * kBlock;
  return std::vector<uint8_t>(stream.begin() + static_cast<std::ptrdiff_t>(lastBlock), stream.end());
}

// ffprobe's verdict on the file.
std::string Probe(const std::string& path) {
  // The reason is returned as text, so the comparison in the test fails and prints it.
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) return "ffprobe is not installed; scripts/install-deps.sh installs ffmpeg, which brings it";
  const std::string command =
      "ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '" + path + "' 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    // An exit status other than 0 marks the output as a failure, even if ffprobe has printed a
    // plausible line before it.
    if (pclose(pipe) != 0) out = "failed: " + out;
  }
  return out;
}

// A file that cannot be opened gives an empty vector, which the callers notice by its size or
// frame count.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(PlaybackTest, DownloadByTimeWritesTvrFilesThatDecodeAndConvert) {
  // Two files of 40 s in the span, a minute apart.
  ASSERT_TRUE(server_->recordings().schedule().SetPlan({60, 40, 32768}));
  const auto folder = tavix::test::MakeTempDir("download");
  const std::string path = (folder / "span.tvr").string();
  Sink sink;
  // The end second counts, so the span covers two full minutes with one file each.
  const NetSdkTime start = T(2012, 3, 5, 9, 0, 0), end = T(2012, 3, 5, 9, 1, 59);
  // There is room for four records although two are expected, so a surplus file would show in
  // count.
  std::vector<NetSdkRecordFile> files(4);
  int32_t count = 0;
  ASSERT_EQ(NetSdk_QueryRecordFile(login_, 2, 0, &start, &end, nullptr, files.data(), 4 * sizeof(NetSdkRecordFile),
                                   &count, kWaitMs, 0), 1);
  ASSERT_EQ(count, 2);
  const int32_t handle =
      NetSdk_DownloadByTime(login_, 2, 0, &start, &end, path.c_str(), &Sink::OnTimePos, reinterpret_cast<intptr_t>(&sink));
  ASSERT_GT(handle, 0) << NetSdk_GetLastError();
  ASSERT_TRUE(sink.WaitDone());
  EXPECT_EQ(NetSdk_StopDownload(handle), 1);
  const auto progress = sink.progress();
  std::set<uint32_t> serials;
  for (const auto& p : progress) serials.insert(p.serial);
  EXPECT_EQ(serials, (std::set<uint32_t>{files[0].serial, files[1].serial})) << "both files were reported";
  // The index counts from 0, so 1 is the second file.
  EXPECT_EQ(progress.back().fileIndex, 1);
  // The report before the end mark has reached the total.
  EXPECT_EQ(progress[progress.size() - 2].done, progress.back().total);

  const std::vector<uint8_t> stream = ReadBytes(path);
  ASSERT_GT(stream.size(), 700000u) << "enough for a file switch after two blocks";
  // The recording of this stream moves on to a second file after 700,000 bytes.
  const std::vector<uint8_t> first(stream.begin(), stream.begin() + 700000);
  const std::vector<uint8_t> second = NextFileAfter(stream, 700000);
  EXPECT_EQ(second.size(), stream.size() - 307200);
  ASSERT_TRUE(tavix::test::WriteFile(folder / "a.tvr", std::string(first.begin(), first.end())));
  ASSERT_TRUE(tavix::test::WriteFile(folder / "b.tvr", std::string(second.begin(), second.end())));

  // Each part gets a port of its own. Number 302 can be used twice because the destructor closes
  // it at the end of each pass.
  for (const auto& part : {first, second}) {
    CountingPort port(302, 1, 102400);
    ASSERT_TRUE(port.Play());
    ASSERT_TRUE(port.FeedAll(part));
    EXPECT_TRUE(port.WaitPictures(10)) << "a file that starts mid-stream decodes from its first key frame";
  }

  // The second file, which starts inside a frame, converted to AVI.
  const std::string avi = (folder / "b.avi").string();
  {
    CountingPort port(303, 1, 102400);
    // Writing is switched on before the port plays, so the AVI does not miss the first pictures.
    ASSERT_EQ(PlaySdk_StartFileWrite(port.port(), avi.c_str(), 1), 1);
    ASSERT_TRUE(port.Play());
    ASSERT_TRUE(port.FeedAll(second));
    ASSERT_TRUE(port.WaitPictures(10));
    // The file is finished here, before its size is read and ffprobe opens it.
    ASSERT_EQ(PlaySdk_StopFileWrite(port.port()), 1);
  }
  EXPECT_GT(std::filesystem::file_size(avi), 10000u);
  // One H.264 stream in the picture size that SetUp gave the simulated video.
  EXPECT_EQ(Probe(avi), "h264,352,288\n");
}

TEST_F(PlaybackTest, DownloadByFileWritesTheWholeFile) {
  ASSERT_TRUE(server_->recordings().schedule().SetPlan({60, 5, 32768}));
  const NetSdkRecordFile file = FirstFile(0, T(2012, 3, 5, 7, 0, 0), T(2012, 3, 5, 7, 0, 30));
  const std::string path = (tavix::test::MakeTempDir("download") / "file.tvr").string();
  Sink sink;
  const int32_t handle =
      NetSdk_DownloadByFile(login_, &file, path.c_str(), &Sink::OnPos, reinterpret_cast<intptr_t>(&sink));
  ASSERT_GT(handle, 0);
  ASSERT_TRUE(sink.WaitDone());
  // Playback and download handles are not interchangeable. The refused call leaves the download in
  // place, and the right one then succeeds.
  EXPECT_EQ(NetSdk_StopPlayBack(handle), 0) << "a download is not a playback";
  EXPECT_EQ(NetSdk_StopDownload(handle), 1);
  const auto bytes = ReadBytes(path);
  FrameLog log;
  log.Feed(bytes.data(), bytes.size());
  const auto headers = log.headers();
  // Five seconds at 12 frames each make 60. The whole file goes in with one Feed, so a cut last
  // frame would be missing from the count.
  ASSERT_EQ(headers.size(), 5u * 12u);
  EXPECT_EQ(headers.front().timestampMs, EpochMs(file.start));
  EXPECT_EQ(headers.front().type, static_cast<uint8_t>(devproto::FrameType::VideoKey));
  EXPECT_EQ(log.total(), bytes.size());
}

TEST_F(PlaybackTest, ALinkDroppedDuringADownloadIsReportedAsAFailure) {
  // At 32 KB per second the ten-minute span is far larger than 150,000 bytes, so the link is cut
  // long before the download could finish.
  server_->recordings().CutExtraLinksAfter(150000);
  const std::string path = (tavix::test::MakeTempDir("download") / "cut.tvr").string();
  Sink sink;
  const NetSdkTime start = T(2012, 3, 5, 9, 0, 0), end = T(2012, 3, 5, 9, 9, 59);
  const int32_t handle =
      NetSdk_DownloadByTime(login_, 0, 0, &start, &end, path.c_str(), &Sink::OnTimePos, reinterpret_cast<intptr_t>(&sink));
  ASSERT_GT(handle, 0);
  ASSERT_TRUE(events_.Wait(NETSDK_STREAM_DOWNLOAD_LOST, handle));
  for (const auto& p : sink.progress()) {
    EXPECT_NE(p.done, 0xFFFFFFFFu) << "a cut download never reports its end";
    EXPECT_LT(p.done, p.total);
  }
  // The handle is still valid after the loss and has to be released by a stop.
  EXPECT_EQ(NetSdk_StopDownload(handle), 1);
  // The file stays behind with what had arrived, which is less than the link carried.
  EXPECT_LT(std::filesystem::file_size(path), 150000u);
  // The next download opens a new link.
  server_->recordings().CutExtraLinksAfter(std::nullopt);
  Sink again;
  const int32_t next =
      NetSdk_DownloadByTime(login_, 0, 0, &start, &end, path.c_str(), &Sink::OnTimePos, reinterpret_cast<intptr_t>(&again));
  EXPECT_GT(next, 0);
  EXPECT_EQ(NetSdk_StopDownload(next), 1);
}

TEST_F(PlaybackTest, ALostPlaybackLinkIsAStreamEventNotAnEnd) {
  Sink sink;
  const int32_t handle = PlayByTime(sink, T(2012, 3, 5, 10), T(2012, 3, 5, 10, 5));
  ASSERT_GT(handle, 0);
  ASSERT_TRUE(sink.frames.WaitFor([](const auto& h) { return !h.empty(); }));
  // Waiting for a first frame above makes sure that there is a media link to drop.
  ASSERT_GE(server_->DropMediaLinks(), 1u);
  ASSERT_TRUE(events_.Wait(NETSDK_STREAM_PLAYBACK_LOST, handle));
  for (const auto& p : sink.progress()) EXPECT_NE(p.done, 0xFFFFFFFFu);
  // A lost link does not release the playback handle, so the stop still returns 1.
  EXPECT_EQ(NetSdk_StopPlayBack(handle), 1);
}

TEST_F(PlaybackTest, ThePlaybackEndsWithItsLogin) {
  Sink sink;
  const int32_t handle = PlayByTime(sink, T(2012, 3, 5, 10), T(2012, 3, 5, 10, 5));
  ASSERT_GT(handle, 0);
  ASSERT_TRUE(sink.frames.WaitFor([](const auto& h) { return !h.empty(); }));
  ASSERT_EQ(NetSdk_Logout(login_), 1);
  // Logout has to give the same promise as a stop: no callback of the playback begins after it has
  // returned.
  sink.afterStop = true;
  ASSERT_TRUE(server_->recordings().WaitForRunningStreams(0, kWaitMs));
  EXPECT_EQ(sink.lateCalls.load(), 0);
  // The handle went with the login, so there is nothing left to stop.
  EXPECT_EQ(NetSdk_StopPlayBack(handle), 0);
}

}  // namespace
}  // namespace tavix::netsdk::test
