/*
 * Runs the XML stores through the same file handling checks: files that are broken, missing, empty
 * or unreadable, saves that fail at a chosen step, permissions, path resolution and number
 * parsing. AllStores wraps each store in a pair of load and save functions with its expected
 * failure codes, so one loop can cover them all. Faults come from process-wide hooks, which a test
 * must clear before it ends, and QuietLog collects the warnings that are counted. A replacement
 * umask counts calls, to show that a save leaves the process mask alone.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include <cerrno>
#include <optional>

#include "config/CAlarmEnableConfig.h"
#include "config/CAlarmGlobalConfig.h"
#include "config/CAlarmLinkConfig.h"
#include "config/CAlarmRecordPlanStore.h"
#include "config/CMonitorSchemeStore.h"
#include "config/CMonitorStateFile.h"
#include "config/CVdcOutputConfig.h"
#include "config/internal/XmlStoreIo.h"
#include "platform/Log.h"
#include "tests/config/XmlStoreTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/QuietLog.h"
#include "ui/base/FileUtils.h"

namespace {
// Atomic because umask may be called from any thread of the process.
std::atomic<int> g_umaskCalls{0};
}  // namespace

// Counts every umask call of the process (the stores' code binds to this definition).
extern "C" __attribute__((visibility("default"))) mode_t umask(mode_t mask) noexcept {
  g_umaskCalls.fetch_add(1);
  using Real = mode_t (*)(mode_t);
  // RTLD_NEXT finds the next definition after this one, the C library's. Calling umask by name
  // here would recurse without end. The static keeps the result, so the lookup happens once.
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "umask"));
  return real(mask);
}

namespace tavix {
namespace {

using test::CountFilesContaining;
using test::MakeTempDir;
using test::ReadFile;
using test::WriteFile;

// Each store's load of a file, and its save, as the tests below use them.
struct StoreUnderTest {
  // Appears in failure messages, but is also compared with "monitorscheme" to choose an expected
  // result, so renaming that entry changes a test.
  const char* name;
  int parseFailure;  // the load result for an unparsable file
  int readFailure;   // the load result for a file that is there but cannot be read
  std::function<int(const std::string&)> load;
  std::function<int(const std::string&)> save;
};

// Makes new stores on each call, so a refusal to save left by one test or loop cannot reach the
// next. Both functions of an entry capture the same shared pointer: they act on one object, which
// lives as long as the entry does.
std::vector<StoreUnderTest> AllStores() {
  auto enable = std::make_shared<CAlarmEnableConfig>();
  auto global = std::make_shared<CAlarmGlobalConfig>();
  auto link = std::make_shared<CAlarmLinkConfig>();
  auto plans = std::make_shared<CAlarmRecordPlanStore>();
  auto state = std::make_shared<CMonitorStateFile>();
  auto vdc = std::make_shared<CVdcOutputConfig>();
  auto scheme = std::make_shared<CMonitorSchemeStore>();
  return {
      {"AlarmEnable", -102, -102, [=](const std::string& p) { return enable->Load(p); },
       [=](const std::string& p) { return enable->Save(p); }},
      {"AlarmGlobal", -102, -102, [=](const std::string& p) { return global->Load(p); },
       [=](const std::string& p) { return global->Save(p); }},
      {"AlarmLink", -102, -102, [=](const std::string& p) { return link->Load(p); },
       [=](const std::string& p) { return link->Save(p); }},
      {"AlarmRecordPlan", -1, -1, [=](const std::string& p) { return plans->Load(p); },
       [=](const std::string& p) { return plans->Save(p); }},
      {"LastMonitor", -1, -1, [=](const std::string& p) { return state->Load(p); },
       [=](const std::string& p) { return state->Save(p); }},
      {"VDCConfig", -1, -1, [=](const std::string& p) { return vdc->Load(p); },
       [=](const std::string& p) { return vdc->Save(p); }},
      {"monitorscheme", -1, -1, [=](const std::string& p) { return scheme->Load(p); },
       [=](const std::string& p) { return scheme->Save(p); }},
  };
}

using tavix::test::QuietLog;

TEST(XmlStoreIo, UnparsableFileIsSetAsideAndNeverOverwritten) {
  for (const StoreUnderTest& store : AllStores()) {
    auto folder = MakeTempDir("aside");
    auto path = folder / "store.xml";
    // The elements are never closed, so the parser rejects the text.
    const std::string broken = "<?xml version=\"1.0\"?><Root><Unclosed attr=\"1\">";
    WriteFile(path, broken);
    QuietLog log;
    EXPECT_EQ(store.load(path.string()), store.parseFailure) << store.name;
    EXPECT_FALSE(std::filesystem::exists(path)) << store.name;
    ASSERT_EQ(CountFilesContaining(folder, "store.xml.bad-"), 1) << store.name;
    ASSERT_EQ(log.warnings.size(), 1u) << store.name;
    EXPECT_NE(log.warnings[0].find("store.xml.bad-"), std::string::npos) << store.name;

    // After a parse failure saving is allowed, since the bad file has been moved away and nothing
    // is overwritten. After a read failure the same call is refused, as a later test shows.
    EXPECT_EQ(store.save(path.string()), 0) << store.name;
    EXPECT_TRUE(std::filesystem::exists(path)) << store.name;
    // A second bad file within the same second gets a name of its own.
    const std::string saved = ReadFile(path);
    WriteFile(path, broken);
    EXPECT_EQ(store.load(path.string()), store.parseFailure) << store.name;
    EXPECT_EQ(CountFilesContaining(folder, "store.xml.bad-"), 2) << store.name;
    WriteFile(path, saved);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      // The path itself holds the saved text again; the other files are the two set aside, and
      // both must keep the broken bytes exactly.
      if (entry.path() != path) {
        EXPECT_EQ(ReadFile(entry.path()), broken) << store.name;
      }
    }
  }
}

TEST(XmlStoreIo, MissingAndEmptyFilesAreLeftAlone) {
  for (const StoreUnderTest& store : AllStores()) {
    auto folder = MakeTempDir("empty");
    auto path = folder / "store.xml";
    QuietLog log;
    // The first load finds no file and the second finds one of zero bytes. Neither counts as
    // broken, so there is no warning and no renamed copy.
    store.load(path.string());
    WriteFile(path, "");
    store.load(path.string());
    EXPECT_TRUE(std::filesystem::exists(path)) << store.name;
    EXPECT_EQ(CountFilesContaining(folder, ".bad-"), 0) << store.name;
    EXPECT_TRUE(log.warnings.empty()) << store.name;
  }
}

// Something at the path that cannot be read fails the load (unlike a missing file) and is
// never saved over, to any path, until a load reads a file again.
TEST(XmlStoreIo, AFileThatCannotBeReadFailsTheLoadAndIsNeverSavedOver) {
  const std::string kept = "<?xml version=\"1.0\"?><Kept/>";
  struct Way {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    int error;  // injected read error, 0 for none
  };
  // The first two ways leave a good file and inject the error on reading; the third needs no
  // injection, because a folder cannot be read as a file.
  const std::vector<Way> ways = {
      {"read error", [&](const std::filesystem::path& p) { WriteFile(p, kept); }, EIO},
      {"no permission", [&](const std::filesystem::path& p) { WriteFile(p, kept); }, EACCES},
      {"folder in its place", [](const std::filesystem::path& p) { std::filesystem::create_directories(p); }, 0},
  };
  for (const Way& way : ways) {
    for (const StoreUnderTest& store : AllStores()) {
      const std::string what = std::string(store.name) + ", " + way.name;
      auto folder = MakeTempDir("unread");
      auto path = folder / "store.xml";
      way.make(path);
      {
        // The optional installs a fault only when the way has an error number. The end of this
        // block removes it, which the reload further down depends on.
        std::optional<test::ScopedReadFault> fault;
        if (way.error) fault.emplace(path, way.error);
        QuietLog log;
        EXPECT_EQ(store.load(path.string()), store.readFailure) << what;
        EXPECT_EQ(store.save(path.string()), kXmlLoadFailed) << what;
        EXPECT_EQ(store.save((folder / "other.xml").string()), kXmlLoadFailed) << what;
        EXPECT_FALSE(std::filesystem::exists(folder / "other.xml")) << what;
        ASSERT_FALSE(log.warnings.empty()) << what;
        EXPECT_NE(log.warnings[0].find("cannot be read"), std::string::npos) << log.warnings[0];
      }
      // An unreadable file stays under its own name; only unparsable ones are renamed.
      EXPECT_EQ(CountFilesContaining(folder, ".bad-"), 0) << what;
      // A folder has no text to compare and would not become readable, so the remaining steps
      // apply to the injected errors only.
      if (way.error == 0) continue;
      EXPECT_EQ(ReadFile(path), kept) << what;
      // Readable again: a load lifts the refusal.
      QuietLog log;
      store.load(path.string());
      EXPECT_EQ(store.save(path.string()), 0) << what;
      // Changed content proves that the save really wrote, rather than just returning 0.
      EXPECT_NE(ReadFile(path), kept) << what;
    }
  }
}

TEST(XmlStoreIo, SaveFailuresAreReportedAndLeaveNothingBehind) {
  for (const StoreUnderTest& store : AllStores()) {
    QuietLog log;
    auto folder = MakeTempDir("fail");
    // The folder does not exist.
    EXPECT_EQ(store.save((folder / "missing" / "store.xml").string()), -102) << store.name;
    // The target is a folder: the rename fails after the temporary file was written. The
    // scheme store reads the file it replaces (for its caption part) and refuses first.
    std::filesystem::create_directories(folder / "store.xml");
    const int folderTarget = std::string(store.name) == "monitorscheme" ? kXmlLoadFailed : kXmlFileFailed;
    EXPECT_EQ(store.save((folder / "store.xml").string()), folderTarget) << store.name;
    EXPECT_EQ(CountFilesContaining(folder, ".tmp-"), 0) << store.name;
    // One warning for each of the two failed saves.
    EXPECT_EQ(log.warnings.size(), 2u) << store.name;
  }
}

TEST(XmlStoreIo, AFailureAtAnyStepOfASaveKeepsTheOldFile) {
  // These names must match the ones the writer passes to the hook.
  const std::vector<const char*> steps = {"create", "chmod", "write", "sync", "close", "rename"};
  for (const StoreUnderTest& store : AllStores()) {
    for (const char* failing : steps) {
      auto folder = MakeTempDir("fault");
      auto path = folder / "store.xml";
      WriteFile(path, "<?xml version=\"1.0\"?><Old/>");
      std::vector<std::string> seen;
      // The hook is asked at each step; a nonzero answer makes that step fail with this error
      // number, and 0 lets it go on. With "write" failing, the steps seen end with "write", and
      // sync, close and rename are not reached.
      SetXmlWriteFaultHookForTesting([&](const char* step) {
        seen.push_back(step);
        return std::string(step) == failing ? ENOSPC : 0;
      });
      QuietLog log;
      EXPECT_EQ(store.save(path.string()), -102) << store.name << " " << failing;
      // Cleared before the checks: the hook is shared by the process and refers to locals of this
      // loop, which are gone after the iteration.
      SetXmlWriteFaultHookForTesting({});
      EXPECT_EQ(seen.back(), failing) << store.name;
      EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\"?><Old/>") << store.name << " " << failing;
      EXPECT_EQ(CountFilesContaining(folder, ".tmp-"), 0) << store.name << " " << failing;
      ASSERT_EQ(log.warnings.size(), 1u) << store.name << " " << failing;
      // This is the system's message text for ENOSPC, so the warning must carry the cause.
      EXPECT_NE(log.warnings[0].find("No space left"), std::string::npos) << log.warnings[0];
    }
  }
}

// The open descriptor of the file whose name contains the text, or -1.
int FindOpenFile(const std::string& text) {
  // On Linux each entry here is a link named after a descriptor number and pointing to the open
  // file. An entry can vanish while the folder is being listed, so a link that cannot be read is
  // skipped.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(entry.path(), error);
    if (!error && target.string().find(text) != std::string::npos) return std::stoi(entry.path().filename().string());
  }
  return -1;
}

TEST(XmlStoreIo, SaveNeitherChangesTheUmaskNorLeaksItsTemporaryFile) {
  auto folder = MakeTempDir("leak");
  auto path = folder / "AlarmGlobal.xml";
  int tempFd = -1;
  int tempFlags = -1;
  // The temporary file is open only during the save, so its descriptor is looked up from inside
  // the hook, at the write step.
  SetXmlWriteFaultHookForTesting([&](const char* step) {
    if (std::string(step) == "write") {
      // The links under /proc show resolved paths, so the folder must be made canonical before the
      // names can match.
      tempFd = FindOpenFile(std::filesystem::canonical(folder).string() + "/.AlarmGlobal.xml.tmp-");
      if (tempFd >= 0) tempFlags = ::fcntl(tempFd, F_GETFD);
    }
    return 0;
  });
  CAlarmGlobalConfig store;
  // Only the difference counts, as other code may have called umask earlier.
  const int before = g_umaskCalls.load();
  const int result = store.Save(path.string());
  const int calls = g_umaskCalls.load() - before;
  // Must come before the first ASSERT, which would leave the function with the hook still pointing
  // at its locals.
  SetXmlWriteFaultHookForTesting({});
  ASSERT_EQ(result, 0);
  EXPECT_EQ(calls, 0) << "the umask is shared by every thread of the process";
  // Needed before the flag check: if no descriptor was found, tempFlags is still -1, which has
  // every bit set and would pass it.
  ASSERT_GE(tempFd, 0);
  EXPECT_NE(tempFlags & FD_CLOEXEC, 0) << "a child process would inherit the temporary file";
}

TEST(XmlStoreIo, SaveInAReadOnlyFolderFails) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  auto folder = MakeTempDir("readonly");
  WriteFile(folder / "AlarmLink.xml", "<?xml version=\"1.0\"?><AlarmLink/>");
  ::chmod(folder.c_str(), 0555);
  CAlarmLinkConfig store;
  QuietLog log;
  // The save has to create its temporary file next to the target, which a folder without write
  // permission prevents.
  EXPECT_EQ(store.Save((folder / "AlarmLink.xml").string()), -102);
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(ReadFile(folder / "AlarmLink.xml"), "<?xml version=\"1.0\"?><AlarmLink/>");
}

TEST(XmlStoreIo, SaveReplacesAtomicallyAndKeepsPermissions) {
  auto folder = MakeTempDir("atomic");
  auto path = folder / "AlarmGlobal.xml";
  WriteFile(path, "old");
  ::chmod(path.c_str(), 0640);
  CAlarmGlobalConfig store;
  ASSERT_EQ(store.Save(path.string()), 0);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits. The new file replaces the old one by a rename, so it has
  // 0640 only if the save carries the mode over.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // Searching backwards from position 0 can match only at the start, so this checks how the file
  // begins.
  EXPECT_EQ(ReadFile(path).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  EXPECT_EQ(CountFilesContaining(folder, ".tmp-"), 0);
}

TEST(XmlStoreIo, StoredPathsResolveIntoTheProgramFolder) {
  const std::string program = GetProgramFolder();
  struct Case {
    std::string in, out;
  };
  // A leading ".\" or "./" stands for the program folder, an absolute path stays as it is, and
  // another relative path only has its backslashes turned into slashes.
  const std::vector<Case> cases = {
      {".\\User\\admin\\AlarmLink.xml", program + "User/admin/AlarmLink.xml"},
      {"./VDCConfig.xml", program + "VDCConfig.xml"},
      {"/abs/a.xml", "/abs/a.xml"},
      {"rel\\b.xml", "rel/b.xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveStorePath(c.in), c.out) << c.in;

  // A store saved and loaded through a ".\" path lands in the program folder.
  CVdcOutputConfig vdc;
  VdcOutputEntry entry;
  entry.windowIndex = 2;
  ASSERT_EQ(vdc.AddOutput(entry), 0);
  ASSERT_EQ(vdc.Save(".\\VDCConfig.xml"), 0);
  EXPECT_TRUE(std::filesystem::exists(program + "VDCConfig.xml"));
  CVdcOutputConfig again;
  ASSERT_EQ(again.Load(".\\VDCConfig.xml"), 0);
  EXPECT_EQ(again.HasOutput(2), -1);
  // This file lies in the program folder rather than a temporary one, so a leftover could be seen
  // by later tests.
  std::filesystem::remove(program + "VDCConfig.xml");
}

TEST(XmlStoreIo, NumbersReadLikeTheStoresAlwaysDid) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // 4294967295 is 2^32 - 1, whose low 32 bits are all ones, which reads as -1. 2147483648 is 2^31,
  // only the sign bit, hence INT32_MIN.
  const std::vector<Case> cases = {
      {"12", 12},         {"-7", -7},          {" 42", 42},        {"12abc", 12},       {"abc", 0},
      {"+3", 3},          {"4294967295", -1},  {"2147483648", INT32_MIN}, {"99999999999999999999999", -159383553}, {"", 0},
  };
  for (const Case& c : cases) {
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* e = doc.NewElement("e");
    e->SetAttribute("v", c.text);
    // No case expects 55, so a value that was not written shows up.
    int32_t value = 55;
    // An attribute that is present counts as read even when its text is empty or has no digits,
    // and gives 0. Only a missing one returns false, and it leaves the output untouched.
    ASSERT_TRUE(ReadIntAttribute(e, "v", value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;  // overlong digits keep the low 32 bits, never overflow
    int32_t untouched = 55;
    EXPECT_FALSE(ReadIntAttribute(e, "w", untouched));
    EXPECT_EQ(untouched, 55);
  }
}

}  // namespace
}  // namespace tavix
