// Page records assembled field by field: identity, general, daylight saving, storage,
// network, DDNS, FTP, serial and PTZ lines, manual control, maintenance and accounts.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/paramdesk/model/ConvertPages.h"

namespace tavix::paramdesk {

using bytes::Span;

namespace {

// Copied by BuildVersion together with its terminating NUL: sizeof gives 18 bytes, 17 characters
// and the NUL.
constexpr char kManufacturer[] = "Zenthe Technology";

// The storage save reads its channel count back from byte 5 of the page, so this layout and
// MergeSpecialPage must stay in step.
void HeaderTypeCounts(const DeviceSummary& s, const Span& page) {
  page.Put<uint8_t>(4, s.deviceType);
  page.Put<uint8_t>(5, s.videoInCount);
  page.Put<int32_t>(8, s.protocolLevel);
}

// Header of the manual-control records (page commands 49..56).
void HeaderManual(const DeviceSummary& s, const Span& page) {
  // MergeManual takes its loop limits from bytes 9, 10 and 11 of the page, not from the summary,
  // so moving a count here changes what a save writes.
  page.Put<int32_t>(4, s.protocolLevel);
  page.Put<uint8_t>(8, s.deviceType);
  page.Put<uint8_t>(9, s.videoInCount);
  page.Put<uint8_t>(10, s.alarmOutCount);
  page.Put<uint8_t>(11, s.alarmInCount);
}

// The lower bound is applied first, then the upper: with 2000 and 2037, 1999 becomes 2000 and 2050
// becomes 2037.
int32_t Clamp(int32_t value, int32_t low, int32_t high) { return std::min(std::max(value, low), high); }

// A text field of a record copied into a page field (cut at a character, NUL kept).
void TextInto(const Span& to, size_t toOffset, size_t toLength, const Span& from, size_t fromOffset,
              size_t fromLength) {
  // The copy below works on bare pointers, outside Span's own limits, so both fields must fit
  // entirely. If either does not, the target keeps what it held; CopyFrom would instead shorten
  // the copy.
  if (!to.Holds(toOffset, toLength) || !from.Holds(fromOffset, fromLength)) return;
  Utf8ToAnsi(reinterpret_cast<const char*>(from.data + fromOffset),
             reinterpret_cast<char*>(to.data + toOffset), fromLength, toLength);
}

// --- identity and general ---

int32_t BuildVersion(ConvertEnv& env, const Span& page) {
  // Record 201 is the one this page insists on, and it is checked before the page so that a null
  // page still reports it as missing.
  const Span info = env.Record(201);
  if (!info) return 201;
  if (!page) return 0;
  // Not insisted on: if this span is empty, the Gets below give 0 and the CopyFroms leave the page
  // as it was.
  const Span sys = env.Record(1);
  const DeviceSummary& s = env.Summary();
  page.Put<uint32_t>(0, sys.Get<uint32_t>(0));
  page.CopyFrom(4, sys, 100, 48);
  page.Put<uint8_t>(52, s.deviceType);
  page.CopyFrom(53, sys, 149, 32);
  // Span wants a mutable pointer, hence the const_cast; the array is only read here.
  page.CopyFrom(85, Span{reinterpret_cast<uint8_t*>(const_cast<char*>(kManufacturer)), sizeof kManufacturer}, 0,
                sizeof kManufacturer);
  page.Put<uint8_t>(133, s.videoInCount);
  // Device type 16 shows 2 and other types 1; the same number goes to bytes 134 and 136.
  const uint8_t outs = s.deviceType == 16 ? 2 : 1;
  page.Put<uint8_t>(134, outs);
  page.Put<uint8_t>(136, outs);
  page.Put<uint8_t>(135, s.audioInCount);
  page.Put<uint8_t>(137, s.alarmInCount);
  page.Put<uint8_t>(138, s.alarmOutCount);
  // Pairs of page offset and config 1 offset: {139, 183} puts the record's byte 183 into page byte
  // 139. Page byte 143 is left out because it comes from the summary.
  static constexpr std::pair<uint8_t, uint8_t> kBytes[] = {{139, 183}, {140, 184}, {149, 185}, {141, 194}, {142, 195},
                                                           {144, 189}, {147, 190}, {145, 191}, {146, 192}, {148, 193},
                                                           {150, 197}};
  for (const auto& [to, from] : kBytes) page.Put<uint8_t>(to, sys.Get<uint8_t>(from));
  page.Put<uint8_t>(143, s.netPortCount);
  page.CopyFrom(152, info, 0, sizeof(VersionInfoRecord));
  return 0;
}

// GeneralPageRecord offset ← SystemAttrRecord offset, the fields a save writes back.
constexpr std::pair<uint8_t, uint8_t> kGeneralBytes[] = {
    {36, 200}, {37, 205}, {38, 206}, {39, 207}, {40, 208}, {41, 198}, {42, 199}, {46, 204}};

// Never asks for a fetch: with config 1 absent, the fields taken from it read as 0.
int32_t BuildGeneral(ConvertEnv& env, const Span& page) {
  if (!page) return 0;
  const Span sys = env.Record(1);
  const DeviceSummary& s = env.Summary();
  page.Put<uint8_t>(4, s.deviceType);
  // The first number of a pair is the page offset. MergeGeneral walks the same table with the
  // names swapped, so a pair added there is both shown and saved.
  for (const auto& [to, from] : kGeneralBytes) page.Put<uint8_t>(to, sys.Get<uint8_t>(from));
  // Sixteen bits wide, so it cannot sit in the byte table; MergeGeneral repeats it by hand.
  page.Put<uint16_t>(44, sys.Get<uint16_t>(202));
  page.CopyFrom(52, CapabilityCopy(s),
                0, sizeof(CapabilitySummary));
  return 0;
}

// Lays the whole config 1 record down first and the edited fields over it. In the other order the
// copy would wipe out the edits, and without it fields the page does not show would be saved as
// zero.
void MergeGeneral(ConvertEnv& env, const Span& save, const Span& page) {
  save.CopyFrom(0, env.Record(1), 0, sizeof(SystemAttrRecord));
  for (const auto& [from, to] : kGeneralBytes) save.Put<uint8_t>(to, page.Get<uint8_t>(from));
  save.Put<uint16_t>(202, page.Get<uint16_t>(44));
}

// Forces the leading number of dstStart and dstEnd into 2000..2037 in the record's own span,
// before the page is looked at. The correction therefore happens on a check with a null page too,
// and the page copy picks it up.
int32_t BuildDst(ConvertEnv& env, const Span& page) {
  const Span dst = env.Record(33);
  if (!dst) return 33;
  for (size_t at : {offsetof(DstRecord, dstStart), offsetof(DstRecord, dstEnd)})
    dst.Put<int32_t>(at, Clamp(dst.Get<int32_t>(at), 2000, 2037));
  if (page) page.CopyFrom(offsetof(GeneralPageRecord, dstRule), dst, 0, sizeof(DstRecord));
  return 0;
}

// --- small device-state pages ---

int32_t BuildStorage(ConvertEnv& env, const Span& page) {
  // The plan is one 396-byte block per channel, copied unchanged to page offset 50576 onwards:
  // channel 2 goes from 792 to 51368. MergeSpecialPage reverses this for page command 23.
  const Span plan = env.Record(31);
  if (!plan) return 31;
  if (!page) return 0;
  const DeviceSummary& s = env.Summary();
  HeaderTypeCounts(s, page);
  // Blocks beyond the device's channel count are not written, so the page buffer keeps what it had
  // there.
  const int n = std::min<int>(s.videoInCount, kMaxChannels);
  for (int i = 0; i < n; ++i) page.CopyFrom(50576 + 396u * i, plan, 396u * i, 396);
  return 0;
}

// Works in two passes over the command: the first finds the record and returns its number if it is
// missing, the second fills the page. Keeping the null-page test between them lets a check without
// a buffer still report what to fetch.
int32_t BuildManual(ConvertEnv& env, int32_t pageCommand, const Span& page) {
  const DeviceSummary& s = env.Summary();
  Span record;
  switch (pageCommand) {
    case 49:
      // With no outputs the && stops before the record is asked for. The span then stays empty,
      // which does no harm because the copy loop below also runs zero times. Commands 51 and 56
      // follow the same pattern.
      if (s.alarmOutCount > 0 && !(record = env.Record(102))) return 102;
      break;
    case 50:
      if (!(record = env.Record(207))) return 207;
      break;
    case 51:
      if (s.alarmInCount > 0 && !(record = env.Record(103))) return 103;
      break;
    case 53:
      if (!(record = env.Record(109))) return 109;
      break;
    case 56:
      if (s.videoInCount > 0 && !(record = env.Record(104))) return 104;
      break;
    default:
      // Other commands leave before the header is written, so the page is untouched.
      return 0;
  }
  if (!page) return 0;
  HeaderManual(s, page);
  switch (pageCommand) {
    case 49:
      // Record entries are 4 bytes with the value in the second half; the page packs the values as
      // plain words. Entry 3 goes from record byte 14 to page byte 58.
      for (int i = 0; i < std::min<int>(s.alarmOutCount, 8); ++i)
        page.Put<uint16_t>(52 + 2 * i, record.Get<uint16_t>(2 + 4 * i));
      break;
    case 50:
      // The third number lands at page offset 100, where MergeManual reads it as the number of
      // outputs to save.
      for (int i = 0; i < 3; ++i) page.Put<uint32_t>(92 + 4 * i, record.Get<uint32_t>(4 * i));
      break;
    case 51:
      for (int i = 0; i < std::min<int>(s.alarmInCount, 32); ++i)
        page.Put<uint16_t>(160 + 2 * i, record.Get<uint16_t>(2 + 4 * i));
      break;
    case 53:
      // Same idea as command 49, but the entries of this record are 32 bytes apart: entry 1 is
      // read at byte 34 and shown at page byte 74.
      for (int j = 0; j < std::min<int>(s.alarmOutCount, 8); ++j)
        page.Put<uint16_t>(72 + 2 * j, record.Get<uint16_t>(2 + 32 * j));
      break;
    case 56:
      for (int i = 0; i < std::min<int>(s.videoInCount, 32); ++i) page.Put<uint8_t>(16 + i, record.Get<uint8_t>(i));
      break;
  }
  return 0;
}

// Counts come from the page as the build left them. The save buffer starts zeroed, so an entry
// skipped here goes out as zero, except for command 53, which starts from the record.
void MergeManual(ConvertEnv& env, int32_t pageCommand, const Span& save, const Span& page) {
  switch (pageCommand) {
    case 49:
      for (uint16_t i = 0; i < 8; ++i) {
        // The index is written for each of the 8 entries, even those beyond the output count; only
        // the value depends on the count.
        save.Put<uint16_t>(4 * i, i);
        if (i < page.Get<uint8_t>(10)) save.Put<uint16_t>(4 * i + 2, page.Get<uint16_t>(52 + 2 * i));
      }
      break;
    case 50: {
      // Not limited itself; the loop's bound of 8 keeps a larger number from reading further.
      const uint32_t outs = page.Get<uint32_t>(100);
      for (uint16_t i = 0; i < 8; ++i) {
        save.Put<uint16_t>(4 * i, i);
        if (i < outs) save.Put<uint16_t>(4 * i + 2, page.Get<uint16_t>(140 + 2 * i));
      }
      break;
    }
    case 51:
      // Unlike the outputs, inputs beyond the count get no index either; their entries stay zero.
      for (uint16_t i = 0; i < std::min<int>(page.Get<uint8_t>(11), 32); ++i) {
        save.Put<uint16_t>(4 * i, i);
        save.Put<uint16_t>(4 * i + 2, page.Get<uint16_t>(160 + 2 * i));
      }
      break;
    case 53:
      // An output's entry holds more than its mode: the rest goes back as read.
      save.CopyFrom(0, env.Record(109), 0, save.size);
      for (uint16_t i = 0; i < 8; ++i) {
        // Rewrites the entry's number over the copied record; for outputs beyond the count, the
        // value just copied at byte 2 remains.
        save.Put<uint16_t>(32 * i, i);
        if (i < page.Get<uint8_t>(10)) save.Put<uint16_t>(32 * i + 2, page.Get<uint16_t>(72 + 2 * i));
      }
      break;
    case 56:
      for (int i = 0; i < std::min<int>(page.Get<uint8_t>(9), 32); ++i) save.Put<uint8_t>(i, page.Get<uint8_t>(16 + i));
      break;
  }
}

// --- network ---

bool NamedByDvrId(uint8_t deviceType) { return deviceType >= 21 && deviceType <= 24; }

// Needs config 2, and for device types 21 to 24 also config 74, which supplies the name. From page
// offset 272 on, the fields sit 56 bytes later than in the record; the port entries sit 55 later.
int32_t BuildNetwork(ConvertEnv& env, const Span& page) {
  const Span net = env.Record(2);
  if (!net) return 2;
  const DeviceSummary& s = env.Summary();
  const Span dvrId = env.Record(74);
  // Record 74 is looked up for any type but its absence matters only here; other types take the
  // name from config 2.
  if (NamedByDvrId(s.deviceType) && !dvrId) return 74;
  if (!page) return 0;
  page.Put<int32_t>(4, s.protocolLevel);
  page.Put<uint8_t>(8, s.deviceType);
  page.Put<uint8_t>(86, s.netPortCount);
  page.CopyFrom(74, net, 20, 12);
  if (NamedByDvrId(s.deviceType))
    page.CopyFrom(9, dvrId, 0, 64);
  else
    page.CopyFrom(9, net, 4, 16);
  for (int p = 0; p < s.netPortCount; ++p) page.CopyFrom(87 + 92 * p, net, 32 + 92 * p, 92);
  // Page byte 137 is byte 50 of the first port entry (87 + 50). With exactly one port its lowest
  // bit is switched on and the other bits are kept; MergeNetwork sends the byte back with the
  // entry.
  if (s.netPortCount == 1) page.Put<uint8_t>(137, page.Get<uint8_t>(137) | 1u);
  // Six blocks of 116 bytes fill 272..967, so the next field starts at 968.
  for (int k = 0; k < 6; ++k) page.CopyFrom(272 + 116 * k, net, 216 + 116 * k, 116);
  page.CopyFrom(968, net, 912, 16);
  page.CopyFrom(984, net, 928, 116);
  page.CopyFrom(1100, net, 1044, 64);
  page.CopyFrom(1164, net, 1108, 116);
  return 0;
}

// Only what the build filled goes back; everything else is the device's record as read.
void MergeNetwork(ConvertEnv& env, const Span& save, const Span& page) {
  save.CopyFrom(0, env.Record(2), 0, save.size);
  const uint8_t deviceType = page.Get<uint8_t>(8);
  // For types 21 to 24 the page's name came from config 74, so writing it into config 2 would put
  // a foreign text there; the record's own 16 bytes stay.
  if (!NamedByDvrId(deviceType)) save.CopyFrom(4, page, 9, 16);
  save.CopyFrom(20, page, 74, 12);
  // Two entries are the most that fit: 32 + 2 * 92 is 216, where the 116-byte blocks begin.
  const int ports = std::min<int>(page.Get<uint8_t>(86), 2);
  for (int p = 0; p < ports; ++p) save.CopyFrom(32 + 92 * p, page, 87 + 92 * p, 92);
  // Starts at 1: block 0 is shown on the page but goes back as read, and so do the 64 bytes at
  // record offset 1044.
  for (int k = 1; k < 6; ++k) save.CopyFrom(216 + 116 * k, page, 272 + 116 * k, 116);
  save.CopyFrom(912, page, 968, 16);
  save.CopyFrom(928, page, 984, 116);
  save.CopyFrom(1108, page, 1164, 116);
}

// Distance between entries in config 12. The page carries only the first 688 bytes of each, so
// entry 1 moves from record offset 952 to page offset 704.
constexpr size_t kDdnsEntry = 944;
constexpr size_t kDdnsShown = 688;

// Config 201 must have been fetched before this page opens, though nothing is read from it here.
int32_t BuildDdns(ConvertEnv& env, const Span& page) {
  if (!env.Record(201)) return 201;
  const Span ddns = env.Record(12);
  if (!ddns) return 12;
  if (!page) return 0;
  page.Put<uint8_t>(4, env.Summary().deviceType);
  // Passed to the page as it stands; only the copy loop is limited, to 10 entries.
  const uint32_t count = ddns.Get<uint32_t>(4);
  page.Put<uint32_t>(8, count);
  page.Put<uint32_t>(12, 0);
  for (uint32_t i = 0; i < std::min<uint32_t>(count, 10); ++i)
    page.CopyFrom(16 + kDdnsShown * i, ddns, 8 + kDdnsEntry * i, kDdnsShown);
  return 0;
}

// Starting from the cached record keeps the last 256 bytes of each entry, which the page never
// sees.
void MergeDdns(ConvertEnv& env, const Span& save, const Span& page) {
  save.CopyFrom(0, env.Record(12), 0, save.size);
  const uint32_t count = page.Get<uint32_t>(8);
  save.Put<uint32_t>(4, count);
  for (uint32_t i = 0; i < std::min<uint32_t>(count, 10); ++i)
    save.CopyFrom(8 + kDdnsEntry * i, page, 16 + kDdnsShown * i, kDdnsShown);
}

// --- FTP storage ---

int32_t FtpConfig(ConvertEnv& env) {
  // Per-channel mode wins over the host switch. In legacy mode the value "1" selects 80; anything
  // else, including an absent value, selects 15. BuildFtp returns this number when the record is
  // missing.
  if (env.cache.PerChannelMode()) return 407;
  return env.cache.HostValue("CfgFunction", "FUNC_Ftp_Set_Norvale") == "1" ? 80 : 15;
}

// Distance in bytes between schedule items on the page and in the legacy records. The next
// constant is also in bytes: 40 of the 56 are moved, the last 16 are left alone.
constexpr size_t kFtpItem = 56;
constexpr size_t kFtpItemWords = 40;

// The fields shared by configs 15 and 80: page offset, config offset, length.
struct FtpField {
  // Offsets and length are in bytes; MoveLegacyFtp reads one table for both directions, so build
  // and save cannot drift apart.
  uint16_t page, config, length;
};
// These fields sit 8 bytes later on the page than in the config.
constexpr FtpField kFtpFields[] = {{12, 4, 4},     {16, 8, 16},    {32, 24, 2},    {34, 26, 240},
                                   {274, 266, 64}, {338, 330, 64}, {404, 396, 4},  {408, 400, 4}};
// Fields behind the schedule need their own table because the shift changes: the page has room for
// 448 items (412 + 448 * 56 = 25500), the config for 224 (404 + 224 * 56 = 12948).
constexpr FtpField kFtpTail[] = {{25500, 12948, 1}, {25501, 12949, 1}, {25504, 12952, 4}};

// Moves the legacy FTP record's fields and schedule between config and page (either way).
void MoveLegacyFtp(int32_t config, int channels, const Span& to, const Span& from, bool toPage) {
  // Takes the page offset first whichever way the data goes; toPage decides which of the two spans
  // is the page.
  auto move = [&](size_t pageAt, size_t configAt, size_t length) {
    if (toPage)
      to.CopyFrom(pageAt, from, configAt, length);
    else
      to.CopyFrom(configAt, from, pageAt, length);
  };
  for (const FtpField& f : kFtpFields) move(f.page, f.config, f.length);
  for (const FtpField& f : kFtpTail) move(f.page, f.config, f.length);
  // Config 15 moves its 224 items whatever the channel count is.
  if (config == 15) {
    for (size_t n = 0; n < 224; ++n) move(412 + kFtpItem * n, 404 + kFtpItem * n, kFtpItemWords);
    return;
  }
  // Config 80 moves 14 items (784 bytes) for each channel present, at most 16, plus a 388-byte
  // block per channel. Items of absent channels keep what the target held.
  for (int c = 0; c < std::min(channels, 16); ++c) {
    for (size_t n = 0; n < 14; ++n) move(412 + 784 * c + kFtpItem * n, 404 + 784 * c + kFtpItem * n, kFtpItemWords);
    move(25632 + 388 * c, 13080 + 388 * c, 388);
  }
}

// Fills a common header, then either moves a legacy record with the shared tables or unpacks
// config 407, whose fields have another order and width.
int32_t BuildFtp(ConvertEnv& env, const Span& page) {
  const int32_t config = FtpConfig(env);
  const Span ftp = env.Record(config);
  if (!ftp) return config;
  if (!page) return 0;
  const DeviceSummary& s = env.Summary();
  page.Put<uint8_t>(4, s.deviceType);
  page.Put<uint8_t>(5, s.alarmInCount);
  // MergeFtp reads this byte back as the channel count for config 80.
  page.Put<uint8_t>(6, s.videoInCount);
  page.Put<uint8_t>(7, s.alarmOutCount);
  page.Put<int32_t>(8, s.protocolLevel);
  if (config != 407) {
    MoveLegacyFtp(config, s.videoInCount, page, ftp, true);
    return 0;
  }
  page.Put<uint32_t>(12, ftp.Get<uint32_t>(0));
  page.Put<uint32_t>(404, ftp.Get<uint32_t>(656));
  page.Put<uint32_t>(408, ftp.Get<uint32_t>(660));
  // The two numbers swap order: record offset 8 goes to page byte 25500 and offset 4 to 25501.
  // Only the low byte is kept.
  page.Put<uint8_t>(25500, static_cast<uint8_t>(ftp.Get<uint32_t>(8)));
  page.Put<uint8_t>(25501, static_cast<uint8_t>(ftp.Get<uint32_t>(4)));
  // Comes from record 209, not the FTP record. It is optional here, reading as 0 when absent, and
  // MergeFtp does not write it back for config 407.
  page.Put<int32_t>(25504, env.Record(209).Get<int32_t>(52));
  TextInto(page, 16, 16, ftp, 12, 16);
  TextInto(page, 34, 240, ftp, 400, 240);
  page.Put<uint16_t>(32, static_cast<uint16_t>(ftp.Get<uint32_t>(268)));
  TextInto(page, 274, 64, ftp, 272, 64);
  TextInto(page, 338, 64, ftp, 336, 64);
  // An item grows from 28 to 56 bytes: six words are copied across and the leading flag word is
  // spread over three page words. Flags 5 (binary 101) give 0 at +28, 1 at +32 and 1 at +36.
  for (size_t n = 0; n < 448; ++n) {
    const size_t from = 664 + 28 * n, to = 412 + kFtpItem * n;
    const uint32_t flags = ftp.Get<uint32_t>(from);
    for (size_t w = 1; w <= 6; ++w) page.Put<uint32_t>(to + 4 * w, ftp.Get<uint32_t>(from + 4 * w));
    page.Put<uint32_t>(to + 28, (flags >> 1) & 1u);
    page.Put<uint32_t>(to + 32, (flags >> 2) & 1u);
    page.Put<uint32_t>(to + 36, flags & 1u);
  }
  return 0;
}

// Begins with the cached record, then overlays the page's fields, so parts the page does not carry
// survive the save.
void MergeFtp(ConvertEnv& env, int32_t config, const Span& save, const Span& page) {
  save.CopyFrom(0, env.Record(config), 0, save.size);
  if (config != 407) {
    MoveLegacyFtp(config, page.Get<uint8_t>(6), save, page, false);
    return;
  }
  save.Put<uint32_t>(0, page.Get<uint32_t>(12));
  save.Put<uint32_t>(656, page.Get<uint32_t>(404));
  save.Put<uint32_t>(660, page.Get<uint32_t>(408));
  // Read as signed so that a value cut to a byte by the build widens back: -1 is shown as 0xFF and
  // saved as -1, not 255.
  save.Put<int32_t>(8, page.Get<int8_t>(25500));
  save.Put<int32_t>(4, page.Get<int8_t>(25501));
  save.CopyFrom(12, page, 16, 16);
  save.Put<uint32_t>(268, page.Get<uint16_t>(32));
  TextInto(save, 272, 64, page, 274, 64);
  TextInto(save, 336, 64, page, 338, 64);
  TextInto(save, 400, 240, page, 34, 240);
  for (size_t n = 0; n < 448; ++n) {
    const size_t to = 664 + 28 * n, from = 412 + kFtpItem * n;
    // Inverse of the split in BuildFtp: any non-zero page word counts as set, so 0, 1, 1 at +28,
    // +32, +36 gives 5 again. The word is built afresh, so bits above the lowest three are not
    // carried over.
    const uint32_t flags = (page.Get<uint32_t>(from + 36) != 0 ? 1u : 0u) |
                           (page.Get<uint32_t>(from + 28) != 0 ? 2u : 0u) |
                           (page.Get<uint32_t>(from + 32) != 0 ? 4u : 0u);
    save.Put<uint32_t>(to, flags);
    for (size_t w = 1; w <= 6; ++w) save.Put<uint32_t>(to + 4 * w, page.Get<uint32_t>(from + 4 * w));
  }
}

// --- serial lines and PTZ ---

int32_t BuildComm(ConvertEnv& env, const Span& page) {
  // Config 6 also holds the legacy PTZ lines; this page takes only the part from offset 1736 to
  // 1904.
  const Span comm = env.Record(6);
  if (!comm) return 6;
  if (!page) return 0;
  page.Put<uint8_t>(4, env.Summary().deviceType);
  page.Put<uint8_t>(7, 1);
  page.Put<int32_t>(8, comm.Get<int32_t>(1736));
  page.CopyFrom(12, comm, 1740, 160);
  page.CopyFrom(172, comm, 1900, 4);
  page.Put<uint8_t>(5, comm.Get<uint8_t>(1904));
  return 0;
}

// The build shows one port: only that one goes back.
void MergeComm(ConvertEnv& env, const Span& save, const Span& page) {
  // The full copy matters because BuildPtz reads its legacy lines from this same record; without
  // it, saving the serial page would clear them. Just bytes 1900..1904 are then replaced.
  save.CopyFrom(0, env.Record(6), 0, save.size);
  save.CopyFrom(1900, page, 172, 4);
  save.Put<uint8_t>(1904, page.Get<uint8_t>(5));
}

// Bytes per channel in config 409: channel 2 starts at 6464.
constexpr size_t kPtzSlice = 3232;
// Page channel entry byte ← legacy config 6 entry byte.
constexpr std::pair<uint8_t, uint8_t> kPtzLegacy[] = {{4, 0}, {5, 1}, {6, 2}, {7, 3}, {0, 4}, {8, 5}, {2, 6}, {3, 7}};
// Page channel entry byte ← PtzRecord offset (words stored as their low byte).
constexpr std::pair<uint8_t, uint16_t> kPtzWords[] = {{0, 3208}, {2, 3212}, {3, 3220}, {8, 3224}};

// Legacy mode shows the lines of up to 16 channels from config 6; per-channel mode fills only the
// requested channel's entry from config 409.
int32_t BuildPtz(ConvertEnv& env, const Span& page, int32_t channel) {
  const bool perChannel = env.cache.PerChannelMode();
  const int32_t config = perChannel ? 409 : 6;
  const Span ptz = env.Record(config);
  if (!ptz) return config;
  // The record being present is not enough: this channel's slice must be loaded as well. A channel
  // outside 0..31 gets the same answer, which also keeps the slice offset below within the 32
  // slices.
  if (perChannel && (channel < 0 || channel >= kMaxChannels || !env.cache.ChannelLoaded(409, channel))) return 409;
  if (!page) return 0;
  const DeviceSummary& s = env.Summary();
  page.Put<uint8_t>(4, s.deviceType);
  page.Put<uint8_t>(5, s.videoInCount);
  if (!perChannel) {
    page.Put<int32_t>(296, ptz.Get<int32_t>(4));
    page.CopyFrom(300, ptz, 8, 1600);
    for (int l = 0; l < std::min<int>(s.videoInCount, 16); ++l)
      for (const auto& [to, from] : kPtzLegacy) page.Put<uint8_t>(6 + 9 * l + to, ptz.Get<uint8_t>(1608 + 8 * l + from));
    return 0;
  }
  const size_t slice = kPtzSlice * channel;
  int32_t names = 0;
  // The list ends at the first name with an empty first byte, or after 100. Each 32-byte name is
  // cut to 16 bytes on the page, and the counter left over is the number stored at 296.
  for (; names < 100 && ptz.Get<uint8_t>(slice + 8 + 32 * names) != 0; ++names)
    TextInto(page, 300 + 16 * names, 16, ptz, slice + 8 + 32 * names, 32);
  page.Put<int32_t>(296, names);
  const size_t entry = 6 + 9 * static_cast<size_t>(channel);
  // The record stores these as little-endian words, so reading the byte at the word's own offset
  // gives its low part.
  for (const auto& [to, from] : kPtzWords) page.Put<uint8_t>(entry + to, ptz.Get<uint8_t>(slice + from));
  for (int b = 0; b < 4; ++b) page.Put<uint8_t>(entry + 4 + b, ptz.Get<uint8_t>(slice + 3216 + b));
  return 0;
}

// Sends back only the line settings; the list of names shown on the page is never saved.
void MergePtz(ConvertEnv& env, int32_t config, const Span& save, const Span& page, const uint32_t* marks) {
  const int channels = page.Get<uint8_t>(5);
  if (config == 6) {
    save.CopyFrom(0, env.Record(6), 0, save.size);
    for (int l = 0; l < std::min(channels, 16); ++l)
      for (const auto& [from, to] : kPtzLegacy) save.Put<uint8_t>(1608 + 8 * l + to, page.Get<uint8_t>(6 + 9 * l + from));
    return;
  }
  // The callback receives a channel and the byte offset of its slice, and writes that channel's
  // page entry into it.
  MergeMarkedSlices(env, 409, save, kPtzSlice, marks, channels, [&](int c, size_t slice) {
    const size_t entry = 6 + 9 * static_cast<size_t>(c);
    for (int b = 0; b < 4; ++b) save.Put<uint8_t>(slice + 3216 + b, page.Get<uint8_t>(entry + 4 + b));
    // Written as full words, so the upper three bytes become zero, matching the build, which reads
    // only the low byte.
    for (const auto& [from, to] : kPtzWords) save.Put<uint32_t>(slice + to, page.Get<uint8_t>(entry + from));
  });
}

// --- accounts ---

int32_t BuildAccount(ConvertEnv& env, const Span& page) {
  // Settles two length bytes in the record before copying it to the page. Like BuildDst, it
  // changes the record even when the page is null.
  const Span account = env.Record(500);
  if (!account) return 500;
  static constexpr std::pair<const char*, size_t> kLengths[] = {{"NameLength", 118336}, {"PSWLength", 118337}};
  for (const auto& [key, at] : kLengths) {
    const std::string text = env.cache.HostValue("CfgFunction", key);
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // An absent, non-numeric or zero host value leaves the device's number alone. The limit is
    // applied before narrowing to a byte: 300 becomes 15, whereas cutting it first would give 44.
    if (!text.empty() && value != 0) account.Put<uint8_t>(at, static_cast<uint8_t>(std::clamp(value, 6L, 15L)));
    // Applies to the device's own number too, so a stored 0 becomes 6 when the host gives nothing.
    account.Put<uint8_t>(at, static_cast<uint8_t>(Clamp(account.Get<uint8_t>(at), 6, 15)));
  }
  if (page) page.CopyFrom(0, account, 0, kAccountRecordSize);
  return 0;
}

}  // namespace

// Picks the builder for a page command and passes on its answer: 0, or the config to fetch next.
// The caller may have to come back several times, since a builder names one missing record at a
// time.
int32_t BuildSpecialPage(ConvertEnv& env, int32_t pageCommand, const Span& page, int32_t channel,
                         std::string_view extra) {
  const DeviceSummary& s = env.Summary();
  switch (pageCommand) {
    case 3: {
      const Span counts = env.Record(207);
      if (!counts) return 207;
      // No null test is needed: CopyFrom does nothing on a span of size 0.
      page.CopyFrom(0, counts, 0, 12);
      return 0;
    }
    case 6:
      return BuildVersion(env, page);
    case 7: {
      // Optional, unlike the disk record after it: when it is empty, the copy into offset 12 is
      // simply skipped.
      const Span functions = env.Record(209);
      const Span disks = env.Record(100);
      if (!disks) return 100;
      if (!page) return 0;
      page.Put<uint8_t>(4, s.deviceType);
      // Shows bit 4 of the flags as 0 or 1.
      page.Put<uint8_t>(5, (s.capabilitySummary.encodeCapFlags >> 4) & 1u);
      page.Put<int32_t>(8, s.protocolLevel);
      page.CopyFrom(12, functions, 0, 2048);
      page.CopyFrom(2060, disks, 0, 6152);
      return 0;
    }
    case 12:
      page.Put<int32_t>(0, s.protocolLevel);
      return 0;
    case 13: {
      const Span colours = env.Record(204);
      if (!colours) return 204;
      if (!page) return 0;
      HeaderTypeCounts(s, page);
      // One 136-byte block per channel, so channel 1 moves from 136 to 148.
      for (int i = 0; i < std::min<int>(s.videoInCount, kMaxChannels); ++i)
        page.CopyFrom(12 + 136u * i, colours, 136u * i, 136);
      return 0;
    }
    case 15:
      return BuildGeneral(env, page);
    case 17:
      return BuildDst(env, page);
    case 23:
      return BuildStorage(env, page);
    case 26:
      return BuildNetwork(env, page);
    case 30:
      return BuildDdns(env, page);
    case 31:
      return BuildFtp(env, page);
    case 38:
      return BuildComm(env, page);
    case 39:
      return BuildPtz(env, page, channel);
    case 49: case 50: case 51: case 53: case 56:
      return BuildManual(env, pageCommand, page);
    case 57: {
      const Span maintain = env.Record(10);
      if (!maintain) return 10;
      page.CopyFrom(0, maintain, 0, 20);
      return 0;
    }
    case 58: {
      const Span matrix = env.Record(11);
      if (!matrix) return 11;
      page.CopyFrom(0, matrix, 0, 348);
      // Must follow the copy, which also fills bytes 344..347; the channel count replaces them on
      // the page.
      page.Put<uint32_t>(344, s.videoInCount);
      return 0;
    }
    case 64:
      return BuildAccount(env, page);
    case 19: case 21: case 22: case 60: case 62:
      return BuildVideoPage(env, pageCommand, page, channel);
    default:
      // Commands not listed above are left to the alarm pages, the only builder given the extra
      // text.
      return BuildAlarmPage(env, pageCommand, page, channel, extra);
  }
}

// Chooses by page command; config is passed on where one page can be saved to different records.
// The save buffer arrives zeroed, so a page that shows only part of a record must copy the cached
// record in first.
void MergeSpecialPage(ConvertEnv& env, int32_t config, const Span& save, int32_t pageCommand, const Span& page,
                      int32_t channel, const uint32_t* marks) {
  switch (pageCommand) {
    case 15:
      MergeGeneral(env, save, page);
      return;
    case 17:
      // The page holds the complete record, so no cached copy is needed underneath.
      save.CopyFrom(0, page, offsetof(GeneralPageRecord, dstRule), sizeof(DstRecord));
      return;
    case 23: {
      save.CopyFrom(0, env.Record(31), 0, save.size);
      // The count comes from the page header written by HeaderTypeCounts; blocks of further
      // channels stay as read.
      const int n = std::min<int>(page.Get<uint8_t>(5), kMaxChannels);
      for (int i = 0; i < n; ++i) save.CopyFrom(396u * i, page, 50576 + 396u * i, 396);
      return;
    }
    case 26:
      MergeNetwork(env, save, page);
      return;
    case 30:
      MergeDdns(env, save, page);
      return;
    case 31:
      MergeFtp(env, config, save, page);
      return;
    case 38:
      MergeComm(env, save, page);
      return;
    case 39:
      MergePtz(env, config, save, page, marks);
      return;
    case 45:
      save.Put<uint32_t>(0, page.Get<uint32_t>(0));
      return;
    case 46: {
      // The search for the NUL stops at the page's size, so a text filling the whole page is still
      // bounded; a null page counts as length 0.
      const size_t length = page.data ? strnlen(reinterpret_cast<const char*>(page.data), page.size) : 0;
      // Copies at most one byte less than the buffer, leaving the zeroed last byte as terminator:
      // a 32-byte buffer takes 31 characters.
      save.CopyFrom(0, page, 0, std::min(length, save.size > 0 ? save.size - 1 : 0));
      return;
    }
    case 48:
      // Both words keep their page offsets; the first word of the buffer stays zero.
      save.Put<uint32_t>(4, page.Get<uint32_t>(4));
      save.Put<uint32_t>(8, page.Get<uint32_t>(8));
      return;
    case 49: case 50: case 51: case 53: case 56:
      MergeManual(env, pageCommand, save, page);
      return;
    case 57:
      // Only the schedule bytes are edited: the rest goes back as read.
      save.CopyFrom(0, env.Record(10), 0, save.size);
      save.CopyFrom(4, page, 4, 3);
      return;
    case 58:
      // The page holds the groups before the channel count it was given: the count and
      // the rest of the record go back as read.
      save.CopyFrom(0, env.Record(11), 0, save.size);
      save.CopyFrom(0, page, 0, 344);
      return;
    case 19: case 21: case 22: case 60: case 62:
      MergeVideoPage(env, config, save, pageCommand, page, marks);
      return;
    default:
      MergeAlarmPage(env, config, save, pageCommand, page, channel, marks);
      return;
  }
}

}  // namespace tavix::paramdesk
