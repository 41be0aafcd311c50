#pragma once
// The fixed-size records the editor panel works on, byte for byte as they cross the
// control's boundary, and the store through which such memory is handed in. Texts are
// NUL-terminated in fixed fields (a field of n bytes holds at most n - 1 bytes). Handles,
// map references and array references are 32-bit ids, never addresses: the control's own
// records carry ids of its store; a host's records and entry arrays come as blocks named
// by the host's block handles, copied in at the intake.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::atlaseditor {

struct DEVITEMINFO {
  uint32_t handle;
  int32_t nodeType;
  int32_t iconCategory;
  int32_t iconKind;
  char id[32];
  int32_t number;
  int32_t reserved;
  char name[256];
  char secondName[256];
  uint32_t mapRef;
};

struct PICINFO {
  uint32_t handle;
  int32_t imageId;
  char name[256];
  char title[256];
  char image[128];
  char description[260];
};

struct MAPITEMINFO {
  uint32_t handle;
  char id[32];
  int32_t container;
  int32_t kind;
  int32_t subtype;
  int32_t direction;
  int32_t x;
  int32_t y;
  uint32_t mapRef;
};

// Count and reference of one entry array of an organisation device record.
struct ENTRYARRAY {
  int32_t count;
  uint32_t ref;
};

struct ORGDEVINFO {
  uint32_t handle;
  char id[32];
  char typeText[32];
  char name[256];
  char address[16];
  char description[256];
  char manufacturer[256];
  char model[32];
  char coding[32];
  char serverId[32];
  char physicalId[32];
  int32_t port;
  int32_t virtualPort;
  uint8_t rights[1872];
  ENTRYARRAY channels;
  ENTRYARRAY alarms;
  ENTRYARRAY doors;
  ENTRYARRAY alarmInputs;
  ENTRYARRAY alarmOutputs;
  ENTRYARRAY spotInputs;
  ENTRYARRAY spotOutputs;
  int32_t recordKind;
  uint8_t reserved[8];
};

struct CHNLINFO {
  uint32_t handle;
  int32_t number;
  char id[32];
  int32_t cameraCode;
  char title[256];
  int32_t direction;
  uint32_t mapRef;
};

struct DEVALARMINFO {
  uint32_t handle;
  int32_t number;
  char id[32];
  uint8_t gap[4];
  char title[256];
  uint32_t mapRef;
};

struct DOORINFO {
  uint32_t handle;
  int32_t number;
  char id[32];
  int32_t doorType;
  char title[256];
  char physicalId[32];
  uint32_t mapRef;
};

struct ALARMININFO {
  uint32_t handle;
  int32_t number;
  char physicalId[32];
  int32_t type;
  int32_t level;
  char id[32];
  char title[256];
  uint32_t mapRef;
};

struct ALARMOUTINFO {
  uint32_t handle;
  int32_t number;
  char physicalId[32];
  int32_t type;
  char id[32];
  char title[256];
  uint32_t mapRef;
};

struct SPOTININFO {
  uint32_t handle;
  int32_t number;
  char id[32];
  char physicalId[32];
  char title[256];
  int32_t type;
  int32_t storeSpanTime;
  double changeRate;
  double level1;
  double level2;
  double level3;
  uint32_t mapRef;
  uint32_t reserved;
};

struct SPOTOUTINFO {
  uint32_t handle;
  int32_t number;
  char id[32];
  char physicalId[32];
  char title[256];
  int32_t type;
  uint32_t mapRef;
};

struct CLICKINFO {
  uint32_t handle;
  int32_t nodeType;
  char id[32];
  int32_t channel;
};

// Offsets inside the rights block of an organisation device record.
namespace rights_block {
inline constexpr size_t kPresent = 0;
// Flag offset of a code 9001..9010; 0 for any other code.
size_t FlagOffset(int32_t code);
// List offset of a code with a channel list here (9001-9004, 9007-9010); 0 otherwise.
size_t ListOffset(int32_t code);
// Entries of that list: 32 for 9008, 256 for the others, 0 without a list.
size_t ListLength(int32_t code);
}  // namespace rights_block

// Placement kinds (node types of the panel).
enum PlacementKind : int32_t {
  kPlaceMap = 0,
  kPlaceCamera = 2,
  kPlaceAlarmDevice = 3,
  kPlaceDomain = 4,
  kPlaceDoor = 8,
  kPlaceAlarmInput = 9,
  kPlaceAlarmOutput = 10,
  kPlaceSpotInput = 11,
  kPlaceSpotOutput = 12,
};

// Record types of the intake.
enum RecordType : int32_t {
  kDeviceItems = 0,
  kPictures = 1,
  kPlacements = 2,
  kOrgDevices = 3,
};

// Size of the records of a type; 0 for an unknown type.
size_t RecordSize(int32_t type);

// Writes the text into a field of fieldSize bytes: cut to fieldSize - 1 bytes without
// splitting a UTF-8 sequence, NUL-padded.
void PutText(char* field, size_t fieldSize, std::string_view text);
template <size_t N>
void PutText(char (&field)[N], std::string_view text) {
  PutText(field, N, text);
}
// The text of a field: up to its first NUL, never beyond the field.
std::string GetText(const char* field, size_t fieldSize);
template <size_t N>
std::string GetText(const char (&field)[N]) {
  return GetText(field, N);
}

// Memory handed across the boundary: byte blocks under control-issued ids.
class CRecordStore {
 public:
  // Stores the bytes; the id is never 0 and never given out twice.
  uint32_t Issue(std::vector<uint8_t> bytes);
  const std::vector<uint8_t>* Find(uint32_t ref) const;
  // Puts new bytes under an issued id; false for an id not held.
  bool Replace(uint32_t ref, std::vector<uint8_t> bytes);
  void Release(uint32_t ref);
  void Clear();
  size_t Count() const { return blocks_.size(); }

 private:
  uint32_t next_ = 1;
  std::map<uint32_t, std::vector<uint8_t>> blocks_;
};

// Records of one intake, copied out of the store.
struct RecordBatch {
  int32_t type = -1;
  int32_t count = 0;
  std::vector<uint8_t> bytes;  // count records of RecordSize(type)
  bool empty() const { return count == 0; }
};

// Checks an intake against the store: a known type with its exact record size, a count
// from 1 whose product fits the block, a reference the store issued. Anything else gives
// an empty batch and a logged reason.
RecordBatch DecodeRecords(const CRecordStore& store, int32_t type, uint32_t ref, int32_t recordSize, int32_t count);
// The same checks over a block of blockSize bytes at block (null: nothing handed).
RecordBatch DecodeRecordBlock(const void* block, size_t blockSize, int32_t type, int32_t recordSize, int32_t count);

// A block of a host's memory named by a 32-bit reference; empty for an unknown one.
struct HostBlock {
  const void* address = nullptr;
  size_t size = 0;
};
using HostBlockLookup = std::function<HostBlock(uint32_t ref)>;
// Organisation records from a host name their entry arrays by the host's references:
// each array whose block holds its count of entries is copied into the store and the
// record's reference points at the copy; any other array (reference 0 or unknown, a block
// too short) keeps its count but gets reference 0, so it reads as no entries. Batches of
// other types are left alone.
void ImportEntryArrays(RecordBatch& batch, const HostBlockLookup& lookup, CRecordStore& store);

// The i-th record of a batch, or null past its end or for another type.
template <typename Record>
const Record* RecordAt(const RecordBatch& batch, int32_t index) {
  if (index < 0 || index >= batch.count || sizeof(Record) != RecordSize(batch.type)) return nullptr;
  return reinterpret_cast<const Record*>(batch.bytes.data() + static_cast<size_t>(index) * sizeof(Record));
}

// Entries of an array reference: count entries of the given type, or empty when the
// reference is unknown or the block does not hold them.
template <typename Entry>
std::vector<Entry> EntriesOf(const CRecordStore& store, const ENTRYARRAY& array) {
  std::vector<Entry> entries;
  const std::vector<uint8_t>* block = array.ref == 0 ? nullptr : store.Find(array.ref);
  if (!block || array.count <= 0 || block->size() / sizeof(Entry) < static_cast<size_t>(array.count)) return entries;
  entries.resize(static_cast<size_t>(array.count));
  std::memcpy(entries.data(), block->data(), entries.size() * sizeof(Entry));
  return entries;
}

}  // namespace tavix::atlaseditor
