/*
 * Tests the file helpers on real temporary folders: existence, size, deletion, disk space, version
 * marker, path text, folder creation, listing and copying. Most tests run a table of inputs with
 * the expected result code and then look at the disk, because a refused call must also have left
 * the files alone. Links, pipes and sparse files stand in for the hard cases. Message boxes go to
 * a recorder, so their number and text can be checked.
 */
#include "ui/base/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "platform/MessageBox.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using test::MakeTempDir;
using test::ReadFile;
using test::WriteFile;

using test::MessageBoxRecorder;

std::string S(const fs::path& path) { return path.string(); }

// Makes a file of any length without writing its bytes: ftruncate only sets the size, and the gap
// reads as zeros. Tests with gigabyte sizes stay quick and need hardly any disk space.
bool MakeSparseFile(const fs::path& path, off_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = ::ftruncate(fd, size) == 0;
  ::close(fd);
  return ok;
}

// Folders are read in no fixed order, so names are sorted before they are compared.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileExistsTest, AnswersAndShowsTheMessageOnlyWhenAsked) {
  const fs::path dir = MakeTempDir();
  ASSERT_TRUE(WriteFile(dir / "a.txt", "x"));
  // Only flag 1 asks the question: 0 and 2 give 0 even for a file that is there, and show nothing.
  // With flag 1 a box appears for a missing path, unless the message is empty. A folder counts as
  // existing.
  struct Case {
    int flag;
    std::string path;
    std::string message;
    int expected;
    size_t boxes;
  } cases[] = {
      {1, S(dir / "a.txt"), "missing", 1, 0},
      {1, S(dir), "missing", 1, 0},
      {1, S(dir / "none.txt"), "File not found", 0, 1},
      {1, S(dir / "none.txt"), "", 0, 0},
      {1, "", "", 0, 0},
      {0, S(dir / "a.txt"), "ignored", 0, 0},
      {2, S(dir / "none.txt"), "ignored", 0, 0},
  };
  for (const Case& c : cases) {
    // A new recorder for each case, so the count of boxes starts at 0.
    MessageBoxRecorder recorder;
    EXPECT_EQ(FileExists(c.flag, c.path, c.message), c.expected) << c.flag << " " << c.path;
    // ASSERT, because boxes[0] is read next and must exist.
    ASSERT_EQ(recorder.boxes.size(), c.boxes) << c.path;
    if (c.boxes) {
      EXPECT_EQ(recorder.boxes[0].text, c.message);
      EXPECT_EQ(recorder.boxes[0].caption, "Tavix");
      EXPECT_EQ(recorder.boxes[0].type, platform::MB_ICONERROR | platform::MB_OK);
    }
  }
}

TEST(FileExistsTest, EmptyFolderMeansTheModuleFolder) {
  MessageBoxRecorder recorder;
  // The running program's own file is the one name sure to be in its folder.
  EXPECT_EQ(FileExistsInFolder(GetFileNameOfPath(GetModulePath()), "", "missing"), 1);
  EXPECT_EQ(FileExistsInFolder("no-such-file.bin", "", "missing"), 0);
  const fs::path dir = MakeTempDir();
  ASSERT_TRUE(WriteFile(dir / "b.txt", "x"));
  EXPECT_EQ(FileExistsInFolder("b.txt", S(dir), ""), 1);
  EXPECT_EQ(FileExistsInFolder("b.txt", S(dir) + "/", ""), 1);
  // Just the one miss above showed a box; the calls that found their file stayed silent.
  EXPECT_EQ(recorder.boxes.size(), 1u);
}

TEST(FileSizeTest, ReadsSizesBeyondTwoGibibytes) {
  const fs::path dir = MakeTempDir();
  // 3 GiB is 3221225472 bytes, above the 2147483647 that a signed 32-bit size can hold.
  const off_t big = off_t{3} << 30;
  ASSERT_TRUE(MakeSparseFile(dir / "big.tvr", big));
  EXPECT_EQ(GetFileSizeOfPath(S(dir / "big.tvr")), int64_t{3} << 30);
  ASSERT_TRUE(WriteFile(dir / "small", "12345"));
  EXPECT_EQ(GetFileSizeOfPath(S(dir / "small")), 5);
  // 0 stands for a missing path, a folder and an empty path alike, so a caller cannot tell them
  // from an empty file by the size.
  EXPECT_EQ(GetFileSizeOfPath(S(dir / "missing")), 0);
  EXPECT_EQ(GetFileSizeOfPath(S(dir)), 0);
  EXPECT_EQ(GetFileSizeOfPath(""), 0);
}

TEST(DeleteFileTest, ResultCodes) {
  const fs::path dir = MakeTempDir();
  ASSERT_TRUE(WriteFile(dir / "f", "x"));
  EXPECT_EQ(DeleteFileIfExists(S(dir / "f")), 0);
  EXPECT_FALSE(fs::exists(dir / "f"));
  // -1 means there was nothing to delete; -2, below, means something is there that was not
  // deleted, such as a folder.
  EXPECT_EQ(DeleteFileIfExists(S(dir / "f")), -1);
  EXPECT_EQ(DeleteFileIfExists(""), -1);
  fs::create_directory(dir / "sub");
  EXPECT_EQ(DeleteFileIfExists(S(dir / "sub")), -2);
  EXPECT_TRUE(fs::exists(dir / "sub"));
}

TEST(DeletePathTest, RefusesTheWholeListForUnsafePaths) {
  const fs::path dir = MakeTempDir();
  ASSERT_TRUE(WriteFile(dir / "keep.txt", "x"));
  // Empty, relative, or the root once the dots are resolved: "/a/b/../../" goes up two levels and
  // ends at "/".
  const std::string unsafe[] = {"", "relative/path", "keep.txt", "/", "//", "/./", "/tmp/..", "/a/b/../../", "/.."};
  for (const std::string& path : unsafe) {
    // The good path stands first. It would be gone if paths were deleted one by one, so its
    // survival shows that the whole list is checked before the first deletion.
    EXPECT_EQ(DeletePathSilently(std::vector<std::string>{S(dir / "keep.txt"), path}), -1) << path;
    EXPECT_TRUE(fs::exists(dir / "keep.txt")) << path;
  }
}

TEST(DeletePathTest, DeletesTreesWithoutFollowingLinks) {
  const fs::path dir = MakeTempDir();
  const fs::path outside = MakeTempDir("outside");
  ASSERT_TRUE(WriteFile(outside / "precious.txt", "x"));
  ASSERT_TRUE(WriteFile(dir / "tree/a/b.txt", "b"));
  ASSERT_TRUE(WriteFile(dir / "file.txt", "f"));
  fs::create_directory_symlink(outside, dir / "tree/link");
  fs::create_directory_symlink(outside, dir / "toplink");

  // The trailing '/' must not turn the link into its target.
  EXPECT_EQ(DeletePathSilently(std::vector<std::string>{S(dir / "tree") + "/", S(dir / "file.txt"),
                                                        S(dir / "toplink") + "/", S(dir / "never-existed")}),
            0);
  EXPECT_FALSE(fs::exists(dir / "tree"));
  EXPECT_FALSE(fs::exists(dir / "file.txt"));
  EXPECT_FALSE(fs::is_symlink(dir / "toplink"));
  // The links went, but what they point to must stay.
  EXPECT_TRUE(fs::exists(outside / "precious.txt"));
  EXPECT_EQ(DeletePathSilently(S(dir)), 0);
  EXPECT_FALSE(fs::exists(dir));
}

TEST(DiskSpaceTest, ReadsTheFileSystemOfAPath) {
  const fs::path dir = MakeTempDir();
  // Start at 1, so that zeros can only come from the call.
  uint64_t available = 1, total = 1, totalFree = 1;
  ASSERT_EQ(GetDiskSpace(S(dir), available, total, totalFree), 0);
  EXPECT_GT(total, 0u);
  // Less may be available than is free, since file systems can hold back blocks for the superuser.
  EXPECT_LE(available, totalFree);
  EXPECT_LE(totalFree, total);
  EXPECT_GT(GetDiskFreeBytes(S(dir)), 0u);
  EXPECT_EQ(GetDiskSpace(S(dir / "missing/deeper"), available, total, totalFree), -1);
  // The earlier success had filled this, so the failing call clears its outputs instead of leaving
  // old values.
  EXPECT_EQ(total, 0u);
  EXPECT_EQ(GetDiskFreeBytes(S(dir / "missing/deeper")), 0u);
  EXPECT_EQ(GetDiskFreeBytes(""), 0u);
}

TEST(FileVersionTest, FindsTheMarkerInTheFileBytes) {
  const fs::path dir = MakeTempDir();
  const std::string marker = "TAVIX_FILE_VERSION=";
  // The second number is padded to two digits: 6.1 gives "6.01", 6.12 stays "6.12". Each part may
  // be at most 65535, and both need at least one digit. A marker without a valid version does not
  // end the search, so "x " is passed over and the next marker's 2.5 gives "2.05". The first case
  // has null bytes around the marker, which must not end the scan.
  struct Case {
    std::string bytes;
    std::string expected;
  } cases[] = {
      {std::string("\x7f" "ELF\0\0", 6) + marker + "6.1" + std::string("\0\0", 2), "6.01"},
      {marker + "6.12", "6.12"},
      {marker + "0.0;", "0.00"},
      {marker + "65535.65535", "65535.65535"},
      {"no marker here", ""},
      {marker, ""},
      {marker + "6.", ""},
      {marker + ".5", ""},
      {marker + "65536.1", ""},
      {marker + "1.123456", ""},
      {marker + "x " + marker + "2.5", "2.05"},
      {"", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path file = dir / ("v" + std::to_string(++n));
    ASSERT_TRUE(WriteFile(file, c.bytes));
    EXPECT_EQ(GetFileVersionString(S(file)), c.expected) << c.bytes;
  }
  EXPECT_EQ(GetFileVersionString(S(dir / "missing")), "");
  EXPECT_EQ(GetFileVersionString(S(dir)), "");
}

TEST(FileVersionTest, MarkerAcrossReadBlocksAndTheScanLimit) {
  const fs::path dir = MakeTempDir();
  const std::string marker = "TAVIX_FILE_VERSION=3.7";
  // The marker starts exactly at 1 MiB, then 5 bytes before it, then so that 21 of its 22 bytes
  // lie before the edge and only the last, the 7, after it. A scan that loses the text across the
  // edge finds no version in the last two.
  for (size_t offset : {size_t{1} << 20, (size_t{1} << 20) - 5, (size_t{1} << 20) - marker.size() + 1}) {
    std::string bytes(offset, 'a');
    bytes += marker;
    ASSERT_TRUE(WriteFile(dir / "split", bytes));
    EXPECT_EQ(GetFileVersionString(S(dir / "split")), "3.07") << offset;
  }
  // Past the first 64 MiB nothing is read.
  const off_t limit = off_t{64} << 20;
  ASSERT_TRUE(MakeSparseFile(dir / "far", limit));
  int fd = ::open((dir / "far").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, marker.data(), marker.size(), limit), static_cast<ssize_t>(marker.size()));
  // A second marker 100 bytes before the limit. It is the one found here; once it is blanked
  // below, the one at the limit must not be.
  ASSERT_EQ(::pwrite(fd, marker.data(), marker.size(), limit - 100), static_cast<ssize_t>(marker.size()));
  ::close(fd);
  EXPECT_EQ(GetFileVersionString(S(dir / "far")), "3.07");
  fd = ::open((dir / "far").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const std::string blank(marker.size(), ' ');
  ASSERT_EQ(::pwrite(fd, blank.data(), blank.size(), limit - 100), static_cast<ssize_t>(blank.size()));
  ::close(fd);
  EXPECT_EQ(GetFileVersionString(S(dir / "far")), "");
}

TEST(ModuleFolderTest, FolderOfTheRunningExecutable) {
  const std::string path = GetModulePath();
  const std::string folder = GetModuleFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // The folder, with its trailing '/', has to be the beginning of the full path.
  EXPECT_EQ(path.compare(0, folder.size(), folder), 0);
  // The name of the test program itself: renaming the build target means changing this text.
  EXPECT_EQ(GetFileNameOfPath(path), "test_ui_base");
  EXPECT_EQ(GetFolderOfPath(path), folder);
  EXPECT_EQ(GetProgramFolder().back(), '/');
}

// The split is made after the last separator, '/' or '\\', and the folder keeps it, so folder and
// name put together give the path again. The join adds a '/' only when the folder is not empty and
// does not already end in a separator; an empty name still gets one, so "/a" becomes "/a/".
TEST(PathTextTest, SplitsAndJoins) {
  struct Case {
    std::string path, folder, name;
  } splits[] = {
      {"/a/b.txt", "/a/", "b.txt"},      {"/a/b/", "/a/b/", ""},       {"b.txt", "", "b.txt"},
      {"", "", ""},                      {"C:\\a\\b.txt", "C:\\a\\", "b.txt"},
      {"/a\\b/c.bmp", "/a\\b/", "c.bmp"}, {"/", "/", ""},
  };
  for (const Case& c : splits) {
    EXPECT_EQ(GetFolderOfPath(c.path), c.folder) << c.path;
    EXPECT_EQ(GetFileNameOfPath(c.path), c.name) << c.path;
  }
  struct Join {
    std::string folder, name, expected;
  } joins[] = {
      {"/a", "b.txt", "/a/b.txt"}, {"/a/", "b.txt", "/a/b.txt"}, {"", "b.txt", "b.txt"},
      {"/a", "", "/a/"},           {"C:\\a\\", "b", "C:\\a\\b"}, {"/a", "sub/b", "/a/sub/b"},
  };
  for (const Join& j : joins) EXPECT_EQ(JoinPath(j.folder, j.name), j.expected) << j.folder << "|" << j.name;
  // Plain joining: no separator is added, unlike in JoinPath.
  EXPECT_EQ(JoinTexts("ab", "cd"), "abcd");
}

TEST(PathDriveTest, MountPointOfThePath) {
  const fs::path dir = MakeTempDir();
  const std::string drive = GetPathDrive(S(dir));
  ASSERT_FALSE(drive.empty());
  EXPECT_EQ(drive[0], '/');
  // No trailing '/', except when the mount point is the root itself.
  EXPECT_TRUE(drive == "/" || drive.back() != '/') << drive;
  // Expects the temporary folder and its parent to be on the same file system.
  EXPECT_EQ(GetPathDrive(S(dir.parent_path())), drive);
  // The path need not exist yet: the answer is that of the folder it would be created in.
  EXPECT_EQ(GetPathDrive(S(dir / "not-yet/file.tvr")), drive);
  EXPECT_EQ(GetPathDrive(S(dir) + "/"), drive);
  EXPECT_EQ(GetPathDrive("/"), "/");
  // /proc is a mount of its own on Linux, so the answer is not simply "/".
  EXPECT_EQ(GetPathDrive("/proc/self"), "/proc");
  EXPECT_EQ(GetPathDrive("relative/path"), "");
  EXPECT_EQ(GetPathDrive("C:\\Rec"), "");
  EXPECT_EQ(GetPathDrive(""), "");
}

TEST(MakeDirectoryTest, CreatesTheFoldersBeforeTheLastSeparator) {
  const fs::path dir = MakeTempDir();
  EXPECT_EQ(MakeDirectoryPath(S(dir / "x/y/")), 0);
  EXPECT_TRUE(fs::is_directory(dir / "x/y"));
  // Without a separator at the end the last part is taken for a file name, so only "p" is made.
  EXPECT_EQ(MakeDirectoryPath(S(dir / "p/q")), 0);
  EXPECT_TRUE(fs::is_directory(dir / "p"));
  EXPECT_FALSE(fs::exists(dir / "p/q"));
  EXPECT_EQ(MakeDirectoryPath(S(dir / "x/y/")), 0);  // already there
  EXPECT_EQ(MakeDirectoryPath(S(dir) + "/m\\n\\"), 0);
  EXPECT_TRUE(fs::is_directory(dir / "m/n"));
  // Nothing but the root comes before the last separator, so there is no folder to make.
  EXPECT_EQ(MakeDirectoryPath("/x"), -1);
  EXPECT_EQ(MakeDirectoryPath("x"), -1);
  EXPECT_EQ(MakeDirectoryPath(""), -1);

  ASSERT_TRUE(WriteFile(dir / "file", "x"));
  // A file stands where a folder is needed; the call fails and the file is not replaced.
  EXPECT_EQ(MakeDirectoryPath(S(dir / "file/sub/")), -1);
  EXPECT_FALSE(fs::exists(dir / "file/sub"));
}

TEST(MakeDirectoryTest, RefusesOverlongPathsWithoutCreatingAnything) {
  const fs::path dir = MakeTempDir();
  std::string path = S(dir / "first/");
  while (path.size() <= PATH_MAX) path += "abcdefghij/";
  EXPECT_EQ(MakeDirectoryPath(path), -1);
  // Not even the first, short part was made, so the length is checked before any folder is
  // created.
  EXPECT_FALSE(fs::exists(dir / "first"));
}

TEST(PrepareFolderTest, TrimsCreatesAndFallsBack) {
  const fs::path dir = MakeTempDir();
  ASSERT_TRUE(WriteFile(dir / "file", "x"));
  // Spaces and tabs around the path and separators at its end are cut, then one '/' is put back.
  // An empty, root, relative or uncreatable folder gives way to the fallback, trimmed the same
  // way. If both are empty the result is "/".
  struct Case {
    std::string preferred, fallback, expected;
  } cases[] = {
      {" \t" + S(dir / "Rec") + "//\\\\  ", "/fallback", S(dir / "Rec") + "/"},
      {S(dir / "A/B"), "/fallback", S(dir / "A/B") + "/"},
      {"", S(dir) + "///", S(dir) + "/"},
      {"   ", " /fb\\ ", "/fb/"},
      {"/", "/fb", "/fb/"},
      {S(dir / "file/sub"), "/fb", "/fb/"},
      {"relative", "/fb", "/fb/"},
      {"", "", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrepareFolder(c.preferred, c.fallback), c.expected) << c.preferred;
  EXPECT_TRUE(fs::is_directory(dir / "Rec"));
  // The last part is created too, though the path had no '/' at its end; MakeDirectoryPath alone
  // would have stopped at "A".
  EXPECT_TRUE(fs::is_directory(dir / "A/B"));
}

TEST(ListFolderFilesTest, ListsNamesRecursivelyWithoutEnteringLinks) {
  const fs::path dir = MakeTempDir();
  const fs::path outside = MakeTempDir("outside");
  ASSERT_TRUE(WriteFile(outside / "elsewhere.txt", "x"));
  ASSERT_TRUE(WriteFile(dir / "a.txt", "a"));
  ASSERT_TRUE(WriteFile(dir / "sub/b.txt", "b"));
  ASSERT_TRUE(WriteFile(dir / "sub/deep/c.txt", "c"));
  fs::create_directory(dir / "empty");
  fs::create_directory_symlink(outside, dir / "sub/linked");
  // A link back to the top: a walk that followed it would go round in circles.
  fs::create_directory_symlink(dir, dir / "sub/loop");
  fs::create_symlink(dir / "a.txt", dir / "alias.txt");

  // The list is added to, not cleared, so "kept" must still be there.
  std::vector<std::string> names{"kept"};
  EXPECT_EQ(ListFolderFiles(S(dir), names), 0);
  // Names come without their folders. A link to a file is listed, links to folders are neither
  // listed nor entered.
  EXPECT_EQ(Sorted(names), (std::vector<std::string>{"a.txt", "alias.txt", "b.txt", "c.txt", "kept"}));
  std::vector<std::string> none;
  EXPECT_EQ(ListFolderFiles(S(dir / "missing"), none), 0);
  EXPECT_TRUE(none.empty());
}

// Builds a small source tree with nested files and an empty folder. The target is only a path at
// first, so tests can tell whether CopyFolder created it.
class CopyFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = MakeTempDir("source");
    target = MakeTempDir("target") / "copy";
    ASSERT_TRUE(WriteFile(source / "a.txt", "alpha"));
    ASSERT_TRUE(WriteFile(source / "sub/b.txt", "beta"));
    ASSERT_TRUE(WriteFile(source / "sub/deep/c.txt", "gamma"));
    fs::create_directory(source / "empty");
  }
  fs::path source, target;
};

TEST_F(CopyFolderTest, CopiesTheTreeAndReplacesTargetFiles) {
  ASSERT_TRUE(WriteFile(target / "a.txt", "old content"));
  ASSERT_TRUE(WriteFile(target / "other.txt", "stays"));
  // Trailing separators of either kind must not change the result.
  EXPECT_EQ(CopyFolder(S(source) + "/", S(target) + "\\"), 0);
  EXPECT_EQ(ReadFile(target / "a.txt"), "alpha");
  EXPECT_EQ(ReadFile(target / "sub/b.txt"), "beta");
  EXPECT_EQ(ReadFile(target / "sub/deep/c.txt"), "gamma");
  EXPECT_TRUE(fs::is_directory(target / "empty"));
  EXPECT_EQ(ReadFile(target / "other.txt"), "stays");
}

TEST_F(CopyFolderTest, LeavesTheSourceUntouched) {
  // Read-only source: its mode must survive, and must not be carried over in a way that locks the
  // copy.
  fs::permissions(source / "a.txt", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(CopyFolder(S(source), S(target)), 0);
  EXPECT_EQ(fs::status(source / "a.txt").permissions(), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(ReadFile(target / "a.txt"), "alpha");
  // The copy is writable, so a second copy can replace it.
  EXPECT_TRUE((fs::status(target / "a.txt").permissions() & fs::perms::owner_write) != fs::perms::none);
  EXPECT_EQ(CopyFolder(S(source), S(target)), 0);
}

TEST_F(CopyFolderTest, RecreatesLinksWithoutFollowingThem) {
  const fs::path outside = MakeTempDir("outside");
  ASSERT_TRUE(WriteFile(outside / "secret.txt", "s"));
  // Points back to the source itself: following it would copy without end.
  fs::create_directory_symlink(source, source / "sub/loop");
  fs::create_directory_symlink(outside, source / "out");
  fs::create_symlink("a.txt", source / "alias.txt");
  // A link already at the target is replaced, not written through.
  ASSERT_TRUE(WriteFile(target / "victim.txt", "victim"));
  // Writing through this link would overwrite victim.txt, which is why its content is checked at
  // the end.
  fs::create_symlink(target / "victim.txt", target / "a.txt");

  EXPECT_EQ(CopyFolder(S(source), S(target)), 0);
  EXPECT_TRUE(fs::is_symlink(target / "sub/loop"));
  EXPECT_EQ(fs::read_symlink(target / "sub/loop"), source);
  EXPECT_TRUE(fs::is_symlink(target / "out"));
  // The link's text is kept as it was, relative, and not turned into a full path.
  EXPECT_EQ(fs::read_symlink(target / "alias.txt"), "a.txt");
  EXPECT_FALSE(fs::is_symlink(target / "a.txt"));
  EXPECT_EQ(ReadFile(target / "a.txt"), "alpha");
  EXPECT_EQ(ReadFile(target / "victim.txt"), "victim");
}

TEST_F(CopyFolderTest, ReportsFailuresAndCopiesTheRest) {
  fs::create_directories(target / "a.txt");  // a folder where a file must go
  ASSERT_TRUE(WriteFile(target / "sub", "a file where a folder must go"));
  // Opening a pipe that has no writer blocks, so this test would hang if the pipe were treated as
  // a file.
  ASSERT_EQ(::mkfifo((source / "pipe").c_str(), 0600), 0);
  // One code for the three obstacles; the empty folder found below shows that the rest was still
  // copied.
  EXPECT_EQ(CopyFolder(S(source), S(target)), -2);
  EXPECT_TRUE(fs::is_directory(target / "empty"));
  EXPECT_TRUE(fs::is_directory(target / "a.txt"));
  EXPECT_EQ(ReadFile(target / "sub"), "a file where a folder must go");
  EXPECT_FALSE(fs::exists(target / "pipe"));
}

TEST_F(CopyFolderTest, RefusesBadFolders) {
  // -1 refuses the pair itself: empty, relative or root folders, the same folder twice, or a
  // target inside the source, which the copy would run into. "sub/../sub2" looks harmless by its
  // parts but resolves to a folder inside the source. -2 means that the pair is fine but the copy
  // failed.
  struct Case {
    std::string from, to;
    int expected;
  } cases[] = {
      {"", S(target), -1},
      {S(source), "", -1},
      {"relative/src", S(target), -1},
      {S(source), "relative/dst", -1},
      {"C:\\src", S(target), -1},
      {"/", S(target), -1},
      {S(source), S(source) + "//", -1},
      {S(source), S(source / "sub/inner"), -1},
      {S(source), S(source / "sub/../sub2"), -1},
      {S(source / "missing"), S(target), -2},
  };
  for (const Case& c : cases) EXPECT_EQ(CopyFolder(c.from, c.to), c.expected) << c.from << " -> " << c.to;
  // None of the calls, not even the one with the missing source, leaves a target behind.
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(source / "sub/inner"));
  EXPECT_FALSE(fs::exists(source / "sub2"));
}

TEST(CopyFilesTest, ResultCodesAndEveryEntryTried) {
  const fs::path from = MakeTempDir("from");
  const fs::path to = MakeTempDir("to");
  ASSERT_TRUE(WriteFile(from / "a.ini", "A"));
  ASSERT_TRUE(WriteFile(from / "b.ini", "B"));
  ASSERT_TRUE(WriteFile(from / "c.ini", "C"));
  fs::create_directory(from / "folder");
  // -1 is a missing source, -2 another failure, such as an existing target or a folder among the
  // names. The last failure decides: missing.ini before the existing b.ini gives -2, the other way
  // round gives -1. Entries after a failure are still copied.
  struct Case {
    std::vector<std::string> names;
    bool failIfExists;
    std::string existing;  // a file put into the target first
    int expected;
    std::vector<std::string> copied;
  } cases[] = {
      {{"a.ini", "b.ini"}, false, "", 0, {"a.ini", "b.ini"}},
      {{"a.ini", "b.ini"}, false, "b.ini", 0, {"a.ini", "b.ini"}},
      {{"a.ini", "missing.ini", "b.ini"}, false, "", -1, {"a.ini", "b.ini"}},
      {{"a.ini", "b.ini", "c.ini"}, true, "b.ini", -2, {"a.ini", "c.ini"}},
      {{"missing.ini", "a.ini", "b.ini"}, true, "b.ini", -2, {"a.ini"}},
      {{"b.ini", "missing.ini", "c.ini"}, true, "b.ini", -1, {"c.ini"}},
      {{"folder", "a.ini"}, false, "", -2, {"a.ini"}},
      {{}, false, "", 0, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The three functions take the same list in different forms; each gets its own folder, so that
    // one's copies are not in the way of the next.
    const fs::path list = to / ("list" + std::to_string(++n));
    const fs::path array = to / ("array" + std::to_string(n));
    const fs::path paths = to / ("paths" + std::to_string(n));
    std::vector<std::string> sources;
    for (const std::string& name : c.names) sources.push_back(S(from / name));
    for (const fs::path& target : {list, array, paths}) {
      fs::create_directories(target);
      if (!c.existing.empty()) {
        ASSERT_TRUE(WriteFile(target / c.existing, "old"));
      }
    }
    EXPECT_EQ(CopyFileList(S(from), S(list), c.names, c.failIfExists), c.expected) << n;
    EXPECT_EQ(CopyFileArray(S(from), S(array), c.names.data(), static_cast<int>(c.names.size()), c.failIfExists),
              c.expected)
        << n;
    EXPECT_EQ(CopyFilesToFolder(S(paths), sources, c.failIfExists), c.expected) << n;
    for (const fs::path& target : {list, array, paths}) {
      for (const std::string& name : c.copied) {
        EXPECT_EQ(ReadFile(target / name), ReadFile(from / name)) << n << " " << target << " " << name;
      }
      // With failIfExists the old file must be left as it was.
      if (!c.existing.empty() && c.failIfExists) {
        EXPECT_EQ(ReadFile(target / c.existing), "old") << n;
      }
    }
  }
  // A null array is taken as empty, whatever the count says.
  EXPECT_EQ(CopyFileArray(S(from), S(to), nullptr, 3, false), 0);
  // The target folder is not created on the way; the copy fails instead.
  EXPECT_EQ(CopyFilesToFolder(S(to / "no-such-folder"), {S(from / "a.ini")}, false), -2);
}

}  // namespace
}  // namespace tavix
