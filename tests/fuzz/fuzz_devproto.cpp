// Feeds arbitrary bytes to the device protocol codec as both ends would receive them: the
// TCP splitter with every decoder of the device side and the client side, the LAN search
// datagrams and the device stream scanner.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/Log.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/devproto/PacketSplitter.h"
#include "sdk/devproto/RecordPackets.h"
#include "sdk/devproto/SearchPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sdk/devproto/StreamFrame.h"

using namespace tavix::devproto;

namespace {

// What a device does with a packet from a client, the plug-in or the proxy.
void DeviceSide(const Packet& p) {
  DecodeLoginRequest(p);
  DecodeMediaBind(p);
  DecodeGetConfig(p);
  DecodeSetConfig(p);
  DecodeStateQuery(p);
  DecodeNamesQuery(p);
  DecodeSetChannelNames(p);
  DecodeControl(p);
  DecodeRecordQuery(p);
  DecodeDeviceLogQuery(p);
  if (IsLiveChannelForm(p)) {
    DecodeLiveChannelRequest(p);
  } else {
    DecodeLiveMaskRequest(p);
  }
  DecodePtz(p);
  DecodePlayStart(p);
  DecodePlayStop(p);
  DecodePlaySeek(p);
  DecodePlayPace(p);
  DecodeTalkRequest(p);
  DecodeSubscribe(p);
  DecodeAlarmSubscribe(p);
  DecodeRegistration(p);
}

// What a client does with a packet from a device or the proxy.
void ClientSide(const Packet& p) {
  if (auto reply = DecodeLoginReply(p); reply.ok() && reply->summary.channels > 200) {
    // nothing: only the decode matters
  }
  DecodeSummaryReply(p);
  DecodeGetConfigReply(p);
  DecodeSetConfigReply(p);
  DecodeStateReply(p);
  DecodeNamesReply(p);
  DecodeControlReply(p);
  DecodeRecordReply(p);
  DecodeDeviceLogReply(p);
  DecodeLiveData(p);
  DecodePlayData(p);
  if (auto n = DecodeNotification(p); n.ok()) {
    const DeviceMessage m = MessageFromNotification(*n, p.U8(9));
    if (m.buffer.size() > n->body.size() && m.buffer.size() > 32) std::abort();
  }
  DecodeAlarmReport(p);
  IsAlarmAnswer(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    tavix::platform::SetLogSink([](tavix::platform::LogLevel, const std::string&) {});
    return true;
  }();
  (void)quiet;

  // TCP: the stream in two pieces, split where the first byte says.
  PacketSplitter splitter;
  const size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  for (const auto& [from, count] : {std::pair<size_t, size_t>{0, cut}, {cut, size - cut}}) {
    if (!splitter.Feed(data + from, count)) break;
    Packet p;
    while (splitter.Next(p) == PacketSplitter::State::Ready) {
      if (p.size() > kMaxPacketSize) std::abort();
      DeviceSide(p);
      ClientSide(p);
    }
  }
  if (auto whole = Packet::Parse(data, size); whole.ok()) {
    const std::vector<uint8_t> again = whole->Serialize();
    if (again.size() != size) std::abort();
  }

  // UDP search datagrams.
  if (auto d = ParseDatagram(data, size); d.ok()) {
    if (d->body.size() + d->tag.size() + kHeaderSize != size) std::abort();
    DecodeSearchReply(*d);
    DecodeLanLogin(*d);
    DecodeLanLoginReply(*d);
    DecodeModifyRequest(*d);
    IsModifyReply(*d);
  }

  // The device stream.
  size_t pos = 0;
  while (pos < size) {
    pos = FindFrameStart(data, size, pos);
    if (pos >= size) break;
    auto h = DecodeFrameHeader(data + pos, size - pos);
    if (!h.ok()) break;
    if (h->payloadLength > kMaxFramePayload) std::abort();
    pos += kFrameHeaderSize + h->payloadLength;
  }
  return 0;
}
