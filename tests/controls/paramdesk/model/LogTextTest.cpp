// Log entries as list rows: the page codes against the wire codes, the event texts of the
// rules, and which entries give no row. Texts pass through an identity translation, so the
// expected texts show the keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/paramdesk/model/LogEntryText.h"
#include "controls/paramdesk/model/PageText.h"
#include "controls/paramdesk/model/PagedLogText.h"
#include "sdk/devproto/LogTypes.h"

namespace tavix::paramdesk::logtext {
namespace log_text_test {
namespace {

// Checks how device log entries become text, first as page rows under logtext, then as type names,
// item texts and detail lines under pagedlog. Test entries carry wire codes made by WireLogType,
// and the formatters have to map them back to page codes before choosing a text or applying a
// category filter. Times are packed with PackLogTime and must survive the way back through the
// formatters. Text fields are often filled to their last byte, so the tests also hold reads to the
// field's length.
const Translate kKeys = [](const std::string& key) { return key; };

constexpr uint32_t Packed(int y, int mo, int d, int h, int mi, int s) { return PackLogTime({y, mo, d, h, mi, s}); }

// Both ends are included: Span(1024, 1026) gives 1024, 1025 and 1026.
std::vector<int32_t> Span(int32_t first, int32_t last) {
  std::vector<int32_t> codes;
  for (int32_t c = first; c <= last; ++c) codes.push_back(c);
  return codes;
}

TEST(LogTextTest, EveryPageCodeHasTheWireCodeOfItsCategory) {
  struct Row {
    int category;
    std::vector<int32_t> codes;
  };
  // Category 4 has gaps: 932 to 934 lie between its spans and belong to category 0. Code 2048
  // belongs to category 1, far from the other codes there.
  const std::vector<Row> rows = {
      {1, {0, 1, 4, 2048}},       {2, {256, 257}},        {3, Span(512, 528)},
      {4, Span(768, 785)},        {4, Span(928, 931)},    {4, Span(935, 937)},
      {5, Span(1024, 1026)},      {6, Span(1280, 1288)},  {7, {1536, 1537}},
      {8, Span(1792, 1796)},      {0, {9, 10, 932, 933, 934, 2049, -1}},
  };
  for (const Row& row : rows) {
    for (int32_t code : row.codes) {
      SCOPED_TRACE(code);
      EXPECT_EQ(GetLogCategory(code), row.category);
      // Codes without a category are checked for that alone; the round trip below is not asked of
      // them.
      if (row.category == 0) continue;
      const uint32_t wire = devproto::WireLogType(code);
      EXPECT_EQ(devproto::WireLogCategory(wire), static_cast<uint32_t>(row.category)) << "the query selects it";
      EXPECT_EQ(PageCode(wire), code) << "one mapping both ways";
    }
  }
  EXPECT_EQ(devproto::WireLogType(1280), 0x600u) << "a login";
  // Page code 1280 is 0x500 and travels as 0x600. The same step of 0x100 would put code 16 on
  // 0x110, but 2048 holds that place, so 16 maps to 0 and the mapping stays reversible.
  EXPECT_EQ(devproto::WireLogType(2048), 0x110u) << "Time Update is a system event on the wire";
  EXPECT_EQ(devproto::WireLogType(16), 0u) << "its wire place is Time Update's";
  EXPECT_EQ(PageCode(0x90), -1);
  // Taking 0x100 off would give 2048, but that code travels as 0x110, so 0x900 has no page code.
  EXPECT_EQ(PageCode(0x900), -1);
  EXPECT_EQ(PageCode(-5), -1);
}

// The meaning of D, V and B depends on the code. For 768, a nonzero D is the channel itself; with
// D at 0, V is a mask whose bit 0 is channel 1, so 5 gives "1 3 ". For 1794, V is a packed time
// and B the channel. For 1288, V is an address with its first part in the low byte: 0x0100A8C0
// gives 192.168.0.1.
TEST(LogTextTest, EventTextsFollowTheirRules) {
  struct Case {
    Form form;
    int32_t code;
    uint32_t D, V;
    uint8_t B;
    bool showType, oem;
    const char* name;
    std::string expected;
  };
  // Serves as V wherever a case expects a time. The single-digit hour, minute and second separate
  // the padded texts, 01:02:03, from the unpadded ones, 1:2:3.
  const uint32_t at = Packed(2025, 3, 7, 1, 2, 3);
  const std::string date = pagetext::FormatDate(pagetext::kYearMonthDay, 2025, 3, 7);
  // Several codes appear twice because the form changes the outcome: code 9 has a text in the
  // compact form and none in the item form. An empty expected text means that the combination has
  // no wording, as with 1794 in compact form when D is 1.
  const std::vector<Case> cases = {
      {Form::Compact, 776, 1, 0, 0, false, false, "", "Network Disconnect: Wireless"},
      {Form::Compact, 776, 2, 0, 0, false, false, "", "Network Disconnect"},
      {Form::Item, 931, 1, 0, 0, false, false, "", "IP Conflict Resumed: Wireless"},
      {Form::Compact, 768, 0, 5, 0, false, false, "", "Alarm In.: Channel No.: 1 3 "},
      {Form::Compact, 768, 4, 5, 0, false, false, "", "Alarm In.: Channel No.: 4"},
      {Form::Item, 769, 0, 0x80000001u, 0, false, false, "", "NetAlarm In. On: Channel No.: 1 32 "},
      {Form::Compact, 1794, 1, at, 3, true, false, "", ""},
      {Form::Compact, 1794, 0, at, 3, true, false, "", "Record Playback: Start Time: " + date + " 01:02:03"},
      {Form::Item, 1794, 2, at, 3, true, false, "", "Record Playback: Channel No.:3  End Time: " + date + " 01:02:03"},
      {Form::Item, 1794, 7, at, 3, false, false, "", "Record Playback: Channel No.: 3"},
      {Form::Compact, 4, 1, at, 0, false, false, "", "Device Upgrade"},
      {Form::Item, 4, 0, at, 0, false, false, "", "Device Upgradesuccess, Time: " + date + " 1:2:3"},
      {Form::Item, 1, 0, at, 0, false, false, "", "Device Shut Down, Time: " + date + " 1:2:3"},
      {Form::Item, 0, 1, 0, 0, false, false, "", "Normal Reboot [0x01]"},
      {Form::Compact, 256, 2, 0, 0, false, false, "", "Save Config: Net Config"},
      {Form::Compact, 257, 9, 0, 0, false, false, "", "Load Config: Config Info"},
      {Form::Compact, 256, 126, 0, 0, false, false, "", "Save Config: Color Config"},
      {Form::Compact, 1288, 0, 0x0100A8C0u, 0, false, false, "", "Net User Login: IP, 192.168.0.1"},
      {Form::Compact, 528, 3, 0xFFu, 0, false, false, "", "Other HDD error.<3>,Error<ff>"},
      {Form::Compact, 520, 2, 0, 0, false, false, "", "Set Storage device Type: Storage device No.: 2(Redundancy)"},
      {Form::Compact, 525, 2, 0, 0, false, false, "", "Set Storage device Type Storage device No.2(Reverse)"},
      {Form::Compact, 517, 9, 0, 0, false, false, "",
       "Storage device is no space: The residual percentage of storage device is : 9%"},
      {Form::Compact, 9, 2, 0, 0, false, false, "", "Static Detect On: Channel No.: 2"},
      {Form::Item, 9, 2, 0, 0, false, false, "", ""},
      {Form::Compact, 774, 1, 0, 0, false, false, "", "Motion Detect Off: Channel No.: 1"},
      {Form::Compact, 772, 1, 0, 0, false, true, "", "Video Signal Resumed : Channel No.: 1"},
      {Form::Compact, 1792, 0, 0, 255, false, false, "", "Record Search: Channel No.: all"},
      {Form::Compact, 1792, 0, 0, 0, true, false, "", "Record Search:  Off"},
      {Form::Item, 1792, 1, at, 0, false, false, "", "step into query page " + date + " 01:02:03"},
      {Form::Item, 1792, 0, at, 4, true, true, "", "query record file Channel No.:4  " + date + " 01:02:03"},
      {Form::Item, 1792, 5, at, 4, true, false, "", "Record Search: "},
      {Form::Compact, 1025, 0, 6, 0, false, false, "", "Start Record Channel No.: 2 3 "},
      {Form::Compact, 1280, 0, 0, 0, false, false, "admin", "User Login: admin"},
      {Form::Item, 1285, 0, 0, 0, false, false, "ops", "Add Group: Group Name, ops"},
      {Form::Compact, 937, 0, 0, 0, false, false, "", "MAC Conflict Resumed"},
      {Form::Compact, 2048, 0, 0, 0, false, false, "", "Time Update"},
      {Form::Compact, 775, 0, 0, 0, false, false, "", ""},
      {Form::Item, 10, 0, 0, 0, false, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.form == Form::Item ? " item" : " compact"));
    Values v;
    v.code = c.code;
    v.D = c.D;
    v.V = c.V;
    v.B = c.B;
    v.name = c.name;
    // Fresh options for each case keep one case's switches from leaking into the next.
    Options o;
    o.recordShowType = c.showType;
    o.oemVendor = c.oem;
    o.dateOrder = pagetext::kYearMonthDay;
    EXPECT_EQ(EventText(c.form, v, o, kKeys), c.expected);
  }
  EXPECT_EQ(ChannelMaskText(0), "");
}

// The entry starts zeroed, so shorter texts end in a zero byte. The detail is cut to its field and
// may fill it without a terminator; the prefix is copied whole and must fit.
CompactLogEntry Compact(uint32_t time, int32_t code, uint16_t data, const char* prefix, const char* detail) {
  CompactLogEntry e{};
  e.time = time;
  e.logType = static_cast<uint16_t>(devproto::WireLogType(code));
  e.data = data;
  std::memcpy(e.prefixText, prefix, std::strlen(prefix));
  std::memcpy(e.detail, detail, std::min<size_t>(std::strlen(detail), sizeof e.detail));
  return e;
}

TEST(LogTextTest, EntriesGiveARowOnlyWhenDatedShownAndTexted) {
  const uint32_t at = Packed(2025, 3, 7, 9, 8, 7);
  Options all;
  all.dateOrder = pagetext::kYearMonthDay;
  Options alarms = all;
  // Category 4 holds the alarm codes, 776 and 770 among them; 1280 and 1282 fall into category 6.
  alarms.category = 4;

  auto row = FormatCompactEntry(Compact(at, 776, 1, "NVR", ""), all, kKeys);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->event, "NVR:Network Disconnect: Wireless");
  EXPECT_EQ(row->timeText, pagetext::FormatDate(pagetext::kYearMonthDay, 2025, 3, 7) + " 09:08:07");
  EXPECT_TRUE(FormatCompactEntry(Compact(at, 776, 1, "NVR", ""), alarms, kKeys));
  EXPECT_FALSE(FormatCompactEntry(Compact(0, 776, 1, "NVR", ""), all, kKeys)) << "an empty entry";
  EXPECT_TRUE(FormatCompactEntry(Compact(at, 932, 0, "", ""), all, kKeys)) << "category 0 under all";
  EXPECT_FALSE(FormatCompactEntry(Compact(at, 932, 0, "", ""), alarms, kKeys)) << "but under no category";
  EXPECT_FALSE(FormatCompactEntry(Compact(at, 1280, 0, "", "admin"), alarms, kKeys)) << "another category";

  // The name ends within its 12 bytes: a cut character and the bytes past 12 are not read.
  CompactLogEntry named = Compact(at, 1282, 0, "", "");
  // Ten letters and a two-byte character make exactly 12 bytes, so the character is kept and XYZW
  // is ignored. The empty prefix still leaves its colon at the front of the event.
  std::memcpy(named.detail, "abcdefghij\xC3\xA9XYZW", 16);
  row = FormatCompactEntry(named, all, kKeys);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->event, ":Add User: abcdefghij\xC3\xA9");
  // Now the lead byte C3 is the twelfth byte and its second half would fall outside the name, so
  // it is dropped and eleven letters remain.
  std::memcpy(named.detail, "abcdefghijk\xC3XYZW", 16);
  EXPECT_EQ(FormatCompactEntry(named, all, kKeys)->event, ":Add User: abcdefghijk");

  // Item form: the item's own time decides, not the entry's.
  DeviceLogEntry item{};
  item.time = at;
  // Form 1 makes the content bytes read as a LogItem; the text entry further down leaves the form
  // at 0.
  item.contentForm = 1;
  LogItem inner{};
  inner.logType = static_cast<uint16_t>(devproto::WireLogType(770));
  inner.data = 3;
  std::memcpy(item.content, &inner, sizeof inner);
  EXPECT_FALSE(FormatDeviceEntry(item, all, kKeys)) << "the item's month is 0";
  inner.time = at;
  // The content holds a copy, so changing inner has no effect until it is copied in again. The
  // entry's own type is still 0, so passing the alarm filter depends on the item's code, 770.
  std::memcpy(item.content, &inner, sizeof inner);
  row = FormatDeviceEntry(item, alarms, kKeys);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->event, "Alarm End: Channel No.: 3");

  // Text form: the content as it stands, filtered by its 32-bit code.
  DeviceLogEntry text{};
  text.time = at;
  text.logType = static_cast<int32_t>(devproto::WireLogType(1280));
  // The text must stop at 64 characters by the field's size, since no zero byte ends it.
  std::memset(text.content, 'x', sizeof text.content);  // 64 bytes, no terminator
  row = FormatDeviceEntry(text, all, kKeys);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->event, std::string(64, 'x'));
  EXPECT_FALSE(FormatDeviceEntry(text, alarms, kKeys));
  std::memset(text.content, 0, sizeof text.content);
  EXPECT_FALSE(FormatDeviceEntry(text, all, kKeys)) << "no content, no row";
}

}  // namespace
}  // namespace log_text_test
}  // namespace tavix::paramdesk::logtext

namespace tavix::paramdesk::pagedlog {
namespace log_text_test {
namespace {

// The constant of the same name above sits inside the logtext namespace and cannot be seen from
// here.
const logtext::Translate kKeys = [](const std::string& key) { return key; };

TEST(PagedLogTextTest, TypeNamesAndItemTextsByCode) {
  struct Case {
    int32_t code;
    bool oem;
    std::string name;
  };
  // The vendor switch changes the name of 772, and a code without a name, such as 2048, falls back
  // to its number.
  for (const Case& c : std::vector<Case>{{1280, false, "User Login"},
                                         {519, false, "Set Storage device Type: read-only"},
                                         {520, false, "Set Storage device Type:Redundancy"},
                                         {771, false, "Video Loss On"},
                                         {772, false, "Video Loss Off"},
                                         {772, true, "Video Signal Resumed"},
                                         {774, false, "Motion Detect  Off"},
                                         {1792, false, "Record Search "},
                                         {1025, false, "r_Record"},
                                         {2048, false, "2048"}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(LogTypeName(c.code, c.oem, kKeys), c.name);
  }
  struct Item {
    int32_t code;
    uint8_t data;
    const char* context;  // 8 bytes
    std::string text;
  };
  // FormatLogItemText takes no translation, so the expected texts are its fixed Chinese ones. The
  // type of a saved configuration comes from data, while channel, mask and name come from the
  // context bytes: 0x05 is channel 5 and 0x1f is printed as a hexadecimal mask.
  const std::vector<Item> items = {
      {0, 1, "", "异常重启"},
      {256, 3, "", "保存配置，配置类型：3"},
      {768, 0, "\x05", "外部报警输入，通道号：5"},
      {1025, 0, "\x1f", "手动录象开，通道号掩码：1f"},  // no stray "d" after the mask
      {1282, 0, "bob\xC3\xA9", "添加用户：bob\xC3\xA9"},
      {1282, 0, "abcdefg\xC3", "添加用户：abcdefg"},  // a cut character is dropped
      {1287, 0, "ops", "修改用户组：组名　ops"},
      {775, 0, "", ""},
  };
  for (const Item& i : items) {
    SCOPED_TRACE(i.code);
    LogItem item{};
    item.logType = static_cast<uint16_t>(devproto::WireLogType(i.code));
    item.data = i.data;
    // An eight-byte context such as "abcdefg" plus C3 fills the field and leaves no terminator, so
    // the name has to be bounded by length.
    std::memcpy(item.context, i.context, std::strlen(i.context));
    EXPECT_EQ(FormatLogItemText(item), i.text);
  }
  const uint32_t at = PackLogTime({2025, 3, 7, 9, 8, 7});
  EXPECT_EQ(FormatLogTime(at), "2025-03-07 09:08:07");
  EXPECT_EQ(FormatShortLogTime(at), "25-03-07 09:08:07");
}

TEST(PagedLogTextTest, DetailLinesSplitAtTheFirstColonAndNeedTheirNewline) {
  struct Case {
    std::string detail;
    std::vector<std::pair<std::string, std::string>> rows;
  };
  // Only the first colon splits, so "k:v:w" keeps "v:w" as its value, and a carriage return stays
  // in it. An empty line gives a row of two empty texts, "last" is lost for want of a newline, and
  // a value of 300 characters is cut to 255.
  const std::vector<Case> cases = {
      {"a:b\nc\n", {{"a", "b"}, {"c", ""}}},
      {"k:v:w\r\n\nlast", {{"k", "v:w\r"}, {"", ""}}},
      {"", {}},
      {"x:" + std::string(300, 'y') + "\n", {{"x", std::string(255, 'y')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail.substr(0, 20));
    DetailedLogEntry entry{};
    // The zeroed entry supplies the end of the text, since only the characters themselves are
    // copied.
    std::memcpy(entry.detailText, c.detail.data(), c.detail.size());
    EXPECT_EQ(DetailRows(entry), c.rows);
  }
  // A detail text filling all its bytes without a terminator stays within them.
  DetailedLogEntry full{};
  // Every byte is a complete empty line, so the row count equals the field's size; one row more
  // would mean a read past its end.
  std::memset(full.detailText, '\n', sizeof full.detailText);
  EXPECT_EQ(DetailRows(full).size(), sizeof full.detailText);
}

}  // namespace
}  // namespace log_text_test
}  // namespace tavix::paramdesk::pagedlog
