// The rules of the NTP, UPnP, matrix, spot output and NAS pages on records written out
// byte by byte here.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "controls/paramdesk/model/MatrixPageModel.h"
#include "controls/paramdesk/model/NasPageModel.h"
#include "controls/paramdesk/model/TimeServerModel.h"
#include "controls/paramdesk/model/UpnpPageModel.h"
#include "tests/controls/paramdesk/model/ConvertFakeCache.h"

namespace tavix::paramdesk {
namespace service_page_model_test {
namespace {

// Writes the low byte first, the order the records are read in when As copies the bytes into a
// struct. The buffer must already reach at + 4.
void U32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Copies the characters without a terminator. The text ends properly because the builders below
// start from zeroed buffers and leave room after it.
void Str(std::vector<uint8_t>& b, size_t at, const std::string& s) { std::memcpy(&b[at], s.data(), s.size()); }
// Turns hand-placed bytes into a record by plain copy, so the offsets in the builders test the
// struct's real layout. The size check reports a struct that has grown or shrunk against the byte
// count.
template <typename R>
R As(const std::vector<uint8_t>& b) {
  R r{};
  EXPECT_EQ(b.size(), sizeof r);
  std::memcpy(&r, b.data(), sizeof r);
  return r;
}
// The reverse of As. Comparing the whole image shows a change in any byte, including fields that a
// test does not name.
template <typename R>
std::vector<uint8_t> Bytes(const R& r) {
  std::vector<uint8_t> b(sizeof r);
  std::memcpy(b.data(), &r, sizeof r);
  return b;
}

// --- NTP ---

TEST(NtpModelTest, ZonesByIndex) {
  // Valid indexes run from 0 to 32: eastern zones come first, then the western ones, with
  // GMT-01:00 at 20. An index outside gives an empty text instead of reading past the table.
  const std::pair<int, const char*> cases[] = {{0, "GMT+00:00"}, {9, "GMT+05:45"}, {13, "GMT+08:00"},
                                               {20, "GMT-01:00"}, {32, "GMT-12:00"}, {33, ""}, {-1, ""}};
  for (const auto& [index, zone] : cases) EXPECT_EQ(timeserver::ZoneText(index), zone) << index;
}

// The device's 308 bytes: kind at 168, the address at 8, the domain name at 40.
std::vector<uint8_t> NtpBytes(uint32_t kind) {
  std::vector<uint8_t> b(308, 0);
  U32(b, 0, 1);
  U32(b, 4, 123);
  Str(b, 8, "127.0.0.1");
  Str(b, 40, "time.example.invalid");
  U32(b, 168, kind);
  U32(b, 172, 60);
  U32(b, 176, 13);
  return b;
}

TEST(NtpModelTest, TheAddressKindChoosesTheFieldShownAndStored) {
  struct Case {
    uint32_t kind;
    std::optional<timeserver::HostShown> shown;
    size_t changedAt;  // where the stored text lands, 0: nowhere
  };
  // Kind 0 selects the address at 8 and kind 1 the domain name at 40. Any other kind has no field,
  // so nothing is shown and storing must leave the record untouched.
  const Case cases[] = {{0, timeserver::HostShown{"127.0.0.1", 32}, 8},
                        {1, timeserver::HostShown{"time.example.invalid", 64}, 40},
                        {7, std::nullopt, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto bytes = NtpBytes(c.kind);
    auto r = As<devproto::layout::NtpRecord>(bytes);
    EXPECT_EQ(timeserver::ShowHost(r), c.shown);
    timeserver::StoreHost(r, "10.1.2.3");
    const auto after = Bytes(r);
    for (size_t i = 0; i < bytes.size(); ++i) {
      // The skipped range is the whole field, 8 to 39 or 40 to 167, because storing may also clear
      // what follows the new text. The domain field spans 128 bytes although 64 is the number
      // returned with the shown name.
      const bool inField = c.changedAt != 0 && i >= c.changedAt && i < c.changedAt + (c.changedAt == 8 ? 32 : 128);
      if (inField) continue;
      EXPECT_EQ(after[i], bytes[i]) << "byte " << i;
    }
    if (c.changedAt == 0) continue;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[c.changedAt])), "10.1.2.3");
  }
}

TEST(NtpModelTest, ApplyRefusesBadNumbersAndLeavesTheRecord) {
  struct Case {
    const char* port;
    const char* interval;
    timeserver::Result result;
  };
  // Blanks around a number are accepted, letters after it are not. Port 0 passes: the two cases
  // with it fail on the interval instead. 65535 is the highest value accepted for both numbers.
  const Case cases[] = {{"124", "30", timeserver::Result::Ok},         {"", "30", timeserver::Result::PortNotNumber},
                        {"65536", "30", timeserver::Result::PortRange}, {"12a", "30", timeserver::Result::PortNotNumber},
                        {"0", "-1", timeserver::Result::IntervalRange}, {"0", "x", timeserver::Result::IntervalNotNumber},
                        {" 65535 ", "65535", timeserver::Result::Ok}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.port) + "/" + c.interval);
    const auto bytes = NtpBytes(0);
    auto r = As<devproto::layout::NtpRecord>(bytes);
    // The form holds enable, host, port text, zone index and interval text.
    timeserver::NtpForm form{false, "127.0.0.2", c.port, 9, c.interval};
    EXPECT_EQ(timeserver::Apply(form, r), c.result);
    if (c.result != timeserver::Result::Ok) {
      // Apply is all or nothing. A bad interval is found after the host and port were accepted,
      // yet neither of them may have reached the record by then.
      EXPECT_EQ(Bytes(r), bytes);
      EXPECT_FALSE(timeserver::Message(c.result).empty());
      continue;
    }
    EXPECT_EQ(r.enable, 0);
    EXPECT_EQ(r.timeZone, 9);
    EXPECT_STREQ(r.serverIp, "127.0.0.2");
    EXPECT_EQ(r.addressKind, 0) << "the page never changes the kind";
  }
}

// A partly typed address in the address field is refused before the numbers are checked; a
// host name, a whole address and an empty field are not; the domain field takes anything.
TEST(NtpModelTest, APartialAddressIsRefusedFirst) {
  struct Case {
    const char* host;
    uint32_t kind;
    timeserver::Result result;
  };
  // Digits and dots alone count as an attempt at an address, so even "12" must be a complete one.
  // Blanks around a whole address are allowed, and the same "1.2.3" passes under kind 1 because
  // that field holds a name.
  const Case cases[] = {
      {"1.2.3", 0, timeserver::Result::NotAddress},    {"1.2.3.", 0, timeserver::Result::NotAddress},
      {"1.2.3.256", 0, timeserver::Result::NotAddress}, {"1..3.4", 0, timeserver::Result::NotAddress},
      {"1.2.3.4.5", 0, timeserver::Result::NotAddress}, {"12", 0, timeserver::Result::NotAddress},
      {" 10.0.0.1 ", 0, timeserver::Result::PortNotNumber}, {"", 0, timeserver::Result::PortNotNumber},
      {"pool.ntp.local", 0, timeserver::Result::PortNotNumber}, {"1.2.3", 1, timeserver::Result::PortNotNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " kind " + std::to_string(c.kind));
    const auto bytes = NtpBytes(c.kind);
    auto r = As<devproto::layout::NtpRecord>(bytes);
    // The port is left empty on purpose. An accepted host then fails with PortNotNumber, which
    // proves both that the host passed and that it was checked first.
    timeserver::NtpForm form{true, c.host, "", 9, "30"};
    EXPECT_EQ(timeserver::Apply(form, r), c.result);
    EXPECT_EQ(Bytes(r), bytes);
  }
  EXPECT_EQ(timeserver::Message(timeserver::Result::NotAddress), "Please enter a valid IP address.");
}

// --- UPnP ---

// 972 bytes: count at 8, addresses at 12 and 32, entry i at 52 + 92 i (name +4, protocol
// +68, external +84, internal +88).
std::vector<uint8_t> UpnpBytes(uint32_t count, const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<uint8_t> b(972, 0);
  U32(b, 0, 1);
  U32(b, 4, 1);
  U32(b, 8, count);
  Str(b, 12, "127.0.0.1");
  Str(b, 32, "127.0.0.2");
  for (size_t i = 0; i < entries.size(); ++i) {
    // Ten entries fill the record exactly: 52 + 92 * 10 is 972. Callers must not pass more.
    const size_t at = 52 + 92 * i;
    U32(b, at, 1);
    Str(b, at + 4, entries[i].first);
    Str(b, at + 68, entries[i].second);
    // Row i gets external port 80 + i and internal port 8000 + i, so the ports in use are known to
    // the tests: two entries occupy 80 and 81.
    U32(b, at + 84, 80 + static_cast<uint32_t>(i));
    U32(b, at + 88, 8000 + static_cast<uint32_t>(i));
  }
  return b;
}

// The count comes from the record and may exceed the ten entries it has room for. Load holds it to
// ten, and Build then writes 10 rather than the 12 that was read.
TEST(UpnpModelTest, ARecordCountingTwelveGivesTenAndOnlyTenAreSaved) {
  std::vector<std::pair<std::string, std::string>> ten;
  for (int i = 0; i < 10; ++i) ten.emplace_back("m" + std::to_string(i), "TCP");
  upnp::MappingTable table;
  table.Load(As<upnp::UpnpRecord>(UpnpBytes(12, ten)));
  EXPECT_EQ(table.Size(), 10);
  EXPECT_EQ(table.CanAdd(), upnp::Result::TooMany);
  EXPECT_EQ(table.Add(upnp::UpnpEntry{}), upnp::Result::TooMany);
  EXPECT_EQ(table.Build(true, upnp::UpnpRecord{}).entryCount, 10u);
}

TEST(UpnpModelTest, OneExternalPortAProtocol) {
  upnp::MappingTable table;
  table.Load(As<upnp::UpnpRecord>(UpnpBytes(2, {{"cam", "TCP"}, {"cam2", "TCP"}})));  // TCP 80 and 81
  struct Case {
    const char* name;
    upnp::MappingForm form;
    int editing;
    upnp::Result result;
  };
  // A form reads name, protocol index, internal port, external port, where 0 is TCP, 1 is UDP and
  // -1 is no choice. An editing index of -1 means a new row; otherwise that row is left out of the
  // search for a used port, or saving it unchanged would clash with itself.
  const Case cases[] = {
      {"second TCP/80", {"web", 0, "1", "80"}, -1, upnp::Result::PortInUse},
      {"UDP/80", {"web", 1, "1", "80"}, -1, upnp::Result::Ok},
      {"row 0 keeps its port", {"cam", 0, "1", "80"}, 0, upnp::Result::Ok},
      {"row 1 onto row 0's port", {"cam2", 0, "1", "80"}, 1, upnp::Result::PortInUse},
      {"no protocol", {"web", -1, "1", "90"}, -1, upnp::Result::InputError},
      {"no name", {"", 0, "1", "90"}, -1, upnp::Result::InputError},
      {"no internal port", {"web", 0, "", "90"}, -1, upnp::Result::InputError},
      {"port above 65535", {"web", 0, "1", "65536"}, -1, upnp::Result::InputError},
  };
  for (const Case& c : cases) {
    upnp::UpnpEntry entry{};
    EXPECT_EQ(table.Check(c.form, c.editing, &entry), c.result) << c.name;
  }
}

TEST(UpnpModelTest, TheNameIsCutToThirtyBytesAtACharacter) {
  upnp::MappingTable table;
  upnp::UpnpEntry entry{};
  // 29 letters plus the two-byte character make 31 bytes, one too many. The character is dropped
  // whole, since half of it would be invalid UTF-8, and the text ends there: the "b" behind it is
  // not moved up.
  const std::string name = std::string(29, 'a') + "\xC3\xA9" + "b";  // the 2-byte character would end at 31
  ASSERT_EQ(table.Check({name, 0, "1", "2"}, -1, &entry), upnp::Result::Ok);
  EXPECT_EQ(std::string(entry.serviceName), std::string(29, 'a'));
  EXPECT_STREQ(entry.protocol, "TCP");
  // The form has no enable field; Check switches the entry on itself.
  EXPECT_EQ(entry.enable, 1u);
}

TEST(UpnpModelTest, DeleteRemovesExactlyTheRowsGiven) {
  struct Case {
    std::vector<int> rows;
    upnp::Result result;
    std::vector<std::string> left;
  };
  // The names are prefixes of one another, so a delete that matched by the start of the name would
  // take too many rows. Indexes refer to the table before the call: {2, 0} must leave "cam2"
  // whatever the order. Rows out of range do not count as a selection.
  const Case cases[] = {{{1}, upnp::Result::Ok, {"cam", "cam22"}},
                        {{0}, upnp::Result::Ok, {"cam2", "cam22"}},
                        {{2, 0}, upnp::Result::Ok, {"cam2"}},
                        {{}, upnp::Result::NoSelection, {"cam", "cam2", "cam22"}},
                        {{7, -1}, upnp::Result::NoSelection, {"cam", "cam2", "cam22"}}};
  for (const Case& c : cases) {
    upnp::MappingTable table;
    // The table is loaded anew for each case because Delete changes it.
    table.Load(As<upnp::UpnpRecord>(UpnpBytes(3, {{"cam", "TCP"}, {"cam2", "TCP"}, {"cam22", "TCP"}})));
    EXPECT_EQ(table.Delete(c.rows), c.result);
    std::vector<std::string> left;
    for (const auto& e : table.Entries()) left.emplace_back(e.serviceName);
    EXPECT_EQ(left, c.left);
  }
}

TEST(UpnpModelTest, AnEmptyTableKeepsTheBoxAndTheReportedFields) {
  const auto read = As<upnp::UpnpRecord>(UpnpBytes(1, {{"cam", "TCP"}}));
  upnp::MappingTable table;
  table.Load(read);
  ASSERT_EQ(table.Delete({0}), upnp::Result::Ok);
  for (bool box : {true, false}) {
    // Build takes the enable word from the box and the second word and both addresses from the
    // record read. The entries come from the table alone, so the deleted "cam" must not survive in
    // the bytes of the saved record.
    const auto saved = Bytes(table.Build(box, read));
    std::vector<uint8_t> expected(972, 0);
    U32(expected, 0, box ? 1 : 0);
    U32(expected, 4, 1);
    Str(expected, 12, "127.0.0.1");
    Str(expected, 32, "127.0.0.2");
    EXPECT_EQ(saved, expected) << box;
  }
}

// --- matrix and spot outputs ---

// 348 bytes: count at 4, group g at 8 + 76 g (enable +0, mask +8), channel count at 344.
std::vector<uint8_t> MatrixBytes(int32_t count, int32_t channels) {
  std::vector<uint8_t> b(348, 0);
  U32(b, 4, static_cast<uint32_t>(count));
  for (int g = 0; g < 4; ++g) {
    U32(b, 8 + 76 * g, 1);
    // Group g has channels 1 and 32 plus channel g + 1 in its mask. Channel 32 is there to test
    // the cut at the device's own channel count.
    U32(b, 8 + 76 * g + 8, 0x80000001u | (1u << g));
  }
  U32(b, 344, static_cast<uint32_t>(channels));
  return b;
}

TEST(MatrixModelTest, CountsAreHeldToTheArrays) {
  struct Case {
    int32_t groups, recordChannels;
    bool high;
    int own;
    int shownGroups, paging, firstRow;
  };
  // Groups are held to 0..4 and the paging count to 0..32. With the high flag the record's count
  // is used: 24 wins over the own 8, and -5 becomes 0. The first row has one button per own
  // channel, up to 16.
  const Case cases[] = {{2, 16, false, 16, 2, 16, 16}, {6, 40, true, 32, 4, 32, 16}, {-1, 24, true, 8, 0, 24, 8},
                        {4, 99, false, 40, 4, 32, 16}, {3, -5, true, 4, 3, 0, 4}};
  for (const Case& c : cases) {
    const auto r = As<matrix::MatrixPageRecord>(MatrixBytes(c.groups, c.recordChannels));
    EXPECT_EQ(matrix::GroupCount(r), c.shownGroups) << c.groups;
    EXPECT_EQ(matrix::PagingCount(r, c.high, c.own), c.paging) << c.recordChannels;
    EXPECT_EQ(matrix::FirstRowButtons(c.own), c.firstRow) << c.own;
  }
}

// The page gets the first 348 bytes and the channel count at 344; a save writes back the
// groups only: the word at 344 (a later group's bytes) and bytes 348..1255 stay.
TEST(MatrixModelTest, TheGroupsPageGivesBackOnlyTheGroups) {
  test::FakeCache cache;
  test::AddBase(cache, {5, 24, 1, 5, false});
  const test::Bytes device = test::Pattern(1256, 0x21);
  // The device record is kept under 11, while 58 names the page built from it. Both numbers go
  // into MergePage below and must belong together.
  cache.records[11] = device;
  test::Bytes page(348, 0);
  ASSERT_EQ(BuildPage(cache, 58, page.data(), -1, nullptr), 0);
  EXPECT_EQ(test::Diff(test::Bytes(device.begin(), device.begin() + 344), test::Bytes(page.begin(), page.begin() + 344)),
            std::vector<size_t>{});
  EXPECT_EQ(test::Get32(page, 344), 24u);
  test::Put32(page, 8 + 8, 0x3u);  // group 1's mask
  // The save buffer starts as zeros, so the device's other bytes get into it through MergePage and
  // not from the test.
  test::Bytes save(1256, 0);
  MergePage(cache, 11, save.data(), save.size(), 58, page.data(), -1, nullptr);
  // The mask of the first group lies at 8 + 8, so bytes 16 to 19 are the full set of changes. A
  // difference at 344 would mean that the page's channel count had overwritten group data.
  EXPECT_EQ(test::Diff(device, save), (std::vector<size_t>{16, 17, 18, 19}));
}

TEST(MatrixModelTest, ChecksFollowTheMaskBelowTheOwnChannels) {
  const auto r = As<matrix::MatrixPageRecord>(MatrixBytes(2, 32));
  // The result has 32 entries whatever the own count is, but bits at or above that count read as
  // unchecked. Bit 31 shows up again as soon as the own count is 32.
  const auto group1 = matrix::GroupChecks(r, 1, 16);  // mask 0x80000003
  EXPECT_TRUE(group1[0]);
  EXPECT_TRUE(group1[1]);
  EXPECT_FALSE(group1[2]);
  EXPECT_FALSE(group1[31]) << "channel 32 lies past the own 16";
  EXPECT_TRUE(matrix::GroupChecks(r, 1, 32)[31]);
  EXPECT_EQ(matrix::GroupChecks(r, 2, 16), std::vector<bool>(32, false)) << "group 3 is past the count";
  // Going back to a mask applies the same limit: 0x80000003 comes back as 0x3 for 16 channels, and
  // 32 checks with a limit of 8 give 0xFF.
  EXPECT_EQ(matrix::MaskOf(group1, 16), 0x3u);
  EXPECT_EQ(matrix::MaskOf(std::vector<bool>(32, true), 8), 0xFFu);
}

TEST(MatrixModelTest, ArrowsShowOneHalfOfTheRow) {
  // The first argument picks the second half. State 1 marks the buttons of the chosen half, 0
  // those of the other half, and -1 the positions at or past the channel count. With 16 channels
  // the second half has no buttons to show.
  const auto first = matrix::ArrowShow(false, 24), second = matrix::ArrowShow(true, 24), small = matrix::ArrowShow(true, 16);
  for (int j = 0; j < 32; ++j) {
    EXPECT_EQ(first.state[j], j < 16 ? 1 : (j < 24 ? 0 : -1)) << j;
    EXPECT_EQ(second.state[j], j < 16 ? 0 : (j < 24 ? 1 : -1)) << j;
    EXPECT_EQ(small.state[j], j < 16 ? 0 : -1) << j;
  }
}

TEST(SpotModelTest, LayoutByChannelCount) {
  struct Case {
    int channels;
    std::vector<int> rows;
  };
  // Rows stand for the views of 1, 4, 8, 9 and 16 pictures, in that order. The layouts are known
  // for 4, 8 and 16 channels; another count, such as 12, gives no buttons in any row.
  const Case cases[] = {{16, {16, 4, 16, 2, 1}}, {8, {8, 2, 8, 0, 0}}, {4, {4, 1, 0, 0, 0}}, {12, {0, 0, 0, 0, 0}}};
  for (const Case& c : cases) {
    const auto layout = matrix::LayoutFor(c.channels);
    std::vector<int> rows;
    for (int r = 0; r < 5; ++r) rows.push_back(matrix::RowButtons(layout, r));
    EXPECT_EQ(rows, c.rows) << c.channels;
  }
}

// 392 bytes: count at 4, output o at 8 + 96 o (enable +0, interval +4, pair k at +8 + 8 k).
std::vector<uint8_t> SpotBytes(uint32_t count, bool modes) {
  std::vector<uint8_t> b(392, 0);
  U32(b, 4, count);
  for (int o = 0; o < 4; ++o) {
    U32(b, 8 + 96 * o, 1);
    U32(b, 8 + 96 * o + 4, 15);
    for (int k = 0; k < 11; ++k) {
      // With modes set, pair k carries k as its mode, so a row finds its pair. Without it, all
      // pairs carry 9, which lets a test give rows pairs of the wrong mode.
      U32(b, 8 + 96 * o + 8 + 8 * k, modes ? static_cast<uint32_t>(k) : 9u);
      // 0xF0F checks positions 1 to 4 and 9 to 12, so a view with 8 buttons must show the lower
      // group and drop the upper one.
      U32(b, 8 + 96 * o + 12 + 8 * k, 0xF0Fu);
    }
  }
  return b;
}

TEST(SpotModelTest, SixOutputsAreWrittenAsFourAndEveryOutputAlike) {
  const auto layout = matrix::LayoutFor(8);
  auto r = As<matrix::SpotMatrixRecord>(SpotBytes(6, true));
  matrix::SpotForm form;
  // The record counts six outputs but has room for four. Showing and applying must both stay
  // within those four.
  matrix::ShowSpot(r, layout, form);
  EXPECT_TRUE(form.enable);
  EXPECT_EQ(form.interval, 15);
  EXPECT_TRUE(form.checks[0][0]);
  EXPECT_FALSE(form.checks[0][4]);
  EXPECT_FALSE(form.checks[0][8]) << "position 9 is past the 8 buttons of an 8-channel view";
  form.interval = 30;
  // Replaces the whole second row, the view of 4, leaving its second button checked. That is the
  // mask 0x2 expected below.
  form.checks[1] = {};
  form.checks[1][1] = true;
  matrix::ApplySpot(form, layout, r);
  const auto after = Bytes(r);
  // Starting from the original image keeps the count of 6, the enable words and the pairs without
  // a row as they were. Rows 0 to 4 go to pairs 0, 2, 3, 4 and 5, so pair 1 and pairs 6 to 10 must
  // stay unchanged.
  std::vector<uint8_t> expected = SpotBytes(6, true);
  for (int o = 0; o < 4; ++o) {
    const size_t at = 8 + 96 * o;
    U32(expected, at + 4, 30);
    // The offset 12 is the pair's mask word, 4 bytes after its mode. The old 0xF0F is cut to 0x0F
    // because positions past the 8 buttons are not written back.
    U32(expected, at + 12 + 8 * 0, 0x0Fu);  // view 1: 8 buttons
    U32(expected, at + 12 + 8 * 2, 0x2u);   // view 4: 2 buttons
    U32(expected, at + 12 + 8 * 3, 0x0Fu);  // view 8
    U32(expected, at + 12 + 8 * 4, 0u);     // view 9: none
    U32(expected, at + 12 + 8 * 5, 0u);     // view 16: none
  }
  EXPECT_EQ(after, expected);
}

TEST(SpotModelTest, APairOfAnotherModeLeavesItsRowAsItWas) {
  matrix::SpotForm form;
  // A check set beforehand tells a skipped row from a cleared one. Had the mask 0xF0F been read,
  // the first button would be checked too; had the row been reset, this one would be gone.
  form.checks[0][3] = true;
  matrix::ShowSpot(As<matrix::SpotMatrixRecord>(SpotBytes(1, false)), matrix::LayoutFor(16), form);
  EXPECT_TRUE(form.checks[0][3]);
  EXPECT_FALSE(form.checks[0][0]);
  EXPECT_EQ(form.interval, 15);
  // The interval is held to 5..120, so 3 rises to 5 and 999 falls to 120.
  EXPECT_EQ(matrix::ClampInterval(3), 5);
  EXPECT_EQ(matrix::ClampInterval(999), 120);
}

// --- NAS ---

TEST(NasModelTest, TheMaskOffersItsProtocols) {
  using Items = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(nas::ProtocolItems(0), Items{});
  // Bit n of the mask offers protocol n, and n is also the item's value: 5 has bits 0 and 2. Bits
  // above the lowest three have no item, which is why 0xFFF8 gives an empty list.
  EXPECT_EQ(nas::ProtocolItems(5), (Items{{"FTP mode", 0}, {"NFS mode", 2}}));
  EXPECT_EQ(nas::ProtocolItems(0xFFF8), Items{});
  EXPECT_EQ(nas::ProtocolItems(7).size(), 3u);
}

TEST(NasModelTest, TimesBecomeCellsHeldToTheDay) {
  struct Case {
    int32_t hour, minute;
    int cell;
  };
  // A cell is the minute of the day halved and rounded down, so 12:30 is 750 / 2 = 375 and 00:01
  // is still cell 0. The extreme values need arithmetic wider than 32 bits, because INT_MAX hours
  // times 60 would overflow before the clamp.
  const Case cases[] = {{8, 0, 240},      {12, 30, 375},   {0, 1, 0},          {24, 0, 720}, {25, 0, 720},
                        {-1, 0, 0},       {0, -30, 0},     {INT_MAX, INT_MAX, 720}, {INT_MIN, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(nas::Cell(c.hour, c.minute), c.cell) << c.hour << ":" << c.minute;
}

// A channel's 784 bytes within the page record: period p of day d at 112 d + 56 p (start
// hour +4, minute +8, end hour +16, minute +20, motion +28, alarm +32, regular +36).
TEST(NasModelTest, ARegularAndAlarmPeriodFillsRowsZeroAndTwo) {
  std::vector<uint8_t> b(784, 0);
  const size_t at = 112 * 1;  // Monday, period 0
  U32(b, at + 4, 8);
  U32(b, at + 16, 12);
  U32(b, at + 20, 30);
  U32(b, at + 32, 1);
  U32(b, at + 36, 1);
  // This is the last period of the 784 bytes, 112 * 6 + 56 = 728, so a wrong day or period stride
  // would show here.
  const size_t late = 112 * 6 + 56;  // Saturday, period 1, 22:00 to 26:00
  U32(b, late + 4, 22);
  U32(b, late + 16, 26);
  U32(b, late + 28, 1);
  const auto fills = nas::BarFills(As<nas::NasChannelSchedule>(b));
  // A fill reads day, row, first cell, end cell, with regular in row 0, motion in 1 and alarm in
  // 2. One period with two types gives two fills, the end of 26:00 is held to 720, and the empty
  // periods add nothing.
  EXPECT_EQ(fills, (std::vector<nas::BarFill>{{1, 0, 240, 375}, {1, 2, 240, 375}, {6, 1, 660, 720}}));
}

TEST(NasModelTest, ThePeriodBlockCarriesTwoPeriodsAndTheirFlags) {
  nas::NasChannelSchedule s{};
  // Period 1 of day 2 runs from 07:15:00 to 09:45:30 with motion on, alarm off and regular on. In
  // the block these types become bits 17 for motion and 18 for regular.
  s.days[2][1] = {0, 7, 15, 0, 9, 45, 30, 1, 0, 1, {}};
  const HolidayWeekSchedule block = nas::ToPeriodBlock(s);
  EXPECT_EQ(block.days[2][1].flags, (1u << 17) | (1u << 18));
  EXPECT_EQ(block.days[2][1].endSecond, 30u);
  // A NAS day has two periods, so this fourth one has no source; it is filled with an end of 24:00
  // rather than left zero.
  EXPECT_EQ(block.days[4][3].endHour, 24u);
  EXPECT_EQ(block.days[7][0].endHour, 0u) << "the eighth day stays zero";
  HolidayWeekSchedule edited = block;
  // Bit 19 is alarm alone, from 01:00 to 02:00. Coming back, the flags must clear the types that
  // are off as well as set the one that is on.
  edited.days[0][0] = {1u << 19, 1, 0, 0, 2, 0, 0};
  nas::NasChannelSchedule back = s;
  nas::FromPeriodBlock(edited, back);
  EXPECT_EQ(back.days[0][0].alarm, 1);
  EXPECT_EQ(back.days[0][0].regular, 0);
  EXPECT_EQ(back.days[0][0].endHour, 2);
  // The unedited period must come through the block and back byte for byte, which also covers the
  // fields that the block does not carry.
  EXPECT_EQ(std::memcmp(&back.days[2][1], &s.days[2][1], sizeof s.days[2][1]), 0);
}

TEST(NasModelTest, CopyReachesTheMaskedChannelsBelowTheCount) {
  auto r = std::make_unique<nas::NasPageRecord>();
  // Each schedule is marked with its own index as start hour, so the value found after the copy
  // tells which channel it came from.
  for (int c = 0; c < 32; ++c) r->schedules[c].days[0][0].startHour = c;
  // Channels 2 and 3 (bits 30 and 29), the source itself (bit 31) and channel 5 past a
  // count of 4 (bit 27).
  nas::CopySchedule(*r, 0, 0x80000000u | 0x40000000u | 0x20000000u | 0x08000000u, 4);
  // Channel 1 has the top bit of the mask. Channels 2 and 3 take the source's 0, channel 4 keeps 3
  // because its bit is clear, and channel 5 keeps 4 because the count ends before it.
  const int expected[] = {0, 0, 0, 3, 4};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(r->schedules[c].days[0][0].startHour, expected[c]) << c;
  // With false as the second argument, a record that counts 20 channels lists 16.
  EXPECT_EQ(nas::ListedChannels([] { nas::NasPageRecord p{}; p.channelCount = 20; return p; }(), false), 16);
}

}  // namespace
}  // namespace service_page_model_test
}  // namespace tavix::paramdesk
