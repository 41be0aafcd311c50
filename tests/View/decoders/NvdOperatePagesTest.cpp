// The three pages of the decoder operation window over the real network SDK and a devsim
// decoder (nvd:16:4) beside the demonstration set on loopback, on a manual decoder clock:
// the TV margins reach the decoder and move its picture, a tour alternates an output's
// pictures, and a decode tour of dropped channels steps through its sources.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "View/decoders/CNvdDecodeTourDlg.h"
#include "View/decoders/CNvdTVOutDlg.h"
#include "View/decoders/CNvdTourDlg.h"
#include "View/decoders/NvdPageTexts.h"
#include "core/IDeviceDirectory.h"
#include "platform/MessageBox.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/CommandLine.h"
#include "sim/devsim/DemoSet.h"
#include "tests/support/GeneratedSkin.h"
#include "tests/support/SkinShots.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

namespace t = nvd_page_texts;
using devsim::DecoderRole;

// The demonstration devices as the device table would hold them: ids 1001 upwards.
class DemoDirectory : public IDeviceDirectory {
 public:
  // Ids count up from 1001 in the order of the calls, and a channel key is id * 10000 + index, so
  // the third channel of the first device is 10010002. Strings longer than their fields are cut by
  // snprintf. The channel count is not checked here, so the caller must keep it within the size of
  // d.channels.
  void Add(const std::string& title, uint16_t port, const std::string& user, const std::string& password,
           int channels) {
    DeviceInfo d;
    d.id = 1001 + static_cast<int>(devices_.size());
    std::snprintf(d.title, sizeof d.title, "%s", title.c_str());
    std::snprintf(d.ip, sizeof d.ip, "%s", "127.0.0.1");
    std::snprintf(d.type, sizeof d.type, "%s", "DVR");
    std::snprintf(d.user, sizeof d.user, "%s", user.c_str());
    std::snprintf(d.password, sizeof d.password, "%s", password.c_str());
    d.port = port;
    d.loggedIn = 1;
    d.channelCount = channels;
    for (int c = 0; c < channels; ++c) {
      std::snprintf(d.channels[c].name, sizeof d.channels[c].name, "Camera %d", c + 1);
      d.channels[c].key = d.id * 10000 + c;
    }
    devices_.push_back(d);
  }
  // An unknown id gives an empty DeviceInfo, and GetChannelInfo takes its id of 0 as the sign that
  // nothing was found. Ids start at 1001, so 0 cannot collide with a real device.
  DeviceInfo GetDevice(int id) override {
    for (const DeviceInfo& d : devices_) {
      if (d.id == id) return d;
    }
    return {};
  }
  // Both address and port must match. The demonstration devices share the loopback address, so
  // only the port tells them apart.
  DeviceInfo FindDeviceByAddress(const std::string& address, uint16_t port) override {
    for (const DeviceInfo& d : devices_) {
      if (address == d.ip && port == d.port) return d;
    }
    return {};
  }
  // Undoes the key arithmetic of Add: 10010002 / 10000 gives device 1001, and 10010002 % 1000
  // gives channel index 2. An unknown device or an index past its channel count gives an empty
  // ChannelInfo.
  ChannelInfo GetChannelInfo(int key) override {
    const DeviceInfo d = GetDevice(key / 10000);
    const int channel = key % 1000;
    if (d.id == 0 || channel >= d.channelCount) return {};
    return d.channels[channel];
  }
  int ListDevices(std::vector<DeviceInfo>& out) override {
    out = devices_;
    return 0;
  }
  // Add marks each device as logged in, so both lists are the same.
  int ListLoggedInDevices(std::vector<DeviceInfo>& out) override { return ListDevices(out); }
  int ListDeviceSummaries(std::vector<DeviceSummary>&) override { return 0; }
  int ListLoggedInDeviceSummaries(std::vector<DeviceSummary>&) override { return 0; }
  void VisitDevices(const std::function<void(const DeviceInfo&)>& visit) override {
    for (const DeviceInfo& d : devices_) visit(d);
  }
  void ListDeviceTypes(std::vector<std::string>& out) override { out = {"DVR"}; }
  int IsDeviceTypeShown(const std::string&) override { return 1; }
  NvdDeviceInfo GetDecoder(int) override { return {}; }
  int ListDecoders(std::vector<NvdDeviceInfo>&) override { return 0; }
  int ListLoggedInDecoders(std::vector<NvdDeviceInfo>&) override { return 0; }
  VornServerInfo GetVornServer(int) override { return {}; }
  int ListVornServers(std::vector<VornServerInfo>&) override { return 0; }
  int ListLoggedInVornServers(std::vector<VornServerInfo>&) override { return 0; }
  int WindowCount() const override { return 16; }

  std::vector<DeviceInfo> devices_;
};

// The running manager with TV block calls that a test can refuse, counted.
class TvCountingManager : public CNvdManager {
 public:
  int ReadTvBlock(int id, int output, NvdTvOutputBlock& block, int waitMs) override {
    // Counted before the refusal is looked at, so the counters hold attempts, refused ones
    // included. A refused call returns -1 without reaching the decoder.
    ++reads;
    return refuseReads ? -1 : CNvdManager::ReadTvBlock(id, output, block, waitMs);
  }
  int WriteTvBlock(int id, int output, const NvdTvOutputBlock& block, int waitMs) override {
    ++writes;
    return refuseWrites ? -1 : CNvdManager::WriteTvBlock(id, output, block, waitMs);
  }
  // Atomic, so that the counts and switches stay sound when a page makes its calls on another
  // thread than the one the test body runs on.
  std::atomic<int> reads{0};
  std::atomic<int> writes{0};
  std::atomic<bool> refuseReads{false};
  std::atomic<bool> refuseWrites{false};
};

// Each test gets a started simulator set, a directory of its ordinary devices and a manager logged
// in to the decoder. Tests build a page on the manager and directory, drive it, call WaitIdle
// before checking anything, and then compare three views: what the page shows, what the manager
// reads back and what the simulated decoder draws through role_.
class NvdOperatePagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The SDK reports success as 1, while the manager calls further down report it as 0.
    ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
    std::string error;
    auto devices = devsim::DemoSet::DemonstrationDevices();
    // The decoder is appended after the demonstration devices, so it has the last index. The
    // directory loop and the use of last below both depend on that.
    for (auto& d : devsim::DevicesFromText("nvd:16:4", &error)) devices.push_back(std::move(d));
    ASSERT_TRUE(error.empty()) << error;
    devsim::DemoSet::Settings settings;
    // Simulator time is clock_ in milliseconds and moves only when a test adds to it. Tours can
    // therefore be stepped through exact intervals without sleeping.
    settings.decoderClockMs = [this] { return clock_.load(); };
    set_ = std::make_unique<devsim::DemoSet>(settings, std::move(devices));
    ASSERT_TRUE(set_->Start());
    // Stops one short of the end, so the decoder does not appear among the video sources of the
    // directory.
    for (size_t i = 0; i + 1 < set_->size(); ++i) {
      const auto& d = set_->device(i);
      directory_.Add(d.title, set_->server(i).port(), d.profile.user, d.profile.password, d.profile.channels);
    }
    const size_t last = set_->size() - 1;
    role_ = set_->server(last).decoder();
    ASSERT_NE(role_, nullptr);
    manager_.SetMaxDecoders(50);
    // The first two hooks stay empty and the third does nothing: these tests look at the pages and
    // the decoder, not at what the manager announces.
    manager_.SetHooks({{}, {}, [](uint32_t, intptr_t, intptr_t) {}});
    NvdDeviceInfo d;
    d.id = manager_.LastDecoderId() + 1;
    std::snprintf(d.title, sizeof d.title, "%s", "Wall decoder");
    std::snprintf(d.ip, sizeof d.ip, "%s", "127.0.0.1");
    std::snprintf(d.user, sizeof d.user, "%s", set_->device(last).profile.user.c_str());
    std::snprintf(d.password, sizeof d.password, "%s", set_->device(last).profile.password.c_str());
    d.port = set_->server(last).port();
    ASSERT_EQ(manager_.AddDevice(d), 0);
    // Stored only after AddDevice succeeded. If an earlier assertion ends SetUp, TearDown still
    // runs and sees id_ as 0.
    id_ = d.id;
    ASSERT_EQ(manager_.Login(id_), 0);
    ASSERT_EQ(manager_.GetDevice(id_).OutputCount(), 4);
    ASSERT_EQ(manager_.GetDevice(id_).DecodeChannelCount(), 16);
  }
  void TearDown() override {
    // The logout needs both the SDK and the decoder's server, so it comes first, and the server is
    // stopped last. set_ is still null when SetUp failed before creating it, hence the check.
    manager_.LogoutQuiet(id_);
    NetSdk_Cleanup();
    if (set_) set_->Stop();
  }

  // The texts of the message boxes in the order they came up, since the test began or since the
  // last ClearCalls on the script. Comparing the whole list also catches a box too many.
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const ui::ModalCall& call : skin_.script.CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    return texts;
  }
  static void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user.
    // Emitting it by hand makes the page react as it would to a real selection.
    emit combo->activated(index);
  }
  void Look(QWidget& page, const std::string& name) {
    page.show();
    QCoreApplication::processEvents();
    // A failed ASSERT here leaves only this helper; the calling test goes on, marked as failed.
    ASSERT_TRUE(test::SaveSkinArtefact(page.grab().toImage(), name));
  }
  NvdTvOutputBlock TvBlock(int output) {
    NvdTvOutputBlock block{};
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. This read goes through the counting manager too, so it raises reads and
    // fails while refuseReads is set.
    EXPECT_EQ(manager_.ReadTvBlock(id_, output, block, 1000), 0);
    return block;
  }

  // The order of these members matters, as they are destroyed from the last to the first: manager_
  // goes before the simulator it talks to, and clock_ outlives set_, whose settings hold a
  // function that reads it.
  test::GeneratedSkin skin_;
  std::atomic<int64_t> clock_{1000000};
  std::unique_ptr<devsim::DemoSet> set_;
  // Not owned: it points into the last server of set_ and is valid only as long as that set lives.
  DecoderRole* role_ = nullptr;
  DemoDirectory directory_;
  TvCountingManager manager_;
  int id_ = 0;
};

// ---- TV adjust

TEST_F(NvdOperatePagesTest, TvMarginArrowsReachTheDecoderWithinTheirLimits) {
  // Bytes past the margins carry the decoder's own settings: a pattern that must come back.
  NvdTvOutputBlock original = TvBlock(0);
  // The margins take the first 16 bytes. From there each byte is its index times 7, cut to eight
  // bits: index 40 gives 280, stored as 24. Neighbouring bytes differ, so shifted data would be
  // noticed as well as cleared data.
  for (size_t i = 16; i < sizeof original.bytes; ++i) original.bytes[i] = static_cast<uint8_t>(i * 7);
  CNvdTVOutDlg page(manager_, directory_, skin_.Config());
  struct Case {
    int start;
    CNvdTVOutDlg::Field field;
    const char* arrow;
    // The margin after one click. Steps are 1 and the range is 0 to 100, so 99 goes up to 100,
    // while 100 stays at 100 and 0 stays at 0.
    int shown;
  };
  const Case cases[] = {
      {99, CNvdTVOutDlg::kTop, "up", 100},    {100, CNvdTVOutDlg::kTop, "up", 100},
      {0, CNvdTVOutDlg::kTop, "down", 0},     {1, CNvdTVOutDlg::kTop, "down", 0},
      {40, CNvdTVOutDlg::kLeft, "down", 39},  {40, CNvdTVOutDlg::kRight, "up", 41},
      {0, CNvdTVOutDlg::kBottom, "up", 1},    {100, CNvdTVOutDlg::kBottom, "down", 99},
  };
  // Indexed by Field, so the spins must stand in the order of that enumeration. The check on
  // kTopEdit + c.field likewise needs the four edit ids to be consecutive in the same order.
  const int spins[] = {CNvdTVOutDlg::kTopSpin, CNvdTVOutDlg::kBottomSpin, CNvdTVOutDlg::kLeftSpin,
                       CNvdTVOutDlg::kRightSpin};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + c.arrow + " field " + std::to_string(c.field));
    NvdTvOutputBlock block = original;
    // Four different values, so that a margin written to the wrong place shows up. With start 99
    // on the top field, only that one is replaced before the block is written.
    CNvdTVOutDlg::Margins margins{10, 20, 30, 40};
    margins[c.field] = c.start;
    CNvdTVOutDlg::SetMargins(block, margins);
    ASSERT_EQ(manager_.WriteTvBlock(id_, 0, block, 1000), 0);
    // Showing the decoder again makes the page read the block just written. Without the WaitIdle
    // after it, the checks could see the values of the previous case.
    page.ShowDecoder(id_);
    page.WaitIdle();
    ASSERT_EQ(page.Shown(), margins);
    page.GetDlgItem(spins[c.field])->findChild<QToolButton*>(c.arrow)->click();
    page.WaitIdle();
    // Starts from all four margins and changes one, so the comparisons also prove that the other
    // three were left alone on the page and in the decoder.
    CNvdTVOutDlg::Margins expected = margins;
    expected[c.field] = c.shown;
    EXPECT_EQ(page.Shown(), expected);
    EXPECT_EQ(page.GetDlgItemInt(CNvdTVOutDlg::kTopEdit + c.field), c.shown);
    const NvdTvOutputBlock after = TvBlock(0);
    EXPECT_EQ(CNvdTVOutDlg::MarginsOf(after), expected);
    EXPECT_EQ(std::memcmp(after.bytes + 16, original.bytes + 16, sizeof after.bytes - 16), 0);
  }
}

TEST_F(NvdOperatePagesTest, TvTopMarginMovesThePictureAndCancelPutsItBack) {
  NvdTvOutputBlock block = TvBlock(0);
  // One below the upper limit, so that a single click up gives 100 and Cancel has a different
  // value, 99, to go back to.
  CNvdTVOutDlg::SetMargins(block, {99, 0, 0, 0});
  ASSERT_EQ(manager_.WriteTvBlock(id_, 0, block, 1000), 0);
  CNvdTVOutDlg page(manager_, directory_, skin_.Config());
  page.ShowDecoder(id_);
  page.WaitIdle();
  auto* outputs = page.Item<QComboBox>(CNvdTVOutDlg::kOutputList);
  ASSERT_EQ(outputs->count(), 4);
  EXPECT_EQ(outputs->itemText(3).toStdString(), "4");
  // Outputs are indexed from 0 here, so 3 is the fourth output, which the list shows as "4". Its
  // margins are present although only the first output is displayed.
  ASSERT_TRUE(page.InitialMargins(3).has_value());
  const DecoderRole::Picture before = role_->Snapshot(0);
  ASSERT_FALSE(before.panes.empty());
  page.GetDlgItem(CNvdTVOutDlg::kTopSpin)->findChild<QToolButton*>("up")->click();
  page.WaitIdle();
  EXPECT_EQ(CNvdTVOutDlg::MarginsOf(TvBlock(0))[CNvdTVOutDlg::kTop], 100);
  const DecoderRole::Picture after = role_->Snapshot(0);
  ASSERT_FALSE(after.panes.empty());
  // Only the direction is checked: a larger top margin must push the first pane down, by however
  // many pixels the simulator makes of one step.
  EXPECT_GT(after.panes[0].y, before.panes[0].y);
  ASSERT_TRUE(role_->WritePng(0, (test::SkinArtefactDir() / "NvdTvOut_top100.png").string()));

  // A decoder that left the list gets nothing more.
  NvdDeviceInfo kept = manager_.GetDevice(id_);
  // The record is copied before the delete so that it can be added back below. No new Login is
  // made there, and the reads after it are expected to work with the copy as it stands.
  ASSERT_EQ(manager_.DeleteDevice(id_), 0);
  page.GetDlgItem(CNvdTVOutDlg::kTopSpin)->findChild<QToolButton*>("down")->click();
  page.WaitIdle();
  EXPECT_EQ(page.Shown()[CNvdTVOutDlg::kTop], 100);
  ASSERT_EQ(manager_.AddDevice(kept), 0);
  EXPECT_EQ(CNvdTVOutDlg::MarginsOf(TvBlock(0))[CNvdTVOutDlg::kTop], 100);

  // The hidden Cancel puts back what was read when the decoder was shown.
  page.OnCancelButton();
  page.WaitIdle();
  EXPECT_EQ(page.Shown()[CNvdTVOutDlg::kTop], 99);
  EXPECT_EQ(CNvdTVOutDlg::MarginsOf(TvBlock(0))[CNvdTVOutDlg::kTop], 99);
  Look(page, "NvdTVOutDlg");
}

TEST_F(NvdOperatePagesTest, TvRefusedCallsKeepTheMarginTheDecoderLastConfirmed) {
  NvdTvOutputBlock block = TvBlock(0);
  CNvdTVOutDlg::SetMargins(block, {50, 50, 50, 50});
  ASSERT_EQ(manager_.WriteTvBlock(id_, 0, block, 1000), 0);
  CNvdTVOutDlg page(manager_, directory_, skin_.Config());
  // Cleared just before ShowDecoder, because the TvBlock call above has already been counted.
  manager_.reads = 0;
  page.ShowDecoder(id_);
  page.WaitIdle();
  // Output 1 once for the display, then every output once for its initial margins.
  EXPECT_EQ(manager_.reads.load(), 1 + 4);
  QToolButton* up = page.GetDlgItem(CNvdTVOutDlg::kTopSpin)->findChild<QToolButton*>("up");
  struct Case {
    bool refuseRead;
    bool refuseWrite;
    int writes;  // writes the click makes
    int shown;
  };
  // A click reads the block before it writes. A refused write is therefore one attempt and leaves
  // 50, a refused read stops the click before any write, and with neither refused the margin goes
  // from 50 to 51.
  const Case cases[] = {{false, true, 1, 50}, {true, false, 0, 50}, {false, false, 1, 51}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.refuseRead) + std::to_string(c.refuseWrite));
    manager_.refuseReads = c.refuseRead;
    manager_.refuseWrites = c.refuseWrite;
    // The counter is never reset between the cases, so each one compares the difference.
    const int before = manager_.writes;
    up->click();
    page.WaitIdle();
    EXPECT_EQ(manager_.writes - before, c.writes);
    EXPECT_EQ(page.Shown()[CNvdTVOutDlg::kTop], c.shown);
    EXPECT_EQ(page.GetDlgItemInt(CNvdTVOutDlg::kTopEdit), c.shown);
  }
  manager_.refuseReads = false;
  manager_.refuseWrites = false;
  EXPECT_EQ(CNvdTVOutDlg::MarginsOf(TvBlock(0))[CNvdTVOutDlg::kTop], 51);
  // A decoder logged out gets no call at all.
  ASSERT_EQ(manager_.LogoutQuiet(id_), 0);
  // Taken after the TvBlock check above, which itself counts as a read.
  const int reads = manager_.reads;
  up->click();
  page.WaitIdle();
  EXPECT_EQ(manager_.reads.load(), reads);
  EXPECT_EQ(page.Shown()[CNvdTVOutDlg::kTop], 51);
}

// ---- Tour

TEST_F(NvdOperatePagesTest, TourOfOneAndFourPanesAlternatesOnOutputOne) {
  CNvdTourDlg page(manager_, directory_, skin_.Config());
  page.ShowDecoder(id_);
  page.WaitIdle();
  auto* area = page.Item<QComboBox>(CNvdTourDlg::kAreaModel);
  ASSERT_EQ(area->count(), 2);
  for (const int box : CNvdTourDlg::kChannelBoxes) EXPECT_TRUE(page.GetDlgItem(box)->isEnabled());
  // Takes the channel number as the user sees it, from 1, while Selection() reports indexes from
  // 0: box(2) gives a selection of 1.
  auto box = [&](int n) { page.Item<QAbstractButton>(CNvdTourDlg::kChannelBoxes[n - 1])->click(); };
  auto add = [&] {
    page.Item<QAbstractButton>(CNvdTourDlg::kAdd)->click();
    page.WaitIdle();
  };

  // Area model 1: a second box clears itself.
  box(2);
  box(3);
  EXPECT_EQ(page.Selection(), std::vector<int>({1}));
  EXPECT_EQ(page.IsDlgButtonChecked(CNvdTourDlg::kChannelBoxes[2]), 0);
  add();
  // Area model 4: the fifth box clears itself; the order of checking is kept.
  Choose(area, 1);
  page.WaitIdle();
  // Box 2 was checked for the first picture. It has to be clear again by now, because a click
  // toggles it and would otherwise take it out of this selection.
  for (const int n : {4, 3, 2, 1, 5}) box(n);
  EXPECT_EQ(page.Selection(), std::vector<int>({3, 2, 1, 0}));
  add();
  ui::ReportListView* list = page.TourList();
  ASSERT_EQ(list->GetItemCount(), 2);
  // Column 1 holds the area model, column 2 the channel numbers from 1 in the order they were
  // checked, column 3 whether the picture is in the tour and column 4 the interval.
  EXPECT_EQ(list->GetItemText(0, 1), "1");
  EXPECT_EQ(list->GetItemText(0, 2), "2");
  EXPECT_EQ(list->GetItemText(1, 1), "4");
  EXPECT_EQ(list->GetItemText(1, 2), "4,3,2,1");
  EXPECT_EQ(list->GetItemText(1, 3), test::Translated(t::kNo));

  // Intervals out of range are refused; 5 is sent with both pictures in the tour.
  auto* interval = page.Item<QLineEdit>(CNvdTourDlg::kInterval);
  // The values next to the limits on the outside. Each must bring up one box, and the flag checked
  // after the loop must still be 0, which shows that nothing reached the decoder.
  for (const char* bad : {"4", "121"}) {
    interval->setText(bad);
    page.Item<QAbstractButton>(CNvdTourDlg::kTour)->click();
    page.WaitIdle();
  }
  EXPECT_EQ(Boxes(), std::vector<std::string>(2, test::Translated(t::kIntervalRange)));
  EXPECT_EQ(manager_.GetDevice(id_).tours[0].flag[0], 0);
  interval->setText("5");
  list->SetCheck(0, true);
  list->SetCheck(1, true);
  page.Item<QAbstractButton>(CNvdTourDlg::kTour)->click();
  page.WaitIdle();
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(list->GetItemText(0, 3), test::Translated(t::kYes));
  EXPECT_EQ(list->GetItemText(1, 3), test::Translated(t::kYes));
  EXPECT_EQ(list->GetItemText(1, 4), "5");

  // The decoder's clock steps the output between the two pictures every 5 s.
  std::vector<size_t> panes;
  // Snapshots are taken at 0, 5, 10 and 15 s after the tour began, as the clock stands still
  // between the steps. The first and third must match, and so must the second and fourth.
  for (int step = 0; step < 4; ++step) {
    const DecoderRole::Picture picture = role_->Snapshot(0);
    EXPECT_TRUE(picture.tourRunning);
    panes.push_back(picture.panes.size());
    ASSERT_TRUE(role_->WritePng(0, (test::SkinArtefactDir() / ("NvdTour_step" + std::to_string(step) + ".png")).string()));
    clock_ += 5000;
  }
  // Which picture comes first is left open. The checks ask only that neighbouring steps differ and
  // that the two sizes are one pane and four panes.
  EXPECT_NE(panes[0], panes[1]);
  EXPECT_EQ(panes[0], panes[2]);
  EXPECT_EQ(panes[1], panes[3]);
  EXPECT_EQ(std::min(panes[0], panes[1]), 1u);
  EXPECT_EQ(std::max(panes[0], panes[1]), 4u);
  Look(page, "NvdTourDlg");

  // Delete takes the checked picture; Delete All the rest.
  list->SetCheck(0, true);
  page.Item<QAbstractButton>(CNvdTourDlg::kDelete)->click();
  page.WaitIdle();
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(list->GetItemText(0, 1), "4");
  page.Item<QAbstractButton>(CNvdTourDlg::kDeleteAll)->click();
  page.WaitIdle();
  EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(NvdOperatePagesTest, TourRefusesAnEmptySelectionAndA33rdPicture) {
  CNvdTourDlg page(manager_, directory_, skin_.Config());
  page.ShowDecoder(id_);
  page.WaitIdle();
  // Pressed while the list is still empty, so the missing selection is the only thing there is to
  // refuse.
  page.Item<QAbstractButton>(CNvdTourDlg::kAdd)->click();
  for (int i = 0; i < CNvdTourDlg::kMaxRows; ++i) {
    // The rows are added through the manager, which is quicker than clicking. The 16 channels are
    // used in turn, so row 17 shows channel 1 again, and repeated pictures are accepted.
    const uint8_t channel = static_cast<uint8_t>(i % 16);
    ASSERT_GE(manager_.AddTourItem(id_, 0, 1, &channel, 1, 1000), 0) << i;
  }
  // The rows were added behind the page's back, so it has to read them before its own limit can
  // apply.
  page.RefreshList();
  page.WaitIdle();
  ASSERT_EQ(page.TourList()->GetItemCount(), CNvdTourDlg::kMaxRows);
  page.Item<QAbstractButton>(CNvdTourDlg::kChannelBoxes[0])->click();
  page.Item<QAbstractButton>(CNvdTourDlg::kAdd)->click();
  page.WaitIdle();
  EXPECT_EQ(Boxes(), std::vector<std::string>({test::Translated(t::kSelectChannel), test::Translated(t::kBeyond32)}));
  EXPECT_EQ(page.TourList()->GetItemCount(), CNvdTourDlg::kMaxRows);
}

TEST_F(NvdOperatePagesTest, TourOffersTheAreaModelsAndBoxesTheDecoderHas) {
  CNvdTourDlg page(manager_, directory_, skin_.Config());
  struct Case {
    int outputs;
    int channels;
    int areaModels;
    int boxes;  // boxes enabled, from the first
  };
  // In these cases one area model is offered when channels and outputs are equal in number, and
  // two when there are more channels. The boxes follow channel counts of 4, 8 and 16, while 6 and
  // 1 enable none.
  const Case cases[] = {{4, 16, 2, 16}, {4, 4, 1, 4}, {4, 6, 2, 0}, {2, 8, 2, 8}, {1, 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.outputs) + " outputs, " + std::to_string(c.channels) + " channels");
    NvdDeviceInfo d = manager_.GetDevice(id_);
    // Changes the counts in the manager's record, so one simulated decoder serves for all five
    // shapes. ShowDecoder has to follow, as the page takes the counts from there.
    d.decoderInfo.SetCounts(c.outputs, c.channels);
    ASSERT_EQ(manager_.UpdateDevice(id_, d), 0);
    page.ShowDecoder(id_);
    page.WaitIdle();
    EXPECT_EQ(page.Item<QComboBox>(CNvdTourDlg::kOutputList)->count(), c.outputs);
    EXPECT_EQ(page.Item<QComboBox>(CNvdTourDlg::kAreaModel)->count(), c.areaModels);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(page.GetDlgItem(CNvdTourDlg::kChannelBoxes[i])->isEnabled(), i < c.boxes) << i;
  }
}

// ---- Decode tour

TEST_F(NvdOperatePagesTest, DecodeTourOfDroppedChannelsStepsThroughThemOnTheDecoder) {
  CNvdDecodeTourDlg page(manager_, directory_, skin_.Config());
  page.ShowDecoder(id_);
  page.WaitIdle();
  auto* channels = page.Item<QComboBox>(CNvdDecodeTourDlg::kChannelList);
  ASSERT_EQ(channels->count(), 16);
  EXPECT_EQ(page.GetItemText(CNvdDecodeTourDlg::kDecoderTitle), "Wall decoder");
  EXPECT_EQ(page.EntryList()->GetItemCount(), 0);

  const DeviceInfo first = directory_.devices_.at(0);
  const DeviceInfo second = directory_.devices_.at(1);
  // Channel indexes 0 and 2 of the first device and 1 of the second. The page and the decoder
  // count from 1, so they appear later as channels 1, 3 and 2.
  const int keys[] = {first.id * 10000 + 0, first.id * 10000 + 2, second.id * 10000 + 1};
  // 9999 / 10000 is 0, and the directory has no device 0, so the lookup comes back empty.
  page.OnSourceChannel(9999);  // no channel: ignored
  EXPECT_TRUE(page.GetItemText(CNvdDecodeTourDlg::kVideoChannel).empty());
  for (const int key : keys) {
    page.OnSourceChannel(key);
    page.Item<QAbstractButton>(CNvdDecodeTourDlg::kAdd)->click();
  }
  ASSERT_EQ(page.EntryList()->GetItemCount(), 3);
  EXPECT_EQ(page.EntryList()->GetItemText(1, 2),
            "[" + std::string(first.title) + "][Camera 3][" + test::Translated(t::kMajor) + "]");
  // No stay time was typed in, so the entry takes the page's preset of 10 s. The clock steps below
  // are built on that value.
  EXPECT_EQ(page.EntryList()->GetItemText(2, 3), "10");
  page.Item<QAbstractButton>(CNvdDecodeTourDlg::kSave)->click();
  page.WaitIdle();
  // Kept until the end of the test, where its third entry is compared with the text of the
  // reloaded row.
  auto block = std::make_unique<DecodeChannelBlock>();
  ASSERT_EQ(manager_.GetConfig(id_, 0, *block, 1000), 0);
  ASSERT_EQ(block->entryCount, 3);
  EXPECT_EQ(block->entries[2].port, second.port);
  EXPECT_EQ(block->entries[2].channel, 2);
  EXPECT_STREQ(block->entries[2].password, second.password);

  auto label = [&](const DeviceInfo& d, int channel) {
    return "127.0.0.1:" + std::to_string(d.port) + " CH" + std::to_string(channel) + " MAIN";
  };
  // The source drawn for the first decode channel. A stopped channel still has its pane with an
  // empty source, which this keeps apart from a channel without a pane.
  auto shown = [&] {
    for (const DecoderRole::Pane& pane : role_->Snapshot(0).panes) {
      if (pane.decodeChannel == 0) return pane.source;
    }
    return std::string("no pane");
  };
  auto press = [&](int id) {
    page.Item<QAbstractButton>(id)->click();
    page.WaitIdle();
  };
  press(CNvdDecodeTourDlg::kStart);
  EXPECT_EQ(shown(), label(first, 1));
  ASSERT_TRUE(role_->WritePng(0, (test::SkinArtefactDir() / "NvdDecodeTour_first.png").string()));
  clock_ += 10000;
  EXPECT_EQ(shown(), label(first, 3));
  clock_ += 10000;
  EXPECT_EQ(shown(), label(second, 2));
  ASSERT_TRUE(role_->WritePng(0, (test::SkinArtefactDir() / "NvdDecodeTour_third.png").string()));
  press(CNvdDecodeTourDlg::kPause);
  // Three stay times pass while the tour is paused, and the source must not change. After the
  // resume another 10 s leads from the last entry back to the first.
  clock_ += 30000;
  EXPECT_EQ(shown(), label(second, 2));
  press(CNvdDecodeTourDlg::kResume);
  clock_ += 10000;
  EXPECT_EQ(shown(), label(first, 1));
  press(CNvdDecodeTourDlg::kStop);
  EXPECT_EQ(shown(), "");
  // Saving, starting, pausing, resuming and stopping all succeeded, so none of them may have
  // raised a box.
  EXPECT_TRUE(Boxes().empty());
  // Resuming a stopped tour is refused by the decoder, and said.
  press(CNvdDecodeTourDlg::kResume);
  EXPECT_EQ(Boxes(), std::vector<std::string>({test::Translated(t::kOperationFail)}));
  Look(page, "NvdDecodeTourDlg");

  // Another decode channel reads its own (empty) tour; the saved one comes back.
  Choose(channels, 3);
  page.WaitIdle();
  EXPECT_EQ(page.EntryList()->GetItemCount(), 0);
  Choose(channels, 0);
  page.WaitIdle();
  EXPECT_EQ(page.EntryList()->GetItemCount(), 3);
  EXPECT_EQ(page.EntryList()->GetItemText(2, 2), page.SourceText(block->entries[2]));
}

TEST_F(NvdOperatePagesTest, DecodeTourRefusesStayTimesAndEntriesBeyondWhatTheDecoderHolds) {
  CNvdDecodeTourDlg page(manager_, directory_, skin_.Config());
  const int key = directory_.devices_.at(0).id * 10000;
  struct Case {
    int capacity;  // the decoder's stated decode-tour capacity, 0 = not stated
    int rows;      // rows added before the refused one
    const char* message;
  };
  // A stated capacity of 2 refuses the third row with its own message. With none stated, or with
  // 40, the page's limit of 32 applies and refuses row 33.
  const Case cases[] = {{2, 2, t::kBeyondCapacity}, {0, 32, t::kBeyond32}, {40, 32, t::kBeyond32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    NvdDeviceInfo d = manager_.GetDevice(id_);
    d.decoderConfig.bytes[NvdDecoderConfig::kTourCapacityByte] = static_cast<uint8_t>(c.capacity);
    ASSERT_EQ(manager_.UpdateDevice(id_, d), 0);
    page.ShowDecoder(id_);
    page.WaitIdle();
    // Showing the decoder over the unsaved rows of the previous case may have raised a box.
    // Clearing here leaves Boxes() with this case's messages alone.
    skin_.script.ClearCalls();
    for (int i = 0; i < c.rows; ++i) {
      page.OnSourceChannel(key);
      page.OnAdd();
    }
    ASSERT_EQ(page.EntryList()->GetItemCount(), c.rows);
    ASSERT_TRUE(Boxes().empty());
    page.OnSourceChannel(key);
    page.OnAdd();
    EXPECT_EQ(page.EntryList()->GetItemCount(), c.rows);
    EXPECT_EQ(Boxes(), std::vector<std::string>({test::Translated(c.message)}));
  }
  // Stay times: 9 and 121 refused, 10 and 120 taken.
  page.ShowDecoder(id_);
  page.WaitIdle();
  skin_.script.ClearCalls();
  for (const char* stay : {"9", "121", "10", "120"}) {
    page.OnSourceChannel(key);
    page.SetItemText(CNvdDecodeTourDlg::kStayTime, stay);
    page.OnAdd();
  }
  EXPECT_EQ(page.EntryList()->GetItemCount(), 2);
  EXPECT_EQ(Boxes(), std::vector<std::string>(2, test::Translated(t::kStayTimeRange)));
  // A block over the decoder's capacity is refused by the manager, and the page says so.
  NvdDeviceInfo d = manager_.GetDevice(id_);
  // Lowered only after two rows are on the page. Had it been 1 earlier, the page would have
  // refused the second row itself and the manager's refusal would never be reached.
  d.decoderConfig.bytes[NvdDecoderConfig::kTourCapacityByte] = 1;
  ASSERT_EQ(manager_.UpdateDevice(id_, d), 0);
  skin_.script.ClearCalls();
  page.SaveDecodeTour();
  page.WaitIdle();
  EXPECT_EQ(Boxes(), std::vector<std::string>({test::Translated(t::kSaveFailed)}));
}

TEST_F(NvdOperatePagesTest, DecodeTourRowsAreChangedAndDeletedOnThePage) {
  CNvdDecodeTourDlg page(manager_, directory_, skin_.Config());
  page.ShowDecoder(id_);
  page.WaitIdle();
  const DeviceInfo first = directory_.devices_.at(0);
  for (int channel = 0; channel < 3; ++channel) {
    page.OnSourceChannel(first.id * 10000 + channel);
    page.OnAdd();
  }
  ui::ReportListView* list = page.EntryList();
  ASSERT_EQ(list->GetItemCount(), 3);
  // Update: the clicked row takes the new source and stay time.
  list->SetItemSelected(1, true);
  page.OnRowClicked(1);
  EXPECT_TRUE(page.GetDlgItem(CNvdDecodeTourDlg::kUpdate)->isEnabled());
  // The click loads the stay time of the row into the field, so an update that changes only the
  // source would keep it.
  EXPECT_EQ(page.GetItemText(CNvdDecodeTourDlg::kStayTime), "10");
  page.OnSourceChannel(first.id * 10000 + 3);
  page.SetItemText(CNvdDecodeTourDlg::kStayTime, "25");
  page.OnUpdate();
  EXPECT_EQ(list->GetItemText(1, 2), "[" + std::string(first.title) + "][Camera 4][" + test::Translated(t::kMajor) + "]");
  EXPECT_EQ(list->GetItemText(1, 3), "25");
  // The third index counted from 0 is channel 4 in the entry, since entries count channels from 1.
  EXPECT_EQ(page.WorkingList().at(1).channel, 4);
  EXPECT_EQ(page.WorkingList().at(1).timeSpan, 25);
  EXPECT_FALSE(page.GetDlgItem(CNvdDecodeTourDlg::kUpdate)->isEnabled());

  // Delete: the checked rows go, the rest are numbered again.
  list->SetCheck(0, true);
  list->SetCheck(2, true);
  EXPECT_EQ(page.CheckedCount(), 2);
  // Answers are queued before the call that asks, because the box is answered from the script
  // while OnDelete is still running. Delete is confirmed with OK, whereas Delete All is answered
  // with Yes or No.
  skin_.script.QueueMessageBoxAnswer(platform::IDOK);
  page.OnDelete();
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(list->GetItemText(0, 0), "1");
  // The stay time of 25 identifies the survivor as the updated middle row, now numbered 1.
  EXPECT_EQ(list->GetItemText(0, 3), "25");
  ASSERT_EQ(page.WorkingList().size(), 1u);
  // Delete All answered No keeps the row but resets the count and the fields.
  list->SetCheck(0, true);
  page.SetItemText(CNvdDecodeTourDlg::kStayTime, "30");
  skin_.script.QueueMessageBoxAnswer(platform::IDNO);
  page.OnDeleteAll();
  EXPECT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(page.CheckedCount(), 0);
  EXPECT_EQ(page.GetItemText(CNvdDecodeTourDlg::kStayTime), "10");
  skin_.script.QueueMessageBoxAnswer(platform::IDYES);
  page.OnDeleteAll();
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_TRUE(page.WorkingList().empty());

  // A source no longer in the device table is named by its address and channel number.
  DecodeTourEntry gone{};
  std::snprintf(gone.ip, sizeof gone.ip, "%s", "127.0.0.9");
  gone.port = 1;
  gone.channel = 3;
  EXPECT_EQ(page.SourceText(gone), "[127.0.0.9][" + test::Translated(t::kChannel) + "3][" + test::Translated(t::kMajor) + "]");
}

TEST_F(NvdOperatePagesTest, ARefusedTourCommandLeavesTheChannelItsSource) {
  const DeviceInfo first = directory_.devices_.at(0);
  // The channel counts from 0 here, unlike in the decode tour entries: 1 is the second channel and
  // appears as CH2 in the label. The closing 0 selects the main stream.
  NvdSource source{"127.0.0.1", first.port, first.user, first.password, 1, 0};
  ASSERT_EQ(manager_.AssignDecodeChannel(id_, 0, source, 1000), 0);
  auto shown = [&] {
    for (const DecoderRole::Pane& pane : role_->Snapshot(0).panes) {
      if (pane.decodeChannel == 0) return pane.source;
    }
    return std::string("no pane");
  };
  const std::string label = "127.0.0.1:" + std::to_string(first.port) + " CH2 MAIN";
  ASSERT_EQ(shown(), label);
  CNvdDecodeTourDlg page(manager_, directory_, skin_.Config());
  page.ShowDecoder(id_);
  page.WaitIdle();
  // No tour runs on the channel: the decoder refuses to resume one.
  page.OnControl(CNvdDecodeTourDlg::kActionResume);
  page.WaitIdle();
  EXPECT_EQ(Boxes(), std::vector<std::string>({test::Translated(t::kOperationFail)}));
  // The manager's record and the decoder's picture are checked separately, since a refused command
  // could disturb either one without the other.
  EXPECT_EQ(manager_.GetDevice(id_).decodeChannels[0].enable, 1);
  EXPECT_EQ(manager_.GetDevice(id_).decodeChannels[0].channel, 1);
  EXPECT_EQ(shown(), label);
}

TEST_F(NvdOperatePagesTest, DecodeTourAsksBeforeAChangedListIsLeft) {
  CNvdDecodeTourDlg page(manager_, directory_, skin_.Config());
  page.ShowDecoder(id_);
  page.WaitIdle();
  auto* channels = page.Item<QComboBox>(CNvdDecodeTourDlg::kChannelList);
  page.OnSourceChannel(directory_.devices_.at(0).id * 10000 + 1);
  page.OnAdd();
  // Queued before the selection changes, as the question comes up while the page is handling
  // Choose.
  skin_.script.QueueMessageBoxAnswer(platform::IDOK);
  Choose(channels, 1);
  page.WaitIdle();
  EXPECT_EQ(Boxes(), std::vector<std::string>({test::Translated(t::kChangedSave)}));
  // OK saved the list of decode channel 1 before channel 2 was read.
  auto block = std::make_unique<DecodeChannelBlock>();
  ASSERT_EQ(manager_.GetConfig(id_, 0, *block, 1000), 0);
  EXPECT_EQ(block->entryCount, 1);
  // "Save" right before a change suppresses the question.
  skin_.script.ClearCalls();
  page.OnSourceChannel(directory_.devices_.at(0).id * 10000 + 2);
  page.OnAdd();
  page.SaveDecodeTour();
  // No WaitIdle stands between the save and this choice, so the page may not ask even if the save
  // has not finished yet.
  Choose(channels, 2);
  page.WaitIdle();
  EXPECT_TRUE(Boxes().empty());
  // Index 1 is the second decode channel. One entry shows that its list began empty and did not
  // take over the row saved for the first channel.
  ASSERT_EQ(manager_.GetConfig(id_, 1, *block, 1000), 0);
  EXPECT_EQ(block->entryCount, 1);
}

// The operation window sizes its page area: the lists and the screen frame take the
// growth, the buttons below them keep to the bottom.
TEST_F(NvdOperatePagesTest, PagesFollowTheSizeTheyAreGiven) {
  CNvdTVOutDlg tv(manager_, directory_, skin_.Config());
  CNvdTourDlg tour(manager_, directory_, skin_.Config());
  CNvdDecodeTourDlg decodeTour(manager_, directory_, skin_.Config());
  struct Case {
    CSkinDialog* page;
    int grows;   // the control that takes the growth
    int bottom;  // a control below it
    const char* name;
  };
  const Case cases[] = {{&tv, CNvdTVOutDlg::kScreen, CNvdTVOutDlg::kCancel, "NvdTVOutDlg_large"},
                        {&tour, CNvdTourDlg::kTourList, CNvdTourDlg::kDeleteAll, "NvdTourDlg_large"},
                        {&decodeTour, CNvdDecodeTourDlg::kEntryList, CNvdDecodeTourDlg::kStart, "NvdDecodeTourDlg_large"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.page->show();
    QCoreApplication::processEvents();
    // Measured after the page is shown and its events are handled, so that a layout still pending
    // does not get mixed up with the growth checked below.
    const QSize base = c.page->size();
    const QRect grows = c.page->GetDlgItem(c.grows)->geometry();
    c.page->resize(base.width() + 200, base.height() + 120);
    QCoreApplication::processEvents();
    // The full 200 by 120 has to go to this control. Sharing it with a neighbour would fail these
    // checks even if nothing overlapped.
    EXPECT_EQ(c.page->GetDlgItem(c.grows)->width(), grows.width() + 200);
    EXPECT_EQ(c.page->GetDlgItem(c.grows)->height(), grows.height() + 120);
    const QRect bottom = c.page->GetDlgItem(c.bottom)->geometry();
    EXPECT_LE(bottom.bottom(), c.page->height());
    // QRect::bottom() is the last row inside the control: with top 100 and height 50 it is 149. A
    // control starting at 150 touches it without overlapping and passes.
    EXPECT_GT(bottom.top(), c.page->GetDlgItem(c.grows)->geometry().bottom());
    ASSERT_TRUE(test::SaveSkinArtefact(c.page->grab().toImage(), c.name));
  }
}

// Every visible text passes through the language service: under the pseudo-language each
// label, button and heading comes bracketed (the channel numbers excepted).
TEST_F(NvdOperatePagesTest, PagesTranslateTheirTexts) {
  // Switched before the pages are built, so that texts they fetch in their constructors are
  // bracketed as well.
  skin_.UsePseudoLanguage();
  CNvdTVOutDlg tv(manager_, directory_, skin_.Config());
  CNvdTourDlg tour(manager_, directory_, skin_.Config());
  CNvdDecodeTourDlg decodeTour(manager_, directory_, skin_.Config());
  auto bracketed = [](const QString& text) {
    // The closing bracket may be followed by more text, so it is searched for instead of being
    // expected at the end.
    return text.startsWith(QString::fromUtf8(test::GeneratedSkin::kOpen)) &&
           text.contains(QString::fromUtf8(test::GeneratedSkin::kClose));
  };
  // The list type is spelled out because the three pages have different classes, from which no
  // common element type would be deduced.
  for (QWidget* page : std::initializer_list<QWidget*>{&tv, &tour, &decodeTour}) {
    SCOPED_TRACE(page->objectName().toStdString());
    int texts = 0;
    for (QWidget* child : page->findChildren<QWidget*>()) {
      QString text;
      if (auto* label = qobject_cast<QLabel*>(child)) text = label->text();
      if (auto* button = qobject_cast<QAbstractButton*>(child)) text = button->text();
      bool number = false;
      text.toInt(&number);
      // Empty texts have nothing to translate, and plain numbers such as "12" are the same in each
      // language.
      if (text.isEmpty() || number) continue;
      ++texts;
      EXPECT_TRUE(bracketed(text)) << text.toStdString();
    }
    // Keeps the loop from passing without having checked anything, for example when no labels or
    // buttons are found.
    EXPECT_GE(texts, 4);
    // Column headings belong to the list and not to a child label or button, so the loop above
    // does not see them. A page without such a list skips this part.
    if (auto* list = page->findChild<ui::ReportListView*>()) {
      for (int c = 0; c < list->GetColumnCount(); ++c) {
        EXPECT_TRUE(bracketed(QString::fromStdString(list->GetColumnText(c)))) << list->GetColumnText(c);
      }
    }
  }
}

}  // namespace
}  // namespace tavix
