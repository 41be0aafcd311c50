// The default/backup page's model: the restore mask of the boxes, the boxes the device and
// the host allow, the prefetch, the configuration file's exact text and its reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "controls/paramdesk/model/DefaultBackupModel.h"
#include "platform/ProfileIni.h"

namespace tavix::paramdesk::backup {
namespace default_backup_model_test {
namespace {

// Box 0 is "Select all", so each section's box sits one place after its section number. The loops
// below that index with 1 + s rely on the same shift.
constexpr int Box(Section s) { return 1 + s; }

// Upper-case hex of bytes, as a profile structure spells them.
std::string Hex(const std::vector<uint8_t>& bytes) {
  // The byte is promoted to int for the format, so "%02X" gives exactly two digits (0x0A becomes
  // "0A") and pair needs room for those two and the terminator.
  std::string text;
  char pair[3];
  for (uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    text += pair;
  }
  return text;
}

// The values climb in steps of seven modulo 251: seed 3 gives 3, 10, 17 and so on. The pattern
// repeats after 251 bytes, which does not divide 20,000, so two chunks of one record start at
// different points of the cycle (20,000 % 251 = 171). Chunks that are swapped or cut at the wrong
// byte therefore show up as a difference.
std::vector<uint8_t> Pattern(size_t size, int seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + seed) % 251);
  return bytes;
}

// One key of the file written out by hand: the 48-byte head given as text, the data bytes,
// their zero padding to 20,000 and the checksum.
std::string ChunkLine(const std::string& key, const std::string& head, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> body = data;
  // The padding is part of what gets summed and written, so even a 212-byte record fills a value
  // of 96 + 40,000 hex digits before its checksum. Callers pass at most 20,000 bytes, as resize
  // would cut anything longer.
  body.resize(20000, 0);
  std::string value = head + Hex(body);
  unsigned sum = 0;
  // The sum runs over byte values, two digits at a time, and starts with the head, so a changed
  // size or chunk number alters the checksum as well as changed data does.
  for (size_t i = 0; i < value.size(); i += 2) sum += std::stoul(value.substr(i, 2), nullptr, 16);
  char check[3];
  // Only the sum modulo 256 is kept, so the checksum is always two digits: a sum of 300 would be
  // written as 2C.
  std::snprintf(check, sizeof check, "%02X", sum % 256);
  return key + "=" + value + check + "\n";
}

// These 72 digits are 36 zero bytes. With the record size before them and the chunk number and
// chunk length after them, four bytes each, the head comes to 4 + 36 + 4 + 4 = 48 bytes.
const std::string kZero36(72, '0');

// Builds the whole file by hand with ChunkLine and compares it with FileText, then parses the same
// text and reads it back, so writer and reader are held to one format and not merely to each
// other.
TEST(DefaultBackupModelTest, TheFileHoldsEachRecordUnderItsPositionInChunksOf20000Bytes) {
  const std::vector<uint8_t> encode = Pattern(50304, 3);  // the per-channel encode record
  const std::vector<uint8_t> system = Pattern(212, 9);
  // Given out of order, written in list order; an empty record and a command outside the
  // list are left out.
  const std::string text = FileText({{19, encode}, {22, {}}, {99, Pattern(8, 1)}, {15, system}});
  // The numbers in a head are little-endian: 50,304 is 0xC480 and is written 80C40000, a full
  // chunk of 20,000 is 204E0000, and the last chunk holds the remaining 10,304 bytes, 40280000.
  // The total size is repeated in each chunk while the chunk number counts from zero. The two
  // digits before Cfg are the record's position in the list, not its command.
  const std::string expected =
      "[Basic Info]\n" +
      ChunkLine("01Cfg_15_00", "D4000000" + kZero36 + "00000000" + "D4000000", system) +
      ChunkLine("06Cfg_19_00", "80C40000" + kZero36 + "00000000" + "204E0000",
                std::vector<uint8_t>(encode.begin(), encode.begin() + 20000)) +
      ChunkLine("06Cfg_19_01", "80C40000" + kZero36 + "01000000" + "204E0000",
                std::vector<uint8_t>(encode.begin() + 20000, encode.begin() + 40000)) +
      ChunkLine("06Cfg_19_02", "80C40000" + kZero36 + "02000000" + "40280000",
                std::vector<uint8_t>(encode.begin() + 40000, encode.end()));
  EXPECT_EQ(text.size(), expected.size());
  // Compared as a bool because each text is over 160,000 characters long and EXPECT_EQ would print
  // both on a mismatch. The size check before it gives a first hint of what differs.
  EXPECT_TRUE(text == expected);

  // Read back whole against a device whose cache holds both records.
  const platform::ProfileText file = platform::ProfileText::Parse(text);
  // Gives the reader the size the device holds for a page command, with zero for a record it does
  // not have. A file record is accepted only against this size.
  const auto sizes = [](int32_t page) -> size_t { return page == 15 ? 212 : page == 19 ? 50304 : 0; };
  // The last argument decides whether the file's system record belongs to this device. Here that
  // means all 212 bytes are equal.
  const ImportPlan plan = ReadFile(file, "Cfg", sizes, [&](const std::vector<uint8_t>& s) { return s == system; });
  ASSERT_EQ(plan.outcome, ReadOutcome::Read);
  EXPECT_EQ(plan.records, (std::vector<FileRecord>{{15, system}, {19, encode}}));
  EXPECT_EQ(plan.ToSend(), (std::vector<FileRecord>{{19, encode}})) << "the system record is never sent";
}

// Runs one reader over whole files that differ in a single respect. It separates the reasons that
// refuse a file outright, a missing, foreign or unfindable system record, from those that only
// drop one record, a wrong size or a failed checksum.
TEST(DefaultBackupModelTest, AFileIsReadOnlyWithThisDevicesSystemRecord) {
  const std::vector<uint8_t> system = Pattern(212, 1);
  std::vector<uint8_t> other = system;
  // Flipping a single bit is enough for the comparison below to reject the record.
  other[148] ^= 1;  // another device type
  const std::vector<uint8_t> encode = Pattern(1360, 5);
  const std::vector<uint8_t> network = Pattern(1852, 7);
  const auto sizes = [](int32_t page) -> size_t {
    return page == 15 ? 212 : page == 19 ? 1360 : page == 26 ? 1852 : 0;
  };
  const SameDevice same = [&](const std::vector<uint8_t>& s) { return s == system; };
  // Rewrites each key's Cfg to another word, so 01Cfg_15_00 becomes 01Konfig_15_00. Only three
  // characters are replaced, which keeps the underscore, and the search goes on behind the new
  // word. The data cannot match by accident because its hex digits are upper case.
  const auto keyed = [](std::string text, const std::string& cfg) {
    for (size_t at = text.find("Cfg_"); at != std::string::npos; at = text.find("Cfg_", at + cfg.size())) {
      text.replace(at, 3, cfg);
    }
    return text;
  };
  std::string damaged = FileText({{15, system}, {19, encode}, {26, network}});
  // The key and its equals sign take 12 characters and the head 96, so offset 200 is the high
  // digit of data byte 46. That byte is 0x4C and becomes 0x5C: still valid hex, but the sum no
  // longer fits the stored checksum.
  damaged[damaged.find("06Cfg_19_00=") + 200] ^= 1;
  // The translated field is the key word of the language in use, and read lists the page commands
  // expected in the plan, in list order. A refused file expects an empty list.
  struct Row {
    const char* name;
    std::string text;
    std::string translated;
    ReadOutcome outcome;
    std::vector<int32_t> read;
  };
  // Keys are found under the fixed word Cfg or under the current language's word. That is why the
  // Konfig file reads under Konfig but is refused under Cfg, where not even its system record can
  // be found.
  const Row rows[] = {
      {"this device's file", FileText({{15, system}, {19, encode}, {26, network}}), "Cfg", ReadOutcome::Read,
       {15, 19, 26}},
      {"another device's file", FileText({{15, other}, {19, encode}}), "Cfg", ReadOutcome::Refused, {}},
      {"no system record", FileText({{19, encode}, {26, network}}), "Cfg", ReadOutcome::Refused, {}},
      {"fixed keys under another language", FileText({{15, system}, {19, encode}}), "Konfig", ReadOutcome::Read,
       {15, 19}},
      {"translated keys of that language", keyed(FileText({{15, system}, {19, encode}}), "Konfig"), "Konfig",
       ReadOutcome::Read, {15, 19}},
      {"translated keys of a third language", keyed(FileText({{15, system}, {19, encode}}), "Konfig"), "Cfg",
       ReadOutcome::Refused, {}},
      {"a record of another size", FileText({{15, system}, {19, Pattern(1700, 5)}}), "Cfg", ReadOutcome::Read, {15}},
      {"a damaged chunk", damaged, "Cfg", ReadOutcome::Read, {15, 26}},
  };
  for (const Row& row : rows) {
    // Adds the row's name to every failure in this pass, since the expectations themselves do not
    // say which file was read.
    SCOPED_TRACE(row.name);
    const ImportPlan plan = ReadFile(platform::ProfileText::Parse(row.text), row.translated, sizes, same);
    EXPECT_EQ(plan.outcome, row.outcome);
    std::vector<int32_t> read;
    for (const FileRecord& r : plan.records) read.push_back(r.pageCommand);
    EXPECT_EQ(read, row.read);
    // A refused plan must offer nothing to send, whatever the file held besides its system record.
    if (row.outcome == ReadOutcome::Refused) {
      EXPECT_TRUE(plan.ToSend().empty());
    }
  }
  // The network record is read but not sent.
  const ImportPlan plan = ReadFile(platform::ProfileText::Parse(rows[0].text), "Cfg", sizes, same);
  // An ASSERT, because the next line reads element 0 and would go out of bounds on an empty list.
  // Of the commands 15, 19 and 26 in the plan only 19 is left to send.
  ASSERT_EQ(plan.ToSend().size(), 1u);
  EXPECT_EQ(plan.ToSend()[0].pageCommand, 19);
}

// The starting point of the capability tests: with type 5 these facts bar and hide nothing, so
// each test changes just the fact it is about. The alarm and serial counts must be above zero
// here, or their sections would be barred from the start.
ShowFacts Facts(uint8_t type) {
  ShowFacts f;
  f.versionRead = true;
  f.version[kVersionDeviceType] = type;
  f.version[kVersionAlarmIn] = 4;
  f.version[kVersionAlarmOut] = 1;
  f.version[kVersionSerialPorts] = 1;
  return f;
}

// The boxes as the page first shows them, with only the capabilities applied and no click yet.
Boxes Shown(const Capabilities& caps) {
  Boxes boxes;
  ApplyCapabilities(caps, boxes);
  return boxes;
}

// Stands in for the page's click handling. The box is toggled first and OnClick runs afterwards,
// so the model sees the new state, as it must to tell whether "Select all" was just ticked or
// cleared.
void Click(const Capabilities& caps, Boxes& boxes, int index) {
  if (!boxes.enabled[index] || !boxes.visible[index]) return;  // a disabled box takes no click
  boxes.checked[index] = !boxes.checked[index];
  OnClick(caps, index, boxes);
}

// Follows one set of boxes through a series of clicks. Each step builds on the state the previous
// one left, so the order of the clicks matters.
TEST(DefaultBackupModelTest, TheMaskFollowsTheBoxesAndSelectAllRestoresEverything) {
  ShowFacts facts = Facts(5);
  facts.functions[kFunctionNoPtzRestore] = 1;  // PTZ restore barred
  const Capabilities caps = Evaluate(facts);
  Boxes boxes = Shown(caps);
  EXPECT_FALSE(DefaultEnabled(boxes));
  EXPECT_EQ(RestoreMask(boxes), 0u);
  Click(caps, boxes, Box(kGeneral));
  Click(caps, boxes, Box(kNetwork));
  EXPECT_TRUE(DefaultEnabled(boxes));
  // The two sections contribute one bit each, 0x01 for general and 0x10 for network.
  EXPECT_EQ(RestoreMask(boxes), 0x11u);
  Click(caps, boxes, Box(kPtz));
  EXPECT_EQ(RestoreMask(boxes), 0x11u) << "a barred box stays unchecked";

  Click(caps, boxes, 0);
  // "Select all" yields its own value and not the sum of the section bits, so it covers the barred
  // PTZ section too.
  EXPECT_EQ(RestoreMask(boxes), kRestoreAll);
  // Starts at 1 because box 0 must stay enabled, or "Select all" could not be cleared again. The
  // barred PTZ box is shown checked here as well.
  for (int i = 1; i < kBoxes; ++i) {
    EXPECT_TRUE(boxes.checked[i]) << i;
    EXPECT_FALSE(boxes.enabled[i]) << i;
  }
  Click(caps, boxes, 0);
  EXPECT_EQ(RestoreMask(boxes), 0u);
  EXPECT_FALSE(DefaultEnabled(boxes));
  // Clearing "Select all" goes back to what the capabilities allow and does not simply enable
  // every box: PTZ stays barred while general can be clicked again.
  EXPECT_FALSE(boxes.enabled[Box(kPtz)]);
  EXPECT_TRUE(boxes.enabled[Box(kGeneral)]);
}

// Applies one change at a time to the plain recorder and checks every section, so a rule that also
// bars or hides a neighbouring section fails too.
TEST(DefaultBackupModelTest, TheDeviceAndTheHostBarSections) {
  struct Row {
    const char* name;
    uint8_t type;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(ShowFacts&);
    std::vector<int> barred;
    std::vector<int> hidden;
    bool defaultVisible;
  };
  const Row rows[] = {
      {"a plain recorder", 5, [](ShowFacts&) {}, {}, {}, true},
      {"type 31: no encode", 31, [](ShowFacts&) {}, {kEncode}, {}, true},
      {"type 20: no PTZ box", 20, [](ShowFacts&) {}, {}, {kPtz}, true},
      {"an NVE device: no display box", 5, [](ShowFacts& f) { f.nve = true; }, {}, {kDisplay}, true},
      {"no serial port", 5, [](ShowFacts& f) { f.version[kVersionSerialPorts] = 0; }, {kSerial}, {}, true},
      {"serial switch off", 5, [](ShowFacts& f) { f.serialSwitch = false; }, {kSerial}, {}, true},
      {"no alarm inputs or outputs", 5,
       [](ShowFacts& f) { f.version[kVersionAlarmIn] = f.version[kVersionAlarmOut] = 0; }, {kAlarm}, {}, true},
      {"host switches", 5,
       [](ShowFacts& f) { f.displaySwitch = f.detectSwitch = f.encodeSwitch = false; },
       {kEncode, kDetect, kDisplay}, {}, true},
      {"identity not read", 5,
       [](ShowFacts& f) {
         f.versionRead = false;
         // The counts are zeroed as well, yet neither serial nor alarm is expected to be barred:
         // zero counts bar a section only once the identity has been read. The host's own switch
         // still applies.
         f.version.fill(0);
         f.detectSwitch = false;
       },
       {kDetect}, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ShowFacts facts = Facts(row.type);
    row.change(facts);
    const Capabilities caps = Evaluate(facts);
    EXPECT_EQ(caps.defaultVisible, row.defaultVisible);
    const Boxes boxes = Shown(caps);
    for (int s = 0; s < kSections; ++s) {
      const bool barred = std::count(row.barred.begin(), row.barred.end(), s) > 0;
      const bool hidden = std::count(row.hidden.begin(), row.hidden.end(), s) > 0;
      // Barred and hidden are checked apart because they are independent. The PTZ box of type 20
      // is invisible but still counts as enabled.
      EXPECT_EQ(boxes.enabled[1 + s], !barred) << s;
      EXPECT_EQ(boxes.visible[1 + s], !hidden) << s;
    }
  }
  // Type 31 never restores encode, even when every section is chosen box by box.
  const Capabilities caps = Evaluate(Facts(31));
  Boxes boxes = Shown(caps);
  // Set directly, since Click would refuse the disabled box. The mask must then leave encode out
  // on its own and keep only the general bit.
  boxes.checked[Box(kEncode)] = true;  // however it got there
  Click(caps, boxes, Box(kGeneral));
  EXPECT_EQ(RestoreMask(boxes), 0x1u);
  // Type 20 restores PTZ only through "Select all", which names no section.
  const Capabilities ptzless = Evaluate(Facts(20));
  Boxes all = Shown(ptzless);
  Click(ptzless, all, 0);
  // The hidden box is not ticked along with the others, so the full mask cannot come from the
  // boxes' own bits.
  EXPECT_FALSE(all.checked[Box(kPtz)]);
  EXPECT_EQ(RestoreMask(all), kRestoreAll);
}

// Compares the list for devices without per-channel records with the one for devices that have
// them, looking at the number of requests for each page command.
TEST(DefaultBackupModelTest, ThePrefetchReadsEachRecordOnceAndPerChannelRecordsPerChannel) {
  const std::vector<Prefetch> legacy = PrefetchList(false);
  // Six entries are missing, the page commands 79 to 84 excluded in the loop below. All the others
  // are asked for once, with channel -1 for the whole device.
  EXPECT_EQ(legacy.size(), kExportList.size() - 6);
  for (const Prefetch& p : legacy) {
    EXPECT_EQ(p.channel, -1) << p.pageCommand;
    EXPECT_TRUE(p.pageCommand < 79 || p.pageCommand > 84) << p.pageCommand;
  }
  const std::vector<Prefetch> perChannel = PrefetchList(true);
  // Collects the requests for one page command in list order, which the index checks on command 42
  // depend on.
  const auto of = [&](int32_t page) {
    std::vector<Prefetch> found;
    for (const Prefetch& p : perChannel) {
      if (p.pageCommand == page) found.push_back(p);
    }
    return found;
  };
  EXPECT_EQ(of(31), (std::vector<Prefetch>{{31, -1, nullptr}})) << "the record the schedule page reads";
  EXPECT_EQ(of(82), (std::vector<Prefetch>{{82, -1, nullptr}}));
  // Of the six commands missing from the first list only 82 is requested here.
  for (int32_t page : {79, 80, 81, 83, 84}) EXPECT_TRUE(of(page).empty()) << page;
  for (int32_t page : {19, 22, 60, 62}) {
    const std::vector<Prefetch> channels = of(page);
    ASSERT_EQ(channels.size(), 32u) << page;
    EXPECT_EQ(channels.front().channel, 0);
    EXPECT_EQ(channels.back().channel, 31);
  }
  const std::vector<Prefetch> alarm = of(42);
  // Two parts for each of 32 channels and one error part at the end make 2 * 32 + 1 = 65. Alarm
  // and motion alternate, so index 63 is the motion part of channel 31.
  ASSERT_EQ(alarm.size(), 65u);
  EXPECT_STREQ(alarm[0].part, "FACE_ALARM");
  EXPECT_STREQ(alarm[1].part, "FACE_MOTION");
  EXPECT_EQ(alarm[63].channel, 31);
  EXPECT_STREQ(alarm[64].part, "FACE_ERR");
  EXPECT_EQ(alarm[64].channel, 0);
  // A device of 24 channels is asked for its own channels only.
  const std::vector<Prefetch> of24 = PrefetchList(true, 24);
  EXPECT_EQ(std::count_if(of24.begin(), of24.end(), [](const Prefetch& p) { return p.pageCommand == 19; }), 24);
  // The same sum with 24 channels: 2 * 24 + 1 = 49.
  EXPECT_EQ(std::count_if(of24.begin(), of24.end(), [](const Prefetch& p) { return p.pageCommand == 42; }), 49);
  // The position is padded to two digits. The file's keys are this text with the chunk number
  // added, as in 01Cfg_15_00.
  EXPECT_EQ(BaseKey(1, "Cfg", 15), "01Cfg_15");
  EXPECT_EQ(BaseKey(40, "Cfg", 41), "40Cfg_41");
}

}  // namespace
}  // namespace default_backup_model_test
}  // namespace tavix::paramdesk::backup
