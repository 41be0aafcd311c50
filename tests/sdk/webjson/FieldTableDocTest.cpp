// The field tables of docs/webjson.md against the tables the library packs and parses by:
// every name has its table, and each row (repeated rows expanded) gives a field's name,
// offset, width, kind and range exactly as the library has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/webjson/WebJson.h"

#include "tests/BuildPaths.h"

namespace {

namespace json = tavix::devproto::json;

// One field's row, the common form both sides are brought to: Expand() makes it from the document,
// the test makes it from the library's WebJsonField. The defaulted comparison covers all five
// members, so a difference in any one of them fails the row.
struct Row {
  std::string name;
  uint32_t offset = 0;
  uint32_t width = 0;
  std::string kind;
  std::string range;
  bool operator==(const Row&) const = default;
};

// Lets a failed assertion print a row readably, for example "hue @8 4 u32 [0..255]" for a row of
// those values.
std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << r.name << " @" << r.offset << " " << r.width << " " << r.kind << " [" << r.range << "]";
}

// Strips spaces only, not tabs. A text of nothing but spaces has no first character to keep and
// gives an empty string.
std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  const size_t last = s.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Splits a table line at its bars. The scan starts at 1 to skip the opening bar, and a cell is
// stored only when its closing bar is met: "| a | b |" gives {"a", "b"}, and text after the last
// bar is dropped. A bar inside a cell would split it.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '|') {
      cells.push_back(Trim(cell));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  return cells;
}

// A decimal number with thousands commas.
uint32_t Number(const std::string& text) {
  // std::stoul() throws when no digit is left, so the caller must pass a text that starts with a
  // number; "65,535" gives 65535.
  std::string digits;
  for (char c : text) {
    if (c != ',') digits += c;
  }
  return static_cast<uint32_t>(std::stoul(digits));
}

// Commas go in from the right, so an insertion never shifts a position still to come: 2147483647
// has ten digits and takes them at 7, 4 and 1, giving "2,147,483,647".
std::string Grouped(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  // The sign is U+2212, not the ASCII hyphen; the document's range cells have to use the same
  // character to compare equal.
  return (value < 0 ? "\u2212" : "") + digits;
}

// "16 + 96i + 8j" at the given indices.
uint32_t Offset(const std::string& expression, const std::map<char, uint32_t>& index) {
  // Adds up the terms between plus signs: with i = 2 and j = 3 the example gives 16 + 192 + 24 =
  // 232. A bare letter counts once.
  uint32_t sum = 0;
  std::stringstream terms(expression);
  std::string term;
  while (std::getline(terms, term, '+')) {
    term = Trim(term);
    EXPECT_FALSE(term.empty()) << expression;
    if (term.empty()) continue;
    const char last = term.back();
    if (std::isalpha(static_cast<unsigned char>(last))) {
      const std::string factor = term.substr(0, term.size() - 1);
      EXPECT_TRUE(index.count(last)) << "offset " << expression << " names an index the field has not";
      // A letter without a loop has already failed the expectation above; it adds 0 here so that
      // at() isn't called for a missing key.
      sum += (factor.empty() ? 1 : Number(factor)) * (index.count(last) ? index.at(last) : 0);
    } else {
      sum += Number(term);
    }
  }
  return sum;
}

// The words must match the document's kind column letter for letter.
const char* KindName(int32_t kind) {
  switch (kind) {
    case WEBJSON_U8: return "u8";
    case WEBJSON_I8: return "i8";
    case WEBJSON_U16: return "u16";
    case WEBJSON_U32: return "u32";
    case WEBJSON_I32: return "i32";
    case WEBJSON_TEXT: return "text";
    case WEBJSON_BYTES: return "bytes";
    case WEBJSON_WORDS: return "words";
    default: return "?";
  }
}

// What a parse accepts for a field: the values of its width and signedness, or its length.
std::string Range(int32_t kind, uint32_t width) {
  switch (kind) {
    case WEBJSON_U8: return "0..255";
    case WEBJSON_I8: return "\u2212" "128..127";
    case WEBJSON_U16: return "0..65,535";
    case WEBJSON_U32: return "0..4,294,967,295";
    case WEBJSON_I32: return Grouped(-2147483648LL) + ".." + Grouped(2147483647LL);
    // One byte of the width is kept for the NUL: a field 32 bytes wide takes at most 31 bytes of
    // text.
    case WEBJSON_TEXT: return "at most " + Grouped(width - 1) + " bytes";
    case WEBJSON_BYTES: return "at most " + Grouped(width) + " bytes";
    // The width is in bytes and a word takes four: a width of 16 allows 4 words.
    case WEBJSON_WORDS: return "at most " + Grouped(width / 4) + " words";
    default: return "?";
  }
}

// The rows of one table, repeated rows expanded: a field cell "`a[i].b[j]`, i = 0..3, j =
// 0..10" stands for every i and j, its offset cell "16 + 96i + 8j" gives each offset, and
// a reserved field is named by its offset ("reserved@<offset>").
std::vector<Row> Expand(const std::vector<std::string>& cells) {
  // The cells are read in the order field, offset, width, kind, range, so the caller has to pass
  // at least five.
  std::vector<Row> rows;
  const std::string& field = cells[0];
  const size_t open = field.find('`');
  const size_t close = field.find('`', open + 1);
  EXPECT_NE(close, std::string::npos) << field;
  // The expectation only records the failure. A fatal assertion can't be used in a function that
  // returns a value, so the way out is explicit.
  if (close == std::string::npos) return rows;
  const std::string pattern = field.substr(open + 1, close - open - 1);
  std::vector<std::pair<char, uint32_t>> loops;  // index letter, last value
  std::stringstream rest(field.substr(close + 1));
  std::string part;
  while (std::getline(rest, part, ',')) {
    part = Trim(part);
    // The text after the closing backtick starts with a comma, which makes the first part empty.
    if (part.empty()) continue;
    const size_t dots = part.find("..");
    // Fixed positions are read from "i = 0..3": the letter at 0, the equals sign at 2, the first
    // value from 4 up to the dots, the last value after them.
    EXPECT_TRUE(part.size() > 4 && part[1] == ' ' && part[2] == '=' && dots != std::string::npos) << field;
    if (dots == std::string::npos) return rows;
    // Loops have to start at 0, because the indices below are reset to 0.
    EXPECT_EQ(Number(part.substr(4, dots - 4)), 0u) << field;
    loops.emplace_back(part[0], Number(part.substr(dots + 2)));
  }
  std::map<char, uint32_t> index;
  for (const auto& loop : loops) index[loop.first] = 0;
  // The body runs before the end is tested, so a field without loops still gives its one row.
  while (true) {
    Row row;
    row.offset = Offset(cells[1], index);
    row.width = Number(cells[2]);
    row.kind = cells[3];
    row.range = cells[4];
    if (pattern.rfind("reserved@", 0) == 0) {
      row.name = "reserved@" + std::to_string(row.offset);
    } else {
      row.name = pattern;
      for (const auto& [letter, value] : index) {
        const std::string at = std::string("[") + letter + "]";
        // Each pass replaces one occurrence, and the digits put in no longer match the letter, so
        // the search ends.
        for (size_t p = row.name.find(at); p != std::string::npos; p = row.name.find(at)) {
          row.name.replace(p, at.size(), "[" + std::to_string(value) + "]");
        }
      }
    }
    rows.push_back(row);
    // The next index, the last letter fastest.
    size_t k = loops.size();
    while (k > 0 && index[loops[k - 1].first] == loops[k - 1].second) index[loops[--k].first] = 0;
    // Every index has wrapped to 0, so the last combination is done. Otherwise the index before
    // the wrapped ones steps: with i = 0..1 and j = 0..2, (0, 2) is followed by (1, 0).
    if (k == 0) break;
    ++index[loops[k - 1].first];
  }
  return rows;
}

// The tables under "## Field tables": a "### "<name>"" heading, then a table.
std::map<std::string, std::vector<Row>> DocumentTables() {
  // A file that can't be opened yields no lines and an empty map, which the test then reports as a
  // wrong number of tables.
  std::ifstream in(std::string(TAVIX_SOURCE_DIR) + "/docs/webjson.md");
  std::map<std::string, std::vector<Row>> tables;
  std::string line;
  bool inSection = false;
  std::string name;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) {
      // Any other second-level heading ends the section. A "### " heading doesn't come here, since
      // its third character is no space.
      inSection = line == "## Field tables";
      name.clear();
      continue;
    }
    if (!inSection) continue;
    if (line.rfind("### \"", 0) == 0) {
      name = line.substr(5, line.find('"', 5) - 5);
      EXPECT_EQ(tables.count(name), 0u) << "two tables of " << name;
      // Creates the entry even when no row follows, so an empty table is reported by its missing
      // rows and not by its missing name.
      tables[name];
      continue;
    }
    // Only lines whose first cell opens with a backtick are fields; this passes over the header
    // and the dashes below it.
    if (name.empty() || line.rfind("| `", 0) != 0) continue;
    const std::vector<std::string> cells = Cells(line);
    EXPECT_GE(cells.size(), 5u) << line;
    if (cells.size() < 5) continue;
    for (Row& row : Expand(cells)) tables[name].push_back(std::move(row));
  }
  // Repeated rows interleave: compare in offset order, as the library lists its fields.
  for (auto& [table, rows] : tables) {
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.offset < b.offset; });
  }
  return tables;
}

TEST(WebJsonFieldTables, TheDocumentGivesEachNameTheLibrarysFields) {
  const auto tables = DocumentTables();
  // The loop below visits the library's names only, so this count is what catches a document table
  // for a name the library lacks.
  EXPECT_EQ(tables.size(), json::kNameCount);
  for (const auto& info : json::kNames) {
    SCOPED_TRACE(info.name);
    ASSERT_TRUE(tables.count(info.name)) << "no table in docs/webjson.md";
    std::vector<Row> library;
    uint32_t count = 0;
    const WebJsonField* fields = WEB_CLIENT_Fields(info.name, &count);
    ASSERT_NE(fields, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
      library.push_back(
          Row{fields[i].name, fields[i].offset, fields[i].width, KindName(fields[i].kind), Range(fields[i].kind, fields[i].width)});
    }
    const std::vector<Row>& doc = tables.at(info.name);
    // Runs to the longer of the two lists. The two length checks come before the comparison, so
    // neither list is indexed past its end, and the message names the first row that one side
    // lacks.
    for (size_t i = 0; i < std::max(doc.size(), library.size()); ++i) {
      ASSERT_LT(i, doc.size()) << "the document stops before " << library[i];
      ASSERT_LT(i, library.size()) << "the document adds " << doc[i];
      ASSERT_EQ(doc[i], library[i]) << "row " << i;
    }
  }
}

}  // namespace
