// The Wi-Fi hotspot page (type 525) over devsim: the list with the connected hotspot, a
// saved entry's edit (the old configuration deleted before the list's save), a static
// configuration added, the switch alone, deletes, and at most one pending entry a row.
#include <QComboBox>
#include <QDialog>
#include <QMouseEvent>
#include <QTreeWidget>
#include <cstring>

#include "controls/extrapages/pages/CWifiHotspotDlgs.h"
#include "controls/extrapages/pages/CWifiHotspotPage.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "sdk/devproto/WirelessRecords.h"
#include "sim/devsim/WirelessPageRecords.h"
#include "tests/controls/extrapages/CaptureFixture.h"
#include "ui/kit/ReportListView.h"

namespace tavix::extrapages::test {
namespace hotspot_page_test {
namespace {

using P = CWifiHotspotPage;
using D = CWifiEntryDlg;
namespace w = devproto::wireless;

// Works the hotspot page through its own controls against the simulated device, then checks what
// reached it: the ordered command and channel pairs, the control bodies and the stored list
// record. A test calls Start(), opens the page, queues a driver before the click or double click
// that opens a dialog, and presses Save where the edit has to be sent. Row edits wait in the
// page's Edits() until command 71 stores the list, while an add (122) and a delete of a saved row
// (123) go out at once. The bodies of those two commands are read back as control types 210 and
// 211.
class HotspotPageTest : public ClockedCaptureFixture {
 protected:
  P* OpenHotspots() { return Open<P>(525, QSize(560, 500)); }
  // Sets the selection and the current item together. A test that moves on from another row
  // deselects that row itself first.
  static void Select(P& page, int row) {
    page.List()->SetItemSelected(row, true);
    page.List()->setCurrentItem(page.List()->topLevelItem(row));
  }
  // The next dialog is worked by the driver, which ends it.
  template <class Dlg>
  void Drive(std::function<void(Dlg&)> drive) {
    // The drive is captured by value because it runs later, when the page opens its dialog and
    // Drive has already returned. Locals that the drive itself captures by reference must still be
    // alive at that moment.
    modal_.QueueDialogDriver([drive](QDialog* dialog) {
      auto* typed = dynamic_cast<Dlg*>(dialog);
      // EXPECT and not ASSERT, because ASSERT returns void and this lambda returns an int. A
      // dialog of another class fails the test but is still ended as rejected, so the page's call
      // gets an answer.
      EXPECT_NE(typed, nullptr);
      if (!typed) return int(QDialog::Rejected);
      drive(*typed);
      return dialog->result();
    });
  }
  static std::vector<std::string> Row(P& page, int row) {
    std::vector<std::string> texts;
    // Columns 0 to 6 are the row number, SSID, check type, encryption, signal, priority and
    // whether the entry is saved. Column 5, the priority, is also read singly by other tests.
    for (int c = 0; c < 7; ++c) texts.push_back(page.List()->GetItemText(row, c));
    return texts;
  }
  w::HotspotListRecord List() { return Read<w::HotspotListRecord>(w::kHotspotListConfig); }
  // Copies the bodies of one control type in the order the device holds them. A body of the wrong
  // size fails the test and leaves a zeroed record in its place, so the count still equals the
  // number of controls.
  std::vector<w::HotspotConfigRecord> Controls(uint32_t type) {
    std::vector<w::HotspotConfigRecord> out;
    for (const auto& body : device_->device().controls(type)) {
      w::HotspotConfigRecord c{};
      EXPECT_EQ(body.size(), sizeof c);
      if (body.size() == sizeof c) std::memcpy(&c, body.data(), sizeof c);
      out.push_back(c);
    }
    return out;
  }
};

TEST_F(HotspotPageTest, ShowsTheListAndTheConnectedHotspotAndASaveUnchangedSendsNothing) {
  Start();
  // Taken before the page opens, so a write made by the opening itself would show up in the
  // comparison at the end as well.
  const std::vector<uint8_t> before = Stored(w::kHotspotListConfig);
  P* page = OpenHotspots();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->List()->GetItemCount(), 3);
  EXPECT_EQ(Row(*page, 0), (std::vector<std::string>{"0", "TavixLab", "WPA2-PSK", "AES", "75%", "1", "Y"}));
  EXPECT_EQ(Row(*page, 2), (std::vector<std::string>{"2", "Depot", "OPEN", "OPEN", "25%", "0", "N"}));
  EXPECT_EQ(page->IsDlgButtonChecked(P::kEnable), 1);
  EXPECT_EQ(page->GetItemText(P::kCurrent), "TavixLab");
  EXPECT_EQ(page->GetItemText(P::kAddress), "192.168.8.20");
  EXPECT_EQ(page->GetItemText(P::kGateway), "192.168.8.1");
  EXPECT_EQ(page->Edits().Shown().entries[0].connected, 1);
  Png(page, "wifi-hotspot-page");
  // Counted after the opening has done its own reads, so the difference of one below belongs to
  // the Save alone.
  const size_t reads = Reads(w::kHotspotListConfig);
  Click(*page, P::kSave);
  EXPECT_TRUE(Saves().empty());
  EXPECT_EQ(Reads(w::kHotspotListConfig), reads + 1) << "Save with nothing changed reads again";
  EXPECT_EQ(Differences(before, Stored(w::kHotspotListConfig)), std::vector<size_t>{});
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(HotspotPageTest, ChangingASavedEntrysPriorityDeletesTheOldConfigurationThenSavesTheList) {
  Start();
  P* page = OpenHotspots();
  ASSERT_NE(page, nullptr);
  Select(*page, 1);  // Yard-AP, saved, priority 2
  Drive<CWifiStaticConfigDlg>([](CWifiStaticConfigDlg& dlg) {
    EXPECT_EQ(dlg.GetItemText(D::kSsid), "Yard-AP");
    EXPECT_EQ(Current(dlg, D::kPriority), "2");
    EXPECT_EQ(Current(dlg, CWifiStaticConfigDlg::kCheckType), "WPA2-PSK");
    EXPECT_EQ(Current(dlg, CWifiStaticConfigDlg::kEncryption), "AES");
    EXPECT_EQ(dlg.GetItemText(D::kState), "Unconnected");
    dlg.resize(dlg.size().expandedTo(QSize(380, 360)));
    Png(&dlg, "wifi-static-config-dialog");
    // The priorities in the box start at 1, so index 3 is priority 4. The stored entry has 2.
    Choose(dlg, D::kPriority, 3);
    Click(dlg, platform::IDOK);
  });
  page->OnListDblClk();
  EXPECT_TRUE(Boxes().empty()) << "priority 4 is free: no question";
  EXPECT_EQ(page->List()->GetItemText(1, 5), "4");
  EXPECT_TRUE(page->Edits().Marked(1));
  EXPECT_TRUE(Saves().empty()) << "edits wait for Save";
  Click(*page, P::kSave);
  // The order is part of the check: the delete (123) comes before the list (71), which already
  // carries the new priority.
  EXPECT_EQ(Saves(), (std::vector<std::pair<int32_t, int32_t>>{{123, -1}, {71, -1}}));
  const auto deletes = Controls(211);
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_STREQ(deletes[0].ssid, "Yard-AP");
  // The delete names the configuration the device still holds, so it has the old priority 2 and
  // not the edited 4.
  EXPECT_EQ(deletes[0].priority, 2);
  EXPECT_EQ(deletes[0].checkType, 0) << "a delete carries only SSID and priority";
  EXPECT_STREQ(deletes[0].password, "");
  // With an edit pending the list holds just the edited entry, packed from the front: row 1 of the
  // page becomes entries[0] and count is 1. Compare the switch test, where nothing is pending and
  // three entries are sent.
  const auto list = List();
  ASSERT_EQ(list.count, 1);
  EXPECT_STREQ(list.entries[0].ssid, "Yard-AP");
  EXPECT_EQ(list.entries[0].priority, 4);
  // The password was not touched in the dialog, so the edit has to carry the stored one along.
  // Losing it here would overwrite it on the device.
  EXPECT_STREQ(list.entries[0].password, "hotspot-2");
  EXPECT_FALSE(page->Edits().Marked(1));
  EXPECT_EQ(page->Edits().PendingCount(), 0);
}

// Keeping the priority still asks, because the entry's own priority counts; Cancel drops
// the edit and its mark.
TEST_F(HotspotPageTest, AKeptPriorityAsksAndCancelDropsTheEdit) {
  Start();
  P* page = OpenHotspots();
  ASSERT_NE(page, nullptr);
  // Cancel comes first, so the second pass starts with nothing pending. The other way round, the
  // mark left by OK would still be there when Cancel is checked.
  for (const int answer : {platform::IDCANCEL, platform::IDOK}) {
    SCOPED_TRACE(answer);
    // Boxes() must hold this pass's question alone, so the calls of the pass before are dropped.
    modal_.ClearCalls();
    Select(*page, 0);
    Drive<CWifiStaticConfigDlg>([](CWifiStaticConfigDlg& dlg) {
      Type(dlg, D::kPassword, "new-pass");
      Click(dlg, platform::IDOK);
    });
    // Queued before the double click, because the question is asked inside that call, after the
    // driver has pressed OK in the form.
    modal_.QueueMessageBoxAnswer(answer);
    page->OnListDblClk();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"This priority has existed! rewrite or not?"});
    EXPECT_EQ(page->Edits().Marked(0), answer == platform::IDOK);
    EXPECT_EQ(page->Edits().PendingCount(), answer == platform::IDOK ? 1 : 0);
  }
}

TEST_F(HotspotPageTest, AStaticConfigurationIsAddedAndTheReopenedListShowsItSaved) {
  Start();
  P* page = OpenHotspots();
  ASSERT_NE(page, nullptr);
  // A click on the page's ground drops the selection: the next one is a new configuration.
  Select(*page, 0);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(page, &press);
  EXPECT_TRUE(page->List()->GetSelectedRows().empty());
  bool refusedShort = false;
  Drive<CWifiStaticConfigDlg>([&](CWifiStaticConfigDlg& dlg) {
    EXPECT_EQ(dlg.GetItemText(D::kSsid), "");
    EXPECT_EQ(Items(dlg, CWifiStaticConfigDlg::kCheckType),
              (std::vector<std::string>{"OPEN", "RESTRICTE", "WEP", "WPA", "WPA2", "WPA-PSK", "WPA2-PSK"}));
    Type(dlg, D::kSsid, "Lab-5G");
    Type(dlg, D::kPassword, "1234");
    Click(dlg, platform::IDOK);
    // "1234" has four characters, one below the five the message asks for. The outcome is noted
    // here, since the later OK changes the dialog's state, and is checked after the click has
    // returned.
    refusedShort = dlg.isVisible() || dlg.result() != QDialog::Accepted;
    Type(dlg, D::kPassword, "secret-5g");
    Click(dlg, platform::IDOK);  // no priority yet
    // Index 2 is priority 3. Check type 5 is WPA-PSK in the list above, and encryption 1 is the
    // entry shown as TKIP when the list is reopened.
    Choose(dlg, D::kPriority, 2);
    Choose(dlg, CWifiStaticConfigDlg::kCheckType, 5);
    Choose(dlg, CWifiStaticConfigDlg::kEncryption, 1);
    dlg.SetItemText(D::kAddress, "10.1.1.5");
    Click(dlg, platform::IDOK);
  });
  Click(*page, P::kStaticConfig);
  EXPECT_TRUE(refusedShort);
  // One box for each refused OK, in order: the short password first, then the missing priority
  // once the password is long enough.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"password lenght must not less 5!", "Please input the priority!"}));
  // OK in the form sends the new configuration directly; Save is not pressed in this test.
  EXPECT_EQ(Saves(), (std::vector<std::pair<int32_t, int32_t>>{{122, -1}}));
  const auto adds = Controls(210);
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_STREQ(adds[0].ssid, "Lab-5G");
  EXPECT_EQ(adds[0].priority, 3);
  EXPECT_EQ(adds[0].checkType, 5);
  EXPECT_EQ(adds[0].encryption, 1);
  EXPECT_STREQ(adds[0].password, "secret-5g");
  EXPECT_STREQ(adds[0].address, "10.1.1.5");
  // Hiding the page first makes the next PageMessage a new show that reads the list again. The
  // added entry then comes from the device, as row 3 behind the three that were there.
  page->hide();
  page->PageMessage(0, 0);
  ASSERT_EQ(page->List()->GetItemCount(), 4);
  EXPECT_EQ(Row(*page, 3), (std::vector<std::string>{"3", "Lab-5G", "WPA-PSK", "TKIP", "0%", "3", "Y"}));
}

TEST_F(HotspotPageTest, TheSwitchAloneSavesEveryEntryAndNoDelete) {
  Start();
  P* page = OpenHotspots();
  ASSERT_NE(page, nullptr);
  // The box starts ticked, so this click turns the hotspot off and the record is sent with on at
  // 0.
  Click(*page, P::kEnable);
  Click(*page, P::kSave);
  EXPECT_EQ(Saves(), (std::vector<std::pair<int32_t, int32_t>>{{71, -1}}));
  const auto list = List();
  EXPECT_EQ(list.on, 0);
  ASSERT_EQ(list.count, 3);
  // With no row edited, the save has to carry the device's own entries in their order; a list
  // without them would replace what the device holds.
  for (int n = 0; n < 3; ++n) EXPECT_STREQ(list.entries[n].ssid, devsim::kHotspots[n]) << n;
  EXPECT_EQ(page->IsDlgButtonChecked(P::kEnable), 0);
}

TEST_F(HotspotPageTest, DeleteRefusesAFoundEntryAndDeletesASavedOneThenReadsAfterASecond) {
  Start();
  P* page = OpenHotspots();
  ASSERT_NE(page, nullptr);
  // Nothing is sent and no box opens: the check further down finds just the one box that belongs
  // to the found entry.
  Click(*page, P::kDelete);  // nothing selected
  EXPECT_TRUE(Saves().empty());
  // Row 2 is Depot, shown with "N" in the last column: found by the device but not saved, so there
  // is no configuration to delete.
  Select(*page, 2);
  Click(*page, P::kDelete);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Can't delete the config which hasn't saved!"});
  EXPECT_TRUE(Saves().empty());
  page->List()->SetItemSelected(2, false);
  Select(*page, 0);
  Click(*page, P::kDelete);
  EXPECT_EQ(Saves(), (std::vector<std::pair<int32_t, int32_t>>{{123, -1}}));
  EXPECT_TRUE(page->Waiting());
  EXPECT_FALSE(page->isEnabled());
  EXPECT_EQ(page->List()->GetItemCount(), 3) << "read again only after the wait";
  // The wait is 1000 ms: at 999 the page is still waiting, and one more millisecond ends it.
  // CheckWait is called by hand because the clock moves only when the test advances it.
  clock_.Advance(999);
  page->CheckWait();
  EXPECT_TRUE(page->Waiting());
  clock_.Advance(1);
  page->CheckWait();
  EXPECT_FALSE(page->Waiting());
  ASSERT_EQ(page->List()->GetItemCount(), 2);
  // Row 0 is gone from the device's list, so Yard-AP moves up from row 1.
  EXPECT_EQ(page->List()->GetItemText(0, 1), "Yard-AP");
}

// A found entry edited through "Static Configuration" opens the connect form, asks
// nothing and marks nothing. A list of 70 shows 64 rows, and 70 edits leave at most one
// pending entry a row; "Refresh List" drops the pending entries with the marks.
TEST_F(HotspotPageTest, SeventyEditsNeverExceedSixtyFourPendingEntries) {
  Start();
  auto record = std::make_unique<w::HotspotListRecord>(List());
  // The count claims 70 while the loop below fills kHotspotRoom entries, so the page has to limit
  // the rows itself and not trust the count.
  record->count = 70;
  for (int n = 0; n < w::kHotspotRoom; ++n) {
    w::HotspotEntry& e = record->entries[n];
    // Zeroing the entry also drops what marked it as saved, so the page treats the row as a found
    // one and opens the connect form instead of the static one.
    std::memset(&e, 0, sizeof e);
    std::snprintf(e.ssid, sizeof e.ssid, "Found-%d", n);
    e.signal = n;
  }
  Write(w::kHotspotListConfig, *record);
  P* page = OpenHotspots();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->List()->GetItemCount(), 64);
  for (int edit = 0; edit < 70; ++edit) {
    // Edits 64 to 69 return to rows 0 to 5, which already have a pending entry each.
    const int row = edit % 64;
    page->List()->clearSelection();
    Select(*page, row);
    Drive<CWifiConnectDlg>([edit, row](CWifiConnectDlg& dlg) {
      EXPECT_EQ(dlg.GetItemText(CWifiConnectDlg::kSsidText), "Found-" + std::to_string(row));
      if (edit == 5) {
        dlg.resize(dlg.size().expandedTo(QSize(380, 360)));
        Png(&dlg, "wifi-connect-dialog");
      }
      Type(dlg, D::kPassword, "pass-" + std::to_string(edit));
      Click(dlg, platform::IDOK);
    });
    Click(*page, P::kStaticConfig);
    // Checked after each edit and not just at the end, so an entry added beyond the bound and
    // dropped later would still be caught. Edit 64 on row 0 has to replace "pass-0" with
    // "pass-64".
    ASSERT_LE(page->Edits().PendingCount(), 64) << edit;
  }
  EXPECT_EQ(page->Edits().PendingCount(), 64);
  EXPECT_FALSE(page->Edits().Marked(0));
  EXPECT_TRUE(Boxes().empty());
  Click(*page, P::kSave);
  EXPECT_EQ(Saves(), (std::vector<std::pair<int32_t, int32_t>>{{71, -1}}));
  const auto saved = List();
  ASSERT_EQ(saved.count, 64);
  EXPECT_STREQ(saved.entries[0].password, "pass-64") << "the second edit of a row replaces the first";
  EXPECT_STREQ(saved.entries[63].password, "pass-63");
  // An edit, then "Refresh List": nothing is left to send.
  Write(w::kHotspotListConfig, *record);
  Click(*page, P::kRefreshList);
  Select(*page, 3);
  Drive<CWifiConnectDlg>([](CWifiConnectDlg& dlg) {
    Type(dlg, D::kPassword, "pass-again");
    Click(dlg, platform::IDOK);
  });
  page->OnListDblClk();
  EXPECT_TRUE(page->Edits().Marked(3)) << "a double click marks the row";
  Click(*page, P::kRefreshList);
  EXPECT_EQ(page->Edits().PendingCount(), 0);
  // The list save made earlier is still in Saves(), so the count is compared and not the content.
  const size_t saves = Saves().size();
  Click(*page, P::kSave);
  EXPECT_EQ(Saves().size(), saves);
}

// A refused delete does not stop the list's save; a refused list save keeps every edit
// pending and marked for the next Save.
TEST_F(HotspotPageTest, RefusedSavesKeepTheEditsPending) {
  Start();
  P* page = OpenHotspots();
  ASSERT_NE(page, nullptr);
  Select(*page, 1);
  Drive<CWifiStaticConfigDlg>([](CWifiStaticConfigDlg& dlg) {
    Choose(dlg, D::kPriority, 4);
    Click(dlg, platform::IDOK);
  });
  page->OnListDblClk();
  // Set after the page has opened and the edit is made, so both commands of the coming Save are
  // refused.
  refused_ = {{123, -1}, {71, -1}};
  const std::vector<uint8_t> before = Stored(w::kHotspotListConfig);
  Click(*page, P::kSave);
  // Saves() lists attempts, refused ones included: the list was still sent after the delete had
  // failed.
  EXPECT_EQ(Saves(), (std::vector<std::pair<int32_t, int32_t>>{{123, -1}, {71, -1}}));
  EXPECT_EQ(Differences(before, Stored(w::kHotspotListConfig)), std::vector<size_t>{});
  EXPECT_TRUE(page->Edits().Marked(1));
  EXPECT_EQ(page->Edits().PendingCount(), 1);
  EXPECT_EQ(page->List()->GetItemText(1, 5), "5");
  refused_.clear();
  Click(*page, P::kSave);
  // One body, from the second Save: the refused delete left none on the device. It still names the
  // old priority 2, so the page must remember that value until the list save has succeeded.
  ASSERT_EQ(Controls(211).size(), 1u);
  EXPECT_EQ(Controls(211)[0].priority, 2);
  const auto list = List();
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.entries[0].priority, 5);
}

// The refusal is in place before the page opens, so its very first read fails. The page then has
// no device list to build a save from.
TEST_F(HotspotPageTest, AFailedReadShowsTheMessageAndNoConnectedHotspot) {
  Start();
  device_->device().config().RefuseReads(w::kHotspotListConfig, true);
  P* page = OpenHotspots();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Operation failed!"});
  EXPECT_EQ(page->GetItemText(P::kCurrent), "NO Connect Hot!");
  EXPECT_EQ(page->List()->GetItemCount(), 0);
  // The switch turned on over a list never read sends no empty list over the device's.
  const std::vector<uint8_t> before = Stored(w::kHotspotListConfig);
  Click(*page, P::kEnable);
  Click(*page, P::kSave);
  EXPECT_TRUE(Saves().empty());
  EXPECT_EQ(Boxes().size(), 2u) << "Save read again and failed again";
  EXPECT_EQ(Differences(before, Stored(w::kHotspotListConfig)), std::vector<size_t>{});
}

}  // namespace
}  // namespace hotspot_page_test
}  // namespace tavix::extrapages::test
