// A simulated device's network-service settings: each record at the size the host reads,
// with content, and the login road's blocks of the same numbers left as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/devproto/ServiceLayouts.h"
#include "sdk/webjson/WebJson.h"
#include "sdk/webjson/WebJsonRecords.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "sim/devsim/ServicePageRecords.h"

namespace tavix::devsim {
namespace service_page_records_test {
namespace {

namespace layout = devproto::layout;
namespace records = webjson::records;

// A wrong size is reported but does not end the test: the copy is limited to the shorter of the
// two and the rest of the record stays zero.
template <typename R>
R As(const std::vector<uint8_t>& b) {
  R r{};
  EXPECT_EQ(b.size(), sizeof r);
  std::memcpy(&r, b.data(), std::min(b.size(), sizeof r));
  return r;
}
// The stored text may be padded with zeros to a fixed size, so it is cut at the first zero byte
// before parsing.
template <typename R>
R Parse(const char* name, const std::vector<uint8_t>& text) {
  R r{};
  const std::string t(text.begin(), std::find(text.begin(), text.end(), uint8_t{0}));
  int32_t error = 0;
  EXPECT_TRUE(WEB_CLIENT_ParseData(name, t.c_str(), &r, sizeof r, &error)) << name;
  return r;
}
uint16_t Json(const char* name) { return static_cast<uint16_t>(devproto::json::kCommandBase + devproto::json::IndexOf(name)); }

TEST(ServicePageRecords, EveryRecordHasContentAtItsSize) {
  DeviceProfile profile;
  profile.channels = 8;
  ConfigStore store(profile);
  // Read before the defaults are put in, to be compared at the end. The service settings reuse
  // number 15 under another channel value, so a mix-up would overwrite these blocks.
  const auto block15 = store.Get(15, devproto::kDeviceWide), block28 = store.Get(28, devproto::kDeviceWide);
  PutHostRecordDefaults(store, profile);
  const int wide = devproto::kDeviceWide, all = devproto::kAllChannels;

  // A missing record becomes an empty one, so it fails the size check in As instead of throwing.
  const auto ntp = As<layout::NtpRecord>(store.Get(29, wide).value_or(std::vector<uint8_t>{}));
  EXPECT_EQ(ntp.timeZone, 13);
  EXPECT_STREQ(ntp.serverIp, "127.0.0.1");
  EXPECT_EQ(As<layout::SyslogRecord>(store.Get(81, wide).value_or(std::vector<uint8_t>{})).port, 514);

  const auto upnpText = store.Get(devproto::extended::kCommandBase + devproto::extended::kUpnpText, all);
  ASSERT_TRUE(upnpText.has_value());
  EXPECT_EQ(upnpText->size(), devproto::extended::kUpnpTextSize);
  const auto upnp = Parse<records::UpnpRecord>("UPNP", *upnpText);
  EXPECT_EQ(upnp.entryCount, 2u);
  EXPECT_STREQ(upnp.entries[1].protocol, "UDP");

  const auto matrix = As<layout::MatrixConfigRecord>(store.Get(11, wide).value_or(std::vector<uint8_t>{}));
  EXPECT_EQ(matrix.groupCount, 2);
  // 0x55 has bits 0, 2, 4 and 6 set, which are channels 1, 3, 5 and 7 counted from one.
  EXPECT_EQ(matrix.groups[0].channelMask, 0x55u) << "the odd ones of 8 channels";
  EXPECT_EQ(Parse<records::SpotMatrixRecord>("SpotMatrix", store.Get(Json("SpotMatrix"), wide).value()).spotCount, 2u);

  // Both numbers carry the same layout, but the file naming is filled in for 80 alone. Neither is
  // held in the store, so the record comes from DefaultRecord.
  for (const auto& [command, channel] : {std::pair<uint16_t, int>{15, all}, {80, wide}}) {
    EXPECT_FALSE(store.Get(command, channel)) << command << ": made when read";
    const auto nas = As<layout::NasConfigRecord>(DefaultRecord(command, channel, profile).value_or(std::vector<uint8_t>{}));
    EXPECT_EQ(nas.protocolMask, 5u) << command;
    // With 8 channels, index 7 is the last real one and index 8 the first that must stay empty.
    EXPECT_EQ(nas.schedules[7].days[6][0].endMinute, 30) << command;
    EXPECT_EQ(nas.schedules[8].days[0][0].regular, 0) << command << ": channels past the device's stay empty";
    EXPECT_EQ(std::string(nas.naming[0].imageName), command == 80 ? "cam1" : "") << command;
  }
  const auto perChannel = Parse<records::NasRecord>("NAS", store.Get(Json("NAS"), wide).value());
  EXPECT_EQ(std::string(perChannel.hostIp), "127.0.0.1");
  EXPECT_EQ(std::string(perChannel.userName), "nas");
  EXPECT_EQ(perChannel.port, 21u);
  // The schedule is one flat array: 7 days a channel, 2 periods a day, kNasItemWords words a
  // period. Channel 7 on day 6 is day 7 * 7 + 6 = 55, and word 5 of its first period is the end
  // minute.
  EXPECT_EQ(perChannel.schedules[(7 * 7 + 6) * 2 * records::kNasItemWords + 5], 30u) << "channel 7, Saturday, end minute";
  EXPECT_EQ(perChannel.schedules[(8 * 7) * 2 * records::kNasItemWords], 0u) << "channels past the device's stay empty";

  // Adding the defaults must not have touched the blocks read at the start.
  EXPECT_EQ(store.Get(15, wide), block15) << "the version block";
  EXPECT_EQ(store.Get(28, wide), block28);
}

}  // namespace
}  // namespace service_page_records_test
}  // namespace tavix::devsim
