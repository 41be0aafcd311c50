// The serial, PTZ, DDNS and manual alarm control rules over hand-written records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/paramdesk/model/DdnsPageModel.h"
#include "controls/paramdesk/model/ManualControlModel.h"
#include "controls/paramdesk/model/SerialRecords.h"

namespace tavix::paramdesk {
namespace device_page_model_test {
namespace {

// A channel entry from its nine bytes: protocol, camera, address, matrix, data bits,
// stop bits, parity, baud code, PTZ type.
serial::PtzChannelEntry Entry(std::initializer_list<uint8_t> bytes) {
  // Zeroed first, so a short list leaves the remaining fields at zero: Entry({120}) sets only the
  // protocol. The length is held to the size of the entry, so a longer list cannot write past it.
  serial::PtzChannelEntry e{};
  std::memcpy(&e, std::data(bytes), std::min(bytes.size(), sizeof e));
  return e;
}
// Returns a copy of the raw entry, so comparing it also catches a change to a field the test does
// not name.
std::vector<uint8_t> BytesOf(const serial::PtzChannelEntry& e) {
  const auto* p = reinterpret_cast<const uint8_t*>(&e);
  return {p, p + sizeof e};
}

TEST(SerialModel, CountsFromRecordsAreHeldToTheirLists) {
  struct Case {
    int32_t count;
    int limit, items;
  };
  // Counts come from the device as signed numbers. Below zero they give an empty list and above
  // the limit the full one, so that 12 with a limit of 10 shows 10 items.
  const Case cases[] = {{3, 10, 3}, {12, 10, 10}, {-1, 10, 0}, {0, 100, 0}, {250, 100, 100}, {40, 32, 32}};
  for (const Case& c : cases) EXPECT_EQ(serial::ListCount(c.count, c.limit), c.items) << c.count;
  // The remote channels are subtracted from the total and the result is held at zero from below:
  // 16 - 8 = 8 and 8 - 12 gives 0. A negative remote count is subtracted as it is, so 8 - (-4) =
  // 12.
  EXPECT_EQ(serial::LocalChannelCount(16, 8), 8);
  EXPECT_EQ(serial::LocalChannelCount(8, 12), 0) << "more remote channels than channels";
  EXPECT_EQ(serial::LocalChannelCount(8, -4), 12);
}

TEST(SerialModel, TheFixedLineDeviceOffersThreeBaudRates) {
  std::vector<int> codes;
  for (const serial::BaudItem& item : serial::BaudItems(16)) codes.push_back(item.code);
  // Device type 16 is offered codes 3 to 5 only. Other types, tried here with 5, get eight rates
  // starting at code 2, so an item's place in the list is not its code.
  EXPECT_EQ(codes, (std::vector<int>{3, 4, 5}));
  const auto all = serial::BaudItems(5);
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(all.front().code, 2);
  EXPECT_EQ(all.front().text, "1200");
  EXPECT_EQ(all.back().text, "115200");
}

TEST(SerialModel, OnlyTheSixMatrixProtocolsShowTheMatrixRow) {
  for (const char* name : {"ADMATRIX", "JQ-MATRIX", "PE5051K", "PELCO-9750", "PELCO-CM9760", "PELCOASCII"})
    EXPECT_TRUE(serial::IsMatrixProtocol(name)) << name;
  // The match is exact: lower case, a trailing space or an empty name do not count as a matrix
  // protocol.
  for (const char* name : {"PELCOD", "pelcoascii", "PELCOASCII ", ""}) EXPECT_FALSE(serial::IsMatrixProtocol(name)) << name;
}

// Shows each stored line and stores the result again, which proves that opening and saving a page
// without an edit leaves the record as it was, apart from the stop bits.
TEST(SerialModel, LinesShowAsTheirItemsAndStoreBack) {
  struct Case {
    const char* what;
    uint8_t data, stop, parity, baud;
    serial::LineChoice shown;
  };
  // The shown values are list positions for data bits, stop bits and parity, and the code itself
  // for the baud rate. Anything the lists do not hold shows as -1, which later means "keep what is
  // stored".
  const Case cases[] = {
      {"8N1 9600", 3, 0, 0, 5, {3, 0, 0, 5}},
      {"stop bits 1 shows two", 2, 1, 2, 9, {2, 1, 2, 9}},
      {"codes without an item", 7, 2, 9, 1, {-1, 1, -1, -1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(serial::ShowLine(c.data, c.stop, c.parity, c.baud), c.shown) << c.what;
    // Storing what was shown writes back what was read, but a stop value of 1 becomes 2.
    uint8_t data = c.data, stop = c.stop, parity = c.parity, baud = c.baud;
    serial::StoreLine(c.shown, data, stop, parity, baud);
    EXPECT_EQ(data, c.data) << c.what;
    // Any stop value other than zero shows as item 1, and item 1 is written as 2. A stored 1
    // therefore cannot survive a save.
    EXPECT_EQ(stop, c.stop == 0 ? 0 : 2) << c.what;
    EXPECT_EQ(parity, c.parity) << c.what;
    EXPECT_EQ(baud, c.baud) << c.what;
  }
  // Lists without a selection keep the stored values (the baud code too).
  uint8_t data = 1, stop = 2, parity = 4, baud = 0;
  serial::StoreLine(serial::LineChoice{}, data, stop, parity, baud);
  // Widened to int so that a failure prints numbers and not characters.
  EXPECT_EQ(std::vector<int>({data, stop, parity, baud}), std::vector<int>({1, 2, 4, 0}));
}

TEST(SerialModel, PortsStoreTheirLineAndFunction) {
  serial::CommPageRecord r{};
  r.functionCount = 3;
  // With three functions in the list the valid values are 0 to 2, so 2 is the last one that shows
  // and the 7 of the next port shows as -1.
  r.portFunction[0] = 2;
  r.portFunction[1] = 7;  // beyond the list
  r.ports[0] = {3, 0, 0, 7};
  r.ports[1] = {3, 2, 2, 5};
  const serial::PortChoice first = serial::ShowPort(r, 0);
  EXPECT_EQ(first.function, 2);
  EXPECT_EQ(first.line, (serial::LineChoice{3, 0, 0, 7}));
  EXPECT_EQ(serial::ShowPort(r, 1).function, -1);
  serial::PortChoice edit = serial::ShowPort(r, 1);
  // Only the baud code is edited. The function stays at -1 from ShowPort, and storing must not
  // write that over the 7 in the record.
  edit.line.baudCode = 6;
  serial::StorePort(edit, r, 1);
  EXPECT_EQ(r.portFunction[1], 7) << "no function chosen: kept";
  EXPECT_EQ(r.ports[1].baudCode, 6);
  EXPECT_EQ(r.ports[0].baudCode, 7);
  // The record has ports 0 and 1. Storing to a port beyond them must change nothing, not even the
  // last port.
  serial::StorePort(edit, r, 2);  // no such port
  EXPECT_EQ(r.ports[1].baudCode, 6);
}

// Applies the same edit to the same entry under different PTZ types. A local channel takes the
// whole line, while a remote one takes only its type in the last byte and keeps protocol, address
// and line.
TEST(SerialModel, ChannelsStoreLocalLinesAndOnlyTheTypeOfRemoteOnes) {
  struct Case {
    const char* what;
    bool remotePtz;
    int ptzType;
    std::vector<uint8_t> after;
  };
  // Entry: protocol 1, camera 9, address 4, matrix 0, 8 data bits, one stop bit, no
  // parity, 9600, local. The choice: protocol 2, address 300, matrix 5, 2400, two stop bits.
  const Case cases[] = {
      {"local", false, -1, {2, 9, 255, 5, 3, 2, 0, 3, 0}},
      {"remote PTZ, local chosen", true, 0, {2, 9, 255, 5, 3, 2, 0, 3, 0}},
      {"remote chosen", true, 1, {1, 9, 4, 0, 3, 0, 0, 5, 1}},
      {"type list without a selection on a local channel", true, -1, {2, 9, 255, 5, 3, 2, 0, 3, 0}},
      {"no remote PTZ: the type is never stored", false, 1, {2, 9, 255, 5, 3, 2, 0, 3, 0}},
  };
  for (const Case& c : cases) {
    serial::PtzChannelEntry e = Entry({1, 9, 4, 0, 3, 0, 0, 5, 0});
    // Starting from the shown entry matters: fields the test does not edit, such as data bits and
    // parity, are then written back unchanged. The second argument is the length of the protocol
    // list.
    serial::ChannelChoice choice = serial::ShowChannel(e, 4);
    choice.protocol = 2;
    // The address is stored in one byte, so 300 is held to 255 and not wrapped to 44.
    choice.address = 300;
    choice.matrixId = 5;
    choice.line.baudCode = 3;
    // Item 1 is "two stop bits" and is stored as 2, as the sixth byte of the expected entries
    // shows.
    choice.line.stopBits = 1;
    choice.ptzType = c.ptzType;
    serial::StoreChannel(choice, c.remotePtz, e);
    EXPECT_EQ(BytesOf(e), c.after) << c.what;
  }
  serial::PtzChannelEntry remote = Entry({1, 9, 4, 0, 3, 0, 0, 5, 1});
  // An empty choice has no PTZ type, so the stored one decides. It is remote, and nothing else may
  // be written either.
  serial::StoreChannel(serial::ChannelChoice{}, true, remote);
  EXPECT_EQ(BytesOf(remote), (std::vector<uint8_t>{1, 9, 4, 0, 3, 0, 0, 5, 1})) << "a stored remote type stays remote";
  EXPECT_EQ(serial::ShowChannel(Entry({120}), 100).protocol, -1) << "protocol beyond the list";
}

// The lower bound depends on whether the service is NO-IP, but the upper one must lie above both
// lower bounds or it falls back to 65535. In the last row 300 is well above the service's own
// bound of 30 and still falls back, because it does not exceed the NO-IP bound of 300.
TEST(DdnsModel, AliveBoundsAndTheirFallback) {
  struct Case {
    bool noIp;
    int noIpLow, low, high;
    ddns::AliveBounds bounds;
  };
  const Case cases[] = {
      {false, 300, 300, 65535, {300, 65535}},
      {false, 300, 300, 200, {300, 65535}},  // not above the lower bounds
      {true, 60, 300, 3600, {60, 3600}},
      {true, 60, 300, 120, {60, 65535}},     // above NO-IP's bound but not the other's
      {false, 300, 30, 300, {30, 65535}},
  };
  for (const Case& c : cases) EXPECT_EQ(ddns::AliveBoundsFor(c.noIp, c.noIpLow, c.low, c.high), c.bounds) << c.high;
  EXPECT_EQ(ddns::ClampAlive(100, {300, 65535}), 300);
  EXPECT_EQ(ddns::ClampAlive(70000, {300, 65535}), 65535);
  EXPECT_EQ(ddns::BoundsText({300, 65535}), "300~65535");
}

TEST(DdnsModel, TheAddressKeepsThirtyBytesWithoutSplittingACharacter) {
  // Written as bytes so that the lengths do not depend on how the source file is encoded.
  const std::string cjk = "\xE4\xB8\xAD";  // one character, three bytes
  std::string ten, eleven;
  for (int i = 0; i < 10; ++i) ten += cjk;
  eleven = ten + cjk;
  struct Case {
    std::string text, kept;
  };
  // Ten of these characters fill the 30 bytes exactly and are kept. In the last row a cut at byte
  // 30 would leave one byte of the three, so the whole character goes and 29 bytes remain.
  const Case cases[] = {
      {std::string(20, 'a'), std::string(20, 'a')},
      {std::string(31, 'a'), std::string(30, 'a')},
      {ten, ten},
      {eleven, ten},
      {std::string(29, 'a') + cjk, std::string(29, 'a')},
  };
  for (const Case& c : cases) EXPECT_EQ(ddns::LimitAddress(c.text), c.kept) << c.text.size();
}

TEST(DdnsModel, TextsAreCutToTheirFieldsAndPadded) {
  ddns::DdnsServerEntry e;
  // The filler makes leftovers visible: in a zeroed entry, missing padding or a missing terminator
  // would go unnoticed.
  std::memset(&e, 0xEE, sizeof e);
  // The field has 32 bytes and the last one is kept for the terminator, so 31 characters remain.
  ddns::PutText(e.password, std::string(40, 'p'));
  EXPECT_EQ(ddns::FieldText(e.password), std::string(31, 'p'));
  EXPECT_EQ(e.password[31], 0);
  // 30 bytes and the two of the character would fill all 32 and leave no terminator. Half a
  // character is not kept either, so the text ends after 30.
  ddns::PutText(e.alias, std::string(30, 'x') + "\xC3\xA9");  // the two-byte character does not fit
  EXPECT_EQ(ddns::FieldText(e.alias), std::string(30, 'x'));
  EXPECT_EQ(e.alias[30], 0);
  ddns::PutText(e.userName, "dvr");
  // The rest of the field is cleared to its end and not just terminated, so no part of an older,
  // longer name is saved with the record.
  for (size_t i = 3; i < sizeof e.userName; ++i) EXPECT_EQ(e.userName[i], 0) << i;
  EXPECT_EQ(static_cast<uint8_t>(e.domainName[0]), 0xEE) << "another field is untouched";
}

TEST(DdnsModel, ServiceCountsAreHeldToTen) {
  ddns::MultiDdnsPageRecord r{};
  for (int32_t count : {12, -3, 3}) {
    // The count is read from the record each time, so one record serves all three cases.
    r.serverCount = count;
    EXPECT_EQ(ddns::ServerCount(r), count > 10 ? 10 : count < 0 ? 0 : count);
  }
}

// A column flag is set only if every output counted has that state, so mixed rows leave all three
// flags off. The first argument holds the states and the second says how many of them count.
TEST(ManualControlModel, TheAllColumnCountsEveryOutputItHolds) {
  using manual::kManual;
  using manual::kSchedule;
  using manual::kStop;
  std::array<int, 16> rows{};
  rows.fill(kSchedule);
  EXPECT_EQ(manual::AllColumn(rows, 12), (std::array<bool, 3>{true, false, false}));
  rows[10] = kManual;  // output 11, not offered as a column, still counts
  EXPECT_EQ(manual::AllColumn(rows, 12), (std::array<bool, 3>{false, false, false}));
  // With eight outputs the changed row lies beyond the count and no longer matters.
  EXPECT_EQ(manual::AllColumn(rows, 8), (std::array<bool, 3>{true, false, false}));
  rows.fill(kStop);
  // A count above the 16 rows is held to them, or the walk would run past the array.
  EXPECT_EQ(manual::AllColumn(rows, 40), (std::array<bool, 3>{false, false, true}));
  // With no outputs nothing agrees on a state, so no flag is set. Rows of -1, which have no state,
  // give the same result.
  EXPECT_EQ(manual::AllColumn(rows, 0), (std::array<bool, 3>{false, false, false}));
  rows.fill(-1);
  EXPECT_EQ(manual::AllColumn(rows, 4), (std::array<bool, 3>{false, false, false}));
  // At most eight outputs become columns, although the "all" column goes on counting the others.
  EXPECT_EQ(manual::OfferedOutputs(12), 8);
  EXPECT_EQ(manual::OfferedOutputs(-1), 0);
  // Rows and modes number the states differently, so the two conversions must undo each other. A
  // mode outside the three is shown as stop.
  for (uint16_t mode : {0, 1, 2}) EXPECT_EQ(manual::ModeOfRow(manual::RowOfMode(mode)), mode);
  EXPECT_EQ(manual::RowOfMode(7), kStop);
}

}  // namespace
}  // namespace device_page_model_test
}  // namespace tavix::paramdesk
