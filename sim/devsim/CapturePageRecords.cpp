#include "sim/devsim/CapturePageRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "sdk/devproto/CaptureRecords.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sim/devsim/RecordDefaultParts.h"

namespace tavix::devsim {

namespace {

namespace capture = devproto::capture;

// A 32-bit field of a packed record, by its offset (never bound as a reference).
template <class S>
void UnwrittenWord(S& record, size_t offset) {
  std::memset(reinterpret_cast<char*>(&record) + offset, kUnwritten, sizeof(int32_t));
}

// Frame k of a group: its identifier at k * 20, four bytes long, key "FRM<k+1>", and the
// first field (an eight-byte card number after the identifier) titled "Card".
template <int Fields>
void Frame(capture::SnifferFrameOf<Fields>& frame, int k, bool withKey) {
  frame.offset = k * 20;
  frame.length = 4;
  Text(frame.key, "FRM" + std::to_string(k + 1));
  for (int f = 0; f < Fields; ++f) {
    capture::SnifferField& field = frame.fields[f];
    UnwrittenWord(field, offsetof(capture::SnifferField, reserved4));
    UnwrittenWord(field, offsetof(capture::SnifferField, reserved12));
    if (!withKey) std::memset(field.key, kUnwritten, sizeof field.key);
  }
  frame.fields[0].offset = frame.offset + 4;
  frame.fields[0].length = 8;
  Text(frame.fields[0].title, "Card");
}

std::vector<uint8_t> CardProtocols() {
  capture::CardProtocolRecord r{};
  r.modeBits = capture::kNetCaptureBit | capture::kSerialCaptureBit;
  Unwritten(r.reserved1);
  for (size_t k = 0; k < std::size(kCardProtocols); ++k) Text(r.protocols[k], kCardProtocols[k]);
  Unwritten(r.reserved1060);
  return Bytes(r);
}

std::vector<uint8_t> CardOverlay() {
  capture::CardOverlayRecord r{};
  r.mode = 2;  // serial capture
  Text(r.protocol, "POS1");
  Unwritten(r.reserved37);
  r.channelMask = 0x3;  // channels 1 and 2
  r.overlayMode = capture::kOverlayPreview;
  r.position = 1;  // left top
  Unwritten(r.reserved46);
  return Bytes(r);
}

// Group g listens from 10.0.0.(10 + g):(6000 + g) to 10.0.0.(20 + g):(8000 + g).
template <typename Group>
void Addresses(Group& group, int g) {
  Text(group.sourceIp, "10.0.0." + std::to_string(10 + g));
  group.sourcePort = 6000 + g;
  Text(group.destIp, "10.0.0." + std::to_string(20 + g));
  group.destPort = 8000 + g;
}

std::vector<uint8_t> Sniffer() {
  capture::SnifferRecord r{};
  Unwritten(r.reserved0);
  for (int g = 0; g < capture::kSnifferGroups; ++g) {
    capture::SnifferGroup& group = r.groups[g];
    Addresses(group, g);
    Unwritten(group.reserved40);
    for (int k = 0; k < capture::kSnifferFrames; ++k) Frame(group.frames[k], k, true);
    group.position = g % 2;
    group.channelMask = g < 2 ? 1u << g : 0;  // channel 1 in group 1, channel 2 in group 2
  }
  Unwritten(r.reserved4724);
  return Bytes(r);
}

std::vector<uint8_t> SnifferExGroup(int g) {
  capture::SnifferExGroupRecord r{};
  Addresses(r, g);
  for (int k = 0; k < capture::kSnifferFrames; ++k) Frame(r.frames[k], k, false);
  r.position = 0;
  r.channelMask = 1u << g;
  r.dateScope = g == 0 ? 1 : 0;
  r.protocolEnable = g == 0 ? 1 : 0;
  Text(r.protocol, "POS1");
  r.snifferMode = 0;
  Unwritten(r.reserved2144);
  return Bytes(r);
}

}  // namespace

void PutCapturePageRecords(ConfigStore& store, const DeviceProfile&) {
  PutIfMissing(store, capture::kCardProtocolConfig, CardProtocols());
  PutIfMissing(store, capture::kCardOverlayConfig, CardOverlay());
  PutIfMissing(store, capture::kSnifferConfig, Sniffer());
  for (int g = 0; g < capture::kSnifferGroups; ++g) PutIfMissing(store, capture::kSnifferExConfig, SnifferExGroup(g), g);
}

}  // namespace tavix::devsim
