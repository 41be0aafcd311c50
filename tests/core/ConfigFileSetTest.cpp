// The operator's file set: export into <folder>/<operator>/, import all or nothing, and the
// removal of a deleted device from every store of an operator's set.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "config/CAlarmEnableConfig.h"
#include "config/CAlarmLinkConfig.h"
#include "config/CClientConfig.h"
#include "config/CMonitorSchemeStore.h"
#include "core/CClientCore.h"
#include "core/DevicePasswords.h"
#include "core/schedules/CRecordScheme.h"
#include "platform/SecretBox.h"
#include "tests/BuildPaths.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;

// The key itself is dropped: callers need only the file on disk and the success flag. The folder
// is passed with a trailing slash, as both program_ and the calls in the tests below do.
bool MakeKeyFile(const std::string& programFolder) {
  platform::SecretKey key;
  return platform::LoadOrCreateSecretKeyFile(DeviceKeyFile(programFolder), key);
}

// Gives each test its own program folder with one operator, op1, logged in and owning the
// subfolder op1/. Exports and imports take no operator argument and act on whoever is logged in,
// while RemoveDeviceEverywhere is told the operator by id. The tests write the stores as plain
// files under operator_, call the core, then read the files back.
class ConfigFileSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = test::MakeProgramFolder();
    fs::create_directories(fs::path(program_) / "op1");
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    CoreParts parts = test::QuietCoreParts();
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
    UserInfo op1;
    op1.id = "op1";
    op1.psw = "secret1";
    op1.systemdir = "./op1/";
    ASSERT_EQ(core_->Users().AddUser(op1), 0);
    // The lookup goes through this to core_ at the time of each call, so it must not run once
    // TearDown has reset core_. It is installed after AddUser, so op1 can already be found when
    // SetUserDataDir names it.
    config_->SetUserLookup([this](const std::string& id) { return core_->Users().FindUser(id); });
    config_->SetUserDataDir("op1");
    ASSERT_EQ(core_->Users().Login("op1", "secret1"), 0);
    operator_ = fs::path(program_) / "op1";
  }
  void TearDown() override {
    // The core was built on *config_, so it has to go first. The members are declared in the
    // matching order, config_ before core_.
    core_.reset();
    config_.reset();
  }

  // The operator's own files: a device list, an alarm link store and one e-map picture.
  void WriteOperatorSet() {
    // Three files of the set and one picture. AlarmLinkVideoOutput.xml is left out on purpose, so
    // the export test can check that a missing store produces no file in the backup. Tests that
    // count files rely on these numbers.
    test::WriteFile(operator_ / "device.xml", "<Organization/>\n");
    test::WriteFile(operator_ / "AlarmLink.xml", "<AlarmLink/>\n");
    test::WriteFile(operator_ / "UserLogin.ini", "[General]\nx=1\n");
    fs::create_directories(operator_ / "EMapImages");
    test::WriteFile(operator_ / "EMapImages" / "floor.png", "png");
  }

  // Ends with a slash, since file names are appended to it directly, as in program_ +
  // "AlarmEnable.xml".
  std::string program_;
  fs::path operator_;
  std::unique_ptr<CClientConfig> config_;
  std::unique_ptr<CClientCore> core_;
};

TEST_F(ConfigFileSetTest, ExportMakesAFolderNamedAfterTheOperator) {
  WriteOperatorSet();
  // The key belongs to the program folder, not to op1/, yet the export has to place it inside the
  // set as DeviceKey.dat.
  ASSERT_TRUE(MakeKeyFile(program_));
  const fs::path backup = test::MakeTempDir("backup");

  // The target is given with a trailing slash here and without one in the second export; both must
  // lead to the same backup/op1.
  EXPECT_EQ(core_->ExportConfigFiles(backup.string() + "/"), 0);
  const fs::path set = backup / "op1";
  EXPECT_EQ(test::ReadFile(set / "device.xml"), "<Organization/>\n");
  EXPECT_TRUE(fs::exists(set / "AlarmLink.xml"));
  EXPECT_TRUE(fs::exists(set / "UserLogin.ini"));
  EXPECT_FALSE(fs::exists(set / "AlarmLinkVideoOutput.xml"));  // the operator has none
  EXPECT_EQ(test::ReadFile(set / "EMapImages" / "floor.png"), "png");
  ASSERT_TRUE(fs::exists(set / "DeviceKey.dat"));
  struct stat st {};
  ASSERT_EQ(::stat((set / "DeviceKey.dat").c_str(), &st), 0);
  // The mask strips the file type bits and leaves the permissions: 0600 is read and write for the
  // owner and nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A second export overwrites the set.
  test::WriteFile(operator_ / "device.xml", "<Organization grade=\"2\"/>\n");
  EXPECT_EQ(core_->ExportConfigFiles(backup.string()), 0);
  EXPECT_EQ(test::ReadFile(set / "device.xml"), "<Organization grade=\"2\"/>\n");
  EXPECT_EQ(core_->ExportConfigFiles(""), -1);
}

// The set unseals the device passwords with its key: every folder and file of the export
// is the owner's alone, whatever modes the operator's own files have.
TEST_F(ConfigFileSetTest, AnExportIsReadableByItsOwnerOnly) {
  WriteOperatorSet();
  ASSERT_TRUE(MakeKeyFile(program_));
  // Opens the operator's own files to group and others first, so modes carried over from the
  // source would show up in the copies.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(operator_)) {
    ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
  }
  const fs::path backup = test::MakeTempDir("backup");
  ASSERT_EQ(core_->ExportConfigFiles(backup.string()), 0);
  int files = 0;
  // The recursive iterator does not yield the folder it starts from, so op1 itself is put in by
  // hand.
  std::vector<fs::path> all = {backup / "op1"};
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(backup / "op1")) all.push_back(entry.path());
  for (const fs::path& path : all) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    const bool folder = S_ISDIR(st.st_mode);
    files += folder ? 0 : 1;
    EXPECT_EQ(st.st_mode & 0777, folder ? 0700u : 0600u) << path;
  }
  // Without the count, the loop above would also pass on a set with files missing. The EMapImages
  // folder is checked for its mode but not counted.
  EXPECT_EQ(files, 5);  // three of the set, the key and the picture
}

TEST_F(ConfigFileSetTest, ExportReportsAFileThatCouldNotBeCopied) {
  WriteOperatorSet();
  const fs::path backup = test::MakeTempDir("backup");
  // The hook is static, so it outlives this core and must be cleared before the test ends, or
  // later tests would inherit the failure. It receives the source path and makes that copy fail by
  // returning true. The check that follows is an EXPECT, so a mismatch there still reaches the
  // reset.
  CClientCore::SetFileSetCopyFault([](const std::string& from) { return from.ends_with("/device.xml"); });
  EXPECT_EQ(core_->ExportConfigFiles(backup.string()), -1);
  CClientCore::SetFileSetCopyFault(nullptr);
  EXPECT_TRUE(fs::exists(backup / "op1" / "AlarmLink.xml"));  // the rest is still copied
}

TEST_F(ConfigFileSetTest, ExportRefusesAnOperatorIdThatIsNoFolderName) {
  UserInfo dots;
  // As a folder name this would climb out of the target: backup/inner/.. is backup itself. Hence
  // the checks look at backup, which must stay empty, without even inner being created.
  dots.id = "..";
  dots.psw = "pw";
  dots.systemdir = "./op1/";
  ASSERT_EQ(core_->Users().AddUser(dots), 0);
  // This login takes the place of op1's from SetUp, so the export below runs for the operator
  // "..".
  ASSERT_EQ(core_->Users().Login("..", "pw"), 0);
  const fs::path backup = test::MakeTempDir("backup");
  EXPECT_EQ(core_->ExportConfigFiles((backup / "inner").string()), -1);
  EXPECT_FALSE(fs::exists(backup / "device.xml"));
  EXPECT_TRUE(fs::is_empty(backup));
}

TEST_F(ConfigFileSetTest, ImportReplacesTheSetAndKeepsTheLocalKey) {
  WriteOperatorSet();
  test::WriteFile(operator_ / "AlarmRecordPlan.xml", "<old/>\n");
  const fs::path source = test::MakeTempDir("set");
  test::WriteFile(source / "device.xml", "<Organization grade=\"7\"/>\n");
  test::WriteFile(source / "UserLogin.ini", "[General]\nx=2\n");
  fs::create_directories(source / "EMapImages");
  test::WriteFile(source / "EMapImages" / "yard.png", "yard");
  // Deliberately not a valid key. The import must still succeed, leave the program folder's key as
  // it was and not drop this file into op1/.
  test::WriteFile(source / "DeviceKey.dat", "not a key\n");
  ASSERT_TRUE(MakeKeyFile(program_));
  const std::string localKey = test::ReadFile(DeviceKeyFile(program_));

  EXPECT_EQ(core_->ImportConfigFiles(source.string() + "/"), 0);
  EXPECT_EQ(test::ReadFile(operator_ / "device.xml"), "<Organization grade=\"7\"/>\n");
  EXPECT_EQ(test::ReadFile(operator_ / "UserLogin.ini"), "[General]\nx=2\n");
  // Files of the set that the source lacks are gone; pictures only the operator had stay.
  EXPECT_FALSE(fs::exists(operator_ / "AlarmLink.xml"));
  EXPECT_FALSE(fs::exists(operator_ / "AlarmRecordPlan.xml"));
  EXPECT_EQ(test::ReadFile(operator_ / "EMapImages" / "yard.png"), "yard");
  EXPECT_TRUE(fs::exists(operator_ / "EMapImages" / "floor.png"));
  EXPECT_EQ(test::ReadFile(DeviceKeyFile(program_)), localKey);
  EXPECT_FALSE(fs::exists(operator_ / "DeviceKey.dat"));
  // A leading dot marks the import's temporary entries; none may remain at the top level of the
  // operator's folder.
  for (const auto& entry : fs::directory_iterator(operator_)) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << "scratch left: " << entry.path();
  }
}

TEST_F(ConfigFileSetTest, ImportChangesNothingUnlessTheWholeSetArrives) {
  WriteOperatorSet();
  const fs::path backup = test::MakeTempDir("backup");
  ASSERT_EQ(core_->ExportConfigFiles(backup.string()), 0);
  // Both files are remembered, because a half-done import could have replaced device.xml before
  // failing on AlarmLink.xml.
  const std::string device = test::ReadFile(operator_ / "device.xml");
  const std::string link = test::ReadFile(operator_ / "AlarmLink.xml");

  struct Case {
    const char* name;
    fs::path folder;
  };
  // A source whose second file cannot be copied: the copy fails half-way.
  const fs::path broken = test::MakeTempDir("broken");
  test::WriteFile(broken / "device.xml", "<Organization grade=\"9\"/>\n");
  test::WriteFile(broken / "AlarmLink.xml", "<AlarmLink><AlarmDevice id=\"1\"/></AlarmLink>\n");
  // Only the exact path inside broken fails, so device.xml with grade 9 can still be copied. The
  // lambda holds broken by reference and must be cleared while that variable is alive.
  CClientCore::SetFileSetCopyFault([&broken](const std::string& from) {
    return from == (broken / "AlarmLink.xml").string();
  });
  const Case cases[] = {
      {"the parent of the set", backup},
      {"a folder without the set", test::MakeTempDir("empty")},
      {"a copy that fails", broken},
  };
  for (const Case& c : cases) {
    // A folder that gives no complete set yields -2, while an empty path yields -1.
    EXPECT_EQ(core_->ImportConfigFiles(c.folder.string()), -2) << c.name;
    EXPECT_EQ(test::ReadFile(operator_ / "device.xml"), device) << c.name;
    EXPECT_EQ(test::ReadFile(operator_ / "AlarmLink.xml"), link) << c.name;
    for (const auto& entry : fs::directory_iterator(operator_)) {
      EXPECT_NE(entry.path().filename().string().front(), '.') << c.name << ": scratch left";
    }
  }
  CClientCore::SetFileSetCopyFault(nullptr);
  EXPECT_EQ(core_->ImportConfigFiles(""), -1);
  // The same folder imports once the fault is cleared, which shows that the earlier -2 came from
  // the failed copy and not from the folder's contents.
  EXPECT_EQ(core_->ImportConfigFiles(broken.string()), 0);
  EXPECT_EQ(test::ReadFile(operator_ / "device.xml"), "<Organization grade=\"9\"/>\n");
}

TEST_F(ConfigFileSetTest, ImportedDevicePasswordsMoveToTheLocalKey) {
  // The set's device file was sealed under another installation's key.
  const fs::path otherProgram = test::MakeTempDir("other");
  ASSERT_TRUE(MakeKeyFile(otherProgram.string() + "/"));
  const fs::path source = test::MakeTempDir("set");
  // The password stands here in clear text, so the test can search for it after the import. It
  // must be gone by then, with a value carrying the "$tavix$1$" marker in the file.
  test::WriteFile(source / "device.xml",
                  "<Organization grade=\"1\" MaxDeviceId=\"1001\">\n"
                  "  <Device id=\"1001\" title=\"Gate\" ip=\"127.0.0.1\" port=\"37777\" user=\"admin\""
                  " password=\"plain-pw\"/>\n</Organization>\n");
  fs::copy_file(DeviceKeyFile(otherProgram.string() + "/"), source / "DeviceKey.dat");
  ASSERT_EQ(core_->ImportConfigFiles(source.string()), 0);
  const std::string text = test::ReadFile(operator_ / "device.xml");
  EXPECT_EQ(text.find("plain-pw"), std::string::npos) << text;
  EXPECT_NE(text.find("$tavix$1$"), std::string::npos) << text;
}

TEST_F(ConfigFileSetTest, RemovingADeviceCleansEveryStoreOfTheOperator) {
  // Device 1005 with two channels and one alarm input; 1001 stays.
  test::WriteFile(operator_ / "AlarmLink.xml",
                  "<AlarmLink>\n"
                  "  <AlarmDevice id=\"10050000\"><MotionDetect resumeTask=\"0\" notice=\"0\" view=\"0\" popVideo=\"0\"/>"
                  "</AlarmDevice>\n"
                  "  <AlarmDevice id=\"10051000\"/>\n"
                  "  <AlarmDevice id=\"10010000\">\n"
                  "    <MotionDetect resumeTask=\"0\" notice=\"1\" view=\"0\" popVideo=\"0\">\n"
                  "      <Policy cameraId=\"10050000\" window=\"0\" prePoint=\"255\" action=\"0\" stay=\"10\"/>\n"
                  "      <Policy cameraId=\"10010000\" window=\"1\" prePoint=\"255\" action=\"0\" stay=\"10\"/>\n"
                  "      <Policy cameraId=\"10050000\" window=\"2\" prePoint=\"255\" action=\"1\" stay=\"10\"/>\n"
                  "      <Action cameraId=\"10050001\" action=\"3\" auto=\"1\" stay=\"20\"/>\n"
                  "    </MotionDetect>\n"
                  "  </AlarmDevice>\n"
                  "</AlarmLink>\n");
  fs::copy_file(fs::path(TAVIX_SOURCE_DIR) / "tests" / "config" / "fixtures" / "AlarmEnable.xml", operator_ / "AlarmEnable.xml");
  test::WriteFile(operator_ / "monitorscheme.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MonitorScheme>\n  <Tasks idCreator=\"1\">\n"
                  "    <Task id=\"1\" name=\"Gate\" windows=\"1\">\n      <Window wndNO=\"1\">\n"
                  "        <Channel id=\"10050001\" subStream=\"0\" timeSpan=\"10\" presetPos=\"-1\"/>\n"
                  "        <Channel id=\"10010000\" subStream=\"0\" timeSpan=\"10\" presetPos=\"-1\"/>\n"
                  "      </Window>\n    </Task>\n  </Tasks>\n</MonitorScheme>\n");
  DeviceInfo device;
  device.id = 1005;
  device.channelCount = 2;
  device.alarmInCount = 1;

  EXPECT_EQ(core_->RemoveDeviceEverywhere("op1", device), 0);
  // Loaded afresh from disk, so the check covers what was saved.
  CAlarmLinkConfig link;
  ASSERT_EQ(link.Load((operator_ / "AlarmLink.xml").string()), 0);
  EXPECT_EQ(link.FindDevice("10050000"), nullptr);
  EXPECT_EQ(link.FindDevice("10051000"), nullptr);
  const std::string linkText = test::ReadFile(operator_ / "AlarmLink.xml");
  // The shortened number matches both channels, 10050000 and 10050001, but not the alarm input
  // 10051000, which FindDevice covers above.
  EXPECT_EQ(linkText.find("1005000"), std::string::npos) << linkText;
  EXPECT_NE(linkText.find("cameraId=\"10010000\""), std::string::npos) << linkText;
  const std::string schemeText = test::ReadFile(operator_ / "monitorscheme.xml");
  EXPECT_EQ(schemeText.find("10050001"), std::string::npos) << schemeText;
  EXPECT_NE(schemeText.find("10010000"), std::string::npos) << schemeText;

  // The record schedule loses only the plans of the removed device.
  fs::copy_file(fs::path(TAVIX_SOURCE_DIR) / "tests" / "core" / "schedules" / "fixtures" /
                    "RecordPlan.xml",
                operator_ / "RecordPlan.xml");
  DeviceInfo gate;
  gate.id = 1001;
  EXPECT_EQ(core_->RemoveDeviceEverywhere("op1", gate), 0);
  CRecordScheme schedule;
  ASSERT_EQ(schedule.LoadFile((operator_ / "RecordPlan.xml").string()), 0);
  std::vector<RecordTaskInfo> plans;
  schedule.GetAllPlans(plans);
  // An empty list would let the loop below pass without checking a single plan.
  ASSERT_FALSE(plans.empty());
  for (const RecordTaskInfo& plan : plans) EXPECT_NE(plan.deviceId, 1001);

  // An operator the user table does not know changes nothing; the super user's stores are
  // the program folder's.
  test::WriteFile(operator_ / "AlarmLink.xml", linkText + "<!-- -->");
  device.id = 1001;
  // An unknown operator is not an error: the result is 0.
  EXPECT_EQ(core_->RemoveDeviceEverywhere("nobody", device), 0);
  EXPECT_EQ(test::ReadFile(operator_ / "AlarmLink.xml"), linkText + "<!-- -->");
  fs::copy_file(operator_ / "AlarmEnable.xml", fs::path(program_) / "AlarmEnable.xml");
  EXPECT_EQ(core_->RemoveDeviceEverywhere(config_->SUser_ID, device), 0);
  CAlarmEnableConfig enable;
  ASSERT_EQ(enable.Load(program_ + "AlarmEnable.xml"), 0);
  EXPECT_EQ(enable.FindDevice("1001"), nullptr);
  // This store is searched by the bare device number, unlike the eight-digit ids of the alarm link
  // store.
  EXPECT_NE(enable.FindDevice("1002"), nullptr);
}

}  // namespace
}  // namespace tavix
