#pragma once
// The encode page's record (page commands 19, 21 and 62 fill parts of it) and its blocks.
// Packed, little-endian.
#include <cstddef>
#include <cstdint>

#include "controls/paramdesk/model/SystemRecords.h"

namespace tavix::paramdesk {

#pragma pack(push, 1)

// The video format of one stream.
struct StreamFormat {
  uint8_t videoEnable;
  uint8_t bitRateControl;  // 0 CBR, 1 VBR
  uint8_t frameRate;
  uint8_t compression;
  uint8_t resolution;  // code 0..16
  uint8_t quality;     // 1..6
  uint16_t bitRate;    // kbit/s
  uint8_t audioEnable;
  uint8_t reserved9[5];
  uint8_t audioEdit;
  uint8_t reserved15[5];
  uint8_t iFrameInterval;  // 255: not supported
  uint8_t reserved21[3];
};
static_assert(sizeof(StreamFormat) == 24);
static_assert(offsetof(StreamFormat, bitRate) == 6);
static_assert(offsetof(StreamFormat, audioEdit) == 14);
static_assert(offsetof(StreamFormat, iFrameInterval) == 20);

struct PicturePeriod {
  uint8_t reserved0[28];
  uint8_t brightness, contrast, saturation, hue, gainEnable, gain;
  uint8_t reserved34[2];
};
static_assert(sizeof(PicturePeriod) == 36);

struct OsdBlock {
  uint32_t colour1;
  uint32_t colour2;  // top byte: transparency
  int32_t rect[4];   // left, top, right, bottom, 0..8192
  uint8_t show;
  uint8_t reserved25[3];
};
static_assert(sizeof(OsdBlock) == 28);

struct CoverRectBlock {
  uint8_t reserved0[8];
  int32_t left, top, right, bottom;
  uint8_t reserved24[4];
};
static_assert(sizeof(CoverRectBlock) == 28);

struct ChannelEncodeEntry {
  uint8_t channelKind;
  char channelName[32];
  uint8_t reserved33[3];
  StreamFormat mainStreams[3];
  StreamFormat extraStreams[3];
  PicturePeriod picturePeriods[2];
  uint8_t reserved252[2];
  uint8_t blendCapability;
  uint8_t blendMask;  // bit 1 encode (monitor), bit 0 preview
  OsdBlock timeOsd;
  OsdBlock channelOsd;
  CoverRectBlock legacyCoverRect;
};
static_assert(sizeof(ChannelEncodeEntry) == 340);
static_assert(offsetof(ChannelEncodeEntry, mainStreams) == 36);
static_assert(offsetof(ChannelEncodeEntry, extraStreams) == 108);
static_assert(offsetof(ChannelEncodeEntry, picturePeriods) == 180);
static_assert(offsetof(ChannelEncodeEntry, blendCapability) == 254);
static_assert(offsetof(ChannelEncodeEntry, timeOsd) == 256);
static_assert(offsetof(ChannelEncodeEntry, channelOsd) == 284);
static_assert(offsetof(ChannelEncodeEntry, legacyCoverRect) == 312);

struct CoverArea {
  int32_t rect[4];
  uint32_t colour;
  uint8_t type;
  uint8_t encodeBlend;
  uint8_t previewBlend;
  uint8_t reserved23[29];
};
static_assert(sizeof(CoverArea) == 52);

struct CoverAreaBlock {
  uint8_t reserved0[36];
  uint8_t areaCount;
  uint8_t activeCount;
  uint8_t reserved38[2];
  CoverArea areas[16];
  uint8_t reserved872[32];
};
static_assert(sizeof(CoverAreaBlock) == 904);
static_assert(offsetof(CoverAreaBlock, areas) == 40);

struct WaterMarkBlock {
  uint32_t reserved0;
  uint32_t enable;
  uint32_t streamType;  // 0: all streams
  uint32_t markType;    // 1: characters
  char text[128];
  uint8_t reserved144[4608];
};
static_assert(sizeof(WaterMarkBlock) == 4752);

struct EncodePageRecord {
  uint8_t reserved0[4];
  uint8_t deviceType;
  uint8_t videoInCount;
  uint8_t audioInCount;
  uint8_t videoStandard;
  int32_t protocolLevel;
  uint32_t audioChannelMask;
  uint8_t mainStreamKinds;
  uint8_t extraStreamCount;
  uint16_t multiStreamLayout;
  uint8_t reserved20[4];
  CapabilitySummary capabilitySummary;
  ChannelEncodeEntry channels[32];
  uint32_t frameRateMask;
  uint32_t qualityMask;
  uint32_t coverAreasValid;
  CoverAreaBlock coverBlocks[32];
  uint32_t waterMarkValid;
  WaterMarkBlock waterMarks[32];
  uint32_t vendorVariant;
};
static_assert(sizeof(EncodePageRecord) == 192196);
static_assert(offsetof(EncodePageRecord, capabilitySummary) == 24);
static_assert(offsetof(EncodePageRecord, channels) == 304);
static_assert(offsetof(EncodePageRecord, frameRateMask) == 11184);
static_assert(offsetof(EncodePageRecord, coverBlocks) == 11196);
static_assert(offsetof(EncodePageRecord, waterMarks) == 40128);
static_assert(offsetof(EncodePageRecord, vendorVariant) == 192192);

#pragma pack(pop)

// Picture size of a resolution code for a video standard (0 PAL, else NTSC); code 17 is
// 0 x 0, codes outside 0..17 give false.
bool ResolutionSize(int code, int videoStandard, uint32_t* width, uint32_t* height);

}  // namespace tavix::paramdesk

namespace tavix::paramdesk {

#pragma pack(push, 1)

// Page command 78: the location title of one channel and its five place names.
struct EncodeLocationRecord {
  uint32_t reserved0;
  OsdBlock locationOsd;
  uint32_t showLocation;
  uint32_t reserved36;
  char placeNames[5][100];  // 64 bytes used of each
  uint8_t reserved540[280];
  uint8_t channelCount;
  uint8_t reserved821[3];
};
static_assert(sizeof(EncodeLocationRecord) == 824);
static_assert(offsetof(EncodeLocationRecord, locationOsd) == 4);
static_assert(offsetof(EncodeLocationRecord, showLocation) == 32);
static_assert(offsetof(EncodeLocationRecord, placeNames) == 40);
static_assert(offsetof(EncodeLocationRecord, channelCount) == 820);

// One channel of the table-driven devices' limits: highest frame rates by resolution code
// (0: the resolution is not offered).
struct DspEncodeEntry {
  uint8_t mainMaxFps[17];
  uint8_t reserved17[15];
  uint8_t extraMaxFps[17];
  uint8_t reserved49[143];
};
static_assert(sizeof(DspEncodeEntry) == 192);
static_assert(offsetof(DspEncodeEntry, extraMaxFps) == 32);

// Page command 66.
struct DspEncodeTableRecord {
  uint32_t entryCount;
  DspEncodeEntry entries[32];
  uint8_t reserved6148[128];
};
static_assert(sizeof(DspEncodeTableRecord) == 6276);
static_assert(offsetof(DspEncodeTableRecord, entries) == 4);

// Page command 13: which picture settings each channel has.
struct ColorCapabilityRecord {
  uint8_t reserved0[4];
  uint8_t deviceType;
  uint8_t videoInCount;
  uint8_t reserved6[2];
  int32_t protocolLevel;
  struct Entry {
    uint8_t brightnessSupported, contrastSupported, hueSupported, gainSupported, saturationSupported;
    uint8_t reserved5[131];
  } entries[32];
};
static_assert(sizeof(ColorCapabilityRecord) == 4364);

#pragma pack(pop)

}  // namespace tavix::paramdesk
