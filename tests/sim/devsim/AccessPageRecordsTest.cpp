// A simulated device's platform access records: each at its page's size on its road,
// 0xA5 in the bytes no page names, texts zero-padded, ports in range; text blocks whole;
// the dial-up record's network kinds and the serial port count the pages rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "sdk/devproto/AccessLayouts.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sim/devsim/AccessPageRecords.h"
#include "sim/devsim/HostRecordDefaults.h"

namespace tavix::devsim {
namespace {

// The command the platform records are stored under, with the record type as the channel; type 10
// is the exception among the fixed records.
constexpr uint16_t kExtended = devproto::extended::kCommandBase + devproto::extended::kPlatformRecord;

// A run of bytes in a record: {108, 16} covers offsets 108 to 123.
struct Span {
  size_t at, size;
};

// What one record type must hold: 0xA5 in each unnamed span, a non-empty text with zeros behind it
// in each text span, and a port in range at each listed offset, split by whether the port takes
// two or four bytes.
struct FixedRow {
  int type;
  size_t size;
  std::vector<Span> unnamed;
  std::vector<Span> texts;
  std::vector<size_t> u16Ports;
  std::vector<size_t> u32Ports;
};

TEST(AccessPageRecords, FixedRecordsNameValidFieldsAndKeepTheRestAtA5) {
  DeviceProfile profile;
  ConfigStore store(profile);
  PutHostRecordDefaults(store, profile);
  // To read a row, take type 3: 300 bytes in all, offsets 108 to 123 and 280 to 299 unnamed, ten
  // texts, and two-byte ports at 20 and 150. A changed layout has to be changed here by hand,
  // since the offsets are written out and not taken from the layout headers.
  const FixedRow rows[] = {
      {3, 300, {{108, 16}, {280, 20}}, {{4, 16}, {22, 32}, {54, 32}, {86, 20}, {132, 16}, {152, 64}, {216, 16}, {232, 16}, {248, 16}, {264, 16}}, {20, 150}, {}},
      {5, 180, {{148, 32}}, {{8, 16}, {32, 16}, {56, 16}, {72, 36}, {108, 36}}, {}, {4, 28, 52}},
      {6, 172, {{10, 2}, {108, 64}}, {{12, 24}, {36, 32}, {68, 32}}, {8, 100, 102}, {}},
      {7, 252, {}, {{4, 64}, {76, 64}, {140, 64}, {220, 32}}, {}, {72, 208, 212, 216}},
      {8, 124, {{118, 6}}, {{0, 16}, {16, 32}, {48, 32}, {80, 32}}, {112, 114, 116}, {}},
      {9, 172, {{136, 36}}, {{8, 16}, {28, 20}, {48, 68}, {116, 20}}, {}, {24}},
      {10, 152, {{0, 4}}, {{6, 32}, {38, 32}, {70, 32}, {102, 50}}, {4}, {}},
      {11, 1212, {{10, 2}, {700, 512}}, {{12, 16}, {28, 32}, {636, 32}, {668, 32}}, {8}, {}},
      {13, 120, {{4, 2}, {56, 64}}, {{8, 16}, {24, 32}}, {6}, {}},
      {30, 256, {{252, 4}}, {{16, 32}, {48, 16}}, {}, {8}},
      {39, 348, {{92, 256}}, {{4, 64}, {68, 16}}, {}, {84}},
      {40, 236, {{172, 64}}, {{12, 64}, {76, 32}, {108, 64}}, {}, {8}},
      {44, 240, {}, {{4, 32}, {36, 128}, {168, 64}}, {}, {164}},
      {45, 284, {{104, 180}}, {{8, 20}, {28, 20}, {48, 12}, {60, 12}, {72, 32}}, {}, {}},
  };
  for (const FixedRow& row : rows) {
    SCOPED_TRACE(row.type);
    const uint16_t command = row.type == 10 ? kPlatformAccess : kExtended;
    const auto record = store.Get(command, row.type);
    // The record type is passed where other commands take a channel number.
    ASSERT_TRUE(record);
    // Fatal, because the spans below index the record directly and would read past a shorter one.
    ASSERT_EQ(record->size(), row.size);
    EXPECT_EQ(*record, *AccessPageDefault(row.type, profile));
    for (const Span& span : row.unnamed) {
      for (size_t i = span.at; i < span.at + span.size; ++i) EXPECT_EQ((*record)[i], 0xA5) << i;
    }
    for (const Span& span : row.texts) {
      const auto* field = reinterpret_cast<const char*>(&(*record)[span.at]);
      // The search stops at the span's end, so a text without a NUL gets length equal to size and
      // fails the check below.
      const size_t length = strnlen(field, span.size);
      EXPECT_GT(length, 0u) << span.at;
      ASSERT_LT(length, span.size) << span.at;
      // Everything behind the text has to be zero, not just the byte after it.
      for (size_t i = length; i < span.size; ++i) EXPECT_EQ(field[i], 0) << span.at + i;
    }
    // Two bytes can't hold more than 65535, so not being zero is the whole range check; the
    // four-byte ports need both ends tested.
    for (size_t at : row.u16Ports) EXPECT_NE(devproto::ReadU16(&(*record)[at]), 0) << at;
    for (size_t at : row.u32Ports) {
      const uint32_t port = devproto::ReadU32(&(*record)[at]);
      EXPECT_TRUE(port >= 1 && port <= 65535) << at;
    }
  }
  EXPECT_FALSE(store.Get(kExtended, 10));  // type 10 lives on configuration 16 only
}

TEST(AccessPageRecords, TextBlocksAreWholeAtTheirPagesSizes) {
  DeviceProfile profile;
  ConfigStore store(profile);
  PutHostRecordDefaults(store, profile);
  struct Row {
    int type;
    size_t size;  // 0: the text's own length
    const char* first;
    const char* last;  // how the text ends
  };
  // Type 26, for example, is 1024 bytes with its text in front, while type 32 is exactly as long
  // as its text. Only the start and end are compared, which shows that a block was not cut short.
  const Row rows[] = {
      {26, 1024, "127.0.0.1&&5060&&", "&&1&&"},
      {28, 2048, "Enable:1\r\niCompanyId:", "iRtspPort:554\r\n\r\n"},
      {29, 1024, "Enable:true\r\n", "PhoneNo:13300000001\r\n"},
      {32, 0, "Enable:1\r\nServerPort:", "Domain:connect.local\r\n"},
      {34, 0, "Enable:1\r\nServerIP:", "iReportInfoPeriod:60\r\n"},
      {37, 4096, "iEnable:1\r\nszDevID:", "iCenServiceBakPort:7301\r\n"},
      {38, 0, "IP:127.0.0.1\r\n", "DoorCloseAlarmChannel:2\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    const auto block = store.Get(kExtended, row.type);
    ASSERT_TRUE(block);
    // Bounded by the block's size, because a block of its text's own length has no NUL to stop at.
    const std::string text(reinterpret_cast<const char*>(block->data()), strnlen(reinterpret_cast<const char*>(block->data()), block->size()));
    if (row.size != 0) {
      EXPECT_EQ(block->size(), row.size);
    } else {
      // Equal sizes also mean that no NUL stands anywhere in the block.
      EXPECT_EQ(block->size(), text.size());
    }
    EXPECT_EQ(text.rfind(row.first, 0), 0u);
    // The length is tested first: with a text shorter than the ending, the subtraction would wrap
    // around.
    EXPECT_TRUE(text.size() >= std::strlen(row.last) && text.compare(text.size() - std::strlen(row.last), std::string::npos, row.last) == 0);
    for (size_t i = text.size(); i < block->size(); ++i) EXPECT_EQ((*block)[i], 0) << i;
  }
}

TEST(AccessPageRecords, DialupOffersTheMobileNetworksAndTheDeviceTwoSerialPorts) {
  DeviceProfile profile;
  ConfigStore store(profile);
  PutHostRecordDefaults(store, profile);
  const auto dialup = store.Get(devproto::access::kDialupConfig, devproto::kDeviceWide);
  ASSERT_TRUE(dialup);
  ASSERT_EQ(dialup->size(), devproto::access::kDialupSize);
  // Bits 1, 3 and 5 make 2 + 8 + 32 = 42; the comparison is exact, so an additional network bit
  // fails too.
  EXPECT_EQ(devproto::ReadU32(&(*dialup)[devproto::access::kDialupNetworksAt]), (1u << 1) | (1u << 3) | (1u << 5));
  // Byte 191 of the system attributes holds the number of serial ports.
  EXPECT_EQ((*store.Get(kSystemAttributes, devproto::kDeviceWide))[191], 2);

  // A record already kept stays.
  ConfigStore kept(profile);
  // Put before the defaults are filled in, which is the order under test. The bytes are all 1,
  // unlike the default for type 6, which has 0xA5 from offset 108 on.
  kept.Put(kExtended, 6, std::vector<uint8_t>(172, 1));
  PutHostRecordDefaults(kept, profile);
  EXPECT_EQ(*kept.Get(kExtended, 6), std::vector<uint8_t>(172, 1));
}

}  // namespace
}  // namespace tavix::devsim
