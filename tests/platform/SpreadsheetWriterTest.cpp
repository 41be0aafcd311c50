/*
 * Writes workbooks with SpreadsheetWriter and reads them back with unzip, so the checks look at
 * the XML in the saved file and not at the writer's own state. The usual path is SetCell, Save,
 * UnzipMember for the sheet, then InlineText for one cell. Calls report 0 for success and -1 for
 * failure. The last test makes a save fail through the process-wide hook of the atomic file
 * writer, which has to be cleared before another save can succeed.
 */
#include "platform/SpreadsheetWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/AtomicFile.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Unzip.h"

namespace fs = std::filesystem;
using namespace tavix::platform;
using tavix::test::MakeTempDir;
using tavix::test::ReadFile;
using tavix::test::UnzipMember;
using tavix::test::WriteFile;

namespace {

constexpr const char* kSheet = "xl/worksheets/sheet1.xml";

// Counts matches that do not overlap: the search goes on behind each match, so the text looked for
// must not be empty.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The text of the inline string of a cell such as "B2"; "<none>" when the cell is not one.
std::string InlineText(const std::string& sheetXml, const std::string& cell) {
  // The closing quote belongs to the pattern; without it a search for A1 would also stop at A10.
  const size_t start = sheetXml.find("<c r=\"" + cell + "\"");
  if (start == std::string::npos) return "<none>";
  const size_t tagEnd = sheetXml.find('>', start);
  if (tagEnd == std::string::npos) return "<none>";
  if (sheetXml.substr(start, tagEnd - start).find(" t=\"inlineStr\"") == std::string::npos) return "<none>";
  if (sheetXml.compare(tagEnd + 1, 6, "<is><t") != 0) return "<none>";
  // Skips the six characters of "<is><t" and goes to the end of that tag, so attributes on the
  // text element do not matter.
  const size_t textStart = sheetXml.find('>', tagEnd + 1 + 6);
  // A missing tag end makes this search fail as well, so one check below covers both positions.
  const size_t textEnd = sheetXml.find("</t></is></c>", textStart);
  if (textStart == std::string::npos || textEnd == std::string::npos) return "<none>";
  return sheetXml.substr(textStart + 1, textEnd - textStart - 1);
}

class SpreadsheetWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a machine without unzip gives
    // this one message.
    if (!tavix::test::HaveUnzip()) GTEST_FAIL() << "unzip is needed (scripts/install-deps.sh installs it)";
    dir_ = MakeTempDir("xlsx");
  }
  fs::path dir_;
};

TEST_F(SpreadsheetWriterTest, EveryCellIsAnInlineTextNeverAFormula) {
  SpreadsheetWriter writer;
  ASSERT_EQ(writer.SetSheetName("Log"), 0);
  struct Case {
    int row, column;
    std::string text, cell, xml;
  };
  // Texts that look like formulas or numbers must come back unchanged, "0042" with its zeros. A
  // control character is written as _x0007_. A text that already looks like such an escape gets
  // its first underscore escaped, so it is not read as "A". A byte that is not valid UTF-8 becomes
  // the replacement character, EF BF BD.
  const std::vector<Case> cases = {
      {1, 1, "=1+1", "A1", "=1+1"},
      {1, 2, "+CMD|' /C calc'!A0", "B1", "+CMD|' /C calc'!A0"},
      {1, 3, "@SUM(A1:A2)", "C1", "@SUM(A1:A2)"},
      {2, 1, "-2", "A2", "-2"},
      {2, 2, "0042", "B2", "0042"},
      {2, 3, "a<b & c>d", "C2", "a&lt;b &amp; c&gt;d"},
      {3, 1, "Kamera \xC3\x9C" "berwachung", "A3", "Kamera \xC3\x9C" "berwachung"},
      {3, 2, "bell\x07", "B3", "bell_x0007_"},
      {3, 3, "_x0041_", "C3", "_x005F_x0041_"},
      {3, 4, "bad \xFF byte", "D3", "bad \xEF\xBF\xBD byte"},
  };
  for (const Case& c : cases) ASSERT_EQ(writer.SetCell(c.row, c.column, c.text), 0) << c.cell;
  const std::string path = (dir_ / "log.xlsx").string();
  ASSERT_EQ(writer.Save(path), 0);

  const std::string workbook = UnzipMember(path, "xl/workbook.xml");
  EXPECT_NE(workbook.find("<sheet name=\"Log\""), std::string::npos) << workbook;
  const std::string sheet = UnzipMember(path, kSheet);
  ASSERT_FALSE(sheet.empty());
  for (const Case& c : cases) EXPECT_EQ(InlineText(sheet, c.cell), c.xml) << c.cell << "\n" << sheet;
  // As many inline cells as cases: none is missing and none was added.
  EXPECT_EQ(Count(sheet, "t=\"inlineStr\""), static_cast<int>(cases.size()));
  EXPECT_EQ(Count(sheet, "<f>"), 0);
  EXPECT_EQ(Count(sheet, "<v>"), 0);  // no number and no shared-string cell
  // Cells carry the text number format, so editing them keeps them texts.
  const std::string styles = UnzipMember(path, "xl/styles.xml");
  EXPECT_NE(styles.find("formatCode=\"@\""), std::string::npos) << styles;
}

TEST_F(SpreadsheetWriterTest, BoundsAndSheetNames) {
  SpreadsheetWriter writer;
  struct Cell {
    int row, column, result;
  };
  // Rows and columns count from 1. The last valid ones are row 1048576 and column 16384, and one
  // past either is refused.
  for (const Cell& c : std::vector<Cell>{{0, 1, -1}, {1, 0, -1}, {1, 16385, -1}, {1048577, 1, -1},
                                         {1, 16384, 0}, {1048576, 1, 0}, {1, 1, 0}}) {
    EXPECT_EQ(writer.SetCell(c.row, c.column, "x"), c.result) << c.row << "," << c.column;
  }
  struct Name {
    std::string name;
    bool valid;
  };
  for (const Name& n : std::vector<Name>{{"Log", true},
                                         {"", false},
                                         {"a/b", false},
                                         {"a[1]", false},
                                         {"what?", false},
                                         {"'quoted'", false},
                                         {std::string(31, 'x'), true},
                                         {std::string(32, 'x'), false},
                                         {"Журнал", true}}) {
    EXPECT_EQ(SpreadsheetWriter::IsValidSheetName(n.name), n.valid) << n.name;
  }
  // A refused name leaves the default in place.
  EXPECT_EQ(writer.SetSheetName("a:b"), -1);
  EXPECT_EQ(writer.SheetName(), "Sheet1");
}

TEST_F(SpreadsheetWriterTest, LongTextIsCutBetweenCharacters) {
  SpreadsheetWriter writer;
  std::string text;
  // Ten characters over the limit. The cut text is expected to be twice kMaxCellChars in bytes, so
  // the limit counts characters; a cut by bytes would keep only half as many.
  for (size_t i = 0; i < SpreadsheetWriter::kMaxCellChars + 10; ++i) text += "\xC3\xA9";  // é, two bytes each
  ASSERT_EQ(writer.SetCell(1, 1, text), 0);
  const std::string path = (dir_ / "long.xlsx").string();
  ASSERT_EQ(writer.Save(path), 0);
  const std::string written = InlineText(UnzipMember(path, kSheet), "A1");
  EXPECT_EQ(written.size(), SpreadsheetWriter::kMaxCellChars * 2);
  EXPECT_EQ(written, text.substr(0, SpreadsheetWriter::kMaxCellChars * 2));
}

TEST_F(SpreadsheetWriterTest, FailuresAreResultsAndKeepTheOldFile) {
  SpreadsheetWriter writer;
  ASSERT_EQ(writer.SetCell(1, 1, "new"), 0);
  EXPECT_EQ(writer.Save(""), -1);
  EXPECT_EQ(writer.Save((dir_ / "no such folder" / "x.xlsx").string()), -1);
  // Save does not create missing folders.
  EXPECT_FALSE(fs::exists(dir_ / "no such folder"));

  const fs::path old = dir_ / "old.xlsx";
  ASSERT_TRUE(WriteFile(old, "the old workbook"));
  // The hook answers each step with an error number, 0 meaning go on. Failing at the rename is the
  // late case: the new content has been prepared, but the old file has not been replaced.
  SetAtomicWriteHookForTesting([](AtomicWriteStep step, int, const std::string&) {
    return step == AtomicWriteStep::Rename ? EIO : 0;
  });
  EXPECT_EQ(writer.Save(old.string()), -1);
  SetAtomicWriteHookForTesting({});
  EXPECT_EQ(ReadFile(old), "the old workbook");
  // The failed save must also have cleaned up its temporary file.
  for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }

  // The same writer saves again: a failure does not cost it its cells.
  ASSERT_EQ(writer.Save(old.string()), 0);
  EXPECT_EQ(InlineText(UnzipMember(old.string(), kSheet), "A1"), "new");
}

}  // namespace
