/*
 * Pins the byte layout of the boundary records at compile time and turns raw blocks into checked
 * batches. An intake enters through DecodeRecords, which resolves a store id, or through
 * DecodeRecordBlock with an address; the records are copied out, so a batch outlives its block.
 * Organisation records from a host then pass through ImportEntryArrays, which copies their entry
 * arrays into CRecordStore and rewrites the references as ids of that store. EntriesOf can resolve
 * them only after that step.
 */
#include "controls/atlaseditor/model/EditorRecords.h"

#include <cstring>
#include <type_traits>

#include "platform/Log.h"

namespace tavix::atlaseditor {

// A field that moves breaks the build with a message naming it, such as ORGDEVINFO.rights.
#define TAVIX_AT(Type, field, offset) static_assert(offsetof(Type, field) == (offset), #Type "." #field)

// Records are copied as raw bytes, which needs trivially copyable types, and offsetof needs
// standard layout.
static_assert(std::is_trivially_copyable_v<DEVITEMINFO> && std::is_standard_layout_v<DEVITEMINFO>);
static_assert(sizeof(DEVITEMINFO) == 572);
TAVIX_AT(DEVITEMINFO, nodeType, 4);
TAVIX_AT(DEVITEMINFO, iconCategory, 8);
TAVIX_AT(DEVITEMINFO, iconKind, 12);
TAVIX_AT(DEVITEMINFO, id, 16);
TAVIX_AT(DEVITEMINFO, number, 48);
TAVIX_AT(DEVITEMINFO, name, 56);
TAVIX_AT(DEVITEMINFO, secondName, 312);
TAVIX_AT(DEVITEMINFO, mapRef, 568);

static_assert(sizeof(PICINFO) == 908);
TAVIX_AT(PICINFO, imageId, 4);
TAVIX_AT(PICINFO, name, 8);
TAVIX_AT(PICINFO, title, 264);
TAVIX_AT(PICINFO, image, 520);
TAVIX_AT(PICINFO, description, 648);

static_assert(sizeof(MAPITEMINFO) == 64);
TAVIX_AT(MAPITEMINFO, id, 4);
TAVIX_AT(MAPITEMINFO, container, 36);
TAVIX_AT(MAPITEMINFO, kind, 40);
TAVIX_AT(MAPITEMINFO, subtype, 44);
TAVIX_AT(MAPITEMINFO, direction, 48);
TAVIX_AT(MAPITEMINFO, x, 52);
TAVIX_AT(MAPITEMINFO, y, 56);
TAVIX_AT(MAPITEMINFO, mapRef, 60);

// The rights block runs from 988 to 2860 (988 + 1872); seven arrays of 8 bytes each then reach
// recordKind at 2916.
static_assert(sizeof(ORGDEVINFO) == 2928);
TAVIX_AT(ORGDEVINFO, id, 4);
TAVIX_AT(ORGDEVINFO, typeText, 36);
TAVIX_AT(ORGDEVINFO, name, 68);
TAVIX_AT(ORGDEVINFO, address, 324);
TAVIX_AT(ORGDEVINFO, description, 340);
TAVIX_AT(ORGDEVINFO, manufacturer, 596);
TAVIX_AT(ORGDEVINFO, model, 852);
TAVIX_AT(ORGDEVINFO, coding, 884);
TAVIX_AT(ORGDEVINFO, serverId, 916);
TAVIX_AT(ORGDEVINFO, physicalId, 948);
TAVIX_AT(ORGDEVINFO, port, 980);
TAVIX_AT(ORGDEVINFO, virtualPort, 984);
TAVIX_AT(ORGDEVINFO, rights, 988);
TAVIX_AT(ORGDEVINFO, channels, 2860);
TAVIX_AT(ORGDEVINFO, alarms, 2868);
TAVIX_AT(ORGDEVINFO, doors, 2876);
TAVIX_AT(ORGDEVINFO, alarmInputs, 2884);
TAVIX_AT(ORGDEVINFO, alarmOutputs, 2892);
TAVIX_AT(ORGDEVINFO, spotInputs, 2900);
TAVIX_AT(ORGDEVINFO, spotOutputs, 2908);
TAVIX_AT(ORGDEVINFO, recordKind, 2916);
TAVIX_AT(ORGDEVINFO, reserved, 2920);

static_assert(sizeof(CHNLINFO) == 308);
TAVIX_AT(CHNLINFO, id, 8);
TAVIX_AT(CHNLINFO, cameraCode, 40);
TAVIX_AT(CHNLINFO, title, 44);
TAVIX_AT(CHNLINFO, direction, 300);
TAVIX_AT(CHNLINFO, mapRef, 304);

static_assert(sizeof(DEVALARMINFO) == 304);
TAVIX_AT(DEVALARMINFO, id, 8);
TAVIX_AT(DEVALARMINFO, title, 44);
TAVIX_AT(DEVALARMINFO, mapRef, 300);

static_assert(sizeof(DOORINFO) == 336);
TAVIX_AT(DOORINFO, doorType, 40);
TAVIX_AT(DOORINFO, title, 44);
TAVIX_AT(DOORINFO, physicalId, 300);
TAVIX_AT(DOORINFO, mapRef, 332);

// physicalId comes before id here, the reverse of DOORINFO and SPOTININFO. Both are 32-byte texts,
// so reading the wrong one still compiles.
static_assert(sizeof(ALARMININFO) == 340);
TAVIX_AT(ALARMININFO, physicalId, 8);
TAVIX_AT(ALARMININFO, type, 40);
TAVIX_AT(ALARMININFO, level, 44);
TAVIX_AT(ALARMININFO, id, 48);
TAVIX_AT(ALARMININFO, title, 80);
TAVIX_AT(ALARMININFO, mapRef, 336);

static_assert(sizeof(ALARMOUTINFO) == 336);
TAVIX_AT(ALARMOUTINFO, type, 40);
TAVIX_AT(ALARMOUTINFO, id, 44);
TAVIX_AT(ALARMOUTINFO, title, 76);
TAVIX_AT(ALARMOUTINFO, mapRef, 332);

static_assert(sizeof(SPOTININFO) == 376);
TAVIX_AT(SPOTININFO, physicalId, 40);
TAVIX_AT(SPOTININFO, title, 72);
TAVIX_AT(SPOTININFO, type, 328);
TAVIX_AT(SPOTININFO, storeSpanTime, 332);
TAVIX_AT(SPOTININFO, changeRate, 336);
TAVIX_AT(SPOTININFO, level3, 360);
TAVIX_AT(SPOTININFO, mapRef, 368);

// DOORINFO and ALARMOUTINFO also have 336 bytes, so a size check cannot tell the three apart; the
// caller of EntriesOf must name the right type.
static_assert(sizeof(SPOTOUTINFO) == 336);
TAVIX_AT(SPOTOUTINFO, physicalId, 40);
TAVIX_AT(SPOTOUTINFO, title, 72);
TAVIX_AT(SPOTOUTINFO, type, 328);
TAVIX_AT(SPOTOUTINFO, mapRef, 332);

static_assert(sizeof(CLICKINFO) == 44);
TAVIX_AT(CLICKINFO, nodeType, 4);
TAVIX_AT(CLICKINFO, id, 8);
TAVIX_AT(CLICKINFO, channel, 40);

#undef TAVIX_AT

namespace rights_block {

// 0 can mean "no flag" because that offset belongs to kPresent. Code 9002 has index 3, so its flag
// is at 8 + 4 * 3 = 20; the last flag, at 44, ends where the lists begin.
size_t FlagOffset(int32_t code) {
  // Flags in the order 9001, 9003, 9004, 9002, 9005 .. 9010 from offset 8.
  static constexpr int32_t kOrder[] = {9001, 9003, 9004, 9002, 9005, 9006, 9007, 9008, 9009, 9010};
  for (size_t i = 0; i < sizeof(kOrder) / sizeof(kOrder[0]); ++i) {
    if (kOrder[i] == code) return 8 + 4 * i;
  }
  return 0;
}

// Entries take one byte each: the 256 of 9007 run from 1072 to 1328, and the 32 of 9008 from there
// to 1360. The last list ends at 1616 + 256 = 1872, the size of the rights field.
size_t ListOffset(int32_t code) {
  switch (code) {
    case 9001: return 48;
    case 9002: return 304;
    case 9003: return 560;
    case 9004: return 816;
    case 9007: return 1072;
    case 9008: return 1328;
    case 9009: return 1360;
    case 9010: return 1616;
    default: return 0;
  }
}

size_t ListLength(int32_t code) {
  if (ListOffset(code) == 0) return 0;
  return code == 9008 ? 32 : 256;
}

}  // namespace rights_block

size_t RecordSize(int32_t type) {
  switch (type) {
    case kDeviceItems: return sizeof(DEVITEMINFO);
    case kPictures: return sizeof(PICINFO);
    case kPlacements: return sizeof(MAPITEMINFO);
    case kOrgDevices: return sizeof(ORGDEVINFO);
    // The decoders and RecordAt take 0 as a mismatch, so a new record type needs a case here
    // before it is accepted.
    default: return 0;
  }
}

void PutText(char* field, size_t fieldSize, std::string_view text) {
  if (fieldSize == 0) return;
  std::memset(field, 0, fieldSize);
  // Stopping at an embedded NUL keeps bytes that GetText would never return out of the field.
  size_t n = text.find('\0');
  if (n == std::string_view::npos) n = text.size();
  // With a 4-byte field and the bytes 61 62 C3 A9, n starts at 3, where A9 is a continuation byte,
  // and drops to 2; only "ab" is copied, not half of the last character.
  if (n > fieldSize - 1) {
    n = fieldSize - 1;
    // Step back over continuation bytes so that no sequence is split.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  if (n > 0) std::memcpy(field, text.data(), n);
}

std::string GetText(const char* field, size_t fieldSize) {
  const void* nul = std::memchr(field, 0, fieldSize);
  // A field filled to its last byte without a NUL yields all fieldSize bytes.
  const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : fieldSize;
  return std::string(field, n);
}

uint32_t CRecordStore::Issue(std::vector<uint8_t> bytes) {
  while (next_ == 0 || blocks_.count(next_) != 0) ++next_;
  // The loop above skips 0, which marks "no array" in ENTRYARRAY, and ids still held, which the
  // counter could meet after wrapping round.
  const uint32_t ref = next_++;
  blocks_.emplace(ref, std::move(bytes));
  return ref;
}

// The pointer refers to the stored block itself: Release or Clear ends its life, and Replace
// changes the bytes behind it.
const std::vector<uint8_t>* CRecordStore::Find(uint32_t ref) const {
  const auto it = blocks_.find(ref);
  return it == blocks_.end() ? nullptr : &it->second;
}

bool CRecordStore::Replace(uint32_t ref, std::vector<uint8_t> bytes) {
  const auto it = blocks_.find(ref);
  if (it == blocks_.end()) return false;
  it->second = std::move(bytes);
  return true;
}

void CRecordStore::Release(uint32_t ref) { blocks_.erase(ref); }

// next_ is kept, so a stale id does not at once name a newly issued block.
void CRecordStore::Clear() { blocks_.clear(); }

RecordBatch DecodeRecords(const CRecordStore& store, int32_t type, uint32_t ref, int32_t recordSize, int32_t count) {
  const std::vector<uint8_t>* block = store.Find(ref);
  // An unknown reference is reported here only when type, size and count are fine; otherwise
  // DecodeRecordBlock gets a null block and logs the earlier fault, or returns silently for a
  // count of 0.
  const bool wellFormed = RecordSize(type) != 0 && recordSize >= 0 &&
                          static_cast<size_t>(recordSize) == RecordSize(type) && count > 0;
  if (!block && wellFormed) {
    TAVIX_LOG_WARN("e-map editor: records under reference " + std::to_string(ref) +
                   " were not issued by the control; ignored");
    return {};
  }
  return DecodeRecordBlock(block ? block->data() : nullptr, block ? block->size() : 0, type, recordSize, count);
}

RecordBatch DecodeRecordBlock(const void* block, size_t blockSize, int32_t type, int32_t recordSize, int32_t count) {
  RecordBatch batch;
  const size_t size = RecordSize(type);
  // This must come before the division by size below, as an unknown type has size 0.
  if (size == 0 || recordSize < 0 || static_cast<size_t>(recordSize) != size) {
    TAVIX_LOG_WARN("e-map editor: records of type " + std::to_string(type) + " and size " +
                   std::to_string(recordSize) + " ignored");
    return batch;
  }
  if (count <= 0) {
    if (count < 0) TAVIX_LOG_WARN("e-map editor: negative record count " + std::to_string(count) + " ignored");
    return batch;
  }
  if (!block) {
    TAVIX_LOG_WARN("e-map editor: records of type " + std::to_string(type) + " without a block; ignored");
    return batch;
  }
  // Dividing avoids an overflowing product. Three PICINFO records against 2000 bytes give 2000 /
  // 908 = 2, so the batch is refused; surplus bytes at the end of a block are accepted and not
  // copied.
  if (blockSize / size < static_cast<size_t>(count)) {
    TAVIX_LOG_WARN("e-map editor: " + std::to_string(count) + " records of " + std::to_string(size) +
                   " bytes do not fit the " + std::to_string(blockSize) + " bytes handed; ignored");
    return batch;
  }
  const auto* bytes = static_cast<const uint8_t*>(block);
  batch.type = type;
  batch.count = count;
  batch.bytes.assign(bytes, bytes + size * static_cast<size_t>(count));
  return batch;
}

namespace {

// One entry array of a host's record: copied into the store when its block holds it.
void CopyHostArray(ENTRYARRAY& array, size_t entrySize, const char* what, const HostBlockLookup& lookup,
                 CRecordStore& store) {
  const uint32_t hostRef = array.ref;
  // Cleared before any check, so that no exit leaves a host reference behind that could be
  // mistaken for a store id.
  array.ref = 0;
  if (array.count <= 0 || hostRef == 0) return;
  const HostBlock block = lookup ? lookup(hostRef) : HostBlock{};
  if (!block.address || block.size / entrySize < static_cast<size_t>(array.count)) {
    TAVIX_LOG_WARN(std::string("e-map editor: the ") + what + " array under reference " + std::to_string(hostRef) +
                   (block.address ? " holds fewer than " + std::to_string(array.count) + " entries"
                                  : " names no block") +
                   "; taken as none");
    return;
  }
  const auto* bytes = static_cast<const uint8_t*>(block.address);
  array.ref = store.Issue(std::vector<uint8_t>(bytes, bytes + entrySize * static_cast<size_t>(array.count)));
}

}  // namespace

// Run this once per batch: afterwards the references are store ids, and a second pass would look
// them up as the host's. The copies stay in the store until Release or Clear.
void ImportEntryArrays(RecordBatch& batch, const HostBlockLookup& lookup, CRecordStore& store) {
  if (batch.type != kOrgDevices) return;
  for (int32_t i = 0; i < batch.count; ++i) {
    ORGDEVINFO rec;
    uint8_t* at = batch.bytes.data() + static_cast<size_t>(i) * sizeof(ORGDEVINFO);
    // The record is edited in an aligned local copy and written back whole; only the array
    // references differ.
    std::memcpy(&rec, at, sizeof rec);
    CopyHostArray(rec.channels, sizeof(CHNLINFO), "channel", lookup, store);
    CopyHostArray(rec.alarms, sizeof(DEVALARMINFO), "alarm", lookup, store);
    CopyHostArray(rec.doors, sizeof(DOORINFO), "door", lookup, store);
    CopyHostArray(rec.alarmInputs, sizeof(ALARMININFO), "alarm input", lookup, store);
    CopyHostArray(rec.alarmOutputs, sizeof(ALARMOUTINFO), "alarm output", lookup, store);
    CopyHostArray(rec.spotInputs, sizeof(SPOTININFO), "spot input", lookup, store);
    CopyHostArray(rec.spotOutputs, sizeof(SPOTOUTINFO), "spot output", lookup, store);
    std::memcpy(at, &rec, sizeof rec);
  }
}

}  // namespace tavix::atlaseditor
