// Local recording of live windows: folder choice, file naming, roll-over rules.
#include <filesystem>

#include "tests/core/AlarmRecordFixture.h"
#include "ui/base/FileUtils.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using test::AlarmRecordFixture;

class LocalRecordTest : public AlarmRecordFixture {};

TEST_F(LocalRecordTest, FolderWithMostFreeSpaceWinsWhileOneHasAHundredMegabytes) {
  struct Case {
    const char* list;
    int64_t freeA, freeB;  // MB of the drives of /a and /b
    int limit;
    const char* chosen;
  } cases[] = {
      {"/a;/b", 800, 2048, 500, "/b"},     // both above the limit: most free
      {"/a;/b", 150, 90, 500, "/a"},       // both under it: still used from 100 MB
      {"/a;/b", 99, 90, 500, ""},          // nothing usable
      {"/a;/b", 700, 700, 500, "/a"},      // equal: the earlier one
      {"/a;/b;;;", 50, 600, 500, "/b"},    // trailing separators
      {"/nodrive;/a", 0, 0, 500, ""},      // a part without a drive is skipped
      {"/nodrive;/b", 0, 120, 500, "/b"},
      {"/a", 100, 0, 500, "/a"},           // exactly 100 is usable
  };
  MakeCore();
  for (const Case& c : cases) {
    drives_ = {};
    drives_.Set("/a", "A", c.freeA);
    drives_.Set("/b", "B", c.freeB);
    config_->DriveFreeSpaceLimit = c.limit;
    EXPECT_EQ(core_->SelectRecordFolder(c.list), c.chosen) << c.list << " " << c.freeA << "/" << c.freeB;
  }
}

TEST_F(LocalRecordTest, RecordFilePathsAreUniqueBelowDeviceAndDate) {
  const std::string recordings = test::MakeTempDir("rec").string();
  const std::string pictures = test::MakeTempDir("pic").string();
  MakeCore();
  drives_.Set(recordings, "R", 5000);
  config_->RecordDefalutDir = "/full;" + recordings + "/";
  drives_.Set("/full", "F", 10);
  config_->RecordFileNameRule = "{DEVID}_{CHNIDX}_{CHNNM}_{RECTYPE}_{Y4}{M2}{D2}{H2}{m2}{S2}.tvr";
  config_->CapturePicDefalutDir = pictures;
  config_->CapturePicFileNameRule = "{CHNNM}_{ALARMINFO}.jpg";
  DeviceInfo device;
  device.id = 1001;
  SetText(device.title, "Gate");
  SetText(device.channels[2].name, "Door");
  SetLocalTime(2012, 3, 5, 10, 0, 30);
  const time_t when = platform::WallTime();

  std::string path;
  ASSERT_EQ(core_->BuildRecordFilePath(device, 2, when, "Record", path, 0, ""), 0);
  const std::string folder = recordings + "/1001/2012-03-05/";
  EXPECT_EQ(path, folder + "1001_3_Door_Record_20120305100030.tvr");
  EXPECT_TRUE(fs::is_directory(folder));
  // The same second again: "(0)" then "(1)" in front.
  ASSERT_TRUE(test::WriteFile(path, "x"));
  ASSERT_EQ(core_->BuildRecordFilePath(device, 2, when, "Record", path, 0, ""), 0);
  EXPECT_EQ(path, folder + "(0)1001_3_Door_Record_20120305100030.tvr");
  ASSERT_TRUE(test::WriteFile(path, "x"));
  ASSERT_EQ(core_->BuildRecordFilePath(device, 2, when, "Record", path, 0, ""), 0);
  EXPECT_EQ(path, folder + "(1)1001_3_Door_Record_20120305100030.tvr");

  // A multi-picture view: channel text 1000, name MultiPlay.
  ASSERT_EQ(core_->BuildRecordFilePath(device, 16000, when, "Record", path, 0, ""), 0);
  EXPECT_EQ(path, folder + "1001_1000_MultiPlay_Record_20120305100030.tvr");

  // Pictures use their own folder as configured, even with no recording folder usable.
  drives_.Set(recordings, "R", 50);
  ASSERT_EQ(core_->BuildRecordFilePath(device, 2, when, "", path, 2, "Motion"), 0);
  EXPECT_EQ(path, pictures + "/1001/2012-03-05/Door_Motion.jpg");
  path = "unchanged";
  EXPECT_EQ(core_->BuildRecordFilePath(device, 2, when, "Record", path, 0, ""), -1);
  EXPECT_EQ(core_->BuildRecordFilePath(device, 2, when, "Record", path, 1, ""), -1);
  EXPECT_EQ(path, "unchanged");
  config_->CapturePicDefalutDir.clear();
  EXPECT_EQ(core_->BuildRecordFilePath(device, 2, when, "", path, 2, ""), -1);
}

TEST_F(LocalRecordTest, RollOverIsDueWhenTheWholeMinutesReachRecordTime) {
  MakeCore("", "[Login_Info]\nRecordTime=5\n");
  ASSERT_EQ(config_->RecordTime, 5);
  VideoWndInfo window;
  window.pictures[0].recordBlock.start = {2012, 3, 5, 10, 0, 30};
  window.pictures[0].realPlayHandle = 77;  // records nothing: the size never moves it
  SetText(window.pictures[0].recordPath, "/nowhere/file.tvr");
  struct Case {
    int minute, second;
    int due;
  } cases[] = {{0, 30, 0}, {5, 29, 0}, {5, 30, 1}, {9, 0, 1}};
  for (const Case& c : cases) {
    SetLocalTime(2012, 3, 5, 10, c.minute, c.second);
    int noSpace = 7;
    EXPECT_EQ(core_->IsRollOverDue(window, noSpace), c.due) << c.minute << ":" << c.second;
    EXPECT_EQ(noSpace, 0);
  }
}

TEST_F(LocalRecordTest, FillingDriveMovesOrStopsTheRecording) {
  const std::string current = test::MakeTempDir("current").string();
  const std::string other = test::MakeTempDir("other").string();
  MakeCore();
  config_->DriveFreeSpaceLimit = 500;
  SetLocalTime(2012, 3, 5, 10, 0, 0);
  const std::string path = current + "/a.tvr";
  constexpr int32_t kHandle = 77;
  ASSERT_EQ(core_->RealPlayShare().SetRecordFile(kHandle, path, 1), 0);
  VideoWndInfo window;
  window.pictures[0].recordBlock.start = {2012, 3, 5, 10, 0, 0};
  window.pictures[0].realPlayHandle = kHandle;
  SetText(window.pictures[0].recordPath, path);
  const std::vector<uint8_t> block(10 * 1024, 0x5A);

  struct Case {
    int writes;          // 10 KB each
    int64_t currentMb;   // the recording's drive
    int64_t otherMb;     // -1: the other folder is not configured
    int due, noSpace;
  } cases[] = {
      {1, 50, -1, 0, 0},    // 10 KB or less is never moved for space
      {1, 2000, -1, 0, 0},  // room enough
      {1, 250, 5000, 1, 0}, // below two thirds of the limit and 300: next file on the roomier drive
      {0, 320, 5000, 0, 0}, // below two thirds, not below 300
      {0, 150, -1, 0, 0},   // the same drive, still 100 MB
      {0, 90, -1, 0, 1},    // nothing usable: stop
      {0, 90, 80, 0, 1},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < c.writes; ++i) {
      core_->RealPlayShare().WriteRecordData(kHandle, block.data(), static_cast<int32_t>(block.size()));
    }
    drives_ = {};
    drives_.Set(current, "C", c.currentMb);
    drives_.Set(other, "O", c.otherMb);
    config_->RecordDefalutDir = c.otherMb < 0 ? current : current + ";" + other;
    int noSpace = -1;
    EXPECT_EQ(core_->IsRollOverDue(window, noSpace), c.due) << c.currentMb << "/" << c.otherMb;
    EXPECT_EQ(noSpace, c.noSpace) << c.currentMb << "/" << c.otherMb;
  }
  EXPECT_EQ(core_->RealPlayShare().SetRecordFile(kHandle, path, 0), 30);
}

TEST_F(LocalRecordTest, FreshRecordingIndexTakesRows) {
  MakeCore();
  RecordFileRow row;
  row.deviceId = 1001;
  row.filePath = "/r/1001/2012-03-05/a.tvr";
  EXPECT_EQ(core_->RecordList().Insert(row), 0);
}

TEST_F(LocalRecordTest, WindowsThatCannotRecordAreRefused) {
  MakeCore();
  std::string path = "old";
  EXPECT_EQ(core_->SetLocalRecord(-1, "Record", 1, path), -1);
  EXPECT_EQ(path, "");
  EXPECT_EQ(core_->SetLocalRecord(0, "Record", 1, path), -1);  // nothing shown
  EXPECT_EQ(core_->SetLocalRecord(core_->WindowCount(), "Record", 1, path), -1);
  EXPECT_EQ(core_->RollOverLocalRecord(0, path), -1);
  EXPECT_EQ(core_->CheckLocalRecords(), 0);
  EXPECT_TRUE(Delivered().empty());
}

}  // namespace
}  // namespace tavix
