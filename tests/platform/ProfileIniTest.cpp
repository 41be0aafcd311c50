/*
 * Checks reading, writing and deleting single entries of INI files through free functions that
 * take the file's path on each call. Most tests put a small text in a temporary folder, make one
 * call and compare the returned value or the whole file, so a change to an unrelated line also
 * fails. Lookups ignore case and outer blanks and stop at the first section of a name, while
 * writes keep the file's own spelling, line breaks and order. The later tests cover refused input,
 * special files, links, permissions and several threads writing at once.
 */
#include "platform/ProfileIni.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;
using namespace tavix::platform;
using tavix::test::MakeTempDir;
using tavix::test::ReadFile;
using tavix::test::WriteFile;

namespace {

// Larger than any value in the tables, so only the cases that give their own capacity are cut.
constexpr size_t kBig = 1024;
// An empty text cannot be the marker, because an empty file is a case of its own. It is compared
// by content, as a std::string.
constexpr const char* kNoFile = "\x01no file";  // marks a case without a file

// The capacity counts characters, not bytes, and one is set aside for a terminator: 4 leaves "abc"
// of "abcdef", 2 leaves one whole 4-byte character, and 1 or 0 leaves nothing. The default is cut
// by the same rule.
struct ReadCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  const char* defaultValue;
  size_t capacity;
  const char* expected;
};

// A key with nothing after its equals sign has an empty value, while a key line with no equals
// sign counts as missing: it gives the default, or the value of a later line that has one.
TEST(ProfileIniRead, Table) {
  // Outer blanks go first, then one matching pair of quotes, and blanks inside the quotes stay. A
  // value of two double quotes, x and two more therefore reads as x in one pair.
  const std::vector<ReadCase> cases = {
      {"missing file", kNoFile, "a", "k", "def", kBig, "def"},
      {"missing section", "[b]\nk=1\n", "a", "k", "def", kBig, "def"},
      {"missing key", "[a]\nj=1\n", "a", "k", "def", kBig, "def"},
      {"names without case and blanks", "[ My Section ]\n  KeY  =  value  \n", " my SECTION ", "key ", "", kBig,
       "value"},
      {"first section wins", "[a]\nk=1\n[A]\nk=2\nj=3\n", "a", "k", "", kBig, "1"},
      {"later duplicate section not searched", "[a]\nk=1\n[A]\nj=3\n", "a", "j", "def", kBig, "def"},
      {"first key wins", "[a]\nk=1\nK=2\n", "a", "k", "", kBig, "1"},
      {"capacity cut", "[a]\nk=abcdef\n", "a", "k", "", 4, "abc"},
      {"capacity zero", "[a]\nk=abcdef\n", "a", "k", "", 0, ""},
      {"capacity one", "[a]\nk=abcdef\n", "a", "k", "", 1, ""},
      {"cut at code point", "[a]\nk=\xC3\xA4\xC3\xB6\xE2\x82\xAC" "x\n", "a", "k", "", 3, "\xC3\xA4\xC3\xB6"},
      {"cut keeps 4-byte sequence", "[a]\nk=\xF0\x9F\x98\x80\xF0\x9F\x98\x80\n", "a", "k", "", 2,
       "\xF0\x9F\x98\x80"},
      {"default cut too", "[a]\n", "a", "k", "abcdef", 3, "ab"},
      {"comment line skipped", "[a]\n;k=1\nk=2\n", "a", "k", "", kBig, "2"},
      {"indented comment", "[a]\n   ; k=1\n", "a", "k", "def", kBig, "def"},
      {"one pair of quotes stripped", "[a]\nk=\"\"x\"\"\n", "a", "k", "", kBig, "\"x\""},
      {"quotes and blanks", "[a]\nk =  \"  padded \"  \n", "a", "k", "", kBig, "  padded "},
      {"unbalanced quote kept", "[a]\nk=\"abc\n", "a", "k", "", kBig, "\"abc"},
      {"one pair of single quotes stripped", "[a]\nk=''x''\n", "a", "k", "", kBig, "'x'"},
      {"single quotes and blanks", "[a]\nk =  '  padded '  \n", "a", "k", "", kBig, "  padded "},
      {"empty single quotes", "[a]\nk=''\n", "a", "k", "def", kBig, ""},
      {"mixed quotes kept", "[a]\nk=\"x'\n", "a", "k", "", kBig, "\"x'"},
      {"mixed quotes kept the other way", "[a]\nk='x\"\n", "a", "k", "", kBig, "'x\""},
      {"lone single quote kept", "[a]\nk='\n", "a", "k", "", kBig, "'"},
      {"inner single quotes kept", "[a]\nk=it's\n", "a", "k", "", kBig, "it's"},
      {"empty value is not missing", "[a]\nk=\n", "a", "k", "def", kBig, ""},
      {"key without equals sign", "[a]\nk\n", "a", "k", "def", kBig, "def"},
      {"indented key without equals sign", "[a]\n  k  \nj=1\n", "a", "k", "def", kBig, "def"},
      {"key without equals sign, a later line gives it", "[a]\nk\nK=2\n", "a", "k", "def", kBig, "2"},
      {"value keeps later equals signs", "[a]\nk=a=b\n", "a", "k", "", kBig, "a=b"},
      {"CRLF file", "[a]\r\nk=v\r\nj=w\r\n", "a", "j", "", kBig, "w"},
      {"BOM file", "\xEF\xBB\xBF[a]\nk=v\n", "a", "k", "", kBig, "v"},
      {"no final line break", "[a]\nk=v", "a", "k", "", kBig, "v"},
      {"text after bracket ignored", "[a] ; note\nk=v\n", "a", "k", "", kBig, "v"},
      {"keys before any section ignored", "k=v\n[a]\n", "a", "k", "def", kBig, "def"},
      {"non-ASCII names without case", "[Gr\xC3\x96\xC3\x9F" "e]\n\xC3\x84pfel=1\n", "gr\xC3\xB6\xC3\x9F" "e",
       "\xC3\xA4PFEL", "", kBig, "1"},
      {"empty key request", "[a]\n=v\n", "a", "", "def", kBig, "def"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = MakeTempDir("read") / "t.ini";
    // For the marker nothing is written, so the read meets a path with no file behind it.
    if (std::string(c.file) != kNoFile) {
      ASSERT_TRUE(WriteFile(file, c.file));
    }
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.defaultValue, c.capacity, file.string()), c.expected);
  }
}

// Section, key and default are the same for all cases, so only the text and the result vary.
struct IntCase {
  const char* file;
  int expected;
};

// The number is the longest valid start of the value, after an optional sign: 12abc gives 12, 0x1G
// gives 1, and abc gives 0 rather than the default. A leading zero does not mean octal, so 012 is
// 12. Numbers beyond int stop at INT_MAX or INT_MIN instead of wrapping. An empty value gives the
// default here, unlike in the string read, which returns the empty text.
TEST(ProfileIniRead, IntegerTable) {
  const std::vector<IntCase> cases = {
      {"[a]\nk=42\n", 42},
      {"[a]\nk= -17\n", -17},
      {"[a]\nk=+5\n", 5},
      {"[a]\nk=12abc\n", 12},
      {"[a]\nk=abc\n", 0},
      {"[a]\nk=-\n", 0},
      {"[a]\nk=\n", -99},
      {"[a]\nj=1\n", -99},
      {"[b]\nk=1\n", -99},
      {"[a]\nk=99999999999\n", INT_MAX},
      {"[a]\nk=-99999999999\n", INT_MIN},
      {"[a]\nk=-2147483648\n", INT_MIN},
      {"[a]\nk=\"7\"\n", 7},
      {"[a]\nk='7'\n", 7},
      {"[a]\nk\n", -99},
      {"[a]\nk=0x1F\n", 31},
      {"[a]\nk=0X1f\n", 31},
      {"[a]\nk= -0x10\n", -16},
      {"[a]\nk=+0xa\n", 10},
      {"[a]\nk=0x1G\n", 1},
      {"[a]\nk=0x\n", 0},
      {"[a]\nk=0xZ\n", 0},
      {"[a]\nk=012\n", 12},
      {"[a]\nk=0\n", 0},
      {"[a]\nk=0x7FFFFFFF\n", INT_MAX},
      {"[a]\nk=0xFFFFFFFFFF\n", INT_MAX},
      {"[a]\nk=-0x80000000\n", INT_MIN},
      {"[a]\nk=x10\n", 0},
  };
  // No case spells out -99, so that result can only be the default.
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.file);
    fs::path file = MakeTempDir("int") / "t.ini";
    ASSERT_TRUE(WriteFile(file, c.file));
    EXPECT_EQ(GetPrivateProfileInt("a", "k", -99, file.string()), c.expected);
  }
  EXPECT_EQ(GetPrivateProfileInt("a", "k", -99, (MakeTempDir("int") / "none.ini").string()), -99);
}

// The last field is the whole file after the write, not just the changed line.
struct WriteCase {
  const char* name;
  const char* before;  // kNoFile: no file
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

// Every other line must come back byte for byte.
TEST(ProfileIniWrite, Table) {
  // A new key goes right after the section's last key line, so the blank line and "; tail" stay
  // behind it. A rewritten line keeps the key's spelling from the file but loses its indent and
  // the blanks around the equals sign: "My Key  = 1" becomes "My Key=2" even when the request says
  // "my key". Added lines take the line break the file already uses.
  const std::vector<WriteCase> cases = {
      {"creates the file", kNoFile, "s", "k", "v", "[s]\nk=v\n"},
      {"empty file", "", "s", "k", "v", "[s]\nk=v\n"},
      {"appends a section", "[a]\nx=1\n", "s", "k", "v", "[a]\nx=1\n[s]\nk=v\n"},
      {"appends a section after a last line without break", "[a]\nx=1", "s", "k", "v", "[a]\nx=1\n[s]\nk=v\n"},
      {"adds a key after the last key line", "[s]\na=1\n\n; tail\n[t]\nb=2\n", "s", "k", "v",
       "[s]\na=1\nk=v\n\n; tail\n[t]\nb=2\n"},
      {"adds a key to an empty section", "[s]\n[t]\n", "s", "k", "v", "[s]\nk=v\n[t]\n"},
      {"adds a key after a last line without break", "[s]\na=1", "s", "k", "v", "[s]\na=1\nk=v\n"},
      {"replaces only the key's line",
       ";top comment\n[ Other ]\n  k = keep\n\n[S]\n  A =  1 \n;k=commented\n K = old \nz=\"q\"\n", "s", "k", "new",
       ";top comment\n[ Other ]\n  k = keep\n\n[S]\n  A =  1 \n;k=commented\nK=new\nz=\"q\"\n"},
      {"first duplicate replaced", "[s]\nk=1\nk=2\n", "s", "k", "3", "[s]\nk=3\nk=2\n"},
      {"CRLF kept and used for new lines", "[a]\r\nx=1\r\n", "a", "k", "v", "[a]\r\nx=1\r\nk=v\r\n"},
      {"CRLF new section", "[a]\r\nx=1\r\n", "b", "k", "v", "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"BOM kept", "\xEF\xBB\xBF[a]\nx=1\n", "a", "x", "2", "\xEF\xBB\xBF[a]\nx=2\n"},
      {"value written as given", "[a]\n", "a", "k", " \"q\" ", "[a]\nk= \"q\" \n"},
      {"UTF-8 value", "", "a", "k", "\xE2\x82\xAC", "[a]\nk=\xE2\x82\xAC\n"},
      {"request names trimmed", "", " s ", " k ", "v", "[s]\nk=v\n"},
      {"key keeps its case", "[s]\nMyKey=1\n", "s", "MYKEY", "2", "[s]\nMyKey=2\n"},
      {"no blanks around the equals sign", "[s]\n\t My Key  = 1\n", "s", "my key", "2", "[s]\nMy Key=2\n"},
      {"blanks go even when the value stays", "[s]\nKey = v\n", "s", "key", "v", "[s]\nKey=v\n"},
      {"non-ASCII key keeps its case", "[s]\n\xC3\x84pfel=1\n", "s", "\xC3\xA4PFEL", "2", "[s]\n\xC3\x84pfel=2\n"},
      {"key without equals sign gets its value", "[s]\n  Flag \nx=1\n", "s", "flag", "on", "[s]\nFlag=on\nx=1\n"},
      {"same line is left alone", "[s]\nKey=v\r\n", "s", "KEY", "v", "[s]\nKey=v\r\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = MakeTempDir("write") / "t.ini";
    if (std::string(c.before) != kNoFile) {
      ASSERT_TRUE(WriteFile(file, c.before));
    }
    ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, file.string()));
    // The comparison is byte for byte. In the last case the file mixes line breaks, and the
    // carriage return survives because the line already reads as it would be written.
    EXPECT_EQ(ReadFile(file), c.after);
  }
}

// The second write names the section SEC and must land in the existing Sec, so both keys are
// listed together at the end.
TEST(ProfileIniWrite, WrittenValueReadsBack) {
  fs::path file = MakeTempDir("rt") / "t.ini";
  ASSERT_TRUE(WritePrivateProfileString("Sec", "Key", "value with = sign", file.string()));
  ASSERT_TRUE(WritePrivateProfileString("SEC", "key2", "\"quoted\"", file.string()));
  EXPECT_EQ(GetPrivateProfileString("sec", "KEY", "", kBig, file.string()), "value with = sign");
  // Quotes are stored as given but stripped on reading, so a value with its own outer quotes does
  // not come back unchanged.
  EXPECT_EQ(GetPrivateProfileString("sec", "key2", "", kBig, file.string()), "quoted");
  EXPECT_EQ(GetPrivateProfileKeys("sec", file.string()), (std::vector<std::string>{"Key", "key2"}));
}

// These are std::string and not C strings because one value holds a NUL byte, which would end a C
// string early.
struct RefusedCase {
  const char* name;
  std::string section;
  std::string key;
  std::string value;
};

// Each text would be read back as something else: a section named "a", a line break and "[b]"
// would open a second section, and the key ";k" would turn into a comment. A key of blanks counts
// as empty, since names are trimmed. The refusal must come before the file is touched.
TEST(ProfileIniWrite, RefusesTextsThatWouldCorruptTheFile) {
  const std::vector<RefusedCase> cases = {
      {"line break in value", "a", "k", "one\ntwo"},
      {"carriage return in value", "a", "k", "one\rtwo"},
      {"NUL in value", "a", "k", std::string("x\0y", 3)},
      {"line break in key", "a", "k\nj", "v"},
      {"line break in section", "a\n[b]", "k", "v"},
      {"equals sign in key", "a", "k=j", "v"},
      {"key reads as comment", "a", ";k", "v"},
      {"key reads as header", "a", "[k", "v"},
      {"bracket in section", "a]b", "k", "v"},
      {"empty key", "a", "  ", "v"},
      {"empty section", "", "k", "v"},
  };
  const std::string original = "[a]\nk=old\n";
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = MakeTempDir("refuse") / "t.ini";
    ASSERT_TRUE(WriteFile(file, original));
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file.string()));
    EXPECT_EQ(ReadFile(file), original);
  }
}

// A write may create the file but not its folders. The empty root also shows that no temporary
// file was left one level up.
TEST(ProfileIniWrite, MissingFolderFailsAndCreatesNothing) {
  fs::path root = MakeTempDir("nofolder");
  fs::path file = root / "missing" / "deeper" / "t.ini";
  EXPECT_FALSE(WritePrivateProfileString("a", "k", "v", file.string()));
  EXPECT_FALSE(fs::exists(root / "missing"));
  EXPECT_TRUE(fs::is_empty(root));
}

// Opening a FIFO for reading normally waits for a writer, so a plain open would hang this test.
// The last check makes sure that the refused write did not put a regular file in the FIFO's place.
TEST(ProfileIni, NonRegularFilesAreNotRead) {
  fs::path root = MakeTempDir("special");
  fs::path fifo = root / "fifo.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(GetPrivateProfileString("a", "k", "def", kBig, fifo.string()), "def");  // returns, never blocks
  EXPECT_FALSE(WritePrivateProfileString("a", "k", "v", fifo.string()));
  EXPECT_FALSE(WritePrivateProfileString("a", "k", "v", root.string()));
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// Each value is written through one spelling of the path and read through another, so anything
// remembered under the path's text alone would show up as an old value.
TEST(ProfileIniWrite, TwoPathsToOneFileSeeEachOther) {
  fs::path root = MakeTempDir("paths");
  fs::create_directories(root / "sub");
  fs::path direct = root / "t.ini";
  fs::path dotted = root / "sub" / ".." / "t.ini";
  fs::path link = root / "link.ini";
  ASSERT_TRUE(WritePrivateProfileString("a", "k", "1", direct.string()));
  fs::create_symlink(direct, link);
  EXPECT_EQ(GetPrivateProfileString("a", "k", "", kBig, dotted.string()), "1");
  ASSERT_TRUE(WritePrivateProfileString("a", "k", "2", dotted.string()));
  EXPECT_EQ(GetPrivateProfileString("a", "k", "", kBig, link.string()), "2");
  ASSERT_TRUE(WritePrivateProfileString("a", "k", "3", link.string()));
  EXPECT_EQ(GetPrivateProfileString("a", "k", "", kBig, direct.string()), "3");
  // Writing through the link replaced its target, not the link.
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST(ProfileIniWrite, KeepsPermissionsAndLeavesNoTemporaryFile) {
  fs::path root = MakeTempDir("perm");
  fs::path file = root / "t.ini";
  ASSERT_TRUE(WriteFile(file, "[a]\nk=1\n"));
  // The mode is set explicitly so that the result does not depend on the umask; a file newly
  // created in place of the old one would otherwise get default permissions.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(WritePrivateProfileString("a", "k", "2", file.string()));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(root)) ++entries;
  // The one entry is t.ini itself; a leftover temporary file would make it two.
  EXPECT_EQ(entries, 1u);
}

// Each write changes one line of a shared file. If two writers started from the same text, the
// later one would put back a copy without the other's line. Counting 25 keys in each of the 4
// sections reveals any such loss.
TEST(ProfileIniWrite, ConcurrentWritersLoseNothing) {
  fs::path file = MakeTempDir("threads") / "t.ini";
  constexpr int kThreads = 4;
  constexpr int kKeys = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &file] {
      for (int i = 0; i < kKeys; ++i) {
        WritePrivateProfileString("s" + std::to_string(t), "k" + std::to_string(i), std::to_string(i), file.string());
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(GetPrivateProfileKeys("s" + std::to_string(t), file.string()).size(), static_cast<size_t>(kKeys));
  }
}

TEST(ProfileIniDelete, KeyAndSection) {
  fs::path file = MakeTempDir("delete") / "t.ini";
  ASSERT_TRUE(WriteFile(file, "; c\n[a]\nk=1\nj=2\nK=3\n[b]\nx=1\n[A]\nk=4\n"));
  ASSERT_TRUE(DeletePrivateProfileKey("A", "k", file.string()));
  // Both k=1 and K=3 are gone, since deleting removes every duplicate within the first matching
  // section. The later [A] keeps k=4.
  EXPECT_EQ(ReadFile(file), "; c\n[a]\nj=2\n[b]\nx=1\n[A]\nk=4\n");
  // The k=4 in the later [A] is not found, because the read stops at the first section of that
  // name.
  EXPECT_EQ(GetPrivateProfileString("a", "k", "gone", kBig, file.string()), "gone");
  // Deleting what is not there counts as success, for keys and sections alike.
  ASSERT_TRUE(DeletePrivateProfileKey("a", "missing", file.string()));
  ASSERT_TRUE(DeletePrivateProfileSection("missing", file.string()));
  // Unlike the key deletion, this removes every section of the name, so [a] and the later [A] both
  // go.
  ASSERT_TRUE(DeletePrivateProfileSection(" a ", file.string()));
  EXPECT_EQ(ReadFile(file), "; c\n[b]\nx=1\n");
  EXPECT_TRUE(GetPrivateProfileKeys("a", file.string()).empty());
  // Deleting from a missing file is not a failure and creates nothing.
  fs::path none = MakeTempDir("delete") / "none.ini";
  EXPECT_TRUE(DeletePrivateProfileKey("a", "k", none.string()));
  EXPECT_TRUE(DeletePrivateProfileSection("a", none.string()));
  EXPECT_FALSE(fs::exists(none));
}

// Names come back trimmed and in the file's spelling. B is dropped as a duplicate of b, while flag
// is listed although it has no equals sign and a read of it would give the default.
TEST(ProfileIniKeys, FileOrderFirstOfDuplicates) {
  fs::path file = MakeTempDir("keys") / "t.ini";
  ASSERT_TRUE(WriteFile(file, "[a]\n b = 1\n;c=2\nA=1\nB=3\nflag\n[other]\nz=1\n"));
  EXPECT_EQ(GetPrivateProfileKeys("A", file.string()), (std::vector<std::string>{"b", "A", "flag"}));
  EXPECT_TRUE(GetPrivateProfileKeys("none", file.string()).empty());
}

}  // namespace
