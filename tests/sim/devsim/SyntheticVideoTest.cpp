// The synthetic camera: sizes, key frames with their parameter sets, the stream frame
// around each picture, and a picture that follows the PTZ view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/devproto/StreamFrame.h"
#include "sim/devsim/SyntheticVideo.h"

namespace tavix::devsim {
namespace {

constexpr int64_t kNoon = 1781870400000;  // 2026-06-19 12:00 UTC

// NAL unit types of an Annex B byte stream, in order.
std::vector<int> NalTypes(const uint8_t* data, size_t size) {
  std::vector<int> types;
  // The bound keeps data[i + 3], the byte after the start code, inside the buffer.
  for (size_t i = 0; i + 3 < size; ++i) {
    // A four-byte start code, 0 0 0 1, is found as well: the match then begins at its second zero.
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
      // The low five bits of the NAL header are the type: 0x67 & 0x1f = 7, an SPS.
      types.push_back(data[i + 3] & 0x1f);
      i += 2;
    }
  }
  return types;
}

// Width and height of 0 leave the size to the stream type. A refused creation records a failure
// here but still returns null, so callers check the pointer before they use it.
std::unique_ptr<SyntheticVideo> Make(uint8_t streamType, int gop = 5, int width = 0, int height = 0) {
  SyntheticVideoOptions o;
  o.deviceName = "Gate DVR";
  o.channel = 2;
  o.streamType = streamType;
  o.gop = gop;
  o.width = width;
  o.height = height;
  std::string error;
  auto video = SyntheticVideo::Create(o, &error);
  EXPECT_TRUE(video) << error;
  return video;
}

TEST(SyntheticVideoTest, MainAndSubStreamHaveTheirDefaultSizes) {
  struct Case {
    uint8_t streamType;
    int width, height;
  } cases[] = {{0, 704, 576}, {1, 352, 288}, {2, 352, 288}};
  for (const auto& c : cases) {
    auto video = Make(c.streamType);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->width(), c.width);
    EXPECT_EQ(video->height(), c.height);
    SyntheticFrame frame;
    ASSERT_TRUE(video->Encode(kNoon, &frame));
    auto header = devproto::DecodeFrameHeader(frame.bytes.data(), frame.bytes.size());
    ASSERT_TRUE(header) << header.what();
    EXPECT_EQ(header->width, c.width);
    EXPECT_EQ(header->height, c.height);
    EXPECT_EQ(header->streamType, c.streamType);
    EXPECT_EQ(header->channel, 2);
    EXPECT_EQ(header->codec, uint8_t(devproto::FrameCodec::H264));
    EXPECT_EQ(header->timestampMs, kNoon);
    // The payload length does not count the frame header, so the two together must fill the buffer
    // exactly, with no bytes left over.
    EXPECT_EQ(header->payloadLength + devproto::kFrameHeaderSize, frame.bytes.size());
  }
}

// With a key frame distance of 5, sixteen pictures hold four key frames: 0, 5, 10 and 15. The ones
// after the first show that the parameter sets are repeated and not sent just once.
TEST(SyntheticVideoTest, EveryKeyFrameCarriesItsParameterSets) {
  auto video = Make(1, 5);
  ASSERT_TRUE(video);
  for (uint32_t n = 0; n < 16; ++n) {
    SyntheticFrame frame;
    ASSERT_TRUE(video->Encode(kNoon + n * 40, &frame));
    EXPECT_EQ(frame.frameNumber, n);
    const bool key = n % 5 == 0;
    EXPECT_EQ(frame.key, key) << "frame " << n;
    auto header = devproto::DecodeFrameHeader(frame.bytes.data(), frame.bytes.size());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->type, uint8_t(key ? devproto::FrameType::VideoKey : devproto::FrameType::VideoDelta));
    const auto types = NalTypes(frame.bytes.data() + devproto::kFrameHeaderSize, header->payloadLength);
    ASSERT_FALSE(types.empty());
    if (key) {
      // SPS and PPS come before the IDR slice (SEI may come between).
      auto sps = std::find(types.begin(), types.end(), 7);
      auto pps = std::find(types.begin(), types.end(), 8);
      auto idr = std::find(types.begin(), types.end(), 5);
      // A type that is not found yields end(). Without an SPS, sps < pps is false, and without a
      // PPS, pps < idr is false. Only a missing IDR slice would pass both comparisons, so it has
      // its own check.
      EXPECT_TRUE(sps < pps && pps < idr && idr != types.end()) << "frame " << n;
    } else {
      EXPECT_EQ(std::count(types.begin(), types.end(), 7), 0) << "frame " << n;
      EXPECT_EQ(std::count(types.begin(), types.end(), 5), 0) << "frame " << n;
    }
  }
}

// The distance of 100 keeps the regular key frames out of these four pictures: after picture 0 the
// next would be picture 100. Picture 2 is therefore a key frame because of the request, and
// picture 3 shows that one request is good for one picture.
TEST(SyntheticVideoTest, AKeyFrameComesWhenAsked) {
  auto video = Make(1, 100);
  ASSERT_TRUE(video);
  SyntheticFrame frame;
  ASSERT_TRUE(video->Encode(kNoon, &frame));
  ASSERT_TRUE(video->Encode(kNoon + 40, &frame));
  EXPECT_FALSE(frame.key);
  video->RequestKeyFrame();
  ASSERT_TRUE(video->Encode(kNoon + 80, &frame));
  EXPECT_TRUE(frame.key);
  ASSERT_TRUE(video->Encode(kNoon + 120, &frame));
  EXPECT_FALSE(frame.key);
}

TEST(SyntheticVideoTest, ThePictureFollowsTheView) {
  // The encoder is deterministic: the same picture gives the same bytes, another view
  // another picture.
  auto encodeAt = [](const PtzView& view) {
    // A new encoder for each call leaves nothing over from an earlier picture, so the bytes depend
    // on the time and the view alone. The time is the same throughout, which leaves the view as
    // the one difference.
    auto video = Make(1, 1);
    SyntheticFrame frame;
    EXPECT_TRUE(video && video->Encode(kNoon, view, &frame));
    return frame.bytes;
  };
  const auto still = encodeAt({});
  EXPECT_EQ(encodeAt({}), still);
  EXPECT_NE(encodeAt({200, 0, 100}), still);
  EXPECT_NE(encodeAt({0, 0, 200}), still);
}

TEST(SyntheticVideoTest, BadOptionsAreRefused) {
  struct Case {
    const char* what;
    SyntheticVideoOptions options;
  };
  // Builds default options with one change, so that a refusal can be put down to that change. This
  // holds as long as the defaults themselves are accepted.
  auto with = [](auto change) {
    SyntheticVideoOptions o;
    change(o);
    return o;
  };
  const Case cases[] = {
      {"odd width", with([](auto& o) { o.width = 351; })},
      {"tiny height", with([](auto& o) { o.height = 8; o.width = 64; })},
      {"huge width", with([](auto& o) { o.width = 8192; })},
      {"fps 0", with([](auto& o) { o.fps = 0; })},
      {"fps 61", with([](auto& o) { o.fps = 61; })},
      {"gop 0", with([](auto& o) { o.gop = 0; })},
      {"stream 3", with([](auto& o) { o.streamType = 3; })},
      {"channel 256", with([](auto& o) { o.channel = 256; })},
  };
  for (const auto& c : cases) {
    std::string error;
    // A refusal has two parts, a null result and an error text. The text is checked for being
    // there, not for its wording.
    EXPECT_FALSE(SyntheticVideo::Create(c.options, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

}  // namespace
}  // namespace tavix::devsim
