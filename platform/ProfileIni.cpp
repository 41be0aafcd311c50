#include "platform/ProfileIni.h"

#include <QString>
#include <climits>
#include <cstdint>
#include <mutex>

#include "platform/AtomicFile.h"
#include "platform/Log.h"

namespace tavix::platform {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

// One line of the file: its text and the line break that ended it ("" for a last line
// without one). Kept apart so a rewrite reproduces every untouched line byte for byte.
struct Line {
  std::string text;
  std::string eol;
};

struct Document {
  bool bom = false;
  std::string eol = "\n";  // the file's line break, used for new lines
  std::vector<Line> lines;
};

enum class LineKind { Blank, Comment, Section, Key };

struct ParsedLine {
  LineKind kind = LineKind::Blank;
  std::string name;   // section or key name, trimmed
  std::string value;  // key value, trimmed, one pair of quotes removed
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string Trim(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool HasNonAscii(const std::string& s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return true;
  }
  return false;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Names compare without case: ASCII folding, or Qt's case folding when non-ASCII bytes occur.
bool NamesEqual(const std::string& a, const std::string& b) {
  if (HasNonAscii(a) || HasNonAscii(b)) {
    return QString::compare(QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())),
                            QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                            Qt::CaseInsensitive) == 0;
  }
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Keeps at most maxCodePoints code points; never cuts inside a UTF-8 sequence. Malformed
// bytes count as one code point each.
std::string CutToCodePoints(const std::string& s, size_t maxCodePoints) {
  size_t i = 0;
  size_t count = 0;
  const size_t n = s.size();
  while (i < n && count < maxCodePoints) {
    unsigned char lead = static_cast<unsigned char>(s[i]);
    size_t length = 1;
    if (lead >= 0xF0 && lead <= 0xF7) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = lead <= 0xEF ? 3 : 1;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    ++i;
    for (size_t k = 1; k < length && i < n && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; ++k) ++i;
    ++count;
  }
  return s.substr(0, i);
}

std::string CutToCapacity(const std::string& s, size_t capacity) {
  if (capacity == 0) return std::string();
  return CutToCodePoints(s, capacity - 1);
}

ParsedLine ParseLine(const std::string& text) {
  ParsedLine out;
  std::string t = Trim(text);
  if (t.empty()) return out;
  if (t[0] == ';') {
    out.kind = LineKind::Comment;
    return out;
  }
  if (t[0] == '[') {
    out.kind = LineKind::Section;
    size_t close = t.find(']', 1);
    out.name = Trim(close == std::string::npos ? t.substr(1) : t.substr(1, close - 1));
    return out;
  }
  out.kind = LineKind::Key;
  size_t eq = t.find('=');
  if (eq == std::string::npos) {
    out.name = t;
    return out;
  }
  out.name = Trim(t.substr(0, eq));
  std::string value = Trim(t.substr(eq + 1));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  out.value = std::move(value);
  return out;
}

Document SplitDocument(const std::string& bytes) {
  Document doc;
  size_t pos = 0;
  if (bytes.compare(0, 3, kBom) == 0) {
    doc.bom = true;
    pos = 3;
  }
  size_t firstBreak = bytes.find('\n', pos);
  if (firstBreak != std::string::npos && firstBreak > pos && bytes[firstBreak - 1] == '\r') doc.eol = "\r\n";
  while (pos < bytes.size()) {
    size_t nl = bytes.find('\n', pos);
    Line line;
    if (nl == std::string::npos) {
      line.text = bytes.substr(pos);
      pos = bytes.size();
    } else {
      size_t end = nl;
      if (end > pos && bytes[end - 1] == '\r') {
        --end;
        line.eol = "\r\n";
      } else {
        line.eol = "\n";
      }
      line.text = bytes.substr(pos, end - pos);
      pos = nl + 1;
    }
    doc.lines.push_back(std::move(line));
  }
  return doc;
}

std::string JoinDocument(const Document& doc) {
  std::string out;
  if (doc.bom) out += kBom;
  for (const Line& line : doc.lines) {
    out += line.text;
    out += line.eol;
  }
  return out;
}

// The range [begin, end) of lines that belong to the first matching section (begin is the
// header line); begin == npos when the section is missing.
struct SectionRange {
  size_t begin = std::string::npos;
  size_t end = std::string::npos;
};

SectionRange FindSection(const Document& doc, const std::string& section, size_t from = 0) {
  SectionRange range;
  for (size_t i = from; i < doc.lines.size(); ++i) {
    ParsedLine p = ParseLine(doc.lines[i].text);
    if (p.kind != LineKind::Section) continue;
    if (range.begin != std::string::npos) {
      range.end = i;
      return range;
    }
    if (NamesEqual(p.name, section)) range.begin = i;
  }
  if (range.begin != std::string::npos) range.end = doc.lines.size();
  return range;
}

// Loads the file for reading; false when it is missing or unreadable.
bool LoadForRead(const std::string& path, Document& doc) {
  std::string bytes;
  if (path.empty() || detail::ReadWholeFile(path, bytes) != detail::ReadResult::Ok) return false;
  doc = SplitDocument(bytes);
  return true;
}

// Finds the value of the key; false when file, section or key is missing.
bool FindValue(const std::string& section, const std::string& key, const std::string& path, std::string& value) {
  const std::string wantSection = Trim(section);
  const std::string wantKey = Trim(key);
  if (wantSection.empty() || wantKey.empty()) return false;
  Document doc;
  if (!LoadForRead(path, doc)) return false;
  SectionRange range = FindSection(doc, wantSection);
  if (range.begin == std::string::npos) return false;
  for (size_t i = range.begin + 1; i < range.end; ++i) {
    ParsedLine p = ParseLine(doc.lines[i].text);
    if (p.kind == LineKind::Key && NamesEqual(p.name, wantKey)) {
      value = std::move(p.value);
      return true;
    }
  }
  return false;
}

bool HasForbiddenBytes(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// Writers serialise within the process, so two threads never lose each other's change.
std::mutex& WriteMutex() {
  static std::mutex m;
  return m;
}

enum class LoadResult { Ok, Failed };

LoadResult LoadForWrite(const std::string& path, Document& doc, bool& exists) {
  std::string bytes;
  switch (detail::ReadWholeFile(path, bytes)) {
    case detail::ReadResult::Ok:
      exists = true;
      doc = SplitDocument(bytes);
      return LoadResult::Ok;
    case detail::ReadResult::Missing:
      exists = false;
      doc = Document();
      return LoadResult::Ok;
    case detail::ReadResult::Failed:
      break;
  }
  return LoadResult::Failed;
}

// Makes sure the line before an insertion point ends with a line break.
void EnsureLineBreak(Document& doc, size_t index) {
  if (index < doc.lines.size() && doc.lines[index].eol.empty()) doc.lines[index].eol = doc.eol;
}

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, size_t capacity, const std::string& path) {
  std::string value;
  if (!FindValue(section, key, path, value)) return CutToCapacity(defaultValue, capacity);
  return CutToCapacity(value, capacity);
}

int GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                         const std::string& path) {
  std::string value;
  if (!FindValue(section, key, path, value) || value.empty()) return defaultValue;
  size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
    negative = value[i] == '-';
    ++i;
  }
  int64_t magnitude = 0;
  const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : static_cast<int64_t>(INT_MAX);
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (value[i] - '0');
    if (magnitude > limit) magnitude = limit;  // clamps, and keeps the product from overflowing
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& path) {
  const std::string sectionName = Trim(section);
  const std::string keyName = Trim(key);
  // A line break would split the line; '=' in a key, ']' in a section name, or a key that
  // reads as a comment or a header would make the line read back as something else.
  if (path.empty() || sectionName.empty() || keyName.empty() || HasForbiddenBytes(section) ||
      HasForbiddenBytes(key) || HasForbiddenBytes(value) || sectionName.find(']') != std::string::npos ||
      keyName.find('=') != std::string::npos || keyName[0] == ';' || keyName[0] == '[') {
    TAVIX_LOG_WARN("profile write refused: bad section, key or value for " + path);
    return false;
  }
  std::lock_guard<std::mutex> lock(WriteMutex());
  Document doc;
  bool exists = false;
  if (LoadForWrite(path, doc, exists) != LoadResult::Ok) return false;

  const std::string newLine = keyName + "=" + value;
  SectionRange range = FindSection(doc, sectionName);
  if (range.begin == std::string::npos) {
    if (!doc.lines.empty()) EnsureLineBreak(doc, doc.lines.size() - 1);
    doc.lines.push_back(Line{"[" + sectionName + "]", doc.eol});
    doc.lines.push_back(Line{newLine, doc.eol});
  } else {
    size_t lastKey = range.begin;
    bool replaced = false;
    for (size_t i = range.begin + 1; i < range.end; ++i) {
      ParsedLine p = ParseLine(doc.lines[i].text);
      if (p.kind != LineKind::Key) continue;
      if (NamesEqual(p.name, keyName)) {
        if (doc.lines[i].text == newLine) return true;  // nothing changes
        doc.lines[i].text = newLine;
        replaced = true;
        break;
      }
      lastKey = i;
    }
    if (!replaced) {
      EnsureLineBreak(doc, lastKey);
      doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(lastKey + 1), Line{newLine, doc.eol});
    }
  }
  return detail::WriteFileAtomically(path, JoinDocument(doc));
}

bool DeletePrivateProfileKey(const std::string& section, const std::string& key, const std::string& path) {
  const std::string sectionName = Trim(section);
  const std::string keyName = Trim(key);
  if (path.empty()) return false;
  if (sectionName.empty() || keyName.empty()) return true;
  std::lock_guard<std::mutex> lock(WriteMutex());
  Document doc;
  bool exists = false;
  if (LoadForWrite(path, doc, exists) != LoadResult::Ok) return false;
  if (!exists) return true;
  SectionRange range = FindSection(doc, sectionName);
  if (range.begin == std::string::npos) return true;
  // Every line of the key in the section goes, so a later duplicate does not surface.
  bool changed = false;
  for (size_t i = range.end; i-- > range.begin + 1;) {
    ParsedLine p = ParseLine(doc.lines[i].text);
    if (p.kind == LineKind::Key && NamesEqual(p.name, keyName)) {
      doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(i));
      changed = true;
    }
  }
  if (!changed) return true;
  return detail::WriteFileAtomically(path, JoinDocument(doc));
}

bool DeletePrivateProfileSection(const std::string& section, const std::string& path) {
  const std::string sectionName = Trim(section);
  if (path.empty()) return false;
  if (sectionName.empty()) return true;
  std::lock_guard<std::mutex> lock(WriteMutex());
  Document doc;
  bool exists = false;
  if (LoadForWrite(path, doc, exists) != LoadResult::Ok) return false;
  if (!exists) return true;
  // Every section of the name goes, so a later duplicate does not surface.
  bool changed = false;
  for (;;) {
    SectionRange range = FindSection(doc, sectionName);
    if (range.begin == std::string::npos) break;
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(range.begin),
                    doc.lines.begin() + static_cast<std::ptrdiff_t>(range.end));
    changed = true;
  }
  if (!changed) return true;
  return detail::WriteFileAtomically(path, JoinDocument(doc));
}

std::vector<std::string> GetPrivateProfileKeys(const std::string& section, const std::string& path) {
  std::vector<std::string> keys;
  const std::string sectionName = Trim(section);
  if (sectionName.empty()) return keys;
  Document doc;
  if (!LoadForRead(path, doc)) return keys;
  SectionRange range = FindSection(doc, sectionName);
  if (range.begin == std::string::npos) return keys;
  for (size_t i = range.begin + 1; i < range.end; ++i) {
    ParsedLine p = ParseLine(doc.lines[i].text);
    if (p.kind != LineKind::Key || p.name.empty()) continue;
    bool seen = false;
    for (const std::string& k : keys) {
      if (NamesEqual(k, p.name)) {
        seen = true;
        break;
      }
    }
    if (!seen) keys.push_back(p.name);
  }
  return keys;
}

}  // namespace tavix::platform
