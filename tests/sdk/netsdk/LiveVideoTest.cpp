// Live video from the simulated device: decoded pictures of two channels, a real-play
// joining a running stream, stopping from inside the callback, stream events, and media
// packets that break the protocol.
#include <gtest/gtest.h>

#include <QImage>
#include <thread>

#include "platform/Log.h"
#include "sdk/devproto/MediaPackets.h"
#include "sim/devsim/LiveStreams.h"
#include "tests/sdk/netsdk/LiveFixture.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::netsdk::test {
namespace {

constexpr uint8_t kVideoKey = uint8_t(devproto::FrameType::VideoKey);

TEST_F(LiveTest, TwoChannelsAreDecodedIntoTheirSurfaces) {
  // The two entries differ in picture size, so frames that reached the wrong port would fail the
  // width and height checks.
  struct Channel {
    int32_t channel, sdkType, port;
    intptr_t window;
    int width, height;
  } channels[] = {{0, 0, 40, 0x4001, 704, 576}, {1, 3, 41, 0x4002, 352, 288}};
  CountingSurface surfaces[2];
  RealDataLog logs[2];
  int32_t handles[2] = {};
  for (int i = 0; i < 2; ++i) {
    const Channel& c = channels[i];
    ASSERT_TRUE(playsdk::RegisterSurface(c.window, &surfaces[i]));
    ASSERT_EQ(PlaySdk_OpenStream(c.port, nullptr, 0, 2 * 1024 * 1024), 1);
    ASSERT_EQ(PlaySdk_Play(c.port, c.window), 1);
    // The port is open, playing and known to the log before the real-play starts, so the opening
    // key frame can already be fed to the decoder.
    logs[i].FeedPort(c.port);
    handles[i] = Start(c.channel, c.sdkType, logs[i]);
  }
  for (int i = 0; i < 2; ++i) {
    const Channel& c = channels[i];
    ASSERT_TRUE(surfaces[i].WaitReady(2)) << "channel " << c.channel;
    // Empties the port's queue and keeps the newest picture; the loop ends when TakeFrame has
    // nothing more to give.
    std::shared_ptr<const playsdk::VideoFrame> frame;
    while (auto next = playsdk::TakeFrame(c.port)) frame = next;
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, c.width);
    EXPECT_EQ(frame->height, c.height);
    const auto headers = logs[i].headers();
    ASSERT_FALSE(headers.empty());
    EXPECT_EQ(headers.front().type, kVideoKey);
    EXPECT_EQ(headers.front().channel, c.channel);
    EXPECT_EQ(logs[i].broken(), 0u);
    // QImage uses these pixels in place without copying them, so `frame` has to stay alive until
    // the picture is saved.
    QImage picture(frame->pixels.data(), frame->width, frame->height, frame->stride, QImage::Format_RGB32);
    EXPECT_TRUE(picture.save(QString::fromStdString(
        (tavix::test::ArtifactDir() / ("live_channel" + std::to_string(c.channel + 1) + ".png")).string())));
  }
  for (int i = 0; i < 2; ++i) {
    // The real-play stops first because its callback feeds the port. The surface goes last, after
    // the port that draws on it is closed.
    EXPECT_EQ(NetSdk_StopRealPlay(handles[i]), 1);
    PlaySdk_Stop(channels[i].port);
    PlaySdk_CloseStream(channels[i].port);
    playsdk::UnregisterSurface(channels[i].window);
  }
  // The arguments are channel, device stream and expected viewers. SDK type 0 was opened as device
  // stream 0 and type 3 as stream 1, hence the 1, 1 in the next check.
  EXPECT_TRUE(server_->live().WaitForViewers(0, 0, 0, kWaitMs));
  EXPECT_TRUE(server_->live().WaitForViewers(1, 1, 0, kWaitMs));
}

// The device replays one clip per stream type on every channel.
class SharedClipLiveTest : public LiveTest {
 protected:
  devsim::DeviceServer::Settings ServerSettings() const override {
    devsim::DeviceServer::Settings settings;
    settings.sharedClip = true;
    return settings;
  }
};

TEST_F(SharedClipLiveTest, TwoChannelsOfTheClipAreDecodedAfterOneEncoding) {
  // The counter belongs to the class and not to this server, so only its growth counts: with 2
  // clips before, the test expects 3 afterwards, not 4.
  const uint64_t clipsBefore = devsim::LiveStreams::clipsEncoded();
  const int32_t ports[2] = {42, 43};
  const intptr_t windows[2] = {0x4003, 0x4004};
  CountingSurface surfaces[2];
  RealDataLog logs[2];
  int32_t handles[2] = {};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(playsdk::RegisterSurface(windows[i], &surfaces[i]));
    ASSERT_EQ(PlaySdk_OpenStream(ports[i], nullptr, 0, 2 * 1024 * 1024), 1);
    ASSERT_EQ(PlaySdk_Play(ports[i], windows[i]), 1);
    logs[i].FeedPort(ports[i]);
    handles[i] = Start(i, 3, logs[i]);  // the sub stream of channels 0 and 1
  }
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(surfaces[i].WaitReady(3)) << "channel " << i;
    std::shared_ptr<const playsdk::VideoFrame> frame;
    while (auto next = playsdk::TakeFrame(ports[i])) frame = next;
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 352);
    EXPECT_EQ(frame->height, 288);
    const auto headers = logs[i].headers();
    ASSERT_FALSE(headers.empty());
    EXPECT_EQ(headers.front().type, kVideoKey);
    // Although both channels replay the same clip, each frame header must still name the channel
    // it was requested for.
    EXPECT_EQ(headers.front().channel, i);
    EXPECT_EQ(logs[i].broken(), 0u);
  }
  EXPECT_EQ(devsim::LiveStreams::clipsEncoded(), clipsBefore + 1) << "one encoding serves both channels";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(NetSdk_StopRealPlay(handles[i]), 1);
    PlaySdk_Stop(ports[i]);
    PlaySdk_CloseStream(ports[i]);
    playsdk::UnregisterSurface(windows[i]);
  }
}

TEST_F(LiveTest, AThirdRealPlayJoinsTheRunningStreamAtAKeyFrame) {
  RealDataLog first, second, third;
  const int32_t a = Start(2, 0, first);
  const int32_t b = Start(3, 0, second);
  // Lets the stream run past its first frames, so the later real-play really joins in the middle.
  ASSERT_TRUE(first.WaitCalls(5));
  const int32_t c = Start(2, 0, third);  // shares channel 2 with `a`
  ASSERT_TRUE(third.WaitCalls(3));
  EXPECT_NE(c, a);
  EXPECT_EQ(server_->live().viewers(2, 0), 1u) << "the device sends the stream once";
  const auto joined = third.headers();
  EXPECT_EQ(joined.front().type, kVideoKey);
  // A higher first number than `first` began with shows that the newcomer entered the numbering
  // already running. From there the numbers must have no gap: a join at 20 goes on with 21 and 22.
  EXPECT_GT(joined.front().frameNumber, first.headers().front().frameNumber);
  for (size_t i = 1; i < joined.size(); ++i) EXPECT_EQ(joined[i].frameNumber, joined[i - 1].frameNumber + 1);

  ASSERT_EQ(NetSdk_StopRealPlay(a), 1);
  // WaitCalls takes a total, so three further calls are asked for relative to the present count: 7
  // so far means waiting for 10.
  const size_t before = third.calls();
  EXPECT_TRUE(third.WaitCalls(before + 3)) << "the stream goes on for the other real-play";
  EXPECT_EQ(server_->live().viewers(2, 0), 1u);
  // With `a` already gone this is the last real-play on channel 2, so now the device must lose its
  // viewer; channel 3 keeps its own.
  ASSERT_EQ(NetSdk_StopRealPlay(c), 1);
  EXPECT_TRUE(server_->live().WaitForViewers(2, 0, 0, kWaitMs));
  EXPECT_EQ(server_->live().viewers(3, 0), 1u);
  EXPECT_GT(NetSdk_GetStreamRate(login_, b), 0);
  EXPECT_EQ(NetSdk_StopRealPlay(b), 1);
}

TEST_F(LiveTest, StopFromInsideTheCallbackAndNoCallbackAfterStop) {
  RealDataLog inside;
  // The stop runs on the callback's own thread, so it must not wait for the callback it was called
  // from. A second callback would stop an ended handle and fail here as well.
  inside.SetHook([](int32_t handle) { EXPECT_EQ(NetSdk_StopRealPlay(handle), 1); });
  Start(0, 3, inside);
  // The log counts a call only after its hook returned, so the stop has completed once this wait
  // succeeds.
  ASSERT_TRUE(inside.WaitCalls(1));
  EXPECT_TRUE(server_->live().WaitForViewers(0, 1, 0, kWaitMs));
  EXPECT_EQ(inside.calls(), 1u);

  // Stop from another thread while a callback runs: it returns after that call ended.
  RealDataLog held;
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false, release = false;
  held.SetHook([&](int32_t) {
    std::unique_lock<std::mutex> lock(mutex);
    // Only the first callback is held; one that comes later passes straight through and cannot
    // block the test.
    if (entered) return;
    entered = true;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
  });
  const int32_t handle = Start(1, 0, held);
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::milliseconds(kLiveWaitMs), [&] { return entered; }));
  }
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    EXPECT_EQ(NetSdk_StopRealPlay(handle), 1);
    // The log lowers its running count just before the callback returns, so anything but 0 here
    // means that Stop did not wait for it.
    EXPECT_EQ(held.running(), 0) << "a callback still ran when Stop returned";
    stopped = true;
  });
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  changed.notify_all();
  stopper.join();
  // Taken after Stop returned and compared again once the device has no viewer left, which gives a
  // late callback time to show up.
  const size_t calls = held.calls();
  EXPECT_TRUE(server_->live().WaitForViewers(1, 0, 0, kWaitMs));
  EXPECT_EQ(held.calls(), calls) << "a callback came after Stop returned";
}

TEST_F(LiveTest, ADroppedMediaLinkIsAStreamEvent) {
  RealDataLog log;
  const int32_t handle = Start(1, 0, log);
  ASSERT_TRUE(log.WaitCalls(2));
  // One real-play uses one media link, so exactly one is dropped; the login link stays up.
  EXPECT_EQ(server_->DropMediaLinks(), 1u);
  ASSERT_TRUE(events_.Wait(1));
  const auto event = events_.events().front();
  EXPECT_EQ(event.kind, NETSDK_STREAM_LIVE_LOST);
  EXPECT_EQ(event.handle, handle);
  EXPECT_EQ(event.login, login_);
  // Losing the link does not end the handle: it still has to be stopped, and stopping it succeeds.
  EXPECT_EQ(NetSdk_StopRealPlay(handle), 1);

  // The whole device going away: a stream event for the live stream and a disconnect.
  RealDataLog again;
  const int32_t second = Start(1, 0, again);
  ASSERT_TRUE(again.WaitCalls(1));
  server_->DropLinks();
  // The event log still holds the event of the first loss, so the second one brings the total to 2
  // and is found at the back.
  ASSERT_TRUE(events_.Wait(2));
  EXPECT_EQ(events_.events().back().handle, second);
  ASSERT_TRUE(recorder_.WaitDisconnects(1));
  EXPECT_EQ(recorder_.disconnects().front().login, login_);
}

TEST_F(LiveTest, MalformedMediaPacketsAreRefusedWithALogLine) {
  std::mutex mutex;
  std::vector<std::string> lines;
  // Log lines can come from the SDK's or the device's threads, so the sink and the search below
  // share a lock.
  auto previous = platform::SetLogSink([&](platform::LogLevel /*level*/, const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(line);
  });
  auto logged = [&](const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.find(text) != std::string::npos; });
  };
  RealDataLog log;
  const int32_t handle = Start(0, 4, log);
  ASSERT_TRUE(log.WaitCalls(1));
  // A live data packet without data: refused, the link stays.
  ASSERT_EQ(server_->SendRawOnMediaLinks(devproto::Packet(devproto::cmd::kLiveData).Serialize()), 1u);
  // Three more frames after the refused packet prove that the link survived it, and they make the
  // empty event list below meaningful.
  const size_t before = log.calls();
  ASSERT_TRUE(log.WaitCalls(before + 3));
  EXPECT_TRUE(logged("data refused"));
  EXPECT_TRUE(events_.events().empty());
  // A header announcing more than the size limit: the link is closed.
  devproto::Packet oversized(devproto::cmd::kLiveData);
  std::vector<uint8_t> bytes = oversized.Serialize();
  // Bytes 4 to 6 hold the body length, lowest byte first: 0x00, 0x00, 0x01 gives 1 * 65,536. No
  // such body follows, so the refusal has to come from the header alone.
  bytes[4] = 0x00;
  bytes[5] = 0x00;
  bytes[6] = 0x01;  // 65,536 bytes of body
  ASSERT_EQ(server_->SendRawOnMediaLinks(bytes), 1u);
  ASSERT_TRUE(events_.Wait(1));
  EXPECT_EQ(events_.events().front().handle, handle);
  EXPECT_TRUE(logged("packet refused"));
  // Neither bad packet may reach the callback, where it would be counted as a broken frame.
  EXPECT_EQ(log.broken(), 0u);
  platform::SetLogSink(previous);
}

TEST_F(LiveTest, BadArgumentsAreRefused) {
  struct Case {
    const char* what;
    int32_t login, channel, sdkType, error;
  };
  // Each row has one bad value among otherwise valid ones, so the error can be traced to it. The
  // device's channels run from 0 to 3, which makes 4 the first one past the end.
  const Case cases[] = {
      {"unknown login", login_ + 1, 0, 0, NETSDK_ERR_BAD_HANDLE},
      {"negative channel", login_, -1, 0, NETSDK_ERR_BAD_ARGUMENT},
      {"channel past the device", login_, 4, 0, NETSDK_ERR_BAD_ARGUMENT},
      {"unknown stream type", login_, 0, 5, NETSDK_ERR_BAD_ARGUMENT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NetSdk_StartRealPlay(c.login, c.channel, 0, c.sdkType), 0) << c.what;
    EXPECT_EQ(NetSdk_GetLastError(), c.error) << c.what;
  }
  EXPECT_EQ(NetSdk_StopRealPlay(4711), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_HANDLE);
  EXPECT_EQ(NetSdk_SetRealDataCallback(4711, &RealDataLog::Callback, 0), 0);
  // The rate query reports failure as -1, unlike the calls above, which return 0.
  EXPECT_EQ(NetSdk_GetStreamRate(login_, 4711), -1);
}

TEST_F(LiveTest, AMultiPictureViewShowsTheFirstChannelAndIsReportedAsAView) {
  RealDataLog log;
  const int32_t handle = Start(0, 10, log);
  ASSERT_TRUE(log.WaitCalls(1));
  EXPECT_EQ(log.headers().front().channel, 0);
  server_->DropMediaLinks();
  ASSERT_TRUE(events_.Wait(1));
  // SDK type 10 opens a view, and its loss has an event kind of its own, different from that of a
  // single live channel.
  EXPECT_EQ(events_.events().front().kind, NETSDK_STREAM_VIEW_LOST);
  EXPECT_EQ(NetSdk_StopRealPlay(handle), 1);
}

TEST_F(LiveTest, LogoutEndsTheRealPlays) {
  RealDataLog log;
  const int32_t handle = Start(3, 3, log);
  ASSERT_TRUE(log.WaitCalls(1));
  ASSERT_EQ(NetSdk_Logout(login_), 1);
  // Logout is called with the real-play still running. The count is read after it returns and must
  // not grow while the device lets its viewer go.
  const size_t calls = log.calls();
  EXPECT_TRUE(server_->live().WaitForViewers(3, 1, 0, kWaitMs));
  EXPECT_EQ(log.calls(), calls);
  // Unlike after a dropped media link, the handle is no longer valid here, so stopping it fails.
  EXPECT_EQ(NetSdk_StopRealPlay(handle), 0) << "the handle ended with its login";
}

}  // namespace
}  // namespace tavix::netsdk::test
