#pragma once
// A small JSON reader for untrusted texts: bounded length and nesting, integers only as
// numbers, strings checked as UTF-8. It holds no state between calls.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::webjson {

struct JsonMember;

// Members are kept as JsonMember (complete after JsonValue): a std::pair holding the
// incomplete JsonValue does not compile under every standard library.
struct JsonValue {
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  bool integral = false;  // a number without fraction or exponent that fits 64 bits
  int64_t number = 0;
  std::string text;
  std::vector<JsonValue> items;                          // Array
  std::vector<JsonMember> members;  // Object, in text order
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

enum class JsonError { None, Syntax, TooDeep, TooLong };

// Parses the whole text (surrounding white space allowed); nesting deeper than maxDepth
// (the outermost value counts 1) or a text over maxBytes is refused.
JsonError ParseJson(std::string_view text, size_t maxDepth, size_t maxBytes, JsonValue& out);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view bytes);
// Appends a JSON string literal of UTF-8 bytes.
void AppendJsonString(std::string& out, std::string_view utf8);

// Standard base64 with padding; Decode refuses a length that is not a multiple of 4, bad
// characters and misplaced padding.

}  // namespace tavix::webjson
