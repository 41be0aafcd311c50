/*
 * Runs a real CClientCore for each test over a temporary folder, with the clock, the process
 * launcher and the log sink replaced. SetUp installs these before it builds the core, opens the
 * index and adds two devices; TearDown destroys the page and the core first and then puts the
 * previous ones back. A test inserts rows with AddFile or AddRow, calls MakePage, and drives the
 * page through Query, Check and the page's own handlers. The effects are read back from launched,
 * logLines, host and manage, and from the index through RowsFor.
 */
#pragma once
// The local record page over a real core on the generated skin: a temporary recording
// index "RecordList.db" with real small files in temporary recording and picture folders,
// the shared record page doubles, a recording process launcher and the log lines.
#include <QCoreApplication>
#include <QDateTime>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "View/records/CLocalRecordQueryDlg.h"
#include "View/records/RecordPages.h"
#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "platform/Log.h"
#include "platform/ShellOpen.h"
#include "tests/support/Artefacts.h"
#include "tests/support/GeneratedSkin.h"
#include "tests/support/RecordPagesDoubles.h"
#include "tests/support/TestEnvironment.h"
#include "ui/kit/ReportListView.h"

namespace tavix::test {

namespace fs = std::filesystem;

inline std::string RecordsArtefactDir() { return ArtefactFolder("records").string(); }

inline time_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving applies on that date; 0 would
  // shift summer times by an hour in zones that use it.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

class LocalRecordFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    previousClock_ = platform::SetClockSource(&clock_);
    SetNow(2030, 6, 15, 12, 0, 0);
    // Starts no process and reports success. Program and arguments are joined by spaces, so a
    // picture shows up as "xdg-open " and its path.
    previousLauncher_ = platform::SetProcessLauncher([this](const std::string& program, const std::vector<std::string>& args) {
      std::string line = program;
      for (const std::string& a : args) line += " " + a;
      launched.push_back(line);
      return true;
    });
    previousSink_ = platform::SetLogSink([this](platform::LogLevel level, const std::string& line) {
      std::lock_guard lock(logMutex_);
      if (level >= platform::LogLevel::Warning) logLines.push_back(line);
    });
    root_ = MakeTempDir("localrec");
    records_ = root_ / "records";
    pictures_ = root_ / "pictures";
    outside_ = root_ / "outside";
    for (const fs::path& p : {records_, pictures_, outside_}) fs::create_directories(p);
    // Two folders separated by a semicolon: the first is not created here and the second ends in a
    // slash, so the folder rules are tested against both forms. outside_ is in neither setting.
    Config().RecordDefalutDir = (root_ / "none").string() + ";" + records_.string() + "/";
    Config().CapturePicDefalutDir = pictures_.string();
    Config().PreviewPictureMode = 1;
    core_ = std::make_unique<CClientCore>(Config());
    ASSERT_EQ(core_->RecordList().Open((root_ / "RecordList.db").string()), 1);
    ASSERT_EQ(core_->RecordList().EnsureTable(), 0);
    AddDevice(1001, "Gate", 4, 0);
    AddDevice(1002, "Yard", 2, 1);
  }

  // The page holds a reference to the core and must go first. The core goes before the sink and
  // launcher are put back, because their lambdas capture this fixture and may be called until
  // then.
  void TearDown() override {
    page_.reset();
    core_.reset();
    platform::SetLogSink(previousSink_);
    platform::SetProcessLauncher(previousLauncher_);
    platform::SetClockSource(previousClock_);
  }

  CClientConfig& Config() { return skin.Config(); }

  void SetNow(int year, int month, int day, int hour, int minute, int second) {
    // The cast comes before the multiplication: milliseconds for 2030 do not fit in 32 bits.
    clock_.SetWallMs(static_cast<int64_t>(LocalSeconds(year, month, day, hour, minute, second)) * 1000);
  }

  void AddDevice(int id, const std::string& title, int channels, int multiPlay) {
    DeviceInfo d;
    d.id = id;
    SetText(d.title, title);
    SetText(d.ip, "127.0.0.1");
    d.channelCount = channels;
    d.multiPlay = multiPlay;
    for (int i = 0; i < channels; ++i) {
      SetText(d.channels[i].name, title + " " + std::to_string(i + 1));
      d.channels[i].key = MakeChannelKey(id, kChannelVideo, i);
    }
    ASSERT_EQ(core_->Devices().AddDevice(d), 0);
  }

  // A real small file and its index row.
  std::string AddFile(const fs::path& path, int device, int channel, int type, int fileType, const std::string& start,
                      const std::string& end) {
    // The 2048 bytes written here agree with the 2 KB that AddRow stores as the length.
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(WriteFile(path, std::string(2048, 'r')));
    return AddRow(path.string(), device, channel, type, fileType, start, end);
  }
  std::string AddRow(const std::string& path, int device, int channel, int type, int fileType, const std::string& start,
                     const std::string& end) {
    RecordFileRow row;
    row.deviceId = device;
    row.channelIndex = channel;
    row.type = type;
    row.fileType = fileType;
    row.startTime = start;
    row.endTime = end;
    row.filePath = path;
    row.fileLengthKb = 2;
    EXPECT_EQ(core_->RecordList().Insert(row), 0);
    return path;
  }
  // Paths are compared as text, so a path that climbs through ".." counts apart from the plain
  // path of the same file.
  size_t RowsFor(const std::string& path) {
    RecordTimeQuery query;
    core_->RecordList().QueryByTime(query);
    size_t n = 0;
    for (const RecordFileRow& r : query.results) n += r.filePath == path ? 1 : 0;
    return n;
  }

  void MakePage() {
    page_ = std::make_unique<CLocalRecordQueryDlg>(*core_, Config(), host, manage);
    page_->setAttribute(Qt::WA_DontShowOnScreen);
    page_->show();
  }
  ui::ReportListView& List() { return *page_->List(); }
  // A failed ASSERT_GE leaves only this helper; the calling test goes on with the device that was
  // selected before.
  void SelectDevice(int id) {
    const int at = page_->Devices()->findData(id);
    ASSERT_GE(at, 0) << id;
    page_->Devices()->setCurrentIndex(at);
    page_->OnDeviceChanged();
  }
  // Queries with the device, the channel position (-1: none), the record type radio and the
  // file type position.
  void Query(int device, int channel, int typeRadio, int fileType) {
    // The device comes first because changing it refills the channel list, and the channel
    // position refers to the new list.
    SelectDevice(device);
    page_->Channels()->setCurrentIndex(channel);
    page_->Item<QAbstractButton>(typeRadio)->click();
    page_->Item<QComboBox>(CLocalRecordQueryDlg::kFileType)->setCurrentIndex(fileType);
    page_->OnQuery();
  }
  std::vector<std::string> ListedPaths() {
    std::vector<std::string> paths;
    for (int r = 0; r < List().GetItemCount(); ++r) paths.push_back(List().GetItemText(r, CLocalRecordQueryDlg::kColPath));
    return paths;
  }
  // Adds to the checks already set and clears none.
  void Check(const std::vector<int>& rows) {
    for (int r : rows) List().SetCheck(r, true);
  }
  std::vector<std::string> Warnings() {
    std::lock_guard lock(logMutex_);
    return logLines;
  }

  GeneratedSkin skin;
  platform::ManualClock clock_{1000, 0};
  RecordingPagesHost host;
  FakeRecordManage manage;
  std::vector<std::string> launched;
  std::vector<std::string> logLines;
  fs::path root_, records_, pictures_, outside_;
  // Declared before page_, so the page is destroyed first even without TearDown.
  std::unique_ptr<CClientCore> core_;
  std::unique_ptr<CLocalRecordQueryDlg> page_;

 private:
  std::mutex logMutex_;
  platform::IClockSource* previousClock_ = nullptr;
  platform::ProcessLauncher previousLauncher_;
  platform::LogSink previousSink_;
};

}  // namespace tavix::test
