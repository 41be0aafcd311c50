// The local record page over a temporary recording index with real files: the query's
// filters, Play by each row's own values, the picture viewer's and Delete's folder rules,
// To AVI without pictures, Backup, the boxes of empty actions, the device lists and the
// reset on show.
#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "tests/View/records/local/LocalRecordFixture.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/DateTimePicker.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using D = CLocalRecordQueryDlg;
using test::Notice;
using test::Translated;

class LocalRecordPageTest : public test::LocalRecordFixture {
 protected:
  // Rows of two devices in 2030 (after the old 2020 limit), by type and file type.
  void SeedRows() {
    // After the path come device, channel position, record type and file type. Results are
    // expected in the order of insertion, not by start time: c_ begins before a_ but is listed
    // after b_.
    a_ = AddFile(records_ / "1001" / "a.tvr", 1001, 0, 0, 0, "2030-06-15 08:00:00", "2030-06-15 08:05:00");
    b_ = AddFile(records_ / "1001" / "b.tvr", 1001, 1, 1, 0, "2030-06-15 09:00:00", "2030-06-15 09:05:00");
    // Crosses midnight. It starts on the 14th, which the span still covers because it begins a day
    // before the clock's date.
    c_ = AddFile(records_ / "1002" / "c.tvr", 1002, 0, 2, 0, "2030-06-14 23:58:00", "2030-06-15 00:03:00");
    d_ = AddFile(pictures_ / "1001" / "d.jpg", 1001, 0, 3, 1, "2030-06-15 10:00:00", "2030-06-15 10:00:00");
    e_ = AddFile(records_ / "1002" / "e.tvr", 1002, 1000, 0, 0, "2030-06-15 11:00:00", "2030-06-15 11:05:00");
    // Lies on the 13th, one day before the span that the clock's 15 June gives, so no query in
    // these tests expects it.
    f_ = AddFile(records_ / "1001" / "f.tvr", 1001, 0, 101, 0, "2030-06-13 10:00:00", "2030-06-13 10:05:00");
  }
  // The query span: the start date's day before the clock at 00:00:00 to the clock's
  // day at 23:59:59.
  void WholeSpan() {
    // Only the times are set; the dates are those the page took from the clock when it was shown.
    // MakePage must have run, since page_ is null before.
    page_->Picker(D::kStartTime)->setTime(QTime(0, 0, 0));
    page_->Picker(D::kEndTime)->setTime(QTime(23, 59, 59));
  }
  std::string a_, b_, c_, d_, e_, f_;
};

TEST_F(LocalRecordPageTest, QueriesTheIndexWithTheChosenFilters) {
  SeedRows();
  MakePage();
  WholeSpan();
  const int unknown = D::kUnknownDevice;
  struct Case {
    const char* name;
    int device, channel, radio, fileType;
    std::vector<std::string> expected;
  };
  // The channel is a position in the combo box, not a number: device 1002 has two channels, so
  // position 2 is its multi-play entry and finds e_, stored with channel 1000. The alarm query on
  // the first channel is empty because a_ has type 0 and d_ is a picture. The unknown device still
  // filters by file type, which leaves out d_.
  const std::vector<Case> cases = {
      {"device, first channel, every type, record files", 1001, 0, D::kTypeRecord, 0, {a_}},
      {"second channel", 1001, 1, D::kTypeRecord, 0, {b_}},
      {"alarm type only", 1001, 1, D::kTypeAlarm, 0, {b_}},
      {"alarm type on the first channel", 1001, 0, D::kTypeAlarm, 0, {}},
      {"pictures", 1001, 0, D::kTypeRecord, 1, {d_}},
      {"other type", 1001, 0, D::kTypeOther, 1, {d_}},
      {"a span that began the day before", 1002, 0, D::kTypeCard, 0, {c_}},
      {"multi-play is channel 1000", 1002, 2, D::kTypeRecord, 0, {e_}},
      {"unknown: every device and channel", unknown, -1, D::kTypeRecord, 0, {a_, b_, c_, e_}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Calls are counted per case, so the boxes of the case before must be dropped first.
    skin.script.ClearCalls();
    // Runs once when the expected list is empty and not at all otherwise, so an answer is queued
    // only for the case that opens the "No record" box.
    for (int i = 0; i < static_cast<int>(c.expected.empty() ? 1 : 0); ++i) skin.script.QueueMessageBoxAnswer(platform::IDOK);
    Query(c.device, c.channel, c.radio, c.fileType);
    EXPECT_EQ(ListedPaths(), c.expected);
    if (c.expected.empty()) {
      ASSERT_EQ(skin.script.CallCount(), 1u);
      EXPECT_EQ(skin.script.Calls()[0].text, Translated("No record"));
    } else {
      test::CheckNoBox(skin.script);
    }
  }
  // Columns of a row: number, times, length, path, type text and the hidden values.
  Query(unknown, -1, D::kTypeRecord, 0);
  // The rows are a_, b_, c_ and e_. Row 2 is therefore c_ and shows number 3, since numbers start
  // at 1 and row indexes at 0.
  ASSERT_EQ(List().GetItemCount(), 4);
  EXPECT_EQ(List().GetItemText(2, D::kColNo), "3");
  EXPECT_EQ(List().GetItemText(2, D::kColStart), "2030-06-14 23:58:00");
  EXPECT_EQ(List().GetItemText(2, D::kColLength), "2");
  EXPECT_EQ(List().GetItemText(2, D::kColType), Translated("Card Record File"));
  EXPECT_EQ(List().GetItemText(2, D::kColDevice), "1002");
  EXPECT_EQ(List().GetItemText(3, D::kColChannel), "1000");
  EXPECT_EQ(List().GetItemText(0, D::kColFileType), "0");
}

TEST_F(LocalRecordPageTest, RecordTypeTexts) {
  const std::vector<std::pair<int, const char*>> cases = {{0, "Common Record File"}, {1, "Alarm Record File"},
                                                          {2, "Card Record File"},   {100, "Alarm Linkage Record File"},
                                                          {103, "Alarm Linkage Record File"}, {3, "Other Record File"},
                                                          {104, "Other Record File"}};
  // The values sit at the edges of the groups: 100 and 103 both belong to alarm linkage, while 3
  // and 104, outside the known values, fall to the "Other" text.
  for (const auto& [type, text] : cases) EXPECT_EQ(D::RecordTypeText(type), Translated(text)) << type;
}

TEST_F(LocalRecordPageTest, DatesUpTo2037AreQueriedAndTheRangeStopsThere) {
  SeedRows();
  // Must come before MakePage, because the page takes its dates from the clock. The span then
  // starts on 30 December 2037.
  SetNow(2037, 12, 31, 12, 0, 0);
  const std::string late = AddFile(records_ / "late.tvr", 1001, 0, 0, 0, "2037-12-31 08:00:00", "2037-12-31 08:05:00");
  MakePage();
  WholeSpan();
  Query(1001, 0, D::kTypeRecord, 0);
  // a_ has the same device, channel and types but dates from 2030, so its absence shows that the
  // late span was really applied.
  EXPECT_EQ(ListedPaths(), std::vector<std::string>{late});
  EXPECT_EQ(page_->Picker(D::kEndDate)->RangeMax().date(), QDate(2037, 12, 31));
  EXPECT_EQ(page_->Picker(D::kStartDate)->RangeMin().date(), QDate(2000, 1, 1));
}

TEST_F(LocalRecordPageTest, PlayUsesEachRowsOwnTypeDeviceAndChannel) {
  SeedRows();
  // Shares device and channel with a_ but is inserted last. The two are apart in the list of all
  // devices and become neighbours once only channel 1001/0 is queried.
  const std::string g = AddFile(records_ / "1001" / "g.tvr", 1001, 0, 0, 0, "2030-06-15 08:10:00", "2030-06-15 08:15:00");
  MakePage();
  WholeSpan();
  Query(D::kUnknownDevice, -1, D::kTypeRecord, 0);
  // a (1001/0), b (1001/1), c (1002/0), e (1002/1000), g (1001/0)
  ASSERT_EQ(ListedPaths(), (std::vector<std::string>{a_, b_, c_, e_, g}));
  // Checked in the order 0, 4, 2 but played in row order 0, 2, 4. c_ stands between a_ and g, so
  // those two are not joined although their device and channel agree.
  Check({0, 4, 2});
  page_->OnPlay();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"play -1 1001 0 " + a_, "next", "play -1 1002 0 " + c_, "next",
                                                  "play -1 1001 0 " + g, "next"}));
  for (int r = 0; r < List().GetItemCount(); ++r) EXPECT_FALSE(List().GetCheck(r)) << r;

  // Rows of one device and channel in a row play as one list; a picture among them shows
  // by itself and is never sent to stream playback.
  host.calls.clear();
  page_->Item<QComboBox>(D::kFileType)->setCurrentIndex(0);
  Query(1001, 0, D::kTypeRecord, 0);
  ASSERT_EQ(ListedPaths(), (std::vector<std::string>{a_, g}));
  Check({0, 1});
  page_->OnPlay();
  // One call carries both files and is followed by a single "next", where the separate calls above
  // each had their own.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"play list -1 1001 0 " + a_ + " " + g, "next"}));
  test::CheckNoBox(skin.script);
}

TEST_F(LocalRecordPageTest, ADoubleClickPlaysTheSelectedRowAndKeepsTheChecks) {
  SeedRows();
  MakePage();
  WholeSpan();
  Query(D::kUnknownDevice, -1, D::kTypeRecord, 0);
  page_->OnRowDoubleClicked();  // nothing selected
  EXPECT_TRUE(host.calls.empty());
  // Checks one row and selects another to tell the two apart: the double click must play c_ in row
  // 2, not the checked a_ in row 0.
  Check({0});
  List().SetItemSelected(2, true);
  page_->OnRowDoubleClicked();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"play -1 1002 0 " + c_, "next"}));
  // Unlike OnPlay, which clears the checks of the rows it played, the double click leaves them
  // alone.
  EXPECT_TRUE(List().GetCheck(0));
}

TEST_F(LocalRecordPageTest, MixedRowsPlayRecordingsAndShowThePicture) {
  SeedRows();
  MakePage();
  WholeSpan();
  // Rows of both file types: the index gives them when the file type is not chosen.
  page_->Item<QComboBox>(D::kFileType)->setCurrentIndex(-1);
  // The steps are written out because Query would set a file type again and narrow the list to
  // recordings or to pictures.
  SelectDevice(1001);
  page_->Channels()->setCurrentIndex(0);
  page_->OnQuery();
  ASSERT_EQ(ListedPaths(), (std::vector<std::string>{a_, d_}));
  Check({0, 1});  // the picture is the last checked row
  page_->OnPlay();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"play -1 1001 0 " + a_, "next"}));
  // The picture goes to the external viewer because SetUp sets PreviewPictureMode to 1 and d_ is
  // an image below the picture folder.
  EXPECT_EQ(launched, std::vector<std::string>{"xdg-open " + d_});
}

TEST_F(LocalRecordPageTest, PlayFailuresAndEmptyActionsShowTheirBoxes) {
  SeedRows();
  MakePage();
  WholeSpan();
  Query(1001, 0, D::kTypeRecord, 0);
  struct Case {
    const char* name;
    int playResult;
    bool check;
    // A pointer to member lets one loop run four different handlers through the same checks.
    void (D::*action)();
    const char* text;
  };
  const std::vector<Case> cases = {
      {"play without a row", 0, false, &D::OnPlay, "Please select record to play!"},
      {"convert without a row", 0, false, &D::OnToAvi, "Please select record to convert!"},
      {"back up without a row", 0, false, &D::OnBackup, "Please select backup record!"},
      {"delete without a row", 0, false, &D::OnDelete, "Please select item to delete!"},
      {"no playback window", -101, true, &D::OnPlay, "Not Select Window"},
      {"the file does not open", -1, true, &D::OnPlay, "Open File Fail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    skin.script.ClearCalls();
    host.playResult = c.playResult;
    // The first four cases need an empty selection. That holds because the new query starts
    // unchecked and each case ends by expecting row 0 unchecked, even after a failed play.
    if (c.check) Check({0});
    skin.script.QueueMessageBoxAnswer(platform::IDOK);
    (page_.get()->*c.action)();
    ASSERT_EQ(skin.script.CallCount(), 1u);
    EXPECT_EQ(skin.script.Calls()[0].text, Translated(c.text));
    EXPECT_EQ(skin.script.Calls()[0].caption, Translated("Tavix"));
    EXPECT_FALSE(List().GetCheck(0));
  }
  // The host gets "next" only after a play that succeeded, and here both attempts with a checked
  // row fail.
  EXPECT_TRUE(std::none_of(host.calls.begin(), host.calls.end(), [](const std::string& s) { return s == "next"; }));
}

TEST_F(LocalRecordPageTest, PicturesOpenInTheViewerOnlyFromTheFoldersAsImages) {
  // A picture outside the folders, a script named like a picture folder file, a link in the
  // picture folder to a file outside, a path that climbs out of the folder.
  const std::string inside = AddFile(pictures_ / "1001" / "in.jpg", 1001, 0, 0, 1, "2030-06-15 10:00:00", "2030-06-15 10:00:00");
  // Two rules in one file: the upper-case extension counts as an image, and the recording folder
  // is accepted as well as the picture folder.
  const std::string png = AddFile(records_ / "x.PNG", 1001, 0, 0, 1, "2030-06-15 10:00:00", "2030-06-15 10:00:00");
  const std::string outsideFile = AddFile(outside_ / "out.jpg", 1001, 0, 0, 1, "2030-06-15 10:00:00", "2030-06-15 10:00:00");
  const std::string script = AddFile(pictures_ / "run.sh", 1001, 0, 0, 1, "2030-06-15 10:00:00", "2030-06-15 10:00:00");
  const fs::path link = pictures_ / "link.jpg";
  fs::create_symlink(outside_ / "out.jpg", link);
  // Only the row is added. AddFile would write through the link and change the file outside.
  AddRow(link.string(), 1001, 0, 0, 1, "2030-06-15 10:00:00", "2030-06-15 10:00:00");
  // As text this path starts with the picture folder, so comparing prefixes would let it through;
  // it has to be resolved before it is compared with the folders.
  const std::string climb = (pictures_ / ".." / "outside" / "out.jpg").string();
  AddRow(climb, 1001, 0, 0, 1, "2030-06-15 10:00:00", "2030-06-15 10:00:00");
  MakePage();
  WholeSpan();
  struct Case {
    std::string path;
    int mode;
    bool viewer;
  };
  // The first six cases keep mode 1 and vary the path, so the path alone decides. The last repeats
  // the accepted file with mode 0 and lands in the built-in preview, so both conditions are needed
  // for the viewer.
  const std::vector<Case> cases = {
      {inside, 1, true},        {png, 1, true},           {outsideFile, 1, false}, {script, 1, false},
      {link.string(), 1, false}, {climb, 1, false},       {inside, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " mode " + std::to_string(c.mode));
    // Changed while the page exists: the last case passes only if the page reads the mode when it
    // plays rather than when it is made.
    Config().PreviewPictureMode = c.mode;
    launched.clear();
    Query(1001, 0, D::kTypeRecord, 1);
    const std::vector<std::string> paths = ListedPaths();
    const auto at = std::find(paths.begin(), paths.end(), c.path);
    ASSERT_NE(at, paths.end());
    // The position in ListedPaths is also the row index, because the paths are collected row by
    // row from 0.
    Check({static_cast<int>(at - paths.begin())});
    // No preview exists until one is first needed, hence the null check. The count taken before
    // OnPlay shows afterwards that a picture sent to the viewer was not loaded into the preview
    // too.
    const size_t previews = host.lastPreview ? host.lastPreview->loaded.size() : 0;
    page_->OnPlay();
    if (c.viewer) {
      EXPECT_EQ(launched, std::vector<std::string>{"xdg-open " + c.path});
      EXPECT_EQ(host.lastPreview ? host.lastPreview->loaded.size() : 0, previews);
    } else {
      EXPECT_TRUE(launched.empty());
      ASSERT_NE(host.lastPreview, nullptr);
      EXPECT_EQ(host.lastPreview->loaded.back(), c.path);
      EXPECT_TRUE(host.lastPreview->Window()->isVisible());
    }
  }
  EXPECT_EQ(host.previewsMade, 1);  // made on first use, kept
  page_->ClosePreview();
  EXPECT_FALSE(host.lastPreview->Window()->isVisible());
  // Pictures do not reach stream playback in any case, not even as a "next".
  EXPECT_TRUE(host.calls.empty());
  test::CheckNoBox(skin.script);
}

TEST_F(LocalRecordPageTest, DeleteRemovesOnlyRegularFilesBelowTheFolders) {
  const std::string start = "2030-06-15 08:00:00";
  const std::string end = "2030-06-15 08:05:00";
  // Every row here gets file type 0, the .jpg included, so that a single query lists them all.
  const std::string inRecords = AddFile(records_ / "1001" / "del.tvr", 1001, 0, 0, 0, start, end);
  const std::string inPictures = AddFile(pictures_ / "del.jpg", 1001, 0, 0, 0, start, end);
  const std::string outside = AddFile(outside_ / "keep.tvr", 1001, 0, 0, 0, start, end);
  const fs::path link = records_ / "link.tvr";
  // The link lies in the recording folder but leads outside. Delete must neither follow it nor
  // remove the link itself.
  fs::create_symlink(outside_ / "keep.tvr", link);
  AddRow(link.string(), 1001, 0, 0, 0, start, end);
  // A row without a file. Nothing is left to delete on disk, so its row goes without a notice.
  const std::string gone = AddRow((records_ / "gone.tvr").string(), 1001, 0, 0, 0, start, end);
  const fs::path folder = records_ / "folder.tvr";
  fs::create_directories(folder);
  AddRow(folder.string(), 1001, 0, 0, 0, start, end);
  // Names the same file as the row for outside, but its text begins with the recording folder.
  const std::string climb = AddRow((records_ / ".." / "outside" / "keep.tvr").string(), 1001, 0, 0, 0, start, end);
  const std::string backedUp = AddFile(records_ / "backup.tvr", 1001, 0, 0, 0, start, end);
  // A file waiting in the backup queue must survive, since the backup still has to read it.
  ASSERT_EQ(core_->AddBackupFile(BackupFileItem{backedUp, outside_.string(), ""}), 0);
  // Device 0 is the id behind the "UnKnow" entry. The file lies in an accepted folder, yet it and
  // its row stay.
  const std::string noDevice = AddFile(records_ / "nodev.tvr", 0, 0, 0, 0, start, end);
  MakePage();
  WholeSpan();
  SelectDevice(D::kUnknownDevice);
  page_->OnQuery();
  const std::vector<std::string> listed = ListedPaths();
  ASSERT_EQ(listed.size(), 9u);
  // No row is checked after the query, so this checks all nine.
  page_->OnSelectAllOrNone();
  skin.script.QueueMessageBoxAnswer(platform::IDOK);
  page_->OnDelete();
  ASSERT_EQ(skin.script.CallCount(), 1u);
  EXPECT_EQ(skin.script.Calls()[0].text, Translated("You sure to delete those selected?"));
  EXPECT_EQ(skin.script.Calls()[0].type, platform::MB_OKCANCEL | platform::MB_ICONQUESTION);

  struct Case {
    std::string path;
    bool fileKept;
    bool rowsKept;
    bool noticed;
  };
  // Three outcomes: inRecords, inPictures and gone lose their rows; outside, link, folder and
  // climb stay, with a notice and a warning each; backedUp and noDevice stay without either. Three
  // of nine rows go, which leaves the six counted at the end.
  const std::vector<Case> cases = {
      {inRecords, false, false, false},  {inPictures, false, false, false}, {outside, true, true, true},
      {link.string(), true, true, true}, {gone, false, false, false},       {folder.string(), true, true, true},
      {climb, true, true, true},         {backedUp, true, true, false},     {noDevice, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::error_code ec;
    // symlink_status looks at the link itself, where a plain exists would follow it and answer for
    // the target. With the error code a path that is gone gives false instead of an exception.
    EXPECT_EQ(fs::exists(fs::symlink_status(c.path, ec)), c.fileKept);
    EXPECT_EQ(RowsFor(c.path), c.rowsKept ? 1u : 0u);
    const std::vector<std::string> now = ListedPaths();
    EXPECT_EQ(std::find(now.begin(), now.end(), c.path) != now.end(), c.rowsKept);
    const std::string text = Translated("Record File") + " " + c.path + " " + Translated("Delete Faild!");
    // Counts instead of searching, so a second notice for the same file would fail as well.
    EXPECT_EQ(std::count_if(host.notices.begin(), host.notices.end(),
                            [&](const Notice& n) { return n.title == Translated("Delete Record:") && n.text == text; }),
              c.noticed ? 1 : 0);
    const std::vector<std::string> warnings = Warnings();
    EXPECT_EQ(std::any_of(warnings.begin(), warnings.end(),
                          [&](const std::string& line) { return line.find(c.path) != std::string::npos; }),
              c.noticed);
  }
  // Three rows lead to this file: its own path, the link and the climbing path. None of them may
  // delete it.
  EXPECT_TRUE(fs::exists(outside_ / "keep.tvr"));
  for (const Notice& n : host.notices) EXPECT_EQ(n.Values(), (std::vector<int>{0, 10, 1000, 10, 10}));
  // The rows left are numbered again from 1, and stay checked.
  ASSERT_EQ(List().GetItemCount(), 6);
  for (int r = 0; r < List().GetItemCount(); ++r) {
    EXPECT_EQ(List().GetItemText(r, D::kColNo), std::to_string(r + 1));
    EXPECT_TRUE(List().GetCheck(r));
  }
}

TEST_F(LocalRecordPageTest, DeleteCancelledChangesNothing) {
  const std::string path = AddFile(records_ / "keep.tvr", 1001, 0, 0, 0, "2030-06-15 08:00:00", "2030-06-15 08:05:00");
  MakePage();
  WholeSpan();
  Query(1001, 0, D::kTypeRecord, 0);
  Check({0});
  // The answer has to be queued before OnDelete, which asks its question and goes on within the
  // same call. File, index row and list row are then checked separately, as a delete touches all
  // three.
  skin.script.QueueMessageBoxAnswer(platform::IDCANCEL);
  page_->OnDelete();
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(RowsFor(path), 1u);
  EXPECT_EQ(List().GetItemCount(), 1);
}

TEST_F(LocalRecordPageTest, ToAviQueuesRecordFilesAndSkipsPicturesWithOneNotice) {
  SeedRows();
  // A second picture makes the count in the notice 2, which tells one notice for all pictures from
  // one notice per picture.
  const std::string pic2 = AddFile(pictures_ / "p2.jpg", 1001, 0, 0, 1, "2030-06-15 10:00:00", "2030-06-15 10:00:00");
  MakePage();
  WholeSpan();
  page_->Item<QComboBox>(D::kFileType)->setCurrentIndex(-1);
  SelectDevice(1001);
  page_->Channels()->setCurrentIndex(0);
  page_->OnQuery();
  ASSERT_EQ(ListedPaths(), (std::vector<std::string>{a_, d_, pic2}));
  const fs::path target = root_ / "avi";
  fs::create_directories(target);
  page_->OnSelectAllOrNone();
  skin.script.QueueFolder(target.string());
  page_->OnToAvi();
  std::vector<DownloadJob> jobs;
  ASSERT_EQ(core_->DownloadQueue().GetJob(-1, nullptr, &jobs), 0);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].type, DownloadJob::kTypeLocalFile);
  EXPECT_EQ(jobs[0].sourcePath, a_);
  // The name is kept and only the extension changes: a.tvr becomes a.avi in the chosen folder.
  EXPECT_EQ(jobs[0].outputPath, (target / "a.avi").string());
  ASSERT_EQ(host.notices.size(), 1u);
  EXPECT_EQ(host.notices[0].title, Translated("To AVI"));
  EXPECT_EQ(host.notices[0].text, Translated("Pictures are not converted:") + " 2");
  EXPECT_EQ(manage.calls, (std::vector<std::string>{"refresh", "page 4"}));
  // The skipped pictures lose their checks too, not only the queued recording.
  for (int r = 0; r < List().GetItemCount(); ++r) EXPECT_FALSE(List().GetCheck(r));
  const std::vector<ui::ModalCall> folders = skin.script.CallsOf(ui::ModalKind::Folder);
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].caption, Translated("Select Destination Directory:"));

  // Only pictures: no folder is asked, nothing is queued, one notice.
  host.notices.clear();
  manage.calls.clear();
  skin.script.ClearCalls();
  // Rows 1 and 2 are d_ and pic2; the recording in row 0 stays unchecked.
  Check({1, 2});
  page_->OnToAvi();
  EXPECT_EQ(skin.script.CallCount(), 0u);
  EXPECT_EQ(host.notices.size(), 1u);
  EXPECT_TRUE(manage.calls.empty());
  jobs.clear();
  core_->DownloadQueue().GetJob(-1, nullptr, &jobs);
  // The one job is still that of the first run. The vector was cleared before, so the count comes
  // from the queue alone.
  EXPECT_EQ(jobs.size(), 1u);
}

TEST_F(LocalRecordPageTest, BackupQueuesTheCheckedFilesAndStartsTheWorker) {
  SeedRows();
  MakePage();
  WholeSpan();
  Query(D::kUnknownDevice, -1, D::kTypeRecord, 0);
  // Rows 1 and 3 are b_ and e_.
  Check({1, 3});
  // The cancelled folder choice comes first: it must queue nothing and keep the checks, because
  // the second OnBackup works on the same rows without checking them again.
  skin.script.QueueFolderCancel();
  page_->OnBackup();
  EXPECT_EQ(core_->GetBackupCount(), 0);
  EXPECT_TRUE(List().GetCheck(1));
  skin.script.QueueFolder(outside_.string());
  page_->OnBackup();
  ASSERT_EQ(core_->GetBackupCount(), 2);
  // The front item is b_, the upper of the two checked rows, so files are queued in row order.
  const BackupFileItem first = core_->FrontBackupFile();
  EXPECT_EQ(first.source, b_);
  EXPECT_EQ(first.destination, outside_.string());
  EXPECT_TRUE(first.result.empty());
  // A single "backup" for two calls of OnBackup: the cancelled one does not start the worker. The
  // host only records the request, so both items are still in the queue.
  EXPECT_EQ(host.calls, std::vector<std::string>{"backup"});
  EXPECT_FALSE(List().GetCheck(1));
  EXPECT_FALSE(List().GetCheck(3));
}

TEST_F(LocalRecordPageTest, DeviceListsFreeAndLocked) {
  MakePage();
  // Free choice: the devices by title, then "UnKnow"; the channels of the first one.
  ASSERT_EQ(page_->Devices()->count(), 3);
  EXPECT_EQ(page_->Devices()->itemText(0).toStdString(), "Gate");
  // The entry for unknown devices carries id 0, the same id that a row without a device has in the
  // index.
  EXPECT_EQ(page_->Devices()->itemData(2).toInt(), 0);
  EXPECT_EQ(page_->Devices()->itemText(2).toStdString(), Translated("UnKnow"));
  EXPECT_EQ(page_->Channels()->count(), 4);
  EXPECT_TRUE(page_->Devices()->isEnabled());
  // Multi-play devices end their channels with "MultiPlay" (1000); "UnKnow" has none.
  SelectDevice(1002);
  ASSERT_EQ(page_->Channels()->count(), 3);
  EXPECT_EQ(page_->Channels()->itemData(2).toInt(), 1000);
  SelectDevice(D::kUnknownDevice);
  EXPECT_EQ(page_->Channels()->count(), 0);

  // Selects the device and the channel position and disables both boxes. The other devices stay in
  // the locked list, so its count is still 3.
  page_->LockToDevice(1002, 1);
  EXPECT_EQ(page_->Devices()->currentData().toInt(), 1002);
  EXPECT_EQ(page_->Channels()->currentIndex(), 1);
  EXPECT_FALSE(page_->Devices()->isEnabled());
  EXPECT_FALSE(page_->Channels()->isEnabled());
  EXPECT_EQ(page_->Devices()->count(), 3);
  page_->ResetDevices();
  EXPECT_TRUE(page_->Devices()->isEnabled());
  EXPECT_TRUE(page_->Channels()->isEnabled());
  // An unknown device selects the first entry and keeps the lists' state.
  page_->LockToDevice(4242, -1);
  EXPECT_EQ(page_->Devices()->currentIndex(), 0);
  EXPECT_TRUE(page_->Devices()->isEnabled());
}

TEST_F(LocalRecordPageTest, ResetOnShowEmptiesTheListAndResetsTheTimes) {
  SeedRows();
  MakePage();
  WholeSpan();
  Query(D::kUnknownDevice, -1, D::kTypeRecord, 0);
  ASSERT_GT(List().GetItemCount(), 0);
  EXPECT_EQ(page_->Picker(D::kStartDate)->GetDate().date(), QDate(2030, 6, 14));
  // The page must be hidden first, since show() on a visible widget does nothing and the reset
  // would not run.
  page_->hide();
  // The new date lies just after a year change, so the day before it, 1 January 2031, also shows
  // that the start date follows the clock and not the earlier span.
  SetNow(2031, 1, 2, 3, 4, 5);
  page_->SetResetOnShow();
  page_->show();
  // The request holds for one show: the flag is used up, and a later show without a new request
  // keeps the list.
  EXPECT_FALSE(page_->ResetOnShow());
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_EQ(page_->Picker(D::kStartDate)->GetDate().date(), QDate(2031, 1, 1));
  EXPECT_EQ(page_->Picker(D::kEndDate)->GetDate().date(), QDate(2031, 1, 2));
  // WholeSpan had set midnight here; the reset replaces it with the clock's time of day.
  EXPECT_EQ(page_->Picker(D::kStartTime)->time(), QTime(3, 4, 5));
  EXPECT_EQ(page_->Devices()->currentData().toInt(), 0);  // the choice is kept
}

// The page is made at login and shown later: its span ends when it is first shown, so a
// recording made in between is found with the times as they come.
TEST_F(LocalRecordPageTest, TheFirstShowEndsTheSpanThenAndFindsWhatWasRecordedSince) {
  SetNow(2030, 6, 15, 10, 0, 0);  // the login
  // MakePage is not used because it shows the page at once, and this test needs the clock to move
  // between making and showing.
  page_ = std::make_unique<CLocalRecordQueryDlg>(*core_, Config(), host, manage);
  page_->setAttribute(Qt::WA_DontShowOnScreen);
  SetNow(2030, 6, 15, 12, 0, 0);
  // Runs from 11:00 to 11:30, between the making at 10:00 and the show at 12:00. A span that ended
  // when the page was made would not reach it.
  const std::string since = AddFile(records_ / "1001" / "since.tvr", 1001, 0, 0, 0, "2030-06-15 11:00:00",
                                    "2030-06-15 11:30:00");
  page_->show();
  EXPECT_EQ(page_->Picker(D::kEndDate)->GetDate().date(), QDate(2030, 6, 15));
  EXPECT_EQ(page_->Picker(D::kEndTime)->time(), QTime(12, 0, 0));
  // WholeSpan is left out on purpose: the result must come from the times the page set itself.
  Query(1001, 0, D::kTypeRecord, 0);
  EXPECT_EQ(ListedPaths(), std::vector<std::string>{since});
  test::CheckNoBox(skin.script);
}

TEST_F(LocalRecordPageTest, ScreenshotWithResults) {
  SeedRows();
  MakePage();
  WholeSpan();
  Query(D::kUnknownDevice, -1, D::kTypeRecord, 0);
  Check({1});
  // Whole time texts show in both time columns.
  const int timeText = List().fontMetrics().horizontalAdvance(QString::fromStdString(List().GetItemText(0, D::kColStart)));
  // Strictly wider than the text, because a cell also needs some margin before its text is cut
  // off.
  EXPECT_GT(List().columnWidth(D::kColStart), timeText);
  EXPECT_GT(List().columnWidth(D::kColEnd), timeText);
  const QImage shot = page_->grab().toImage();
  // save returns false when the image cannot be written, so an unusable artefact folder fails the
  // test.
  EXPECT_TRUE(shot.save(QString::fromStdString(test::RecordsArtefactDir() + "/local_record_page.png")));
  // Taller, as the container's tab grows: the list and its group follow, the buttons move.
  const QSize base = page_->size();
  const QRect listBefore = List().geometry();
  const QRect playBefore = page_->GetDlgItem(D::kPlay)->geometry();
  page_->resize(base.width(), base.height() + 120);
  // The list takes all 120 added pixels, while the Play button keeps its size and moves down by
  // the same 120, so the gap between them does not change.
  EXPECT_EQ(List().geometry().height(), listBefore.height() + 120);
  EXPECT_EQ(page_->GetDlgItem(D::kPlay)->geometry(), playBefore.translated(0, 120));
  EXPECT_TRUE(page_->grab().toImage().save(QString::fromStdString(test::RecordsArtefactDir() + "/local_record_page_tall.png")));
}

}  // namespace
}  // namespace tavix
