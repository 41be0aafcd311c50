// What the encode page offers: the resolution walk, frame-rate codes, bit-rate ranges,
// the shared power budget and the vendor variants' lists, on hand-set page records.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "controls/paramdesk/model/EncodeLimits.h"

namespace tavix::paramdesk::test {
namespace encode_limits_test {
namespace {

namespace e = encode;

// Makes an enabled stream at 25 fps with an interval of 50. Tests that work with legacy codes must
// replace the frame rate, because the field then holds a code and not a rate.
StreamFormat Stream(uint8_t resolution, uint16_t bitRate) {
  StreamFormat f{};
  f.videoEnable = 1;
  f.frameRate = 25;
  f.compression = 7;
  f.resolution = resolution;
  f.quality = 6;
  f.bitRate = bitRate;
  f.iFrameInterval = 50;
  return f;
}

// A PAL device at protocol level 5: D1, HD1, BCIF, CIF, QCIF, extra streams, no limits.
std::unique_ptr<EncodePageRecord> Device() {
  auto r = std::make_unique<EncodePageRecord>();
  // Everything not set below stays zero, and for budgets and per-resolution frame caps zero means
  // that there is no limit.
  std::memset(r.get(), 0, sizeof *r);
  r->videoInCount = 8;
  r->protocolLevel = 5;
  // Bits 0 to 4 stand for resolution codes 0 to 4, the five named above. The same mask is used for
  // the extra stream under every main resolution.
  r->capabilitySummary.resolutionMask = 0x1F;
  r->capabilitySummary.encodeCapFlags = 2;
  for (uint32_t& mask : r->capabilitySummary.extraResolutionMasks) mask = 0x1F;
  r->frameRateMask = 0xFFFFFFFFu;
  r->qualityMask = 0xFFFFFFFFu;
  // Fills every channel entry and not only the eight the device reports, so a test that depends on
  // channels being absent must clear them itself.
  for (ChannelEncodeEntry& c : r->channels) {
    c.mainStreams[0] = Stream(3, 512);
    c.extraStreams[0] = Stream(4, 128);
  }
  return r;
}

// Joins a list as "text:data" pairs, so that one comparison covers the order, the label and the
// stored value of each item.
std::string Texts(const std::vector<e::Item>& items) {
  std::string out;
  for (const e::Item& item : items) out += (out.empty() ? "" : " ") + item.text + ":" + std::to_string(item.data);
  return out;
}

TEST(EncodeLimitsTest, ResolutionWalkIsLargestFirstWithTheNarrowerOfEqualSizes) {
  std::string walk;
  for (const e::Resolution& r : e::SortedResolutions(0)) walk += std::string(r.name) + " ";
  // HD1 and BCIF have the same number of pixels, 202,752, and HD1 comes first because it is the
  // narrower.
  EXPECT_EQ(walk, "WUXGA UXGA WSXGA SXGA WXGA XVGA SVGA D1 VGA SVCD HD1 BCIF CIF QVGA LTF QCIF QQVGA ");
  const struct {
    int code, standard;
    int64_t pixels;
  } rows[] = {{15, 0, 1900 * 1200}, {0, 1, 704 * 480}, {4, 1, 176 * 120}, {2, 0, 704 * 288}, {40, 0, 1}, {-1, 1, 1}};
  // A code without a table entry counts as one pixel and not zero, which keeps divisions by the
  // size defined.
  for (const auto& row : rows) EXPECT_EQ(e::PixelCount(row.code, row.standard), row.pixels) << row.code;
  // The flag switches code 2 to its other name. That name also goes into the frame-limit key
  // tested further down.
  EXPECT_EQ(e::ResolutionName(2, true), "2CIF");
  EXPECT_EQ(e::ResolutionName(40, false), "");
}

// Up to level 4 the field is an index into a list of rates that depends on the standard: code 2 is
// 3 fps for PAL and 4 for NTSC, and a code outside the list reads as 1. From level 5 the field is
// the rate itself, held between 1 and the standard's 25 or 30. A legacy code under an unknown
// standard gives 0.
TEST(EncodeLimitsTest, FrameRateFieldsReadAsLegacyCodesOrRates) {
  const struct {
    int field, standard, level, fps;
  } rows[] = {{2, 0, 4, 3}, {2, 1, 4, 4}, {5, 0, 4, 25}, {6, 0, 4, 1}, {6, 1, 4, 30}, {7, 0, 4, 1}, {9, 1, 3, 1},
              {3, 2, 4, 0}, {0, 0, 5, 1}, {40, 0, 5, 25}, {40, 1, 5, 30}, {12, 1, 5, 12}};
  for (const auto& row : rows) {
    EXPECT_EQ(e::FrameRateValue(row.field, row.standard, row.level), row.fps) << row.field << "/" << row.standard;
  }
}

TEST(EncodeLimitsTest, BitRateRangesRoundToTheirHighBitSteps) {
  auto r = Device();
  const struct {
    int resolution, frameRate, interval;
    uint32_t variant;
    int lower, upper;
  } rows[] = {
      {3, 25, 50, 0, 192, 1024},  // CIF at 25 fps: 182 and 1040 before rounding
      {3, 25, 50, 6, 192, 2048},  // doubled upper bound
      {3, 25, 0, 0, 512, 3072},   // an interval below 1 counts 1
      {3, 25, 200, 0, 192, 1024}, // above 149 counts 50
      {40, 25, 50, 0, 0, 0},      // no table entry: one pixel
  };
  for (const auto& row : rows) {
    // The rows share one record, so the variant is written on every pass, zero included. Otherwise
    // the doubled bound of variant 6 would carry over into the next rows.
    r->vendorVariant = row.variant;
    // Both bounds are computed first and rounded afterwards, so a range can be slightly wider or
    // narrower than the raw numbers: 182 rises to 192 while 1040 falls to 1024.
    const e::BitRange b = e::BitRateRange(*r, row.resolution, row.frameRate, row.interval);
    EXPECT_EQ(b.lower, row.lower) << row.resolution << " i" << row.interval;
    EXPECT_EQ(b.upper, row.upper) << row.resolution << " i" << row.interval;
  }
  // Small values pass unchanged because the steps grow with the value. Larger ones go to the
  // nearest step, which may be above or below them.
  EXPECT_EQ(e::RoundToStep(3), 3);
  EXPECT_EQ(e::RoundToStep(5), 5);
  EXPECT_EQ(e::RoundToStep(182), 192);
  EXPECT_EQ(e::RoundToStep(1040), 1024);
}

// A stream may use what the other streams of its group leave over. A load is pixels times frames
// per second, and the budgets are built from loads so that the expected rate can be worked out by
// hand.
TEST(EncodeLimitsTest, APowerGroupSharesItsBudget) {
  auto r = Device();
  r->capabilitySummary.powerGroupSize = 4;
  const int64_t cif = 352 * 288;
  // Channels 0..3 each hold a CIF main and a QCIF extra stream at 25 fps.
  const int64_t perChannel = 25 * (cif + 176 * 144);
  const struct {
    const char* what;
    int32_t budget;
    bool manual;
    int fps;
    int resolution;
    bool videoOn;
  } rows[] = {
      {"room for channel 1's main stream at 10 fps", static_cast<int32_t>(4 * perChannel - 15 * cif), false, 10, 0, true},
      {"a full group switches the stream off", static_cast<int32_t>(4 * perChannel - 25 * cif), false, 1, 3, false},
      {"an odd budget sets no limit", 101, false, 25, 0, true},
      {"a zero budget sets no limit", 0, false, 25, 0, true},
      {"manual resolution ignores it", 1000, true, 25, 0, true},
  };
  for (const auto& row : rows) {
    // StreamLimits can switch a stream off in the record it is given, so each row works on its own
    // copy and r keeps its streams enabled.
    auto copy = Device();
    *copy = *r;
    copy->capabilitySummary.encodePowerBudget = row.budget;
    e::Switches s;
    s.manualResolution = row.manual;
    const e::Cursor at{1, 0, 0, true};
    // With nothing left for the stream the limits fall to 1 fps and the current resolution, and
    // the stream is disabled in the record. Callers must therefore expect the record to change.
    const e::Limits limits = e::StreamLimits(*copy, s, at);
    EXPECT_EQ(limits.fps, row.fps) << row.what;
    EXPECT_EQ(limits.resolution, row.resolution) << row.what;
    EXPECT_EQ(copy->channels[1].mainStreams[0].videoEnable == 1, row.videoOn) << row.what;
    // With a group size of 4, channel 5 belongs to the group of channels 4 to 7 and must not feel
    // the shortage.
    EXPECT_EQ(copy->channels[5].mainStreams[0].videoEnable, 1) << "another group is untouched: " << row.what;
  }
}

// Here a new resolution on one channel is passed on to the rest of its power group, with the frame
// rate each can still afford. Groups outside, and the edited channel itself, are left alone.
TEST(EncodeLimitsTest, ASharedBudgetSpreadsTheResolutionOverTheGroup) {
  const int64_t d1 = 704 * 576;
  const struct {
    const char* what;
    int level;
    int64_t budget;  // before the other slots' loads
    int fps;         // of channels 1..3 afterwards (field value)
  } rows[] = {
      {"room for 10 fps each", 5, 4 * 10 * d1, 10},
      {"more room than asked keeps the rate", 5, 4 * 40 * d1, 25},
      {"no room keeps one frame", 5, 0, 1},
      {"legacy: 10 fps a channel is the 6 fps code", 4, 4 * 10 * d1, 3},
      {"legacy: below one frame is code 0", 4, 2, 0},
  };
  // For the legacy rows the affordable rate is turned into the highest code that does not exceed
  // it. Of the PAL rates 1, 2, 3, 6, 12 and 25 that is 6 for a budget of 10 fps, stored as code 3.
  for (const auto& row : rows) {
    auto r = Device();
    r->protocolLevel = row.level;
    r->capabilitySummary.powerGroupSize = 4;
    r->capabilitySummary.powerSharingMode = 1;
    for (ChannelEncodeEntry& c : r->channels) {
      // The extra streams are turned off so that they add no load and the whole budget goes to the
      // main streams.
      c.extraStreams[0].videoEnable = 0;
      // Both values mean 25 fps: from level 5 the rate itself, and below it PAL code 5.
      c.mainStreams[0].frameRate = row.level > 4 ? 25 : 5;
    }
    // The main slots are left out of the sum: only the budget counts.
    r->capabilitySummary.encodePowerBudget = static_cast<int32_t>(row.budget + 2);
    // The final 0 is the resolution to spread, D1. Channel 0 is the edited one.
    e::ApplyResolutionToGroup(*r, e::Switches{}, e::Cursor{0, 0, 0, true}, 0);
    for (int ch = 1; ch < 4; ++ch) {
      EXPECT_EQ(r->channels[ch].mainStreams[0].resolution, 0) << row.what;
      EXPECT_EQ(r->channels[ch].mainStreams[0].frameRate, row.fps) << row.what << " channel " << ch;
    }
    // The function does not write to the channel the cursor names. Its caller has to store the new
    // resolution there.
    EXPECT_EQ(r->channels[0].mainStreams[0].resolution, 3) << "the edited channel sets its own: " << row.what;
    EXPECT_EQ(r->channels[4].mainStreams[0].resolution, 3) << "another group: " << row.what;
  }
}

// The items depend on level, standard, vendor variant and two upper limits, the rate passed in and
// the device's cap for the stream's resolution. Each row changes one or two of these and expects
// the complete list.
TEST(EncodeLimitsTest, FrameRateListsReadAscendingInTheirSteps) {
  const struct {
    const char* what;
    int level, standard;
    uint32_t variant;
    bool main, showMax;
    // The highest rate the caller allows. Of this and the device's own cap the lower one ends the
    // list: 25 with a cap of 3 leaves 1, 2 and 3.
    int highest;
    uint8_t maxFpsCif;
    const char* items;
  } rows[] = {
      {"legacy PAL steps store their codes", 4, 0, 0, true, false, 25, 0, "1:0 2:1 3:2 6:3 12:4 25:5"},
      {"legacy NTSC steps", 4, 1, 0, true, false, 30, 0, "1:0 2:1 4:2 7:3 15:4 20:5 30:6"},
      {"plain rates up to the budget's", 5, 0, 0, true, false, 4, 0, "1:1 2:2 3:3 4:4"},
      {"the device's cap per resolution", 5, 0, 0, true, false, 25, 3, "1:1 2:2 3:3"},
      {"only the highest", 5, 0, 0, true, true, 6, 0, "6:6"},
      {"vendor 4 main", 5, 0, 4, true, false, 25, 0, "25:25"},
      {"vendor 4 extra", 5, 0, 4, false, false, 25, 0, "2:2"},
      {"another standard offers none", 5, 2, 0, true, false, 25, 0, ""},
  };
  for (const auto& row : rows) {
    auto r = Device();
    r->protocolLevel = row.level;
    r->videoStandard = static_cast<uint8_t>(row.standard);
    r->vendorVariant = row.variant;
    // Index 3 is CIF, the resolution of the streams under test. Zero leaves the rate uncapped.
    r->capabilitySummary.maxFpsByResolution[3] = row.maxFpsCif;
    // Gives the extra stream the main stream's resolution, so the two vendor 4 rows differ only in
    // which stream is asked about.
    r->channels[0].extraStreams[0].resolution = 3;
    e::Switches s;
    s.showMaxFrame = row.showMax;
    EXPECT_EQ(Texts(e::FrameRateItems(*r, s, e::Cursor{0, 0, 0, row.main}, row.highest)), row.items) << row.what;
  }
}

TEST(EncodeLimitsTest, AFrameLimitSwitchIsAskedByTheResolutionsName) {
  auto r = Device();
  r->channels[0].mainStreams[0].resolution = 2;
  std::vector<std::string> asked;
  e::Switches s;
  s.twoCif = true;
  // Records each key it is asked for. The limit of 2 it returns ends the list at 2 fps.
  s.frameLimit = [&](const std::string& key) {
    asked.push_back(key);
    return 2;
  };
  EXPECT_EQ(Texts(e::FrameRateItems(*r, s, e::Cursor{0, 0, 0, true}, 25)), "1:1 2:2");
  r->channels[0].mainStreams[0].resolution = 40;
  // Resolution 40 has no name to build a key from, so the switch is not consulted and all 25 rates
  // are offered. The next check confirms that only the first list asked.
  EXPECT_EQ(e::FrameRateItems(*r, s, e::Cursor{0, 0, 0, true}, 25).size(), 25u);
  EXPECT_EQ(asked, std::vector<std::string>{"FUNC_LimitFrame_2CIF_P"});
}

TEST(EncodeLimitsTest, ResolutionListsFollowTheMasksAndTheMainStream) {
  auto r = Device();
  e::Switches s;
  EXPECT_EQ(Texts(e::ResolutionItems(*r, s, e::Cursor{0, 0, 0, true}, 0, nullptr)), "D1:0 HD1:1 BCIF:2 CIF:3 QCIF:4");
  // The fourth argument is the largest resolution allowed, so 3 leaves CIF and what is smaller.
  EXPECT_EQ(Texts(e::ResolutionItems(*r, s, e::Cursor{0, 0, 0, true}, 3, nullptr)), "CIF:3 QCIF:4");
  // The extra stream stays at or below the CIF main stream.
  EXPECT_EQ(Texts(e::ResolutionItems(*r, s, e::Cursor{0, 0, 0, false}, 0, nullptr)), "CIF:3 QCIF:4");
  s.mainHigherAssist = false;
  // The limit compares sizes and not codes: HD1 has the lower code but as many pixels as BCIF, so
  // it is still offered under a limit of BCIF. Without the assist switch the CIF main stream no
  // longer holds the list down.
  EXPECT_EQ(Texts(e::ResolutionItems(*r, s, e::Cursor{0, 0, 0, false}, 2, nullptr)), "HD1:1 BCIF:2 CIF:3 QCIF:4");
  // A main resolution outside the table picks no extra mask.
  r->channels[0].mainStreams[0].resolution = 40;
  EXPECT_EQ(Texts(e::ResolutionItems(*r, s, e::Cursor{0, 0, 0, false}, 0, nullptr)), "");
}

// Expects the rate shown, the list, the selected index and whether the custom field appears. Some
// variants replace the stored rate with their own, and when the shown rate is not in the list the
// selection goes to Custom: the first list has eleven rates, so 512 is index 6 and Custom is index
// 11.
TEST(EncodeLimitsTest, VendorVariantsPickTheirBitRateLists) {
  const struct {
    const char* what;
    uint32_t variant;
    // For variant 1 the mask decides which list applies: 0x1F includes D1, while 0x08 is CIF
    // alone.
    uint32_t resolutionMask;
    bool main;
    uint16_t rate;
    int shownRate;
    const char* items;
    // The value is -1 where the list is empty. The custom field can be shown even then, as for
    // variant 7.
    int selected;
    bool custom;
  } rows[] = {
      {"standard list inside the CIF range", 0, 0x1F, true, 512, 512, "192:192 224:224 256:256 320:320 384:384 448:448 "
       "512:512 640:640 768:768 896:896 1024:1024 Custom:0", 6, false},
      {"a rate between items selects Custom", 0, 0x1F, true, 500, 500, "192:192 224:224 256:256 320:320 384:384 448:448 "
       "512:512 640:640 768:768 896:896 1024:1024 Custom:0", 11, true},
      {"a D1 device of variant 1", 1, 0x1F, true, 512, 1600, "1792:1792 2048:2048 Custom:0", 2, true},
      {"a CIF device of variant 1", 1, 0x08, true, 512, 512, "1024:1024", 0, false},
      {"variant 5", 5, 0x1F, true, 512, 1800, "Custom:0", 0, true},
      {"variant 4 extra", 4, 0x1F, false, 128, 192, "192:192", 0, false},
      {"variant 7 with no class", 7, 0x10, true, 512, 1600, "", -1, true},
  };
  for (const auto& row : rows) {
    auto r = Device();
    r->vendorVariant = row.variant;
    r->capabilitySummary.resolutionMask = row.resolutionMask;
    // A reference into the record, so the two assignments below change the stream that ShowBitRate
    // reads.
    StreamFormat& f = row.main ? r->channels[0].mainStreams[0] : r->channels[0].extraStreams[0];
    f.bitRate = row.rate;
    f.resolution = 3;
    const e::BitRateView view = e::ShowBitRate(*r, e::Switches{}, e::Cursor{0, 0, 0, row.main}, "Custom");
    EXPECT_EQ(view.bitRate, row.shownRate) << row.what;
    EXPECT_EQ(Texts(view.items), row.items) << row.what;
    EXPECT_EQ(view.selected, row.selected) << row.what;
    EXPECT_EQ(view.customShown, row.custom) << row.what;
  }
}

// In this mode an item's label and its stored value differ by a factor of two: 4096 is displayed
// for 2048. Code that saves a selection must take the data and not parse the text.
TEST(EncodeLimitsTest, AMultiStreamListShiftsItsValuesAndKeepsALowRate) {
  auto r = Device();
  r->channels[0].mainStreams[0] = Stream(0, 2048);
  e::Switches s;
  s.streamMulti = true;
  // A default cursor points at the main stream of channel 0, the one set above.
  e::BitRateView view = e::ShowBitRate(*r, s, e::Cursor{}, "Custom");
  // Stops the test before -1 could be used as an index.
  ASSERT_GE(view.selected, 0);
  EXPECT_EQ(view.items[view.selected].text, "4096");
  EXPECT_EQ(view.items[view.selected].data, 2048);
  r->channels[0].mainStreams[0].bitRate = 40;
  view = e::ShowBitRate(*r, s, e::Cursor{}, "Custom");
  // A rate of 40 is far below the list and is shown as stored, not raised to the lower bound.
  EXPECT_EQ(view.bitRate, 40);
}


// A table-driven PAL device: every channel's table offers D1, CIF and QCIF main streams
// (D1 25, CIF 20, QCIF 25 fps) and CIF and QCIF extra streams (25 and 15 fps); every
// channel runs a CIF main and a QCIF extra stream at 25 fps.
struct TableDevice {
  std::unique_ptr<EncodePageRecord> r = Device();
  std::unique_ptr<DspEncodeTableRecord> table = std::make_unique<DspEncodeTableRecord>();
  e::Switches s;
  // Builds record and table together so that their channel counts agree. Tests that need a
  // mismatch change one of them afterwards.
  explicit TableDevice(int channels = 8) {
    // A rate of zero in the table means the resolution is not offered, so only those set below
    // exist.
    std::memset(table.get(), 0, sizeof *table);
    r->videoInCount = static_cast<uint8_t>(channels);
    // This mode makes the rules use the table. A later test sets it to 0 to show the behaviour
    // without one.
    r->capabilitySummary.dspMode = 2;
    table->entryCount = static_cast<uint32_t>(channels);
    for (int c = 0; c < channels; ++c) {
      DspEncodeEntry& entry = table->entries[c];
      entry.mainMaxFps[0] = 25, entry.mainMaxFps[3] = 20, entry.mainMaxFps[4] = 25;
      entry.extraMaxFps[3] = 25, entry.extraMaxFps[4] = 15;
    }
    // Device() gives every entry a stream, so those beyond the channel count are zeroed here.
    // Rules that walk a group of eight would otherwise count streams of channels that do not
    // exist.
    for (int c = 0; c < 32; ++c) {
      r->channels[c].mainStreams[0] = c < channels ? Stream(3, 512) : StreamFormat{};
      r->channels[c].extraStreams[0] = c < channels ? Stream(4, 128) : StreamFormat{};
    }
    s.encode8 = true;
  }
  // Changes resolution and rate together and leaves the bit rate. The fps argument goes into the
  // field as it is, so at level 4 it must be a legacy code.
  void Main(int channel, uint8_t resolution, uint8_t fps) {
    r->channels[channel].mainStreams[0].resolution = resolution;
    r->channels[channel].mainStreams[0].frameRate = fps;
  }
};

// The first channel of a group of eight holds the others back. A D1 lead above 6 fps limits them
// to CIF, but at 25 fps instead of the table's 20. A slow D1 lead or a fast CIF lead lets a D1
// channel run at 6 fps.
TEST(EncodeLimitsTest, EightChannelGroupsFollowTheirFirstChannel) {
  const struct {
    const char* what;
    bool encode8;
    int leadRes, leadFps;  // channel 0's main stream
    int channel, ownRes;   // the channel asked for (its main stream at 25 fps)
    int otherD1;           // another channel with a D1 main stream, -1 none
    int mainRes, mainFps, extraRes, extraFps;
  } rows[] = {
      {"a D1 lead above 6 fps leaves CIF at full rate", true, 0, 25, 2, 3, -1, 3, 25, 4, 6},
      {"a slow D1 lead lets a D1 channel run 6 fps", true, 0, 5, 2, 0, -1, 0, 6, 4, 6},
      {"a fast CIF lead holds a D1 channel to 6 fps", true, 3, 25, 2, 0, -1, 0, 6, 4, 6},
      {"a fast CIF lead leaves a CIF channel its table", true, 3, 25, 2, 3, -1, 0, 20, 4, 15},
      {"a lead with another D1 channel is held too", true, 0, 25, 0, 0, 5, 0, 6, 4, 6},
      {"a lead alone runs its table", true, 0, 25, 0, 0, -1, 0, 25, 3, 6},
      {"without the switch the table decides", false, 0, 25, 2, 3, -1, 0, 20, 3, 15},
  };
  for (const auto& row : rows) {
    TableDevice d;
    d.s.encode8 = row.encode8;
    d.Main(0, static_cast<uint8_t>(row.leadRes), static_cast<uint8_t>(row.leadFps));
    // The lead has already been set up, and writing it again would replace its rate by 25.
    if (row.channel != 0) d.Main(row.channel, static_cast<uint8_t>(row.ownRes), 25);
    if (row.otherD1 >= 0) d.Main(row.otherD1, 0, 25);
    const e::Limits main = e::Encode8Limits(*d.r, *d.table, d.s, e::Cursor{row.channel, 0, 0, true}, -1);
    // The extra stream is held to 6 fps when its own main stream is D1 or a fast D1 channel leads.
    // Otherwise it gets the table's 15 for QCIF.
    const e::Limits extra = e::Encode8Limits(*d.r, *d.table, d.s, e::Cursor{row.channel, 0, 0, false}, -1);
    EXPECT_EQ(main.resolution, row.mainRes) << row.what;
    EXPECT_EQ(main.fps, row.mainFps) << row.what;
    EXPECT_EQ(extra.resolution, row.extraRes) << row.what;
    EXPECT_EQ(extra.fps, row.extraFps) << row.what;
  }
  // A channel without a table entry is offered nothing.
  TableDevice d;
  // The entries themselves are still filled, so this shows that the count decides and not the
  // contents of the table.
  d.table->entryCount = 4;
  EXPECT_EQ(e::Encode8Limits(*d.r, *d.table, d.s, e::Cursor{5, 0, 0, true}, -1).fps, 0);
  EXPECT_EQ(e::Encode8Limits(*d.r, *d.table, d.s, e::Cursor{5, 0, 0, true}, -1).resolution, e::kNoResolution);
}

// Checks the whole device at once, as needed before a save. A group conflicts when its first
// channel runs D1 above 6 fps and another of its channels is D1 too, however slow: channel 9 at 2
// fps is enough.
TEST(EncodeLimitsTest, ADeviceWideD1RuleRefusesASaveOfTwoD1ChannelsInAFastGroup) {
  const struct {
    const char* what;
    int channels;
    // Channels not listed keep their CIF main stream. Groups start at channels 0 and 8.
    std::vector<std::array<int, 3>> mains;  // channel, resolution, fps
    bool conflict;
  } rows[] = {
      {"a fast D1 lead and another D1 channel", 8, {{0, 0, 25}, {3, 0, 25}}, true},
      {"a slow D1 lead", 8, {{0, 0, 6}, {3, 0, 25}}, false},
      {"a fast D1 lead alone", 8, {{0, 0, 25}}, false},
      {"the second group", 16, {{0, 0, 25}, {8, 0, 25}, {9, 0, 2}}, true},
      {"the walk ends at a group without a fast D1 lead", 16, {{8, 0, 25}, {9, 0, 2}}, false},
      // Channels the device does not have hold no stream (their entries are zeros).
      {"four channels: none beyond them counts", 4, {{0, 0, 25}}, false},
  };
  for (const auto& row : rows) {
    // A new device for every row, because the streams set by one row would still count in the
    // next.
    TableDevice d(row.channels);
    for (const auto& [channel, resolution, fps] : row.mains)
      d.Main(channel, static_cast<uint8_t>(resolution), static_cast<uint8_t>(fps));
    EXPECT_EQ(e::Encode8D1Conflict(*d.r), row.conflict) << row.what;
  }
  TableDevice four(4);
  four.Main(0, 0, 25);
  // Channels 4 to 7 are zeroed, and resolution code 0 is D1. They must not be taken for further D1
  // channels, or this lead would drop to 6 fps.
  EXPECT_EQ(e::Encode8Limits(*four.r, *four.table, four.s, e::Cursor{0, 0, 0, true}, -1).fps, 25)
      << "a lead of four channels is not held by channels it does not have";
}

// The leader is the channel with the largest table. Its own stream decides whether the group has
// reached its limit, and only then does a save lower the extra streams of the others.
TEST(EncodeLimitsTest, TheLeadingChannelDecidesTheGroupsLimitAndTheExtraRatesASaveLowers) {
  TableDevice d;
  // Channel 0 has the largest table (D1 25 fps); the others D1 12 fps.
  for (int c = 1; c < 8; ++c) d.table->entries[c].mainMaxFps[0] = 12;
  EXPECT_TRUE(e::Encode8Leads(*d.r, *d.table, d.s, 0, true));
  EXPECT_FALSE(e::Encode8Leads(*d.r, *d.table, d.s, 5, true));
  // Puts channel 3 level with channel 0. With the eight-channel rules off the tie is enough for it
  // to lead.
  d.table->entries[3].mainMaxFps[0] = 25;
  EXPECT_FALSE(e::Encode8Leads(*d.r, *d.table, d.s, 3, true)) << "channel 3 never leads with the eight-channel rules";
  d.s.encode8 = false;
  EXPECT_TRUE(e::Encode8Leads(*d.r, *d.table, d.s, 3, true));
  d.s.encode8 = true;
  // Undoes the tie, so channel 0 is the only leader for the checks that follow.
  d.table->entries[3].mainMaxFps[0] = 12;

  EXPECT_FALSE(e::Encode8GroupAtLimit(*d.r, *d.table, d.s, 5, true)) << "the leader runs CIF";
  d.Main(0, 0, 25);
  // The question is asked for channel 5, but the answer comes from the leader, which now runs D1
  // at its table's full 25 fps.
  EXPECT_TRUE(e::Encode8GroupAtLimit(*d.r, *d.table, d.s, 5, true));
  d.r->channels[6].extraStreams[0].resolution = 3;  // CIF: not lowered
  // Changes the record in place. The QCIF extra streams of channels that do not lead go from 25 to
  // 6 fps.
  e::Encode8LowerExtraRates(*d.r, *d.table, d.s);
  EXPECT_EQ(d.r->channels[0].extraStreams[0].frameRate, 25) << "the leader keeps its rate";
  EXPECT_EQ(d.r->channels[5].extraStreams[0].frameRate, 6);
  EXPECT_EQ(d.r->channels[6].extraStreams[0].frameRate, 25);
  // At protocol level 4 the lowered rate is stored as its legacy code (6 fps: code 3).
  d.r->protocolLevel = 4;
  d.r->channels[5].extraStreams[0].frameRate = 5;
  // Code 5 is 25 fps for PAL, so the leader is still at its limit after the change of level. A
  // plain 25 would not be a valid code here.
  d.Main(0, 0, 5);
  e::Encode8LowerExtraRates(*d.r, *d.table, d.s);
  EXPECT_EQ(d.r->channels[5].extraStreams[0].frameRate, 3);
}

// A heavy stream is D1 at full rate, and four of them are the threshold. The same count first
// limits the rate offered to a further channel and then decides whether settings may be copied.
TEST(EncodeLimitsTest, HeavyD1StreamsLimitRatesAndCopies) {
  TableDevice d;
  d.s.encode8 = false;
  d.s.heLFrameSpecial = true;
  // Channels 0 to 3 are all heavy and come before channel 5, so its D1 rate drops from the table's
  // 25 to 12.
  for (int c = 0; c < 4; ++c) d.Main(c, 0, 25);
  d.Main(5, 0, 25);
  EXPECT_EQ(e::Encode8MaxFps(*d.r, *d.table, d.s, e::Cursor{5, 0, 0, true}, -1), 12) << "four D1 channels before it";
  // At 12 fps channel 3 is still D1 but no longer counts as heavy.
  d.Main(3, 0, 12);
  EXPECT_EQ(e::Encode8MaxFps(*d.r, *d.table, d.s, e::Cursor{5, 0, 0, true}, -1), 25) << "three: the table";
  // Type 32 with eight channels: a D1 channel's extra stream may reach the main selection.
  d.s.heLFrameSpecial = false;
  d.r->deviceType = 32;
  d.s.rawChannels = 8;
  // The last argument is the main stream's selected rate. It replaces the table's 15 only with
  // eight raw channels, as the second check with four shows.
  EXPECT_EQ(e::Encode8MaxFps(*d.r, *d.table, d.s, e::Cursor{5, 0, 0, false}, 9), 9);
  d.s.rawChannels = 4;
  EXPECT_EQ(e::Encode8MaxFps(*d.r, *d.table, d.s, e::Cursor{5, 0, 0, false}, 9), 15);

  // Copies: channel 0 runs D1 at 25 fps; three more channels (1, 2, 5) do so too.
  d.s.heLFrameSpecial = true;
  // Target masks count from the top bit: channel 0 is 0x80000000, channel 1 is 0x40000000 and
  // channel 4 is 0x08000000.
  const uint32_t to1 = 0x80000000u >> 1, to4 = 0x80000000u >> 4, to6 = 0x80000000u >> 6;
  // Channel 1 is heavy already, so the copy leaves the total at four. Copying to channel 4 makes
  // it five and is refused.
  EXPECT_FALSE(e::HeavyD1CopyRefused(*d.r, d.s, 0, to1)) << "channels 0, 1, 2, 5";
  EXPECT_TRUE(e::HeavyD1CopyRefused(*d.r, d.s, 0, to4)) << "and 4";
  EXPECT_TRUE(e::HeavyD1CopyRefused(*d.r, d.s, 0, to4 | to6));
  d.Main(0, 0, 12);
  EXPECT_FALSE(e::HeavyD1CopyRefused(*d.r, d.s, 0, to4 | to6)) << "12 fps is not heavy";
  d.s.heLFrameSpecial = false;
  // Makes the source heavy again, so the next result can only come from the switch being off.
  d.Main(0, 0, 25);
  EXPECT_FALSE(e::HeavyD1CopyRefused(*d.r, d.s, 0, to4 | to6));

  // A leader's fast D1 stream is not copied to a channel that does not lead.
  for (int c = 1; c < 8; ++c) d.table->entries[c].mainMaxFps[0] = 12;
  // The arguments are source and target. Channel 0 leads with 25 fps in its table while channel 5
  // has 12, so the target could not run what it would receive.
  EXPECT_TRUE(e::LeaderCopyRefused(*d.r, *d.table, d.s, 0, 5));
  EXPECT_FALSE(e::LeaderCopyRefused(*d.r, *d.table, d.s, 5, 0)) << "a channel that does not lead copies";
  d.Main(0, 0, 6);
  EXPECT_FALSE(e::LeaderCopyRefused(*d.r, *d.table, d.s, 0, 5)) << "6 fps D1 is allowed";
  // The main stream was just brought down to an allowed 6 fps, so the refusal that follows is due
  // to this D1 extra stream at 25 fps alone.
  d.r->channels[0].extraStreams[0] = Stream(0, 512);
  EXPECT_TRUE(e::LeaderCopyRefused(*d.r, *d.table, d.s, 0, 5)) << "the extra stream counts too";
  // Mode 0 takes the table out of the rules. The target then counts as a leader itself and may
  // receive the stream.
  d.r->capabilitySummary.dspMode = 0;
  EXPECT_FALSE(e::LeaderCopyRefused(*d.r, *d.table, d.s, 0, 5)) << "every channel leads without a table";
}

}  // namespace
}  // namespace encode_limits_test
}  // namespace tavix::paramdesk::test
