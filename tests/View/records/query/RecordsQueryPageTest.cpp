// The device record page over a real core and a simulated recorder on loopback: queries by
// file and by time, card and field searches, playing one or several rows, multi-channel
// playing by time with its day queries, downloads and conversions of checked rows, the
// supported date range, locking to a device, and screenshots of the page.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "View/records/CDevQueryFileDlg.h"
#include "sdk/devproto/Protocol.h"
#include "tests/View/records/query/RecordsQueryDoubles.h"
#include "tests/support/Artefacts.h"
#include "tests/support/GeneratedSkin.h"
#include "tests/support/LiveCoreFixture.h"
#include "ui/ControlUtils.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/ReportListView.h"

namespace tavix::test {
namespace {

using D = CDevQueryFileDlg;
// An entry of the page's channel list packs device and channel into one int as id * 10000 +
// channel, so channel 4 of this device is 10010004, and entry % 10000 gives the channel back.
constexpr int kDevice = 1001;
constexpr int kOther = 1002;
constexpr int kWaitMs = 30000;  // a fault, never the pace
// The trace text of a request is the word "request", a space and the command number in decimal.
// The tests wait for this exact string after a click on play.
const std::string kPlayByFile = "request " + std::to_string(devproto::cmd::kPlayByFile);
const std::string kPlayByTime = "request " + std::to_string(devproto::cmd::kPlayByTime);

// Each test gets its own core, with one logged-in simulated recorder. The page isn't built in
// SetUp but by Page(), so a test can first add devices or alter the recorder's settings.
class RecordsQueryPageTest : public LiveCoreFixture {
 protected:
  void SetUp() override {
    LiveCoreFixture::SetUp();
    // parts is moved into MakeCore, so its fields have to be set before that call.
    CoreParts parts;
    parts.recordQueryPass = std::chrono::milliseconds(0);
    MakeCore(16, std::move(parts));
    server_ = &StartDevice(6);
    // 10-minute periods with 5-minute files of the device's three types.
    ASSERT_TRUE(server_->recordings().schedule().SetPlan({600, 300, 32768}));
    AddLoggedIn(*server_, kDevice);
    Delivered();
  }
  // The page goes first, as it works on the core, the host and the container. Each window is then
  // stopped and its day query cancelled while the core still exists. core_ is tested because a
  // SetUp that broke off early may not have made it.
  void TearDown() override {
    page_.reset();
    if (core_) {
      for (int w = 0; w < kPlaybackWindowCount; ++w) {
        core_->StopPlaybackWindow(w);
        core_->RecordQuery().Cancel(core_->PlaybackFiles(w)->query);
      }
    }
    LiveCoreFixture::TearDown();
  }

  // The all-channel setting is written into the configuration before the page is constructed: with
  // 1 the page shows its all-channel button, with 0 the button is hidden. At(), Click() and the
  // helpers built on them work through page_, so this must be called before them.
  D& Page(bool allChannelSetting = false) {
    skin_.Config().Tavix_PlayBackAllChannel = allChannelSetting ? 1 : 0;
    host_ = std::make_unique<CorePagesHost>(*core_, container_);
    page_ = std::make_unique<D>(*core_, skin_.Config(), *host_, container_);
    page_->resize(page_->size());
    return *page_;
  }

  template <class T>
  T* At(int id) {
    return page_->Item<T>(id);
  }
  // Qt's click() does nothing on a disabled button and reports nothing. A test that depends on the
  // click must therefore check its effect.
  void Click(int id) { At<QAbstractButton>(id)->click(); }
  // Setting the index in code isn't the operator's choice, so the page's handler is called by
  // hand. It has to run between the two halves, since it fills the channel combo for the chosen
  // device. findData gives -1 for an unknown id or channel, which leaves that combo without a
  // selection.
  void SelectDevice(int id, int channel) {
    QComboBox* devices = At<QComboBox>(D::kDevice);
    devices->setCurrentIndex(devices->findData(id));
    page_->OnDeviceChanged();
    QComboBox* channels = At<QComboBox>(D::kChannel);
    channels->setCurrentIndex(channels->findData(channel));
  }
  // The day goes into one picker and the two times into the others, so a span lies within a single
  // day. A failed ASSERT here returns from this helper only; the calling test goes on.
  void SetSpan(const QDate& day, const QTime& from, const QTime& to) {
    ASSERT_TRUE(At<ui::DateTimePicker>(D::kDate)->SetDate(QDateTime(day, QTime(12, 0, 0))));
    At<ui::DateTimePicker>(D::kTimeFrom)->setTime(from);
    At<ui::DateTimePicker>(D::kTimeTo)->setTime(to);
  }
  ui::ReportListView* Rows() { return At<ui::ReportListView>(D::kResults); }
  // Reading also clears the script's record, so each call returns just the boxes shown since the
  // last one. An empty result therefore speaks only for the steps in between.
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const ui::ModalCall& call : skin_.script.CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    skin_.script.ClearCalls();
    return texts;
  }
  // The device's files of a channel in a span of a day.
  std::vector<devsim::RecordedFile> Files(int channel, const QDate& day, int fromSecond, int toSecond) {
    // The span is given in seconds of the day and moved onto the schedule's own local time scale.
    // Files(1, day_, 3600, 7200) asks for 01:00 to 02:00. The result comes straight from the
    // simulator's schedule, which makes it the expected value for what the page got over the
    // network.
    const int64_t midnight =
        devsim::RecordingSchedule::ToLocalSeconds(devproto::DeviceTime{day.year(), day.month(), day.day(), 0, 0, 0});
    return server_->recordings().schedule().Find(channel, midnight + fromSecond, midnight + toSecond, 0, 1000);
  }
  // This checks only that the picture could be written; its content isn't compared with anything.
  void SaveShot(const std::string& name) {
    const std::filesystem::path dir = test::ArtefactFolder("records");
    EXPECT_TRUE(page_->grab().save(QString::fromStdString((dir / name).string())));
  }

  // Members are destroyed in reverse order of declaration, so page_ goes before host_, and both
  // before the container and the skin they were built with. Keep that order when adding members.
  GeneratedSkin skin_;
  FakeRecordManage container_{true};
  std::unique_ptr<CorePagesHost> host_;
  std::unique_ptr<D> page_;
  devsim::DeviceServer* server_ = nullptr;
  const QDate day_{2012, 3, 5};
};

TEST_F(RecordsQueryPageTest, ByFileListsTheDevicesFilesAndPlaysOneAloneOrSeveralAsAList) {
  D& page = Page();
  SelectDevice(kDevice, 1);
  SetSpan(day_, QTime(1, 0, 0), QTime(2, 0, 0));
  Click(D::kQuery);
  const std::vector<devsim::RecordedFile> files = Files(1, day_, 3600, 7200);
  ASSERT_FALSE(files.empty());
  ASSERT_EQ(page.Results().size(), files.size());
  ASSERT_EQ(Rows()->GetItemCount(), static_cast<int>(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    const devproto::DeviceTime start = devsim::RecordingSchedule::FromLocalSeconds(files[i].start);
    char text[32];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", start.year, start.month, start.day, start.hour,
                  start.minute, start.second);
    // Column 0 counts the rows from 1, column 1 is the start time, column 3 the size in KB and
    // column 4 the translated record type.
    EXPECT_EQ(Rows()->GetItemText(static_cast<int>(i), 0), std::to_string(i + 1));
    EXPECT_EQ(Rows()->GetItemText(static_cast<int>(i), 1), text);
    EXPECT_EQ(Rows()->GetItemText(static_cast<int>(i), 3), std::to_string(page.Results()[i].sizeKb));
    EXPECT_EQ(Rows()->GetItemText(static_cast<int>(i), 4),
              Translated(records::RecordTypeText(files[i].type)));
  }
  EXPECT_EQ(page.CurrentDevice(), kDevice);
  EXPECT_TRUE(Boxes().empty());
  SaveShot("device_query_by_file.png");

  // One checked file plays alone in the selected window and the container is told.
  container_.Grid()->SelectWindow(2);
  // Without clearing the trace, the wait below could be met by a request from before this click.
  server_->ClearTrace();
  Rows()->SetCheck(1, true);
  Click(D::kPlay);
  EXPECT_TRUE(server_->WaitForTrace(kPlayByFile, kWaitMs));
  // The page asks for window -1 and the host records it as asked, then resolves it to the grid's
  // selection. The effects therefore show up in window 2.
  EXPECT_EQ(host_->calls, (std::vector<PlayCall>{{"file", -1, kDevice, 1, 1}}));
  // Playing takes the check marks away. The next step relies on it: checking rows 0 and 3 then
  // makes exactly two checked rows, with row 1 not among them.
  EXPECT_FALSE(Rows()->GetCheck(1));
  EXPECT_EQ(container_.dayMessages, std::vector<int>{2});
  EXPECT_EQ(core_->PlaybackFiles(2)->query.prepared, 0);
  EXPECT_EQ(core_->PlaybackFiles(2)->query.byTime, 0);
  EXPECT_TRUE(Boxes().empty());

  // Two checked files are one play list.
  Rows()->SetCheck(0, true);
  Rows()->SetCheck(3, true);
  Click(D::kPlay);
  ASSERT_EQ(host_->calls.size(), 2u);
  // Several rows travel in one PlayRemoteFiles call. The recorded channel is that of the first
  // record, and the last number is how many records were passed.
  EXPECT_EQ(host_->calls[1], (PlayCall{"files", -1, kDevice, 1, 2}));
  int current = -1;
  std::vector<SubWndInfo> items;
  ASSERT_EQ(core_->GetPlaybackFileList(2, &current, items), 0);
  // Two items and not three: the host clears the window's play list before it opens the new files,
  // so the file played before is gone.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].recordBlock.serial, page.Results()[0].serial);
  EXPECT_EQ(items[1].recordBlock.serial, page.Results()[3].serial);
  EXPECT_TRUE(Boxes().empty());

  // Nothing checked: a box, no playing.
  Click(D::kPlay);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Translated("Please select record to play!")});
  EXPECT_EQ(host_->calls.size(), 2u);

  // A device that refuses record queries: "Query Fail" after three tries, no rows.
  server_->recordings().RefuseRecordQueries(true);
  const uint64_t before = server_->recordings().recordQueries();
  Click(D::kQuery);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Translated("Query Fail")});
  EXPECT_EQ(server_->recordings().recordQueries(), before + 3);
  EXPECT_EQ(Rows()->GetItemCount(), 0);
  EXPECT_TRUE(page.Results().empty());
}

TEST_F(RecordsQueryPageTest, CardAndFieldSearchTextsReachTheDeviceWithItsTradeLists) {
  // The device's trade lists: three types, two conditions.
  std::vector<uint8_t> block(131080, 0);
  // The block starts with two 32-bit counts, 8 bytes in all. Then come the types in 64-byte slots,
  // with room for 1024, and from offset 8 + 65536 = 65544 the conditions in the same shape, which
  // gives 8 + 2 * 65536 = 131080 bytes. The texts are copied without their terminator, so the zero
  // fill is what ends them.
  const int32_t counts[2] = {3, 2};
  std::memcpy(block.data(), counts, sizeof counts);
  const char* types[3] = {"Deposit", "Withdraw", "Transfer"};
  const char* conditions[2] = {"None", "Card jam"};
  for (int i = 0; i < 3; ++i) std::memcpy(&block[8 + static_cast<size_t>(i) * 64], types[i], std::strlen(types[i]));
  for (int i = 0; i < 2; ++i)
    std::memcpy(&block[8 + 1024 * 64 + static_cast<size_t>(i) * 64], conditions[i], std::strlen(conditions[i]));
  server_->config().Put(28, -1, block);

  D& page = Page();
  SelectDevice(kDevice, 2);
  SetSpan(day_, QTime(0, 0, 0), QTime(3, 0, 0));
  Click(D::kTypeCard);
  EXPECT_EQ(page.RecordType(), D::kRecordCard);
  Click(D::kConfig);
  CCardConfigDlg& card = page.CardDialog();
  EXPECT_TRUE(card.isVisible());
  QComboBox* tradeTypes = card.Item<QComboBox>(CCardConfigDlg::kTradeType);
  ASSERT_EQ(tradeTypes->count(), 3);
  EXPECT_EQ(tradeTypes->itemText(2).toStdString(), "Transfer");
  EXPECT_EQ(card.Item<QComboBox>(CCardConfigDlg::kCondition)->count(), 2);
  card.Item<QLineEdit>(CCardConfigDlg::kCardNo)->setText(" 1234 ");
  tradeTypes->setCurrentIndex(2);
  card.Item<QLineEdit>(CCardConfigDlg::kTradeCount)->setText("5");
  card.Item<QPushButton>(CCardConfigDlg::kOk)->click();
  Click(D::kQuery);
  // The parts are the card number without its outer blanks, the trade type as the number 2 and not
  // as "Transfer", the count 5, and 0 for the condition that was left alone. Here the separator
  // stands between the parts, with none at the end.
  EXPECT_EQ(server_->recordings().lastSearchText(), "1234&&2&&5&&0");
  ASSERT_FALSE(page.Results().empty());
  for (const RecordFileRecord& record : page.Results()) {
    EXPECT_EQ(record.recordType, records::kTypeCard);
    EXPECT_STREQ(record.fileName, "1234&&2&&5&&0");  // a card row carries its search text
  }
  EXPECT_EQ(Rows()->GetItemText(0, 4), Translated("Card Record File"));

  // The field face: four free texts, each followed by the separator.
  QComboBox* cardType = At<QComboBox>(D::kCardType);
  // As with the device combo, the index is set in code and the page's handler is called by hand to
  // switch the record type.
  cardType->setCurrentIndex(1);
  page.OnCardTypeChanged();
  EXPECT_EQ(page.RecordType(), D::kRecordField);
  card.Item<QLineEdit>(CCardConfigDlg::kField1)->setText("a");
  card.Item<QLineEdit>(CCardConfigDlg::kField3)->setText("c");
  card.Item<QLineEdit>(CCardConfigDlg::kField4)->setText("d");
  Click(D::kQuery);
  // Field 2 was left empty but keeps its separator, so "a&&", "&&", "c&&" and "d&&" join to this
  // text. Dropping the empty field would move the later ones forward.
  EXPECT_EQ(server_->recordings().lastSearchText(), "a&&&&c&&d&&");
  ASSERT_FALSE(page.Results().empty());
  EXPECT_STRNE(page.Results()[0].fileName, "a&&&&c&&d&&");  // only card rows take the text
  EXPECT_TRUE(Boxes().empty());
  card.hide();
}

TEST_F(RecordsQueryPageTest, ByTimeShowsOneRowAndPlaysTheSpanWithTheWindowsDayQuery) {
  D& page = Page();
  SelectDevice(kDevice, 3);
  Click(D::kByTime);
  SetSpan(day_, QTime(13, 0, 0), QTime(14, 0, 0));
  Click(D::kQuery);
  ASSERT_EQ(page.Results().size(), 1u);
  const RecordFileRecord& row = page.Results()[0];
  EXPECT_EQ(row.recordType, records::kTypeTimeSpan);
  EXPECT_EQ(row.channel, 3);
  EXPECT_EQ(row.start.hour, 13);
  EXPECT_EQ(row.end.hour, 14);
  // For a span row, deviceWord holds the start as seconds since the epoch, with the picked time
  // taken as local time of the machine running the test.
  EXPECT_EQ(static_cast<int64_t>(row.deviceWord),
            static_cast<int64_t>(QDateTime(day_, QTime(13, 0, 0)).toSecsSinceEpoch()));
  EXPECT_EQ(Rows()->GetItemText(0, 4), Translated("By Time"));
  EXPECT_EQ(Rows()->GetItemText(0, 1), "2012-03-05 13:00:00");
  EXPECT_TRUE(Rows()->GetCheck(0));
  // The span waits in window 0's parameter block.
  EXPECT_EQ(core_->PlaybackFiles(0)->query.dayQuery.deviceId, kDevice);
  EXPECT_EQ(core_->PlaybackFiles(0)->query.dayQuery.channel, 3);
  SaveShot("device_query_by_time.png");

  // Played in the selected window 3: its own request takes the span and queries the day;
  // the container is told the window's index, and the query's notices carry values only.
  container_.Grid()->SelectWindow(3);
  // The query has just filled window 0's parameter block, while playing goes to window 3. The
  // checks below on window 3's own request show that the span was carried over.
  server_->ClearTrace();
  Click(D::kPlay);
  EXPECT_TRUE(server_->WaitForTrace(kPlayByTime, kWaitMs));
  EXPECT_EQ(host_->calls, (std::vector<PlayCall>{{"time", -1, kDevice, 3, 1}}));
  EXPECT_EQ(container_.dayMessages, std::vector<int>{3});
  RecordQueryState& request = core_->PlaybackFiles(3)->query;
  EXPECT_EQ(request.deviceId, kDevice);
  EXPECT_EQ(request.channel, 3);
  EXPECT_EQ(request.start.hour, 13);
  EXPECT_EQ(request.byTime, 1);
  ASSERT_TRUE(core_->RecordQuery().WaitIdle(std::chrono::milliseconds(kWaitMs)));
  {
    // The map belongs to the query and is read under its lock, and only after WaitIdle, when
    // prepared and the entries have their final values. It has one entry per second of the day: 13
    // * 3600 + 60 = 46860 is 13:01:00, inside the played span, so the query must have settled it.
    CScopedLock lock(request.dayMapLock);
    EXPECT_EQ(request.prepared, 1);
    ASSERT_NE(request.dayMap, nullptr);
    EXPECT_NE((*request.dayMap)[13 * 3600 + 60], kDayMapUnknown);
  }
  const std::vector<Message> notices = OfKind(Delivered(), platform::WM_RECORD_DAY_QUERY);
  ASSERT_FALSE(notices.empty());
  // The notices carry the window index and the generation of the window's present request. A
  // notice with another generation would belong to a different request.
  for (const Message& m : notices) {
    EXPECT_EQ(std::get<1>(m), 3);
    EXPECT_EQ(std::get<2>(m), static_cast<intptr_t>(request.generation));
  }
  EXPECT_TRUE(Boxes().empty());

  // A channel without recordings in the span: "No record" and no row.
  server_->recordings().schedule().ClearDay(3, devproto::DeviceTime{2012, 3, 5, 0, 0, 0});
  // The span and channel are unchanged, only the recorder's schedule is. The row disappears
  // because the page tests the device again with each query.
  Click(D::kQuery);
  EXPECT_TRUE(page.Results().empty());
  EXPECT_EQ(Boxes(), std::vector<std::string>{Translated("No record")});
}

TEST_F(RecordsQueryPageTest, AllChannelsPlayInTheirOwnWindowsWithTheLayoutAndTheErrorLines) {
  D& page = Page(true);
  EXPECT_FALSE(At<QWidget>(D::kAllChannel)->isHidden());
  SelectDevice(kDevice, 0);
  Click(D::kAllChannel);
  ASSERT_TRUE(page.AllChannelMode());
  EXPECT_TRUE(page.AssociateMode());
  // Six channels on the list; one leaves, five stay.
  ASSERT_EQ(page.ChannelEntries().size(), 6u);
  // Row 5 is channel 5, entry 10010005. With it gone, channels 0 to 4 are left, and each one's
  // place in the list is also its window.
  At<QListWidget>(D::kMultiList)->setCurrentRow(5);
  Click(D::kDelete);
  ASSERT_EQ(page.ChannelEntries(),
            (std::vector<int>{kDevice * 10000, kDevice * 10000 + 1, kDevice * 10000 + 2, kDevice * 10000 + 3,
                              kDevice * 10000 + 4}));
  SetSpan(day_, QTime(8, 0, 0), QTime(9, 0, 0));
  Click(D::kQuery);
  ASSERT_EQ(page.Results().size(), 1u);
  for (int w = 0; w < 5; ++w) EXPECT_EQ(core_->PlaybackFiles(w)->query.dayQuery.channel, w) << w;
  SaveShot("device_query_all_channels.png");

  // Window 2 is refused: one line names its entry and the error; the others play.
  host_->failures[2] = -201;
  Click(D::kPlay);
  EXPECT_EQ(container_.layouts, (std::vector<std::pair<int, int>>{{0, 5}}));
  ASSERT_EQ(host_->calls.size(), 5u);
  // All five windows are asked for by their own index instead of -1, the refused one included. The
  // selection ends on the last window, 4.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(host_->calls[static_cast<size_t>(i)], (PlayCall{"time", i, kDevice, i, 1}));
  EXPECT_EQ(container_.Grid()->GetSelectedWindow(), 4);
  // Channels are counted from 0 inside and shown from 1, so the refused channel 2 reads as 3 in
  // the message.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[dev1001][" + Translated("channel") + " 3]" +
                                              Translated("Same Channel is In NetReplay")});
  // Each window's day query, reported by index; the played ones are associated.
  EXPECT_EQ(container_.dayMessages, (std::vector<int>{0, 1, 2, 3, 4}));
  // The refused window 2 stays out of the associated group, yet it still gets its day query: its
  // index is among the day messages and its request holds channel 2.
  std::vector<int> group;
  ASSERT_EQ(core_->GetSyncPlaybackWindows(0, group), 0);
  EXPECT_EQ(group, (std::vector<int>{0, 1, 3, 4}));
  for (int w = 0; w < 5; ++w) EXPECT_EQ(core_->PlaybackFiles(w)->query.channel, w) << w;

  // Leaving all-channel mode stops every window and asks for four windows.
  Click(D::kAllChannel);
  EXPECT_FALSE(page.AllChannelMode());
  EXPECT_EQ(container_.layouts.back(), (std::pair<int, int>{1, -1}));
  EXPECT_TRUE(page.ChannelEntries().empty());
}

TEST_F(RecordsQueryPageTest, MultiChannelModeHoldsFourEntriesAndOneEntryPlaysInWindowZero) {
  D& page = Page();
  EXPECT_TRUE(At<QWidget>(D::kAllChannel)->isHidden());
  SelectDevice(kDevice, 0);
  Click(D::kMultiChannel);
  ASSERT_TRUE(page.MultiChannelMode());
  EXPECT_FALSE(At<QWidget>(D::kByFile)->isEnabled());
  // The second 4 is dropped without a box, 4, 1, 2 and 3 fill the list, and 5 finds it full. The
  // list keeps the order of adding, on which the query below depends.
  for (int channel : {4, 4, 1, 2, 3, 5}) {
    SelectDevice(kDevice, channel);
    Click(D::kAdd);
  }
  // The same channel once, no box for it; a fifth: refused.
  EXPECT_EQ(page.ChannelEntries(),
            (std::vector<int>{kDevice * 10000 + 4, kDevice * 10000 + 1, kDevice * 10000 + 2, kDevice * 10000 + 3}));
  EXPECT_EQ(Boxes(), std::vector<std::string>{Translated("Add channel fail!")});
  // The first two tested channels hold nothing that day: the row is the third's.
  const devproto::DeviceTime day{2012, 3, 5, 0, 0, 0};
  // The page tries the entries in list order: 4 and 1 are empty, and 2 is the first with
  // recordings, so it supplies the row. Empty channels don't make the query fail as long as one
  // entry has something.
  server_->recordings().schedule().ClearDay(4, day);
  server_->recordings().schedule().ClearDay(1, day);
  SetSpan(day_, QTime(6, 0, 0), QTime(7, 0, 0));
  Click(D::kQuery);
  ASSERT_EQ(page.Results().size(), 1u);
  EXPECT_EQ(page.Results()[0].channel, 2);

  // Downloading the span adds one job per entry, with its channel; the row stays checked.
  Click(D::kDownload);
  std::vector<VideoWndInfo> downloads;
  core_->GetDownloadSlots(downloads);
  // Channels 4 and 1 have no recordings that day and still get a job, since the download goes by
  // the entries and not by what the query found.
  ASSERT_EQ(downloads.size(), 4u);
  for (size_t i = 0; i < downloads.size(); ++i) {
    EXPECT_EQ(downloads[i].pictures[0].deviceId, kDevice);
    EXPECT_EQ(downloads[i].pictures[0].recordBlock.channel, page.ChannelEntries()[i] % 10000);
  }
  EXPECT_TRUE(Rows()->GetCheck(0));
  EXPECT_EQ(container_.pages, std::vector<int>{3});

  // One entry: window 0 plays it, nothing is stopped or laid out.
  while (page.ChannelEntries().size() > 1) {
    // Deleting row 0 each time removes 4, 1 and 2, which leaves channel 3.
    At<QListWidget>(D::kMultiList)->setCurrentRow(0);
    page.DeleteChannel();
  }
  container_.Grid()->SelectWindow(3);
  page.PlayRow();
  EXPECT_TRUE(container_.layouts.empty());
  ASSERT_FALSE(host_->calls.empty());
  // The result row is still the one of channel 2, but the channel played comes from the remaining
  // entry, 3. Window 0 is asked for by index although window 3 was selected, and the selection
  // moves there.
  EXPECT_EQ(host_->calls.back(), (PlayCall{"time", 0, kDevice, 3, 1}));
  EXPECT_EQ(container_.Grid()->GetSelectedWindow(), 0);
}

TEST_F(RecordsQueryPageTest, CheckedFilesDownloadOnceAndConvertIntoTheChosenFolder) {
  D& page = Page();
  SelectDevice(kDevice, 1);
  SetSpan(day_, QTime(2, 0, 0), QTime(3, 0, 0));
  Click(D::kQuery);
  ASSERT_GE(page.Results().size(), 3u);

  Click(D::kDownload);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Translated("Please select record to download!")});
  // The first round's click clears the marks, so the second round has to set them again. It adds
  // no job, but the container is still asked for page 3 both times.
  for (int twice = 0; twice < 2; ++twice) {
    Rows()->SetCheck(0, true);
    Rows()->SetCheck(2, true);
    Click(D::kDownload);
    EXPECT_FALSE(Rows()->GetCheck(0));
    EXPECT_FALSE(Rows()->GetCheck(2));
  }
  std::vector<VideoWndInfo> downloads;
  core_->GetDownloadSlots(downloads);
  ASSERT_EQ(downloads.size(), 2u);  // the same files again add nothing
  EXPECT_EQ(downloads[0].pictures[0].recordBlock.serial, page.Results()[0].serial);
  EXPECT_EQ(downloads[1].pictures[0].recordBlock.serial, page.Results()[2].serial);
  EXPECT_EQ(container_.pages, (std::vector<int>{3, 3}));

  // A cancelled folder choice converts nothing and keeps the rows checked.
  Rows()->SetCheck(1, true);
  // The folder dialog's answer must be queued before the click, because the dialog is answered
  // from the script while the click is still being handled.
  skin_.script.QueueFolderCancel();
  Click(D::kToAvi);
  EXPECT_TRUE(Rows()->GetCheck(1));
  std::vector<DownloadJob> jobs;
  core_->DownloadQueue().GetJob(-1, nullptr, &jobs);
  EXPECT_TRUE(jobs.empty());
  EXPECT_EQ(container_.conversionRefreshes, 0);

  const std::filesystem::path folder = MakeTempDir("avi");
  skin_.script.QueueFolder(folder.string());
  Click(D::kToAvi);
  core_->DownloadQueue().GetJob(-1, nullptr, &jobs);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].deviceId, kDevice);
  EXPECT_EQ(jobs[0].record.serial, page.Results()[1].serial);
  EXPECT_EQ(std::filesystem::path(jobs[0].outputPath).parent_path(), folder);
  EXPECT_FALSE(Rows()->GetCheck(1));
  EXPECT_EQ(container_.conversionRefreshes, 1);
  EXPECT_EQ(container_.pages.back(), 4);
  // This drops what the two conversions recorded, so that the box read below comes from the click
  // with nothing checked.
  skin_.script.ClearCalls();
  Click(D::kToAvi);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Translated("Please select record to convert!")});
  // The accepted conversion may still be in the queue; it is cancelled before the teardown.
  core_->DownloadQueue().CancelAll();
}

TEST_F(RecordsQueryPageTest, DaysFrom2000To2037AreQueriedAndTheDateOutsideIsNotOffered) {
  D& page = Page();
  ui::DateTimePicker* date = At<ui::DateTimePicker>(D::kDate);
  EXPECT_EQ(date->RangeMin(), QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)));
  EXPECT_EQ(date->RangeMax(), QDateTime(QDate(2037, 12, 31), QTime(23, 59, 59)));
  EXPECT_FALSE(date->SetDate(QDateTime(QDate(2038, 1, 1), QTime(0, 0, 0))));
  SelectDevice(kDevice, 0);
  struct Case {
    QDate day;
  };
  const Case cases[] = {{QDate(2000, 1, 1)}, {QDate(2021, 6, 1)}, {QDate(2026, 12, 18)}, {QDate(2037, 12, 31)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
    const uint64_t before = server_->recordings().recordQueries();
    SetSpan(c.day, QTime(10, 0, 0), QTime(10, 30, 0));
    Click(D::kQuery);
    // A query that succeeds takes one request; the three tries come only when the device refuses.
    EXPECT_EQ(server_->recordings().recordQueries(), before + 1);
    EXPECT_EQ(page.Results().size(), Files(0, c.day, 36000, 37800).size());
    // Without this check two empty lists would also agree in size, and a day that can't be queried
    // would pass.
    EXPECT_FALSE(page.Results().empty());
    EXPECT_TRUE(Boxes().empty());
  }
}

TEST_F(RecordsQueryPageTest, LockToDeviceAndResetDevices) {
  devsim::DeviceServer& second = StartDevice(3);
  AddLoggedIn(second, kOther);
  DeviceInfo absent;
  absent.id = 1003;
  // The title sorts before the others although the device is added last, so its place at index 0
  // shows the order by title. Nobody logs this device in, which the next steps need.
  std::strcpy(absent.title, "a-absent");
  ASSERT_EQ(core_->Devices().AddDevice(absent), 0);
  D& page = Page();
  QComboBox* devices = At<QComboBox>(D::kDevice);
  ASSERT_EQ(devices->count(), 3);
  EXPECT_EQ(devices->itemText(0).toStdString(), "a-absent");  // by title
  EXPECT_EQ(devices->currentIndex(), -1);

  // A device that is not logged in: a box and no channels.
  devices->setCurrentIndex(0);
  page.OnDeviceChanged();
  EXPECT_EQ(Boxes(), std::vector<std::string>{Translated("Device isn't login")});
  EXPECT_EQ(At<QComboBox>(D::kChannel)->count(), 0);
  // A device is chosen here but has no channels, so the box is about the channel. After the reset
  // further down nothing is chosen, and the box is about the device: that test comes first.
  Click(D::kQuery);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Translated("Not select Channel")});

  page.LockToDevice(kOther, 2);
  EXPECT_EQ(devices->currentData().toInt(), kOther);
  EXPECT_FALSE(devices->isEnabled());
  EXPECT_EQ(At<QComboBox>(D::kChannel)->count(), 3);
  EXPECT_EQ(At<QComboBox>(D::kChannel)->currentData().toInt(), 2);
  EXPECT_FALSE(At<QWidget>(D::kChannel)->isEnabled());
  EXPECT_FALSE(At<QWidget>(D::kMultiChannel)->isEnabled());
  EXPECT_TRUE(Boxes().empty());

  page.ResetDevices();
  EXPECT_TRUE(devices->isEnabled());
  EXPECT_TRUE(At<QWidget>(D::kChannel)->isEnabled());
  EXPECT_TRUE(At<QWidget>(D::kMultiChannel)->isEnabled());
  EXPECT_EQ(devices->currentIndex(), -1);
  EXPECT_EQ(devices->count(), 3);
  Click(D::kQuery);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Translated("Not select Device")});

  // Reset on show: the list empties and the date goes back to yesterday.
  SelectDevice(kDevice, 0);
  SetSpan(day_, QTime(1, 0, 0), QTime(2, 0, 0));
  Click(D::kQuery);
  ASSERT_FALSE(page.Results().empty());
  // The call only sets a mark; the clearing happens when the page is shown, which also takes the
  // mark away again. The rows from the query just made have to be there first, or an empty list
  // would prove nothing.
  page.SetResetOnShow();
  page.show();
  EXPECT_EQ(Rows()->GetItemCount(), 0);
  EXPECT_EQ(At<ui::DateTimePicker>(D::kDate)->GetDate().date(), QDate::currentDate().addDays(-1));
  EXPECT_FALSE(page.ResetOnShowPending());
  page.hide();
}

TEST_F(RecordsQueryPageTest, TheCoreReadsTheTradeListsOfALoggedInDeviceOnly) {
  // The lists start with a stale text so that the checks can tell whether they were replaced, or
  // emptied on failure, and not merely added to.
  std::vector<std::string> types{"stale"};
  std::vector<std::string> conditions{"stale"};
  ASSERT_EQ(core_->GetCardTradeLists(kDevice, types, conditions), 0);
  EXPECT_EQ(types.size(), 2u);  // the simulator's default lists
  EXPECT_EQ(conditions.size(), 1u);
  for (const std::string& text : types) EXPECT_NE(text, "stale");
  // An unknown device and a block of another length: -1 with both lists empty.
  types = {"stale"};
  conditions = {"stale"};
  EXPECT_EQ(core_->GetCardTradeLists(4242, types, conditions), -1);
  EXPECT_TRUE(types.empty() && conditions.empty());
  server_->config().Put(28, -1, std::vector<uint8_t>(100, 0));
  types = {"stale"};
  EXPECT_EQ(core_->GetCardTradeLists(kDevice, types, conditions), -1);
  EXPECT_TRUE(types.empty() && conditions.empty());
}

TEST_F(RecordsQueryPageTest, RecordersOfTheServerTypesGetSerialsFromTheClock) {
  struct Case {
    const char* type;
    bool byClient;
  };
  // The type is compared as a whole and not by its beginning: "SVR2" starts like "SVR" but keeps
  // the serials of the device.
  const Case cases[] = {{"SVR", true}, {"SVR_BS", true}, {"DVR", false}, {"SVR2", false}};
  D& page = Page();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    DeviceInfo device = core_->GetDevice(kDevice);
    SetText(device.type, c.type);
    // The changed type goes into the core's device table, then the page's device list is rebuilt
    // and the device chosen again before the query.
    ASSERT_EQ(core_->Devices().SetDevice(kDevice, device), 0);
    page.ResetDevices();
    SelectDevice(kDevice, 0);
    SetSpan(day_, QTime(4, 0, 0), QTime(5, 0, 0));
    Click(D::kQuery);
    const std::vector<devsim::RecordedFile> files = Files(0, day_, 4 * 3600, 5 * 3600);
    ASSERT_EQ(page.Results().size(), files.size());
    // At least two files are needed, or the check that serials rise by one from row to row would
    // have nothing to compare.
    ASSERT_GE(files.size(), 2u);
    if (c.byClient) {
      EXPECT_NE(page.Results()[0].serial, files[0].serial);
    }
    for (size_t i = 0; i < files.size(); ++i) {
      if (c.byClient) {
        // Serials from the clock run on from the first row: if row 0 has s, row 1 has s + 1 and
        // row 2 has s + 2.
        EXPECT_EQ(page.Results()[i].serial, page.Results()[0].serial + i);
      } else {
        EXPECT_EQ(page.Results()[i].serial, files[i].serial);
      }
    }
  }
}

}  // namespace
}  // namespace tavix::test
