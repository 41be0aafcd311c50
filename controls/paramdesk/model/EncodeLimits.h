#pragma once
// What the encode page offers for one stream: the resolution table sorted by size, frame
// rates (legacy codes and plain rates), the power budget a group of channels shares, the
// bit-rate range and the lists of resolutions, frame rates and bit rates, with the rules of
// the vendor variants. Qt-free; every function reads the page record and host switches
// the page holds.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/paramdesk/model/EncodeRecords.h"

namespace tavix::paramdesk::encode {

inline constexpr int kResolutionCodes = 17;
// A code that names no table entry: it counts as one pixel.
inline constexpr int kNoResolution = 17;
inline constexpr int kUnlimitedBudget = 2147483647;
inline constexpr int kBitRateCap = 8192;

struct Resolution {
  int code;
  uint32_t width;
  uint32_t height;
  const char* name;
};

// The table of a video standard (0 PAL, any other NTSC), largest first; equal pixel
// counts put the narrower picture first.
const std::array<Resolution, kResolutionCodes>& SortedResolutions(int videoStandard);
// Pixels of a code (1 for a code outside 0..16).
int64_t PixelCount(int code, int videoStandard);
// The table name, "2CIF" for code 2 when asked; "" outside 0..16.
std::string ResolutionName(int code, bool twoCif);

// Frames per second of a stream's frame-rate field: a legacy code at protocol level 4
// or below, else the rate itself (0 reads 1, capped at 25 PAL / 30 NTSC).
int FrameRateValue(int frameRate, int videoStandard, int protocolLevel);

// Index of the highest set bit (-1 for 0).
int HighestBitIndex(uint64_t value);
// Above 3: rounded to the nearest multiple of 2^(highest bit - 2), halves up; a value on
// its step stays.
int64_t RoundToStep(int64_t value);

// Host switches of section "CfgFunction" the limits follow.
struct Switches {
  bool manualResolution = false;  // budget ignored
  bool twoCif = false;            // code 2 shown as "2CIF"
  bool mainHigherAssist = true;   // extra not above the current main resolution
  bool showMaxFrame = false;
  bool lbfps = true;
  bool streamMulti = false;
  bool encode8 = false;          // "FUNC_Encode_8" is 1: eight-channel group rules on a table-driven device
  bool heLFrameSpecial = false;  // "Func_Is_HE_L_Frame_Special": D1 main streams above 12 fps are scarce
  int rawChannels = 0;           // the device's raw channel count
  // "FUNC_LimitFrame_" / "FUNC_LimitFrame_A_" values by key (0: none).
  std::function<int(const std::string& key)> frameLimit;
};

// The current stream of the page.
struct Cursor {
  int channel = 0;
  int mainIndex = 0;
  int extraIndex = 0;
  bool main = true;
};

struct Slots {
  int main = 1;
  int extra = 0;
};
bool ExtraSupported(const EncodePageRecord& r);
Slots UsedSlots(const EncodePageRecord& r);

// 0 none; 1 D1 devices; 2 CIF devices: for vendor variants 1, 2, 7 and unknown ones.
int ResolutionClass(const EncodePageRecord& r);

// Load sums of a power group (kinds 0 and 2) or its frame count (kind 1). Kinds 0 and 2
// on a table-driven device first lower an extra slot to its main slot's resolution.
int64_t GroupLoad(EncodePageRecord& r, int kind, const Cursor& at);
int64_t Budget(const EncodePageRecord& r, const Switches& s);

// The largest supported main resolution of fewer pixels than given (QQVGA never);
// kNoResolution when none.
int FindResolutionBelow(const EncodePageRecord& r, int64_t pixels);

struct Limits {
  int resolution = kNoResolution;
  int fps = 1;
};
// Highest resolution and frame rate of the current stream; a stream that no longer fits
// its group's budget is switched off and offered 1 fps.
Limits StreamLimits(EncodePageRecord& r, const Switches& s, const Cursor& at);
// With a shared budget (sharing mode 1): the other channels of the group take the edited
// slot's resolution, and their frame rates are lowered to their share of what the group
// has left. A share below one frame keeps the lowest rate (legacy code 0, or 1 fps).
void ApplyResolutionToGroup(EncodePageRecord& r, const Switches& s, const Cursor& at, int resolution);
// Table-driven devices. Groups of eight channels are led by their first channel, whose
// main stream sets what the others may take. Channels at or beyond videoInCount hold no
// stream: they never count as D1 streams.
inline constexpr int kD1 = 0;
inline constexpr int kCif = 3;
inline constexpr int kQcif = 4;
// The eight-channel rules are on.
bool IsEncode8(const EncodePageRecord& r, const Switches& s);
// The highest frame rate of a D1 stream beside another one: 6 PAL, 7 NTSC, 0 otherwise.
int Encode8Level(const EncodePageRecord& r);
int Encode8MaxResolution(const EncodePageRecord& r, const DspEncodeTableRecord& table, const Switches& s, int channel,
                         bool main);
// mainFrameRate: the frame-rate field the main list has selected (-1: none), which an extra
// stream of a D1 channel may reach on the eight- and sixteen-channel devices of type 32.
int Encode8MaxFps(const EncodePageRecord& r, const DspEncodeTableRecord& table, const Switches& s, const Cursor& at,
                  int mainFrameRate);
// The limits of a table-driven device's channel (no table entry: nothing offered).
Limits Encode8Limits(const EncodePageRecord& r, const DspEncodeTableRecord& table, const Switches& s, const Cursor& at,
                     int mainFrameRate);
// The channel's table capacity (pixels x frames of its first table resolution) is the
// largest of the device's channels; with the eight-channel rules channels 3 and 11 never lead.
bool Encode8Leads(const EncodePageRecord& r, const DspEncodeTableRecord& table, const Switches& s, int channel,
                  bool main);
// The first leading channel of the group runs its first table resolution above the D1 level.
bool Encode8GroupAtLimit(const EncodePageRecord& r, const DspEncodeTableRecord& table, const Switches& s, int channel,
                         bool main);
// A group whose first channel runs D1 above the D1 level holds another D1 channel (groups
// walked from 0 while their first channels do so).
bool Encode8D1Conflict(const EncodePageRecord& r);
// Before a save with the eight-channel rules: a QCIF first extra stream of a channel that
// does not lead and whose group is at its limit is lowered to what it may take.
void Encode8LowerExtraRates(EncodePageRecord& r, const DspEncodeTableRecord& table, const Switches& s);
// Copying the current channel's streams to the targets (bit 31 - n = channel n) is refused
// when, with "Func_Is_HE_L_Frame_Special" and a D1 main stream above 12 fps, more than four
// channels would run one.
bool HeavyD1CopyRefused(const EncodePageRecord& r, const Switches& s, int current, uint32_t targets);
// Copying to target n is refused when the current channel leads its main table, n does not,
// and a used stream of the current channel runs D1 above 6 fps (PAL) or 7 fps.
bool LeaderCopyRefused(const EncodePageRecord& r, const DspEncodeTableRecord& table, const Switches& s, int current,
                       int target);

struct Item {
  std::string text;
  int data;
};

// Resolution list of the current stream (names untranslated, data = code).
std::vector<Item> ResolutionItems(const EncodePageRecord& r, const Switches& s, const Cursor& at, int highest,
                                  const DspEncodeTableRecord* table);
// Frame-rate list (ascending); data = legacy code or rate.
std::vector<Item> FrameRateItems(const EncodePageRecord& r, const Switches& s, const Cursor& at, int highestFps);

struct BitRange {
  int lower = 0;
  int upper = 0;
};
// Range of a resolution, stored frame-rate field and I-frame interval, in kbit/s.
BitRange BitRateRange(const EncodePageRecord& r, int resolution, int frameRate, int iFrameInterval);

// The bounds of the current stream after the vendor rules, and its bit rate held to them.
struct BitRateView {
  BitRange bounds;
  int bitRate = 0;
  std::vector<Item> items;  // "Custom" has data 0
  int selected = -1;
  bool customShown = false;
};
// "Custom" is the caller's translated text.
BitRateView ShowBitRate(const EncodePageRecord& r, const Switches& s, const Cursor& at, const std::string& custom);

// The legacy frame-rate code a rate snaps to, and the rate it stands for.
struct Snap {
  int fps;
  int code;
};
Snap SnapLegacy(int fps, int videoStandard);

}  // namespace tavix::paramdesk::encode
