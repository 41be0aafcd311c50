// The stream splitter cuts packets out of any split of the byte stream and refuses
// oversized headers; Packet::Parse refuses every truncation.
#include <gtest/gtest.h>

#include <algorithm>

#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/PacketSplitter.h"
#include "sdk/devproto/SessionPackets.h"
#include "tests/sdk/devproto/GoldenFiles.h"

namespace tavix::devproto {
namespace packet_splitter_test {
namespace {

// The order matters to the callers: the login packet takes 32 + 19 = 51 bytes and the heartbeat
// 32, and the tests below use these offsets to find the packet boundaries.
std::vector<uint8_t> ThreePacketStream() {
  std::vector<uint8_t> stream = test::LoadGolden("login_long.hex");
  const std::vector<uint8_t> heartbeat = test::LoadGolden("heartbeat.hex");
  const std::vector<uint8_t> record = test::LoadGolden("record_reply.hex");
  stream.insert(stream.end(), heartbeat.begin(), heartbeat.end());
  stream.insert(stream.end(), record.begin(), record.end());
  return stream;
}

// Takes packets until the splitter reports anything but Ready. NeedMore and Failed both end the
// loop, so a caller that must tell them apart has to ask the splitter itself.
std::vector<Packet> Drain(PacketSplitter& splitter) {
  std::vector<Packet> packets;
  Packet p;
  while (splitter.Next(p) == PacketSplitter::State::Ready) packets.push_back(p);
  return packets;
}

TEST(DevprotoSplitter, EveryTwoPieceSplitYieldsTheSamePackets) {
  const std::vector<uint8_t> stream = ThreePacketStream();
  // Both ends are included, so the first or the second Feed gets zero bytes in the outermost cuts.
  // An empty Feed must be accepted and change nothing.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    PacketSplitter splitter;
    std::vector<Packet> packets;
    ASSERT_TRUE(splitter.Feed(stream.data(), cut));
    for (Packet& p : Drain(splitter)) packets.push_back(std::move(p));
    ASSERT_TRUE(splitter.Feed(stream.data() + cut, stream.size() - cut));
    for (Packet& p : Drain(splitter)) packets.push_back(std::move(p));
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].command(), cmd::kLogin);
    EXPECT_EQ(packets[0].body().size(), 19u);
    EXPECT_EQ(packets[1].command(), cmd::kHeartbeat);
    EXPECT_EQ(packets[2].command(), cmd::kRecordReply);
    EXPECT_EQ(splitter.buffered(), 0u);
  }
}

TEST(DevprotoSplitter, ByteByByteFeedYieldsEachPacketOnItsLastByte) {
  const std::vector<uint8_t> stream = ThreePacketStream();
  // Running totals of the packet sizes: the login ends after 51 bytes, the heartbeat after 83, the
  // record reply at the end of the stream.
  const size_t ends[] = {32 + 19, 32 + 19 + 32, stream.size()};
  PacketSplitter splitter;
  size_t seen = 0;
  for (size_t i = 0; i < stream.size(); ++i) {
    ASSERT_TRUE(splitter.Feed(&stream[i], 1));
    const std::vector<Packet> packets = Drain(splitter);
    // At i = 50 the 51st byte has been fed and the login must come out, neither earlier nor later.
    // The test on seen comes first so that the array is not read past its third entry.
    if (seen < 3 && i + 1 == ends[seen]) {
      EXPECT_EQ(packets.size(), 1u) << "at byte " << i;
      ++seen;
    } else {
      EXPECT_TRUE(packets.empty()) << "at byte " << i;
    }
  }
  EXPECT_EQ(seen, 3u);
}

TEST(DevprotoSplitter, OversizedHeaderFailsTheStreamForGood) {
  struct Case {
    uint32_t declaredBody;
    bool accepted;
  };
  // The limit itself is still allowed and one byte more is not. The largest 32-bit value is there
  // to catch a size sum that wraps round and looks small.
  const Case cases[] = {
      {static_cast<uint32_t>(kMaxBodySize), true},
      {static_cast<uint32_t>(kMaxBodySize + 1), false},
      {100000, false},
      {0xFFFFFFFFu, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declaredBody);
    Packet header(cmd::kLiveData);
    std::vector<uint8_t> bytes = header.Serialize();
    // Overwrites the body length in header bytes 4 to 7, lowest byte first: 100000 is 0x000186A0
    // and is written as A0 86 01 00. No body follows, so the splitter has to judge by the header
    // alone.
    bytes[4] = static_cast<uint8_t>(c.declaredBody);
    bytes[5] = static_cast<uint8_t>(c.declaredBody >> 8);
    bytes[6] = static_cast<uint8_t>(c.declaredBody >> 16);
    bytes[7] = static_cast<uint8_t>(c.declaredBody >> 24);
    PacketSplitter splitter;
    ASSERT_TRUE(splitter.Feed(bytes.data(), bytes.size()));
    Packet p;
    if (c.accepted) {
      // A length at the limit is legal, so the splitter waits for the body that was never fed.
      EXPECT_EQ(splitter.Next(p), PacketSplitter::State::NeedMore);
      continue;
    }
    EXPECT_EQ(splitter.Next(p), PacketSplitter::State::Failed);
    EXPECT_TRUE(splitter.failed());
    // Failure also drops the header that was buffered.
    EXPECT_EQ(splitter.buffered(), 0u);
    // A following valid packet is not taken: the stream cannot be trusted any more.
    const std::vector<uint8_t> heartbeat = EncodeHeartbeat().Serialize();
    EXPECT_FALSE(splitter.Feed(heartbeat.data(), heartbeat.size()));
    EXPECT_EQ(splitter.Next(p), PacketSplitter::State::Failed);
    // Reset is what ends the failed state; the same heartbeat that was refused above is then
    // accepted and delivered.
    splitter.Reset();
    ASSERT_TRUE(splitter.Feed(heartbeat.data(), heartbeat.size()));
    EXPECT_EQ(splitter.Next(p), PacketSplitter::State::Ready);
  }
}

TEST(DevprotoSplitter, LargestPacketPassesWhole) {
  LiveData data;
  data.data.assign(kMaxBodySize, 0x5A);
  auto packet = EncodeLiveData(data);
  ASSERT_TRUE(packet.ok());
  const std::vector<uint8_t> bytes = packet->Serialize();
  ASSERT_EQ(bytes.size(), kMaxPacketSize);
  PacketSplitter splitter;
  // The first piece holds the header and only part of the body, so the splitter must keep it and
  // finish the packet when the rest arrives.
  ASSERT_TRUE(splitter.Feed(bytes.data(), 1000));
  Packet p;
  EXPECT_EQ(splitter.Next(p), PacketSplitter::State::NeedMore);
  ASSERT_TRUE(splitter.Feed(bytes.data() + 1000, bytes.size() - 1000));
  ASSERT_EQ(splitter.Next(p), PacketSplitter::State::Ready);
  EXPECT_EQ(p.body().size(), kMaxBodySize);
}

TEST(DevprotoSplitter, ViewsReadPacketsInPlaceAsNextCopiesThem) {
  // Live data between the golden packets, the stream fed in pieces of every size.
  LiveData live{3, 1, 42, true, std::vector<uint8_t>(700)};
  // The cast keeps the low byte, so index 37 gives 259 - 256 = 3. As 7 is odd, the pattern repeats
  // only after 256 bytes, and a chunk read from a slightly wrong offset would not match.
  for (size_t i = 0; i < live.data.size(); ++i) live.data[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> stream = ThreePacketStream();
  const std::vector<uint8_t> liveBytes = EncodeLiveData(live)->Serialize();
  // Offset 51 is the end of the login packet, so the live data lands between it and the heartbeat
  // and no packet is cut apart.
  stream.insert(stream.begin() + 32 + 19, liveBytes.begin(), liveBytes.end());
  // Single bytes, a size that does not line up with the 32-byte header, the header size, the chunk
  // size, and the whole stream in one go.
  for (size_t piece : {size_t{1}, size_t{13}, size_t{32}, size_t{700}, stream.size()}) {
    SCOPED_TRACE(piece);
    PacketSplitter copying;
    PacketSplitter viewing;
    std::vector<Packet> copied;
    std::vector<Packet> viewed;
    for (size_t at = 0; at < stream.size(); at += piece) {
      const size_t n = std::min(piece, stream.size() - at);
      ASSERT_TRUE(copying.Feed(stream.data() + at, n));
      ASSERT_TRUE(viewing.Feed(stream.data() + at, n));
      for (Packet& p : Drain(copying)) copied.push_back(std::move(p));
      PacketView view;
      while (viewing.NextView(view) == PacketSplitter::State::Ready) {
        ASSERT_EQ(view.size(), kHeaderSize + view.bodySize);
        if (view.command() == cmd::kLiveData) {
          auto data = DecodeLiveData(view);
          ASSERT_TRUE(data.ok()) << data.what();
          EXPECT_EQ(data->channel, live.channel);
          EXPECT_EQ(data->streamType, live.streamType);
          EXPECT_EQ(data->sequence, live.sequence);
          EXPECT_TRUE(data->channelForm);
          EXPECT_EQ(std::vector<uint8_t>(data->data, data->data + data->size), live.data);
          // Compares addresses, not contents: the decoded chunk must point at the view's own body.
          // The line above has already compared the bytes.
          EXPECT_EQ(data->data, view.body) << "the chunk is read in place";
        }
        // The copy is taken before the next NextView or Feed, so the final comparison does not
        // depend on how long a view stays usable.
        viewed.push_back(view.ToPacket());
      }
    }
    EXPECT_EQ(viewed, copied);
    ASSERT_EQ(viewed.size(), 4u);
    EXPECT_EQ(viewing.buffered(), 0u);
  }
}

TEST(DevprotoSplitter, LiveDataViewsRefuseWhatTheCopyRefuses) {
  struct Case {
    const char* name;
    Packet packet;
  };
  Packet oversized(cmd::kLiveData);
  oversized.SetBody(std::vector<uint8_t>(kMaxBodySize + 1, 1));
  const Case cases[] = {
      {"no chunk", Packet(cmd::kLiveData)},
      {"another command", EncodeHeartbeat()},
      {"oversized chunk", oversized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = c.packet.Serialize();
    // Built by hand over the serialized bytes: start of the packet, start of the body, body size.
    // The vector has to outlive the view, which only points into it.
    const PacketView view{bytes.data(), bytes.data() + kHeaderSize, bytes.size() - kHeaderSize};
    auto copy = DecodeLiveData(c.packet);
    auto inPlace = DecodeLiveData(view);
    ASSERT_FALSE(copy.ok());
    ASSERT_FALSE(inPlace.ok());
    // Failing is not enough; both overloads must give the same reason, so callers can switch
    // between them without changing their error handling.
    EXPECT_EQ(inPlace.error(), copy.error());
  }
}

TEST(DevprotoSplitter, UndrainedBytesAreRefusedNotHoarded) {
  const std::vector<uint8_t> heartbeat = EncodeHeartbeat().Serialize();
  // The limit of 64 is exactly two 32-byte heartbeats. A third would make 96 and is refused as a
  // whole, which is why draining gives two packets. Unlike an oversized header this refusal is not
  // lasting: once drained, the splitter takes bytes again.
  PacketSplitter splitter(64);
  ASSERT_TRUE(splitter.Feed(heartbeat.data(), heartbeat.size()));
  ASSERT_TRUE(splitter.Feed(heartbeat.data(), heartbeat.size()));
  EXPECT_FALSE(splitter.Feed(heartbeat.data(), heartbeat.size()));
  EXPECT_EQ(Drain(splitter).size(), 2u);
  EXPECT_TRUE(splitter.Feed(heartbeat.data(), heartbeat.size()));
}

TEST(DevprotoPacket, EveryTruncationIsRefused) {
  for (const char* file : {"login_long.hex", "login_reply.hex", "record_reply.hex", "live_channel.hex"}) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> bytes = test::LoadGolden(file);
    // Covers the empty input, every cut inside the header and every cut inside the body. All must
    // report Truncated.
    for (size_t size = 0; size < bytes.size(); ++size) {
      auto parsed = Packet::Parse(bytes.data(), size);
      EXPECT_FALSE(parsed.ok()) << size;
      EXPECT_EQ(parsed.error(), DecodeError::Truncated) << size;
    }
    EXPECT_TRUE(Packet::Parse(bytes.data(), bytes.size()).ok());
    // Parse wants exactly one packet, so a single surplus byte is a LengthMismatch. Input that may
    // hold more than one packet belongs in the splitter.
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_EQ(Packet::Parse(longer.data(), longer.size()).error(), DecodeError::LengthMismatch);
  }
}

}  // namespace
}  // namespace packet_splitter_test
}  // namespace tavix::devproto
