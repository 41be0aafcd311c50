/*
 * Checks the text lookup and the window translation against INI files written to a temporary
 * folder. A lookup finds its text in section "String" of the parsed file and gives the text itself
 * when there is no usable value. The parsed file is kept while its stamp holds, and the stamp is
 * compared again once an interval has passed; LanguageTest sets that interval to 0,
 * LanguageIntervalTest uses the real one with a clock moved by hand. The service is one shared
 * instance, so each test releases it at the end.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "platform/ProfileIni.h"
#include "tests/support/TestEnvironment.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ITextWindow.h"

namespace tavix {
namespace {

// A window tree of plain objects.
struct FakeWindow {
  std::string text;
  // The class name decides whether a child is translated; the default is one that is.
  std::string cls = "CWnd";
  bool noTranslate = false;
  std::vector<std::shared_ptr<FakeWindow>> children;
};

// Adapts a FakeWindow to the interface the service works on. It shares the node instead of copying
// it, so a text set by the service can be read from the test's own pointer.
class FakeTextWindow : public ITextWindow {
 public:
  explicit FakeTextWindow(std::shared_ptr<FakeWindow> w) : w_(std::move(w)) {}
  std::string GetWindowText() const override { return w_->text; }
  void SetWindowText(const std::string& text) override { w_->text = text; }
  std::string GetRuntimeClassName() const override { return w_->cls; }
  bool IsNoTranslate() const override { return w_->noTranslate; }
  std::vector<std::unique_ptr<ITextWindow>> GetChildren() override {
    std::vector<std::unique_ptr<ITextWindow>> out;
    // New wrappers on each call, over the same nodes: the service may drop them and the changed
    // texts stay.
    for (auto& c : w_->children) out.push_back(std::make_unique<FakeTextWindow>(c));
    return out;
  }

 private:
  std::shared_ptr<FakeWindow> w_;
};

std::shared_ptr<FakeWindow> Win(std::string text, std::string cls = "CWnd") {
  auto w = std::make_shared<FakeWindow>();
  w->text = std::move(text);
  w->cls = std::move(cls);
  return w;
}

// Gives each test a language file of its own and the shared service with interval 0. The service
// outlives a single test unless it is released, which TearDown does so that neither the file nor
// the interval reaches the next one.
class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir("lang");
    file_ = (dir_ / "English.ini").string();
    std::string longValue(350, 'x');
    // Three of the 350 letters give way to two characters of two bytes each: 349 characters in 351
    // bytes, so a cut that counts bytes differs from one that counts characters.
    longValue.replace(0, 3, "\xC3\xA4\xC3\xA4");  // starts with two 2-byte characters
    test::WriteFile(file_,
                    "; translations\r\n"
                    "[String]\r\n"
                    "system prompt=Systemhinweis\r\n"
                    "Empty=\r\n"
                    "Long=" + longValue + "\r\n"
                    "OK=Gut\r\n"
                    "Cancel=Abbrechen\r\n"
                    "Dialog=Fenster\r\n"
                    "Load background image [FilePath] failed!=Bild [FilePath] fehlt!\r\n");
    // These tests see every change at once; the interval has tests of its own below.
    CInitLanguage::GetInstance()->SetStampInterval(0);
  }
  void TearDown() override { CInitLanguage::ReleaseInstance(); }

  std::filesystem::path dir_;
  std::string file_;
};

TEST_F(LanguageTest, WithoutFileEveryTextIsItsOwnTranslation) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  EXPECT_EQ(lang->GetString("System Prompt"), "System Prompt");
  EXPECT_EQ(lang->GetString(""), "");
}

TEST_F(LanguageTest, LooksTextsUpInSectionString) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  ASSERT_TRUE(lang->SetLanguageFile(file_));
  struct Case {
    std::string key;
    std::string expected;
  } cases[] = {
      {"System Prompt", "Systemhinweis"},  // keys match without regard to case
      {"OK", "Gut"},
      {"Empty", "Empty"},                  // an empty value gives the English text
      {"Not In File", "Not In File"},      // a missing key gives the key
      {"Load background image [FilePath] failed!", "Bild [FilePath] fehlt!"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(lang->GetString(c.key), c.expected) << c.key;
}

TEST_F(LanguageTest, LongTranslationIsCutTo299Characters) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  lang->SetLanguageFile(file_);
  std::string value = lang->GetString("Long");
  // 299 code points: two 2-byte characters and 297 single bytes.
  EXPECT_EQ(value.size(), 2u * 2u + 297u);
  EXPECT_EQ(value.substr(0, 4), "\xC3\xA4\xC3\xA4");
}

TEST_F(LanguageTest, MissingFileMeansNoTranslation) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  // The path is kept although nothing is there; the lookup then falls back to the text.
  lang->SetLanguageFile((dir_ / "missing.ini").string());
  EXPECT_EQ(lang->GetString("OK"), "OK");
}

TEST_F(LanguageTest, EachLookupReadsTheFileAnew) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  lang->SetLanguageFile(file_);
  EXPECT_EQ(lang->GetString("OK"), "Gut");
  // The new text is much shorter than the old, so the stamp differs by size even if both writes
  // carry the same time.
  test::WriteFile(file_, "[String]\nOK=Prima\n");
  EXPECT_EQ(lang->GetString("OK"), "Prima");
}

// The modification time of a file, to the nanosecond.
timespec ModificationTime(const std::string& path) {
  struct stat st {};
  // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
  // one.
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mtim;
}

void SetModificationTime(const std::string& path, timespec when) {
  // utimensat takes the access time first and the modification time second; both get the same
  // value.
  const timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(LanguageTest, RewriteWithANewTimeStampIsSeen) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  const std::string file = (dir_ / "Small.ini").string();
  ASSERT_TRUE(test::WriteFile(file, "[String]\nOK=Gut\n"));
  ASSERT_TRUE(lang->SetLanguageFile(file));
  EXPECT_EQ(lang->GetString("OK"), "Gut");
  // Same size, time stamp one nanosecond later.
  timespec before = ModificationTime(file);
  ASSERT_TRUE(test::WriteFile(file, "[String]\nOK=Top\n"));
  timespec later = before;
  // Carries into the seconds: after 999999999 nanoseconds comes 0 of the next second, since
  // utimensat refuses a larger value.
  if (++later.tv_nsec == 1000000000) {
    later.tv_nsec = 0;
    ++later.tv_sec;
  }
  // Set by hand, because two quick writes can get the same time from the file system and the
  // change would then not show.
  SetModificationTime(file, later);
  EXPECT_EQ(lang->GetString("OK"), "Top");
  // A file put in its place by a rename is another file, even with the same size and time.
  const std::string replacement = (dir_ / "Small.ini.new").string();
  ASSERT_TRUE(test::WriteFile(replacement, "[String]\nOK=Neu\n"));
  SetModificationTime(replacement, later);
  // Size and time equal those of the file it replaces, so only the identity of the file can tell
  // the service that the content is new.
  ASSERT_EQ(std::rename(replacement.c_str(), file.c_str()), 0);
  EXPECT_EQ(lang->GetString("OK"), "Neu");
}

// The file is parsed once: a rewrite that keeps size and time stamp is not read.
TEST_F(LanguageTest, LookupsUseTheParsedFileWhileItsStampHolds) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  ASSERT_TRUE(lang->SetLanguageFile(file_));
  EXPECT_EQ(lang->GetString("OK"), "Gut");
  const timespec stamp = ModificationTime(file_);
  std::string text = test::ReadFile(file_);
  // Six characters for six, so the size stays the same; with the time put back below, nothing in
  // the stamp changes.
  text.replace(text.find("OK=Gut"), 6, "OK=Neu");
  ASSERT_TRUE(test::WriteFile(file_, text));
  SetModificationTime(file_, stamp);
  // The old answer is the proof that the file was not read again, although "OK=Neu" is on disk.
  EXPECT_EQ(lang->GetString("OK"), "Gut");
  EXPECT_EQ(lang->GetString("Cancel"), "Abbrechen");
  // Setting the file again drops what was parsed.
  ASSERT_TRUE(lang->SetLanguageFile(file_));
  EXPECT_EQ(lang->GetString("OK"), "Neu");
}

// A file that disappears gives the English texts, as the INI read would; it is read again
// when it comes back.
TEST_F(LanguageTest, VanishedFileGivesTheTextsThemselves) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  ASSERT_TRUE(lang->SetLanguageFile(file_));
  EXPECT_EQ(lang->GetString("OK"), "Gut");
  const std::string moved = file_ + ".moved";
  ASSERT_EQ(std::rename(file_.c_str(), moved.c_str()), 0);
  EXPECT_EQ(lang->GetString("OK"), "OK");
  // The rename brings back the same file with its old size and time. The service must still read
  // it, so the miss in between may not leave the old stamp standing as if the content were known.
  ASSERT_EQ(std::rename(moved.c_str(), file_.c_str()), 0);
  EXPECT_EQ(lang->GetString("OK"), "Gut");
}

TEST_F(LanguageTest, LanguageSwitchUsesTheNewFile) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  const std::string french = (dir_ / "French.ini").string();
  ASSERT_TRUE(test::WriteFile(french, "[String]\nOK=Bien\n"));
  ASSERT_TRUE(lang->SetLanguageFile(file_));
  EXPECT_EQ(lang->GetString("OK"), "Gut");
  ASSERT_TRUE(lang->SetLanguageFile(french));
  EXPECT_EQ(lang->GetLanguageFile(), french);
  EXPECT_EQ(lang->GetString("OK"), "Bien");
  // French.ini has no such key, and the entries of the file used before must not show through.
  EXPECT_EQ(lang->GetString("Cancel"), "Cancel");
  ASSERT_TRUE(lang->SetLanguageFile(file_));
  EXPECT_EQ(lang->GetString("OK"), "Gut");
  // An empty path turns the translation off; it is accepted, not refused.
  ASSERT_TRUE(lang->SetLanguageFile(""));
  EXPECT_EQ(lang->GetString("OK"), "OK");
}

// Every lookup answers as the INI read of section "String" with a 300-character buffer.
TEST_F(LanguageTest, LookupsAnswerAsTheIniRead) {
  const std::string file = (dir_ / "Tricky.ini").string();
  // Each line tries one rule of the INI format: a byte order mark, keys before the first section,
  // spaces around names and values, comments, a key given twice, keys without '=', quotes, and a
  // second section of the same name. The keys in [Interface] and [Other] must not be found at all.
  ASSERT_TRUE(test::WriteFile(file,
                              "\xEF\xBB\xBF" "Before=no section\r\n"
                              "[Interface]\r\n"
                              "OK=wrong section\r\n"
                              "  [ string ]  trailing text\r\n"
                              "; OK=comment\r\n"
                              "  Dup = first \r\n"
                              "DUP=second\r\n"
                              "Bare\r\n"
                              "bare=later value\r\n"
                              "Flag\r\n"
                              "Quoted=\"  in quotes  \"\r\n"
                              "Single=  'single'  \r\n"
                              "Mixed=\"mixed'\r\n"
                              "Twice=\"\"x\"\"\r\n"
                              "Equals=a=b=c\r\n"
                              "Empty=\r\n"
                              "EmptyQuotes=\"\"\r\n"
                              "\t Tabbed\t=\tvalue\t\r\n"
                              "\xC3\x84pfel=Apfel\r\n"
                              "\xE2\x84\xAA" "elvin=Kelvin sign\r\n"
                              "Bad\xFF=invalid byte\r\n"
                              "Long=" + std::string(310, 'y') + "\r\n"
                              "Brackets [x]=klammer\r\n"
                              "[STRING]\r\n"
                              "Late=second section\r\n"
                              "[Other]\r\n"
                              "Other=x\r\n"));
  CInitLanguage* lang = CInitLanguage::GetInstance();
  ASSERT_TRUE(lang->SetLanguageFile(file));
  // The first "Dup" wins, but "Bare" without '=' does not count, so its later line does. One
  // matching pair of quotes goes: ""x"" becomes "x" with one pair left, while "mixed' ends in
  // another quote and stays whole. Spaces outside the quotes are cut, those inside are kept. Case
  // is ignored beyond ASCII too. "Late" stands in a second [STRING] section, which is not read, so
  // the text answers for itself.
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"Before", "Before"},
      {"OK", "OK"},
      {"dup", "first"},
      {" Dup ", "first"},
      {"Bare", "later value"},
      {"Flag", "Flag"},
      {"Quoted", "  in quotes  "},
      {"Single", "single"},
      {"Mixed", "\"mixed'"},
      {"Twice", "\"x\""},
      {"Equals", "a=b=c"},
      {"Empty", "Empty"},
      {"EmptyQuotes", "EmptyQuotes"},
      {"tabbed", "value"},
      {"\xC3\xA4PFEL", "Apfel"},
      {"kelvin", "Kelvin sign"},
      {"Bad\xFF", "invalid byte"},
      {"Long", std::string(299, 'y')},
      {"brackets [X]", "klammer"},
      {"Late", "Late"},
      {"Other", "Other"},
      {"   ", "   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The same expectation is checked against the plain INI read and against the service, so the
    // two cannot drift apart. The INI read gives "" for a missing key and for an empty value, and
    // both become the text itself. A buffer of 300 leaves room for 299 characters, hence 299 of
    // the 310 letters in "Long".
    const std::string iniRead = platform::GetPrivateProfileString("String", c.text, "", 300, file);
    EXPECT_EQ(iniRead.empty() ? c.text : iniRead, c.expected);
    EXPECT_EQ(lang->GetString(c.text), c.expected);
  }
}

// Lookups from several threads while the language changes: every answer is one of the
// two files' texts.
TEST_F(LanguageTest, ConcurrentLookupsDuringLanguageSwitches) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  const std::string french = (dir_ / "French.ini").string();
  ASSERT_TRUE(test::WriteFile(french, "[String]\nOK=Bien\n"));
  ASSERT_TRUE(lang->SetLanguageFile(file_));
  // The threads only count; the check is made once, after they are joined.
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    // Captures the locals by reference, so the threads must be joined before the test returns.
    readers.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) {
        std::string value = lang->GetString("OK");
        if (value != "Gut" && value != "Bien") ++wrong;
      }
    });
  }
  // Switches while the readers run: even steps set French, odd ones the first file. With interval
  // 0 the lookups also compare stamps as they go.
  for (int i = 0; i < 200; ++i) lang->SetLanguageFile(i % 2 ? file_ : french);
  for (auto& r : readers) r.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Puts a whole new file in place, as an editor saves it.
void ReplaceFile(const std::string& file, const std::string& text) {
  const std::string replacement = file + ".new";
  ASSERT_TRUE(test::WriteFile(replacement, text));
  // The rename swaps the file in one step: a reader finds the old text or the whole new one, not a
  // half-written file.
  ASSERT_EQ(std::rename(replacement.c_str(), file.c_str()), 0);
}

// The service as the program runs it: the stamp holds for the interval on a clock the
// test moves.
class LanguageIntervalTest : public LanguageTest {
 protected:
  void SetUp() override {
    // The base comes first, since it sets the interval to 0; the real interval has to be set after
    // it.
    LanguageTest::SetUp();
    previousClock_ = platform::SetClockSource(&clock_);
    CInitLanguage::GetInstance()->SetStampInterval(CInitLanguage::kStampIntervalMs);
  }
  void TearDown() override {
    // The clock is a member of the fixture, so the earlier source must be back before the fixture
    // goes away.
    platform::SetClockSource(previousClock_);
    LanguageTest::TearDown();
  }

  // Time stands still unless a test calls Advance, so the interval can be tested to the
  // millisecond without waiting. The start value only has to be above 0 here; the tests work with
  // differences.
  platform::ManualClock clock_{50000};
  platform::IClockSource* previousClock_ = nullptr;
};

// A change of the file is seen by the first lookup after the interval, not before: until
// then no stamp is taken (a stamp would see each of these changes).
TEST_F(LanguageIntervalTest, ChangedFileIsSeenOnlyAfterTheInterval) {
  const int64_t interval = CInitLanguage::kStampIntervalMs;
  enum class Change { Write, Rename, Remove };
  struct Case {
    const char* name;
    const char* before;  // the file's text, or null for no file
    Change change;
    const char* after;
    std::string expectedBefore;
    std::string expectedAfter;
  } cases[] = {
      {"rewritten", "[String]\nOK=Gut\n", Change::Write, "[String]\nOK=Prima, ganz neu\n", "Gut", "Prima, ganz neu"},
      {"created", nullptr, Change::Write, "[String]\nOK=Gut\n", "OK", "Gut"},
      {"replaced by a rename", "[String]\nOK=Gut\n", Change::Rename, "[String]\nOK=Ersetzt\n", "Gut", "Ersetzt"},
      {"removed", "[String]\nOK=Gut\n", Change::Remove, nullptr, "Gut", "OK"},
  };
  CInitLanguage* lang = CInitLanguage::GetInstance();
  // Each case has a file of its own name, so no content or stamp is left over from the case
  // before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = (dir_ / (std::string(c.name) + ".ini")).string();
    if (c.before) {
      ASSERT_TRUE(test::WriteFile(file, c.before));
    }
    // In the "created" case there is no file yet, and setting the path still succeeds. That the
    // file is missing then holds for an interval as well, just as its content would.
    ASSERT_TRUE(lang->SetLanguageFile(file));
    EXPECT_EQ(lang->GetString("OK"), c.expectedBefore);
    // A full interval makes the next lookup compare the stamp. It finds no change and starts the
    // interval anew, so the times below count from this lookup and not from SetLanguageFile.
    clock_.Advance(interval);
    EXPECT_EQ(lang->GetString("OK"), c.expectedBefore);  // found unchanged: a new interval starts

    switch (c.change) {
      case Change::Write:
        ASSERT_TRUE(test::WriteFile(file, c.after));
        break;
      case Change::Rename:
        ReplaceFile(file, c.after);
        break;
      case Change::Remove:
        ASSERT_EQ(std::remove(file.c_str()), 0);
        break;
    }
    EXPECT_EQ(lang->GetString("OK"), c.expectedBefore);
    // One millisecond short of the interval: the old answer must still hold.
    clock_.Advance(interval - 1);
    EXPECT_EQ(lang->GetString("OK"), c.expectedBefore);
    // Another text asked within the interval must not cause a stamp check either.
    EXPECT_EQ(lang->GetString("Cancel"), "Cancel");
    // Now exactly one interval has passed since the last check, and that is enough.
    clock_.Advance(1);
    EXPECT_EQ(lang->GetString("OK"), c.expectedAfter);
    // Asked again at the same moment, the answer must be the new one too, not one kept from before
    // the change.
    EXPECT_EQ(lang->GetString("OK"), c.expectedAfter);
  }
}

// Setting the file, even the same one, reads it at the next lookup whatever the interval.
TEST_F(LanguageIntervalTest, SettingTheFileReadsItAtOnce) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  ASSERT_TRUE(lang->SetLanguageFile(file_));
  EXPECT_EQ(lang->GetString("OK"), "Gut");
  ASSERT_TRUE(test::WriteFile(file_, "[String]\nOK=Sofort\n"));
  // The clock has not moved, so the rewritten file is not noticed yet.
  EXPECT_EQ(lang->GetString("OK"), "Gut");
  ASSERT_TRUE(lang->SetLanguageFile(file_));
  EXPECT_EQ(lang->GetString("OK"), "Sofort");
  // The new content has no "Cancel": the old entries are replaced as a whole, not merged.
  EXPECT_EQ(lang->GetString("Cancel"), "Cancel");
}

// Many distinct texts, each asked twice (texts made at run time, such as names): every
// answer is the INI read's, first time and again.
TEST_F(LanguageIntervalTest, ManyDistinctTextsAnswerAsTheIniRead) {
  constexpr int kTexts = 40000;
  std::string text = "[String]\n";
  // Only every third number gets an entry, so found and missing texts alternate.
  for (int i = 0; i < kTexts; i += 3) text += "Text " + std::to_string(i) + "=Wort " + std::to_string(i) + "\n";
  ASSERT_TRUE(test::WriteFile(file_, text));
  CInitLanguage* lang = CInitLanguage::GetInstance();
  ASSERT_TRUE(lang->SetLanguageFile(file_));
  int wrong = 0;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kTexts; ++i) {
      // Odd numbers ask in capitals. "TEXT 3" finds the key "Text 3" and gives "Wort 3"; "TEXT 5"
      // has no entry and must come back with its own capitals, not as "Text 5".
      const std::string english = (i % 2 ? "TEXT " : "Text ") + std::to_string(i);
      const std::string expected = i % 3 == 0 ? "Wort " + std::to_string(i) : english;
      if (lang->GetString(english) != expected) ++wrong;
    }
    // Makes the second round begin with a stamp check; the file is unchanged, so the answers must
    // be too.
    clock_.Advance(CInitLanguage::kStampIntervalMs);
  }
  EXPECT_EQ(wrong, 0);
}

// Lookups from several threads while the file changes and the clock moves: every answer
// is one of the file's two versions, and the last version wins after the interval.
TEST_F(LanguageIntervalTest, ConcurrentLookupsWhileTheFileChanges) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  const std::string file = (dir_ / "Changing.ini").string();
  ASSERT_TRUE(test::WriteFile(file, "[String]\nOK=Gut\n"));
  ASSERT_TRUE(lang->SetLanguageFile(file));
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value, because the loop variable changes and ends while the thread runs.
    readers.emplace_back([&, t] {
      int i = 0;
      while (!stop.load()) {
        // Odd turns ask for "OK", even ones for one of 50 texts that the file lacks. Those come
        // back unchanged, so an answer that begins with "Text " is right as well.
        const std::string value = lang->GetString(++i % 2 ? "OK" : "Text " + std::to_string((i + t) % 50));
        if (value != "Gut" && value != "Besser" && value.rfind("Text ", 0) != 0) ++wrong;
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    ReplaceFile(file, i % 2 ? "[String]\nOK=Gut\n" : "[String]\nOK=Besser\n");
    // Half an interval for each new file, so some versions may be replaced before a lookup ever
    // sees them; the readers accept either text.
    clock_.Advance(CInitLanguage::kStampIntervalMs / 2);
  }
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(wrong.load(), 0);
  // Written only after the readers have ended, since they would count "Zuletzt" as wrong.
  ReplaceFile(file, "[String]\nOK=Zuletzt\n");
  clock_.Advance(CInitLanguage::kStampIntervalMs);
  EXPECT_EQ(lang->GetString("OK"), "Zuletzt");
}

TEST_F(LanguageTest, ReleaseGivesANewEmptyService) {
  // The file is set first, so the empty path below shows that the new instance took nothing over.
  CInitLanguage::GetInstance()->SetLanguageFile(file_);
  CInitLanguage::ReleaseInstance();
  CInitLanguage::ReleaseInstance();  // a second release does nothing
  EXPECT_EQ(CInitLanguage::GetInstance()->GetLanguageFile(), "");
  EXPECT_EQ(CInitLanguage::GetInstance()->GetString("OK"), "OK");
}

TEST_F(LanguageTest, TranslateWindowTranslatesCaptionAndDirectChildrenOnly) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  lang->SetLanguageFile(file_);

  auto dialog = Win("Dialog");
  auto button = Win("OK", "CButton");
  auto untranslated = Win("Apply", "CButton");
  // "OK" and "Cancel" both have translations, so the edit field and the grid below keep their
  // texts because of their class names alone.
  auto edit = Win("OK", "CEdit");
  auto grid = Win("Cancel", "CVistagridctrl1");
  auto marked = Win("OK");
  // An ordinary class with a translatable text: only the mark keeps it as it is.
  marked->noTranslate = true;
  auto page = Win("Cancel");  // a child dialog: translated itself, its children not
  auto grandchild = Win("OK", "CButton");
  page->children.push_back(grandchild);
  dialog->children = {button, untranslated, edit, grid, marked, page};

  FakeTextWindow window(dialog);
  // The service works through wrappers; the checks below read the shared nodes behind them.
  lang->TranslateWindow(&window);

  EXPECT_EQ(dialog->text, "Fenster");
  EXPECT_EQ(button->text, "Gut");
  EXPECT_EQ(untranslated->text, "Apply");
  EXPECT_EQ(edit->text, "OK");
  EXPECT_EQ(grid->text, "Cancel");
  EXPECT_EQ(marked->text, "OK");
  EXPECT_EQ(page->text, "Abbrechen");
  EXPECT_EQ(grandchild->text, "OK");
}

// An empty caption must stay empty and must not end the work before the children are reached.
TEST_F(LanguageTest, TranslateWindowWithEmptyCaptionTranslatesOnlyChildren) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  lang->SetLanguageFile(file_);
  auto dialog = Win("");
  auto label = Win("Cancel", "CStatic");
  dialog->children = {label};
  FakeTextWindow window(dialog);
  lang->TranslateWindow(&window);
  EXPECT_EQ(dialog->text, "");
  EXPECT_EQ(label->text, "Abbrechen");
  lang->TranslateWindow(nullptr);  // no window: nothing happens
}

}  // namespace
}  // namespace tavix
