// Live broadcasters: one encoder per channel and stream type for every session, key
// frames first, and links that stop reading dropped without holding up the others.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/StreamFrame.h"
#include "sim/devsim/LiveStreams.h"

namespace tavix::devsim {
namespace {

// Runs the live broadcasters without sockets: each link is a FakeLink whose sender stores the
// packets and whose dropper marks the link as dropped. A test attaches links to a session and a
// channel, asks for streams with encoded request packets, and then looks at viewer counts, encoder
// counts and the packets stored. Packets arrive from other threads, so a test waits for a number
// of them, or for a drop, before it reads. The shared clip test also decodes the frames with
// libavcodec.
constexpr int kStreamWaitMs = 10000;

// A link that records what is sent on it; it can be told to stop taking data. Tests declare
// their links before the LiveStreams, so its writers are joined before the links go.
class FakeLink {
 public:
  // Stands in for a socket write: it holds the calling thread while the link is blocked, and
  // returns false without storing anything once the link is dropped.
  LiveStreams::SendFn Sender() {
    return [this](const std::vector<uint8_t>& bytes) {
      std::unique_lock<std::mutex> lock(mutex_);
      // A drop has to end this wait as well, because nothing ever clears blocked_. Otherwise the
      // writer of a blocked link would stay here for good and could not be joined.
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
  // No notification is needed, as this can only make a sender wait longer. Calling it before the
  // link is attached holds back even the first packet.
  void Block() {
    std::lock_guard<std::mutex> lock(mutex_);
    blocked_ = true;
  }
  // The count covers everything since the link was made. To see that data still flows, a caller
  // takes the present count and waits for more than that. Gives false after kStreamWaitMs.
  bool WaitPackets(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kStreamWaitMs), [&] { return packets_.size() >= count; });
  }
  bool WaitDropped() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kStreamWaitMs), [&] { return dropped_; });
  }
  // Decodes a snapshot of the packets received so far. One that does not decode fails the test and
  // is left out, so the result can be shorter than packets_.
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
  // Guards the packets and both flags; changed_ is notified when a packet is stored or the link is
  // dropped.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<uint8_t>> packets_;
  bool blocked_ = false;
  bool dropped_ = false;
};

// Small pictures keep the encoding cheap. With 50 frames from one key frame to the next at 25
// frames a second, key frames are 2 seconds apart, well within kStreamWaitMs even for a viewer
// that has to wait for one.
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

// Builds the request for one channel; the same packet stops the stream when start is false.
devproto::Packet Start(int channel, int streamType, bool start = true) {
  return devproto::EncodeLiveChannelRequest(
      {static_cast<uint32_t>(channel), static_cast<uint32_t>(streamType), start});
}

void ExpectStartsWithKeyFrame(const devproto::LiveData& first, int channel, int streamType) {
  // Sequence numbers belong to the viewer and not to the stream: a session that joins a running
  // stream also begins at 0.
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
  // Three packets mean that the stream is past its first key frame when the second session joins.
  ASSERT_TRUE(a.WaitPackets(3));
  ASSERT_TRUE(live.HandleRequest(2, Start(1, 1)));  // joins the running stream
  ASSERT_TRUE(b.WaitPackets(2));
  EXPECT_EQ(live.runningEncoders(), 1u);
  EXPECT_EQ(live.viewers(1, 1), 2u);
  ExpectStartsWithKeyFrame(a.Chunks().front(), 1, 1);
  ExpectStartsWithKeyFrame(b.Chunks().front(), 1, 1);
  const auto chunks = a.Chunks();
  for (size_t i = 0; i < chunks.size(); ++i) EXPECT_EQ(chunks[i].sequence, i);

  // Stopping one session's stream leaves the shared encoder to the other. It ends only when the
  // last viewer goes, here through EndSession.
  ASSERT_TRUE(live.HandleRequest(1, Start(1, 1, false)));
  EXPECT_EQ(live.viewers(1, 1), 1u);
  live.EndSession(2);
  EXPECT_TRUE(live.WaitForViewers(1, 1, 0, kStreamWaitMs));
  EXPECT_EQ(live.runningEncoders(), 0u);
  EXPECT_TRUE(b.WaitDropped()) << "the session's links close with it";
}

TEST(LiveStreamsTest, ALinkThatStopsReadingIsDroppedAndTheOthersGoOn) {
  auto options = SmallOptions();
  // A low limit, so that the data waiting for the blocked link soon exceeds it and the link is
  // dropped.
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
  // Counted after the drop, so the five further packets prove that the reader was served beyond
  // that point.
  const size_t before = reader.Chunks().size();
  EXPECT_TRUE(reader.WaitPackets(before + 5)) << "the reading link kept getting data";
  live.DetachLink(1, 0);  // what the server does once the dropped link has closed
  EXPECT_EQ(live.viewers(0, 0), 1u);
}

TEST(LiveStreamsTest, DroppingAChannelsLinksLeavesTheOtherChannelStreaming) {
  FakeLink a0, b0, a1;
  LiveStreams live(SmallOptions(), nullptr);
  // The last argument names the link itself. DetachLink takes the same pointer, which tells this
  // link from another one of the same session and channel.
  live.AttachLink(1, 0, a0.Sender(), a0.Dropper(), &a0);
  live.AttachLink(2, 0, b0.Sender(), b0.Dropper(), &b0);
  live.AttachLink(1, 1, a1.Sender(), a1.Dropper(), &a1);
  ASSERT_TRUE(live.HandleRequest(1, Start(0, 0)));
  ASSERT_TRUE(live.HandleRequest(1, Start(1, 0)));
  ASSERT_TRUE(a1.WaitPackets(1));
  // Session 2 never asked for video, yet its link is counted and dropped: this works on links, not
  // on viewers.
  EXPECT_EQ(live.DropChannelLinks(0), 2u) << "both sessions' links of channel 0";
  EXPECT_TRUE(a0.WaitDropped());
  EXPECT_TRUE(b0.WaitDropped());
  live.DetachLink(1, 0, &a0);  // what the server does once the dropped links have closed
  live.DetachLink(2, 0, &b0);
  EXPECT_EQ(live.viewers(0, 0), 0u);
  EXPECT_EQ(live.viewers(1, 0), 1u);
  const size_t before = a1.Chunks().size();
  EXPECT_TRUE(a1.WaitPackets(before + 3)) << "channel 1 kept streaming";
  // A channel without links, here one the device does not even have, gives 0 and is not an error.
  EXPECT_EQ(live.DropChannelLinks(5), 0u);
}

TEST(LiveStreamsTest, AReplacedLinkClosingLateLeavesItsSuccessorAlone) {
  FakeLink first, second;
  LiveStreams live(SmallOptions(), nullptr);
  live.AttachLink(1, 0, first.Sender(), first.Dropper(), &first);
  // Session and channel are the same as above, so this link takes the place of the first, which is
  // dropped at once.
  live.AttachLink(1, 0, second.Sender(), second.Dropper(), &second);  // a new bind of the channel
  EXPECT_TRUE(first.WaitDropped());
  ASSERT_TRUE(live.HandleRequest(1, Start(0, 0)));
  ASSERT_TRUE(second.WaitPackets(1));
  // The pointer no longer matches the attached link, so the call changes nothing. Going by session
  // and channel alone would take away the new link and its viewer.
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
  // Replaces the body with 8 bytes, too few for a channel request.
  truncated.SetBody(std::vector<uint8_t>(8));
  EXPECT_FALSE(live.HandleRequest(1, truncated));
  // The return value says whether the request could be read, not whether a stream began. Channel 5
  // and stream type 3 are both accepted in this sense, and the encoder count below shows that
  // neither started anything.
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
  // Each channel has an action in the mask, so all are set to NoChange first and only the ones
  // meant are then changed.
  mask.actions.fill(uint8_t(devproto::LiveAction::NoChange));
  mask.actions[0] = uint8_t(devproto::LiveAction::Start);
  mask.actions[1] = uint8_t(devproto::LiveAction::Start);
  // Zeros select stream type 0 for each channel, and the next line gives channel 1 type 1. That is
  // why the viewers are looked up as (0, 0) and (1, 1).
  mask.streams = std::array<uint8_t, devproto::kMaskChannels>{};
  (*mask.streams)[1] = 1;
  ASSERT_TRUE(live.HandleRequest(1, devproto::EncodeLiveMaskRequest(mask)));
  EXPECT_EQ(live.viewers(0, 0), 1u);
  EXPECT_EQ(live.viewers(1, 1), 1u);
  ASSERT_TRUE(ch1.WaitPackets(1));
  EXPECT_EQ(ch1.Chunks().front().streamType, 1);
  mask.actions.fill(uint8_t(devproto::LiveAction::NoChange));
  // Channel 0 is at NoChange here, so its viewer must still be there afterwards.
  mask.actions[1] = uint8_t(devproto::LiveAction::Stop);
  ASSERT_TRUE(live.HandleRequest(1, devproto::EncodeLiveMaskRequest(mask)));
  EXPECT_EQ(live.viewers(1, 1), 0u);
  EXPECT_EQ(live.viewers(0, 0), 1u);
}

// Pictures libavcodec decodes from the frames carried by `chunks` (whole frames each), or
// -1 when a frame does not decode.
int DecodedPictures(const std::vector<devproto::LiveData>& chunks, std::vector<devproto::FrameHeader>* headers) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // Starts at 0 only if everything was allocated and the decoder opened. With -1 the loop ends at
  // once, and the free calls at the end accept null pointers.
  int pictures = context && packet && frame && avcodec_open2(context, codec, nullptr) >= 0 ? 0 : -1;
  for (const auto& chunk : chunks) {
    if (pictures < 0) break;
    auto header = devproto::DecodeFrameHeader(chunk.data.data(), chunk.data.size());
    // A chunk must be exactly one frame, header and payload, with nothing missing and nothing
    // after it.
    if (!header || chunk.data.size() != devproto::kFrameHeaderSize + header->payloadLength) {
      pictures = -1;
      break;
    }
    headers->push_back(*header);
    std::vector<uint8_t> payload(chunk.data.begin() + devproto::kFrameHeaderSize, chunk.data.end());
    // libavcodec may read past the end of its input, so zero bytes are added behind the payload.
    // The packet's size below stays the true payload length.
    payload.resize(payload.size() + AV_INPUT_BUFFER_PADDING_SIZE);
    // The packet only points into payload and does not own it, so av_packet_free leaves the
    // vector's memory alone.
    packet->data = payload.data();
    packet->size = static_cast<int>(header->payloadLength);
    // All finished pictures are taken out after each packet. The decoder is not flushed at the
    // end, so a result equal to the number of chunks also means that no picture was held back.
    if (avcodec_send_packet(context, packet) < 0) pictures = -1;
    while (pictures >= 0 && avcodec_receive_frame(context, frame) >= 0) ++pictures;
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  return pictures;
}

TEST(LiveStreamsTest, SharedClipServesEveryChannelFromOneEncoding) {
  auto options = SmallOptions();
  options.sharedClip = true;
  options.fps = 50;
  options.gop = 8;
  options.subWidth = 112;  // a size no other test encodes a clip of
  options.subHeight = 80;
  int64_t clock = 1781518830000;
  std::mutex clockMutex;
  // Both LiveStreams call this from their own threads, hence the lock. Each call moves the clock
  // on by 20 ms, the length of a frame at 50 a second, so a later call gives a later time.
  options.deviceClockMs = [&] {
    std::lock_guard<std::mutex> lock(clockMutex);
    return clock += 20;
  };
  // The counter is static and other tests may have raised it, so only the difference counts.
  const uint64_t clipsBefore = LiveStreams::clipsEncoded();
  // Two devices of two channels each: four streams of one stream type.
  FakeLink links[4];
  FakeLink joiner;
  LiveStreams first(options, nullptr);
  LiveStreams second(options, nullptr);
  LiveStreams* devices[4] = {&first, &first, &second, &second};
  for (int i = 0; i < 4; ++i) {
    // Links 0 and 1 are channels 0 and 1 of the first device, links 2 and 3 the same channels of
    // the second. The session number can be 1 on both, as each device keeps its own sessions.
    devices[i]->AttachLink(1, i % 2, links[i].Sender(), links[i].Dropper());
    ASSERT_TRUE(devices[i]->HandleRequest(1, Start(i % 2, 1)));
  }
  constexpr size_t kFrames = 20;  // past the clip's end: it loops
  ASSERT_TRUE(links[0].WaitPackets(3));
  first.AttachLink(2, 0, joiner.Sender(), joiner.Dropper());
  ASSERT_TRUE(first.HandleRequest(2, Start(0, 1)));  // joins channel 0's running stream
  for (auto& link : links) ASSERT_TRUE(link.WaitPackets(kFrames));
  ASSERT_TRUE(joiner.WaitPackets(3));
  // Both devices are stopped before the packets are examined, so the stored lists no longer grow.
  first.Stop();
  second.Stop();
  EXPECT_EQ(LiveStreams::clipsEncoded(), clipsBefore + 1) << "one clip for every stream of the type";

  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto chunks = links[i].Chunks();
    ExpectStartsWithKeyFrame(chunks.front(), i % 2, 1);
    std::vector<devproto::FrameHeader> headers;
    EXPECT_EQ(DecodedPictures(chunks, &headers), static_cast<int>(chunks.size())) << "every frame decodes";
    for (size_t k = 0; k < chunks.size(); ++k) {
      EXPECT_EQ(chunks[k].sequence, k);
      EXPECT_EQ(headers[k].channel, i % 2);
      EXPECT_EQ(headers[k].width, 112);
      if (k == 0) continue;
      // Holds across the point where the clip starts again, so the numbers cannot simply be those
      // stored in the clip. The same goes for the time stamps below.
      EXPECT_EQ(headers[k].frameNumber, headers[k - 1].frameNumber + 1) << "the stream's own numbers";
      EXPECT_GT(headers[k].timestampMs, headers[k - 1].timestampMs) << "the device clock's time stamps";
    }
  }
  const auto joined = joiner.Chunks();
  ExpectStartsWithKeyFrame(joined.front(), 0, 1);
  std::vector<devproto::FrameHeader> headers;
  // A new decoder sees only what the joiner received, so its first frames must not depend on
  // pictures sent before it came.
  EXPECT_EQ(DecodedPictures(joined, &headers), static_cast<int>(joined.size())) << "a joining viewer decodes at once";
}

}  // namespace
}  // namespace tavix::devsim
