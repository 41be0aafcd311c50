/*
 * Checks how CMonitorStateFile carries a monitor layout between an XML file and memory. The tests
 * load a fixture copy or a file written on the spot, read the entries back through GetWindows and,
 * where writing matters, save and compare canonical XML. The last one repeats the load on
 * shortened copies of the fixture.
 */
#include <gtest/gtest.h>

#include "config/CMonitorStateFile.h"
#include "tests/config/XmlStoreTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "ui/base/FileUtils.h"

namespace tavix {
namespace {

using test::CanonicalXmlFile;
using test::CopyFixture;
using test::MakeTempDir;
using test::WriteFile;

TEST(MonitorStateFile, FixtureRoundTripsWithEveryElement) {
  auto source = CopyFixture("LastMonitor.xml");
  CMonitorStateFile state;
  ASSERT_EQ(state.Load(source.string()), 0);
  EXPECT_EQ(state.windowType, 16);
  EXPECT_EQ(state.fullWindow, 1);
  EXPECT_EQ(state.fullWindowIndex, 3);
  std::vector<MonitorWndItem> items;
  // The first argument selects entries by their first field. A second argument of -1 takes them
  // all, while 3 keeps just the entry whose second field is 3. The vector is refilled, not
  // appended to.
  state.GetWindows(0, -1, items);
  EXPECT_EQ(items, (std::vector<MonitorWndItem>{{0, 0, 1001, 0, 0}, {0, 3, 1001, 3, 1}}));
  state.GetWindows(0, 3, items);
  EXPECT_EQ(items, (std::vector<MonitorWndItem>{{0, 3, 1001, 3, 1}}));
  state.GetWindows(2, -1, items);
  EXPECT_EQ(items, (std::vector<MonitorWndItem>{{2, 0, 1002, 15, 0}}));
  state.GetWindows(1, -1, items);
  EXPECT_TRUE(items.empty());

  auto saved = MakeTempDir("state-out") / "LastMonitor.xml";
  ASSERT_EQ(state.Save(saved.string()), 0);
  EXPECT_EQ(CanonicalXmlFile(saved), CanonicalXmlFile(source));
  ASSERT_EQ(state.Save(""), 0);  // the stored path
  EXPECT_EQ(CanonicalXmlFile(source), CanonicalXmlFile(saved));
}

TEST(MonitorStateFile, NoPicturesAndMissingAttributes) {
  CMonitorStateFile fresh;
  EXPECT_EQ(fresh.Save(""), -1);
  fresh.windowType = 4;
  auto path = MakeTempDir("state") / "LastMonitor.xml";
  ASSERT_EQ(fresh.Save(path.string()), 0);
  EXPECT_EQ(CanonicalXmlFile(path),
            "?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"\n"
            "<MonitorWnd WndType=\"4\" FullWnd=\"0\" FullWndIndex=\"0\">\n</MonitorWnd>\n");
  CMonitorStateFile state;
  ASSERT_EQ(state.Load(path.string()), 0);
  EXPECT_EQ(state.windowType, 4);
  std::vector<MonitorWndItem> items;
  state.GetWindows(0, -1, items);
  EXPECT_TRUE(items.empty());

  // Repeated elements add up: the second MonitorWnd sets fullWindow to 2 and leaves windowType at
  // 1. An unknown element is skipped, and a bare Monitor still yields an entry of zeros.
  WriteFile(path, "<?xml version=\"1.0\"?><MonitorWnd WndType=\"1\"/><MonitorWnd FullWnd=\"2\"/>"
                  "<Monitor DevID=\"1001\" SubWnd=\"2\"/><Other/><Monitor/>");
  ASSERT_EQ(state.Load(path.string()), 0);
  EXPECT_EQ(state.windowType, 1);
  EXPECT_EQ(state.fullWindow, 2);
  state.GetWindows(0, -1, items);
  EXPECT_EQ(items, (std::vector<MonitorWndItem>{{0, 2, 1001, 0, 0}, {0, 0, 0, 0, 0}}));
  // A file that does not exist counts as an empty state: the load succeeds and drops the entries
  // of the previous one.
  EXPECT_EQ(state.Load((MakeTempDir("state") / "none.xml").string()), 0);
  state.GetWindows(0, -1, items);
  EXPECT_TRUE(items.empty());
}

TEST(MonitorStateFile, TruncatedFilesKeepTheCompletePictures) {
  std::map<int, int> pictures;
  auto results = test::TruncationSweep("LastMonitor.xml", -1, [&](const std::string& path) {
    CMonitorStateFile state;
    int rc = state.Load(path);
    std::vector<MonitorWndItem> items;
    state.GetWindows(0, -1, items);
    std::vector<MonitorWndItem> more;
    state.GetWindows(2, -1, more);
    // The whole fixture gives 2 + 1 = 3 entries for these two queries, so a sum of 4 would mean an
    // invented one.
    ++pictures[static_cast<int>(items.size() + more.size())];
    return rc;
  });
  for (const auto& [rc, count] : results) EXPECT_TRUE(rc == 0 || rc == -1) << rc;
  EXPECT_GT(pictures[2], 0);  // cut after the second picture
  EXPECT_EQ(pictures.count(4), 0u);
}

}  // namespace
}  // namespace tavix
