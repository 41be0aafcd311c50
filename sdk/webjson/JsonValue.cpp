/*
 * Turns a size-limited JSON text into a tree of JsonValue nodes, and holds the UTF-8 check and the
 * string escaping that the writing side also uses. ParseJson checks the length, clears the output
 * and runs a Reader, a recursive descent parser whose methods share one cursor and one stored
 * error. A value method starts on the first character of its construct and, on success, leaves the
 * cursor just past the last. A failure returns false up through the recursion to Parse, which
 * reports the stored error.
 */
#include "sdk/webjson/internal/JsonValue.h"

#include <limits>

namespace tavix::webjson {

namespace {

class Reader {
 public:
  Reader(std::string_view text, size_t maxDepth) : text_(text), maxDepth_(maxDepth) {}

  JsonError Parse(JsonValue& out) {
    SkipSpace();
    if (!Value(out, 1)) return error_;
    SkipSpace();
    // Only white space may follow the top-level value: for `1 2` the cursor stops on the 2 and the
    // text is refused.
    return pos_ == text_.size() ? JsonError::None : JsonError::Syntax;
  }

 private:
  bool Fail(JsonError error) {
    error_ = error;
    return false;
  }

  void SkipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  bool Literal(std::string_view word) {
    // substr clamps at the end of the text, so a cut-off `tru` just compares unequal. For `truex`
    // the word matches, and the caller then refuses the x.
    if (text_.substr(pos_, word.size()) != word) return Fail(JsonError::Syntax);
    pos_ += word.size();
    return true;
  }

  bool Value(JsonValue& out, size_t depth) {
    if (pos_ >= text_.size()) return Fail(JsonError::Syntax);
    const char c = text_[pos_];
    if (c == '{' || c == '[') {
      // Only containers count, with the outermost at depth 1: a limit of 4 allows four nested
      // containers with scalars in the innermost. This also bounds the recursion.
      if (depth > maxDepth_) return Fail(JsonError::TooDeep);
      return c == '{' ? Object(out, depth) : Array(out, depth);
    }
    if (c == '"') {
      out.type = JsonValue::Type::String;
      return String(out.text);
    }
    if (c == 't' || c == 'f') {
      out.type = JsonValue::Type::Bool;
      out.boolean = c == 't';
      return Literal(c == 't' ? "true" : "false");
    }
    if (c == 'n') {
      out.type = JsonValue::Type::Null;
      return Literal("null");
    }
    // Any other character ends up here; Number refuses what does not start with a minus or a
    // digit.
    return Number(out);
  }

  bool Object(JsonValue& out, size_t depth) {
    out.type = JsonValue::Type::Object;
    ++pos_;
    SkipSpace();
    // The empty object needs its own exit because the loop demands a key each round, which is also
    // why `{"a":1,}` is refused.
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return true;
    }
    for (;;) {
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '"') return Fail(JsonError::Syntax);
      JsonMember member;
      if (!String(member.key)) return false;
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != ':') return Fail(JsonError::Syntax);
      ++pos_;
      SkipSpace();
      if (!Value(member.value, depth + 1)) return false;
      // Members keep the order of the text and a repeated key is stored again, so callers that
      // need unique keys must check for themselves.
      out.members.push_back(std::move(member));
      SkipSpace();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        return true;
      }
      return Fail(JsonError::Syntax);
    }
  }

  bool Array(JsonValue& out, size_t depth) {
    out.type = JsonValue::Type::Array;
    ++pos_;
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return true;
    }
    for (;;) {
      SkipSpace();
      // Each round needs a fresh item, because String, Object and Array append to what they are
      // given.
      JsonValue item;
      if (!Value(item, depth + 1)) return false;
      out.items.push_back(std::move(item));
      SkipSpace();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        return true;
      }
      return Fail(JsonError::Syntax);
    }
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Reads exactly four digits, most significant first: `00e9` gives 14 * 16 + 9 = 233.
  bool Hex4(uint32_t& value) {
    if (pos_ + 4 > text_.size()) return Fail(JsonError::Syntax);
    value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexDigit(text_[pos_++]);
      if (digit < 0) return Fail(JsonError::Syntax);
      value = value * 16 + static_cast<uint32_t>(digit);
    }
    return true;
  }

  // Expects a code point up to 0x10FFFF that is no surrogate, which String ensures. For example
  // 0x20AC takes the three-byte branch and becomes E2 82 AC.
  static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Appends the decoded text, so `out` must come in empty; the cursor must be on the opening
  // quote.
  bool String(std::string& out) {
    ++pos_;  // the opening quote
    for (;;) {
      if (pos_ >= text_.size()) return Fail(JsonError::Syntax);
      // Unsigned, because where char is signed a byte from 0x80 up would be negative and pass for
      // a control character below.
      const unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') break;
      if (c < 0x20) return Fail(JsonError::Syntax);
      if (c != '\\') {
        // A run of plain characters goes in with one append.
        size_t end = pos_ + 1;
        while (end < text_.size()) {
          const unsigned char d = static_cast<unsigned char>(text_[end]);
          if (d == '"' || d == '\\' || d < 0x20) break;
          ++end;
        }
        out.append(text_.data() + pos_, end - pos_);
        pos_ = end;
        continue;
      }
      if (++pos_ >= text_.size()) return Fail(JsonError::Syntax);
      const char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp = 0;
          if (!Hex4(cp)) return false;
          // A low surrogate is valid only as the second half of a pair, which the next branch
          // consumes.
          if (cp >= 0xDC00 && cp <= 0xDFFF) return Fail(JsonError::Syntax);
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low = 0;
            if (text_.substr(pos_, 2) != "\\u") return Fail(JsonError::Syntax);
            pos_ += 2;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return Fail(JsonError::Syntax);
            // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          return Fail(JsonError::Syntax);
      }
    }
    ++pos_;  // the closing quote
    // Escapes yield valid UTF-8 by themselves; this catches malformed bytes that were copied raw
    // from the text.
    if (!IsUtf8(out)) return Fail(JsonError::Syntax);
    return true;
  }

  // Delivers a value only for whole numbers that fit int64_t. Others, such as 1.5, 1e2 or 1.0, are
  // checked for grammar and marked not integral, with `number` left unset, so callers must test
  // `integral` first.
  bool Number(JsonValue& out) {
    out.type = JsonValue::Type::Number;
    const bool negative = text_[pos_] == '-';
    if (negative) ++pos_;
    if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9') return Fail(JsonError::Syntax);
    // Refuses leading zeros such as 01, while 0 and 0.5 pass.
    if (text_[pos_] == '0' && pos_ + 1 < text_.size() && text_[pos_ + 1] >= '0' && text_[pos_ + 1] <= '9') {
      return Fail(JsonError::Syntax);
    }
    uint64_t magnitude = 0;
    bool overflow = false;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      const uint64_t digit = static_cast<uint64_t>(text_[pos_] - '0');
      // Tests before multiplying, since the product itself could wrap. At 1844674407370955161 a
      // further 5 still fits and a 6 does not. The loop goes on after an overflow so that the
      // cursor gets past all the digits.
      if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) overflow = true;
      if (!overflow) magnitude = magnitude * 10 + digit;
      ++pos_;
    }
    bool integral = true;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      integral = false;
      ++pos_;
      const size_t digits = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      if (pos_ == digits) return Fail(JsonError::Syntax);
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      integral = false;
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      const size_t digits = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      if (pos_ == digits) return Fail(JsonError::Syntax);
    }
    constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // The negative side reaches one further: 9223372036854775808 fits only with a minus sign.
    if (overflow || magnitude > kMaxPositive + (negative ? 1 : 0)) integral = false;
    out.integral = integral;
    if (integral) {
      // Negating in unsigned arithmetic avoids signed overflow for the lowest int64_t value.
      out.number = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    }
    return true;
  }

  std::string_view text_;
  size_t maxDepth_;
  // Never passes text_.size(); substr throws for a start beyond the end.
  size_t pos_ = 0;
  JsonError error_ = JsonError::Syntax;
};


}  // namespace

// A text of exactly maxBytes is accepted. A longer one leaves `out` untouched, while a later
// failure can leave a partly filled tree in it.
JsonError ParseJson(std::string_view text, size_t maxDepth, size_t maxBytes, JsonValue& out) {
  if (text.size() > maxBytes) return JsonError::TooLong;
  out = JsonValue{};
  return Reader(text, maxDepth).Parse(out);
}

bool IsUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    size_t extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte, at i + extra, must lie inside the input, or the reads below
    // would run past it.
    if (i + extra >= bytes.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    // Smallest code point for each count of continuation bytes, to refuse overlong forms: C0 AF
    // decodes to 0x2F, below the 0x80 that two bytes require. Surrogates and values above 0x10FFFF
    // are refused too.
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

void AppendJsonString(std::string& out, std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}


}  // namespace tavix::webjson
