/*
 * Turns the card capture records into list items and writes the operator's choices back into the
 * overlay record. The lists come from the capability side, the item and mode conversions link them
 * to stored values, and the rename and target rules depend on the mode item and the protocol text.
 * The functions keep no state: callers pass in the lists and the record, and Store changes the
 * record in place.
 */
#include "controls/extrapages/model/CardOverlayModel.h"

#include <algorithm>
#include <cstring>

namespace tavix::extrapages::cardoverlay {

namespace capture = devproto::capture;

std::vector<std::string> ModeItems(uint8_t modeBits) {
  std::vector<std::string> items;
  if (modeBits & capture::kSerialCaptureBit) items.emplace_back("COM");
  if (modeBits & capture::kNetCaptureBit) items.emplace_back("NET");
  return items;
}

std::vector<std::string> ProtocolNames(const ProtocolRecord& record) {
  std::vector<std::string> names;
  for (const auto& slot : record.protocols) {
    // A name may fill its slot without a terminating NUL, so the length is bounded by the slot
    // size.
    const size_t length = strnlen(slot, sizeof slot);
    if (length == 0) break;
    names.emplace_back(slot, length);
  }
  return names;
}

std::vector<std::string> PositionItems() { return {"LeftTop", "LeftBottom", "RightTop", "RightBottom"}; }

int ModeItemOf(int32_t mode) { return mode == 2 ? 0 : 1; }

int32_t ModeOfItem(int item, int32_t stored) {
  if (item == 0) return 2;
  if (item == 1) return 1;
  return stored;
}

int ProtocolItemOf(const std::vector<std::string>& items, const std::string& name) {
  int found = -1;
  for (int i = 0; i < static_cast<int>(items.size()) && i < capture::kCardProtocols; ++i) {
    // The search goes on after a match, so with items A, B, A the name A gives 2.
    if (items[static_cast<size_t>(i)] == name) found = i;
  }
  return found;
}

std::optional<Rename> RenameForMode(const std::vector<std::string>& items, int modeItem) {
  if (modeItem != 0 && modeItem != 1) return std::nullopt;
  // Mode item 1 looks for "NONE" and turns it into "ATM/POS"; mode item 0 does the reverse. The
  // first match is renamed, and a list already in the wanted form gives no rename.
  const std::string from = modeItem == 1 ? kNone : kAtmPos;
  const std::string to = modeItem == 1 ? kAtmPos : kNone;
  for (int i = 0; i < static_cast<int>(items.size()) && i < capture::kCardProtocols; ++i) {
    if (items[static_cast<size_t>(i)] == from) return Rename{i, to};
  }
  return std::nullopt;
}

Target TargetOf(int modeItem, const std::string& protocol) {
  // The protocol is tested before the mode, so "ATM/POS" leads to the sniffer whichever mode item
  // is chosen.
  if (protocol == kAtmPos) return Target::Sniffer;
  if (modeItem == 0) return Target::Serial;
  if (modeItem == 1) return Target::Network;
  return Target::None;
}

const char* TargetCaption(Target target) {
  switch (target) {
    case Target::Sniffer: return kAtmPos;
    case Target::Serial: return "Set Com";
    case Target::Network: return "Set Net";
    default: return "SET";
  }
}

int ChannelBoxes(int channelCount) { return std::clamp(channelCount, 0, kChannelBoxes); }

void Store(const OverlayChoice& choice, int channelCount, OverlayRecord& record) {
  // The record counts positions from 1: item 0, "LeftTop", is stored as 1 and item 3 as 4. With no
  // item chosen the stored byte stays.
  if (choice.position >= 0) record.position = static_cast<uint8_t>(choice.position + 1);
  uint8_t overlay = record.overlayMode;
  overlay = static_cast<uint8_t>(choice.preview ? overlay | capture::kOverlayPreview : overlay & ~capture::kOverlayPreview);
  overlay = static_cast<uint8_t>(choice.encode ? overlay | capture::kOverlayEncode : overlay & ~capture::kOverlayEncode);
  record.overlayMode = overlay;
  // The text must be shorter than the field so that at least one NUL remains. Clearing the field
  // first removes the tail of a longer old name.
  if (choice.protocolItem >= 0 && choice.protocol.size() < sizeof record.protocol) {
    std::memset(record.protocol, 0, sizeof record.protocol);
    std::memcpy(record.protocol, choice.protocol.data(), choice.protocol.size());
  }
  record.mode = ModeOfItem(choice.modeItem, record.mode);
  uint32_t mask = record.channelMask;
  for (int k = 0; k < ChannelBoxes(channelCount); ++k) {
    // With 4 channels, bits 0 to 3 follow the ticks and bits 4 to 31 stay as read. The box count
    // is held to 32, so the shift stays within the 32-bit mask.
    const uint32_t bit = 1u << k;
    mask = (choice.checks & bit) ? mask | bit : mask & ~bit;
  }
  record.channelMask = mask;
}

std::string ProtocolName(const OverlayRecord& record) {
  return std::string(record.protocol, strnlen(record.protocol, sizeof record.protocol));
}

}  // namespace tavix::extrapages::cardoverlay
