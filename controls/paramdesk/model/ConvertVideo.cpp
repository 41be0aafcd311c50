// Encode, cover-area, recording-schedule and watermark page records, legacy and per channel.
#include <algorithm>
#include <cstring>
#include <string>

#include "controls/paramdesk/model/ConvertPages.h"
#include "controls/paramdesk/model/EncodeRecords.h"

namespace tavix::paramdesk {

using bytes::Span;

namespace {

// Resolution code: width, PAL height, NTSC height (codes 0..4 differ by standard).
constexpr uint16_t kWidths[18] = {704, 352, 704, 352, 176, 640, 320, 480, 160, 800, 1024, 1280, 1280, 1600, 1600, 1920, 240, 0};
// Parallel to kWidths by code. Code 17 pairs 0 with 0, and codes 5 and up use these heights under
// both standards.
constexpr uint16_t kPalHeights[18] = {576, 576, 288, 288, 144, 480, 240, 480, 128, 592, 768, 800, 1024, 1024, 1200, 1200, 192, 0};
// Covers codes 0..4 alone, so ResolutionSize must test code < 5 before indexing here.
constexpr uint16_t kNtscHeights[5] = {480, 480, 240, 240, 120};

// Bytes per channel in the config 412 record. The encode page and the snapshot page both edit
// parts of this slice, so each merge has to leave the other's fields as cached.
constexpr size_t kEncodeSlice = 1572;
constexpr size_t kChannels = offsetof(EncodePageRecord, channels);
constexpr size_t kEntry = sizeof(ChannelEncodeEntry);
constexpr size_t kCoverBlocks = offsetof(EncodePageRecord, coverBlocks);
constexpr size_t kCoverBlock = sizeof(CoverAreaBlock);
constexpr size_t kWaterMarks = offsetof(EncodePageRecord, waterMarks);
constexpr size_t kWaterMark = sizeof(WaterMarkBlock);

size_t ChannelAt(int c) { return kChannels + kEntry * static_cast<size_t>(c); }
size_t CoverAt(int c) { return kCoverBlocks + kCoverBlock * static_cast<size_t>(c); }

// StreamFormat field, width, format block word.
struct FormatField {
  // `page` is an offset inside the 24-byte page format, and `block` the offset of a 32-bit word
  // inside the 68-byte record block.
  uint8_t page, width;
  uint8_t block;
};
// Page byte 4 is missing on purpose: it holds a resolution code, which the two functions below
// translate to and from the width and height words at 24 and 28.
constexpr FormatField kFormatFields[] = {{0, 1, 4},  {1, 1, 32}, {2, 1, 40}, {3, 1, 20}, {5, 1, 48},
                                         {6, 2, 36}, {8, 1, 56}, {14, 1, 60}, {20, 1, 44}};

// Narrows each listed word to its page width, then searches for the resolution code. When no code
// has that size under the given standard, page byte 4 keeps what it held.
void FormatToPage(const Span& page, size_t at, const Span& rec, size_t block, int standard) {
  for (const FormatField& f : kFormatFields) {
    const uint32_t word = rec.Get<uint32_t>(block + f.block);
    if (f.width == 2)
      page.Put<uint16_t>(at + f.page, static_cast<uint16_t>(word));
    else
      page.Put<uint8_t>(at + f.page, static_cast<uint8_t>(word));
  }
  // The standard decides the match: 704 by 480 is code 0 when standard is nonzero, but matches
  // nothing when it is 0. Code 17 is left out of the search, so a 0 by 0 block finds no code.
  const uint32_t width = rec.Get<uint32_t>(block + 24), height = rec.Get<uint32_t>(block + 28);
  for (int code = 0; code <= 16; ++code) {
    uint32_t w = 0, h = 0;
    ResolutionSize(code, standard, &w, &h);
    if (w == width && h == height) {
      page.Put<uint8_t>(at + 4, static_cast<uint8_t>(code));
      return;
    }
  }
}

// The reverse of FormatToPage. Words of the block that are not in the table keep their contents,
// so the caller must have put the cached block into rec first.
void FormatFromPage(const Span& rec, size_t block, const Span& page, size_t at, int standard) {
  for (const FormatField& f : kFormatFields)
    rec.Put<uint32_t>(block + f.block, f.width == 2 ? page.Get<uint16_t>(at + f.page) : page.Get<uint8_t>(at + f.page));
  // A code outside 0..17 makes ResolutionSize return false, and the width and height already in
  // the record stay. Code 17 is accepted and stores 0 by 0.
  uint32_t w = 0, h = 0;
  if (ResolutionSize(page.Get<uint8_t>(at + 4), standard, &w, &h)) {
    rec.Put<uint32_t>(block + 24, w);
    rec.Put<uint32_t>(block + 28, h);
  }
}

// The first word ends up in the top byte: words 1, 2, 3, 4 give 0x01020304. Bits above the low
// eight of each word are dropped.
uint32_t PackColour(const Span& rec, size_t at) {
  uint32_t packed = 0;
  for (int i = 0; i < 4; ++i) packed = packed << 8 | (rec.Get<uint32_t>(at + 4 * i) & 0xFFu);
  return packed;
}
// Undoes PackColour in the same order: 0x01020304 becomes the words 1, 2, 3, 4, the shifts being
// 24, 16, 8 and 0.
void SplitColour(const Span& rec, size_t at, uint32_t packed) {
  for (int i = 0; i < 4; ++i) rec.Put<uint32_t>(at + 4 * i, (packed >> (24 - 8 * i)) & 0xFFu);
}

// Encode record title (colour1, colour2, rect, show) ↔ page OsdBlock.
constexpr std::pair<size_t, size_t> kTitles[] = {{1496, offsetof(ChannelEncodeEntry, timeOsd)},
                                                 {1440, offsetof(ChannelEncodeEntry, channelOsd)}};
// Encode record picture words ↔ PicturePeriod bytes.
constexpr std::pair<uint16_t, uint8_t> kPicture[] = {{1548, 28}, {1552, 29}, {1556, 30}, {1560, 31}, {1568, 32}, {1564, 33}};
// Legacy config 3 entry ↔ ChannelEncodeEntry: entry offset, page offset, length.
struct EntryField {
  // The same table drives both directions: BuildEncode copies entry to page and MergeEncode page
  // to entry, so a changed row affects load and save together.
  uint16_t entry, page, length;
};
constexpr EntryField kLegacyEntry[] = {{3, 0, 1},     {4, 1, 32},     {36, 36, 216},  {252, 256, 8}, {260, 264, 16},
                                       {276, 280, 1}, {280, 284, 8},  {288, 292, 16}, {304, 308, 1}, {316, 320, 16},
                                       {336, 255, 1}};

// Byte 5 matters beyond display: MergeEncode and MergeCovers take their channel count from it. The
// capability copy lands at byte 24, and ApplyVendorVariant later reads and changes that region of
// the page, leaving the summary itself alone.
void EncodeHeader(ConvertEnv& env, const Span& page) {
  const DeviceSummary& s = env.Summary();
  page.Put<uint8_t>(4, s.deviceType);
  page.Put<uint8_t>(5, s.videoInCount);
  page.Put<uint8_t>(6, s.audioInCount);
  page.Put<uint8_t>(7, s.videoStandard);
  page.Put<int32_t>(8, s.protocolLevel);
  page.CopyFrom(24, CapabilityCopy(s),
                0, sizeof(CapabilitySummary));
}

// Word 36 switches the area on for encoding and word 40 for preview; either one makes it count as
// active.
bool AreaBlended(const Span& rec, size_t area) { return rec.Get<uint32_t>(area + 36) != 0 || rec.Get<uint32_t>(area + 40) != 0; }
void ResetRect(const Span& rec, size_t at) {
  const int32_t r[4] = {1024, 1024, 2048, 2048};
  for (int i = 0; i < 4; ++i) rec.Put<int32_t>(at + 4 * i, r[i]);
}

// Fills one channel of the page from its slice of the 412 record. It also writes to that cached
// record, because rec is a view and unblended areas are reset in place.
void BuildChannelEncode(ConvertEnv& env, const Span& page, const Span& rec, int c) {
  const int standard = env.Summary().videoStandard;
  const size_t slice = kEncodeSlice * static_cast<size_t>(c), entry = ChannelAt(c);
  page.Put<uint32_t>(offsetof(EncodePageRecord, coverAreasValid), 1);
  // The text converter gets raw pointers, so both 32-byte ranges are checked first; if either does
  // not fit, the name is skipped and the rest still converts.
  if (page.Holds(entry + 1, 32) && rec.Holds(slice + 4, 32))
    Utf8ToAnsi(reinterpret_cast<const char*>(rec.data + slice + 4), reinterpret_cast<char*>(page.data + entry + 1), 32, 32);
  // Two groups of three formats: page offsets 36, 60, 84 pair with blocks 40, 108, 176, and 108,
  // 132, 156 with 244, 312, 380.
  for (int j = 0; j < 3; ++j) {
    FormatToPage(page, entry + 36 + 24 * j, rec, slice + 40 + 68 * j, standard);
    FormatToPage(page, entry + 108 + 24 * j, rec, slice + 244 + 68 * j, standard);
  }
  for (const auto& [word, at] : kPicture) page.Put<uint8_t>(entry + 180 + at, static_cast<uint8_t>(rec.Get<uint32_t>(slice + word)));
  page.Put<uint8_t>(entry + 254, static_cast<uint8_t>(rec.Get<uint32_t>(slice + 652)));
  for (const auto& [title, osd] : kTitles) {
    page.Put<uint32_t>(entry + osd, PackColour(rec, slice + title));
    page.Put<uint32_t>(entry + osd + 4, PackColour(rec, slice + title + 16));
    page.CopyFrom(entry + osd + 8, rec, slice + title + 32, 16);
    page.Put<uint8_t>(entry + osd + 24, static_cast<uint8_t>(rec.Get<uint32_t>(slice + title + 48)));
  }
  // Cover areas: an area without any blending is reset in the cache and shows its rectangle only.
  const size_t block = CoverAt(c);
  // The cap matches the room in the slice: 16 areas of 48 bytes from 672 end at 1440, where the
  // channel title begins.
  const uint32_t count = std::min<uint32_t>(rec.Get<uint32_t>(slice + 660), 16);
  uint8_t mask = 0, active = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const size_t area = slice + 672 + 48 * k, to = block + 40 + 52 * k;
    // An unblended area leaves the loop before `active` and the mask are touched, and its colour
    // and flags on the page are not written.
    if (!AreaBlended(rec, area)) {
      ResetRect(rec, area);
      page.CopyFrom(to, rec, area, 16);
      continue;
    }
    ++active;
    page.CopyFrom(to, rec, area, 16);
    page.Put<uint32_t>(to + 16, PackColour(rec, area + 16));
    page.Put<uint8_t>(to + 20, static_cast<uint8_t>(rec.Get<uint32_t>(area + 32)));
    const bool encode = rec.Get<uint32_t>(area + 36) != 0, preview = rec.Get<uint32_t>(area + 40) != 0;
    page.Put<uint8_t>(to + 21, encode);
    page.Put<uint8_t>(to + 22, preview);
    // Bit 1 is encode and bit 0 preview, gathered over all areas of the channel. One area with
    // encode alone and another with preview alone give 3, and a save then hands both flags to each
    // active area.
    mask |= (encode ? 2 : 0) | (preview ? 1 : 0);
  }
  page.Put<uint8_t>(entry + 255, mask);
  page.Put<uint8_t>(block + 36, static_cast<uint8_t>(count));
  page.Put<uint8_t>(block + 37, mask == 0 ? 0 : active);
}

// Writes the page's fields over a slice that MergeMarkedSlices has already filled from the cache,
// so whatever is not written here survives the save.
void MergeChannelEncode(const Span& save, const Span& page, int c, int standard) {
  const size_t slice = kEncodeSlice * static_cast<size_t>(c), entry = ChannelAt(c), block = CoverAt(c);
  if (save.Holds(slice + 4, 32) && page.Holds(entry + 1, 32))
    AnsiToUtf8(reinterpret_cast<const char*>(page.data + entry + 1), 32, reinterpret_cast<char*>(save.data + slice + 4), 32);
  const uint8_t areas = std::min<uint8_t>(page.Get<uint8_t>(block + 36), 16);
  // Limited to `areas` so that the active count cannot exceed the stored area count: 5 active with
  // 3 areas becomes 3.
  const uint8_t active = std::min<uint8_t>(page.Get<uint8_t>(block + 37), areas);
  const uint8_t mask = page.Get<uint8_t>(entry + 255);
  save.Put<uint32_t>(slice + 660, areas);
  for (uint32_t k = 0; k < areas; ++k) {
    const size_t area = slice + 672 + 48 * k, from = block + 40 + 52 * k;
    // Both flags are cleared before the active test. Areas from `active` on therefore end up
    // switched off while their cached rectangle and colour remain.
    save.Put<uint32_t>(area + 36, 0);
    save.Put<uint32_t>(area + 40, 0);
    if (k >= active) continue;
    save.CopyFrom(area, page, from, 16);
    SplitColour(save, area + 16, page.Get<uint32_t>(from + 16));
    save.Put<uint32_t>(area + 32, page.Get<uint8_t>(from + 20));
    save.Put<uint32_t>(area + 36, (mask >> 1) & 1u);
    save.Put<uint32_t>(area + 40, mask & 1u);
  }
  save.Put<uint32_t>(slice + 664, areas);
  save.Put<uint32_t>(slice + 656, mask);
  save.Put<uint32_t>(slice + 652, page.Get<uint8_t>(entry + 254));
  for (int j = 0; j < 3; ++j) {
    FormatFromPage(save, slice + 40 + 68 * j, page, entry + 36 + 24 * j, standard);
    FormatFromPage(save, slice + 244 + 68 * j, page, entry + 108 + 24 * j, standard);
  }
  // The six picture bytes sit at 180 + 28 to 180 + 33 of the page entry and widen to 32-bit words;
  // the table is not in word order for the last two.
  for (const auto& [word, at] : kPicture) save.Put<uint32_t>(slice + word, page.Get<uint8_t>(entry + 180 + at));
  for (const auto& [title, osd] : kTitles) {
    SplitColour(save, slice + title, page.Get<uint32_t>(entry + osd));
    SplitColour(save, slice + title + 16, page.Get<uint32_t>(entry + osd + 4));
    save.CopyFrom(slice + title + 32, page, entry + osd + 8, 16);
    save.Put<uint32_t>(slice + title + 48, page.Get<uint8_t>(entry + osd + 24));
  }
}

// Vendor markers of the vendor text, in the order they are searched (a later find wins):
// variant m for marker m. The seventh contains the second.
constexpr const char* kVendorMarkers[7] = {"TVX-OEM-D1", "TVX-OEM-HB", "TVX-OEM-CX", "TVX-OEM-LT",
                                           "TVX-OEM-FX", "FUNC_DOUBLEBITRATE", "TVX-OEM-HB7"};

// The variant of a vendor text and its converter limits: markers 1, 2 and 7 take the budget
// off and offer 25 fps and "Best" only; marker 1 offers every main resolution to the extra
// streams.
void ApplyVendorVariant(const Span& page, const std::string& vendorText) {
  uint32_t variant = 0;
  // The loop does not stop at the first hit. A text with TVX-OEM-HB7 matches marker 2 and then
  // marker 7, and ends as variant 7.
  for (uint32_t m = 1; m <= 7; ++m)
    if (vendorText.find(kVendorMarkers[m - 1]) != std::string::npos) variant = m;
  if (variant == 0) return;
  page.Put<uint32_t>(offsetof(EncodePageRecord, vendorVariant), variant);
  // Variants 3 to 6 are recorded on the page but change no limits.
  if (variant != 1 && variant != 2 && variant != 7) return;
  page.Put<int32_t>(168, 2147483647);
  // Replaces the all-ones masks that BuildEncode set, so this function has to run after them.
  page.Put<uint32_t>(offsetof(EncodePageRecord, frameRateMask), 1u << 24);
  page.Put<uint32_t>(offsetof(EncodePageRecord, qualityMask), 32);
  // Fills the 32 words at bytes 40 to 167, which end just before the value written at 168. The
  // source, word 28, lies in the capability copy, so EncodeHeader must have run.
  if (variant == 1)
    for (size_t word = 0; word < 32; ++word) page.Put<uint32_t>(40 + 4 * word, page.Get<uint32_t>(28));
}

// Returns the number of a config command whose data is not cached yet, or 0 when done. The checks
// come before the test for an empty page, so a call with an empty page only reports what is still
// needed.
int32_t BuildEncode(ConvertEnv& env, const Span& page, int32_t c) {
  for (int32_t need : {201, 205, 209})
    if (!env.Record(need)) return need;
  const bool perChannel = env.cache.PerChannelMode();
  const int32_t config = perChannel ? 412 : 3;
  const Span rec = env.Record(config);
  if (!rec) return config;
  // The 412 record may exist while this channel's slice has not been loaded, so the slice is
  // checked separately. A channel out of range also returns 412, which keeps it from being used as
  // an offset.
  if (perChannel && (c < 0 || c >= kMaxChannels || !env.cache.ChannelLoaded(412, c))) return 412;
  if (!page) return 0;
  const DeviceSummary& s = env.Summary();
  EncodeHeader(env, page);
  // One bit per audio input: 2 inputs give 3. The case of 32 or more is split off because shifting
  // a 32-bit value by 32 is undefined.
  page.Put<uint32_t>(12, s.audioInCount >= 32 ? 0xFFFFFFFFu : (1u << s.audioInCount) - 1);
  const Span functions = env.Record(209);
  // Bytes 92 and 96 are words 23 and 24 of the function record; bit 0 of the latter picks the
  // branch below.
  const uint32_t entry23 = functions.Get<uint32_t>(92), layout = functions.Get<uint32_t>(96) & 1u;
  const uint32_t flags = s.capabilitySummary.encodeCapFlags;
  page.Put<uint16_t>(18, static_cast<uint16_t>(layout));
  if (layout == 0) {
    // The stream bits only: a snapshot-capable device (bit 4) keeps its extra streams.
    if ((flags & 0xFu) == 3)
      page.Put<uint8_t>(17, 1);
    else if ((flags & 0xFu) == 7)
      page.Put<uint8_t>(17, 2);
    // Bit 0 has priority over bit 1: 1 and 3 give 1, 2 gives 2, and 4 gives 0.
    page.Put<uint8_t>(16, (entry23 & 1u) != 0 ? 1 : static_cast<uint8_t>(entry23 & 2u));
  } else {
    page.Put<uint8_t>(17, 1);
    page.Put<uint8_t>(16, 0);
  }
  // Start with everything allowed; ApplyVendorVariant below may narrow both masks.
  page.Put<uint32_t>(offsetof(EncodePageRecord, frameRateMask), 0xFFFFFFFFu);
  page.Put<uint32_t>(offsetof(EncodePageRecord, qualityMask), 0xFFFFFFFFu);
  const Span vendor = env.Record(205);
  // strnlen bounds the text by the record size, so a record without a terminating zero is not read
  // past its end.
  const std::string vendorText(reinterpret_cast<const char*>(vendor.data), strnlen(reinterpret_cast<const char*>(vendor.data), vendor.size));
  ApplyVendorVariant(page, vendorText);

  if (perChannel) {
    BuildChannelEncode(env, page, rec, c);
    return 0;
  }
  // Legacy mode fills all channels in one go from 340-byte entries and does not use `c`.
  for (int ch = 0; ch < std::min<int>(s.videoInCount, kMaxChannels); ++ch)
    for (const EntryField& f : kLegacyEntry) page.CopyFrom(ChannelAt(ch) + f.page, rec, 340u * ch + f.entry, f.length);
  for (int ch = 0; ch < std::min<int>(s.videoInCount, kMaxChannels); ++ch)
    page.Put<uint8_t>(ChannelAt(ch) + 254, rec.Get<uint8_t>(340u * ch + 337));
  return 0;
}

// Config 3 is saved as a whole record, marks ignored. Otherwise the save goes slice by slice to
// 412 for the marked channels, and null marks leave `save` unwritten.
void MergeEncode(ConvertEnv& env, int32_t config, const Span& save, const Span& page, const uint32_t* marks) {
  const int channels = std::min<int>(page.Get<uint8_t>(5), kMaxChannels);
  const Span cached = env.Record(config);
  if (config == 3) {
    save.CopyFrom(0, cached, 0, save.size);
    for (int c = 0; c < channels; ++c) {
      const size_t at = 340u * c;
      for (const EntryField& f : kLegacyEntry) save.CopyFrom(at + f.entry, page, ChannelAt(c) + f.page, f.length);
      // Byte 39 is byte 3 of the first format, and 111, 135 and 159 are byte 3 of the three
      // formats at 108, 132 and 156. Reading it back from `save` needs the field loop above to
      // have run, so that the page's value is spread and not the cached one.
      for (size_t extra : {111, 135, 159}) save.Put<uint8_t>(at + extra, save.Get<uint8_t>(at + 39));
    }
    return;
  }
  const int standard = env.Summary().videoStandard;
  MergeMarkedSlices(env, 412, save, kEncodeSlice, marks, channels,
                    [&](int c, size_t) { MergeChannelEncode(save, page, c, standard); });
}

// --- cover areas (config 17) ---

int32_t BuildCovers(ConvertEnv& env, const Span& page) {
  // Config 17 holds all channels in the page's own block layout, which is why whole blocks can be
  // copied and no channel is passed in.
  const Span rec = env.Record(17);
  if (!rec) return 17;
  if (!page) return 0;
  const DeviceSummary& s = env.Summary();
  EncodeHeader(env, page);
  page.Put<uint32_t>(offsetof(EncodePageRecord, coverAreasValid), 1);
  for (int c = 0; c < std::min<int>(s.videoInCount, kMaxChannels); ++c) {
    const size_t at = kCoverBlock * c;
    // Here the mask comes from area 0 alone: encode on and preview off there give 2, whatever the
    // later areas hold.
    const uint8_t mask = (rec.Get<uint8_t>(at + 40 + 21) != 0 ? 2 : 0) | (rec.Get<uint8_t>(at + 40 + 22) != 0 ? 1 : 0);
    uint8_t active = 0;
    for (int k = 0; k < std::min<int>(rec.Get<uint8_t>(at + 36), 16); ++k) {
      const size_t area = at + 40 + 52 * k;
      if (rec.Get<uint8_t>(area + 21) == 0 && rec.Get<uint8_t>(area + 22) == 0)
        ResetRect(rec, area);
      else
        ++active;
    }
    // The count goes into the cached block before the copy so that the page receives it too.
    rec.Put<uint8_t>(at + 37, active);
    page.CopyFrom(CoverAt(c), rec, at, kCoverBlock);
    page.Put<uint8_t>(ChannelAt(c) + 255, mask);
    // With a zero mask the page shows no active areas; the cached count is left as it was set
    // above.
    if (mask == 0) page.Put<uint8_t>(CoverAt(c) + 37, 0);
  }
  return 0;
}

// Starts from the whole cached record, so channels past the page's count keep their settings.
void MergeCovers(ConvertEnv& env, const Span& save, const Span& page) {
  save.CopyFrom(0, env.Record(17), 0, save.size);
  for (int c = 0; c < std::min<int>(page.Get<uint8_t>(5), kMaxChannels); ++c) {
    const size_t at = kCoverBlock * c, block = CoverAt(c);
    const uint8_t areas = std::min<uint8_t>(page.Get<uint8_t>(block + 36), 16);
    const uint8_t active = page.Get<uint8_t>(block + 37), mask = page.Get<uint8_t>(ChannelAt(c) + 255);
    save.Put<uint8_t>(at + 36, areas);
    for (int k = 0; k < areas; ++k) {
      const size_t area = at + 40 + 52 * k, from = block + 40 + 52 * k;
      save.Put<uint8_t>(area + 21, 0);
      save.Put<uint8_t>(area + 22, 0);
      // Widened to 64 bits because the difference of two 32-bit coordinates can exceed 32 bits, as
      // with 2147483647 minus -1. Rectangles of 80 units or less are skipped: 10 by 8 is dropped,
      // 9 by 9 kept. A skipped area keeps its cached rectangle with both flags off.
      const int64_t w = int64_t{page.Get<int32_t>(from + 8)} - page.Get<int32_t>(from);
      const int64_t h = int64_t{page.Get<int32_t>(from + 12)} - page.Get<int32_t>(from + 4);
      // An inverted rectangle is no area, whatever its product.
      if (k >= active || w <= 0 || h <= 0 || w * h <= 80) continue;
      // 21 bytes are the rectangle (16), the packed colour (4) and byte 20. The copy stops right
      // before the two flags, which come from the channel mask instead.
      save.CopyFrom(area, page, from, 21);
      save.Put<uint8_t>(area + 21, (mask >> 1) & 1u);
      save.Put<uint8_t>(area + 22, mask & 1u);
    }
    save.Put<uint8_t>(at + 37, areas);
  }
}

// --- recording schedule (config 5 / 411) ---

constexpr size_t kPlanBlocks = 2060, kPlanBlock = 1516;

// Same contract as BuildEncode: a config number when data is needed, 0 when done or when the page
// is empty.
int32_t BuildPlan(ConvertEnv& env, const Span& page, int32_t c) {
  const Span functions = env.Record(209);
  const bool perChannel = env.cache.PerChannelMode();
  const int32_t config = perChannel ? 411 : 5;
  const Span rec = env.Record(config);
  if (!rec) return config;
  if (perChannel && (c < 0 || c >= kMaxChannels || !env.cache.ChannelLoaded(411, c))) return 411;
  if (!page) return 0;
  const DeviceSummary& s = env.Summary();
  page.Put<uint8_t>(4, s.deviceType);
  page.Put<uint8_t>(5, s.videoInCount);
  page.Put<int32_t>(8, s.protocolLevel);
  // Set when capability bit 4 is present and the protocol level is at least 5; with level 4 it
  // stays 0 even if the bit is set.
  page.Put<uint8_t>(6, ((s.capabilitySummary.encodeCapFlags >> 4) & 1u) != 0 && s.protocolLevel > 4 ? 1 : 0);
  // 2048 bytes from offset 12 end at 2060, exactly where the channel blocks start.
  page.CopyFrom(12, functions, 0, 2048);
  // The record packs 42 sections of 28 bytes, the page spaces them 36 apart, so the 8 bytes
  // between them are not touched. The last one ends at 12 + 36 * 41 + 28 = 1516, the block size.
  auto sections = [&](int ch, size_t entry) {
    for (size_t n = 0; n < 42; ++n) page.CopyFrom(kPlanBlocks + kPlanBlock * ch + 12 + 36 * n, rec, entry + 4 + 28 * n, 28);
  };
  if (perChannel) {
    // A valid slot beyond the device's video inputs gets the header but no schedule, and still
    // counts as done.
    if (c >= s.videoInCount) return 0;
    // Per-channel entries take 1192 bytes because the three switches after the sections are 32-bit
    // words at 1180, 1184 and 1188. The legacy entry has 1184 bytes and keeps two single-byte
    // switches at 1180 and 1181.
    const size_t entry = 1192u * c, block = kPlanBlocks + kPlanBlock * c;
    for (int b = 0; b < 3; ++b) page.Put<uint8_t>(block + b, static_cast<uint8_t>(rec.Get<uint32_t>(entry + 1180 + 4 * b)));
    sections(c, entry);
    return 0;
  }
  for (int ch = 0; ch < std::min<int>(s.videoInCount, kMaxChannels); ++ch) {
    const size_t entry = 1184u * ch, block = kPlanBlocks + kPlanBlock * ch;
    page.Put<uint8_t>(block, rec.Get<uint8_t>(entry + 1180));
    page.Put<uint8_t>(block + 1, rec.Get<uint8_t>(entry + 1181));
    sections(ch, entry);
  }
  return 0;
}

// Uses the section mapping of BuildPlan in reverse. The first 4 bytes of each entry are not
// written and stay as cached.
void MergePlan(ConvertEnv& env, int32_t config, const Span& save, const Span& page, const uint32_t* marks) {
  const int channels = std::min<int>(page.Get<uint8_t>(5), kMaxChannels);
  const Span cached = env.Record(config);
  auto sections = [&](int ch, size_t entry) {
    for (size_t n = 0; n < 42; ++n) save.CopyFrom(entry + 4 + 28 * n, page, kPlanBlocks + kPlanBlock * ch + 12 + 36 * n, 28);
  };
  if (config == 5) {
    save.CopyFrom(0, cached, 0, save.size);
    for (int c = 0; c < channels; ++c) {
      const size_t entry = 1184u * c, block = kPlanBlocks + kPlanBlock * c;
      save.Put<uint8_t>(entry + 1180, page.Get<uint8_t>(block));
      save.Put<uint8_t>(entry + 1181, page.Get<uint8_t>(block + 1));
      sections(c, entry);
    }
    return;
  }
  // MergeMarkedSlices passes the slice offset, which is the entry offset here because the slice
  // size is 1192.
  MergeMarkedSlices(env, 411, save, 1192, marks, channels, [&](int c, size_t entry) {
    const size_t block = kPlanBlocks + kPlanBlock * c;
    for (int b = 0; b < 3; ++b) save.Put<uint32_t>(entry + 1180 + 4 * b, page.Get<uint8_t>(block + b));
    sections(c, entry);
  });
}

// --- watermarks (config 20 / 408) ---

int32_t BuildWaterMark(ConvertEnv& env, const Span& page, int32_t c) {
  const bool perChannel = env.cache.PerChannelMode();
  const int32_t config = perChannel ? 408 : 20;
  const Span rec = env.Record(config);
  if (!rec) return config;
  if (perChannel && (c < 0 || c >= kMaxChannels || !env.cache.ChannelLoaded(408, c))) return 408;
  if (!page) return 0;
  if (perChannel) {
    // Copies 140 bytes and skips the leading word of the slice, which MergeWaterMark sets itself.
    page.CopyFrom(kWaterMarks + kWaterMark * c + 4, rec, 4112u * c + 4, 12 + 128);
    return 0;
  }
  for (int ch = 0; ch < std::min<int>(env.Summary().videoInCount, 16); ++ch)
    page.CopyFrom(kWaterMarks + kWaterMark * ch, rec, kWaterMark * ch, kWaterMark);
  return 0;
}

// The build fills at most 16 legacy channels; the per-channel save keeps the fields no page edits.
void MergeWaterMark(ConvertEnv& env, int32_t config, const Span& save, const Span& page, const uint32_t* marks) {
  const int channels = std::min<int>(page.Get<uint8_t>(5), kMaxChannels);
  const Span cached = env.Record(config);
  if (config == 20) {
    save.CopyFrom(0, cached, 0, save.size);
    for (int c = 0; c < std::min(channels, 16); ++c) save.CopyFrom(kWaterMark * c, page, kWaterMarks + kWaterMark * c, kWaterMark);
    return;
  }
  MergeMarkedSlices(env, 408, save, 4112, marks, channels, [&](int c, size_t slice) {
    // The slice starts with the channel number counted from 1, so channel index 0 stores 1.
    save.Put<uint32_t>(slice, static_cast<uint32_t>(c + 1));
    save.CopyFrom(slice + 4, page, kWaterMarks + kWaterMark * c + 4, 12 + 128);
  });
}


// --- snapshots (config 13 with 206 / 412 with 406) ---

constexpr int32_t kQualityTable[7] = {0, 10, 30, 50, 60, 80, 100};
// With 32 channels the entries run from 640 to 2432 and the capability blocks from 2436 to 13444,
// the size VideoPageSize gives for page 60.
constexpr size_t kSnapEntries = 640, kSnapEntry = 56, kSnapCaps = 2436, kSnapCap = 344, kSnapInfo = 5272;

// Level index to the percentage the page shows (out of range: kept).
int32_t LevelToPercent(int32_t level) { return level >= 0 && level <= 6 ? kQualityTable[level] : level; }
// Percentage back to its level 1..6 (no level has it: kept).
int32_t PercentToLevel(int32_t percent) {
  // Level 0 is not searched, but 0 still comes back as 0 through the fallback. 60 gives 4, and 45
  // gives 45.
  for (int32_t level = 1; level <= 6; ++level)
    if (kQualityTable[level] == percent) return level;
  return percent;
}

// Packs the numbers of the set bits without gaps and returns how many there are: mask 2 writes a
// single 1 and returns 1, mask 3 writes 0, 1 and returns 2.
int32_t SnapTypeList(const Span& page, size_t at, uint32_t mask) {
  int32_t n = 0;
  if (mask & 1u) page.Put<uint8_t>(at + n++, 0);
  if (mask & 2u) page.Put<uint8_t>(at + n++, 1);
  return n;
}

int32_t BuildSnap(ConvertEnv& env, const Span& page, int32_t c) {
  const bool perChannel = env.cache.PerChannelMode();
  // Both lists must have the same length, or the conditional in the loop would yield a pointer
  // that cannot be iterated.
  static constexpr int32_t kChannelNeeds[] = {412, 406}, kLegacyNeeds[] = {13, 206};
  for (int32_t need : perChannel ? kChannelNeeds : kLegacyNeeds) {
    if (!env.Record(need)) return need;
    if (perChannel && (c < 0 || c >= kMaxChannels || !env.cache.ChannelLoaded(need, c))) return need;
  }
  if (!page) return 0;
  const DeviceSummary& s = env.Summary();
  page.Put<uint8_t>(4, s.deviceType);
  page.Put<uint8_t>(5, s.alarmOutCount);
  page.Put<uint8_t>(6, s.alarmInCount);
  // The video count is at byte 7 on this page, where byte 5 holds the alarm outputs; MergeSnap
  // reads it from there.
  page.Put<uint8_t>(7, s.videoInCount);
  page.CopyFrom(8, CapabilityCopy(s), 0, sizeof(CapabilitySummary));
  if (!perChannel) {
    const Span snaps = env.Record(13), caps = env.Record(206);
    for (int ch = 0; ch < std::min<int>(s.videoInCount, 16); ++ch) {
      page.CopyFrom(kSnapEntries + kSnapEntry * ch, snaps, kSnapEntry * ch, kSnapEntry);
      page.CopyFrom(kSnapCaps + kSnapCap * ch, caps, 4 + kSnapCap * ch, kSnapCap);
    }
    return 0;
  }
  const Span encode = env.Record(412), info = env.Record(406);
  const size_t slice = kEncodeSlice * c, entry = kSnapEntries + kSnapEntry * c;
  // Word 512 is the last word of the first 68-byte block at 448. The page has one such value for
  // both blocks.
  page.Put<uint8_t>(entry + 4, static_cast<uint8_t>(encode.Get<uint32_t>(slice + 512)));
  for (int m = 0; m < 2; ++m) {
    const size_t format = entry + 8 + 24 * m;
    FormatToPage(page, format, encode, slice + 448 + 68 * m, s.videoStandard);
    // FormatToPage has just put the level from word 48 into byte 5, so this conversion must follow
    // it: level 4 becomes 60.
    page.Put<uint8_t>(format + 5, static_cast<uint8_t>(LevelToPercent(page.Get<uint8_t>(format + 5))));
  }
  const size_t cap = kSnapCaps + kSnapCap * c, from = kSnapInfo * c;
  page.Put<uint32_t>(cap, info.Get<uint32_t>(from));
  uint32_t resolutions = 0;
  const uint32_t resolutionCount = std::min<uint32_t>(info.Get<uint32_t>(from + 4), 256);
  // Each listed resolution number sets its bit modulo 32, so 3 and 35 share bit 3. The cap of 256
  // numbers ends the read at 1032, where the rate count is stored.
  for (uint32_t u = 0; u < resolutionCount; ++u) resolutions |= 1u << (info.Get<uint32_t>(from + 8 + 4 * u) % 32);
  page.Put<uint32_t>(cap + 4, resolutions);
  // Clamped as signed, so a negative count gives an empty list. 128 rates fill bytes 12 to 139 and
  // stop right before the type count at 140.
  const int32_t rates = std::clamp<int32_t>(info.Get<int32_t>(from + 1032), 0, 128);
  page.Put<int32_t>(cap + 8, rates);
  for (int32_t u = 0; u < rates; ++u) page.Put<uint8_t>(cap + 12 + u, static_cast<uint8_t>(info.Get<uint32_t>(from + 1036 + 4 * u)));
  page.Put<int32_t>(cap + 140, SnapTypeList(page, cap + 144, info.Get<uint32_t>(from + 5264)));
  page.Put<int32_t>(cap + 160, SnapTypeList(page, cap + 164, info.Get<uint32_t>(from + 5268)));
  const int32_t qualities = std::clamp<int32_t>(info.Get<int32_t>(from + 5132), 0, 32);
  page.Put<int32_t>(cap + 180, qualities);
  for (int32_t u = 0; u < qualities; ++u) {
    const auto level = static_cast<int8_t>(info.Get<uint32_t>(from + 5136 + 4 * u));
    page.Put<uint8_t>(cap + 184 + u, static_cast<uint8_t>(LevelToPercent(level)));
  }
  return 0;
}

// The per-channel save goes to the same 412 record as the encode page but writes just the two
// format blocks from 448, so the other encode settings go back as cached.
void MergeSnap(ConvertEnv& env, int32_t config, const Span& save, const Span& page, const uint32_t* marks) {
  const int channels = std::min<int>(page.Get<uint8_t>(7), kMaxChannels);
  const Span cached = env.Record(config);
  if (config == 13) {
    save.CopyFrom(0, cached, 0, save.size);
    for (int c = 0; c < std::min(channels, 16); ++c) save.CopyFrom(kSnapEntry * c, page, kSnapEntries + kSnapEntry * c, kSnapEntry);
    return;
  }
  const int standard = env.Summary().videoStandard;
  MergeMarkedSlices(env, 412, save, kEncodeSlice, marks, channels, [&](int c, size_t slice) {
    const size_t entry = kSnapEntries + kSnapEntry * c;
    save.Put<uint32_t>(slice + 512, page.Get<uint8_t>(entry + 4));
    // Word 580 is the second block's counterpart of word 512; both receive the page's single
    // value.
    save.Put<uint32_t>(slice + 580, page.Get<uint8_t>(entry + 4));
    for (int m = 0; m < 2; ++m) {
      const size_t block = slice + 448 + 68 * m;
      FormatFromPage(save, block, page, entry + 8 + 24 * m, standard);
      // FormatFromPage has stored the percentage in word 48, so this line must come after it to
      // put the level back: 60 becomes 4.
      save.Put<uint32_t>(block + 48, static_cast<uint32_t>(PercentToLevel(page.Get<uint8_t>(entry + 8 + 24 * m + 5))));
    }
  });
}

}  // namespace

// Returns false and leaves both outputs alone for a code outside 0..17. A nonzero standard selects
// the NTSC heights: code 0 is 704 by 576 with standard 0 and 704 by 480 otherwise, while code 6 is
// 320 by 240 in both cases.
bool ResolutionSize(int code, int videoStandard, uint32_t* width, uint32_t* height) {
  if (code < 0 || code > 17) return false;
  *width = kWidths[code];
  *height = (videoStandard != 0 && code < 5) ? kNtscHeights[code] : kPalHeights[code];
  return true;
}

// Pages 19, 21 and 62 share one record type, each builder filling its own part of it.
size_t VideoPageSize(int32_t pageCommand) {
  switch (pageCommand) {
    case 19: case 21: case 62: return sizeof(EncodePageRecord);
    case 22: return 63248;
    case 60: return 13444;
    default: return 0;
  }
}

// A page number not listed returns 0, the same answer as a finished build, so callers cannot tell
// the two apart by the result.
int32_t BuildVideoPage(ConvertEnv& env, int32_t pageCommand, const Span& page, int32_t channel) {
  switch (pageCommand) {
    case 19: return BuildEncode(env, page, channel);
    case 21: return BuildCovers(env, page);
    case 22: return BuildPlan(env, page, channel);
    case 62: return BuildWaterMark(env, page, channel);
    case 60: return BuildSnap(env, page, channel);
    default: return 0;
  }
}

void MergeVideoPage(ConvertEnv& env, int32_t config, const Span& save, int32_t pageCommand, const Span& page,
                    const uint32_t* marks) {
  switch (pageCommand) {
    case 19: MergeEncode(env, config, save, page, marks); return;
    // MergeCovers takes no config or marks, since it works on the whole config 17 record.
    case 21: MergeCovers(env, save, page); return;
    case 22: MergePlan(env, config, save, page, marks); return;
    case 62: MergeWaterMark(env, config, save, page, marks); return;
    case 60: MergeSnap(env, config, save, page, marks); return;
    default: return;
  }
}

}  // namespace tavix::paramdesk
