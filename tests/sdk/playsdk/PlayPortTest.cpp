// Play ports end to end: H.264 made with libx264, wrapped in device stream frames, pushed
// through the exported operations and checked at the surface and the draw callback.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "sdk/playsdk/PlaySdk.h"
#include "sdk/playsdk/VideoSurface.h"
#include "tests/sdk/playsdk/TestStreams.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::playsdk::test {
namespace play_port_test {
namespace {

// The tests push a generated stream of 40 frames through PlaySdk_InputData, mostly in blocks that
// ignore frame borders, and watch what comes out at a registered surface or a draw callback.
// Decoding runs alongside the test, so results are checked after waiting for a picture count, and
// the exact count then shows that nothing was lost or added. Where playback starts inside the
// stream, the expected first picture is worked out from the frame offsets and headers of the
// stream itself. The fixture shares one encoded stream and closes the ports opened through Open
// after each test.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kFrames = 40;
constexpr int kGop = 10;

class PlayPortTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { stream_ = new TestStream(MakeH264Stream(kFrames, kWidth, kHeight, kGop)); }
  static void TearDownTestSuite() {
    delete stream_;
    stream_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so the tests can index the stream
    // without checking it for emptiness.
    ASSERT_FALSE(stream_->headers.empty()) << kNoEncoder;
  }
  void TearDown() override {
    for (int32_t port : opened_) PlaySdk_CloseStream(port);
  }

  // Opens a port in stream (0) or file (1) mode with the draw log attached.
  int32_t Open(int32_t port, int32_t mode, uint32_t buffer, DrawLog* log) {
    // The mode comes before the open because it is fixed while a port is open.
    EXPECT_EQ(PlaySdk_SetStreamMode(port, mode), 1);
    EXPECT_EQ(PlaySdk_OpenStream(port, nullptr, 0, buffer), 1);
    opened_.push_back(port);
    if (log != nullptr) {
      // The log travels as the callback's user value, a plain address, so it has to stay alive as
      // long as the port may draw.
      EXPECT_EQ(PlaySdk_SetDrawCallback(port, &DrawLog::Callback, reinterpret_cast<intptr_t>(log)), 1);
    }
    return port;
  }

  // Feeds bytes in blocks, waiting for the decoder whenever a block is refused (the
  // local reader's flow control). Returns the number of refusals.
  static int Feed(int32_t port, const uint8_t* data, size_t size, DrawLog& log, size_t block = 4096) {
    int refusals = 0;
    size_t at = 0;
    while (at < size) {
      const uint32_t n = static_cast<uint32_t>(std::min(block, size - at));
      // A block is taken whole or not at all. On 0 the position stays where it is and the same
      // bytes are offered again.
      if (PlaySdk_InputData(port, data + at, n) != 0) {
        at += n;
        continue;
      }
      ++refusals;
      // One more drawn picture is the sign that the decoder has used up data. If blocks can be
      // refused, the port must therefore be playing and drawing into this log, or the wait runs
      // out.
      const size_t seen = log.Count();
      EXPECT_TRUE(log.WaitForCount(seen + 1)) << "the port neither decoded nor accepted";
      // Any failure recorded earlier in the test also ends the loop at the first refusal, so a
      // stuck port does not cost one timeout per attempt.
      if (::testing::Test::HasFailure()) return refusals;
    }
    return refusals;
  }

  static TestStream* stream_;
  std::vector<int32_t> opened_;
};

TestStream* PlayPortTest::stream_ = nullptr;

std::string ReadAll(const std::filesystem::path& path) { return tavix::test::ReadFile(path); }

// Reads four bytes, lowest first, by walking from the highest address down. Bytes 36 E1 00 00 give
// 0xE136 = 57654, the size of a 160 x 120 BMP with 24 bits per pixel: 54 + 57600. The cast keeps a
// negative char such as 0xE1 from setting the upper bits.
uint32_t Le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return v;
}

TEST_F(PlayPortTest, TestStreamKeyFramesCarryParameterSets) {
  for (size_t i = 0; i < stream_->headers.size(); ++i) {
    const bool key = stream_->headers[i].type == 1;
    EXPECT_EQ(key, i % kGop == 0) << i;
    if (!key) continue;
    // The start code has three or four bytes. In 00 00 01 the 1 is at index 2 and the NAL header
    // at 3; in 00 00 00 01 the header is at 4.
    const auto& p = stream_->payloads[i];
    // Annex B start code, then NAL type 7 (SPS).
    size_t at = p[2] == 1 ? 3 : 4;
    // The low five bits of the NAL header hold the type, so a header of 0x67 gives 7.
    EXPECT_EQ(p[at] & 0x1F, 7) << "key frame " << i << " does not start with an SPS";
  }
}

TEST_F(PlayPortTest, LivePortDecodesIntoItsSurface) {
  TestSurface surface;
  const intptr_t window = 0x5101;
  ASSERT_TRUE(RegisterSurface(window, &surface));
  EXPECT_FALSE(RegisterSurface(window, &surface)) << "a handle holds one surface";
  DrawLog log;
  const int32_t port = Open(3, 0, 921600, &log);
  ASSERT_EQ(PlaySdk_Play(port, window), 1);
  Feed(port, stream_->bytes.data(), stream_->bytes.size(), log);
  ASSERT_TRUE(surface.WaitForCount(kFrames));
  const auto pictures = surface.Pictures();
  EXPECT_EQ(pictures.front()->width, kWidth);
  EXPECT_EQ(pictures.front()->height, kHeight);
  EXPECT_EQ(pictures.front()->timestampMs, kStreamStartMs);
  EXPECT_EQ(pictures.back()->frameNumber, static_cast<uint32_t>(kFrames - 1));
  int32_t w = 0, h = 0;
  EXPECT_EQ(PlaySdk_GetPictureSize(port, &w, &h), 1);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  int32_t info[6] = {};
  int32_t written = 0;
  // The answer is six 32-bit values, 24 bytes, and written reports that size.
  ASSERT_EQ(PlaySdk_QueryInfo(port, 3, info, sizeof info, &written), 1);
  EXPECT_EQ(written, 24);
  EXPECT_EQ(info[2], 25) << "frame rate";
  ASSERT_EQ(PlaySdk_QueryInfo(port, 1, info, sizeof info, &written), 1);
  // The last picture, 39 x 40 ms after 12:20:30 local time.
  EXPECT_EQ(info[3], 12);
  // 39 x 40 ms is 1560 ms, so the time is 12:20:31.56 and the seconds read 31, with the fraction
  // dropped.
  EXPECT_EQ(info[4], 20);
  EXPECT_EQ(info[5], 31);
  // 20 bytes are one value short of the 24 needed.
  EXPECT_EQ(PlaySdk_QueryInfo(port, 1, info, 20, &written), 0) << "a short answer buffer is refused";
  // Showing the last picture again hands the same picture to the surface once more.
  ASSERT_EQ(PlaySdk_Ordinal38(port), 1);
  ASSERT_TRUE(surface.WaitForCount(kFrames + 1));
  EXPECT_EQ(surface.Pictures().back(), pictures.back());
  EXPECT_EQ(PlaySdk_Stop(port), 1);
  UnregisterSurface(window);
  // The count is read after Stop, when no buffered pictures may be left.
  EXPECT_EQ(PlaySdk_GetBufferedCount(port, 3), 0u);
}

TEST_F(PlayPortTest, PortJoinedMidStreamStartsAtTheNextKeyFrame) {
  // Start inside frame 3 (a delta frame) and inside frame 10 (the key frame itself).
  for (size_t frame : {3u, 10u}) {
    // Seven bytes in, the data starts with the rest of a broken frame, which the port has to skip.
    // From frame 3 the first whole frame is 4 and the next key frame 10, leaving 30 pictures. From
    // frame 10 the key frame itself is cut, so decoding starts at 20 and leaves 20.
    const size_t start = stream_->offsets[frame] + 7;
    const size_t firstWhole = FirstFrameAtOrAfter(*stream_, start);
    const size_t key = NextKeyFrame(*stream_, firstWhole);
    DrawLog log;
    const int32_t port = Open(static_cast<int32_t>(10 + frame), 0, 921600, &log);
    ASSERT_EQ(PlaySdk_Play(port, 0), 1);
    Feed(port, stream_->bytes.data() + start, stream_->bytes.size() - start, log);
    const size_t expected = stream_->headers.size() - key;
    ASSERT_TRUE(log.WaitForCount(expected));
    const auto ts = log.Timestamps();
    // The wait is met by reaching the count; the equality also catches pictures drawn from the
    // skipped part.
    EXPECT_EQ(ts.size(), expected);
    EXPECT_EQ(ts.front(), stream_->headers[key].timestampMs) << "joined in frame " << frame;
  }
}

TEST_F(PlayPortTest, InputDataRefusesWhenFullAndAcceptsAfterDraining) {
  DrawLog log;
  const uint32_t buffer = 16384;
  const int32_t port = Open(484, 1, buffer, &log);
  ASSERT_EQ(PlaySdk_Play(port, 0), 1);
  // Pausing before the first byte keeps the decoder from draining the buffer, so the refusal below
  // is certain to come from a full buffer.
  ASSERT_EQ(PlaySdk_Pause(port, 1), 1);
  size_t at = 0;
  while (at < stream_->bytes.size() && PlaySdk_InputData(port, stream_->bytes.data() + at, 4096) != 0) at += 4096;
  ASSERT_LT(at, stream_->bytes.size()) << "a paused port never refused";
  // The limit may be passed by the last block accepted: 16384 + 4096 = 20480 bytes at most.
  EXPECT_LE(PlaySdk_GetPendingData(port), buffer + 4096);
  EXPECT_EQ(log.Count(), 0u) << "paused";
  // A refused block leaves the port as it was, so the same offer is refused again and at still
  // points to the first byte not taken.
  EXPECT_EQ(PlaySdk_InputData(port, stream_->bytes.data() + at, 4096), 0) << "still full";
  ASSERT_EQ(PlaySdk_Pause(port, 0), 1);
  // The reader's loop: offer the same block again once the port has decoded something.
  Feed(port, stream_->bytes.data() + at, stream_->bytes.size() - at, log);
  ASSERT_TRUE(log.WaitForCount(kFrames));
  // Exactly 40 pictures show that the refused block was neither dropped nor taken twice.
  EXPECT_EQ(log.Count(), static_cast<size_t>(kFrames)) << "no frame lost to a refusal";
}

TEST_F(PlayPortTest, SnapshotsAreTakenBeforeTheOverlay) {
  TestSurface surface;
  const intptr_t window = 0x5102;
  ASSERT_TRUE(RegisterSurface(window, &surface));
  DrawLog log;
  log.paintWhite = true;
  const int32_t port = Open(20, 0, 921600, &log);
  ASSERT_EQ(PlaySdk_Play(port, window), 1);
  const size_t frames = kGop;
  // The offset of frame 10 is also the number of bytes in frames 0 to 9, the first key frame
  // group.
  Feed(port, stream_->bytes.data(), stream_->offsets[frames], log);
  ASSERT_TRUE(surface.WaitForCount(frames));
  EXPECT_EQ(surface.Pictures().back()->pixels[0], 0xFF) << "the surface shows the overlay";
  const auto dir = tavix::test::MakeTempDir("snap");
  const auto bmp = dir / "a.bmp";
  const auto jpg = dir / "a.jpg";
  ASSERT_EQ(PlaySdk_Snapshot(port, bmp.c_str()), 1);
  ASSERT_EQ(PlaySdk_SnapshotAs(port, jpg.c_str(), 1), 1);
  const std::string b = ReadAll(bmp);
  ASSERT_GE(b.size(), 54u);
  EXPECT_EQ(b.substr(0, 2), "BM");
  // The header's size field at byte 2 has to match the real file length. Width and height follow
  // at 18 and 22, and the positive height means the rows are stored bottom up.
  EXPECT_EQ(Le32(b, 2), b.size());
  EXPECT_EQ(Le32(b, 18), static_cast<uint32_t>(kWidth));
  EXPECT_EQ(Le32(b, 22), static_cast<uint32_t>(kHeight));
  EXPECT_EQ(b[28], 24);
  size_t white = 0;
  // Counts bytes of 0xFF after the header. A picture painted white would consist almost entirely
  // of them, while an ordinary one has some, so the limit is half of the 57600 bytes.
  for (size_t i = 54; i < b.size(); ++i) white += static_cast<uint8_t>(b[i]) == 0xFF;
  EXPECT_LT(white, (b.size() - 54) / 2) << "the snapshot holds the overlay";
  const std::string j = ReadAll(jpg);
  ASSERT_GE(j.size(), 4u);
  // A complete JPEG begins with the marker FF D8 and ends with FF D9, so a file cut short fails at
  // its last two bytes.
  EXPECT_EQ(static_cast<uint8_t>(j[0]), 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(j[1]), 0xD8);
  EXPECT_EQ(static_cast<uint8_t>(j[j.size() - 2]), 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(j[j.size() - 1]), 0xD9);
  const JpegFacts jpeg = DecodeJpeg(j);
  ASSERT_TRUE(jpeg.decoded);
  EXPECT_EQ(jpeg.width, kWidth);
  EXPECT_EQ(jpeg.height, kHeight);
  EXPECT_LT(jpeg.meanLuma, 235) << "the JPEG holds the overlay";
  // A folder that does not exist makes the snapshot fail; the call reports 0.
  EXPECT_EQ(PlaySdk_Snapshot(port, (dir / "no" / "such" / "x.bmp").c_str()), 0);
  EXPECT_EQ(PlaySdk_SnapshotAs(port, (dir / "x.png").c_str(), 7), 0) << "unknown format";
  PlaySdk_Stop(port);
  UnregisterSurface(window);
}

// A draw filter that answers from a switch and notes the ports it was asked about.
struct DrawSwitch {
  // Static so that it can be passed as a plain function pointer; user carries the address of the
  // DrawSwitch. A nonzero answer lets the draw callback run for the picture.
  static int32_t Filter(int32_t port, intptr_t user) {
    auto* self = reinterpret_cast<DrawSwitch*>(user);
    if (port != self->port) self->wrongPort = true;
    ++self->asked;
    return self->draws.load() ? 1 : 0;
  }
  // Not atomic, because it is set before the filter is installed and not changed afterwards. The
  // fields below change while the port may be asking.
  int32_t port = 0;
  std::atomic<bool> draws{false};
  std::atomic<bool> wrongPort{false};
  std::atomic<int> asked{0};
};

TEST_F(PlayPortTest, TheDrawFilterDecidesWhichPicturesTheDrawCallbackGets) {
  TestSurface surface;
  const intptr_t window = 0x5103;
  ASSERT_TRUE(RegisterSurface(window, &surface));
  DrawLog log;
  log.paintWhite = true;
  const int32_t port = Open(21, 0, 921600, &log);
  DrawSwitch filter;
  filter.port = port;
  ASSERT_EQ(PlaySdk_SetDrawFilter(port, &DrawSwitch::Filter, reinterpret_cast<intptr_t>(&filter)), 1);
  ASSERT_EQ(PlaySdk_Play(port, window), 1);
  const size_t frames = kGop;
  Feed(port, stream_->bytes.data(), stream_->offsets[frames], log);
  ASSERT_TRUE(surface.WaitForCount(frames));
  EXPECT_EQ(log.Count(), 0u) << "the callback ran though the filter said it would not draw";
  for (const auto& picture : surface.Pictures()) EXPECT_NE(picture->pixels[0], 0xFF);
  // The filter is asked at least once for each picture, even when its answer is no.
  EXPECT_GE(filter.asked.load(), static_cast<int>(frames));

  // Switched once the first 10 pictures have reached the surface and before more data is fed, so
  // exactly the next 10 go to the callback.
  filter.draws = true;
  Feed(port, stream_->bytes.data() + stream_->offsets[frames], stream_->offsets[2 * frames] - stream_->offsets[frames],
       log);
  ASSERT_TRUE(surface.WaitForCount(2 * frames));
  EXPECT_EQ(log.Count(), frames);
  EXPECT_EQ(surface.Pictures().back()->pixels[0], 0xFF) << "the surface shows the overlay";
  EXPECT_FALSE(filter.wrongPort.load());
  // Without a filter every picture goes to the callback again.
  ASSERT_EQ(PlaySdk_SetDrawFilter(port, nullptr, 0), 1);
  // Port numbers start at 0, so PLAYSDK_MAX_PORTS is the first one out of range.
  EXPECT_EQ(PlaySdk_SetDrawFilter(PLAYSDK_MAX_PORTS, &DrawSwitch::Filter, 0), 0) << "no such port";
  PlaySdk_Stop(port);
  UnregisterSurface(window);
}

TEST_F(PlayPortTest, OnlyAFilePortIndexesItsKeyFrames) {
  // A live port plays for days: an index of its key frames would only grow. Seen through
  // the seek, which answers from the index (the KB asked for when it has none).
  const uint32_t kb = static_cast<uint32_t>(stream_->offsets[25] / 1024);
  size_t keyBefore = 0;
  for (size_t i = 0; i < stream_->headers.size(); ++i) {
    // Keeps the last key frame that starts at or before the byte asked for, which is how the index
    // is expected to answer.
    if (stream_->headers[i].type == 1 && stream_->offsets[i] <= static_cast<size_t>(kb) * 1024) keyBefore = i;
  }
  // If that key frame began in the KB asked for, both modes would give the same number and the
  // test would show nothing.
  ASSERT_NE(stream_->offsets[keyBefore] / 1024, kb) << "the stream has no key frame in an earlier KB";
  const struct {
    int32_t port;
    int32_t mode;
    int32_t answer;
  } cases[] = {{486, 1, static_cast<int32_t>(stream_->offsets[keyBefore] / 1024)}, {487, 0, static_cast<int32_t>(kb)}};
  for (const auto& c : cases) {
    const int32_t port = Open(c.port, c.mode, 1u << 20, nullptr);
    // The whole stream goes in with one call, hence the 1 MiB buffer. The port is never played, so
    // the answer rests on the data fed and not on decoded pictures.
    ASSERT_EQ(PlaySdk_InputData(port, stream_->bytes.data(), static_cast<uint32_t>(stream_->bytes.size())), 1);
    EXPECT_EQ(PlaySdk_SeekKB(port, kb), c.answer) << "mode " << c.mode;
  }
}

TEST_F(PlayPortTest, SnapshotWithoutPictureWritesNothing) {
  // The port is open but has been fed nothing, so there is no picture to save. The refusal must
  // come before a file is created.
  const int32_t port = Open(21, 0, 921600, nullptr);
  const auto path = tavix::test::MakeTempDir("snap") / "none.bmp";
  EXPECT_EQ(PlaySdk_Snapshot(port, path.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PlayPortTest, SeekByKilobytesRestartsAtTheNextKeyFrame) {
  DrawLog log;
  const int32_t port = Open(485, 1, 102400, &log);
  ASSERT_EQ(PlaySdk_Play(port, 0), 1);
  Feed(port, stream_->bytes.data(), stream_->bytes.size(), log);
  ASSERT_TRUE(log.WaitForCount(kFrames));
  // Jump to a KB offset inside the stream: the port reports the indexed key frame before it.
  const uint32_t kb = static_cast<uint32_t>(stream_->offsets[25] / 1024);
  // The KB value was rounded down, so this byte lies up to 1023 bytes before frame 25 and usually
  // inside an earlier frame.
  const size_t byte = static_cast<size_t>(kb) * 1024;
  size_t keyBefore = 0;
  for (size_t i = 0; i < stream_->headers.size(); ++i) {
    if (stream_->headers[i].type == 1 && stream_->offsets[i] <= byte) keyBefore = i;
  }
  EXPECT_EQ(PlaySdk_SeekKB(port, kb), static_cast<int32_t>(stream_->offsets[keyBefore] / 1024));
  // Feeding goes on from the byte asked for and not from the key frame reported, so the port has
  // to wait for the next key frame. If that is frame 30, 10 pictures follow the first 40, and
  // entry 40 of the log is frame 30.
  const size_t key = NextKeyFrame(*stream_, FirstFrameAtOrAfter(*stream_, byte));
  Feed(port, stream_->bytes.data() + byte, stream_->bytes.size() - byte, log);
  const size_t expected = kFrames + (stream_->headers.size() - key);
  ASSERT_TRUE(log.WaitForCount(expected));
  const auto ts = log.Timestamps();
  EXPECT_EQ(ts.size(), expected);
  EXPECT_EQ(ts[kFrames], stream_->headers[key].timestampMs);
}

TEST_F(PlayPortTest, FlushAndRestartResumeAtTheNextKeyFrame) {
  // A remote seek: the port is flushed and data follows from another place of the stream.
  DrawLog log;
  const int32_t port = Open(22, 0, 921600, &log);
  ASSERT_EQ(PlaySdk_Play(port, 0), 1);
  Feed(port, stream_->bytes.data(), stream_->offsets[15] + 9, log);  // ends inside frame 15
  ASSERT_TRUE(log.WaitForCount(15));
  // Drops the data not yet decoded, including the 9 bytes of frame 15. Left in place, they would
  // be joined to the data that follows from elsewhere.
  ASSERT_EQ(PlaySdk_FlushSource(port), 1);
  ASSERT_EQ(PlaySdk_FlushBuffers(port, 3), 1);
  EXPECT_EQ(PlaySdk_GetPendingData(port), 0u);
  // Stop and play again on the way: the port keeps working.
  ASSERT_EQ(PlaySdk_Stop(port), 1);
  ASSERT_EQ(PlaySdk_Play(port, 0), 1);
  const size_t from = stream_->offsets[2];
  Feed(port, stream_->bytes.data() + from, stream_->bytes.size() - from, log);
  // Feeding restarts at frame 2, so frames 2 to 9 lack their key frame and are skipped. Frames 10
  // to 39 give 30 pictures on top of the first 15, 45 in all.
  const size_t expected = 15 + (stream_->headers.size() - kGop);
  ASSERT_TRUE(log.WaitForCount(expected));
  const auto ts = log.Timestamps();
  EXPECT_EQ(ts.size(), expected);
  EXPECT_EQ(ts[15], stream_->headers[kGop].timestampMs) << "the delta frames after the jump are skipped";
}

TEST_F(PlayPortTest, StopFromInsideTheDrawCallbackEndsCallbacks) {
  struct State {
    std::atomic<int> calls{0};
    std::atomic<bool> stopped{false};
    std::atomic<int> late{0};
    int32_t port = 0;
  } state;
  auto callback = [](int32_t port, PlaySdkDrawContext*, intptr_t user) {
    auto* s = reinterpret_cast<State*>(user);
    // The flag is raised after the test's own Stop has returned, so a callback that sees it has
    // come too late.
    if (s->stopped) ++s->late;
    if (++s->calls == 2) PlaySdk_Stop(port);  // must not wait for itself
  };
  state.port = Open(30, 0, 921600, nullptr);
  // The lambda captures nothing and so converts to a plain function pointer; the state reaches it
  // through the user value.
  ASSERT_EQ(PlaySdk_SetDrawCallback(state.port, callback, reinterpret_cast<intptr_t>(&state)), 1);
  ASSERT_EQ(PlaySdk_Play(state.port, 0), 1);
  for (size_t at = 0; at < stream_->bytes.size(); at += 4096) {
    // Feed is not used here: once the callback has stopped the port no more pictures come, and
    // waiting for one after a refusal would time out. The loop just ends.
    if (PlaySdk_InputData(state.port, stream_->bytes.data() + at,
                          static_cast<uint32_t>(std::min<size_t>(4096, stream_->bytes.size() - at))) == 0) {
      break;
    }
  }
  // A second stop from this thread waits for a callback in progress; none may follow it.
  PlaySdk_Stop(state.port);
  state.stopped = true;
  const int calls = state.calls;
  // The test's Stop may arrive before the second picture, so fewer than two calls are fine too.
  EXPECT_LE(calls, 2);
  EXPECT_EQ(PlaySdk_CloseStream(state.port), 1);
  EXPECT_EQ(state.late, 0);
  // The count must not move during or after the close either.
  EXPECT_EQ(state.calls, calls);
}

TEST_F(PlayPortTest, CloseFromInsideTheDrawCallbackDoesNotDeadlock) {
  auto callback = [](int32_t port, PlaySdkDrawContext*, intptr_t) { PlaySdk_CloseStream(port); };
  const int32_t port = Open(31, 0, 921600, nullptr);
  ASSERT_EQ(PlaySdk_SetDrawCallback(port, callback, 0), 1);
  ASSERT_EQ(PlaySdk_Play(port, 0), 1);
  // The result is not checked, because the port may close itself while the call is still under
  // way.
  PlaySdk_InputData(port, stream_->bytes.data(), static_cast<uint32_t>(stream_->offsets[2]));
  // The port closes itself on its first picture; it can then be opened again.
  for (;;) {
    // Opening answers 0 as long as the port is still open, so success here means that the close
    // from the callback has gone through.
    if (PlaySdk_OpenStream(port, nullptr, 0, 1024) == 1) break;
    std::this_thread::yield();
  }
  EXPECT_EQ(PlaySdk_CloseStream(port), 1);
}

TEST_F(PlayPortTest, BadPortsAndArgumentsAreRefused) {
  struct Case {
    const char* name;
    int32_t result;
  };
  uint8_t byte = 0;
  int32_t a = 0, b = 0, c = 0, d = 0;
  PlaySdkRect zero{5, 5, 5, 5};
  // The calls run while the table is built and the loop below only compares their answers. Port 40
  // is not opened in this test.
  const std::vector<Case> cases = {
      {"open -1", PlaySdk_OpenStream(-1, nullptr, 0, 1024)},
      {"open 500", PlaySdk_OpenStream(500, nullptr, 0, 1024)},
      {"mode 500", PlaySdk_SetStreamMode(500, 0)},
      {"input closed", PlaySdk_InputData(40, &byte, 1)},
      {"play closed", PlaySdk_Play(40, 0)},
      {"close closed", PlaySdk_CloseStream(40)},
      {"colour closed", PlaySdk_GetColour(40, 0, &a, &b, &c, &d)},
      {"write closed", PlaySdk_StartFileWrite(40, "/tmp/x.avi", 1)},
      {"query closed", PlaySdk_QueryInfo(40, 3, &a, 24, nullptr)},
  };
  for (const auto& entry : cases) EXPECT_EQ(entry.result, 0) << entry.name;
  const int32_t port = Open(41, 0, 1024, nullptr);
  EXPECT_EQ(PlaySdk_OpenStream(port, nullptr, 0, 1024), 0) << "already open";
  EXPECT_EQ(PlaySdk_SetStreamMode(port, 1), 0) << "mode fixed while open";
  EXPECT_EQ(PlaySdk_InputData(port, nullptr, 10), 0);
  EXPECT_EQ(PlaySdk_InputData(port, &byte, 0), 0);
  EXPECT_EQ(PlaySdk_SetDisplayRegion(port, 0, &zero, 0, 1), 0) << "empty region";
  EXPECT_EQ(PlaySdk_SetDisplayRegion(port, 0, nullptr, 0, 0), 1) << "region off";
  EXPECT_EQ(PlaySdk_GetPictureSize(port, &a, &b), 0) << "nothing decoded yet";
  // 129 is one above the highest value the colour tests use, 128, and is refused. The values read
  // back below are those of the accepted call.
  EXPECT_EQ(PlaySdk_SetColour(port, 0, 129, 64, 64, 64), 0);
  EXPECT_EQ(PlaySdk_SetColour(port, 0, 70, 60, 50, 64), 1);
  ASSERT_EQ(PlaySdk_GetColour(port, 0, &a, &b, &c, &d), 1);
  EXPECT_EQ(a, 70);
  EXPECT_EQ(b, 60);
  EXPECT_EQ(c, 50);
  EXPECT_EQ(d, 64);
  EXPECT_EQ(PlaySdk_StartFileWrite(port, "/no/such/folder/x.avi", 1), 0);
  // The failed start above must not leave a file write behind, so there is nothing to stop.
  EXPECT_EQ(PlaySdk_StopFileWrite(port), 0) << "no file being written";
}

}  // namespace
}  // namespace play_port_test
}  // namespace tavix::playsdk::test
