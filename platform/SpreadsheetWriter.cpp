/*
 * Collects cell texts in a sorted map and turns them into a workbook on Save. Save has
 * libxlsxwriter build the workbook in a temporary file, passing each text through CellText, then
 * reads the finished file back and hands its bytes to WriteFileAtomically for the real path. Sheet
 * names and cell texts share one strict UTF-8 decoder, but a bad byte makes a name invalid while
 * in a cell it is replaced. Save changes no member, so it can be repeated after further edits.
 */
#include "platform/SpreadsheetWriter.h"

#include <xlsxwriter.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/Log.h"

namespace tavix::platform {

namespace {

// Decodes one UTF-8 character at i; false (and length 1) for an invalid sequence.
bool NextCodePoint(const std::string& text, size_t i, uint32_t& cp, size_t& length) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  length = 1;
  if (lead < 0x80) {
    cp = lead;
    return true;
  }
  size_t extra = 0;
  uint32_t min = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1Fu, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0Fu, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07u, min = 0x10000;
  } else {
    return false;
  }
  if (i + extra >= text.size()) return false;
  for (size_t k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return false;
    // Each continuation byte adds six bits: for E2 82 AC, cp starts at 2, becomes 0x82 and then
    // 0x20AC.
    cp = (cp << 6) | (byte(i + k) & 0x3Fu);
  }
  // Refuses overlong forms (C0 80 would give 0, below the minimum 0x80), values past the end of
  // Unicode, and surrogates. length is still 1 here, so a caller that goes on after a failure
  // skips just one byte.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  length = extra + 1;
  return true;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The text as the cell's XML text: valid UTF-8 (a bad byte becomes U+FFFD), at most
// kMaxCellChars characters, control characters and texts that look like the format's
// "_xHHHH_" escapes escaped, so the reader shows exactly the text.
std::string CellText(const std::string& text, bool& cut) {
  std::string out;
  out.reserve(text.size());
  size_t chars = 0;
  cut = false;
  for (size_t i = 0; i < text.size();) {
    if (chars == SpreadsheetWriter::kMaxCellChars) {
      cut = true;
      break;
    }
    uint32_t cp = 0;
    size_t length = 1;
    if (!NextCodePoint(text, i, cp, length)) {
      out += "\xEF\xBF\xBD";
    } else if (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') {
      // Seven characters and the terminator fill the buffer exactly: the control character 1
      // becomes _x0001_.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "_x%04X_", static_cast<unsigned>(cp));
      out += escaped;
    } else if (cp == '_' && i + 6 < text.size() && text[i + 1] == 'x' && IsHex(text[i + 2]) && IsHex(text[i + 3]) &&
               IsHex(text[i + 4]) && IsHex(text[i + 5]) && text[i + 6] == '_') {
      // Replaces the underscore alone; the following rounds copy the rest. The text _x0041_
      // becomes _x005F_x0041_, which reads back as _x0041_ and not as the letter A.
      out += "_x005F_";
    } else {
      out.append(text, i, length);
    }
    i += length;
    ++chars;
  }
  return out;
}

// A temporary file of a unique name in the system's temporary folder; "" on failure.
std::string MakeTempFile() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  std::string name = (dir / "tavix-xlsx-XXXXXX").string();
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return {};
  // Just the name is needed, since the library opens the file itself; the empty file stays behind
  // to keep the name taken.
  close(fd);
  return name;
}

// Removes the temporary file on every return from Save, early failures included; an empty path
// means none was made.
struct TempFile {
  std::string path;
  ~TempFile() {
    if (!path.empty()) unlink(path.c_str());
  }
};

}  // namespace

SpreadsheetWriter::SpreadsheetWriter() = default;
SpreadsheetWriter::~SpreadsheetWriter() = default;

bool SpreadsheetWriter::IsValidSheetName(const std::string& name) {
  if (name.empty() || name.front() == '\'' || name.back() == '\'') return false;
  size_t chars = 0;
  for (size_t i = 0; i < name.size();) {
    uint32_t cp = 0;
    size_t length = 1;
    if (!NextCodePoint(name, i, cp, length) || cp < 0x20) return false;
    switch (cp) {
      case '[': case ']': case ':': case '*': case '?': case '/': case '\\': return false;
      default: break;
    }
    i += length;
    // Counts characters, not bytes: 31 two-byte letters, 62 bytes, still pass.
    if (++chars > 31) return false;
  }
  return true;
}

int SpreadsheetWriter::SetSheetName(const std::string& name) {
  if (!IsValidSheetName(name)) return -1;
  sheetName_ = name;
  return 0;
}

int SpreadsheetWriter::SetCell(int row, int column, const std::string& text) {
  if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) return -1;
  // An empty text is stored like any other and counts in CellCount.
  cells_[{row, column}] = text;
  return 0;
}

int SpreadsheetWriter::Save(const std::string& path) const {
  if (path.empty()) return -1;
  TempFile temp{MakeTempFile()};
  if (temp.path.empty()) {
    TAVIX_LOG_WARN("spreadsheet: no temporary file for " + path);
    return -1;
  }
  std::string tmpdir = std::filesystem::path(temp.path).parent_path().string();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;  // rows streamed in order, strings written inline
  options.tmpdir = tmpdir.data();
  lxw_workbook* workbook = workbook_new_opt(temp.path.c_str(), &options);
  if (!workbook) {
    TAVIX_LOG_WARN("spreadsheet: the workbook cannot be made for " + path);
    return -1;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName_.c_str());
  lxw_format* text = workbook_add_format(workbook);
  // A failure does not return here, because the workbook still has to go through workbook_close to
  // be freed.
  bool ok = sheet != nullptr && text != nullptr;
  if (ok) format_set_num_format(text, "@");
  // In constant_memory mode a row cannot be written once a later one has begun. The map iterates
  // by row, then column, so SetCell may be called in any order.
  for (auto it = cells_.begin(); ok && it != cells_.end(); ++it) {
    bool cut = false;
    const std::string value = CellText(it->second, cut);
    if (cut) {
      TAVIX_LOG_WARN("spreadsheet: cell " + std::to_string(it->first.first) + "," +
                     std::to_string(it->first.second) + " cut to " + std::to_string(kMaxCellChars) + " characters");
    }
    // The library counts from 0: cell (1, 1) goes to row 0, column 0, which is A1.
    const lxw_error rc = worksheet_write_string(sheet, static_cast<lxw_row_t>(it->first.first - 1),
                                                static_cast<lxw_col_t>(it->first.second - 1), value.c_str(), text);
    if (rc != LXW_NO_ERROR) {
      TAVIX_LOG_WARN(std::string("spreadsheet: a cell cannot be written: ") + lxw_strerror(rc));
      ok = false;
    }
  }
  // Closing is also what writes the file, so the read-back below must come after it, and its
  // result counts as much as those of the cells.
  const lxw_error closed = workbook_close(workbook);  // frees the workbook in any case
  if (!ok || closed != LXW_NO_ERROR) {
    if (closed != LXW_NO_ERROR) TAVIX_LOG_WARN(std::string("spreadsheet: ") + lxw_strerror(closed));
    return -1;
  }
  std::string bytes;
  if (detail::ReadWholeFile(temp.path, bytes) != detail::ReadResult::Ok) {
    TAVIX_LOG_WARN("spreadsheet: the written workbook cannot be read back for " + path);
    return -1;
  }
  // The destination is first touched here, so the failures above leave an existing file as it was.
  return WriteFileAtomically(path, bytes) ? 0 : -1;
}

}  // namespace tavix::platform
