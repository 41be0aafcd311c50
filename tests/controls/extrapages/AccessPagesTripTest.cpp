// The platform access pages with fixed records, channel tables, mobile identity and text
// blocks over devsim: one table of the types, each a Save unchanged (the device's bytes,
// 0xA5 ones too, stay) and one edit that reaches the device's record at its offsets (or
// as the whole expected text) and shows again after DeleteDvrData, hide and show.
#include <QApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/model/PageTypes.h"
#include "tests/controls/extrapages/PlatformPageFixture.h"

namespace tavix::extrapages::test {
namespace access_pages_trip_test {
namespace {

using Bytes = ui::RecordBytes;

// The device's text with one value replaced, padded with zeros to `size` (0: unpadded).
Bytes TextWith(const Bytes& before, const std::string& from, const std::string& to, size_t size) {
  std::string text(before.begin(), before.end());
  text = text.substr(0, text.find('\0'));
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  Bytes bytes(text.begin(), text.end());
  if (size > bytes.size()) bytes.resize(size, 0);
  return bytes;
}

PlatformTrip Trip(int type, std::vector<FieldEdit> edits, std::vector<std::pair<size_t, Bytes>> patches,
                  int saveId = 1) {
  PlatformTrip trip;
  trip.type = type;
  trip.edits = std::move(edits);
  trip.patches = std::move(patches);
  trip.saveId = saveId;
  return trip;
}

class AccessPagesTripTest : public PlatformPageFixture {};

TEST_F(AccessPagesTripTest, EveryTypeSavesUnchangedAndOneEditByteExact) {
  std::vector<PlatformTrip> trips = {
      Trip(6, {{1573, "192.168.1.10"}, {1577, "7"}}, {{4, {0xC0, 0xA8, 0x01, 0x0A}}, {2, {7, 0}}}),
      Trip(7, {{289, "10.0.0.5"}, {1623, "8080"}}, {{68, {10, 0, 0, 5}}, {72, {0x90, 0x1F, 0, 0}}}),
      Trip(40, {{1639, "PU9"}}, {{12, TextField("PU9", 64)}}, 430),
      Trip(10, {{209, "10.1.2.3"}, {1747, "6061"}}, {{6, TextField("10.1.2.3", 32)}, {4, {0xAD, 0x17}}}),
      Trip(8, {{221, "10.9.8.7"}, {1011, "5061"}}, {{0, TextField("10.9.8.7", 16)}, {112, {0xC5, 0x13}}}),
      Trip(9, {{1629, "FD Two"}}, {{48, TextField("FD Two", 68)}}),
      Trip(13, {{1758, "123456"}}, {{24, TextField("123456", 32)}}),
      Trip(39, {{1415, "7000"}}, {{84, {0x58, 0x1B, 0, 0}}}, 402),
      Trip(5, {{1635, "9000"}, {219, "10.0.0.8"}}, {{28, {0x28, 0x23, 0, 0}}, {32, TextField("10.0.0.8", 16)}}),
      Trip(44, {{442, "server.example"}}, {{36, TextField("server.example", 128)}}),
      Trip(45, {{443, "13912345678"}}, {{8, TextField("13912345678", 20)}}, 430),
      Trip(11, {{1587, "7001"}}, {{8, {0x59, 0x1B}}}),
      Trip(30, {{1623, "6201"}}, {{8, {0x39, 0x18, 0, 0}}}),
      Trip(3, {{1754, "5070"}, {1756, "http://acs.example/x"}}, {{20, {0xCE, 0x13}}, {152, TextField("http://acs.example/x", 64)}}),
  };
  struct TextTrip {
    int type;
    FieldEdit edit;
    const char* from;
    const char* to;
    size_t size;
    int saveId;
  };
  const TextTrip texts[] = {
      {32, {307, "new.domain"}, "Domain:connect.local", "Domain:new.domain", 0, 1},
      {38, {1415, "7500"}, "Port:7400", "Port:7500", 0, 402},
      {37, {379, "7400"}, "iCenServicePort:7300", "iCenServicePort:7400", 4096, 359},
      {28, {291, "/fw2"}, "szUpPath:/update", "szUpPath:/fw2", 2048, 237},
      {29, {465, "13300000002"}, "PhoneNo:13300000001", "PhoneNo:13300000002", 1024, 237},
      {26, {1948, "http://127.0.0.1/soap2"}, "http://127.0.0.1/soap", "http://127.0.0.1/soap2", 1024, 1},
  };
  for (const TextTrip& t : texts) {
    PlatformTrip trip;
    trip.type = t.type;
    trip.edits = {t.edit};
    trip.whole = TextWith(*Device(t.type), t.from, t.to, t.size);
    trip.saveId = t.saveId;
    trips.push_back(trip);
  }
  // Type 34's block as the page writes it.
  PlatformTrip period;
  period.type = 34;
  period.edits = {{221, "10.1.1.1"}, {349, "80"}, {350, "AB"}};
  const std::string golden = "Enable:1\r\nServerIP:10.1.1.1\r\nServerPort:80\r\nPUID:AB\r\niReportInfoPeriod:60\r\n";
  ASSERT_EQ(golden.size(), 75u);
  period.whole = Bytes(golden.begin(), golden.end());
  period.saveId = 390;
  trips.push_back(period);

  std::vector<int> covered;
  for (const PlatformTrip& trip : trips) {
    RunTrip(trip);
    covered.push_back(trip.type);
    const PageType* row = FindPageType(trip.type);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->built) << trip.type;
  }
  EXPECT_EQ(covered.size(), 21u);
  // Type 10 goes by configuration 16 itself; extended 190 is never written for it.
  EXPECT_FALSE(host_.device().config().Get(
      static_cast<uint16_t>(devproto::extended::kCommandBase + devproto::extended::kPlatformRecord), 10));
}

}  // namespace
}  // namespace access_pages_trip_test
}  // namespace tavix::extrapages::test
