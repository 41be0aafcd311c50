// Live broadcasters: one encoder per channel and stream type for every session, key
// frames first, and links that stop reading dropped without holding up the others.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/StreamFrame.h"
#include "sim/devsim/LiveStreams.h"

namespace tavix::devsim {
namespace {

constexpr int kWaitMs = 10000;

// A link that records what is sent on it; it can be told to stop taking data. Tests declare
// their links before the LiveStreams, so its writers are joined before the links go.
class FakeLink {
 public:
  LiveStreams::SendFn Sender() {
    return [this](const std::vector<uint8_t>& bytes) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return !blocked_ || dropped_; });
      if (dropped_) return false;
      packets_.push_back(bytes);
      changed_.notify_all();
      return true;
    };
  }
  LiveStreams::DropFn Dropper() {
    return [this] {
      std::lock_guard<std::mutex> lock(mutex_);
      dropped_ = true;
      changed_.notify_all();
    };
  }
  void Block() {
    std::lock_guard<std::mutex> lock(mutex_);
    blocked_ = true;
  }
  bool WaitPackets(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return packets_.size() >= count; });
  }
  bool WaitDropped() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return dropped_; });
  }
  std::vector<devproto::LiveData> Chunks() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<devproto::LiveData> out;
    for (const auto& bytes : packets_) {
      auto packet = devproto::Packet::Parse(bytes.data(), bytes.size());
      auto data = packet ? devproto::DecodeLiveData(*packet) : devproto::Result<devproto::LiveData>(
                                                                   devproto::DecodeError::BadField, "not a packet");
      EXPECT_TRUE(data) << data.what();
      if (data) out.push_back(*data);
    }
    return out;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<uint8_t>> packets_;
  bool blocked_ = false;
  bool dropped_ = false;
};

LiveStreams::Options SmallOptions() {
  LiveStreams::Options o;
  o.deviceName = "Test";
  o.channels = 2;
  o.fps = 25;
  o.gop = 50;
  o.mainWidth = 176;
  o.mainHeight = 144;
  o.subWidth = 96;
  o.subHeight = 64;
  return o;
}

devproto::Packet Start(int channel, int streamType, bool start = true) {
  return devproto::EncodeLiveChannelRequest(
      {static_cast<uint32_t>(channel), static_cast<uint32_t>(streamType), start});
}

void ExpectStartsWithKeyFrame(const devproto::LiveData& first, int channel, int streamType) {
  EXPECT_EQ(first.sequence, 0u);
  EXPECT_EQ(first.channel, channel);
  EXPECT_EQ(first.streamType, streamType);
  auto header = devproto::DecodeFrameHeader(first.data.data(), first.data.size());
  ASSERT_TRUE(header) << header.what();
  EXPECT_EQ(header->type, uint8_t(devproto::FrameType::VideoKey));
}

TEST(LiveStreamsTest, SessionsShareOneEncoderAndEachStartsAtAKeyFrame) {
  FakeLink a, b;
  LiveStreams live(SmallOptions(), nullptr);
  live.AttachLink(1, 1, a.Sender(), a.Dropper());
  live.AttachLink(2, 1, b.Sender(), b.Dropper());
  ASSERT_TRUE(live.HandleRequest(1, Start(1, 1)));
  ASSERT_TRUE(a.WaitPackets(3));
  ASSERT_TRUE(live.HandleRequest(2, Start(1, 1)));  // joins the running stream
  ASSERT_TRUE(b.WaitPackets(2));
  EXPECT_EQ(live.runningEncoders(), 1u);
  EXPECT_EQ(live.viewers(1, 1), 2u);
  ExpectStartsWithKeyFrame(a.Chunks().front(), 1, 1);
  ExpectStartsWithKeyFrame(b.Chunks().front(), 1, 1);
  const auto chunks = a.Chunks();
  for (size_t i = 0; i < chunks.size(); ++i) EXPECT_EQ(chunks[i].sequence, i);

  ASSERT_TRUE(live.HandleRequest(1, Start(1, 1, false)));
  EXPECT_EQ(live.viewers(1, 1), 1u);
  live.EndSession(2);
  EXPECT_TRUE(live.WaitForViewers(1, 1, 0, kWaitMs));
  EXPECT_EQ(live.runningEncoders(), 0u);
  EXPECT_TRUE(b.WaitDropped()) << "the session's links close with it";
}

TEST(LiveStreamsTest, ALinkThatStopsReadingIsDroppedAndTheOthersGoOn) {
  auto options = SmallOptions();
  options.maxQueuedBytes = 16 * 1024;
  FakeLink stuck, reader;
  LiveStreams live(options, nullptr);
  stuck.Block();
  live.AttachLink(1, 0, stuck.Sender(), stuck.Dropper());
  live.AttachLink(2, 0, reader.Sender(), reader.Dropper());
  ASSERT_TRUE(live.HandleRequest(1, Start(0, 0)));
  ASSERT_TRUE(live.HandleRequest(2, Start(0, 0)));
  EXPECT_TRUE(stuck.WaitDropped());
  EXPECT_EQ(live.droppedLinks(), 1u);
  const size_t before = reader.Chunks().size();
  EXPECT_TRUE(reader.WaitPackets(before + 5)) << "the reading link kept getting data";
  live.DetachLink(1, 0);  // what the server does once the dropped link has closed
  EXPECT_EQ(live.viewers(0, 0), 1u);
}

TEST(LiveStreamsTest, AReplacedLinkClosingLateLeavesItsSuccessorAlone) {
  FakeLink first, second;
  LiveStreams live(SmallOptions(), nullptr);
  live.AttachLink(1, 0, first.Sender(), first.Dropper(), &first);
  live.AttachLink(1, 0, second.Sender(), second.Dropper(), &second);  // a new bind of the channel
  EXPECT_TRUE(first.WaitDropped());
  ASSERT_TRUE(live.HandleRequest(1, Start(0, 0)));
  ASSERT_TRUE(second.WaitPackets(1));
  live.DetachLink(1, 0, &first);  // the old link's close is seen only now
  EXPECT_EQ(live.viewers(0, 0), 1u);
  const size_t before = second.Chunks().size();
  EXPECT_TRUE(second.WaitPackets(before + 3)) << "the new link kept its stream";
  live.DetachLink(1, 0, &second);
  EXPECT_EQ(live.viewers(0, 0), 0u);
  EXPECT_TRUE(second.WaitDropped());
}

TEST(LiveStreamsTest, BadRequestsAreRefused) {
  FakeLink link;
  LiveStreams live(SmallOptions(), nullptr);
  live.AttachLink(1, 0, link.Sender(), link.Dropper());
  devproto::Packet truncated = Start(0, 0);
  truncated.SetBody(std::vector<uint8_t>(8));
  EXPECT_FALSE(live.HandleRequest(1, truncated));
  EXPECT_TRUE(live.HandleRequest(1, Start(5, 0))) << "well formed, but no such channel";
  EXPECT_TRUE(live.HandleRequest(1, Start(0, 3)));
  EXPECT_EQ(live.runningEncoders(), 0u);
}

TEST(LiveStreamsTest, TheMaskFormStartsAndStopsChannels) {
  FakeLink ch0, ch1;
  LiveStreams live(SmallOptions(), nullptr);
  live.AttachLink(1, 0, ch0.Sender(), ch0.Dropper());
  live.AttachLink(1, 1, ch1.Sender(), ch1.Dropper());
  devproto::LiveMaskRequest mask;
  mask.actions.fill(uint8_t(devproto::LiveAction::NoChange));
  mask.actions[0] = uint8_t(devproto::LiveAction::Start);
  mask.actions[1] = uint8_t(devproto::LiveAction::Start);
  mask.streams = std::array<uint8_t, devproto::kMaskChannels>{};
  (*mask.streams)[1] = 1;
  ASSERT_TRUE(live.HandleRequest(1, devproto::EncodeLiveMaskRequest(mask)));
  EXPECT_EQ(live.viewers(0, 0), 1u);
  EXPECT_EQ(live.viewers(1, 1), 1u);
  ASSERT_TRUE(ch1.WaitPackets(1));
  EXPECT_EQ(ch1.Chunks().front().streamType, 1);
  mask.actions.fill(uint8_t(devproto::LiveAction::NoChange));
  mask.actions[1] = uint8_t(devproto::LiveAction::Stop);
  ASSERT_TRUE(live.HandleRequest(1, devproto::EncodeLiveMaskRequest(mask)));
  EXPECT_EQ(live.viewers(1, 1), 0u);
  EXPECT_EQ(live.viewers(0, 0), 1u);
}

}  // namespace
}  // namespace tavix::devsim
