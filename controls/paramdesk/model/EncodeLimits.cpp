/*
 * Works out which resolutions, frame rates and bit rates a channel's main or extra stream may
 * take. One path weighs streams as pixels times frames per second: GroupLoad sums a power group,
 * StreamLimits turns the rest of the budget into limits, and ApplyResolutionToGroup carries a
 * choice to the group's other channels. The Encode8 path takes limits from a device table,
 * tightened by rules for groups of eight channels. ResolutionItems and FrameRateItems take a
 * highest value and build the choices, while ShowBitRate derives its own bounds. State lives in
 * the page record, which some of the limit functions also correct.
 */
#include "controls/paramdesk/model/EncodeLimits.h"

#include <algorithm>
#include <cstdlib>

namespace tavix::paramdesk::encode {

namespace {

// Row n must hold code n, because ResolutionName indexes this table by code. The sizes are those
// of video standard 0.
constexpr Resolution kPal[kResolutionCodes] = {
    {0, 704, 576, "D1"},     {1, 352, 576, "HD1"},    {2, 704, 288, "BCIF"},    {3, 352, 288, "CIF"},
    {4, 176, 144, "QCIF"},   {5, 640, 480, "VGA"},    {6, 320, 240, "QVGA"},    {7, 480, 480, "SVCD"},
    {8, 160, 128, "QQVGA"},  {9, 800, 592, "SVGA"},   {10, 1024, 768, "XVGA"},  {11, 1280, 800, "WXGA"},
    {12, 1280, 1024, "SXGA"}, {13, 1600, 1024, "WSXGA"}, {14, 1600, 1200, "UXGA"}, {15, 1900, 1200, "WUXGA"},
    {16, 240, 192, "LTF"},
};

std::array<Resolution, kResolutionCodes> Sorted(bool ntsc) {
  std::array<Resolution, kResolutionCodes> table{};
  std::copy(std::begin(kPal), std::end(kPal), table.begin());
  if (ntsc) {
    // Only codes 0 to 4 depend on the video standard: height 576 becomes 480, 288 becomes 240 and
    // 144 becomes 120.
    for (int code = 0; code < 5; ++code) table[code].height = table[code].height == 576 ? 480 : table[code].height == 288 ? 240 : 120;
  }
  // The largest picture comes first, which FindResolutionBelow relies on. On equal areas the
  // narrower goes first: HD1 (352x576) and BCIF (704x288) both have 202752 pixels, so HD1 leads.
  std::stable_sort(table.begin(), table.end(), [](const Resolution& a, const Resolution& b) {
    const uint64_t pa = uint64_t{a.width} * a.height, pb = uint64_t{b.width} * b.height;
    return pa != pb ? pa > pb : a.width < b.width;
  });
  return table;
}

bool ValidCode(int code) { return code >= 0 && code < kResolutionCodes; }

StreamFormat& StreamOf(EncodePageRecord& r, int channel, bool main, int index) {
  ChannelEncodeEntry& e = r.channels[std::clamp(channel, 0, 31)];
  return main ? e.mainStreams[std::clamp(index, 0, 2)] : e.extraStreams[std::clamp(index, 0, 2)];
}
const StreamFormat& StreamOf(const EncodePageRecord& r, int channel, bool main, int index) {
  return StreamOf(const_cast<EncodePageRecord&>(r), channel, main, index);
}

int FpsCap(int standard) { return standard == 0 ? 25 : 30; }

// A stream's weight in the budget is pixels per second: CIF at 25 frames in standard 0 is 101376 *
// 25 = 2534400. A disabled stream weighs nothing.
int64_t Load(const StreamFormat& f, const EncodePageRecord& r) {
  if (f.videoEnable != 1) return 0;
  return PixelCount(f.resolution, r.videoStandard) * std::abs(FrameRateValue(f.frameRate, r.videoStandard, r.protocolLevel));
}

// First and one-past-last channel of the power group of c.
std::pair<int, int> GroupOf(const EncodePageRecord& r, int c) {
  // A group size of 0 counts as 1, so the division below holds. With size 4, channel 5 gives
  // channels 4 to 7; the end is cut at 32, the number of channel entries.
  const int size = std::max<int>(1, r.capabilitySummary.powerGroupSize);
  const int first = std::clamp(c, 0, 31) / size * size;
  return {first, std::min(first + size, 32)};
}

std::vector<Item> Values(std::initializer_list<int> values) {
  std::vector<Item> items;
  for (int v : values) items.push_back({std::to_string(v), v});
  return items;
}

const std::initializer_list<int> kStandardRates = {32,  48,  64,  80,  96,  128, 160,  192,  224,  256,  320,
                                                   384, 448, 512, 640, 768, 896, 1024, 1280, 1536, 1792, 2048};

}  // namespace

const std::array<Resolution, kResolutionCodes>& SortedResolutions(int videoStandard) {
  static const std::array<Resolution, kResolutionCodes> pal = Sorted(false), ntsc = Sorted(true);
  return videoStandard == 0 ? pal : ntsc;
}

// An unknown code counts as one pixel, not zero, because StreamLimits and ApplyResolutionToGroup
// divide by the result.
int64_t PixelCount(int code, int videoStandard) {
  if (!ValidCode(code)) return 1;
  for (const Resolution& entry : SortedResolutions(videoStandard)) {
    if (entry.code == code) return int64_t{entry.width} * entry.height;
  }
  return 1;
}

std::string ResolutionName(int code, bool twoCif) {
  if (!ValidCode(code)) return {};
  if (code == 2 && twoCif) return "2CIF";
  return kPal[code].name;
}

// Above protocol level 4 the stored value is the rate itself, with 0 read as 1 and a cap of 25 or
// 30 for the two known standards. Up to level 4 it is a code into the tables below, and a code
// outside 0..6 counts as 1 frame.
int FrameRateValue(int frameRate, int videoStandard, int protocolLevel) {
  if (protocolLevel > 4) {
    const int value = frameRate == 0 ? 1 : frameRate;
    if (videoStandard == 0) return std::min(value, 25);
    if (videoStandard == 1) return std::min(value, 30);
    return value;
  }
  static constexpr int kPalCodes[7] = {1, 2, 3, 6, 12, 25, 1};
  static constexpr int kNtscCodes[7] = {1, 2, 4, 7, 15, 20, 30};
  if (videoStandard != 0 && videoStandard != 1) return 0;
  if (frameRate < 0 || frameRate > 6) return 1;
  return videoStandard == 0 ? kPalCodes[frameRate] : kNtscCodes[frameRate];
}

// Gives the highest legacy rate not above fps, with the code that FrameRateValue maps back to it.
// In standard 0, 14 frames become 12 with code 4; anything below 2 becomes 1 with code 0.
Snap SnapLegacy(int fps, int videoStandard) {
  if (videoStandard == 0) {
    if (fps >= 25) return {25, 5};
    if (fps >= 12) return {12, 4};
    if (fps >= 6) return {6, 3};
    if (fps >= 3) return {3, 2};
    if (fps == 2) return {2, 1};
    return {1, 0};
  }
  if (fps >= 30) return {30, 6};
  if (fps >= 20) return {20, 5};
  if (fps >= 15) return {15, 4};
  if (fps >= 7) return {7, 3};
  if (fps >= 4) return {4, 2};
  if (fps >= 2) return {2, 1};
  return {1, 0};
}

int HighestBitIndex(uint64_t value) {
  int index = -1;
  while (value != 0) {
    value >>= 1;
    ++index;
  }
  return index;
}

// Rounds to a quarter of the highest power of two in the value, with halves going up. For 1000
// that power is 512 and the step 128; the rest is 104, so the result is 1024. For 1400 the step is
// 256 and the rest 120, so the result is 1280.
int64_t RoundToStep(int64_t value) {
  // Below 4 the shift count on the next line would be negative.
  if (value <= 3) return value;
  const int64_t step = int64_t{1} << (HighestBitIndex(static_cast<uint64_t>(value)) - 2);
  const int64_t rest = value % step;
  // A value on its step stays (a step of 1 has no half).
  if (rest == 0) return value;
  return rest < step / 2 ? value - rest : value - rest + step;
}

bool ExtraSupported(const EncodePageRecord& r) { return (r.capabilitySummary.encodeCapFlags & 2u) != 0; }

Slots UsedSlots(const EncodePageRecord& r) {
  if (r.multiStreamLayout == 0) return {1, ExtraSupported(r) ? 1 : 0};
  return {r.mainStreamKinds != 0 ? 3 : 1, r.extraStreamCount != 0 ? 3 : 1};
}

// Only variants 1, 2, 7 and those above 7 have a class. Mask bits are resolution codes, so D1 on
// offer (bit 0) gives class 1, and CIF (bit 3) without D1 gives class 2.
int ResolutionClass(const EncodePageRecord& r) {
  const uint32_t v = r.vendorVariant;
  if (v != 1 && v != 2 && v != 7 && v <= 7) return 0;
  const uint32_t mask = r.capabilitySummary.resolutionMask;
  if (mask & 1u) return 1;
  if (mask & 8u) return 2;
  return 0;
}

// Kind 0 sums the load of the group without the edited slot of the edited channel; kind 2 leaves
// that slot out in each channel of the group. Kind 1 gives a divisor in frames from slot 0 of the
// enabled streams. The record is not const because the sum may lower extra streams on its way.
int64_t GroupLoad(EncodePageRecord& r, int kind, const Cursor& at) {
  const Slots used = UsedSlots(r);
  const auto [first, last] = GroupOf(r, at.channel);
  int64_t total = 0;
  if (kind == 1) {
    for (int ch = first; ch < last; ++ch) {
      const StreamFormat& f = at.main ? r.channels[ch].mainStreams[0] : r.channels[ch].extraStreams[0];
      if (f.videoEnable != 1) continue;
      total += at.main && ch != first ? FrameRateValue(f.frameRate, r.videoStandard, r.protocolLevel) : 1;
    }
    // StreamLimits divides by this, so it must not be 0.
    return total == 0 ? 1 : total;
  }
  const int index = at.main ? at.mainIndex : at.extraIndex;
  const bool dsp = r.capabilitySummary.dspMode != 0;
  for (int ch = first; ch < last; ++ch) {
    const bool edited = kind == 2 || ch == at.channel;
    for (int j = 0; j < used.main; ++j) {
      if (edited && at.main && j == index) continue;
      total += Load(r.channels[ch].mainStreams[j], r);
    }
    const int extras = dsp ? std::min(used.extra, used.main) : used.extra;
    for (int j = 0; j < extras; ++j) {
      StreamFormat& extra = r.channels[ch].extraStreams[j];
      // In DSP mode an extra stream may not be larger than its main stream, so its resolution is
      // lowered in the record itself. This comes before the skip below, so the edited extra stream
      // is corrected too. With layout 0 the main slot is 0, otherwise the one of the same index,
      // which is why extras stops at the number of main slots.
      if (dsp) {
        const StreamFormat& main = r.channels[ch].mainStreams[r.multiStreamLayout == 0 ? 0 : j];
        if (PixelCount(extra.resolution, r.videoStandard) > PixelCount(main.resolution, r.videoStandard))
          extra.resolution = main.resolution;
      }
      if (edited && !at.main && j == index) continue;
      total += Load(extra, r);
    }
  }
  return total;
}

// Zero, negative and odd budgets set no limit.
int64_t Budget(const EncodePageRecord& r, const Switches& s) {
  const int32_t budget = r.capabilitySummary.encodePowerBudget;
  if (s.manualResolution || budget <= 0 || (budget & 1) != 0) return kUnlimitedBudget;
  return budget;
}

// The table runs from large to small, so the first offered entry with fewer pixels is the largest
// one. An entry with exactly that many pixels is passed over.
int FindResolutionBelow(const EncodePageRecord& r, int64_t pixels) {
  const auto& table = SortedResolutions(r.videoStandard);
  for (int i = 0; i < kResolutionCodes - 1; ++i) {
    const Resolution& entry = table[i];
    if ((r.capabilitySummary.resolutionMask >> entry.code & 1u) == 0) continue;
    if (int64_t{entry.width} * entry.height < pixels) return entry.code;
  }
  return kNoResolution;
}

Limits StreamLimits(EncodePageRecord& r, const Switches& s, const Cursor& at) {
  StreamFormat& stream = StreamOf(r, at.channel, at.main, at.main ? at.mainIndex : at.extraIndex);
  const int64_t budget = Budget(r, s);
  // This must run before the pixel count is taken: GroupLoad may lower the resolution of the very
  // stream that is referenced here.
  const int64_t remaining = budget - GroupLoad(r, 0, at);
  const int64_t pixels = PixelCount(stream.resolution, r.videoStandard);
  // Not even one frame per second fits, so the stream is switched off in the record and keeps its
  // resolution.
  if (remaining < pixels) {
    stream.videoEnable = 0;
    return {stream.resolution, 1};
  }
  Limits limits;
  // With 1000000 left and CIF of 101376 pixels, 9 frames fit. The minimum is taken in 64 bits,
  // before the cast, because the quotient can be large when no budget is set.
  limits.fps = static_cast<int>(std::min<int64_t>(remaining / pixels, FpsCap(r.videoStandard)));
  // When the group shares its power, the new size would apply to slot 0 of each channel. So slot 0
  // is left out of the load throughout the group, and the rest is divided by the group's frames to
  // get the pixels one picture may have.
  if (r.capabilitySummary.powerSharingMode == 1) {
    Cursor first = at;
    first.mainIndex = first.extraIndex = 0;
    const int64_t frames = GroupLoad(r, 1, first);
    limits.resolution = FindResolutionBelow(r, (budget - GroupLoad(r, 2, first)) / frames);
  } else if (remaining != 0) {
    limits.resolution = FindResolutionBelow(r, remaining);
  }
  return limits;
}

// Gives the group's other channels the new resolution and lowers their frame rates to an equal
// share of the budget; a rate is not raised here, except that a stored 0 becomes 1 above level 4.
// The edited channel is left alone. With 10137600 free, CIF and a group of 4, the share is 100 / 4
// = 25 frames.
void ApplyResolutionToGroup(EncodePageRecord& r, const Switches& s, const Cursor& at, int resolution) {
  if (r.capabilitySummary.powerSharingMode != 1) return;
  const int size = std::max<int>(1, r.capabilitySummary.powerGroupSize);
  // The load is taken before the loop changes any stream, so the channels all get the same share.
  // An overdrawn budget counts as 0, and the rates then fall to the lowest.
  const int64_t left = std::max<int64_t>(0, Budget(r, s) - GroupLoad(r, 2, at));
  const int64_t share = left / PixelCount(resolution, r.videoStandard) / size;
  const auto [first, last] = GroupOf(r, at.channel);
  const int standard = r.videoStandard;
  for (int ch = first; ch < last; ++ch) {
    if (ch == at.channel) continue;
    StreamFormat& f = StreamOf(r, ch, at.main, at.main ? at.mainIndex : at.extraIndex);
    f.resolution = static_cast<uint8_t>(resolution);
    if (r.protocolLevel > 4) {
      f.frameRate = static_cast<uint8_t>(std::clamp<int64_t>(share, 1, f.frameRate == 0 ? 1 : f.frameRate));
      continue;
    }
    // Code 6 is left out in standard 0, where it means 1 frame again and would break the rising
    // order the search needs. A share of 10 stops at code 4 (12 frames) and takes code 3 (6
    // frames).
    const int top = standard == 0 ? 5 : 6;
    int code = top;
    for (int k = 0; k <= top; ++k) {
      if (FrameRateValue(k, standard, r.protocolLevel) > share) {
        code = std::max(k - 1, 0);
        break;
      }
    }
    if (FrameRateValue(f.frameRate, standard, r.protocolLevel) > FrameRateValue(code, standard, r.protocolLevel))
      f.frameRate = static_cast<uint8_t>(code);
  }
}

namespace {

int TableEntries(const DspEncodeTableRecord& table) { return static_cast<int>(std::min<uint32_t>(table.entryCount, 32)); }

// A channel the table lacks gets a row of zeros, so callers can index the result by any valid code
// without a check.
const uint8_t* TableFps(const DspEncodeTableRecord& table, int channel, bool main) {
  static constexpr uint8_t kNone[kResolutionCodes] = {};
  if (channel < 0 || channel >= TableEntries(table)) return kNone;
  const DspEncodeEntry& entry = table.entries[channel];
  return main ? entry.mainMaxFps : entry.extraMaxFps;
}

// The first resolution code the channel's table offers (0 when none).
int FirstTableResolution(const DspEncodeTableRecord& table, int channel, bool main) {
  const uint8_t* fps = TableFps(table, channel, main);
  for (int code = 0; code < kResolutionCodes; ++code) {
    if (fps[code] != 0) return code;
  }
  return 0;
}

int64_t TableCapacity(const EncodePageRecord& r, const DspEncodeTableRecord& table, int channel, bool main) {
  const int code = FirstTableResolution(table, channel, main);
  // The "none" answer of code 0 does no harm here, since its rate in the table is 0 and the
  // capacity becomes 0.
  return PixelCount(code, r.videoStandard) * TableFps(table, channel, main)[code];
}

int Channels(const EncodePageRecord& r) { return std::min<int>(r.videoInCount, 32); }

// The channel indexes the array directly, so callers must keep it in 0..31.
int MainFps(const EncodePageRecord& r, int channel) {
  return FrameRateValue(r.channels[channel].mainStreams[0].frameRate, r.videoStandard, r.protocolLevel);
}

// Main slot 0 of an existing channel is D1.
bool MainD1(const EncodePageRecord& r, int channel) {
  return channel >= 0 && channel < Channels(r) && r.channels[channel].mainStreams[0].resolution == kD1;
}

bool OthersOfGroupD1(const EncodePageRecord& r, int channel) {
  const int first = channel / 8 * 8;
  for (int ch = first; ch < std::min(first + 8, 32); ++ch) {
    if (ch != channel && MainD1(r, ch)) return true;
  }
  return false;
}

bool AnyOfGroupD1(const EncodePageRecord& r, int channel) {
  const int first = channel / 8 * 8;
  for (int ch = first; ch < std::min(first + 8, 32); ++ch) {
    if (MainD1(r, ch)) return true;
  }
  return false;
}

// The group's lead stream: its resolution R and frame rate F.
struct GroupLead {
  int resolution;
  int fps;
  // The channel's place in its group of eight; 0 means that the channel is itself the lead.
  int k;
};
GroupLead LeadOf(const EncodePageRecord& r, int channel) {
  const int first = channel / 8 * 8;
  const int resolution = first < Channels(r) ? r.channels[first].mainStreams[0].resolution : kNoResolution;
  return {resolution, MainFps(r, first), channel - first};
}

// Turns frames per second into what the record stores: the number itself above protocol level 4,
// otherwise the legacy code.
int StoreRate(const EncodePageRecord& r, int fps) {
  return r.protocolLevel > 4 ? fps : SnapLegacy(fps, r.videoStandard).code;
}

}  // namespace

bool IsEncode8(const EncodePageRecord& r, const Switches& s) { return s.encode8 && r.capabilitySummary.dspMode == 2; }

int Encode8Level(const EncodePageRecord& r) { return r.videoStandard == 0 ? 6 : r.videoStandard == 1 ? 7 : 0; }

int Encode8MaxResolution(const EncodePageRecord& r, const DspEncodeTableRecord& table, const Switches& s, int channel,
                         bool main) {
  channel = std::clamp(channel, 0, 31);
  if (IsEncode8(r, s)) {
    const int level = Encode8Level(r);
    const GroupLead lead = LeadOf(r, channel);
    // A D1 lead above the level leaves the followers CIF. A D1 lead at or below it, or a CIF lead
    // above it, still allows D1. In standard 0 the level is 6, so a D1 lead at 12 frames holds
    // channel 3 to CIF, and at 6 frames channel 3 may be D1. Extra streams get QCIF in these
    // cases.
    if (lead.k != 0) {
      if (lead.resolution == kD1 && lead.fps > level) return main ? kCif : kQcif;
      if (lead.resolution == kD1 || (lead.resolution == kCif && lead.fps > level)) return main ? kD1 : kQcif;
    } else if (OthersOfGroupD1(r, channel)) {
      return main ? kD1 : kQcif;
    }
  }
  return FirstTableResolution(table, channel, main);
}

// The rules run in order and the first that fits decides. The group rules come first, then two
// special device modes, and last the table's rate for the resolution the stream has now.
int Encode8MaxFps(const EncodePageRecord& r, const DspEncodeTableRecord& table, const Switches& s, const Cursor& at,
                  int mainFrameRate) {
  const int c = std::clamp(at.channel, 0, 31);
  const bool ownD1 = MainD1(r, c);
  if (IsEncode8(r, s)) {
    const int level = Encode8Level(r);
    const int top = r.videoStandard == 1 ? 30 : 25;
    const GroupLead lead = LeadOf(r, c);
    if (!at.main && AnyOfGroupD1(r, c)) return level;
    // A follower's main stream may run at full rate here because Encode8MaxResolution holds it to
    // CIF under such a lead.
    if (lead.k != 0 && lead.resolution == kD1 && lead.fps > level) return at.main ? top : level;
    if (lead.k != 0 && lead.resolution == kD1 && lead.fps <= level && ownD1) return level;
    if (at.main && lead.k != 0 && lead.resolution == kCif && lead.fps > level && ownD1) return level;
    if (lead.k == 0 && OthersOfGroupD1(r, c) && ownD1) return level;
  }
  if (r.deviceType == 32 && (s.rawChannels == 8 || s.rawChannels == 16) && !at.main && ownD1 && mainFrameRate >= 0)
    return mainFrameRate;
  if (s.heLFrameSpecial && at.main && ownD1) {
    // Counts the D1 main streams above 12 frames on lower channels. Once four exist, this channel
    // is held to 12, so lower channels take precedence.
    int heavy = 0;
    for (int ch = 0; ch < std::min(c, Channels(r)); ++ch) {
      if (MainD1(r, ch) && MainFps(r, ch) > 12) ++heavy;
    }
    if (heavy >= 4) return 12;
  }
  const StreamFormat& f = StreamOf(r, c, at.main, at.main ? at.mainIndex : at.extraIndex);
  return ValidCode(f.resolution) ? TableFps(table, c, at.main)[f.resolution] : 0;
}

Limits Encode8Limits(const EncodePageRecord& r, const DspEncodeTableRecord& table, const Switches& s, const Cursor& at,
                     int mainFrameRate) {
  if (at.channel < 0 || at.channel >= TableEntries(table)) return {kNoResolution, 0};
  // The two limits are found separately: the frame rate belongs to the resolution now in the
  // record, not to the highest one returned beside it.
  return {Encode8MaxResolution(r, table, s, at.channel, at.main), Encode8MaxFps(r, table, s, at, mainFrameRate)};
}

// A channel leads when no other has a greater table capacity, so equal channels lead together.
// Outside DSP mode 2 each channel leads, and in the Encode8 mode channels 3 and 11 do not.
bool Encode8Leads(const EncodePageRecord& r, const DspEncodeTableRecord& table, const Switches& s, int channel,
                  bool main) {
  if (r.capabilitySummary.dspMode != 2) return true;
  if (IsEncode8(r, s) && (channel == 3 || channel == 11)) return false;
  const int64_t own = TableCapacity(r, table, channel, main);
  for (int ch = 0; ch < Channels(r); ++ch) {
    if (ch != channel && TableCapacity(r, table, ch, main) > own) return false;
  }
  return true;
}

bool Encode8GroupAtLimit(const EncodePageRecord& r, const DspEncodeTableRecord& table, const Switches& s, int channel,
                         bool main) {
  const int first = std::clamp(channel, 0, 31) / 8 * 8;
  for (int ch = first; ch < std::min({first + 8, 32, Channels(r)}); ++ch) {
    if (!Encode8Leads(r, table, s, ch, main)) continue;
    // Only the first leading channel of the group decides; later leaders are not looked at.
    return MainFps(r, ch) > Encode8Level(r) &&
           r.channels[ch].mainStreams[0].resolution == FirstTableResolution(table, ch, main);
  }
  return false;
}

bool Encode8D1Conflict(const EncodePageRecord& r) {
  const int level = Encode8Level(r);
  for (int first = 0; first < Channels(r); first += 8) {
    if (!MainD1(r, first) || MainFps(r, first) <= level) break;
    if (OthersOfGroupD1(r, first)) return true;
  }
  return false;
}

// Lowers the QCIF extra stream of channels that do not lead, when their group's leader runs its
// top table resolution above the level. Slower extra streams keep their rate.
void Encode8LowerExtraRates(EncodePageRecord& r, const DspEncodeTableRecord& table, const Switches& s) {
  if (!IsEncode8(r, s)) return;
  for (int c = 0; c < Channels(r); ++c) {
    if (Encode8Leads(r, table, s, c, true) || !Encode8GroupAtLimit(r, table, s, c, true)) continue;
    StreamFormat& extra = r.channels[c].extraStreams[0];
    if (extra.resolution != kQcif) continue;
    const int highest = Encode8MaxFps(r, table, s, Cursor{c, 0, 0, false}, r.channels[c].mainStreams[0].frameRate);
    if (FrameRateValue(extra.frameRate, r.videoStandard, r.protocolLevel) > highest)
      extra.frameRate = static_cast<uint8_t>(StoreRate(r, std::max(highest, 1)));
  }
}

bool HeavyD1CopyRefused(const EncodePageRecord& r, const Switches& s, int current, uint32_t targets) {
  if (!s.heLFrameSpecial || !MainD1(r, current) || MainFps(r, current) <= 12) return false;
  int heavy = 0;
  for (int ch = 0; ch < Channels(r); ++ch) {
    // Bit 31 of targets is channel 0. A target that is already heavy counts once. With channel 0
    // heavy and the only heavy one, a copy to channels 1 to 3 makes 4 and passes, while one to
    // channels 1 to 4 makes 5 and is refused.
    if ((targets & (0x80000000u >> ch)) != 0 || (MainD1(r, ch) && MainFps(r, ch) > 12)) ++heavy;
  }
  return heavy > 4;
}

// Only a copy from a leading channel to one that does not lead can be refused, and then one used
// D1 stream above the limit, main or extra, is enough.
bool LeaderCopyRefused(const EncodePageRecord& r, const DspEncodeTableRecord& table, const Switches& s, int current,
                       int target) {
  if (!Encode8Leads(r, table, s, current, true) || Encode8Leads(r, table, s, target, true)) return false;
  const int limit = r.videoStandard == 0 ? 6 : 7;
  const Slots used = UsedSlots(r);
  const ChannelEncodeEntry& e = r.channels[std::clamp(current, 0, 31)];
  const auto heavy = [&](const StreamFormat& f) {
    return f.resolution == kD1 && FrameRateValue(f.frameRate, r.videoStandard, r.protocolLevel) > limit;
  };
  for (int j = 0; j < std::min(used.main, 3); ++j)
    if (heavy(e.mainStreams[j])) return true;
  for (int j = 0; j < std::min(used.extra, 3); ++j)
    if (heavy(e.extraStreams[j])) return true;
  return false;
}

std::vector<Item> ResolutionItems(const EncodePageRecord& r, const Switches& s, const Cursor& at, int highest,
                                  const DspEncodeTableRecord* table) {
  const bool twoCif = s.twoCif || r.vendorVariant == 3;
  const int standard = r.videoStandard;
  const int64_t top = PixelCount(highest, standard);
  std::vector<Item> items;
  const ChannelEncodeEntry& e = r.channels[std::clamp(at.channel, 0, 31)];
  if (at.main) {
    const Slots used = UsedSlots(r);
    // With a single main stream and shared power, the list ignores the highest resolution, so
    // sizes beyond the present limit can be picked as well.
    const bool anySize = used.main == 1 && used.extra == 0 && r.capabilitySummary.powerSharingMode == 1;
    for (const Resolution& entry : SortedResolutions(standard)) {
      if ((r.capabilitySummary.resolutionMask >> entry.code & 1u) == 0) continue;
      if (!anySize && int64_t{entry.width} * entry.height > top) continue;
      items.push_back({ResolutionName(entry.code, twoCif), entry.code});
    }
    return items;
  }
  const int mainCode = e.mainStreams[0].resolution;
  // The sizes an extra stream may take depend on the resolution of main slot 0, whose code selects
  // the mask. An unknown code leaves the list empty.
  uint32_t mask = ValidCode(mainCode) ? r.capabilitySummary.extraResolutionMasks[mainCode] : 0;
  const bool vendor3 = r.vendorVariant == 3;
  // Variant 3 replaces the mask with what channel 0 of the table offers for CIF and QCIF. Without
  // a table the list is empty.
  if (vendor3) {
    mask = 0;
    if (table && table->entries[0].extraMaxFps[3] != 0) mask |= 1u << 3;
    if (table && table->entries[0].extraMaxFps[4] != 0) mask |= 1u << 4;
  }
  const int64_t mainPixels = PixelCount(e.mainStreams[std::clamp(at.mainIndex, 0, 2)].resolution, standard);
  for (const Resolution& entry : SortedResolutions(standard)) {
    if ((mask >> entry.code & 1u) == 0) continue;
    const int64_t pixels = int64_t{entry.width} * entry.height;
    if (!vendor3) {
      if (pixels > top) continue;
      if (r.vendorVariant != 2 && s.mainHigherAssist && pixels > mainPixels) continue;
    }
    items.push_back({ResolutionName(entry.code, twoCif), entry.code});
  }
  return items;
}

std::vector<Item> FrameRateItems(const EncodePageRecord& r, const Switches& s, const Cursor& at, int highestFps) {
  const uint32_t variant = r.vendorVariant;
  const int klass = ResolutionClass(r);
  if (at.main && (variant == 4 || variant == 5)) return Values({25});
  if (!at.main && variant == 4) return Values({2});
  std::vector<Item> items;
  if (!at.main && klass != 0 && variant == 2) {
    for (int v = 1; v <= highestFps; ++v) items.push_back({std::to_string(v), v});
    return items;
  }
  if (!at.main && klass != 0 && variant == 7) return highestFps >= 15 ? Values({15}) : items;
  const int standard = r.videoStandard;
  if (standard != 0 && standard != 1) return items;
  const StreamFormat& f = StreamOf(r, at.channel, at.main, at.main ? at.mainIndex : at.extraIndex);
  const bool legacy = r.protocolLevel <= 4;
  const bool twoCif = s.twoCif || variant == 3;
  int limit = 0;
  if (s.frameLimit && ValidCode(f.resolution)) {
    // A D1 main stream in standard 0 asks for "FUNC_LimitFrame_D1_P", a CIF extra stream in
    // standard 1 for "FUNC_LimitFrame_A_CIF_N". An answer of 0 means no limit, and the record's
    // own table is used instead.
    const std::string key = std::string(at.main ? "FUNC_LimitFrame_" : "FUNC_LimitFrame_A_") +
                            ResolutionName(f.resolution, twoCif) + "_" + (standard == 0 ? "P" : "N");
    limit = s.frameLimit(key);
  }
  if (limit == 0 && ValidCode(f.resolution)) limit = r.capabilitySummary.maxFpsByResolution[f.resolution];
  const bool slowD1 = r.capabilitySummary.dspMode == 0 && r.deviceType == 8 && !s.lbfps && f.resolution <= 1;
  for (int v = std::min(highestFps, FpsCap(standard)); v >= 1; --v) {
    int data = v;
    if (legacy) {
      const Snap snap = SnapLegacy(v, standard);
      // Moving the loop variable itself makes the loop jump to the next legacy rate, so none
      // appears twice. From 25 in standard 0 it visits 25, 12, 6, 3, 2 and 1.
      v = snap.fps;
      data = snap.code;
    }
    if (slowD1 && v >= (standard == 0 ? 7 : 8)) continue;
    if (limit != 0 && v > limit) continue;
    if ((r.frameRateMask >> (v - 1) & 1u) == 0) continue;
    // The loop runs downwards, so the first rate to pass all filters is the highest, and it
    // becomes the only item.
    if (s.showMaxFrame && at.main) return {{std::to_string(v), data}};
    items.insert(items.begin(), Item{std::to_string(v), data});
  }
  return items;
}

// Both bounds grow with pixels and frame rate, measured against 101376 pixels (352x288). For that
// size, rate 25 and interval 50, the raw bounds are 182 and 1040, which round to 192 and 1024. The
// interval is kept from 0 because it divides, and one above 149 counts as 50.
BitRange BitRateRange(const EncodePageRecord& r, int resolution, int frameRate, int iFrameInterval) {
  const int64_t i = iFrameInterval < 1 ? 1 : iFrameInterval > 149 ? 50 : iFrameInterval;
  const int64_t p = PixelCount(resolution, r.videoStandard), f = frameRate;
  int64_t lower = RoundToStep(p * (i + 2) * f * 7 / i / 101376);
  int64_t upper = RoundToStep((i + 2) * f * 40 * p / i / 101376);
  if (r.vendorVariant == 6) upper *= 2;
  return {static_cast<int>(std::min<int64_t>(lower, INT32_MAX)), static_cast<int>(std::min<int64_t>(upper, INT32_MAX))};
}

BitRateView ShowBitRate(const EncodePageRecord& r, const Switches& s, const Cursor& at, const std::string& custom) {
  const StreamFormat& f = StreamOf(r, at.channel, at.main, at.main ? at.mainIndex : at.extraIndex);
  const uint32_t variant = r.vendorVariant;
  const int klass = ResolutionClass(r);
  BitRateView view;
  BitRange& b = view.bounds;
  b = BitRateRange(r, f.resolution, f.frameRate, f.iFrameInterval);
  int rate = f.bitRate;
  if (at.main) {
    b.lower = std::min(b.lower, kBitRateCap);
    b.upper = std::min(b.upper, kBitRateCap);
    // The order of these lines matters, as later ones override earlier ones. For variant 5 with
    // class 1 the bounds become 1600..2048, and then the lower one rises to 1800.
    if (variant == 2) b.lower = 1600;
    if (klass == 1 && variant != 7) b = {1600, 2048};
    if (variant == 4) b = {1792, 2048};
    if (variant == 5) b.lower = 1800;
    if (variant == 7) b = {1600, 2048};
    if (!s.streamMulti && rate < b.lower) rate = b.lower;
    if (rate > b.upper) rate = b.upper;
    if (variant == 4 || variant == 7) rate = std::max(rate, 1600);
    if (variant == 5) rate = std::max(rate, 1800);
  } else {
    if (!s.streamMulti && rate < b.lower) rate = b.lower;
    if (rate > b.upper) rate = klass == 2 && variant != 2 && variant != 7 ? 48 : b.upper;
  }
  view.bitRate = rate;
  // Up to protocol level 4 the view carries only the rate and its bounds, with no list.
  if (r.protocolLevel <= 4) return view;

  std::vector<Item>& items = view.items;
  auto standard = [&] {
    items = Values(kStandardRates);
    items.push_back({custom, 0});
  };
  if (s.streamMulti) {
    static constexpr int kCaptions[] = {48,  64,  80,  96,  128, 160,  192,  224,  256,  320,  384,
                                        448, 512, 640, 768, 896, 1024, 1280, 1536, 1792, 2048, 4096};
    // Each item carries the caption before it as its value: "48" stands for 32 and "96" for 80.
    // The step is kept for skipped captions too, so the first one shown still has the right value.
    int before = 32;
    for (int caption : kCaptions) {
      if (caption >= b.lower && caption <= b.upper) items.push_back({std::to_string(caption), before});
      before = caption;
    }
  } else if (variant == 5) {
    items = Values({1800, 2048});
    items.push_back({custom, 0});
  } else if (variant == 7) {
    if (klass == 1 && at.main) {
      items = Values({1792, 2048});
      items.push_back({custom, 0});
    } else if (klass == 2 && at.main) {
      items = Values({1024});
    } else if (klass != 0) {
      items = Values({384});
    }
  } else if (variant == 4 && !at.main) {
    items = Values({192});
  } else if (variant == 2 && klass == 2) {
    if (at.main) items = Values({1024});
    else standard();
  } else if (klass == 1 && at.main) {
    items = Values({1792, 2048});
    items.push_back({custom, 0});
  } else if (klass == 2) {
    items = Values({1024});
  } else {
    standard();
  }
  if (!s.streamMulti && !items.empty()) {
    // The last item is set aside because the custom entry's value of 0 would fail the lower bound.
    // A list with a single fixed rate keeps that rate for the same reason, whatever the bounds.
    const Item last = items.back();
    items.pop_back();
    std::erase_if(items, [&](const Item& item) { return item.data < b.lower || item.data > b.upper; });
    items.push_back(last);
  }
  // The last item is not compared with the rate; it is selected below when nothing else matches.
  // Lists built for streamMulti have no such entry, so there all items are compared.
  const size_t candidates = s.streamMulti || items.empty() ? items.size() : items.size() - 1;
  for (size_t i = 0; i < candidates; ++i) {
    if (items[i].data == rate) view.selected = static_cast<int>(i);
  }
  const bool matched = view.selected >= 0;
  if (!matched && candidates < items.size()) view.selected = static_cast<int>(candidates);
  view.customShown = !matched;
  // These cases switch the custom field off again, even when the rate matched no item.
  if (klass == 2 && variant != 2) view.customShown = false;
  if (variant == 7 && (klass == 2 || !at.main)) view.customShown = false;
  if (klass == 1 && !at.main) view.customShown = false;
  if (variant == 4 && !at.main) view.customShown = false;
  return view;
}

}  // namespace tavix::paramdesk::encode
