// The three example pages through the configuration host and devsim: the edits reach the
// device as the hand-written images say, and a fresh page shows them; a runner given a
// wrong image or a record of another size fails.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/ConfigPageHost.h"
#include "tests/support/ExamplePageSpecs.h"
#include "tests/support/PageRoundTrip.h"

namespace tavix::test {
namespace {

std::vector<PageRoundTrip> Trips() {
  return {
      {"title on channel 2", ExampleTitlePage, 35, 2, ExampleTitleBytes(),
       {{kTitleName, "Tor Ost"}, {kTitlePort, "554"}, {kTitleTopLeft, kChecked}},
       Patched(ExampleTitleBytes(), {{0, TextField("Tor Ost", 32)},
                                     {34, {0x2A, 0x02}},  // port 554
                                     {38, {0x00}}})},     // top left
      {"network, not per channel", ExampleNetworkPage, 27, -1, ExampleNetworkBytes(),
       {{kNetAddress, "172.16.0.9"},
        {kNetBitRate, "256 kbit/s"},
        {kNetDhcp, kChecked},
        {kNetHost, "nvr-\xC3\xA4u\xC3\x9F" "eres-tor-nord\xC3\xB6st", "nvr-\xC3\xA4u\xC3\x9F" "eres-tor-nord"}},
       Patched(ExampleNetworkBytes(), {{0, {0x09, 0x00, 0x10, 0xAC}},  // 172.16.0.9
                                       {28, {0x00, 0x01, 0x01}},       // 256 kbit/s, DHCP
                                       {32, TextField("nvr-\xC3\xA4u\xC3\x9F" "eres-tor-nord", 24)}})},
      {"schedule on channel 1", ExampleSchedulePage, 48, 1, ExampleScheduleBytes(),
       {{kPlanEnd, "12:00:00"}, {kPlanSaturday, kChecked}, {kPlanSensitivity, "0"}, {kPlanWeekStart, "Sunday"}},
       Patched(ExampleScheduleBytes(), {{4, {0xC0, 0xA8, 0x00, 0x00}},  // 43200 s
                                        {12, {0x7E, 0x00, 0x00, 0x80}},  // Monday..Saturday, bit 31
                                        {16, {0, 0, 0, 0, 0, 0, 0, 0}},  // 0.0
                                        {25, {0x07}}})},                 // Sunday
  };
}

class PageRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host_.Start()); }
  ConfigPageHost host_;
};

TEST_F(PageRoundTripTest, EveryExamplePageGoesThroughTheDeviceAndBack) {
  const auto vehicle = host_.Stored(35, 1);
  const auto sniffer = host_.Stored(48, 2);
  for (const PageRoundTrip& trip : Trips()) EXPECT_TRUE(RunPageRoundTrip(host_, trip)) << trip.name;
  // Each record kept its own command and channel: the neighbours are as the device had them.
  EXPECT_EQ(host_.Stored(35, 1), vehicle);
  EXPECT_EQ(host_.Stored(48, 2), sniffer);
}

TEST_F(PageRoundTripTest, TheRunnerFailsOnAnotherImageOrAnotherRecordSize) {
  PageRoundTrip wrongImage = Trips().front();
  wrongImage.expected[39] ^= 0x01;  // the device's own byte, which the page must keep
  bool ran = true;
  EXPECT_NONFATAL_FAILURE(ran = RunPageRoundTrip(host_, wrongImage), "the device's bytes");
  EXPECT_FALSE(ran);

  PageRoundTrip longer = Trips().front();
  longer.device.push_back(0);  // the device's record is a byte longer than the page's
  EXPECT_NONFATAL_FAILURE(ran = RunPageRoundTrip(host_, longer), "the get callback failed");
  EXPECT_FALSE(ran);
  EXPECT_EQ(host_.Stored(35, 2), longer.device);  // nothing was saved
}

}  // namespace
}  // namespace tavix::test
