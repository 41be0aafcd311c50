// Live video in the main windows against simulated devices: shared streams, stream keys,
// extra streams and multi-picture views, alarm requests and their mark on the picture,
// bit rates, PTZ and the logout of a device with everything that shows it.
#include <algorithm>

#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "tests/support/LiveCoreFixture.h"

namespace tavix {
namespace {

using test::LiveSdkCalls;
using test::Message;
using Strings = std::vector<std::string>;

// The tests build a core, log simulated devices in and drive the main windows through opens,
// closes, PTZ commands and logouts. Results are read from several sides: the window table through
// Window, the SDK requests through LiveSdkCalls::Take, the posted messages through Delivered, and
// the viewers that the device counts. Take and Delivered hand over what has gathered since their
// last call, so a call to them whose result is dropped clears the ground for the next check.
// Pictures and requests travel on other threads, so checks on them wait up to a limit.
constexpr int kLiveWaitMs = 10000;

class LiveVideoTest : public test::LiveCoreFixture {};

TEST_F(LiveVideoTest, WindowsOfOneChannelShareItsStreamAndTheLastCloseStopsIt) {
  MakeCore();
  devsim::DeviceServer& dev = StartDevice(4);
  AddLoggedIn(dev, 1001);
  const intptr_t a = Surface(0);
  const intptr_t b = Surface(1);
  ASSERT_EQ(core_->OpenVideo(1001, 2, 0, a, nullptr, 0), 0);
  ASSERT_EQ(core_->OpenVideo(1001, 2, 1, b, nullptr, 0), 0);
  // One start for two windows: the second open joins the connection the first one made, so the
  // device counts a single viewer while both surfaces get pictures.
  EXPECT_EQ(LiveSdkCalls::Take(), (Strings{"start 2 0"}));
  EXPECT_TRUE(SurfaceOf(a).WaitForFrames(2));
  EXPECT_TRUE(SurfaceOf(b).WaitForFrames(2));
  EXPECT_EQ(dev.live().viewers(2, 0), 1u);
  const VideoWndInfo first = Window(0);
  const VideoWndInfo second = Window(1);
  EXPECT_EQ(first.pictures[0].kind, kPictureLive);
  EXPECT_EQ(first.pictures[0].port, 0);
  // The port belongs to the window and the play handle to the shared stream. That split lets one
  // window close its port while the other goes on decoding.
  EXPECT_EQ(second.pictures[0].port, 1);
  EXPECT_NE(first.pictures[0].realPlayHandle, 0);
  EXPECT_EQ(second.pictures[0].realPlayHandle, first.pictures[0].realPlayHandle);
  // The key is device * 10000 + channel, here 1001 * 10000 + 2 = 10010002, and the last number is
  // 1 for open and 0 for closed. The joining window adds no second message.
  EXPECT_EQ(OfKind(Delivered(), platform::WM_STREAM_STATE), (std::vector<Message>{{platform::WM_STREAM_STATE, 10010002, 1}}));

  // Window 1 still uses the stream, so this close gives back port 0 but sends no stop and
  // announces nothing.
  ASSERT_EQ(core_->CloseVideo(0, -1, 0), 0);
  EXPECT_TRUE(OfKind(Delivered(), platform::WM_STREAM_STATE).empty());
  EXPECT_TRUE(LiveSdkCalls::Take().empty());
  EXPECT_EQ(Window(0).pictures[0].port, -1);
  EXPECT_FALSE(core_->PlayPorts().IsPortInUse(0));

  ASSERT_EQ(core_->CloseVideo(1, -1, 0), 0);
  EXPECT_EQ(OfKind(Delivered(), platform::WM_STREAM_STATE), (std::vector<Message>{{platform::WM_STREAM_STATE, 10010002, 0}}));
  EXPECT_EQ(LiveSdkCalls::Take(), (Strings{"stop"}));
  // The device notices the stop on its own threads, so its viewer count is awaited, while the
  // core's own connection count can be read at once.
  EXPECT_TRUE(dev.live().WaitForViewers(2, 0, 0, kLiveWaitMs));
  EXPECT_EQ(core_->RealPlayShare().ConnectionCount(), 0u);
  const int32_t again = core_->PlayPorts().OpenStreamPort(0, 0);
  EXPECT_EQ(again, 0);  // the pool hands out port 0 again
  // The test opened this port directly and no window owns it, so it has to close it itself.
  core_->PlayPorts().ClosePort(again);
}

TEST_F(LiveVideoTest, MultiPictureViewIsKeyedPointerSizedAndBlocksAnotherView) {
  MakeCore();
  devsim::DeviceServer& dev = StartDevice(4);
  AddLoggedIn(dev, 2148);
  ASSERT_EQ(core_->OpenVideo(2148, 16000, 0, Surface(0), nullptr, 0), 0);
  // Channel 16000 is not sent to the device as a channel: the request names channel 0, and the
  // second number, 10, sets the view apart from the 0 of a main stream.
  EXPECT_EQ(LiveSdkCalls::Take(), (Strings{"start 0 10"}));
  EXPECT_TRUE(dev.live().WaitForViewers(0, 0, 1, kLiveWaitMs));  // the device shows the view of channel 0
  EXPECT_EQ(Window(0).pictures[0].kind, kPictureMultiView);
  // Views use a factor of 1000000 instead of 10000: 2148 * 1000000 + 16000 = 2148016000, just
  // above INT32_MAX at 2147483647. Device 2147 would still fit, so a key cut to 32 bits anywhere
  // on its way shows up with this id.
  const intptr_t key = intptr_t{2148} * 1000000 + 16000;  // beyond 32 bits
  ASSERT_GT(key, intptr_t{INT32_MAX});
  EXPECT_EQ(OfKind(Delivered(), platform::WM_STREAM_STATE), (std::vector<Message>{{platform::WM_STREAM_STATE, key, 1}}));
  EXPECT_EQ(CClientCore::StreamKey(2148, 16000), key);

  // Another view on that login fails before any request.
  EXPECT_EQ(core_->OpenVideo(2148, 4000, 1, Surface(1), nullptr, 0), -204);
  EXPECT_TRUE(LiveSdkCalls::Take().empty());
  // The refused window gets the same state, 256, that a logout posts for the windows it empties,
  // and there is no stream message because no stream changed.
  EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_VIDEO_STATE, 1, 256}}));
  EXPECT_EQ(Window(1).pictures[0].port, -1);
  // Window 0 holds port 0, so port 1 is the one a half-done open would have left behind.
  EXPECT_FALSE(core_->PlayPorts().IsPortInUse(1));

  ASSERT_EQ(core_->CloseVideo(0, -1, 0), 0);
  EXPECT_EQ(OfKind(Delivered(), platform::WM_STREAM_STATE), (std::vector<Message>{{platform::WM_STREAM_STATE, key, 0}}));
}

TEST_F(LiveVideoTest, ExtraStreamsFollowTheCapabilityAndTheStreamThatRuns) {
  MakeCore();
  devsim::DeviceServer& plain = StartDevice(4);
  devsim::DeviceServer& both = StartDevice(4);
  devsim::DeviceServer& first = StartDevice(4);
  // The last argument is the capability. By the table below, 0 offers no extra stream, 2 offers
  // type 1, and 6 = 2 + 4 offers types 1 and 2.
  AddLoggedIn(plain, 1001, 0);
  AddLoggedIn(both, 1002, 6);
  AddLoggedIn(first, 1003, 2);
  struct Case {
    int device;
    int asked;
    // 0 when the asked stream runs, 201 when the main stream runs in its place. With 201 the
    // window does show video and has to be closed like any other.
    int result;
    // The channel, then the request's stream number: 0 for the main stream, 3 for extra stream 1
    // and 4 for extra stream 2. It differs from the type kept in the picture, which is 0, 1 or 2.
    std::string call;
    int running;  // the stream type the picture shows
  } cases[] = {
      {1001, 1, 201, "start 1 0", 0},
      {1001, 2, 201, "start 1 0", 0},
      {1002, 1, 0, "start 1 3", 1},
      {1002, 2, 0, "start 1 4", 2},
      {1003, 2, 201, "start 1 0", 0},
      {1003, 1, 0, "start 1 3", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.device) + " type " + std::to_string(c.asked));
    EXPECT_EQ(core_->OpenVideo(c.device, 1, 0, Surface(0), nullptr, c.asked), c.result);
    EXPECT_EQ(LiveSdkCalls::Take(), (Strings{c.call}));
    EXPECT_EQ(Window(0).pictures[0].streamType, c.running);
    ASSERT_EQ(core_->CloseVideo(0, -1, 0), 0);
    // Drops the stop of this case, so that the next one finds just its own start.
    LiveSdkCalls::Take();
  }

  // A second window asking extra stream 1 of a channel whose main stream runs joins it.
  ASSERT_EQ(core_->OpenVideo(1002, 3, 0, Surface(0), nullptr, 0), 0);
  // Device 1002 does offer this extra stream, but the stream that already runs for the channel
  // decides: the result is 201, no second start goes out and the picture reports type 0.
  EXPECT_EQ(core_->OpenVideo(1002, 3, 1, Surface(1), nullptr, 1), 201);
  EXPECT_EQ(LiveSdkCalls::Take(), (Strings{"start 3 0"}));
  EXPECT_EQ(Window(1).pictures[0].streamType, 0);
  EXPECT_EQ(both.live().viewers(3, 1), 0u);
}

TEST_F(LiveVideoTest, AlarmRequestSavesThePicturesMarksThePictureAndHoldsTheWindow) {
  // The device's threads read the clock until the fixture stops them, after this body:
  // it must outlive them, so it is not on this body's stack.
  static platform::ManualClock clock((int64_t{1} << 32) + 1234, platform::WallMs());
  // The clock source is shared by the whole process, so the previous one is kept for putting back.
  // The manual clock goes in before the core is made, and the alarm open below takes its tick from
  // it.
  platform::IClockSource* previous = platform::SetClockSource(&clock);
  MakeCore();
  devsim::DeviceServer& dev = StartDevice(4);
  AddLoggedIn(dev, 1001);
  const intptr_t surface = Surface(3);
  ASSERT_EQ(core_->OpenVideo(1001, 0, 3, surface, nullptr, 0), 0);
  // Clears the messages of the first open, so that the counts below belong to the alarm request
  // alone.
  Delivered();

  AlarmLinkAction action;
  action[AlarmLinkAction::kDevice] = 1001;
  action[AlarmLinkAction::kChannel] = 1;
  action[AlarmLinkAction::kResumeTask] = 1;
  action[AlarmLinkAction::kView] = 1;
  action[AlarmLinkAction::kAlarmDevice] = 1001;
  // The channel to show is 1 and the channel that raised the alarm is 2. With different values, a
  // mix-up of the two would show in the channel checks below.
  action[AlarmLinkAction::kAlarmChannel] = 2;
  action[AlarmLinkAction::kAlarmType] = 3;
  const int opened = core_->OpenVideo(1001, 1, 3, surface, &action, 0);
  // The clock goes back before the result is asserted, because a failed ASSERT leaves the test
  // body at once.
  platform::SetClockSource(previous);
  ASSERT_EQ(opened, 0);
  const VideoWndInfo window = Window(3);
  EXPECT_EQ(window.alarmFlag, 1);
  EXPECT_EQ(window.pictures[0].channel, 1);
  EXPECT_EQ(window.savedPictureCount, 1);
  // The saved picture is what the window showed before the alarm, channel 0, while pictures[0]
  // already holds the linked channel 1.
  EXPECT_EQ(window.savedPictures[0].channel, 0);
  EXPECT_EQ(window.savedPictures[0].deviceId, 1001);
  // The clock stood at 4294967296 + 1234 = 4294968530 ms; taking off the 2^32 that does not fit
  // leaves 1234.
  EXPECT_EQ(window.alarmAction[AlarmLinkAction::kTick], 1234);  // the low bits of the 64-bit clock
  const std::vector<Message> delivered = Delivered();
  EXPECT_EQ(CountOf(delivered, {platform::WM_VIDEO_STATE, 3, 0}), 1u);
  // No other window shows channel 0, so replacing its picture ends that stream and announces it,
  // next to the opening of channel 1.
  EXPECT_EQ(CountOf(delivered, {platform::WM_STREAM_STATE, 10010000, 0}), 1u);
  EXPECT_EQ(CountOf(delivered, {platform::WM_STREAM_STATE, 10010001, 1}), 1u);

  // The alarm mark is drawn on the window's decoded pictures.
  const int32_t port = window.pictures[0].port;
  EXPECT_EQ(core_->IsAlarmMarkedPort(port), 1);
  EXPECT_EQ(core_->IsAlarmMarkedPort(port + 1), 0);
  // The drawing callbacks are static and receive the core as an integer, so the test passes the
  // same value that they turn back into a pointer.
  const intptr_t user = reinterpret_cast<intptr_t>(core_.get());
  EXPECT_EQ(CClientCore::DrawsOnPort(port, user), 1) << "the play port hands the marked port's pictures over";
  EXPECT_EQ(CClientCore::DrawsOnPort(port + 1, user), 0);
  // Counting on from the present total makes the check below look at a picture shown after the
  // mark was set, not at one left from before.
  const size_t seen = SurfaceOf(surface).Frames();
  ASSERT_TRUE(SurfaceOf(surface).WaitForFrames(seen + 2));
  auto frame = SurfaceOf(surface).LastFrame();
  ASSERT_TRUE(frame);
  // Row 5 + 10 = 15 and column 5 + 2 = 7, at four bytes per pixel: offset 15 * stride + 28. The
  // bytes lie in the order blue, green, red, so index 2 is red and index 1 is green.
  const uint8_t* icon = frame->pixels.data() + static_cast<size_t>(5 + 10) * static_cast<size_t>(frame->stride) + (5 + 2) * 4;
  EXPECT_EQ(icon[2], 0xE0);  // red of the disc
  EXPECT_EQ(icon[1], 0x20);

  // An ordinary request for another channel is refused while the alarm video holds it.
  EXPECT_EQ(core_->OpenVideo(1001, 2, 3, surface, nullptr, 0), -201);
  // A refusal leaves the running picture as it was.
  EXPECT_EQ(Window(3).pictures[0].channel, 1);
  // One for the channel shown takes the window back from the alarm.
  EXPECT_EQ(core_->OpenVideo(1001, 1, 3, surface, nullptr, 0), 0);
  EXPECT_EQ(Window(3).alarmFlag, 0);
  // The mark on the port goes with the window's alarm flag; once the flag is cleared, the play
  // port no longer hands over pictures for drawing either.
  EXPECT_EQ(core_->IsAlarmMarkedPort(port), 0);
  EXPECT_EQ(CClientCore::DrawsOnPort(port, user), 0);
}

TEST_F(LiveVideoTest, AlarmMarkIsDrawnOnlyOnMarkedPorts) {
  MakeCore();
  // All bytes start at zero, so a single drawn byte would be found.
  std::vector<uint8_t> pixels(64 * 48 * 4, 0);
  PlaySdkDrawContext dc{pixels.data(), 64, 48, 64 * 4, 0, 0};
  // No window has been opened, so port 7 carries no mark and the callback has to leave the picture
  // untouched.
  CClientCore::OnDrawPicture(7, &dc, reinterpret_cast<intptr_t>(core_.get()));
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v == 0; }));
  CClientCore::OnDrawPicture(7, nullptr, reinterpret_cast<intptr_t>(core_.get()));  // no picture: nothing
  EXPECT_EQ(CClientCore::DrawsOnPort(7, reinterpret_cast<intptr_t>(core_.get())), 0);
  // A user value of 0 stands for no core and is answered with 0 instead of being followed as a
  // pointer.
  EXPECT_EQ(CClientCore::DrawsOnPort(7, 0), 0);
}

TEST_F(LiveVideoTest, BitRatesAskOncePerSharedStream) {
  MakeCore();
  devsim::DeviceServer& dev = StartDevice(4);
  AddLoggedIn(dev, 1001);
  ASSERT_EQ(core_->OpenVideo(1001, 0, 0, Surface(0), nullptr, 0), 0);
  ASSERT_EQ(core_->OpenVideo(1001, 0, 1, Surface(1), nullptr, 0), 0);
  // Three windows but two streams: windows 0 and 1 share channel 0, window 2 has channel 1.
  ASSERT_EQ(core_->OpenVideo(1001, 1, 2, Surface(2), nullptr, 0), 0);
  LiveSdkCalls::Take();
  std::vector<int32_t> rates;
  ASSERT_EQ(core_->GetWindowBitRates(rates), 0);
  // The list has one entry per window of the table, with -1 where nothing is shown. A rate of 0 is
  // a valid answer for a window with video.
  ASSERT_EQ(rates.size(), 36u);
  EXPECT_EQ(rates[0], rates[1]);
  EXPECT_GE(rates[0], 0);
  EXPECT_GE(rates[2], 0);
  for (size_t i = 3; i < rates.size(); ++i) EXPECT_EQ(rates[i], -1) << i;
  const Strings calls = LiveSdkCalls::Take();
  // One question per stream: windows 0 and 1 get the same answer from a single call, and the two
  // calls differ because they ask about different streams.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0], calls[1]);
}

TEST_F(LiveVideoTest, PtzStopsTheContinuousCommandFirst) {
  MakeCore();
  devsim::DeviceServer& dev = StartDevice(4);
  AddLoggedIn(dev, 1001);
  ASSERT_EQ(core_->OpenVideo(1001, 2, 0, Surface(0), nullptr, 0), 0);
  LiveSdkCalls::Take();
  EXPECT_EQ(core_->PtzControl(0, 43, 1, 2, 3, 0), 1);
  EXPECT_EQ(core_->PtzControl(0, 21, 4, 0, 0, 0), 1);
  // Command 43 keeps running until it is ended, so 44 goes out before 21 may start. The order
  // matters: sent later, the stop would reach the device after the new command.
  EXPECT_EQ(LiveSdkCalls::Take(), (Strings{"ptz 2 43 1 2 3 0", "ptz 2 44 0 0 0 0", "ptz 2 21 4 0 0 0"}));
  // pauses_ records the waits that the core asks for and, unlike Take, keeps growing: 100 here,
  // then 300 more after the close.
  EXPECT_EQ(pauses_, (std::vector<int>{100}));
  // Closing the picture stops the command that runs.
  ASSERT_EQ(core_->CloseVideo(0, -1, 0), 0);
  const Strings calls = LiveSdkCalls::Take();
  ASSERT_FALSE(calls.empty());
  // Command 21 is ended by repeating it with the last number set to 1, where 43 needed a command
  // of its own. It comes first in the list, ahead of whatever the close sends for the stream.
  EXPECT_EQ(calls.front(), "ptz 2 21 0 0 0 1");
  EXPECT_EQ(pauses_, (std::vector<int>{100, 300}));
  EXPECT_EQ(core_->PtzControl(0, 21, 0, 0, 0, 0), 1);  // nothing to send in an empty window
  // PtzControl answers 1 for success and 0 for a bad window, the reverse of the calls that return
  // 0 when all went well.
  EXPECT_EQ(core_->PtzControl(99, 21, 0, 0, 0, 0), 0);
  EXPECT_TRUE(LiveSdkCalls::Take().empty());
}

TEST_F(LiveVideoTest, LogoutClosesEveryPictureOfTheDeviceThenLogsItOut) {
  MakeCore();
  devsim::DeviceServer& gone = StartDevice(4);
  devsim::DeviceServer& stays = StartDevice(4);
  AddLoggedIn(gone, 1001);
  AddLoggedIn(stays, 1002);
  ASSERT_EQ(core_->OpenVideo(1001, 0, 0, Surface(0), nullptr, 0), 0);
  ASSERT_EQ(core_->OpenVideo(1001, 1, 1, Surface(1), nullptr, 0), 0);
  ASSERT_EQ(core_->OpenVideo(1001, 0, 2, Surface(2), nullptr, 0), 0);
  ASSERT_EQ(core_->OpenVideo(1002, 0, 3, Surface(3), nullptr, 0), 0);
  // Wait until the device has seen channel 1 start; otherwise that request could still land in the
  // trace after it was cleared.
  ASSERT_TRUE(gone.live().WaitForViewers(1, 0, 1, kLiveWaitMs));
  gone.ClearTrace();
  Delivered();

  EXPECT_EQ(core_->LogoutDevice(1001, 0), 0);
  ASSERT_TRUE(gone.WaitForTrace("logout", kLiveWaitMs));
  // Two stop requests for three windows, because windows 0 and 2 share channel 0.
  EXPECT_EQ(gone.trace(), (Strings{"request 17", "request 17", "logout"}));  // both streams stopped first
  EXPECT_EQ(gone.live().viewers(0, 0), 0u);
  EXPECT_EQ(gone.live().viewers(1, 0), 0u);
  const std::vector<Message> delivered = Delivered();
  // Windows are emptied in index order, and a stream's end is posted just before the state of the
  // window that ended it. Closing window 0 ends nothing, as window 2 still shows channel 0, so the
  // key 10010000 comes with window 2. The login state follows last.
  const std::vector<Message> expected = {
      {platform::WM_VIDEO_STATE, 0, 256},           {platform::WM_STREAM_STATE, 10010001, 0},
      {platform::WM_VIDEO_STATE, 1, 256},           {platform::WM_STREAM_STATE, 10010000, 0},
      {platform::WM_VIDEO_STATE, 2, 256},           {platform::WM_DEVICE_LOGIN_STATE, 1001, 0}};
  std::vector<Message> seen;
  // Messages outside the expected set are passed over, but a repeated or misplaced expected one
  // still breaks the comparison.
  for (const Message& m : delivered) {
    if (std::find(expected.begin(), expected.end(), m) != expected.end()) seen.push_back(m);
  }
  EXPECT_EQ(seen, expected);
  // Each binding holds window, picture, device, channel and stream type, which is what a later
  // login needs to bring the video back. Window 3 belongs to the other device and is absent.
  EXPECT_EQ(core_->WindowBindings(), (std::vector<MonitorWndItem>{{0, 0, 1001, 0, 0}, {1, 0, 1001, 1, 0}, {2, 0, 1001, 0, 0}}));
  EXPECT_EQ(core_->GetDevice(1001).loggedIn, 0);
  EXPECT_EQ(Window(3).pictures[0].deviceId, 1002);
  EXPECT_TRUE(stays.live().WaitForViewers(0, 0, 1, kLiveWaitMs));  // the other device's stream plays on

  // Logged out by its shut-down, the bindings are kept as they are.
  ASSERT_EQ(core_->OpenVideo(1002, 1, 4, Surface(4), nullptr, 0), 0);
  EXPECT_EQ(core_->DeviceOperation(1002, 1, 0), 0);
  // Windows 3 and 4 were showing device 1002, yet the count stays at the three bindings of the
  // first logout.
  EXPECT_EQ(core_->WindowBindings().size(), 3u);
  EXPECT_EQ(Window(3).pictures[0].kind, kPictureEmpty);
  EXPECT_EQ(Window(4).pictures[0].kind, kPictureEmpty);
  EXPECT_TRUE(stays.live().WaitForViewers(0, 0, 0, kLiveWaitMs));
}

}  // namespace
}  // namespace tavix
