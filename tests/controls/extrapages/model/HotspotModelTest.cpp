// The hotspot page's model on hand-written lists: row texts and names, the connected flag,
// the priority check, and the edits kept until Save: one pending slot a row (70 edits never
// make more than 64 pending entries), marks and pending entries dropped together by a read,
// and the deletes and block a Save sends.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "controls/extrapages/model/HotspotModel.h"

namespace tavix::extrapages {
namespace hotspot_model_test {
namespace {

using namespace hotspot;

std::unique_ptr<List> ListOf(int count) {
  auto list = std::make_unique<List>();
  std::memset(list.get(), 0, sizeof(List));
  list->on = 1;
  list->count = count;
  for (int n = 0; n < std::min(count, kRows); ++n) {
    std::snprintf(list->entries[n].ssid, sizeof list->entries[n].ssid, "AP-%d", n);
    list->entries[n].priority = n < 5 ? n + 1 : 0;
    list->entries[n].saved = n < 2 ? 1 : 0;
    list->entries[n].signal = 40 + n;
  }
  return list;
}

TEST(HotspotModel, RowsShowNamesOrNumbersAndTheConnectedHotspot) {
  auto list = ListOf(3);
  list->entries[0].checkType = 6;
  list->entries[0].encryption = 3;
  list->entries[1].checkType = 9;
  list->entries[1].encryption = -1;
  EXPECT_EQ(RowTexts(*list, 0), (std::array<std::string, 7>{"0", "AP-0", "WPA2-PSK", "AES", "40%", "1", "Y"}));
  EXPECT_EQ(RowTexts(*list, 1)[2], "9");
  EXPECT_EQ(RowTexts(*list, 1)[3], "-1");
  EXPECT_EQ(RowTexts(*list, 2)[6], "N");
  Current current{};
  std::strcpy(current.ssid, "AP-1");
  MarkConnected(*list, current);
  EXPECT_EQ(list->entries[0].connected, 0);
  EXPECT_EQ(list->entries[1].connected, 1);
  EXPECT_EQ(RowCount(*ListOf(70)), 64);
  auto negative = ListOf(0);
  negative->count = -3;
  EXPECT_EQ(RowCount(*negative), 0);
  EXPECT_EQ(SamePriority(*list, 2), 1);
  EXPECT_EQ(SamePriority(*list, 0), std::nullopt);
  EXPECT_EQ(SamePriority(*list, 5), std::nullopt);
}

// The pending block grew by one entry an edit, past its room of 65: one slot a row now.
TEST(HotspotModel, SeventyEditsNeverMakeMoreThanSixtyFourPendingEntries) {
  Edits edits;
  edits.Reset(*ListOf(64));
  for (int i = 0; i < 70; ++i) {
    Entry e = edits.Shown().entries[i % 64];
    e.signal = i;
    ASSERT_TRUE(edits.Edit(i % 64, e, false));
  }
  EXPECT_EQ(edits.PendingCount(), 64);
  const Edits::Plan plan = edits.MakePlan(true);
  ASSERT_TRUE(plan.block);
  EXPECT_EQ(plan.block->count, 64);
  EXPECT_EQ(plan.block->entries[5].signal, 69);  // the row's last edit
  EXPECT_FALSE(edits.Edit(64, edits.Shown().entries[0], false));
  EXPECT_FALSE(edits.Edit(-1, edits.Shown().entries[0], false));
}

// "Refresh List" cleared the marks and kept the pending entries, so the old configurations
// were never deleted: a read now drops both.
TEST(HotspotModel, AReadDropsMarksAndPendingEntriesTogether) {
  Edits edits;
  edits.Reset(*ListOf(3));
  Entry e = edits.Shown().entries[0];
  e.priority = 4;
  edits.Edit(0, e, true);
  EXPECT_TRUE(edits.Marked(0));
  edits.Reset(*ListOf(3));
  EXPECT_FALSE(edits.Marked(0));
  EXPECT_EQ(edits.PendingCount(), 0);
  EXPECT_FALSE(edits.MakePlan(true).block);
}

TEST(HotspotModel, ASaveDeletesTheOldConfigurationOfMarkedRowsThenSendsThePendingOnes) {
  Edits edits;
  edits.Reset(*ListOf(3));
  Entry e = edits.Shown().entries[1];
  e.priority = 5;
  std::strcpy(e.password, "new-password");
  edits.Edit(1, e, true);
  Entry found = edits.Shown().entries[2];
  found.priority = 3;
  edits.Edit(2, found, false);
  const Edits::Plan plan = edits.MakePlan(true);
  ASSERT_EQ(plan.deletes.size(), 1u);
  EXPECT_STREQ(plan.deletes[0].ssid, "AP-1");
  EXPECT_EQ(plan.deletes[0].priority, 2);  // as read
  EXPECT_STREQ(plan.deletes[0].password, "");
  ASSERT_TRUE(plan.block);
  EXPECT_EQ(plan.block->count, 2);
  EXPECT_EQ(plan.block->entries[0].priority, 5);
  EXPECT_STREQ(plan.block->entries[1].ssid, "AP-2");
  // Only the switch changed: every entry, no delete.
  Edits off;
  off.Reset(*ListOf(3));
  const Edits::Plan switched = off.MakePlan(false);
  ASSERT_TRUE(switched.block);
  EXPECT_EQ(switched.block->on, 0);
  EXPECT_EQ(switched.block->count, 3);
  EXPECT_TRUE(switched.deletes.empty());
  EXPECT_FALSE(off.MakePlan(true).block) << "nothing changed";
  const Configuration whole = ConfigurationOf(e, true);
  EXPECT_STREQ(whole.password, "new-password");
  EXPECT_EQ(whole.priority, 5);
}

}  // namespace
}  // namespace hotspot_model_test
}  // namespace tavix::extrapages
