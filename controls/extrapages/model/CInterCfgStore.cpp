/*
 * Keeps a copy of up to three fixed-size configuration blocks and fills or refreshes them through
 * the control. One function maps a command to its place in the array, and the size lookup, drop,
 * read and save rest on it, so a command without a place has size 0 and is refused before the host
 * is asked. A read prefers the cached bytes, while a save goes to the host first and touches the
 * cache after success. The capability query leans on the read to fill the system block.
 */
#include "controls/extrapages/model/CInterCfgStore.h"

#include <cstring>

namespace tavix::extrapages {

namespace {
constexpr int32_t kPanoramaCommand = 50;
constexpr int32_t kLostFocusCommand = 51;
}  // namespace

int CInterCfgStore::Index(int32_t command) {
  switch (command) {
    case kSystemCommand:
      return 0;
    case kPanoramaCommand:
      return 1;
    case kLostFocusCommand:
      return 2;
    default:
      return -1;
  }
}

int32_t CInterCfgStore::RecordSize(int32_t command) {
  const int index = Index(command);
  if (index < 0) return 0;
  return index == 0 ? kSystemSize : kLinkageSize;
}

uint8_t* CInterCfgStore::Slot(int32_t command, bool create) {
  const int index = Index(command);
  if (index < 0) return nullptr;
  auto& block = blocks_[static_cast<size_t>(index)];
  // The new block gets the command's full record size, which the copies in Get and Save count on.
  if (!block && create) block = std::make_unique<std::vector<uint8_t>>(static_cast<size_t>(RecordSize(command)), 0);
  return block ? block->data() : nullptr;
}

bool CInterCfgStore::Cached(int32_t command) const {
  const int index = Index(command);
  return index >= 0 && blocks_[static_cast<size_t>(index)] != nullptr;
}

void CInterCfgStore::Drop(int32_t command) {
  const int index = Index(command);
  if (index >= 0) blocks_[static_cast<size_t>(index)].reset();
}

void CInterCfgStore::FreeAll() {
  for (auto& block : blocks_) block.reset();
}

int32_t CInterCfgStore::Get(int32_t command, void* buffer, int32_t channel) {
  const int32_t size = RecordSize(command);
  if (size == 0 || !buffer) return 0;
  // The channel takes no part in the lookup: a hit returns whatever the slot holds, whichever
  // channel it was read for.
  if (const uint8_t* cached = Slot(command, false)) {
    std::memcpy(buffer, cached, static_cast<size_t>(size));
    return 1;
  }
  if (!control_) return 0;
  // The host writes into a local block, so a read that returns 0 leaves both the caller's buffer
  // and the cache alone.
  std::vector<uint8_t> block(static_cast<size_t>(size), 0);
  const int32_t result = control_->GetParm(command, channel, block.data(), size);
  if (result == 0) return 0;
  std::memcpy(buffer, block.data(), block.size());
  // Index cannot be -1 here, since a command without a slot has size 0 and left at the top.
  blocks_[static_cast<size_t>(Index(command))] = std::make_unique<std::vector<uint8_t>>(std::move(block));
  return result;
}

int32_t CInterCfgStore::Save(int32_t command, const void* buffer, int32_t channel) {
  const int32_t size = RecordSize(command);
  if (size == 0 || !buffer || !control_) return 0;
  // The host gets a copy: the caller's buffer stays the caller's.
  std::vector<uint8_t> sent(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + size);
  const int32_t result = control_->SaveParm(command, channel, sent.data(), size);
  if (result == 0) return 0;
  // The cache takes the caller's bytes, not the copy the host was handed, so a change the host
  // makes there does not get in.
  std::memcpy(Slot(command, true), buffer, static_cast<size_t>(size));
  return result;
}

int32_t CInterCfgStore::Reload(int32_t command, void* buffer, int32_t channel) {
  // The drop comes first, so when the new read fails the slot stays empty and the old block is
  // gone.
  Drop(command);
  return Get(command, buffer, channel);
}

int CInterCfgStore::GetCapability(int index) {
  if (!Cached(kSystemCommand)) {
    std::vector<uint8_t> scratch(kSystemSize, 0);
    // Get wants a buffer, but the scratch copy is not used: the call is made to fill the slot the
    // last line reads from.
    if (Get(kSystemCommand, scratch.data(), -1) == 0) return -1;
  }
  int offset = -1;
  switch (index) {
    case 1: offset = 182; break;
    case 2: offset = 181; break;
    case 3: offset = 186; break;
    case 4: offset = 187; break;
    case 5: offset = 188; break;
    case 6: offset = 190; break;
    case 7: offset = 191; break;
    default: return -1;
  }
  return Slot(kSystemCommand, false)[offset];
}

}  // namespace tavix::extrapages
