// The network and mail settings a device starts with: every record at its size and with
// content, the profile's interface count, and the login road's blocks of the same numbers
// left alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/devproto/NetworkLayouts.h"
#include "sdk/webjson/WebJson.h"
#include "sdk/webjson/WebJsonRecords.h"
#include "sim/devsim/DemoSet.h"
#include "sim/devsim/HostRecordDefaults.h"

namespace tavix::devsim {
namespace {

namespace net = devproto::net;

// Copies a stored configuration into a struct that must have the same memory layout as the stored
// bytes. The copy is cut to the shorter of the two sizes, so a record of the wrong size fails the
// check without being read or written past its end, and the rest of the struct stays zero. An
// absent record fails the test and gives an all-zero struct.
template <class R>
R Record(const ConfigStore& store, uint16_t command, int channel = devproto::kDeviceWide) {
  R r{};
  const auto bytes = store.Get(command, channel);
  EXPECT_TRUE(bytes.has_value()) << command;
  if (!bytes) return r;
  EXPECT_EQ(bytes->size(), sizeof r) << command;
  std::memcpy(&r, bytes->data(), std::min(bytes->size(), sizeof r));
  return r;
}

TEST(NetworkPageRecords, EveryRecordHasContentAtItsSize) {
  // Both interface entries are expected to be filled for either count; the profile's number shows
  // in the count byte.
  for (uint8_t interfaces : {uint8_t{1}, uint8_t{2}}) {
    DeviceProfile profile;
    profile.netInterfaces = interfaces;
    profile.httpPort = 8080;
    ConfigStore store(profile);
    PutHostRecordDefaults(store, profile);
    EXPECT_EQ(store.Get(1, devproto::kDeviceWide).value()[188], interfaces);
    const auto network = Record<net::NetworkConfigRecord>(store, net::kNetworkConfig);
    EXPECT_EQ(network.ports.http, 8080);
    EXPECT_NE(network.ports.tcp, network.ports.udp);
    EXPECT_STREQ(network.interfaces[0].address, "192.168.1.108");
    EXPECT_STREQ(network.interfaces[1].address, "10.0.0.108");
    EXPECT_EQ(network.interfaces[1].wireless, 1);
    // With flags of 0 or 1, a sum of 1 means that exactly one interface is preferred.
    EXPECT_EQ(network.interfaces[0].preferred + network.interfaces[1].preferred, 1);
    EXPECT_STREQ(network.hosts[5].user, "pppoe-user") << "a PPPoE entry";
    EXPECT_EQ(network.ddns.enabled, 1);
    EXPECT_STRNE(network.ddnsHostName, "");
    EXPECT_EQ(Record<net::TransferStrategyRecord>(store, net::kTransferStrategy).enable, 1);
    EXPECT_EQ(Record<net::HighSpeedRecord>(store, net::kHighSpeedDownload).enable, 1);
    // This record lies under kAllChannels instead of the helper's device-wide default. The same
    // number at channel 0 is a separate entry, which must stay empty.
    EXPECT_STREQ(Record<net::DnsRecord>(store, net::kDnsConfig, devproto::kAllChannels).primary, "192.168.1.1");
    EXPECT_FALSE(store.Get(net::kDnsConfig, 0).has_value()) << "the login road's block is not put here";
    EXPECT_FALSE(store.Get(15, 0).has_value());
    EXPECT_EQ(Record<net::DownloadRateRecord>(store, net::kDownloadRate).rate, 256);
    const auto mail = Record<net::MailRecord>(store, net::kMailConfig);
    for (const auto& receiver : mail.receivers) EXPECT_STRNE(receiver, "") << "three receivers";
    EXPECT_EQ(mail.port, 25);
    // The command number is the base plus the place of the name in the table, so it moves if the
    // table is reordered.
    const uint16_t health = static_cast<uint16_t>(devproto::json::kCommandBase + devproto::json::IndexOf("HealthMail"));
    const auto text = store.Get(health, devproto::kDeviceWide).value();
    webjson::records::HealthMailRecord h{};
    int32_t error = 0;
    // The parser takes a C string, so the stored bytes are first copied into a std::string, which
    // adds the terminating null.
    ASSERT_TRUE(WEB_CLIENT_ParseData("HealthMail", std::string(text.begin(), text.end()).c_str(),
                                     reinterpret_cast<uint8_t*>(&h), sizeof h, &error));
    EXPECT_EQ(h.intervalMinutes, 60);
    EXPECT_EQ(h.enable, 1u);
  }
}

TEST(NetworkPageRecords, TheDemonstrationDevicesHaveOneAndTwoInterfaces) {
  const auto devices = DemoSet::DemonstrationDevices();
  // Fatal, because the next lines index the first two devices.
  ASSERT_GE(devices.size(), 2u);
  EXPECT_EQ(devices[0].profile.netInterfaces, 1);
  EXPECT_EQ(devices[1].profile.netInterfaces, 2);
}

}  // namespace
}  // namespace tavix::devsim
