#pragma once
// The device function pages' rules without a window: the camera page's lists by the
// capability record, the talk format text (items "code,bit rate,sample rate,sample bits"
// joined with "::", then "&&" and the current code), the talk encodings, and the matrix
// tour's groups. Records are devproto::devfunc's.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sdk/devproto/DeviceFunctionRecords.h"

namespace tavix::extrapages {

namespace camera {

using Record = devproto::devfunc::CameraRecord;
using Capability = devproto::devfunc::CameraCapability;
inline constexpr int32_t kCommand = devproto::devfunc::kCameraConfig;
inline constexpr int32_t kCapabilityCommand = 204;
inline constexpr int kMaxChannels = devproto::devfunc::kCameraChannels;

// The channels the page holds: byte 181 of the system record up to 16; 16 without one.
int ChannelCount(const uint8_t* system);
// The exposure list by the capability's kind and system byte 204 (0: the 1/50 list).
std::vector<std::string> ExposureItems(int kind, int system204);
// The full list of a system byte 204 (the stored index counts from it).
const std::vector<std::string>& FullExposureList(int system204);
std::vector<std::string> BacklightItems(int kind);
std::vector<std::string> ColorItems();
std::vector<std::string> AutoLensItems();
std::vector<std::string> WhiteBalanceItems(int kind);
// "White Balance", or "Scene Mode" for kind 2 (empty for an unknown kind).
std::string WhiteBalanceLabel(int kind);
// The signal formats the bits offer, as (type, English name).
std::vector<std::pair<int, std::string>> SignalFormatItems(uint8_t bits);

}  // namespace camera

namespace talk {

inline constexpr int32_t kFormatCommand = 2000;
inline constexpr int32_t kFormatReadSize = 512;
inline constexpr int kMaxListed = 16;

// The name of a talk format code ("NONE" .. "G722"); another code shows its number.
std::string CodeName(const std::string& code);

struct Formats {
  std::vector<std::string> items;  // every item as read, in order
  std::vector<std::string> codes;  // token 0 of each item
  std::string current;             // the current code as read
};
// Takes the text apart (tokens trimmed). An empty text gives no items.
Formats Parse(const std::string& text);
// The item the current code names (the last of several, compared ignoring case), among the
// listed ones; else `previous` when it is still a listed item, else 0; -1 with no items.
int SelectedItem(const Formats& formats, int previous);
// The values of an item shown beside the list: bit rate, sample rate, sample bits.
struct ItemValues {
  std::string bitRate, sampleRate, sampleBits;
};
ItemValues ValuesOf(const std::string& item);
// Every item as read joined with "::", then "&&" and the code of the selected item.
std::string BuildText(const Formats& formats, int selected);

using EncodeList = devproto::devfunc::TalkEncodeListRecord;
using EncodeRecord = devproto::devfunc::TalkEncodeRecord;
inline constexpr int32_t kEncodeListCommand = 210;
inline constexpr int32_t kEncodeCommand = devproto::devfunc::kTalkEncodeConfig;
inline constexpr int kAmrType = 3;
inline constexpr int kDefaultAmrItem = 6;  // "AMR102"

// "DEFAULT", "PCM", "G711a", "AMR", "G711u", "G726" for 0..5; empty otherwise.
std::string EncodeName(int type);
const std::vector<std::string>& AmrNames();
// The listed encodings in entry order (at most 64 entries, types 0..5), as (type, name).
std::vector<std::pair<int, std::string>> EncodeItems(const EncodeList& list);
// The AMR item shown for a stored mode: mode - 1, or "AMR102" for 0 or a mode out of range.
int AmrItemOf(int32_t mode);

}  // namespace talk

}  // namespace tavix::extrapages
