// The shell's small parts: the wait after failed passwords, the rights of the logged-in
// operator, and the program folder prepared at start.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "app/CLoginThrottle.h"
#include "app/ProgramFolder.h"
#include "config/CClientConfig.h"
#include "config/CUserStore.h"
#include "config/OperatorRights.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;

// Time stands still for these tests until one of them advances the clock, so waits are checked to
// the millisecond without sleeping. The fixture installs its clock as the process-wide source and
// passes nullptr on destruction, before the member itself goes; otherwise the platform code would
// keep a pointer to a dead clock.
class ClockedTest : public ::testing::Test {
 protected:
  ClockedTest() { platform::SetClockSource(&clock); }
  ~ClockedTest() override { platform::SetClockSource(nullptr); }
  platform::ManualClock clock{5'000'000, 0};
};

using LoginThrottleTest = ClockedTest;

TEST_F(LoginThrottleTest, TheDelayStartsAtTheThirdFailureAndDoublesUpToThirtySeconds) {
  CLoginThrottle throttle;
  // Entry i belongs to failure i + 1. The third failure costs 1000 ms and the seventh 16000;
  // doubling again would give 32000, which is cut to 30000 and stays there.
  const int64_t delays[] = {0, 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
  for (size_t i = 0; i < std::size(delays); ++i) {
    SCOPED_TRACE(i + 1);
    throttle.Failed();
    EXPECT_EQ(throttle.Failures(), static_cast<int>(i + 1));
    EXPECT_EQ(throttle.DelayMs(), delays[i]);
    EXPECT_EQ(throttle.RemainingMs(), delays[i]);
    if (delays[i] > 0) {
      // Each wait is run down completely before the next failure. One millisecond before its end
      // the remainder is 1 ms, which still counts as a whole second.
      clock.Advance(delays[i] - 1);
      EXPECT_EQ(throttle.RemainingMs(), 1);
      EXPECT_EQ(throttle.RemainingSeconds(), 1);
      clock.Advance(1);
      EXPECT_EQ(throttle.RemainingMs(), 0);
      EXPECT_EQ(throttle.RemainingSeconds(), 0);
    }
  }
  // Success clears the count as well as the wait: the next two failures are free again and the
  // third starts at 1000 ms, not at the 30000 reached above.
  throttle.Succeeded();
  EXPECT_EQ(throttle.Failures(), 0);
  throttle.Failed();
  throttle.Failed();
  EXPECT_EQ(throttle.RemainingMs(), 0);
  throttle.Failed();
  EXPECT_EQ(throttle.RemainingMs(), 1000);
}

TEST_F(LoginThrottleTest, SecondsLeftRoundUp) {
  CLoginThrottle throttle;
  for (int i = 0; i < 5; ++i) throttle.Failed();  // 4 s
  struct Case {
    int64_t advance;
    // The advances add up. From 4000 ms the remainder goes 4000, 3999, 3000, 2999, 1000, 1, 0, so
    // the shown seconds are 4, 4, 3, 3, 1, 1, 0.
    int seconds;
  } cases[] = {{0, 4}, {1, 4}, {999, 3}, {1, 3}, {1999, 1}, {999, 1}, {1, 0}};
  for (const Case& c : cases) {
    clock.Advance(c.advance);
    EXPECT_EQ(throttle.RemainingSeconds(), c.seconds) << c.advance;
  }
}

class OperatorRightsTest : public ::testing::Test {
 protected:
  OperatorRightsTest() : config_(test::MakeProgramFolder()), users_(config_) {
    config_.SetSaveOnDestroy(false);
    users_.Load(config_.ProgramDir + "UserInfo.XML");
    UserInfo op;
    op.id = "op1";
    op.psw = "pw";
    // Rights are kept in the user record as the decimal text of the bit mask.
    op.rights = std::to_string(RIGHT_DEVICE_MANAGE | RIGHT_RECORD_PLAN_CONFIG);
    users_.AddUser(op);
    UserInfo wide = op;
    wide.id = "admin2";
    wide.rights = std::to_string(RIGHTS_ALL & ~RIGHT_DEVICE_REBOOT);
    users_.AddUser(wide);
    SetRightsSource(&users_, &config_);
  }
  // Runs before the members are destroyed, so the rights functions are not left pointing at a dead
  // store.
  ~OperatorRightsTest() override { SetRightsSource(nullptr, nullptr); }

  // Must stay declared before users_, which is built from it and has to be destroyed first.
  CClientConfig config_;
  CUserStore users_;
};

TEST_F(OperatorRightsTest, EachRightIsAnsweredForTheOperatorLoggedIn) {
  const long all[] = {RIGHT_DEVICE_MANAGE, RIGHT_SYSTEM_CONFIG, RIGHT_RECORD_PLAN_CONFIG, RIGHT_SCHEME_TASK_CONFIG,
                      RIGHT_DEVICE_CONFIG, RIGHT_PTZ_COMMAND, RIGHT_NVD, RIGHT_EMAP_CONFIG, RIGHT_DEVICE_REBOOT,
                      RIGHT_DECCARD_CONFIG, RIGHT_VORN, RIGHT_USER_CONFIG, RIGHT_ALARM_CONFIG,
                      RIGHT_ALARM_RECORD_CONFIG, RIGHT_EXTEND_SCREEN_MANAGE};
  long sum = 0;
  for (long r : all) sum |= r;
  // Proves that the list leaves out no bit of RIGHTS_ALL, so the loops below cover every right. A
  // right added to the mask but not to this list fails here.
  EXPECT_EQ(sum, RIGHTS_ALL);

  // Nobody logged in: no right.
  for (long r : all) EXPECT_FALSE(HasRight(r)) << r;
  EXPECT_FALSE(IsSuperUser());

  ASSERT_EQ(users_.Login("admin", "qelvo"), 0);
  for (long r : all) EXPECT_TRUE(HasRight(r)) << r;
  EXPECT_TRUE(IsSuperUser());

  ASSERT_EQ(users_.Login("op1", "pw"), 0);
  for (long r : all) {
    EXPECT_EQ(HasRight(r), r == RIGHT_DEVICE_MANAGE || r == RIGHT_RECORD_PLAN_CONFIG) << r;
  }
  EXPECT_FALSE(IsSuperUser());

  // Every ordinary right is not the super user: "User Manage" stays hidden.
  ASSERT_EQ(users_.Login("admin2", "pw"), 0);
  EXPECT_TRUE(HasRight(RIGHT_USER_CONFIG));
  EXPECT_FALSE(HasRight(RIGHT_DEVICE_REBOOT));
  EXPECT_FALSE(IsSuperUser());

  // A failed login leaves nobody with any right.
  EXPECT_EQ(users_.Login("op1", "wrong"), -1);
  for (long r : all) EXPECT_FALSE(HasRight(r)) << r;
  // The result tells the failures apart: -1 for a known id with a wrong password, -2 for an id
  // that is not found. Ids are case-sensitive, so "Admin" is not "admin".
  EXPECT_EQ(users_.Login("Admin", "qelvo"), -2);
  EXPECT_FALSE(IsSuperUser());
}

TEST_F(OperatorRightsTest, MasksOutsideTheRightsAreRefused) {
  ASSERT_EQ(users_.Login("admin", "qelvo"), 0);
  // The super user is logged in, so these refusals come from the mask alone: zero, a negative
  // value, a bit outside the set, and the full set with one stray bit added.
  for (long mask : {0L, -1L, 0x8000L, RIGHTS_ALL | 0x10000L}) EXPECT_FALSE(HasRight(mask)) << mask;
  EXPECT_TRUE(HasRight(RIGHTS_ALL));
  // The login in users_ still stands, but without a source the rights functions answer no.
  SetRightsSource(nullptr, nullptr);
  EXPECT_FALSE(HasRight(RIGHT_DEVICE_MANAGE));
  EXPECT_FALSE(IsSuperUser());
}

TEST(ProgramFolderTest, AFirstStartCreatesTheFolderAndSeedsOnlyTheSettings) {
  const fs::path resources = test::MakeTempDir("resources");
  ASSERT_TRUE(test::WriteFile(resources / "Tavix_Config.ini", "[Version_Info]\nVersion=9\n"));
  ASSERT_TRUE(test::WriteFile(resources / "Skin" / "English" / "English.lng", "[String]\n"));
  // A copy that took over the source's mode would be read-only; the 0600 check below catches that.
  ASSERT_EQ(::chmod((resources / "Tavix_Config.ini").c_str(), 0444), 0);
  // Neither "share" nor "tavix" exists yet, so the parent folder has to be made too.
  const fs::path program = test::MakeTempDir("data") / "share" / "tavix";
  std::string error;
  ASSERT_TRUE(PrepareProgramFolder(program.string() + "/", resources.string() + "/", error)) << error;
  struct stat info {};
  ASSERT_EQ(::stat(program.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(test::ReadFile(program / "Tavix_Config.ini"), "[Version_Info]\nVersion=9\n");
  ASSERT_EQ(::stat((program / "Tavix_Config.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);  // the operator's copy is writable
  EXPECT_FALSE(fs::exists(program / "Skin"));
  EXPECT_FALSE(fs::exists(program / "Tavix_Config.ini.seed"));

  // A later start keeps what the operator saved.
  ASSERT_TRUE(test::WriteFile(program / "Tavix_Config.ini", "[Version_Info]\nVersion=own\n"));
  // Both paths come without the trailing slash used in the first call; either form is accepted.
  ASSERT_TRUE(PrepareProgramFolder(program.string(), resources.string(), error)) << error;
  EXPECT_EQ(test::ReadFile(program / "Tavix_Config.ini"), "[Version_Info]\nVersion=own\n");
}

TEST(ProgramFolderTest, AFolderThatCannotBeMadeIsAnError) {
  const fs::path base = test::MakeTempDir("blocked");
  ASSERT_TRUE(test::WriteFile(base / "file", "keep"));
  std::string error;
  // A regular file stands where a parent folder is needed, so the folder cannot be created. The
  // message must name the path, and the file must keep its content.
  EXPECT_FALSE(PrepareProgramFolder((base / "file" / "tavix").string(), base.string(), error));
  EXPECT_NE(error.find("file/tavix"), std::string::npos) << error;
  EXPECT_EQ(test::ReadFile(base / "file"), "keep");
  EXPECT_FALSE(PrepareProgramFolder("", base.string(), error));
  EXPECT_FALSE(error.empty());
  // Without a shipped settings file the folder is still made.
  const fs::path empty = test::MakeTempDir("noresources");
  EXPECT_TRUE(PrepareProgramFolder((base / "p").string(), empty.string(), error)) << error;
  EXPECT_TRUE(fs::is_directory(base / "p"));
}

}  // namespace
}  // namespace tavix
