// PC pictures, raw pictures through the relay, and the software scaler.
#include <atomic>
#include <chrono>
#include <cstring>
#include <numeric>
#include <thread>

// The scaler is internal to the library: its source is compiled in here.
#include "libs/qbx/QbxScaler.cpp"  // NOLINT
#include "sim/devsim/SyntheticVideo.h"
#include "tests/libs/qbx/QbxFixture.h"
#include "tests/support/Artefacts.h"

namespace tavix::qbx::test {
namespace {

class QbxPictures : public QbxLayer {
 protected:
  void SetUp() override {
    QbxLayer::SetUp();
    UseBoard(kOneBoard);
    ASSERT_EQ(Start(1), 0);
  }
  void Feed(int frames, uint32_t stepMs = 40) {
    if (!video) video = devsim::SyntheticVideo::Create({"Preview", 0, 1, 352, 288, 25, 25, 0});
    for (int i = 0; i < frames; ++i) {
      devsim::SyntheticFrame frame;
      ASSERT_TRUE(video->Encode(t0 + (sent++) * 40, &frame));
      VideoPacket packet{};
      packet.size = QBX_VIDEO_PACKET_SIZE;
      packet.kind = QBX_KIND_STREAM;
      packet.plane[0] = frame.bytes.data();
      packet.planeBytes[0] = static_cast<uint32_t>(frame.bytes.size());
      ASSERT_EQ(QbxPlaySendVideoPacket2(1, 1, &packet, nullptr), 0);
      for (uint32_t ms = 0; ms < stepMs; ms += 10) StepTick();
      TmSim_Settle(2000);
    }
  }
  // Counts the channel clock's passes from here (the board clock stands until stepped).
  void CountTicks() {
    ticks_ = 0;
    ASSERT_EQ(QbxPlayRegisterCallback(1, 1, &QbxPictures::OnTick, this, 0), 0);
  }
  static int OnTick(int, int, void* user) {
    static_cast<QbxPictures*>(user)->ticks_.fetch_add(1);
    return 0;
  }
  // 10 ms of the board clock: one pass of the channel clock is due, and while ticks are
  // counted the step waits for that pass, so the clock's thread is never behind the board.
  void StepTick() {
    const int due = ticks_.load() + 1;
    TmSim_Step(10);
    if (!counting_) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ticks_.load() < due && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ASSERT_EQ(ticks_.load(), due);
  }
  std::atomic<int> ticks_{0};
  bool counting_ = false;
  double MeanLuma(int x0, int y0, int x1, int y1) {
    TmSimOutputInfo info{};
    std::vector<uint8_t> planes(TmSim_ReadOutput(0, TmPixelI420, nullptr, 0, &info));
    TmSim_ReadOutput(0, TmPixelI420, planes.data(), planes.size(), &info);
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += planes[static_cast<size_t>(y) * info.width + static_cast<size_t>(x)];
    return sum / ((x1 - x0) * (y1 - y0));
  }
  std::unique_ptr<devsim::SyntheticVideo> video;
  int64_t t0 = 1781518830000;
  int sent = 0;
};

TEST_F(QbxPictures, FourChannelsShareASmallPcScreenBuffer) {
  for (int c = 1; c <= 4; ++c) ASSERT_EQ(QbxPlaySetPcScreenSize(1, c, 704, 576), 0);
  EXPECT_EQ(QbxPlaySetPcScreenSize(0, 1, 704, 576), 6);
  EXPECT_EQ(QbxPlaySetPcScreenSize(1, 5, 704, 576), 6);
  ASSERT_EQ(QbxPlayUpdatePcScreen(), 0);
  TmSim_Settle(2000);
  for (uint32_t c = 0; c < 4; ++c) {
    TmSimChannelInfo info{};
    ASSERT_EQ(TmSim_ChannelInfo(0, c, &info), 0);
    EXPECT_EQ(info.pcWidth, 176u);
    EXPECT_EQ(info.pcHeight, 144u);
  }
}

TEST_F(QbxPictures, OnePictureATickAndNoneTwice) {
  ASSERT_EQ(QbxPlaySetPcScreenSize(1, 1, 350, 288), 0);  // rounded up to 352
  ASSERT_EQ(QbxPlayUpdatePcScreen(), 0);
  ASSERT_EQ(QbxPlayStart(1, 1), 0);
  // Every pass of the channel clock is awaited: under load its thread may lag the board
  // clock, and a late pass would count as a tick the test did not make.
  CountTicks();
  counting_ = true;
  VideoPacket packet{};
  packet.size = QBX_VIDEO_PACKET_SIZE;
  EXPECT_EQ(QbxPlayReceiveVideoPacket(1, 1, &packet), 5);  // nothing yet
  Feed(10);
  // The first picture after a resize is refused once.
  EXPECT_EQ(QbxPlayReceiveVideoPacket(1, 1, &packet), 6);
  Feed(1);
  ASSERT_EQ(QbxPlayReceiveVideoPacket(1, 1, &packet), 0);
  EXPECT_EQ(packet.width, 352u);
  EXPECT_EQ(packet.height, 288u);
  EXPECT_EQ(packet.lumaStride, 352u);
  EXPECT_EQ(packet.chromaStride, 176u);
  EXPECT_EQ(packet.planeBytes[1], 352u * 288u / 4);
  double mean = std::accumulate(packet.plane[0], packet.plane[0] + packet.planeBytes[0], 0.0) / packet.planeBytes[0];
  EXPECT_GT(mean, 30.0);
  EXPECT_EQ(QbxPlayReleaseVideoPacket(1, 1, &packet), 0);
  EXPECT_EQ(QbxPlayReceiveVideoPacket(1, 1, &packet), 13);  // no new picture
  // At most one picture per clock tick: with the board clock standing, new pictures are
  // handed out until the count catches up with the ticks, then one per tick.
  int result = 0;
  for (int i = 0; i < 200 && result == 0; ++i) {
    Feed(1, 0);
    result = QbxPlayReceiveVideoPacket(1, 1, &packet);
  }
  EXPECT_EQ(result, 5);
  QbxTest_TickChannelClock(0);
  Feed(1, 0);
  EXPECT_EQ(QbxPlayReceiveVideoPacket(1, 1, &packet), 0);
  Feed(1, 0);
  EXPECT_EQ(QbxPlayReceiveVideoPacket(1, 1, &packet), 5);
  packet.size = 48;
  EXPECT_EQ(QbxPlayReceiveVideoPacket(1, 1, &packet), 6);
  EXPECT_EQ(QbxPlayReleaseVideoPacket(1, 1, &packet), 6);
}

std::vector<uint8_t> Grey(int w, int h, uint8_t luma) {
  std::vector<uint8_t> picture(static_cast<size_t>(w * h * 3 / 2), 128);
  std::memset(picture.data(), luma, static_cast<size_t>(w * h));
  return picture;
}

VideoPacket PictureRecord(std::vector<uint8_t>& picture, int w, int h) {
  VideoPacket p{};
  p.size = QBX_VIDEO_PACKET_SIZE;
  p.kind = QBX_KIND_I420;
  p.width = static_cast<uint32_t>(w);
  p.height = static_cast<uint32_t>(h);
  p.lumaStride = static_cast<uint32_t>(w);
  p.chromaStride = static_cast<uint32_t>(w / 2);
  p.plane[0] = picture.data();
  p.plane[1] = picture.data() + w * h;
  p.plane[2] = picture.data() + w * h + w * h / 4;
  p.planeBytes[0] = static_cast<uint32_t>(w * h);
  p.planeBytes[1] = p.planeBytes[2] = static_cast<uint32_t>(w * h / 4);
  return p;
}

TEST_F(QbxPictures, RawPicturesAreScaledOrCopiedIntoTheirRegion) {
  auto picture = Grey(352, 288, 200);
  VideoPacket packet = PictureRecord(picture, 352, 288);
  EXPECT_EQ(QbxRawPlaySendVideoPacket(1, 1, &packet), 11);  // not attached
  ASSERT_EQ(QbxSetDisplayRegionPresentPos(1, 1, 1, 0, 0, 176, 144), 0);
  ASSERT_EQ(QbxSetDisplayRegionPresentPos(1, 1, 2, 352, 288, 704, 576), 0);
  ASSERT_EQ(QbxRawPlaySetVideoOutput(1, 1, 1, 1, 1), 0);
  ASSERT_EQ(QbxRawPlaySetVideoOutput(1, 2, 1, 1, 2), 0);
  EXPECT_EQ(QbxPlaySetVideoOutput(1, 1, 0, 1, 1, 1), 10);
  void* address = nullptr;
  int pixels = 0;
  EXPECT_EQ(QbxRawPlayGetVideoBufferCap(1, 1, &address, &pixels), 0);
  EXPECT_EQ(pixels, 176 * 144);
  EXPECT_NE(address, nullptr);
  EXPECT_EQ(QbxRawPlayQueryFreeBufferSize(1, 1), 0x4000);
  EXPECT_EQ(QbxRawPlayQueryFreeBufferSize(1, 3), 0);  // not attached
  ASSERT_EQ(QbxRawPlaySendVideoPacket(1, 1, &packet), 0);
  ASSERT_EQ(QbxRawPlaySendVideoPacket(1, 2, &packet), 0);
  TmSim_Step(80);
  TmSimRegionInfo region{};
  ASSERT_EQ(TmSim_RegionInfo(0, 0, &region), 0);
  EXPECT_EQ(region.frames, 1u);
  ASSERT_EQ(TmSim_RegionInfo(0, 1, &region), 0);
  EXPECT_EQ(region.frames, 1u);
  TmSimCounters counters{};
  TmSim_GetCounters(0, &counters);
  EXPECT_EQ(counters.refusedAddresses, 0u);
  EXPECT_NEAR(MeanLuma(4, 4, 170, 140), 200.0, 1.0);
  EXPECT_NEAR(MeanLuma(364, 292, 716, 572), 200.0, 1.0);
  EXPECT_NEAR(MeanLuma(190, 4, 340, 140), 16.0, 1.0);
  auto png = tavix::test::ArtefactFolder("qbx") / "raw-regions.png";
  EXPECT_EQ(TmSim_SaveOutputPng(0, png.string().c_str()), 0);
  // Bad records.
  VideoPacket bad = packet;
  bad.width = 360;
  bad.lumaStride = 360;
  bad.chromaStride = 180;
  EXPECT_EQ(QbxRawPlaySendVideoPacket(1, 1, &bad), 3);  // not a multiple of 16
  bad = packet;
  bad.kind = 7;
  EXPECT_EQ(QbxRawPlaySendVideoPacket(1, 1, &bad), 3);
  bad = packet;
  bad.height = 0;
  EXPECT_EQ(QbxRawPlaySendVideoPacket(1, 1, &bad), 0);
  EXPECT_EQ(QbxRawPlaySetVideoOutput(1, 1, 0, 0, 0), 0);
  EXPECT_EQ(QbxRawPlaySendVideoPacket(1, 1, &packet), 11);
}

TEST(QbxScaler, FollowsTheFilterTables) {
  // A ramp halved: sample j sits at 2j, phase 0 (taps 0, -3, 256, 4, -1, 0).
  std::vector<uint8_t> ramp(32 * 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 32; ++x) ramp[static_cast<size_t>(y * 32 + x)] = static_cast<uint8_t>(x * 8);
  std::vector<uint8_t> out(16 * 2);
  ScalePlaneLuma(ramp.data(), 32, 2, 32, out.data(), 16, 2);
  EXPECT_EQ(out[0], 0);   // (8 * 4 - 16) / 256
  EXPECT_EQ(out[1], 16);  // (-3 * 8 + 256 * 16 + 4 * 24 - 32) / 256 = 16.15
  EXPECT_EQ(out[16 + 1], 16);
  // A flat plane stays flat, luma and chroma alike.
  std::vector<uint8_t> flat(64 * 48, 77), small(40 * 30);
  ScalePlaneLuma(flat.data(), 64, 48, 64, small.data(), 40, 30);
  EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](uint8_t v) { return v == 77; }));
  ScalePlaneChroma(flat.data(), 64, 48, 64, small.data(), 40, 30);
  EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](uint8_t v) { return v == 77; }));
  // Chroma between two samples: phase 16 mixes them equally.
  uint8_t two[4] = {0, 200, 0, 200};
  uint8_t mixed[6] = {};
  ScalePlaneChroma(two, 2, 2, 2, mixed, 3, 2);  // step 682: sample 1 at p = 682, phase 21
  EXPECT_EQ(mixed[1], (0 * (256 - 168) + 200 * 168) / 256);
}

}  // namespace
}  // namespace tavix::qbx::test
