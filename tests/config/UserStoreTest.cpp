/*
 * Exercises CUserStore together with CClientConfig on a private copy of the "full" program folder.
 * The tests cover logging in and checking rights, the move from scrambled passwords to hashes,
 * login tokens, password changes, damaged or unreadable user files, and the round trip through
 * XML. Ordinary users live in the XML file, while the super user's password and token live in the
 * main settings file, so many tests read both files back from disk. A second config and store on
 * the same folder play the part of a later program run, which shows what was really saved and not
 * just held in memory.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "config/CClientConfig.h"
#include "config/CUserStore.h"
#include "config/PasswordHash.h"
#include "config/internal/XmlStoreIo.h"
#include "platform/Log.h"
#include "platform/ProfileIni.h"
#include "tests/config/XmlStoreTestSupport.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "tests/support/SealedText.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;

// The full fixture: the super user "admin" with the scrambled password "secret", "bob"
// ("bobpw", rights 5, folder ".\Operators\bob\") and "carol" twice (the later one counts:
// password "c", rights 4), all passwords in the older scrambled form.
class UserStoreTest : public ::testing::Test {
 protected:
  // Connects the two objects both ways: the store already refers to the config, and the config now
  // asks the store for a user's record. SetUserDataDir depends on this lookup.
  void SetUp() override {
    ASSERT_EQ(store_.Load(config_.UserInfoFile), 0);
    config_.SetUserLookup([this](const std::string& id) { return store_.FindUser(id); });
  }
  // Parses the file anew on each call, so it shows what is on disk and not what the store holds.
  // The first record with the id counts; a record without the attribute gives "" and a missing
  // record gives "?".
  std::string StoredPsw(const std::string& id) {
    tinyxml2::XMLDocument doc;
    doc.LoadFile(config_.UserInfoFile.c_str());
    for (auto* el = doc.RootElement()->FirstChildElement("user"); el; el = el->NextSiblingElement("user"))
      if (el->Attribute("id", id.c_str())) return el->Attribute("psw") ? el->Attribute("psw") : "";
    return "?";
  }

  // The order of these three members matters: the config is built from the folder path and the
  // store from the config.
  std::string program_ = test::CopyProgramFixture("full");
  CClientConfig config_{program_};
  CUserStore store_{config_};
};

TEST_F(UserStoreTest, LoginAndRightsOnATableOfUsers) {
  // Result 0 is a login, -1 a wrong password and -2 an unknown id. The masks are tried with
  // CheckRight after the attempt.
  struct Case {
    const char* id;
    const char* password;
    int result;
    std::vector<long> granted;
    std::vector<long> refused;
  };
  // A mask is granted when all its bits are in the user's rights. Bob's 5 is binary 101, so 4 and
  // 5 pass, while 6 (110) fails for want of bit 2. The super user has 0x7FFF, which leaves out
  // 0x8000. After a failed login even mask 0 is refused, so 0 tells whether anyone is logged in.
  // Ids and passwords are both case-sensitive.
  const std::vector<Case> cases = {
      {"admin", "secret", 0, {0, 1, 0x4000, 0x7FFF}, {0x8000}},
      {"admin", "qelvo", -1, {}, {0, 1}},
      {"admin", "", -1, {}, {0}},
      {"bob", "bobpw", 0, {0, 1, 4, 5}, {2, 6, 0x7FFF}},
      {"bob", "bobpw ", -1, {}, {0, 1}},
      {"bob", "BOBPW", -1, {}, {0}},
      {"BOB", "bobpw", -2, {}, {0}},
      {"Admin", "secret", -2, {}, {0}},
      {"nobody", "x", -2, {}, {0}},
      {"carol", "c", 0, {4}, {1}},
  };
  for (const Case& c : cases) {
    // A successful login first, so that a failing one must drop it.
    ASSERT_EQ(store_.Login("admin", "secret"), 0);
    EXPECT_EQ(store_.Login(c.id, c.password), c.result) << c.id << " / " << c.password;
    for (long mask : c.granted) EXPECT_EQ(store_.CheckRight(mask), 0) << c.id << " mask " << mask;
    for (long mask : c.refused) EXPECT_EQ(store_.CheckRight(mask), -1) << c.id << " mask " << mask;
    if (c.result == 0) {
      EXPECT_EQ(store_.CurrentUser().id, c.id);
      EXPECT_EQ(store_.CurrentUser().loggedIn, 1);
      EXPECT_TRUE(store_.CheckCurrentPassword(c.password));
    } else {
      EXPECT_EQ(store_.CurrentUser().id, "");
      EXPECT_FALSE(store_.CheckCurrentPassword(c.password));
    }
  }
  // An empty id is refused and changes nothing.
  ASSERT_EQ(store_.Login("bob", "bobpw"), 0);
  EXPECT_EQ(store_.Login("", "bobpw"), -1);
  EXPECT_EQ(store_.CurrentUser().id, "bob");
  EXPECT_EQ(store_.CurrentUser().rights, "5");
  EXPECT_EQ(store_.Login("admin", "secret"), 0);
  EXPECT_EQ(store_.CurrentUser().rights, "32767");
}

TEST_F(UserStoreTest, SuperUserNeedsNoFileAndItsOldPasswordBecomesAHash) {
  fs::remove(config_.UserInfoFile);
  // The empty path means the one given in SetUp. The missing file counts as an empty user table
  // and not as an error.
  ASSERT_EQ(store_.Load(""), 0);
  std::vector<UserInfo> users;
  store_.GetUsers("", users);
  EXPECT_TRUE(users.empty());
  ASSERT_EQ(store_.Login("admin", "secret"), 0);
  EXPECT_EQ(store_.CheckRight(0x7FFF), 0);
  const std::string stored =
      platform::GetPrivateProfileString("Version_Info", "SUser_PSW", "", 1024, program_ + "Tavix_Config.ini");
  // The login itself replaced the old form in the main settings file.
  EXPECT_TRUE(IsPasswordHash(stored)) << stored;
  // The second login is checked against the new hash, so it shows that the rewritten value still
  // fits the password.
  EXPECT_EQ(store_.Login("admin", "secret"), 0);
}

TEST_F(UserStoreTest, ScrambledPasswordIsAcceptedOnceAndRewrittenAsHash) {
  // Fixes the starting point: without it, the hash found below might have been in the fixture all
  // along.
  EXPECT_EQ(StoredPsw("bob"), "01010121011501360150");
  ASSERT_EQ(store_.Login("bob", "bobpw"), 0);
  const std::string hash = StoredPsw("bob");
  EXPECT_TRUE(IsPasswordHash(hash)) << hash;
  EXPECT_EQ(hash.rfind("$pbkdf2-sha256$1000$", 0), 0u);  // the configured cost
  // Every record was hashed by that save, and the file reads back.
  EXPECT_TRUE(IsPasswordHash(StoredPsw("carol")));
  CUserStore again(config_);
  ASSERT_EQ(again.Load(config_.UserInfoFile), 0);
  // After a reload the attribute lands in pswHash and psw stays empty, so the record holds no
  // clear password.
  EXPECT_EQ(again.FindUser("bob").psw, "");
  EXPECT_EQ(again.FindUser("bob").pswHash, hash);
  EXPECT_EQ(again.Login("bob", "bobpw"), 0);
  // The old stored text is not itself accepted as a password.
  EXPECT_EQ(again.Login("bob", "01010121011501360150"), -1);
  EXPECT_EQ(again.Login("carol", "c"), 0);
}

TEST_F(UserStoreTest, RememberedLoginGoesThroughTheToken) {
  ASSERT_EQ(store_.Login("bob", "bobpw"), 0);
  // RememberLogin works for the user who is logged in and returns the token in clear. The caller
  // must hand it to the config and save that, because the user file receives just its hash.
  const std::string token = store_.RememberLogin();
  ASSERT_EQ(token.size(), 64u);
  config_.Check = 1;
  config_.UserName = "bob";
  config_.LoginToken = token;
  config_.SaveRememberedLogin();

  // A later run: the login dialog offers the remembered operator and logs in by the token.
  CClientConfig later(program_);
  CUserStore laterStore(later);
  ASSERT_EQ(laterStore.Load(later.UserInfoFile), 0);
  EXPECT_EQ(later.Check, 1);
  EXPECT_EQ(later.UserName, "bob");
  EXPECT_EQ(laterStore.LoginWithToken(later.UserName, later.LoginToken), 0);
  EXPECT_EQ(laterStore.CheckRight(5), 0);
  // A wrong token also ends the login made just above, so the next check fails even for mask 0.
  EXPECT_EQ(laterStore.LoginWithToken("bob", MakeLoginToken()), -1);
  EXPECT_EQ(laterStore.CheckRight(0), -1);
  EXPECT_EQ(laterStore.LoginWithToken("bob", ""), -1);
  // The token belongs to one account: it is valid for bob and refused for carol.
  EXPECT_EQ(laterStore.LoginWithToken("carol", later.LoginToken), -1);
  EXPECT_EQ(laterStore.LoginWithToken("ghost", later.LoginToken), -2);

  // Neither settings file nor user store holds the password or the token in clear.
  const std::string mainText = test::ReadFile(program_ + "Tavix_Config.ini");
  const std::string users = test::ReadFile(later.UserInfoFile);
  EXPECT_EQ(test::WithoutSealedValues(mainText).find("bobpw"), std::string::npos) << mainText;
  EXPECT_EQ(mainText.find("01010121011501360150"), std::string::npos);
  EXPECT_EQ(users.find(token), std::string::npos);
  // HashLoginToken gives the same text each time for the same token, so the stored form can be
  // computed here and searched for. A password hash, with its random salt, could not be found this
  // way.
  EXPECT_NE(users.find(HashLoginToken(token)), std::string::npos);

  // Forgetting is done on the store's side, so a token still kept in some settings file becomes
  // useless.
  laterStore.ForgetLogin("bob");
  EXPECT_EQ(laterStore.LoginWithToken("bob", token), -1);
}

TEST_F(UserStoreTest, SuperUserTokenIsStoredInTheMainFile) {
  ASSERT_EQ(store_.Login("admin", "secret"), 0);
  const std::string token = store_.RememberLogin();
  ASSERT_FALSE(token.empty());
  CClientConfig later(program_);
  CUserStore laterStore(later);
  // This store has loaded no user file, so the super user's token must come from the main settings
  // file through the config.
  EXPECT_EQ(laterStore.LoginWithToken("admin", token), 0);
  EXPECT_EQ(laterStore.CheckRight(0x7FFF), 0);
  EXPECT_EQ(test::ReadFile(program_ + "Tavix_Config.ini").find(token), std::string::npos);
}

TEST_F(UserStoreTest, ChangePassword) {
  ASSERT_EQ(store_.Login("bob", "bobpw"), 0);
  // A wrong old password changes neither the account nor the current login, as the next check
  // shows.
  EXPECT_EQ(store_.ChangePassword("bob", "wrong", "new"), -1);
  EXPECT_TRUE(store_.CheckCurrentPassword("bobpw"));
  EXPECT_TRUE(IsPasswordHash(StoredPsw("bob")));  // the file is rewritten anyway
  EXPECT_EQ(store_.ChangePassword("ghost", "x", "y"), -2);
  EXPECT_EQ(store_.ChangePassword("bob", "bobpw", "n3w"), 0);
  // Bob is still logged in, and his current password follows the change without a new login.
  EXPECT_TRUE(store_.CheckCurrentPassword("n3w"));
  EXPECT_FALSE(store_.CheckCurrentPassword("bobpw"));
  EXPECT_EQ(store_.Login("bob", "bobpw"), -1);
  EXPECT_EQ(store_.Login("bob", "n3w"), 0);

  EXPECT_EQ(store_.ChangePassword("admin", "nope", "x"), -1);
  EXPECT_EQ(store_.ChangePassword("admin", "secret", "root2"), 0);
  // A new config reads the main settings file again, so this login shows that the super user's new
  // password reached the disk.
  CClientConfig later(program_);
  CUserStore laterStore(later);
  EXPECT_EQ(laterStore.Login("admin", "root2"), 0);
}

TEST_F(UserStoreTest, UnparsableStoreIsSetAside) {
  const std::string path = config_.UserInfoFile;
  // The tag is cut off in the middle, so the file can be read but not parsed. That case is kept
  // apart from a read error, which the next test covers.
  test::WriteFile(path, "<Organization><user id=\"x\"");
  EXPECT_EQ(store_.Load(path), -1);
  std::vector<UserInfo> users;
  store_.GetUsers("", users);
  EXPECT_TRUE(users.empty());
  EXPECT_FALSE(fs::exists(path));
  std::vector<fs::path> setAside;
  // The name is matched by its beginning, which leaves open what follows ".bad".
  for (const auto& entry : fs::directory_iterator(program_))
    if (entry.path().filename().string().rfind("UserInfo.XML.bad", 0) == 0) setAside.push_back(entry.path());
  ASSERT_EQ(setAside.size(), 1u);
  EXPECT_EQ(test::ReadFile(setAside[0]), "<Organization><user id=\"x\"");
  // A later save writes a new file and leaves the set-aside copy alone.
  UserInfo dan;
  dan.psw = "d";
  store_.AddUser("dan", dan);
  // The failed load still left the store its path, so an empty argument works here.
  EXPECT_EQ(store_.Save(""), 0);
  EXPECT_EQ(test::ReadFile(setAside[0]), "<Organization><user id=\"x\"");
}

TEST_F(UserStoreTest, UnreadableStoreIsNeverWrittenOver) {
  const std::string path = config_.UserInfoFile;
  const std::string before = test::ReadFile(path);
  auto previous = platform::SetLogSink([](platform::LogLevel, const std::string&) {});
  {
    // Reads of the file fail with EIO until the end of this block. The content on disk stays good,
    // so setting the file aside or replacing it would lose real accounts.
    test::ScopedReadFault fault(path, EIO);
    EXPECT_EQ(store_.Load(path), -1);
    std::vector<UserInfo> users;
    store_.GetUsers("", users);
    EXPECT_TRUE(users.empty());
    // An account added now must not replace the ones the file holds.
    UserInfo dan;
    dan.psw = "d";
    ASSERT_EQ(store_.AddUser("dan", dan), 0);
    // The store remembers that its last load failed to read the file and refuses to save, although
    // dan is in its table.
    EXPECT_EQ(store_.Save(""), kXmlLoadFailed);
  }
  platform::SetLogSink(previous);
  EXPECT_EQ(test::ReadFile(path), before);
  // A load that succeeds lifts the refusal: the old accounts are back and the last save goes
  // through.
  ASSERT_EQ(store_.Load(path), 0);
  EXPECT_EQ(store_.Login("bob", "bobpw"), 0);
  EXPECT_EQ(store_.Save(""), 0);
}

TEST_F(UserStoreTest, EveryTruncationOfTheFileLoadsOrIsSetAside) {
  const std::string text = test::ReadFile(test::ProgramFixture("full") / "UserInfo.XML");
  const fs::path folder = test::MakeTempDir("truncated");
  // Runs from the empty file to the complete one, both included.
  for (size_t length = 0; length <= text.size(); ++length) {
    const std::string path = (folder / ("UserInfo-" + std::to_string(length) + ".XML")).string();
    test::WriteFile(path, text.substr(0, length));
    // A new store for each length, so that no users or load state carry over from the previous
    // cut.
    CUserStore store(config_);
    const int result = store.Load(path);
    std::vector<UserInfo> users;
    store.GetUsers("", users);
    if (result == -1) {
      EXPECT_TRUE(users.empty()) << length;
      EXPECT_FALSE(fs::exists(path)) << length;  // set aside
    } else {
      EXPECT_EQ(result, 0) << length;
      // The complete file has three records but just two users, because carol's two records merge
      // into one.
      EXPECT_LE(users.size(), 2u) << length;
    }
  }
  EXPECT_EQ(store_.Login("bob", "bobpw"), 0);
}

TEST_F(UserStoreTest, TableOperationsAndRoundTrip) {
  std::vector<UserInfo> users;
  store_.GetUsers("", users);
  // The super user is not part of this table.
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0].id, "bob");
  EXPECT_EQ(users[1].id, "carol");
  EXPECT_EQ(users[1].name, "Carol Second");  // the later of two records
  EXPECT_EQ(users[0].birthday, "1990-05-06");
  EXPECT_EQ(users[1].sex, "male");            // missing attribute: the default
  EXPECT_EQ(users[1].birthday, "2000-01-01");

  UserInfo anna;
  anna.name = "Änna Ünicode";
  anna.psw = "pw";
  anna.rights = "3";
  EXPECT_EQ(store_.AddUser("anna", anna), 0);
  UserInfo other = anna;
  other.name = "Someone else";
  store_.AddUser("anna", other);  // an existing id is left unchanged
  EXPECT_EQ(store_.FindUser("anna").name, "Änna Ünicode");
  EXPECT_EQ(store_.FindUser("").id, "");
  EXPECT_EQ(store_.FindUser("ghost").id, "");
  ASSERT_EQ(store_.Save(""), 0);

  CUserStore again(config_);
  ASSERT_EQ(again.Load(config_.UserInfoFile), 0);
  std::vector<UserInfo> reread;
  again.GetUsers("", reread);
  ASSERT_EQ(reread.size(), 3u);
  // Anna was added last but comes first after the reload, ahead of bob.
  EXPECT_EQ(reread[0].id, "anna");
  EXPECT_EQ(reread[0].name, "Änna Ünicode");
  EXPECT_EQ(again.Login("anna", "pw"), 0);
  EXPECT_EQ(again.CheckRight(3), 0);
  const std::string text = test::ReadFile(config_.UserInfoFile);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u) << text;
  // The salt makes the hash differ from run to run, so the record is checked in two pieces, one up
  // to the start of the hash and one from its closing quote on.
  EXPECT_NE(text.find("<user id=\"anna\" psw=\"$pbkdf2-sha256$"), std::string::npos);
  EXPECT_NE(text.find("\" name=\"Änna Ünicode\" sex=\"male\" birthday=\"2000-01-01\" role=\"\" information=\"\" "
                      "systemdir=\"\" rights=\"3\"/>"),
            std::string::npos)
      << text;

  CUserStore noPath(config_);
  // With no path from an earlier load, an empty argument is an error, and the two calls report it
  // differently: -2 for saving, -1 for loading.
  EXPECT_EQ(noPath.Save(""), -2);
  EXPECT_EQ(noPath.Load(""), -1);
}

TEST_F(UserStoreTest, LoginMovesTheDataFolderThroughTheLookup) {
  ASSERT_EQ(store_.Login("bob", "bobpw"), 0);
  // The config gets only the id and finds the folder through the lookup from SetUp. Bob's record
  // holds ".\Operators\bob\", which becomes a path below the program folder with forward slashes.
  config_.SetUserDataDir(store_.CurrentUser().id);
  EXPECT_EQ(config_.UserDataDir, program_ + "Operators/bob/");
  EXPECT_EQ(config_.RecordTime, 10);
  config_.SetUserDataDir("carol");  // no folder: stays
  EXPECT_EQ(config_.UserDataDir, program_ + "Operators/bob/");
}

}  // namespace
}  // namespace tavix
