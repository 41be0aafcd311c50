#include "platform/ProfileIni.h"

#include <QChar>
#include <QList>
#include <QString>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>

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
  std::string name;       // section or key name, trimmed
  std::string value;      // key value, trimmed, one pair of quotes removed
  bool hasValue = false;  // a key line with '='; a bare name has none and gives no value
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view TrimView(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string Trim(const std::string& s) { return std::string(TrimView(s)); }

bool HasNonAscii(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return true;
  }
  return false;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The form in which names compare: ASCII lower case, or Qt's simple case folding of each
// code point when non-ASCII bytes occur (malformed UTF-8 reads as replacement characters).
std::string FoldName(std::string s) {
  if (!HasNonAscii(s)) {
    for (char& c : s) c = AsciiLower(c);
    return s;
  }
  const QString text = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  std::u32string folded;
  for (uint c : text.toUcs4()) folded.push_back(QChar::toCaseFolded(static_cast<char32_t>(c)));
  const QByteArray utf8 = QString::fromUcs4(folded.data(), static_cast<qsizetype>(folded.size())).toUtf8();
  return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

// Names compare without case: equal exactly when their folded forms are equal.
bool NamesEqual(const std::string& a, const std::string& b) {
  if (HasNonAscii(a) || HasNonAscii(b)) return FoldName(a) == FoldName(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Removes one pair of enclosing double or single quotes.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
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

ParsedLine ParseLine(std::string_view text) {
  ParsedLine out;
  const std::string_view t = TrimView(text);
  if (t.empty()) return out;
  if (t[0] == ';') {
    out.kind = LineKind::Comment;
    return out;
  }
  if (t[0] == '[') {
    out.kind = LineKind::Section;
    size_t close = t.find(']', 1);
    out.name = TrimView(close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1));
    return out;
  }
  out.kind = LineKind::Key;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) {
    out.name = t;
    return out;
  }
  out.name = TrimView(t.substr(0, eq));
  out.value = Unquote(TrimView(t.substr(eq + 1)));
  out.hasValue = true;
  return out;
}

// The key name of a key line as the file spells it (its case, inner blanks), without the
// blanks around it.
std::string SpelledKey(const std::string& lineText) { return Trim(lineText.substr(0, lineText.find('='))); }

// Calls line(text, eol) for every line of the bytes after the byte-order mark; eol is the
// line break that ended it, "" for a last line without one. Returns whether a BOM was there.
template <typename LineFn>
bool ForEachLine(const std::string& bytes, LineFn&& line) {
  const std::string_view all(bytes);
  size_t pos = 0;
  const bool bom = all.substr(0, 3) == kBom;
  if (bom) pos = 3;
  while (pos < all.size()) {
    size_t nl = all.find('\n', pos);
    if (nl == std::string_view::npos) {
      line(all.substr(pos), std::string_view());
      break;
    }
    size_t end = nl;
    const bool crlf = end > pos && all[end - 1] == '\r';
    if (crlf) --end;
    line(all.substr(pos, end - pos), crlf ? std::string_view("\r\n") : std::string_view("\n"));
    pos = nl + 1;
  }
  return bom;
}

Document SplitDocument(const std::string& bytes) {
  Document doc;
  bool first = true;
  doc.bom = ForEachLine(bytes, [&doc, &first](std::string_view text, std::string_view eol) {
    if (first && eol == "\r\n") doc.eol = "\r\n";  // the first line break decides
    if (!eol.empty()) first = false;
    doc.lines.push_back(Line{std::string(text), std::string(eol)});
  });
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
  if (TrimView(section).empty() || TrimView(key).empty()) return false;
  ProfileText text;
  if (!ProfileText::Load(path, text)) return false;
  const std::string* found = text.Find(section, key);
  if (!found) return false;
  value = *found;
  return true;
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

ProfileText ProfileText::Parse(const std::string& bytes) {
  ProfileText text;
  Keys* current = nullptr;  // the keys of the current section; none before the first
  ForEachLine(bytes, [&text, &current](std::string_view line, std::string_view) {
    ParsedLine p = ParseLine(line);
    if (p.kind == LineKind::Section) {
      // Only the first section of a name is searched.
      auto [it, inserted] = text.sections_.try_emplace(FoldName(std::move(p.name)));
      current = inserted ? &it->second : nullptr;
    } else if (p.kind == LineKind::Key && p.hasValue && current && !p.name.empty()) {
      current->try_emplace(FoldName(std::move(p.name)), std::move(p.value));  // the first key wins
    }
  });
  return text;
}

bool ProfileText::Load(const std::string& path, ProfileText& out) {
  std::string bytes;
  if (path.empty() || detail::ReadWholeFile(path, bytes) != detail::ReadResult::Ok) {
    out = ProfileText();
    return false;
  }
  out = Parse(bytes);
  return true;
}

const std::string* ProfileText::Find(const std::string& section, const std::string& key) const {
  const std::string_view wantSection = TrimView(section);
  const std::string_view wantKey = TrimView(key);
  if (wantSection.empty() || wantKey.empty()) return nullptr;
  auto s = sections_.find(FoldName(std::string(wantSection)));
  if (s == sections_.end()) return nullptr;
  auto k = s->second.find(FoldName(std::string(wantKey)));
  return k == s->second.end() ? nullptr : &k->second;
}

std::string ProfileText::GetString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue, size_t capacity) const {
  const std::string* value = Find(section, key);
  return CutToCapacity(value ? *value : defaultValue, capacity);
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, size_t capacity, const std::string& path) {
  ProfileText text;
  // An empty name finds nothing, so the file is not read for it; a missing file leaves the
  // text empty.
  if (!TrimView(section).empty() && !TrimView(key).empty()) ProfileText::Load(path, text);
  return text.GetString(section, key, defaultValue, capacity);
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
  int base = 10;
  if (i + 1 < value.size() && value[i] == '0' && (value[i + 1] == 'x' || value[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  int64_t magnitude = 0;
  const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : static_cast<int64_t>(INT_MAX);
  for (; i < value.size(); ++i) {
    const char c = value[i];
    int digit = -1;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    }
    if (digit < 0) break;
    magnitude = magnitude * base + digit;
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

  SectionRange range = FindSection(doc, sectionName);
  if (range.begin == std::string::npos) {
    if (!doc.lines.empty()) EnsureLineBreak(doc, doc.lines.size() - 1);
    doc.lines.push_back(Line{"[" + sectionName + "]", doc.eol});
    doc.lines.push_back(Line{keyName + "=" + value, doc.eol});
  } else {
    size_t lastKey = range.begin;
    bool replaced = false;
    for (size_t i = range.begin + 1; i < range.end; ++i) {
      ParsedLine p = ParseLine(doc.lines[i].text);
      if (p.kind != LineKind::Key) continue;
      if (NamesEqual(p.name, keyName)) {
        // The line becomes "key=value"; the key keeps its spelling in the file.
        const std::string newLine = SpelledKey(doc.lines[i].text) + "=" + value;
        if (doc.lines[i].text == newLine) return true;  // nothing changes
        doc.lines[i].text = newLine;
        replaced = true;
        break;
      }
      lastKey = i;
    }
    if (!replaced) {
      EnsureLineBreak(doc, lastKey);
      doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(lastKey + 1),
                       Line{keyName + "=" + value, doc.eol});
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

std::string ProfileStructText(const void* data, size_t size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  std::string text;
  if (!data && size > 0) return text;
  text.reserve(size * 2 + 2);
  uint8_t sum = 0;
  for (size_t i = 0; i <= size; ++i) {
    const uint8_t byte = i < size ? bytes[i] : sum;
    sum = static_cast<uint8_t>(sum + byte);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

bool ParseProfileStructText(const std::string& text, void* data, size_t size) {
  if ((!data && size > 0) || text.size() != size * 2 + 2) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::vector<uint8_t> bytes(size + 1);
  uint8_t sum = 0;
  for (size_t i = 0; i <= size; ++i) {
    const int high = digit(text[2 * i]);
    const int low = digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<uint8_t>(high << 4 | low);
    if (i < size) sum = static_cast<uint8_t>(sum + bytes[i]);
  }
  if (bytes[size] != sum) return false;
  if (size > 0) std::memcpy(data, bytes.data(), size);
  return true;
}

bool WritePrivateProfileStruct(const std::string& section, const std::string& key, const void* data, size_t size,
                               const std::string& path) {
  if (!data && size > 0) return false;
  return WritePrivateProfileString(section, key, ProfileStructText(data, size), path);
}

bool GetPrivateProfileStruct(const std::string& section, const std::string& key, void* data, size_t size,
                             const std::string& path) {
  std::string text;
  if ((!data && size > 0) || !FindValue(section, key, path, text)) return false;
  return ParseProfileStructText(text, data, size);
}

}  // namespace tavix::platform
