// The registration family of platform access pages over devsim, through the control:
// one table of round trips (Save unchanged leaves devsim's record byte for byte, one
// edit's bytes reach it and show again), the goldens, and each page's own rules.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/extrapages/CPlatformPage.h"
#include "sim/devsim/RegistrationPageRecords.h"
#include "tests/controls/extrapages/PlatformPageFixture.h"
#include "tests/support/Artefacts.h"

namespace tavix::extrapages::test {
namespace {

using tavix::test::kChecked;
using tavix::test::kUnchecked;
using tavix::test::SetShownText;

ui::RecordBytes Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

std::string TextOf(const ui::RecordBytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), strnlen(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
ui::RecordBytes Block(const std::string& text) {
  ui::RecordBytes block(4096, 0);
  std::memcpy(block.data(), text.data(), text.size());
  return block;
}
// The device's first text with one line replaced.
ui::RecordBytes Replaced(int type, const std::string& from, const std::string& to) {
  std::string text = TextOf(devsim::RegistrationPageRecord(type, ConfigPageHost::DefaultProfile()));
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return Block(text);
}

std::vector<PlatformTrip> Trips() {
  std::vector<PlatformTrip> trips;
  auto add = [&](int type, int save, std::vector<FieldEdit> edits, std::vector<std::pair<size_t, ui::RecordBytes>> patches) {
    PlatformTrip trip;
    trip.type = type;
    trip.saveId = save;
    trip.edits = std::move(edits);
    trip.patches = std::move(patches);
    trips.push_back(std::move(trip));
  };
  add(50, 402, {{458, "10.0.0.9"}}, {{4, TextField("10.0.0.9", 128)}});
  add(48, 1, {{419, "DEV-48"}, {507, kUnchecked}}, {{0, Le32(0)}, {4, TextField("DEV-48", 128)}});
  add(42, 402, {{1947, "srv.example"}}, {{8, TextField("srv.example", 128)}});
  add(41, 430, {{1415, "7777"}}, {{260, Le32(7777)}});
  // Written over the previous text: the bytes after its end stay.
  add(51, 402, {{325, "Title"}}, {{48, {'T', 'i', 't', 'l', 'e', 0}}});
  add(14, 1, {{221, "192.168.0.1"}, {1761, "6101"}}, {{14, TextField("192.168.0.1", 16)}, {8, {0xD5, 0x17}}});
  add(15, 1, {{1007, "192.168.1.10"}}, {{4, {0xC0, 0xA8, 0x01, 0x0A}}});
  add(12, 1, {{1007, "10.0.0.5"}}, {{36, {0x0A, 0x00, 0x00, 0x05}}});
  add(49, 402, {{517, "SEQ-X"}}, {{20, TextField("SEQ-X", 24)}});
  add(47, 359, {{318, "120"}}, {{664, Le32(120)}});
  add(2, 1, {{1591, "DEVICE-ID-1"}}, {{24, TextField("DEVICE-ID-1", 24)}});
  add(4, 1, {{290, "cs.example"}}, {{108, TextField("cs.example", 64)}});
  add(36, 1, {{1591, "DEV-36"}}, {{4, TextField("DEV-36", 32)}});
  add(53, 390, {{531, "ua.example"}}, {{20, TextField("ua.example", 128)}});
  PlatformTrip channelIps;
  channelIps.type = 33;
  channelIps.saveId = 431;
  channelIps.edits = {{308, "Channel 2"}, {1007, "1.1.1.1"}, {1009, "2.2.2.2"}, {1010, "", "0.0.0.0"}, {1011, "4.4.4.4"}};
  channelIps.whole = Replaced(33, "ChannelIP:127.0.0.2&&0.0.0.0&&0.0.0.0&&0.0.0.0\r\n",
                              "ChannelIP:1.1.1.1&&2.2.2.2&&0.0.0.0&&4.4.4.4\r\n");
  trips.push_back(channelIps);
  PlatformTrip identities;
  identities.type = 31;
  identities.edits = {{314, "200000", "102400"}};
  identities.whole = Replaced(31, "MaxBitRate:4096\r\n", "MaxBitRate:102400\r\n");
  trips.push_back(identities);
  return trips;
}

class RegistrationPagesTest : public PlatformPageFixture {
 protected:
  CPlatformPage* OpenPage(int type) { return dynamic_cast<CPlatformPage*>(Open(type)); }
};

TEST_F(RegistrationPagesTest, EachTypeRoundTripsThroughDevsim) {
  for (const PlatformTrip& trip : Trips()) RunTrip(trip);
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());
}

}  // namespace
}  // namespace tavix::extrapages::test
