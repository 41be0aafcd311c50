/*
 * Replaces files through ReplaceFileAtomically and checks what is left on disk, whether the
 * replacement succeeds, fails part-way or races another one. A hook installed by ScopedHook is
 * told of every step with the descriptor and the temporary file's name, so a test can look at the
 * state in between, return an errno to make that step fail, or hold two writers at the same point.
 * Wrappers of umask and fsync count the calls per thread and pass them on. Hook, umask and sync
 * setting belong to the whole process, so each test puts them back before the next one runs.
 */
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;
using namespace tavix::platform;
using tavix::test::MakeTempDir;
using tavix::test::ReadFile;
using tavix::test::WriteFile;

namespace {
// Calls of umask and fsync made by this thread, counted by the wrappers below.
thread_local int t_umaskCalls = 0;
// Per thread, so calls made by other threads cannot disturb a count; a test sets its counter to
// zero just before the call it measures.
thread_local int t_fsyncCalls = 0;
}  // namespace

// The test executable wraps umask and fsync, so the writer's calls to them are counted
// (the platform library's calls bind to these definitions first).
extern "C" __attribute__((visibility("default"))) mode_t umask(mode_t mask) noexcept {
  ++t_umaskCalls;
  using Real = mode_t (*)(mode_t);
  // RTLD_NEXT finds the definition after this one in the search order, which is the C library's.
  // Calling umask by name here would call this wrapper again without end.
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "umask"));
  return real(mask);
}

extern "C" __attribute__((visibility("default"))) int fsync(int fd) {
  ++t_fsyncCalls;
  using Real = int (*)(int);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
  return real(fd);
}

namespace {

// Installs a hook for the life of the object.
class ScopedHook {
 public:
  explicit ScopedHook(AtomicWriteHook hook) { SetAtomicWriteHookForTesting(std::move(hook)); }
  // An empty hook takes the installed one away; left in place it would hold references to locals
  // of a test that has ended.
  ~ScopedHook() { SetAtomicWriteHookForTesting({}); }
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;
};

// Sets the umask for the life of the object.
class ScopedUmask {
 public:
  // umask returns the mask it replaces, which is kept for the destructor. Both calls pass through
  // the wrapper above and are counted too.
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t previous_;
};

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

// 07777 keeps the permission, set-id and sticky bits and drops the file type. A failed stat gives
// 0, which equals none of the modes expected below.
mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

const std::vector<AtomicWriteStep> kSteps = {AtomicWriteStep::Create, AtomicWriteStep::Chmod, AtomicWriteStep::Write,
                                             AtomicWriteStep::Sync,   AtomicWriteStep::Close, AtomicWriteStep::Rename};

TEST(AtomicFile, TemporaryFileIsCloseOnExecAndTheUmaskIsOnlyRead) {
  const fs::path file = MakeTempDir("cloexec") / "new.cfg";
  ScopedUmask mask(027);
  std::vector<std::string> problems;
  std::vector<std::string> seen;
  ScopedHook hook([&](AtomicWriteStep step, int fd, const std::string& temp) {
    seen.push_back(AtomicWriteStepName(step));
    // The hook runs in the middle of the write, so a mask changed for a moment and put back before
    // the return would still be noticed here.
    if (CurrentUmask() != 027) problems.push_back(std::string("umask changed before ") + AtomicWriteStepName(step));
    // A negative descriptor means there is no open file to examine at this step, so the two checks
    // are skipped.
    if (fd >= 0) {
      const int flags = ::fcntl(fd, F_GETFD);
      // Without FD_CLOEXEC a program started by another thread during the write would inherit the
      // descriptor.
      if (flags < 0 || (flags & FD_CLOEXEC) == 0) problems.push_back("inheritable at " + std::string(AtomicWriteStepName(step)));
      if (!fs::exists(temp)) problems.push_back("no temporary file at " + std::string(AtomicWriteStepName(step)));
    }
    return 0;
  });
  // Reset only now, because the constructor of ScopedUmask has already counted one call.
  t_umaskCalls = 0;
  ASSERT_EQ(ReplaceFileAtomically(file.string(), "data"), 0);
  EXPECT_EQ(t_umaskCalls, 0) << "the process umask is shared by every thread";
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  EXPECT_EQ(seen, (std::vector<std::string>{"create", "chmod", "write", "sync", "close", "rename"}));
  EXPECT_EQ(ReadFile(file), "data");
  // 0666 without the bits of 027 leaves 0640: the group loses write, others lose everything.
  EXPECT_EQ(ModeOf(file), 0640u);
}

TEST(AtomicFile, ModesOfNewAndExistingFiles) {
  struct Case {
    const char* name;
    int existingMode;  // -1: no file yet
    AtomicWriteOptions options;
    mode_t expected;
  };
  const std::vector<Case> cases = {
      {"new file: 0666 less the umask", -1, {}, 0644},
      {"new file with its own mode", -1, {0600, false}, 0600},
      {"existing file keeps its mode", 0604, {}, 0604},
      {"existing file keeps it over a new-file mode", 0640, {0600, false}, 0640},
      {"forced mode replaces an existing one", 0644, {0600, true}, 0600},
  };
  ScopedUmask mask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = MakeTempDir("modes") / "f";
    if (c.existingMode >= 0) {
      ASSERT_TRUE(WriteFile(file, "old"));
      // chmod is not subject to the umask, so the starting mode is exactly the one in the table,
      // such as 0604.
      ASSERT_EQ(::chmod(file.c_str(), static_cast<mode_t>(c.existingMode)), 0);
    }
    ASSERT_EQ(ReplaceFileAtomically(file.string(), "new", c.options), 0);
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(ModeOf(file), c.expected);
  }
}

TEST(AtomicFile, AFailureAtEachStepKeepsTheOriginalAndLeavesNoTemporaryFile) {
  for (const bool existing : {true, false}) {
    // Six steps, each over an existing file and for a new one, make twelve runs, each in a folder
    // of its own so that leftovers cannot mix.
    for (const AtomicWriteStep failing : kSteps) {
      SCOPED_TRACE(std::string(AtomicWriteStepName(failing)) + (existing ? " over a file" : " of a new file"));
      const fs::path folder = MakeTempDir("fault");
      const fs::path file = folder / "f.ini";
      if (existing) {
        ASSERT_TRUE(WriteFile(file, "original"));
      }
      std::vector<AtomicWriteStep> seen;
      ScopedHook hook([&](AtomicWriteStep step, int, const std::string&) {
        seen.push_back(step);
        // A hook result other than 0 stands for the errno of the failing step and must come back
        // unchanged from ReplaceFileAtomically.
        return step == failing ? ENOSPC : 0;
      });
      EXPECT_EQ(ReplaceFileAtomically(file.string(), "replacement"), ENOSPC);
      EXPECT_EQ(seen.back(), failing) << "no step runs after the failing one";
      if (existing) {
        EXPECT_EQ(ReadFile(file), "original");
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"f.ini"});
      } else {
        // Without an earlier file the folder must be empty again, even when the last step, the
        // rename, is the one that fails.
        EXPECT_TRUE(Entries(folder).empty());
      }
    }
  }
}

TEST(AtomicFile, TwoWritersOfOneFileUseTheirOwnTemporaryFiles) {
  const fs::path folder = MakeTempDir("race");
  const fs::path file = folder / "shared.xml";
  ASSERT_TRUE(WriteFile(file, "original"));
  // Both writers reach the write step before either goes on: both temporary files exist
  // at once.
  std::barrier<> bothOpen(2);
  // The hook runs on both writer threads, so the set of names needs a lock.
  std::mutex mutex;
  std::set<std::string> temps;
  ScopedHook hook([&](AtomicWriteStep step, int, const std::string& temp) {
    if (step == AtomicWriteStep::Write) {
      {
        std::lock_guard<std::mutex> guard(mutex);
        temps.insert(temp);
      }
      // The lock is released before this wait. Holding it would deadlock: the other writer could
      // not add its name and so would never reach the barrier.
      bothOpen.arrive_and_wait();
    }
    return 0;
  });
  // Different letters and lengths, so a mixed or cut-off file equals neither text.
  const std::string first(4096, 'a');
  const std::string second(3000, 'b');
  int results[2] = {-1, -1};
  std::thread a([&] { results[0] = ReplaceFileAtomically(file.string(), first); });
  std::thread b([&] { results[1] = ReplaceFileAtomically(file.string(), second); });
  a.join();
  b.join();
  EXPECT_EQ(results[0], 0);
  EXPECT_EQ(results[1], 0);
  EXPECT_EQ(temps.size(), 2u);
  const std::string result = ReadFile(file);
  // Whichever writer renames last wins; the order is left open.
  EXPECT_TRUE(result == first || result == second) << result.size() << " bytes";
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"shared.xml"});
}

TEST(AtomicFile, WithoutSyncNothingIsFlushed) {
  const fs::path folder = MakeTempDir("sync");
  struct Case {
    bool sync;
    int fsyncCalls;  // the file and its folder
  };
  for (const Case c : {Case{true, 2}, Case{false, 0}}) {
    SetAtomicWriteSync(c.sync);
    t_fsyncCalls = 0;
    EXPECT_EQ(ReplaceFileAtomically((folder / "f").string(), c.sync ? "synced" : "unsynced"), 0);
    // Taken before syncing is switched on again, so that a failed check below cannot leave it off
    // for later tests.
    const int calls = t_fsyncCalls;
    SetAtomicWriteSync(true);
    EXPECT_EQ(calls, c.fsyncCalls) << "sync " << c.sync;
    EXPECT_EQ(ReadFile(folder / "f"), c.sync ? "synced" : "unsynced");
  }
  EXPECT_TRUE(AtomicWriteSync());
}

TEST(AtomicFile, LinksAreFollowedAndOtherTargetsRefused) {
  const fs::path folder = MakeTempDir("targets");
  const fs::path real = folder / "real.ini";
  const fs::path link = folder / "link.ini";
  ASSERT_TRUE(WriteFile(real, "old"));
  // The relative target is resolved from the link's own folder, not from the working directory.
  fs::create_symlink("real.ini", link);
  ASSERT_EQ(ReplaceFileAtomically(link.string(), "new"), 0);
  // Renaming onto the link's path would replace the link itself, so the write has to go to the
  // file it points to.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(real), "new");

  fs::create_directories(folder / "dir");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(ReplaceFileAtomically((folder / "dir").string(), "x"), EISDIR);
  // Only some error is required here, not a particular one; the next line checks that the pipe was
  // not replaced by a plain file.
  EXPECT_NE(ReplaceFileAtomically((folder / "fifo").string(), "x"), 0);
  EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
  EXPECT_EQ(ReplaceFileAtomically((folder / "missing" / "f").string(), "x"), ENOENT);
  EXPECT_FALSE(fs::exists(folder / "missing"));
  EXPECT_EQ(ReplaceFileAtomically("", "x"), EINVAL);
}

}  // namespace
