// Recording space recycling over a disk-space provider: which drives are cleaned, oldest
// files first until more than 100 MB are freed, and the files that always survive.
#include <unistd.h>

#include <filesystem>

#include "CoreFilesSupport.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kFileKb = 40000;  // three files are more than 100 MB

class RecycleSpaceTest : public CoreFilesTest {
 protected:
  void SetUp() override {
    CoreFilesTest::SetUp();
    recC_ = root_ + "/c/rec";
    recD_ = root_ + "/d/rec";
    fs::create_directories(recC_);
    fs::create_directories(recD_);
    disk_.Map(root_ + "/c", "C");
    disk_.Map(root_ + "/d", "D");
    disk_.Map(root_ + "/pic", "P");
    disk_.SetFreeMb("C", 2000);
    disk_.SetFreeMb("D", 2000);
    disk_.SetFreeMb("P", 2000);
    config_->RecordDefalutDir = recC_ + ";" + recD_ + ";";
    MakeCore();
  }

  // A file with its row; rows are inserted in call order (oldest first).
  std::string AddFile(const std::string& folder, const std::string& name, int32_t kb = kFileKb) {
    const std::string path = folder + "/1001/2012-03-05/" + name;
    EXPECT_TRUE(WriteFile(path, "x"));
    AddRow(path, kb);
    return path;
  }
  void AddRow(const std::string& path, int32_t kb = kFileKb) {
    RecordFileRow row;
    row.deviceId = 1001;
    row.channelIndex = 0;
    row.startTime = row.endTime = row.updateTime = "2012-03-05 08:00:00";
    row.filePath = path;
    row.fileLengthKb = kb;
    ASSERT_EQ(core_->RecordList().Insert(row), 0);
  }
  std::vector<bool> Exist(const std::vector<std::string>& paths) {
    std::vector<bool> out;
    for (const std::string& p : paths) out.push_back(fs::exists(fs::symlink_status(p)));
    return out;
  }
  std::vector<std::string> RowPaths() {
    std::vector<std::string> out;
    for (const RecordFileRow& r : Rows()) out.push_back(r.filePath);
    return out;
  }

  std::string recC_, recD_;
};

// Drives under the limit wait while another drive of the list is above it; once all are
// low, the oldest rows of those drives go until more than 100 MB were freed.
TEST_F(RecycleSpaceTest, LowDrivesAreCleanedOldestFirstOnlyWhenNoDriveIsAboveTheLimit) {
  const std::vector<std::string> files = {AddFile(recC_, "1.tvr"), AddFile(recD_, "2.tvr"), AddFile(recC_, "3.tvr"),
                                          AddFile(recD_, "4.tvr"), AddFile(recC_, "5.tvr")};
  disk_.SetFreeMb("D", 300);
  ASSERT_EQ(core_->CheckRecordSpace(), 0);
  EXPECT_EQ(Exist(files), std::vector<bool>(5, true)) << "C is above the limit";
  disk_.SetFreeMb("C", 400);
  ASSERT_EQ(core_->CheckRecordSpace(), 0);
  EXPECT_EQ(Exist(files), (std::vector<bool>{false, false, false, true, true}));
  EXPECT_EQ(RowPaths(), (std::vector<std::string>{files[3], files[4]}));
}

TEST_F(RecycleSpaceTest, ADriveBelow200MbIsCleanedEvenBesideAFullerOne) {
  const std::vector<std::string> files = {AddFile(recC_, "1.tvr"), AddFile(recD_, "2.tvr"), AddFile(recD_, "3.tvr"),
                                          AddFile(recD_, "4.tvr"), AddFile(recD_, "5.tvr")};
  disk_.SetFreeMb("D", 150);
  ASSERT_EQ(core_->RecycleRecordSpace(config_->RecordDefalutDir), 0);
  EXPECT_EQ(Exist(files), (std::vector<bool>{true, false, false, false, true}));
  disk_.SetFreeMb("D", 0);  // unreadable: never cleaned by this rule
  ASSERT_EQ(core_->RecycleRecordSpace(config_->RecordDefalutDir), 0);
  EXPECT_TRUE(fs::exists(files[4]));
}

TEST_F(RecycleSpaceTest, AFileAlreadyGoneLosesItsRowWithoutCounting) {
  const std::string gone = recC_ + "/1001/2012-03-05/gone.tvr";
  AddRow(gone, 90000);
  const std::vector<std::string> files = {AddFile(recC_, "1.tvr"), AddFile(recC_, "2.tvr"), AddFile(recC_, "3.tvr"),
                                          AddFile(recC_, "4.tvr")};
  disk_.SetFreeMb("C", 100);
  ASSERT_EQ(core_->CheckRecordSpace(), 0);
  EXPECT_EQ(Exist(files), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(RowPaths(), std::vector<std::string>{files[3]});
}

// Backed-up, played and converted files survive, in forced mode too, while older and
// newer files around them go.
TEST_F(RecycleSpaceTest, ProtectedFilesSurviveEveryPass) {
  for (int mode : {-1, 0, 1}) {
    SCOPED_TRACE(mode);
    const std::string tag = std::to_string(mode + 1);
    const std::vector<std::string> files = {
        AddFile(recC_, tag + "old.tvr", 100), AddFile(recC_, tag + "backup.tvr"), AddFile(recC_, tag + "played.tvr"),
        AddFile(recC_, tag + "listed.tvr"), AddFile(recC_, tag + "converted.tvr"), AddFile(recC_, tag + "new.tvr", 100)};
    core_->AddBackupFile(files[1]);
    SubWndInfo& played = DownloadsTestAccess::Playback(*core_, 5).pictures[0];
    played.kind = kPictureLocalFile;
    played.realPlayHandle = 300;
    SetText(played.recordPath, files[2]);
    SubWndInfo item;
    item.kind = kPictureLocalFile;
    SetText(item.recordPath, files[3]);
    DownloadsTestAccess::FileList(*core_, 9).items = {item};
    queue_->convertingFile = files[4];
    disk_.SetFreeMb("C", 100);
    if (mode < 0) {
      ASSERT_EQ(core_->CheckRecordSpace(), 0);
    } else {
      disk_.SetFreeMb("C", 10000);
      ASSERT_EQ(core_->ForceRecycle(mode), 0);
    }
    EXPECT_EQ(Exist(files), (std::vector<bool>{false, true, true, true, true, false}));
    core_->ClearBackupFiles();
    EXPECT_EQ(core_->IsBackupFile(files[1]), 0);
    played = SubWndInfo{};
    DownloadsTestAccess::FileList(*core_, 9).items.clear();
    queue_->convertingFile.clear();
    // Unprotected now: the next passes take them, 100 MB at a time.
    disk_.SetFreeMb("C", 100);
    ASSERT_EQ(core_->CheckRecordSpace(), 0);
    EXPECT_EQ(Exist(files), (std::vector<bool>{false, false, false, false, true, false}));
    ASSERT_EQ(core_->CheckRecordSpace(), 0);
    EXPECT_EQ(Exist(files), std::vector<bool>(6, false));
  }
}

// Rows naming anything but a regular file below a recording or picture folder leave the
// file and the row alone.
TEST_F(RecycleSpaceTest, FilesOutsideTheFoldersSurvive) {
  const std::string outside = MakeTempDir("outside").string();
  disk_.Map(outside, "C");  // same drive as the recordings
  const std::string foreign = outside + "/notes.txt";
  ASSERT_TRUE(WriteFile(foreign, "keep"));
  AddRow(foreign);
  const std::string escaping = recC_ + "/../../outside-link-target.txt";
  ASSERT_TRUE(WriteFile(root_ + "/outside-link-target.txt", "keep"));
  AddRow(escaping);
  fs::create_directories(recC_ + "/1001");
  const std::string link = recC_ + "/1001/link.tvr";
  ASSERT_EQ(symlink(foreign.c_str(), link.c_str()), 0);
  AddRow(link);
  const std::string innerTarget = recC_ + "/1001/target.tvr";
  ASSERT_TRUE(WriteFile(innerTarget, "keep"));
  const std::string innerLink = recC_ + "/1001/inner-link.tvr";
  ASSERT_EQ(symlink(innerTarget.c_str(), innerLink.c_str()), 0);
  AddRow(innerLink);
  const std::string folder = recC_ + "/1001/folder.tvr";
  fs::create_directories(folder);
  AddRow(folder);
  AddRow(core_->RecordList().path());
  const std::string inside = AddFile(recC_, "inside.tvr");
  for (int mode : {1, 0}) ASSERT_EQ(core_->ForceRecycle(mode), 0);
  disk_.SetFreeMb("C", 100);
  ASSERT_EQ(core_->CheckRecordSpace(), 0);
  EXPECT_EQ(Exist({foreign, root_ + "/outside-link-target.txt", link, innerLink, innerTarget, folder,
                   core_->RecordList().path(), inside}),
            (std::vector<bool>{true, true, true, true, true, true, true, false}));
  EXPECT_EQ(RowPaths(),
            (std::vector<std::string>{foreign, escaping, link, innerLink, folder, core_->RecordList().path()}));
  EXPECT_EQ(test::ReadFile(foreign), "keep");
}

// A folder once configured stays cleanable after the operator picks another one, also
// for the next core (the list is kept in the operator's data folder).
TEST_F(RecycleSpaceTest, AChangeOfFoldersStrandsNothing) {
  disk_.SetFreeMb("C", 10000);
  ASSERT_EQ(core_->CheckRecordSpace(), 0);  // remembers both folders
  const std::vector<std::string> files = {AddFile(recC_, "1.tvr"), AddFile(recC_, "2.tvr"), AddFile(recC_, "3.tvr"),
                                          AddFile(recC_, "4.tvr")};
  const std::string newFolder = root_ + "/c/new";
  fs::create_directories(newFolder);
  config_->RecordDefalutDir = newFolder;
  core_.reset();
  MakeCore();
  disk_.SetFreeMb("C", 100);
  ASSERT_EQ(core_->CheckRecordSpace(), 0);
  EXPECT_EQ(Exist(files), (std::vector<bool>{false, false, false, true}));
}

TEST_F(RecycleSpaceTest, PicturesAreCleanedByThePictureFolder) {
  const std::vector<std::string> files = {AddFile(picDir_, "1.jpg"), AddFile(picDir_, "2.jpg"),
                                          AddFile(picDir_, "3.jpg"), AddFile(picDir_, "4.jpg")};
  disk_.SetFreeMb("P", 100);
  ASSERT_EQ(core_->CheckRecordSpace(), 0);
  EXPECT_EQ(Exist(files), (std::vector<bool>{false, false, false, true}));
}

TEST_F(RecycleSpaceTest, NoFoldersNoWork) {
  const std::string file = AddFile(recC_, "1.tvr");
  disk_.SetFreeMb("C", 100);
  EXPECT_EQ(core_->RecycleRecordSpace(";;"), 0);
  EXPECT_EQ(core_->RecycleRecordSpace(""), 0);
  EXPECT_EQ(core_->ForceRecycle(2), 0);
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(RecycleSpaceTest, BackupListKeepsDuplicatesAndComparesExactly) {
  EXPECT_EQ(core_->AddBackupFile("/a/B.tvr"), 0);
  EXPECT_EQ(core_->AddBackupFile("/a/B.tvr"), 0);
  EXPECT_EQ(core_->IsBackupFile("/a/B.tvr"), 1);
  EXPECT_EQ(core_->IsBackupFile("/a/b.tvr"), 0);
  EXPECT_EQ(core_->ClearBackupFiles(), 0);
  EXPECT_EQ(core_->IsBackupFile("/a/B.tvr"), 0);
}

}  // namespace
}  // namespace tavix::test

namespace tavix::test {
namespace {

// The program folder is the default recording folder; the index there is never a victim.
TEST_F(RecycleSpaceTest, TheRecordingIndexItselfIsNeverDeleted) {
  const std::string programFolder = fs::canonical(program_).string();
  disk_.Map(programFolder, "C");
  config_->RecordDefalutDir = programFolder;
  AddRow(core_->RecordList().path());
  const std::string file = AddFile(programFolder, "1.tvr");
  ASSERT_EQ(core_->ForceRecycle(1), 0);
  EXPECT_TRUE(fs::exists(core_->RecordList().path()));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(RowPaths(), std::vector<std::string>{core_->RecordList().path()});
}

}  // namespace
}  // namespace tavix::test
