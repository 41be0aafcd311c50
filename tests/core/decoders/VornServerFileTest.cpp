// "VORN.xml": reading order and limits, wall-output names, sealed and clear passwords, and
// saves that never lose a list or write over a file that did not load.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/decoders/CVornServerMgr.h"
#include "platform/AtomicFile.h"
#include "platform/SealedPassword.h"
#include "platform/SecretBox.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/SealedText.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;

// The fixture's files have a space before the closing ?>, while the manager's own declaration,
// compared in full in the empty-list test, has none.
constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n";

// extra goes in as raw attribute text and title is not escaped, so callers pass text that is
// already valid XML. The id also gives the address: 1005 % 250 is 5, so server 1005 gets
// 127.0.0.5.
std::string Server(int id, const std::string& title, const std::string& extra = "") {
  return "<VORN id=\"" + std::to_string(id) + "\" ip=\"127.0.0." + std::to_string(id % 250) + "\" title=\"" + title +
         "\" user=\"op\" port=\"4000\" DisplayCount=\"0\" " + extra + "/>\n";
}

// The file is a run of top-level elements after its declaration: xmllint reads it inside a
// root of its own.
bool XmllintAccepts(const fs::path& file) {
  const std::string text = test::ReadFile(file);
  // The prefix ends before the closing ?>, so it accepts both the spacing of kHead and the one the
  // manager writes.
  if (text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"", 0) != 0) return false;
  const size_t end = text.find("?>");
  const fs::path wrapped = test::MakeTempDir("xmllint") / "wrapped.xml";
  // end + 2 skips the ?> itself. The declaration has to go because XML allows it only at the very
  // start of a document, and with no servers at all the wrapper still gives xmllint an element to
  // read.
  if (!test::WriteFile(wrapped, "<List>" + text.substr(end + 2) + "</List>\n")) return false;
  // Only an exit status of 0 counts, so a machine without xmllint fails the check rather than
  // passing it unnoticed.
  return std::system(("xmllint --noout '" + wrapped.string() + "' 2>&1").c_str()) == 0;
}

// The mask drops the file type bits, so a regular file can be compared with 0600 directly. When
// stat fails the result is -1, which equals no mode.
int FileMode(const fs::path& file) {
  struct stat info {};
  return stat(file.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

// Each test has a fresh folder that serves the manager as program folder and data folder alike.
// Write puts a list there, Load reads it, and the checks look either at the manager's records or
// at the text on disk. Tests that need to know what was really saved read the file again with a
// second manager, since the first would only show what it still holds in memory.
class VornServerFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::MakeTempDir("vorn");
    file_ = folder_ / "VORN.xml";
    mgr_.SetProgramFolder(folder_.string() + "/");
    mgr_.SetDataFolder(folder_.string() + "/");
  }
  // A failed ASSERT leaves only the function it stands in, here Write: the calling test goes on
  // and fails at its Load.
  void Write(const std::string& body) { ASSERT_TRUE(test::WriteFile(file_, kHead + body)); }
  // The ids stay in the order GetServers gives them, so that the tests can check the sorting as
  // well as the content.
  std::vector<int> Ids() {
    std::vector<VornServerInfo> all;
    mgr_.GetServers(all);
    std::vector<int> ids;
    for (const VornServerInfo& s : all) ids.push_back(s.id);
    return ids;
  }
  // The key is taken from the folder the manager also has as its program folder, so values a test
  // seals with it can be opened by Load. The file is created on first use and read after that, so
  // the order of the two does not matter.
  platform::SecretKey Key() {
    platform::SecretKey key;
    EXPECT_TRUE(platform::LoadOrCreateSecretKeyFile(platform::DeviceKeyFilePath(folder_.string() + "/"), key));
    return key;
  }

  fs::path folder_, file_;
  CVornServerMgr mgr_;
};

TEST_F(VornServerFileTest, ServersAreListedByIdAndNewIdsFollowTheHighest) {
  Write(Server(1001, "A") + Server(1005, "B") + Server(1003, "C"));
  ASSERT_EQ(mgr_.Load(file_.string()), 0);
  EXPECT_EQ(Ids(), (std::vector<int>{1001, 1003, 1005}));
  // GetNextId gives the highest id in use, not a free one: callers add 1, which makes 1006 here.
  EXPECT_EQ(mgr_.GetNextId(), 1005);
  VornServerInfo added;
  added.id = mgr_.GetNextId() + 1;
  EXPECT_EQ(mgr_.AddServer(added), 0);
  EXPECT_EQ(mgr_.GetServer(1006).id, 1006);
  // Deleting the highest lowers it by one: the next server takes its id again.
  EXPECT_EQ(mgr_.DeleteServer(1006), 0);
  EXPECT_EQ(mgr_.DeleteServer(1005), 0);
  // GetNextId is now 1004 although the highest id left is 1003: each delete of the highest counts
  // down by one, and the list is not searched for a new maximum.
  EXPECT_EQ(mgr_.GetNextId() + 1, 1005);
  EXPECT_EQ(mgr_.DeleteServer(1005), -1);
  EXPECT_EQ(mgr_.GetServer(1003).port, 4000);
  EXPECT_STREQ(mgr_.GetServer(1003).type, "VORN");
}

TEST_F(VornServerFileTest, ChannelNumbersOutsideTheOutputsAreSkipped) {
  // With three outputs the numbers 0, 4, x and -2 name none of them. "third" goes to output 3, the
  // channel without a number to output 1 and "second" to output 2; that makes three names, so the
  // valid number 1 of "late" comes too late.
  Write("<VORN id=\"1001\" title=\"Wall\" ip=\"127.0.0.1\" DisplayCount=\"3\">"
        "<Channel num=\"0\" title=\"zero\"/><Channel num=\"4\" title=\"four\"/><Channel num=\"x\" title=\"bad\"/>"
        "<Channel num=\"-2\" title=\"neg\"/><Channel num=\"3\" title=\"third\"/><Channel title=\"first\"/>"
        "<Channel num=\"2\" title=\"second\"/><Channel num=\"1\" title=\"late\"/></VORN>\n"
        "<VORN id=\"1002\" title=\"Big\" ip=\"127.0.0.2\" DisplayCount=\"17\"><Channel num=\"1\" title=\"no\"/></VORN>\n");
  ASSERT_EQ(mgr_.Load(file_.string()), 0);
  const VornServerInfo wall = mgr_.GetServer(1001);
  EXPECT_STREQ(wall.displayNames[0], "first");
  EXPECT_STREQ(wall.displayNames[1], "second");
  EXPECT_STREQ(wall.displayNames[2], "third");  // three names taken: "late" is not read
  // The count itself is kept as read and not cut down to 16.
  EXPECT_EQ(mgr_.GetServer(1002).displayCount, 17);
  EXPECT_STREQ(mgr_.GetServer(1002).displayNames[0], "");  // outside 1 to 16 no names are read
}

TEST_F(VornServerFileTest, OverTheLimitOnlyTheFirstAreListedAndASaveKeepsTheRest) {
  std::string body;
  // The ids run from 1100 down to 1041. Cutting in document order leaves 1051 to 1100; sorting
  // before the cut would leave 1041 to 1090, so the checks on both ends tell the two apart.
  for (int i = 0; i < 60; ++i) body += Server(1100 - i, "S" + std::to_string(i));  // descending ids
  Write(body);
  ASSERT_EQ(mgr_.Load(file_.string()), 0);
  const std::vector<int> ids = Ids();
  ASSERT_EQ(ids.size(), 50u);
  EXPECT_EQ(ids.front(), 1051);  // the first 50 in document order
  EXPECT_EQ(ids.back(), 1100);
  EXPECT_EQ(mgr_.IsFull(), 1);
  VornServerInfo extra;
  extra.id = 2000;
  // The result is 0 even though nothing was added, so only a lookup shows the refusal: an id that
  // is not in the list gives a record with id 0.
  EXPECT_EQ(mgr_.AddServer(extra), 0);
  EXPECT_EQ(mgr_.GetServer(2000).id, 0) << "a full list adds nothing";

  // An empty path means the file that was loaded last.
  ASSERT_EQ(mgr_.Save(""), 0);
  EXPECT_TRUE(XmllintAccepts(file_));
  CVornServerMgr reread;
  reread.SetProgramFolder(folder_.string() + "/");
  // Without the higher limit this manager would also stop at 50, and the ten extra servers could
  // not be seen.
  reread.SetLimit(100);
  ASSERT_EQ(reread.Load(file_.string()), 0);
  std::vector<VornServerInfo> all;
  reread.GetServers(all);
  EXPECT_EQ(all.size(), 60u) << "the ten over the limit are written back as read";
}

TEST_F(VornServerFileTest, ClearPasswordsAreReadAndTheFileRewrittenSealed) {
  const platform::SecretKey key = Key();
  std::string sealed;
  ASSERT_TRUE(platform::SealPassword(key, "s3cret", 1002, sealed));
  std::string moved;  // sealed for another id: does not open here
  ASSERT_TRUE(platform::SealPassword(key, "other", 1009, moved));
  Write(Server(1001, "Clear", "password=\"plain1\"") + Server(1002, "Sealed", "password=\"" + sealed + "\"") +
        Server(1003, "Moved", "password=\"" + moved + "\""));
  ASSERT_EQ(mgr_.Load(file_.string()), 0);
  EXPECT_STREQ(mgr_.GetServer(1001).password, "plain1");
  EXPECT_STREQ(mgr_.GetServer(1002).password, "s3cret");
  EXPECT_STREQ(mgr_.GetServer(1003).password, "");

  // No Save was called before this: the load itself rewrote the file because it found a clear
  // password.
  const std::string text = test::ReadFile(file_);
  EXPECT_EQ(test::WithoutSealedValues(text).find("plain1"), std::string::npos) << "the clear value is rewritten sealed at once";
  // Server 1003 has an empty password in memory. Writing that back would destroy a value that the
  // right key could still open, so the sealed text has to stay in the file unchanged.
  EXPECT_NE(text.find(moved), std::string::npos) << "a value no key opens is kept for its key";
  EXPECT_EQ(FileMode(file_), 0600);
  EXPECT_TRUE(XmllintAccepts(file_));
  CVornServerMgr reread;
  reread.SetProgramFolder(folder_.string() + "/");
  ASSERT_EQ(reread.Load(file_.string()), 0);
  EXPECT_STREQ(reread.GetServer(1001).password, "plain1");
}

TEST_F(VornServerFileTest, SavedFileRoundTripsEveryField) {
  VornServerInfo s;
  s.id = 1001;
  // The title and the description hold the characters XML has to escape in an attribute: written
  // raw, & and < or the inner quotes would make the file unreadable.
  std::strcpy(s.title, "Wall & <Hall>");
  std::strcpy(s.ip, "127.0.0.1");
  std::strcpy(s.user, "op");
  std::strcpy(s.password, "pw");
  std::strcpy(s.desc, "first \"floor\"");
  std::strcpy(s.manufacturer, "Manufacturer1");
  s.port = 4100;
  s.displayCount = 2;
  std::strcpy(s.displayNames[0], "Left");
  std::strcpy(s.displayNames[1], "Right");
  ASSERT_EQ(mgr_.AddServer(s), 0);
  ASSERT_EQ(mgr_.Save(file_.string()), 0);
  EXPECT_TRUE(XmllintAccepts(file_));
  // The quotes are part of the search, so the two letters inside some longer text do not count as
  // the clear password.
  EXPECT_EQ(test::ReadFile(file_).find("\"pw\""), std::string::npos);

  CVornServerMgr reread;
  reread.SetProgramFolder(folder_.string() + "/");
  ASSERT_EQ(reread.Load(file_.string()), 0);
  const VornServerInfo r = reread.GetServer(1001);
  EXPECT_STREQ(r.title, s.title);
  EXPECT_STREQ(r.desc, s.desc);
  EXPECT_STREQ(r.user, "op");
  EXPECT_STREQ(r.password, "pw");
  EXPECT_STREQ(r.manufacturer, "Manufacturer1");
  EXPECT_EQ(r.port, 4100);
  EXPECT_EQ(r.displayCount, 2);
  EXPECT_STREQ(r.displayNames[1], "Right");
}

TEST_F(VornServerFileTest, AnEmptyListWritesOnlyTheDeclaration) {
  ASSERT_EQ(mgr_.Save(file_.string()), 0);
  EXPECT_EQ(test::ReadFile(file_), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
  EXPECT_TRUE(XmllintAccepts(file_));
  // A new manager has loaded nothing, so an empty path has no file to stand for. Save has a code
  // of its own for this, different from a refused or failed write.
  EXPECT_EQ(CVornServerMgr().Save(""), CVornServerMgr::kSaveNoPath);
  EXPECT_EQ(CVornServerMgr().Load(""), -1);
}

TEST_F(VornServerFileTest, AFileThatDoesNotLoadIsNeverSavedOver) {
  struct Case {
    const char* what;
    std::string body;
  } cases[] = {
      {"broken XML", "<VORN id=\"1001\" title=\"A\""},
      {"a folder in its place", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all takes a file, a folder or a missing path, so each case starts clean whatever the
    // one before left. The manager is not renewed and carries its state over.
    fs::remove_all(file_);
    if (c.body.empty()) {
      fs::create_directory(file_);
    } else {
      Write(c.body);
    }
    const std::string before = c.body.empty() ? "" : test::ReadFile(file_);
    EXPECT_EQ(mgr_.Load(file_.string()), -1);
    EXPECT_TRUE(Ids().empty());
    EXPECT_TRUE(mgr_.LoadFailed());
    // The failed load left the list empty. Saving it to the same path would replace the user's
    // servers with nothing, so the manager remembers the failure and refuses.
    EXPECT_EQ(mgr_.Save(""), CVornServerMgr::kSaveRefused);
    if (!c.body.empty()) {
      EXPECT_EQ(test::ReadFile(file_), before);
    }
    // Another file may still be written.
    EXPECT_EQ(mgr_.Save((folder_ / "copy.xml").string()), 0);
  }
}

TEST_F(VornServerFileTest, AFailedWriteIsReportedAndLeavesTheOldFile) {
  Write(Server(1001, "Old"));
  ASSERT_EQ(mgr_.Load(file_.string()), 0);
  VornServerInfo s = mgr_.GetServer(1001);
  std::strcpy(s.title, "New");
  ASSERT_EQ(mgr_.UpdateServer(1001, s), 0);
  const std::string before = test::ReadFile(file_);
  // The hook is asked at each step and answers with an errno value, 0 letting the step go on.
  // Failing only the rename lets the steps before it run, so the new text exists but has not yet
  // taken the old file's place.
  platform::SetAtomicWriteHookForTesting([](platform::AtomicWriteStep step, int, const std::string&) {
    return step == platform::AtomicWriteStep::Rename ? ENOSPC : 0;
  });
  EXPECT_EQ(mgr_.Save(""), CVornServerMgr::kSaveFailed);
  // The hook belongs to the whole process: left in place, it would make the saves of later tests
  // fail too.
  platform::SetAtomicWriteHookForTesting({});
  EXPECT_EQ(test::ReadFile(file_), before);
}

TEST_F(VornServerFileTest, RelativePathsLieInTheDataFolder) {
  ASSERT_EQ(mgr_.Save(".\\VORN.xml"), 0);
  EXPECT_TRUE(fs::exists(file_));
  // The file holds only the declaration, since the list was empty when saved. That counts as a
  // loaded empty list, not as a failure, and both spellings of the path lead to the same file.
  ASSERT_EQ(mgr_.Load("./VORN.xml"), 0);
  EXPECT_FALSE(mgr_.LoadFailed());
}

}  // namespace
}  // namespace tavix
