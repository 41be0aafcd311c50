// Writing a port's video to AVI by stream copy, and the bounded picture queue.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "sdk/playsdk/PlaySdk.h"
#include "sdk/playsdk/VideoSurface.h"
#include "tests/sdk/playsdk/TestStreams.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::playsdk::test {
namespace {

// Feeds a generated H.264 stream to play ports and checks two results: the AVI file a port writes
// and the queue of decoded pictures it keeps for a surface. The AVI tests push bytes in, stop the
// writer and then examine the file, in one case by reading it back with libavformat and ffprobe.
// The queue tests register an IdleSurface under a window number before playing to that window,
// wait for its notifications and then compare the port's counters. The surface is unregistered
// after the port is closed, while it still exists.
constexpr int kWidth = 176;
constexpr int kHeight = 144;
constexpr int kFrames = 30;
// Distance between key frames: with 30 frames they are frames 0, 8, 16 and 24.
constexpr int kGop = 8;

// The defaults describe a file that could not be read; opened becomes true only for a file with
// exactly one stream.
struct AviFacts {
  bool opened = false;
  std::string codec;
  int width = 0;
  int height = 0;
  int packets = 0;
  int keyPackets = 0;
  int decoded = 0;
};

// Opens the file with libavformat and decodes every packet.
AviFacts Inspect(const std::string& path) {
  AviFacts facts;
  AVFormatContext* format = nullptr;
  // On failure libavformat frees the context itself, so the early return has nothing to release.
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return facts;
  if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1) {
    facts.opened = true;
    const AVCodecParameters* par = format->streams[0]->codecpar;
    facts.codec = avcodec_get_name(par->codec_id);
    facts.width = par->width;
    facts.height = par->height;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, par);
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(format, packet) >= 0) {
      ++facts.packets;
      if (packet->flags & AV_PKT_FLAG_KEY) ++facts.keyPackets;
      // One packet need not yield one frame, so the decoder is emptied after each send until it
      // asks for more input.
      avcodec_send_packet(ctx, packet);
      while (avcodec_receive_frame(ctx, frame) >= 0) ++facts.decoded;
      av_packet_unref(packet);
    }
    // A null packet tells the decoder that the stream has ended. Frames it still holds back come
    // out now; without this the decoded count could fall short.
    avcodec_send_packet(ctx, nullptr);
    while (avcodec_receive_frame(ctx, frame) >= 0) ++facts.decoded;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
  }
  avformat_close_input(&format);
  return facts;
}

// ffprobe's verdict on the file.
std::string Probe(const std::string& path) {
  // The text returned here can't equal the expected probe result, so a missing tool fails the test
  // with its explanation.
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) return "ffprobe is not installed; scripts/install-deps.sh installs ffmpeg, which brings it";
  const std::string command = "ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '" + path + "' 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    const int status = pclose(pipe);
    // The prefix makes the comparison fail even if ffprobe printed the right values before its
    // error.
    if (status != 0) out = "failed: " + out;
  }
  return out;
}

class ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stream_ = MakeH264Stream(kFrames, kWidth, kHeight, kGop);
    // A fatal failure in SetUp keeps the test body from running, so the tests can index the
    // stream's offsets.
    ASSERT_FALSE(stream_.headers.empty()) << kNoEncoder;
  }
  TestStream stream_;
};

TEST_F(ConversionTest, WindowlessFilePortWritesAnAviThatPlayersOpen) {
  // A recording file that starts inside frame 2: the AVI starts at the next key frame.
  const size_t start = stream_.offsets[2] + 5;
  // The first whole frame after the cut is 3, and the next key frame is 8.
  const size_t key = NextKeyFrame(stream_, FirstFrameAtOrAfter(stream_, start));
  const auto path = (tavix::test::MakeTempDir("avi") / "out.avi").string();
  const int32_t port = 490;
  DrawLog log;
  ASSERT_EQ(PlaySdk_SetStreamMode(port, 1), 1);
  ASSERT_EQ(PlaySdk_OpenStream(port, nullptr, 0, 102400), 1);
  ASSERT_EQ(PlaySdk_SetDrawCallback(port, &DrawLog::Callback, reinterpret_cast<intptr_t>(&log)), 1);
  ASSERT_EQ(PlaySdk_StartFileWrite(port, path.c_str(), 1), 1);
  ASSERT_TRUE(std::filesystem::exists(path)) << "the file is created at the start";
  ASSERT_EQ(PlaySdk_Play(port, 0), 1);
  size_t at = start;
  while (at < stream_.bytes.size()) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(4096, stream_.bytes.size() - at));
    // A return of 0 means the chunk was not taken. The position stays put, and the same bytes are
    // offered again after another draw callback shows that the port has moved on.
    if (PlaySdk_InputData(port, stream_.bytes.data() + at, n) != 0) {
      at += n;
    } else {
      ASSERT_TRUE(log.WaitForCount(log.Count() + 1));
    }
  }
  // The writer is stopped before the file is inspected, so that the file is complete.
  ASSERT_EQ(PlaySdk_StopFileWrite(port), 1);
  ASSERT_EQ(PlaySdk_CloseStream(port), 1);

  const AviFacts facts = Inspect(path);
  ASSERT_TRUE(facts.opened);
  EXPECT_EQ(facts.codec, "h264");
  EXPECT_EQ(facts.width, kWidth);
  EXPECT_EQ(facts.height, kHeight);
  const int expected = static_cast<int>(stream_.headers.size() - key);
  EXPECT_EQ(facts.packets, expected);
  // Division rounded up: frames 8 to 29 are 22 packets, and (22 + 7) / 8 gives 3 key frames.
  EXPECT_EQ(facts.keyPackets, (expected + kGop - 1) / kGop);
  EXPECT_EQ(facts.decoded, expected) << "every copied frame decodes";
  EXPECT_EQ(Probe(path), "h264," + std::to_string(kWidth) + "," + std::to_string(kHeight) + "\n");
}

TEST_F(ConversionTest, StoppingBeforeAnyKeyFrameLeavesAnEmptyFile) {
  const auto path = (tavix::test::MakeTempDir("avi") / "empty.avi").string();
  const int32_t port = 491;
  ASSERT_EQ(PlaySdk_SetStreamMode(port, 1), 1);
  ASSERT_EQ(PlaySdk_OpenStream(port, nullptr, 0, 102400), 1);
  ASSERT_EQ(PlaySdk_StartFileWrite(port, path.c_str(), 1), 1);
  // Delta frames only.
  ASSERT_EQ(PlaySdk_InputData(port, stream_.bytes.data() + stream_.offsets[1],
                              static_cast<uint32_t>(stream_.offsets[kGop] - stream_.offsets[1])),
            1);
  EXPECT_EQ(PlaySdk_StopFileWrite(port), 1);
  // The file exists from the start of writing, but not even an AVI header goes in before a key
  // frame.
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  EXPECT_EQ(PlaySdk_CloseStream(port), 1);
}

// Counts notifications and never takes a picture.
class IdleSurface : public VideoSurface {
 public:
  // TakeFrame is not called here, so pictures leave the queue only when the port drops them.
  void FrameReady(int32_t) override {
    std::lock_guard lock(mutex_);
    ++ready_;
    changed_.notify_all();
  }
  bool WaitForCount(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return ready_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t ready_ = 0;
};

TEST_F(ConversionTest, FullPictureQueueDropsTheOldestAndCountsThem) {
  struct Case {
    int fluency;
    size_t kept;
  };
  // Fluency sets the queue length, held between 1 and 6: 0 keeps one picture and 9 keeps six. With
  // fluency 3, 30 pictures leave 27 dropped.
  const std::vector<Case> cases = {{0, 1}, {3, 3}, {6, 6}, {9, 6}};
  for (const auto& c : cases) {
    IdleSurface surface;
    // The number only serves as a key to find the surface; it must not be 0, which plays without a
    // window.
    const intptr_t window = 0x6100 + c.fluency;
    ASSERT_TRUE(RegisterSurface(window, &surface));
    DrawLog log;
    const int32_t port = 60;
    ASSERT_EQ(PlaySdk_SetStreamMode(port, 0), 1);
    ASSERT_EQ(PlaySdk_OpenStream(port, nullptr, 0, 921600), 1);
    ASSERT_EQ(PlaySdk_SetDrawCallback(port, &DrawLog::Callback, reinterpret_cast<intptr_t>(&log)), 1);
    ASSERT_EQ(PlaySdk_SetFluency(port, c.fluency), 1);
    const PlaySdkRect zoom{10, 20, 90, 80};
    ASSERT_EQ(PlaySdk_SetDisplayRegion(port, 0, &zoom, window, 1), 1);
    ASSERT_EQ(PlaySdk_Play(port, window), 1);
    ASSERT_EQ(PlaySdk_InputData(port, stream_.bytes.data(), static_cast<uint32_t>(stream_.bytes.size())), 1);
    // Waiting for all 30 notifications makes sure that the last picture has been queued before the
    // drops are counted.
    ASSERT_TRUE(surface.WaitForCount(kFrames));
    PlaySdk_Stop(port);
    // The queue kept the newest pictures; every older one was dropped and counted.
    EXPECT_EQ(PlaySdk_GetDroppedCount(port), kFrames - c.kept) << "fluency " << c.fluency;
    EXPECT_EQ(PlaySdk_CloseStream(port), 1);
    UnregisterSurface(window);
  }
}

TEST_F(ConversionTest, QueuedPicturesCarryTheDisplayRegion) {
  IdleSurface surface;
  const intptr_t window = 0x6200;
  ASSERT_TRUE(RegisterSurface(window, &surface));
  DrawLog log;
  const int32_t port = 61;
  ASSERT_EQ(PlaySdk_OpenStream(port, nullptr, 0, 921600), 1);
  ASSERT_EQ(PlaySdk_SetDrawCallback(port, &DrawLog::Callback, reinterpret_cast<intptr_t>(&log)), 1);
  const PlaySdkRect zoom{10, 20, 90, 80};
  ASSERT_EQ(PlaySdk_SetDisplayRegion(port, 0, &zoom, window, 1), 1);
  ASSERT_EQ(PlaySdk_Play(port, window), 1);
  // The bytes before offset kGop are frames 0 to 7, so eight pictures are made.
  ASSERT_EQ(PlaySdk_InputData(port, stream_.bytes.data(), static_cast<uint32_t>(stream_.offsets[kGop])), 1);
  ASSERT_TRUE(surface.WaitForCount(kGop));
  // No fluency was set, so three is the queue's length by default; the other five pictures were
  // dropped.
  EXPECT_EQ(PlaySdk_GetBufferedCount(port, 3), 3u);
  // Taking a picture removes it from the queue, which is why the count below falls from 3 to 2.
  auto picture = TakeFrame(port);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->regionEnabled);
  EXPECT_EQ(picture->region.left, 10);
  EXPECT_EQ(picture->region.bottom, 80);
  EXPECT_EQ(PlaySdk_GetBufferedCount(port, 3), 2u);
  EXPECT_EQ(PlaySdk_CloseStream(port), 1);
  UnregisterSurface(window);
}

}  // namespace
}  // namespace tavix::playsdk::test
