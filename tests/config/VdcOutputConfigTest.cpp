/*
 * Checks CVdcOutputConfig by loading small XML files, reading entries back and comparing what a
 * save writes. The tests cover a round trip of a fixture, the rule that a decode channel feeds one
 * area, the result codes for paths and entries, and files cut short. HasOutput answers -1 for an
 * output that is there and 0 for one that is not, so its expectations read the opposite way from
 * the other calls, where 0 is success.
 */
#include <gtest/gtest.h>

#include "config/CVdcOutputConfig.h"
#include "tests/config/XmlStoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

using test::CanonicalXmlFile;
using test::CopyFixture;
using test::MakeTempDir;
using test::WriteFile;

// A failed lookup is recorded with the index and a default entry comes back, so the calling test
// goes on instead of reading an empty list.
VdcOutputEntry Get(CVdcOutputConfig& store, int index) {
  std::vector<VdcOutputEntry> list;
  EXPECT_EQ(store.GetOutputs(index, list), 0) << index;
  return list.empty() ? VdcOutputEntry{} : list[0];
}

TEST(VdcOutputConfig, FixtureRoundTripsWithEveryElement) {
  auto source = CopyFixture("VDCConfig.xml");
  CVdcOutputConfig store;
  ASSERT_EQ(store.Load(source.string()), 0);
  // This count is not the number of stored entries: it is 4 here, while asking for index -1 below
  // lists 3.
  EXPECT_EQ(store.OutputCount(), 4);
  VdcOutputEntry one = Get(store, 1);
  EXPECT_EQ(one.areaType, 4);
  EXPECT_EQ(one.outputPc, 0);
  EXPECT_EQ(one.vgaOutputPc, 1);
  EXPECT_EQ(one.top, 2);
  EXPECT_EQ(one.left, 4);
  EXPECT_EQ(one.right, 6);
  EXPECT_EQ(one.bottom, 8);
  EXPECT_EQ(one.brightness, 200);
  EXPECT_EQ(one.decodeChannel[0], 0);
  EXPECT_EQ(one.decodeChannel[1], 95);
  EXPECT_EQ(one.decodeChannel[2], -1);
  EXPECT_EQ(one.decodeChannel[3], 12);
  EXPECT_EQ(Get(store, 3).AreaCount(), 0);
  EXPECT_EQ(store.HasOutput(3), -1);
  EXPECT_EQ(store.HasOutput(2), 0);
  std::vector<VdcOutputEntry> all;
  EXPECT_EQ(store.GetOutputs(-1, all), 0);
  EXPECT_EQ(all.size(), 3u);
  std::vector<VdcOutputEntry> none;
  EXPECT_EQ(store.GetOutputs(2, none), -1);

  // The save goes to another folder, so the loaded copy stays unchanged for the comparison.
  auto saved = MakeTempDir("vdc-out") / "VDCConfig.xml";
  ASSERT_EQ(store.Save(saved.string()), 0);
  EXPECT_EQ(CanonicalXmlFile(saved), CanonicalXmlFile(source));
}

TEST(VdcOutputConfig, EachDecodeChannelFeedsOneArea) {
  auto path = MakeTempDir("vdc") / "VDCConfig.xml";
  // SN 4 and 5 lie outside the four areas 0 to 3, so channels 20 and 21 must not show up in output
  // 0. The last DecodeChannel has no SN and so competes with the first one for area 0.
  WriteFile(path, "<?xml version=\"1.0\"?><VDCConfig OutPutCount=\"2\">"
                  "<VDC WndIndex=\"0\" AreaType=\"4\"><DecodeChannel SN=\"0\" DecodeChannelIndex=\"7\"/>"
                  "<DecodeChannel SN=\"1\" DecodeChannelIndex=\"96\"/><DecodeChannel SN=\"2\" DecodeChannelIndex=\"-5\"/>"
                  "<DecodeChannel SN=\"4\" DecodeChannelIndex=\"20\"/><DecodeChannel SN=\"5\" DecodeChannelIndex=\"21\"/>"
                  "<DecodeChannel DecodeChannelIndex=\"30\"/></VDC>"
                  "<VDC WndIndex=\"1\" AreaType=\"1\"><DecodeChannel SN=\"0\" DecodeChannelIndex=\"7\"/></VDC>"
                  "<VDC WndIndex=\"2\" AreaType=\"2\"><DecodeChannel SN=\"0\" DecodeChannelIndex=\"8\"/></VDC>"
                  "<VDC/></VDCConfig>");
  CVdcOutputConfig store;
  ASSERT_EQ(store.Load(path.string()), 0);
  VdcOutputEntry zero = Get(store, 0);
  EXPECT_EQ(zero.decodeChannel[0], 30);  // a missing SN is area 0; the later value replaces 7
  EXPECT_EQ(zero.decodeChannel[1], -1);   // 96 is no decode channel
  EXPECT_EQ(zero.decodeChannel[2], -1);
  EXPECT_EQ(zero.decodeChannel[3], -1);
  // Channel 7 stays taken even though output 0 ends up with 30 in that area.
  EXPECT_EQ(Get(store, 1).decodeChannel[0], -1);  // 7 was taken by output 0 first
  EXPECT_EQ(Get(store, 2).decodeChannel[0], -1);  // area type 2: no areas
  std::vector<VdcOutputEntry> all;
  ASSERT_EQ(store.GetOutputs(-1, all), 0);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0], VdcOutputEntry{});  // the bare VDC keeps every default, stored under index -1

  // Saving validates again and corrects the stored entry itself.
  VdcOutputEntry dup = Get(store, 1);
  // Output 0 already holds channel 30. SetOutput still accepts the entry; the clash is settled
  // only by Save, which leaves -1 in output 1.
  dup.decodeChannel[0] = 30;
  ASSERT_EQ(store.SetOutput(dup), 0);
  auto saved = MakeTempDir("vdc-out") / "VDCConfig.xml";
  ASSERT_EQ(store.Save(saved.string()), 0);
  EXPECT_EQ(Get(store, 1).decodeChannel[0], -1);
  std::string canon = CanonicalXmlFile(saved);
  // Channel 8 was given only to output 2, whose area type has no areas, so it must not come back
  // in the saved file.
  EXPECT_EQ(canon.find("<DecodeChannel SN=\"0\" DecodeChannelIndex=\"8\">"), std::string::npos);
}

TEST(VdcOutputConfig, PathsAndEntries) {
  CVdcOutputConfig store;
  EXPECT_EQ(store.Load(""), -1);
  // An empty path means the path of the last load. None is known yet, hence -2; the same call
  // further down returns 0 after a load has set one.
  EXPECT_EQ(store.Save(""), -2);
  VdcOutputEntry entry;
  entry.windowIndex = 5;
  EXPECT_EQ(store.SetOutput(entry), -1);  // outputs are not added this way
  EXPECT_EQ(store.HasOutput(5), 0);
  EXPECT_EQ(store.AddOutput(entry), 0);
  EXPECT_EQ(store.HasOutput(5), -1);
  entry.brightness = 3;
  EXPECT_EQ(store.SetOutput(entry), 0);
  EXPECT_EQ(Get(store, 5).brightness, 3);
  entry.windowIndex = -1;
  // AddOutput refuses index -1, although a load keeps a bare VDC element under that index.
  EXPECT_EQ(store.AddOutput(entry), -1);
  auto path = MakeTempDir("vdc") / "VDCConfig.xml";
  EXPECT_EQ(store.Load(path.string()), 0);  // missing: empty store, path kept
  // Output 5 is gone because a load replaces what was in memory, even when the file is missing.
  EXPECT_EQ(store.HasOutput(5), 0);
  entry.windowIndex = 0;
  ASSERT_EQ(store.AddOutput(entry), 0);
  EXPECT_EQ(store.Save(""), 0);
  EXPECT_TRUE(std::filesystem::exists(path));
  store.Clear();
  EXPECT_EQ(store.HasOutput(0), 0);
}

TEST(VdcOutputConfig, TruncatedFilesGiveTheirCodes) {
  auto results = test::TruncationSweep("VDCConfig.xml", -1, [](const std::string& path) {
    CVdcOutputConfig store;
    return store.Load(path);
  });
  // A cut that still parses may load with 0; the sweep itself insists on -1 for each cut that does
  // not parse.
  for (const auto& [rc, count] : results) EXPECT_TRUE(rc == 0 || rc == -1) << rc;
}

}  // namespace
}  // namespace tavix
