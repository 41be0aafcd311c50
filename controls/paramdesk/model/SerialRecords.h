#pragma once
// The serial and PTZ page records (page commands 38 and 39) and their rules without a
// window: the line-setting codes as list items, which lists a record offers, and what a
// store writes back. A list without a selection, or a stored code the list does not
// offer, keeps the stored value. Qt-free, packed, little-endian.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::paramdesk::serial {

#pragma pack(push, 1)

struct PortLine {  // one RS-232 port
  uint8_t dataBits;
  uint8_t stopBits;
  uint8_t parity;
  uint8_t baudCode;
};
static_assert(sizeof(PortLine) == 4);

// Page command 38: the device's RS-232 ports.
struct CommPageRecord {
  uint8_t reserved0[4];
  uint8_t deviceType;
  uint8_t portFunction[2];
  uint8_t portCount;
  int32_t functionCount;
  char functionNames[10][16];
  PortLine ports[2];
};
static_assert(sizeof(CommPageRecord) == 180);
static_assert(offsetof(CommPageRecord, portFunction) == 5);
static_assert(offsetof(CommPageRecord, functionCount) == 8);
static_assert(offsetof(CommPageRecord, ports) == 172);

struct PtzChannelEntry {
  uint8_t protocolIndex;
  uint8_t cameraId;
  uint8_t address;
  uint8_t matrixId;
  uint8_t dataBits;
  uint8_t stopBits;
  uint8_t parity;
  uint8_t baudCode;
  uint8_t ptzType;  // 0 local, 1 remote
};
static_assert(sizeof(PtzChannelEntry) == 9);

// Page command 39: the RS-485 line of each video channel.
struct PtzPageRecord {
  uint8_t reserved0[4];
  uint8_t deviceType;
  uint8_t channelCount;
  PtzChannelEntry channels[32];
  uint8_t reserved294[2];
  int32_t protocolCount;
  char protocolNames[100][16];
};
static_assert(sizeof(PtzPageRecord) == 1900);
static_assert(offsetof(PtzPageRecord, channels) == 6);
static_assert(offsetof(PtzPageRecord, protocolCount) == 296);
static_assert(offsetof(PtzPageRecord, protocolNames) == 300);

#pragma pack(pop)

inline constexpr int kMaxFunctions = 10;
inline constexpr int kMaxProtocols = 100;
inline constexpr int kMaxChannels = 32;
// The remote-channel record (page command 40): its count of remote channels and the byte
// telling that the device drives the PTZ of remote channels itself.
inline constexpr size_t kRemoteRecordSize = 7956;
inline constexpr size_t kRemotePtzFlagAt = 7943;
// The device type whose lines are fixed: only 2400..9600 baud, a read-only page.
inline constexpr uint8_t kFixedLineDevice = 16;

// Items of a count read from a record: 0 for none or a negative count, at most `limit`.
int ListCount(int32_t count, int limit);
// Channels that are not remote, never below 0.
int LocalChannelCount(int channelCount, int32_t remoteChannels);

// Items of the line lists: data bits "5".."8", stop bits "1", "2", parity texts (to be
// translated), and the baud codes offered with their texts.
std::vector<std::string> DataBitItems();
std::vector<std::string> StopBitItems();
std::vector<std::string> ParityItems();
struct BaudItem {
  int code;
  std::string text;
};
// Codes 2..9 (1200..115200); only 2400, 4800 and 9600 on the fixed-line device type.
std::vector<BaudItem> BaudItems(uint8_t deviceType);
// The protocols that drive a matrix show the matrix id row.
bool IsMatrixProtocol(std::string_view protocol);

// The items a line shows: -1 where the stored value has no item (the list keeps its
// selection). The baud is a code, matched against the list's item data.
struct LineChoice {
  int dataBits = -1;
  int stopBits = -1;
  int parity = -1;
  int baudCode = -1;
  bool operator==(const LineChoice&) const = default;
};
LineChoice ShowLine(uint8_t dataBits, uint8_t stopBits, uint8_t parity, uint8_t baudCode);
// Writes each chosen item (-1: keeps the stored value): stop bits "2" are stored as 2.
void StoreLine(const LineChoice& choice, uint8_t& dataBits, uint8_t& stopBits, uint8_t& parity, uint8_t& baudCode);

// An RS-232 port's choice: its line and function item.
struct PortChoice {
  LineChoice line;
  int function = -1;
};
PortChoice ShowPort(const CommPageRecord& record, int port);
void StorePort(const PortChoice& choice, CommPageRecord& record, int port);

// A channel's choice; numbers of -1 are edits without a number (kept).
struct ChannelChoice {
  LineChoice line;
  int protocol = -1;
  int ptzType = -1;
  int address = -1;
  int cameraId = -1;
  int matrixId = -1;
};
ChannelChoice ShowChannel(const PtzChannelEntry& entry, int protocolItems);
// With remote PTZ, the type is stored first and a remote channel keeps everything else.
// Numbers are held to 0..255.
void StoreChannel(const ChannelChoice& choice, bool remotePtz, PtzChannelEntry& entry);

// The NUL-terminated name of a fixed 16-byte field.
std::string FieldName(const char (&field)[16]);

}  // namespace tavix::paramdesk::serial
